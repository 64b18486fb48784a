/*
 * Hosts a TDatabaseTreeView in the browser pane and routes its insert event and selection to the
 * inherited pane code. Both constructors end in FormCreate, which makes the tree before anything
 * that uses it, Reload included.
 */
#include "DB/GUI/Forms/Browsers/BaseDatabaseBrowserForm.h"

#include "DB/GUI/Forms/Browsers/DatabaseTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseDatabaseBrowserForm, [](TClassInfoBuilder<TBaseDatabaseBrowserForm>&) {})

TBaseDatabaseBrowserForm::TBaseDatabaseBrowserForm(QWidget* iOwner, const QString& iCustomCaption,
                                                   IInterface* iContext, IInstanceData* iInstance)
    : TBaseVTBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
    FormCreate();
}

TBaseDatabaseBrowserForm::TBaseDatabaseBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                                   IInstanceData* iInstance)
    : TBaseVTBrowserForm(iOwner, iXML, iContext, iInstance)
{
    FormCreate();
}

TBaseDatabaseBrowserForm::~TBaseDatabaseBrowserForm() = default;

void TBaseDatabaseBrowserForm::FormCreate()
{
    fTreeView = new TDatabaseTreeView(this, Instance(), Context());
    // The captured pane is also the tree's parent widget.
    fTreeView->OnInsert = [this] { InsertSelection(ipAuto); };
    TreePanel()->addWidget(fTreeView);
    SetVirtualTree(fTreeView);
    ApplyXMLColumnSettings();
    LoadSkin();
    Reload();
}

TRef<IPlaylist> TBaseDatabaseBrowserForm::GetSelection()
{
    const TRef<IPlaylist> selection = fTreeView->GetSelection();
    // An empty selection becomes a new playlist, so callers need no null check for it.
    return selection ? selection : NewPlaylist();
}

void TBaseDatabaseBrowserForm::Reload()
{
    QTreeWidgetItem* focused = fTreeView->currentItem();
    QTreeWidgetItem* parent = focused ? focused->parent() : nullptr;
    // Nothing focused, or a top-level node focused: there is no parent to reopen. From here on the
    // code uses the parent alone, as its children may be replaced while the level is delivered
    // anew.
    if (!parent)
        return;
    fTreeView->collapseItem(parent);
    fTreeView->expandItem(parent);
}
