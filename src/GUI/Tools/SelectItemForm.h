#pragma once

// The modal "Select Item" list dialog: one line per string, one of them
// chosen. GUI thread.

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;

class TSelectItemForm : public QDialog
{
public:
    explicit TSelectItemForm(QWidget* iParent = nullptr);

    QListWidget* Items() const { return fItems; }

private:
    QListWidget* fItems;
};

// Shows the dialog titled iCaption over iStrings with iInitialIndex chosen
// (none when out of range); true and the chosen index on OK with a line
// chosen. iShow runs the dialog (default exec()), so tests can answer it.
bool SelectSingleItem(const QString& iCaption, const QStringList& iStrings, int& oIndex, int iInitialIndex,
                      QWidget* iParent = nullptr, const std::function<int(TSelectItemForm&)>& iShow = {});
