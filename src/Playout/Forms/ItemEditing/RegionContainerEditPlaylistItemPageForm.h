#pragma once

// TRegionContainerEditPlaylistItemPageForm ("Region Content"): one tab per
// region of the instance with that region's content in a playlist grid,
// the auto fill method and the filler item. The regions are edited in
// playlists of the page, handed to the container on save. A tab's caption
// shows the region's duration, or, when the region is shorter than the
// longest one by more than the grace period ("gui" /
// "RegionContainerProperties" / "GracePeriod", seconds, default 1), how
// much shorter: "News (- 00:30)". A dropped filler is a copy of the first
// dropped item.
//
// GUI thread only.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QList>
#include <QStringList>

class IPlaylist;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class TTextPlaylistTreeView;

class TRegionContainerEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TRegionContainerEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    TRegionContainerEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TRegionContainerEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    // What a drop on "Filler item:" does.
    void DropFiller(const TPlaylistDropInfo& iInfo);
    void EditFiller();
    void ClearFiller();
    void UpdateTabCaptions();

    double GracePeriod() const { return fGracePeriod; }
    int RegionCount() const { return fRegionPlaylists.size(); }
    IPlaylist* RegionPlaylist(int iIndex) const { return fRegionPlaylists.value(iIndex).Get(); }
    IPlaylistItem* Filler() const { return fFiller.Get(); }

    QTabBar* RegionTabs() const { return tcRegionContainer; }
    TTextPlaylistTreeView* Tree() const { return fTree; }
    QComboBox* AutoFillCombo() const { return cbAutoFill; }
    QLineEdit* FillerEdit() const { return edFiller; }
    QPushButton* FillerEditButton() const { return btnFillerEdit; }
    QPushButton* FillerClearButton() const { return btnFillerClear; }

protected:
    void DoLoadItem() override;
    void DoSaveItem() override;
    void DoReleaseItem() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void showEvent(QShowEvent* iEvent) override;

private:
    void ShowSelectedRegion();
    void UpdateFillerDisplay();

    QStringList fRegionNames;
    QStringList fCaptions;
    double fGracePeriod = 1.0;
    QList<TRef<IPlaylist>> fRegionPlaylists;
    TRef<IPlaylistItem> fFiller;
    QTabBar* tcRegionContainer = nullptr;
    TTextPlaylistTreeView* fTree = nullptr;
    QComboBox* cbAutoFill = nullptr;
    QLineEdit* edFiller = nullptr;
    QPushButton* btnFillerEdit = nullptr;
    QPushButton* btnFillerClear = nullptr;
    TPlaylistDropTarget* fFillerDropTarget = nullptr;
};
