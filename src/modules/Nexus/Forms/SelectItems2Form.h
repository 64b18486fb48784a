#pragma once

// A small dialog choosing several rows of a list: the list with multiple
// selection and a check box "Select all" that selects or clears every row
// and shows, after a click in the list, whether all, none or some rows are
// selected. GUI thread only.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;

class TSelectItems2Form : public QDialog
{
public:
    explicit TSelectItems2Form(QWidget* iParent = nullptr);
    ~TSelectItems2Form() override;

    void SetItems(const QStringList& iItems);
    bool GetSelected(int iIndex) const;
    void SelectAll();

    QListWidget* Items() const { return fItems; }
    QCheckBox* SelectAllBox() const { return fSelectAll; }
    QPushButton* OkButton() const { return fOkButton; }

private:
    // The box after the list changed: checked, unchecked or grayed.
    void ShowSelectionState();

    QListWidget* fItems = nullptr;
    QCheckBox* fSelectAll = nullptr;
    QPushButton* fOkButton = nullptr;
};
