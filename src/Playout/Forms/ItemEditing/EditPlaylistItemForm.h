#pragma once

// TEditPlaylistItemForm ("Edit Playlist Item"): edits one playlist item of
// any kind on the pages that the page classes registered in the form
// registry contribute (TBaseEditPlaylistItemPageForm), in ascending class
// priority; a page that does not apply to the item has its tab hidden.
// Every page edits a clone; only a save (OK, Previous, Next, "EXTRAPFL
// SAVE") assigns the clone to the caller's item and broadcasts
// MSG_AFTEREDITPLAYLISTITEM. The exports (file tag, sidecar, database) and
// re-reads work on the clone too, so Cancel after an export leaves the
// caller's item as it was.
//
// The dialog auditions the item through the routing "CueEditor" with an
// extra PFL source control made on demand and handed to every page. Opened
// in omPlayback it starts playing at once: that is the extra PFL player,
// which the class operations StartExtraPFL, StopExtraPFL and ToggleExtraPFL
// open and close, and the "EXTRAPFL ..." commands drive.
//
// File exports act only on local files; "ram:", stream and database server
// items never reach the file system.
//
// GUI thread only; the list of open dialogs too.

#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QList>

#include <functional>

class IDBAccess;
class IDatabase;
class IPlaylistItem;
class ISourceControl;
class QAction;
class QMenu;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

KV_ENUM(TEditPlaylistItemOpenMode, quint8, omDefault, omFirst, omPlayback)

class TEditPlaylistItemForm : public TBaseInstanceForm
{
    KV_CLASS(TEditPlaylistItemForm, TBaseInstanceForm)

public:
    // Sender and whether the dialog may close (set false to keep it open).
    using TSaveEvent = std::function<void(TEditPlaylistItemForm* iSender, bool& ioCanClose)>;
    using TNotifyEvent = std::function<void(TEditPlaylistItemForm* iSender)>;
    // The consistency warnings; true to save anyway (Ignore).
    using TConfirmWarnings = std::function<bool(const QStringList& iLines)>;
    using TShowError = std::function<void(const QString& iMessage)>;

    TEditPlaylistItemForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                          IPlaylistItem* iInitialItem, TEditPlaylistItemOpenMode iOpenMode, bool iEndMon,
                          bool iReadOnly, bool iAllowPrevNext);
    ~TEditPlaylistItemForm() override;

    // Makes iItem the edited item (a fresh clone on every page).
    void LoadItem(IPlaylistItem* iItem);
    IPlaylistItem* Item() const { return fItem.Get(); }
    IPlaylistItem* ClonedItem() const { return fClonedItem.Get(); }
    bool IsNew() const { return fIsNew; }
    void SetIsNew(bool iValue);
    bool ReadOnly() const { return fReadOnly; }
    // A borderless child of its owner (the File Tagger's right panel): it
    // neither restores nor stores the dialog's window position.
    void SetEmbedded();
    bool Embedded() const { return fEmbedded; }
    QString GetPreferencesSection() const override;

    // Pages save into the clone, the warnings are asked about, the clone
    // goes to the item; false when the save was cancelled or refused.
    bool Save();
    void OK();
    void Cancel();
    void Previous();
    void Next();
    // Closes (and so frees) the dialog, out of the open list at once.
    void CloseNow();

    // The export and re-read entries; raise the writers' and readers' errors.
    void ExportToFileTag();
    void ExportToKMD();
    void ExportToDatabase();
    void RereadFileTag();
    void RereadKMD();
    void RereadFromDatabase();

    // The audition player, made when missing.
    TRef<ISourceControl> EnsureSourceControl();
    ISourceControl* SourceControl() const { return fSourceControl.Get(); }
    // Lets go of the player, so that nothing holds the file open.
    void ReleaseSourceControl();
    void PlayPause();
    void EndMon();
    // A move of the position slider to iValue (0 .. 1001).
    void SeekSlider(int iValue);
    void UpdatePlaybackControls();
    // A text command; true when it was one of the dialog's.
    bool ExecuteCommand(const QString& iCommand);

    // The pages in tab order.
    const QList<TBaseEditPlaylistItemPageForm*>& Pages() const { return fPages; }
    TBaseEditPlaylistItemPageForm* ActivePage() const;
    bool IsPageVisible(const TBaseEditPlaylistItemPageForm* iPage) const;

    QTabWidget* PageControl() const { return fPageControl; }
    QPushButton* OKButton() const { return fOKButton; }
    QPushButton* CancelButton() const { return fCancelButton; }
    QPushButton* ExportButton() const { return fExportButton; }
    QWidget* PlaybackPanel() const { return fPlaybackPanel; }
    QToolButton* PlayPauseButton() const { return fPlayPauseButton; }
    QToolButton* EndMonButton() const { return fEndMonButton; }
    QSlider* PositionSlider() const { return fPositionSlider; }
    QWidget* PrevNextPanel() const { return fPrevNextPanel; }
    QAction* PreviousAction() const { return fPreviousAction; }
    QAction* NextAction() const { return fNextAction; }
    QAction* ExportToFileTagAction() const { return fExportTagAction; }
    QAction* ExportToKMDAction() const { return fExportKMDAction; }
    QAction* ExportToDatabaseAction() const { return fExportDatabaseAction; }
    QAction* RereadFileTagAction() const { return fRereadTagAction; }
    QAction* RereadKMDAction() const { return fRereadKMDAction; }
    QAction* RereadFromDatabaseAction() const { return fRereadDatabaseAction; }
    IDBAccess* PageDBAccess() const { return fDBAccess.Get(); }

    // The dialogs open now, in the order they were made.
    static const QList<TEditPlaylistItemForm*>& OpenDialogs();
    // The extra PFL of an item: a dialog in playback mode, shown non-modally.
    static void StartExtraPFL(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IPlaylistItem* iItem,
                              bool iEndMon);
    static void StopExtraPFL(IPlaylistItem* iItem);
    static void ToggleExtraPFL(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                               IPlaylistItem* iItem, bool iEndMon);

    TSaveEvent OnSave;
    TNotifyEvent OnRelease;
    TNotifyEvent OnLoadPrevious;
    TNotifyEvent OnLoadNext;
    void* ExtData = nullptr;
    TConfirmWarnings ConfirmWarnings;
    TShowError ShowError;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void keyPressEvent(QKeyEvent* iEvent) override;
    void showEvent(QShowEvent* iEvent) override;

