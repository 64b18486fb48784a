#pragma once

// TNewsContainerEditPlaylistItemPageForm ("News Container"): on "Content"
// the news items of the container, edited in a copy that a save hands
// back; on "Imaging" one item picker per imaging slot (opener, music bed,
// bumper, container content bumper, closer), each of which puts its item
// into the dialog's clone as soon as it changes.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <array>

class IPlaylist;
class QTabWidget;
class TPlaylistItemEdit;
class TTextPlaylistTreeView;

class TNewsContainerEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TNewsContainerEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    static constexpr int cRoleCount = 5;

    TNewsContainerEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TNewsContainerEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    QTabWidget* Tabs() const { return fTabs; }
    TTextPlaylistTreeView* ContentEditor() const { return fContentEditor; }
    IPlaylist* EditedContent() const { return fContent.Get(); }
    TPlaylistItemEdit* Picker(TNewsContainerItemRole iRole) const { return fPickers.at(iRole); }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;
    void DoReleaseItem() override;

private:
    QTabWidget* fTabs = nullptr;
    TTextPlaylistTreeView* fContentEditor = nullptr;
    TRef<IPlaylist> fContent;
    std::array<TPlaylistItemEdit*, cRoleCount> fPickers{};
};
