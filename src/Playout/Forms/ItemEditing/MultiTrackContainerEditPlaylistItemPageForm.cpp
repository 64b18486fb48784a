/*
 * Builds an item page that pairs a track tree with a button for the mix editor. Loading asks the
 * item for the multi-track container interface and hands the container's playlist to the tree;
 * releasing takes it away again. The button works on whatever playlist the tree holds at that
 * moment, so the page keeps no reference of its own.
 */
#include "Playout/Forms/ItemEditing/MultiTrackContainerEditPlaylistItemPageForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/Forms/ItemEditing/ContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"
#include "Playout/Forms/ItemEditing/MultiPlaylistTreeView.h"

#include <QPushButton>
#include <QVBoxLayout>

using ItemPages::Translated;

KV_DEFINE_CLASS(TMultiTrackContainerEditPlaylistItemPageForm,
                [](TClassInfoBuilder<TMultiTrackContainerEditPlaylistItemPageForm>& b) {
                    b.Attribute(ClassIDAttribute(QStringLiteral("MultiTrackContainer")));
                    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Container Content")));
                    b.Attribute(ClassPriorityAttribute(1));
                })

TMultiTrackContainerEditPlaylistItemPageForm::TMultiTrackContainerEditPlaylistItemPageForm(QWidget* iOwner,
                                                                                           IInterface* iContext,
                                                                                           IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    pnlContent = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(pnlContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    fTree = new TMultiPlaylistTreeView(pnlContent, Instance());
    contentLayout->addWidget(fTree);
    layout->addWidget(pnlContent, 1);
    btnMixEditor = new QPushButton(Translated("Mix Editor..."), this);
    layout->addWidget(btnMixEditor, 0, Qt::AlignLeft);
    connect(btnMixEditor, &QPushButton::clicked, this, &TMultiTrackContainerEditPlaylistItemPageForm::RunMixEditor);
}

TMultiTrackContainerEditPlaylistItemPageForm::~TMultiTrackContainerEditPlaylistItemPageForm() = default;

bool TMultiTrackContainerEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return Query<IMultiTrackContainerPlaylistItem>(iItemInfo.Item.Get()) != nullptr;
}

void TMultiTrackContainerEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    const TRef<IMultiTrackContainerPlaylistItem> container = Query<IMultiTrackContainerPlaylistItem>(Item());
    // An item without the container interface empties the tree, so the tracks of an earlier item
    // cannot stay on view.
    fTree->SetPlaylist(container ? container->GetPlaylist().Get() : nullptr);
    // The runner can be unset, so the button needs both a container and a runner.
    btnMixEditor->setEnabled(container && MixEditorRunner());
}

void TMultiTrackContainerEditPlaylistItemPageForm::DoReleaseItem()
{
    TBaseEditPlaylistItemPageForm::DoReleaseItem();
    // Without this the tree would go on showing the playlist of an item the page has let go.
    fTree->SetPlaylist(nullptr);
}

void TMultiTrackContainerEditPlaylistItemPageForm::RunMixEditor()
{
    // Both conditions are tested again because the method is public and can be called without the
    // button, for instance while no item is loaded.
    if (IPlaylist* shown = fTree->Playlist(); shown && MixEditorRunner())
        MixEditorRunner()(this, Instance(), shown, false);
}
