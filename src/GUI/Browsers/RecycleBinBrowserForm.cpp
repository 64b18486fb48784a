#include "GUI/Browsers/RecycleBinBrowserForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Playlists/RecycleBinPlaylistIntf.h"

#include <QHeaderView>

namespace {

// The text view's own columns: artist, title, duration.
constexpr int cArtistColumn = 0;
constexpr int cTitleColumn = 1;
constexpr int cDurationColumn = 2;
constexpr double cNoTime = -2;

} // namespace

KV_DEFINE_CLASS(TRecycleBinBrowserForm, [](TClassInfoBuilder<TRecycleBinBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RecycleBinBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Recycle Bin")));
    b.Attribute(BrowserPaneAttribute(DefaultPaneConstructors<TRecycleBinBrowserForm>()));
})

TRecycleBinBrowserForm::TRecycleBinBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                                               IInstanceData* iInstance)
    : TBasePlaylistBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
    FormCreate();
}

TRecycleBinBrowserForm::TRecycleBinBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                               IInstanceData* iInstance)
    : TBasePlaylistBrowserForm(iOwner, iXML, iContext, iInstance)
{
    FormCreate();
}

TRecycleBinBrowserForm::~TRecycleBinBrowserForm() = default;

void TRecycleBinBrowserForm::FormCreate()
{
    IRecycleBinPlaylist* bin = Instance() ? Instance()->GetRecycleBin() : nullptr;
    CreateTree(bin);
}

TDateTime TRecycleBinBrowserForm::GetStartTime(int iIndex) const
{
    if (!Playlist() || iIndex < 0 || iIndex >= Playlist()->GetCount())
        return TDateTime(cNoTime);
    const TRef<IPlaylistItemMetadata> metadata = Playlist()->GetMetadata(iIndex);
    return metadata ? metadata->GetStartTime() : TDateTime(cNoTime);
}

void TRecycleBinBrowserForm::TreeRefreshed()
{
    TTextPlaylistTreeView* tree = TreeView();
    if (!tree)
        return;
    if (fTimeColumn < 0) {
        fTimeColumn = tree->columnCount();
        tree->setColumnCount(fTimeColumn + 1);
        tree->headerItem()->setText(fTimeColumn, tr("Time"));
        tree->header()->moveSection(tree->header()->visualIndex(fTimeColumn), 0);
        tree->header()->setSectionHidden(cArtistColumn, true);
        tree->header()->setSectionHidden(cDurationColumn, true);
        tree->header()->setSectionHidden(cTitleColumn, false);
    }
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        const TDateTime start = GetStartTime(row);
        QString text;
        if (start.Value() > 0 && start.IsValid()) {
            try {
                text = FormatDateTimeEx(QStringLiteral("hh:nn:ss"), true, start);
            } catch (const EConvertError&) {
            }
        }
        tree->topLevelItem(row)->setText(fTimeColumn, text);
    }
}
