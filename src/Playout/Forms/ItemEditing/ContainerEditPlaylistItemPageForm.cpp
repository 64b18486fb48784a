/*
 * Shows a container's playlist in a grid and lets the user replace it from a file or open it in
 * the mix editor. DoLoadItem hands the grid the container's own playlist, not a copy, so edits in
 * the grid take effect on the item at once and the page needs no save step. The mix editor is
 * reached through one runner function shared by all pages, which has to be set before an item is
 * loaded for its action to become enabled.
 */
#include "Playout/Forms/ItemEditing/ContainerEditPlaylistItemPageForm.h"

#include "Classes/Objects/FactoryIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"

#include <QAction>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

using ItemPages::Translated;

KV_DEFINE_CLASS(TContainerEditPlaylistItemPageForm, [](TClassInfoBuilder<TContainerEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Container")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Content")));
    b.Attribute(ClassPriorityAttribute(1));
})

namespace {

// A local static is constructed on first use, so a module can register its runner during start-up
// whatever the order of static initialisation.
TMixEditorRunner& Runner()
{
    static TMixEditorRunner runner;
    return runner;
}

} // namespace

void SetMixEditorRunner(TMixEditorRunner iRunner) { Runner() = std::move(iRunner); }

const TMixEditorRunner& MixEditorRunner() { return Runner(); }

TContainerEditPlaylistItemPageForm::TContainerEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fToolBar = new QToolBar(this);
    fLoadAction = fToolBar->addAction(Translated("Load..."));
    fMixEditorAction = fToolBar->addAction(Translated("Mix Editor"));
    layout->addWidget(fToolBar);
    // The context gives the grid a column configuration section of its own name.
    const TRef<IStrings> context = MakeRef<TStringsAdapter>();
    context->SetValue(QStringLiteral("ColumnConfigSection"), QStringLiteral("ContainerContentPlaylist"));
    fGrid = new TTextPlaylistTreeView(this, Instance(), context.Get());
    TTextPlaylistTreeViewOptions options = fGrid->PlaylistOptions();
    options.Include(poEditItem);
    options.Include(poEditItemOnDblClick);
    fGrid->SetPlaylistOptions(options);
    layout->addWidget(fGrid);
    FileDialog = StandardFileDialog(this);

    connect(fLoadAction, &QAction::triggered, this, [this] {
        // An exception must not leave a slot and travel through Qt's event loop, so errors of
        // LoadContent end here in a message box.
        try {
            LoadContent();
        } catch (const Exception& error) {
            QMessageBox::critical(this, Translated("Load Playlist Content"), error.Message());
        }
    });
    connect(fMixEditorAction, &QAction::triggered, this, &TContainerEditPlaylistItemPageForm::RunMixEditor);
}

TContainerEditPlaylistItemPageForm::~TContainerEditPlaylistItemPageForm() = default;

bool TContainerEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    // A region container also has to be ruled out by its own interface, since being container-like
    // alone would let it in.
    return Query<IContainerLikePlaylistItem>(iItemInfo.Item.Get())
           && !Query<IRegionContainerPlaylistItem>(iItemInfo.Item.Get());
}

void TContainerEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    const TRef<IContainerLikePlaylistItem> container = Query<IContainerLikePlaylistItem>(Item());
    fGrid->SetPlaylist(container ? container->GetPlaylist().Get() : nullptr);
    // The runner is looked at only here, so one registered later enables the action with the next
    // item loaded.
    fMixEditorAction->setEnabled(container && !Query<IHookContainerPlaylistItem>(Item()) && MixEditorRunner());
}

void TContainerEditPlaylistItemPageForm::DoReleaseItem()
{
    TBaseEditPlaylistItemPageForm::DoReleaseItem();
    // The grid must let go of the playlist too, or it would go on showing and editing the content
    // of an item the page no longer holds.
    fGrid->SetPlaylist(nullptr);
}

// Reads the file into a new playlist and assigns that to the container only after it was accepted.
// A cancelled or failed load therefore leaves the old content untouched.
bool TContainerEditPlaylistItemPageForm::LoadContent()
{
    const TRef<IContainerLikePlaylistItem> container = Query<IContainerLikePlaylistItem>(Item());
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!container || !factory)
        return false;
    // The lookup stays null when there is no database list or the item's database does not offer
    // one; loading goes ahead all the same.
    TRef<IItemLookup> lookup;
    if (IDatabaseList* databases = Instance()->GetDatabases())
        lookup = Query<IItemLookup>(databases->FindByUniqueID(Item()->GetDatabase()).Get());
    const TRef<IPlaylist> loaded = factory->CreatePlaylist();
    bool accepted = false;
    {
        // The block ends the page's hold on the progress indicator before the content is assigned.
        const TRef<IProgressIndicator> progress = ItemPages::MakePageProgress(this, Instance(), Translated("Loading..."));
        accepted = LoadPlaylistInteractive(Instance(), loaded.Get(), Translated("Load Playlist Content"), lookup.Get(),
                                           progress.Get(), false, FileDialog);
    }
    if (accepted)
        container->GetPlaylist()->Assign(loaded.Get());
    return accepted;
}

void TContainerEditPlaylistItemPageForm::RunMixEditor()
{
    IPlaylist* shown = fGrid->Playlist();
    // Checked again although the action may be disabled, because the method is public and can be
    // called directly.
    if (!shown || !MixEditorRunner())
        return;
    // An empty selection means the whole playlist: with 3 of 10 items selected the editor gets 3,
    // with none selected all 10.
    TRef<IPlaylist> items = Query<IPlaylist>(fGrid->GetSelection().Get());
    if (!items || items->GetCount() == 0)
        items = TRef<IPlaylist>(shown);
    MixEditorRunner()(this, Instance(), items.Get(), true);
}
