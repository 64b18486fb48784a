#pragma once

// The modal "Select Item" list dialog: one line per string, one of them
// chosen; OK only while a line is chosen. Its last position and size are
// kept while the program runs and taken again by the next one. GUI thread.

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;
class QShowEvent;

class TSelectItemForm : public QDialog
{
public:
    explicit TSelectItemForm(QWidget* iParent = nullptr);
    ~TSelectItemForm() override;

    QListWidget* Items() const { return fItems; }
    QPushButton* OkButton() const { return fOkButton; }

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    QListWidget* fItems;
    QPushButton* fOkButton = nullptr;
    bool fPlaced = false;
};

// The single-choice dialog by its other name.
using TSelectSingleItemForm = TSelectItemForm;

// Shows the dialog titled iCaption over iStrings with iInitialIndex chosen
// (none when out of range); true and the chosen index on OK with a line
// chosen. iShow runs the dialog (default exec()), so tests can answer it.
bool SelectSingleItem(const QString& iCaption, const QStringList& iStrings, int& oIndex, int iInitialIndex,
                      QWidget* iParent = nullptr, const std::function<int(TSelectItemForm&)>& iShow = {});
