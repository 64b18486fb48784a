/*
 * Binds the pane's tree to the instance's recycle bin playlist and fills its time column from
 * stored metadata. Both constructors end in FormCreate, which creates the tree, picks the columns
 * and installs a callback. That callback turns an item into its index and asks GetStartTime for
 * the value.
 */
#include "GUI/Browsers/RecycleBinBrowserForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Playlists/RecycleBinPlaylistIntf.h"


namespace {

// Stands for "no time" in each case GetStartTime cannot answer.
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
    // Without an instance the tree is created on a null playlist.
    IRecycleBinPlaylist* bin = Instance() ? Instance()->GetRecycleBin() : nullptr;
    CreateTree(bin);
    TTextPlaylistTreeView* tree = TreeView();
    tree->UseColumns(TTextPlaylistTreeViewColumns{colTime, colTitle});
    // The time an item had when it was removed, not a calculated one.
    tree->OnGetTimeValue = [this](TTextPlaylistTreeView*, IPlaylistItem* iItem, TDateTime& ioValue) {
        // With no playlist the index is -1, which GetStartTime answers with cNoTime.
        ioValue = GetStartTime(Playlist() ? Playlist()->IndexOf(iItem) : -1);
    };
    // The callback is installed after the tree was created, so the rows are painted again with its
    // values.
    tree->viewport()->update();
}

TTextPlaylistTreeViewOptions TRecycleBinBrowserForm::TreeOptions() const
{
    return TTextPlaylistTreeViewOptions{poDragSource, poSorting, poItemColorsBackground};
}

TDateTime TRecycleBinBrowserForm::GetStartTime(int iIndex) const
{
    // With three entries, 0 to 2 are looked up, while -1 and 3 give -2.
    if (!Playlist() || iIndex < 0 || iIndex >= Playlist()->GetCount())
        return TDateTime(cNoTime);
    const TRef<IPlaylistItemMetadata> metadata = Playlist()->GetMetadata(iIndex);
    return metadata ? metadata->GetStartTime() : TDateTime(cNoTime);
}
