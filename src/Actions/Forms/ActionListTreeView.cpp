#include "Actions/Forms/ActionListTreeView.h"

#include "Actions/ActionListIntf.h"

#include <QCoreApplication>
#include <QHeaderView>

TActionListTreeView::TActionListTreeView(QWidget* iParent)
    : QTreeWidget(iParent)
{
    setColumnCount(1);
    setHeaderLabels({QCoreApplication::translate("Kestrova", "Action")});
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSortingEnabled(false);
    setColumnWidth(0, cColumnWidth);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* iItem) { TitleEdited(iItem); });
}

void TActionListTreeView::SetActionList(IActionList* iList)
{
    fList = iList;
    Refresh();
}

void TActionListTreeView::Refresh()
{
    fFilling = true;
    clear();
    if (fList) {
        for (int index = 0; index < fList->GetCount(); ++index) {
            const TRef<IAction> action = fList->GetItem(index);
            const QString title = action->GetTitle();
            auto* item = new QTreeWidgetItem(this, {title.isEmpty() ? action->GetCaption() : title});
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    }
    fFilling = false;
}

int TActionListTreeView::SelectedIndex() const
{
    const int index = indexOfTopLevelItem(currentItem());
    return fList && index >= 0 && index < fList->GetCount() ? index : -1;
}

void TActionListTreeView::TitleEdited(QTreeWidgetItem* iItem)
{
    if (fFilling || !fList)
        return;
    const int index = indexOfTopLevelItem(iItem);
    if (index >= 0 && index < fList->GetCount())
        fList->GetItem(index)->SetTitle(iItem->text(0));
}
