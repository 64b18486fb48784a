#include "GUI/TextPlaylistTreeView.h"

#include "Foundation/DurationTools.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QHeaderView>
#include <QStringList>

TTextPlaylistTreeView::TTextPlaylistTreeView(QWidget* iParent, IInterface* iContext)
    : QTreeWidget(iParent)
{
    if (const TRef<IStrings> context = Query<IStrings>(iContext))
        fColumnConfigSection = context->GetValue(QStringLiteral("ColumnConfigSection"));
    setColumnCount(3);
    setHeaderLabels({tr("Artist"), tr("Title"), tr("Duration")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
}

TTextPlaylistTreeView::~TTextPlaylistTreeView() = default;

void TTextPlaylistTreeView::SetList(IPlaylist* iList)
{
    fList = TRef<IPlaylist>(iList);
    Refresh();
}

void TTextPlaylistTreeView::Refresh()
{
    clear();
    if (!fList)
        return;
    QList<QTreeWidgetItem*> lines;
    for (int index = 0; index < fList->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = fList->GetItem(index);
        lines.append(new QTreeWidgetItem(QStringList{
            item->GetArtist(), item->GetTitle(),
            FormatDuration(QStringLiteral("nn:ss"), false, item->GetEffectiveDisplayDuration())}));
    }
    addTopLevelItems(lines);
}