private:
    void CreateControls();
    void CreatePages();
    void UpdateMenuEntries();
    void UpdateCaption();
    void SaveIntoClone();
    void ReloadPages();
    void ExportDone();
    void StartPlayback();
    void RunGuarded(const std::function<void()>& iAction);
    bool UserCan(int iTask) const;
    bool IsLocalFile() const;
    void Observe(IInterface* iObject, bool iOn);

    QTabWidget* fPageControl = nullptr;
    QPushButton* fOKButton = nullptr;
    QPushButton* fCancelButton = nullptr;
    QPushButton* fExportButton = nullptr;
    QMenu* fExportMenu = nullptr;
    QAction* fExportTagAction = nullptr;
    QAction* fExportKMDAction = nullptr;
    QAction* fExportDatabaseAction = nullptr;
    QAction* fRereadTagAction = nullptr;
    QAction* fRereadKMDAction = nullptr;
    QAction* fRereadDatabaseAction = nullptr;
    QWidget* fPlaybackPanel = nullptr;
    QToolButton* fPlayPauseButton = nullptr;
    QToolButton* fEndMonButton = nullptr;
    QSlider* fPositionSlider = nullptr;
    QWidget* fPrevNextPanel = nullptr;
    QAction* fPreviousAction = nullptr;
    QAction* fNextAction = nullptr;
    QTimer* fExportTimer = nullptr;
    QTimer* fPlaybackTimer = nullptr;

    TRef<IPlaylistItem> fInitialItem;
    TRef<IDBAccess> fContextDBAccess;
    TRef<IPlaylistItem> fItem;
    TRef<ISourceControl> fSourceControl;
    TRef<IPlaylistItem> fClonedItem;
    QList<TBaseEditPlaylistItemPageForm*> fPages;
    QList<QWidget*> fSheets;
    TRef<IDatabase> fDatabase;
    TRef<IInterface> fDBConnection;
    TRef<IDBAccess> fDBAccess;
    TEditPlaylistItemPageItemInfo fPageItemInfo;
    bool fDontSeek = false;
    TEditPlaylistItemOpenMode fOpenMode = omDefault;
    bool fEndMon = false;
    bool fReadOnly = false;
    bool fAllowPrevNext = false;
    int fActivePage = 0;
    bool fFirstShow = true;
    bool fIsNew = false;
    bool fReleased = false;
    bool fEmbedded = false;
};
