/*
 * Fills a tree pane from a playlist and keeps the two in step. CreateTree builds the view and
 * hands it the playlist through SetPlaylist, which also registers for that playlist's change
 * message. When such a message arrives, DoProcessMessage resyncs the existing nodes through
 * RefreshTree. GetSelection goes the other way, from the selected nodes back to playlist rows and
 * then to clones.
 */
#include "GUI/Browsers/BasePlaylistBrowserForm.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TBasePlaylistBrowserForm, [](TClassInfoBuilder<TBasePlaylistBrowserForm>&) {})

TBasePlaylistBrowserForm::TBasePlaylistBrowserForm(QWidget* iOwner, const QString& iCustomCaption,
                                                   IInterface* iContext, IInstanceData* iInstance)
    : TBaseVTBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
}

TBasePlaylistBrowserForm::TBasePlaylistBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                                   IInstanceData* iInstance)
    : TBaseVTBrowserForm(iOwner, iXML, iContext, iInstance)
{
}

TBasePlaylistBrowserForm::~TBasePlaylistBrowserForm() = default;

// Virtual calls made here from a descendant's constructor reach only the overrides of the class
// whose constructor is running, so a further subclass cannot change the section or the options
// this way.
void TBasePlaylistBrowserForm::CreateTree(IPlaylist* iPlaylist)
{
    const TRef<TStringsAdapter> context = MakeRef<TStringsAdapter>();
    context->SetValue(QStringLiteral("ColumnConfigSection"), ColumnConfigSection());
    fTreeView = new TTextPlaylistTreeView(this, Instance(), context.Get());
    fTreeView->SetPlaylistOptions(TreeOptions());
    fTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    fTreeView->setDragDropMode(QAbstractItemView::DragOnly);
    TreePanel()->addWidget(fTreeView);
    // A double click inserts; the properties dialog stays on the popup menu.
    connect(fTreeView, &QAbstractItemView::doubleClicked, this, [this] { InsertSelection(ipAuto); });
    // Must come before ApplyXMLColumnSettings and LoadSkin, since both return at once while no
    // virtual tree is set.
    SetVirtualTree(fTreeView);
    SetPlaylist(iPlaylist);
    ApplyXMLColumnSettings();
    LoadSkin();
}

TTextPlaylistTreeViewOptions TBasePlaylistBrowserForm::TreeOptions() const
{
    return TTextPlaylistTreeViewOptions{poDragSource, poSorting, poEditItem, poItemColorsBackground};
}

void TBasePlaylistBrowserForm::SetPlaylist(IPlaylist* iPlaylist)
{
    // Observation of the old playlist ends before the assignment below, which may drop the last
    // reference to it.
    if (fPlaylist && MessageQueue())
        MessageQueue()->EndObserve(fPlaylist.Get());
    fPlaylist = TRef<IPlaylist>(iPlaylist);
    // A null playlist is allowed: the type becomes MSG_NONE, which DoProcessMessage never matches.
    fChangeMessage = fPlaylist ? fPlaylist->GetChangeMessage() : MSG_NONE;
    if (fPlaylist && MessageQueue())
        MessageQueue()->BeginObserve(fPlaylist.Get());
    // Before CreateTree the playlist is only stored and observed.
    if (!fTreeView)
        return;
    fTreeView->SetPlaylist(fPlaylist.Get());
    TreeRefreshed();
}

void TBasePlaylistBrowserForm::RefreshTree()
{
    if (!fTreeView)
        return;
    // The playlist object is still the same one, so its nodes are synced instead of being set
    // anew.
    fTreeView->SyncNodes();
    TreeRefreshed();
}

void TBasePlaylistBrowserForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseVTBrowserForm::DoProcessMessage(iMessage);
    if (fChangeMessage != MSG_NONE && iMessage.MessageType == fChangeMessage)
        RefreshTree();
}

TRef<IPlaylist> TBasePlaylistBrowserForm::GetSelection()
{
    const TRef<IPlaylist> selection = NewPlaylist();
    if (!selection || !fTreeView || !fPlaylist)
        return selection;
    // The selected items in the order of the list.
    QList<int> rows;
    // Rows are collected first because the view's selection need not come in list order: rows 5,
    // 2, 3 are added as 2, 3, 5.
    if (const TRef<IBaseList> selected = fTreeView->GetSelection())
        for (int index = 0; index < selected->GetCount(); ++index)
            rows.append(fPlaylist->IndexOf(selected->GetListItem(index).Get()));
    std::sort(rows.begin(), rows.end());
    for (const int row : rows) {
        // Skips an item the playlist no longer holds, for which IndexOf gives no valid row.
        if (row < 0 || row >= fPlaylist->GetCount())
            continue;
        // Clones keep the caller's playlist independent of the items shown here.
        const TRef<ISerializable> clone = fPlaylist->GetItem(row)->Clone();
        selection->Add(clone.Get());
    }
    return selection;
}
