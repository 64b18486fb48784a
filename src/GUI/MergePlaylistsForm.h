#pragma once

// TMergePlaylistsForm ("Merge Playlists"): the diff rows of a playlist merge
// side by side, local changes in the first column and remote changes in the
// second, with a resolution to choose for each item conflict in the
// "Action" column and a preview of the merged playlist. Save is enabled
// only while the merge succeeds; otherwise the result panel reads "Cannot
// merge. Please resolve all conflicts."
//
// The caller creates the merger (after Diff and after settling the state
// conflicts), shows the form modally and merges again when it ends with OK;
// the merger keeps the resolutions chosen here. The merger's rows must not
// change while the form is open (resolutions may). A GUI object: use it on
// the GUI thread.

#include "GUI/BaseConfigForm.h"
#include "Playlist/Playlists/PlaylistMerger.h"

#include <QStringList>

class IPlaylist;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TTextPlaylistTreeView;

class TMergePlaylistsForm : public TBaseInstanceForm
{
    KV_CLASS(TMergePlaylistsForm, TBaseInstanceForm)

public:
    // Each cell's icon name ("plus", "minus", "edit", "error", "checkmark";
    // empty without an icon) under this role.
    static constexpr int cIconNameRole = Qt::UserRole + 1;
    static constexpr int cActionColumn = 2;

    // iMerger is borrowed and must outlive the form.
    TMergePlaylistsForm(QWidget* iOwner, TPlaylistMerger* iMerger, IInterface* iContext, IInstanceData* iInstance);
    ~TMergePlaylistsForm() override;

    // The captions of every resolution in order, "Select..." first.
    const QStringList& Resolutions() const { return fResolutions; }
    // Sets the item resolution of row iRow to the one at iIndex of
    // Resolutions and merges again (what the Action cell's editor does).
    void ChooseResolution(int iRow, int iIndex);
    // Resolves every item conflict with iResolution (the "Auto..." entries).
    void AutoResolve(TConflictResolution iResolution);
    // Whether a cell of row iRow can be edited: the Action cell of an item conflict.
    bool IsEditable(int iRow, int iColumn) const;

    QTreeWidget* MergeList() const { return fMergeList; }
    QLabel* ResultCaption() const { return fResultCaption; }
    TTextPlaylistTreeView* Preview() const { return fPreview; }
    QPushButton* SaveButton() const { return fSaveButton; }
    QPushButton* AutoButton() const { return fAutoButton; }
    QMenu* AutoMenu() const { return fAutoMenu; }
    IPlaylist* ResultPlaylist() const { return fResultPlaylist.Get(); }

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void BuildControls();
    void FillRows();
    void RefreshRow(int iRow);
    void RefreshRows();
    // Merges; on success the preview shows the result and Save is enabled.
    void UpdateResult();
    void ShareSideColumns();

    TPlaylistMerger* const fMerger;
    QStringList fResolutions;
    TRef<IPlaylist> fResultPlaylist;
    TRef<IInterface> fPreviewContext;
    QTreeWidget* fMergeList = nullptr;
    QLabel* fResultCaption = nullptr;
    TTextPlaylistTreeView* fPreview = nullptr;
    QPushButton* fSaveButton = nullptr;
    QPushButton* fCancelButton = nullptr;
    QPushButton* fAutoButton = nullptr;
    QMenu* fAutoMenu = nullptr;
};
