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

void TBasePlaylistBrowserForm::CreateTree(IPlaylist* iPlaylist)
{
    const TRef<TStringsAdapter> context = MakeRef<TStringsAdapter>();
    context->SetValue(QStringLiteral("ColumnConfigSection"), ColumnConfigSection());
    fTreeView = new TTextPlaylistTreeView(this, context.Get());
    fTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    fTreeView->setDragEnabled(true);
    fTreeView->setDragDropMode(QAbstractItemView::DragOnly);
    fTreeView->header()->setSortIndicatorShown(true);
    TreePanel()->addWidget(fTreeView);
    connect(fTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { InsertSelection(ipAuto); });
    SetVirtualTree(fTreeView);
    SetPlaylist(iPlaylist);
    ApplyXMLColumnSettings();
    LoadSkin();
}

void TBasePlaylistBrowserForm::SetPlaylist(IPlaylist* iPlaylist)
{
    if (fPlaylist && MessageQueue())
        MessageQueue()->EndObserve(fPlaylist.Get());
    fPlaylist = TRef<IPlaylist>(iPlaylist);
    fChangeMessage = fPlaylist ? fPlaylist->GetChangeMessage() : MSG_NONE;
    if (fPlaylist && MessageQueue())
        MessageQueue()->BeginObserve(fPlaylist.Get());
    if (!fTreeView)
        return;
    fTreeView->SetList(fPlaylist.Get());
    TreeRefreshed();
}

void TBasePlaylistBrowserForm::RefreshTree()
{
    if (!fTreeView)
        return;
    fTreeView->Refresh();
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
    QList<int> rows;
    for (QTreeWidgetItem* line : fTreeView->selectedItems())
        rows.append(fTreeView->indexOfTopLevelItem(line));
    std::sort(rows.begin(), rows.end());
    for (const int row : rows) {
        if (row < 0 || row >= fPlaylist->GetCount())
            continue;
        const TRef<ISerializable> clone = fPlaylist->GetItem(row)->Clone();
        selection->Add(clone.Get());
    }
    return selection;
}
