#pragma once

// TDHDSelectLogicForm ("Select Logic"): picks one of the console's 4096
// logics from a list of number and description, narrowed by a filter of
// words that must all occur. OK is enabled only while exactly one row is
// selected; double-clicking a selected row confirms.
//
// GUI objects: create and use them on the GUI thread.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <vector>

// Descriptions by logic number (0..4095) from name=value lines: the name
// without its first two characters ("0x") is hexadecimal, its low 16 bits
// the logic; 1..4095 take the value, other lines are ignored. Row 0 reads
// "(None)".
std::vector<QString> DHDLogicDescriptions(const QStringList& iLines);
// Whether the row's number, a blank and its description contain every
// word of the filter (lower case, split at blanks).
bool DHDLogicRowMatches(int iLogic, const QString& iDescription, const QString& iFilter);

class TDHDSelectLogicForm : public QDialog
{
public:
    explicit TDHDSelectLogicForm(QWidget* iParent = nullptr);

    void SetDescriptions(const QStringList& iLines);
    void SetValue(int iLogic);
    // The selected logic, 0 when none.
    int GetValue() const;

    QLineEdit* FilterEdit() const { return fFilter; }
    QTreeWidget* List() const { return fList; }
    QPushButton* OkButton() const { return fOk; }
    // The rows the filter leaves visible.
    int VisibleCount() const;

    // Opens the picker over iEdit's number and writes the choice back on OK.
    static void PickInto(QLineEdit* iEdit, const QStringList& iDescriptions, QWidget* iParent);

private:
    void ApplyFilter();
    void UpdateOk();

    QLineEdit* fFilter = nullptr;
    QTreeWidget* fList = nullptr;
    QPushButton* fOk = nullptr;
};
