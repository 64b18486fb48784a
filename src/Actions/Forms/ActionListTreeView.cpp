/*
 * Shows an action list as a flat tree and writes edited lines back as action titles. Line n always
 * stands for list entry n, and both the selection and the title editing depend on that. Refresh
 * rebuilds all lines from the list, with a flag that keeps its own changes from being taken for
 * user edits.
 */
#include "Actions/Forms/ActionListTreeView.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/InstanceObject.h"

#include <QCoreApplication>
#include <QHeaderView>

namespace {

// Falls back to the plain text when the entry is no TInstanceObject or its class has no
// description.
QString NotAnActionText(IInterface* iEntry)
{
    QString kind;
    if (const TRef<TInstanceObject> object = Query<TInstanceObject>(iEntry))
        kind = object->ClassConfig().Description();
    return kind.isEmpty() ? QCoreApplication::translate("Kestrova", "(not an action)")
                          : QCoreApplication::translate("Kestrova", "(not an action: %1)").arg(kind);
}

} // namespace

TActionListTreeView::TActionListTreeView(QWidget* iParent)
    : QTreeWidget(iParent)
{
    setColumnCount(1);
    setHeaderLabels({QCoreApplication::translate("Kestrova", "Action")});
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // Sorting would move lines away from their list positions, and edits or deletions would then
    // hit the wrong entry.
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
    // Qt also emits itemChanged for changes made by code, such as setFlags below. Without this
    // flag, an untitled action's caption would be stored as its title merely by being shown.
    fFilling = true;
    clear();
    if (fList) {
        for (int index = 0; index < fList->GetCount(); ++index) {
            // A list read from a file or a script may hold other objects:
            // they show as what they are, greyed and not editable.
            const TRef<IInterface> entry = fList->GetListItem(index);
            if (const TRef<IAction> action = Query<IAction>(entry)) {
                const QString title = action->GetTitle();
                auto* item = new QTreeWidgetItem(this, {title.isEmpty() ? action->GetCaption() : title});
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                continue;
            }
            auto* item = new QTreeWidgetItem(this, {NotAnActionText(entry.Get())});
            item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsEnabled));
        }
    }
    fFilling = false;
}

// Gives -1 without a list, without a current line, or when the list has become shorter than the
// tree since the last Refresh.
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
    if (index < 0 || index >= fList->GetCount())
        return;
    if (const TRef<IAction> action = Query<IAction>(fList->GetListItem(index)))
        action->SetTitle(iItem->text(0));
}
