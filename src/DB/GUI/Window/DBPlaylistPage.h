#pragma once

// TDBPlaylistPage: the database window's Playlist tab. It edits the stored
// playlist of one hour, one station and one sub-playlist at a time through
// the window's playlist editor (load, the unsaved-changes guard, saving
// with version stamps and the merge), and holds the controls around it:
// the tool bar (previous and next hour, "Go To...", save, mix editor,
// voice tracking, insert, delete, import and export), the date and hour
// pickers, the hour buttons, the sub-playlist tabs (hidden with one
// sub-playlist) and the hour's attributes.
//
// A load that fails (a station without playlists, a lost connection)
// keeps the hour shown before, its button down, and writes the error in
// the page's own line, so a later save can never put one hour's content
// into another.
//
// GUI thread only.

#include "DB/DBTypes.h"
#include "DB/GUI/Window/DBMainFormDialogs.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "GUI/MixEditorTypes.h"
#include "GUI/Tools/PlaylistDialogs.h"
#include "Playout/Forms/ItemEditing/MixEditorForm.h"
#include "modules/VoiceTracking/VTRecorderForm.h"

#include <QHash>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

class IConfiguration;
class IDBAccess;
class IFactoryClass;
class IInstanceData;
class IPlaylist;
class IFilePlaylistItem;
class IPlaylistItem;
class TDBImportFileTaskList;
class IStandardAttributeList;
class IStrings;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class TDBMainTextPlaylistTreeView;
class TDBPlaylistEditor;
class TMessageQueue;
struct TMessageRec;

class TDBPlaylistPage : public QWidget
{
public:
    TDBPlaylistPage(QWidget* iParent, IInstanceData* iInstance, IDBAccess* iAccess, const QString& iStation,
                    IInterface* iContext = nullptr);
    ~TDBPlaylistPage() override;

    // The hour of iSlot (rounded to whole hours), sub-playlist 0, loaded
    // whatever is shown.
    void ShowHour(TDateTime iSlot);
    void ShowNextHour(int iHours);
    void SetStation(const QString& iStation);

    // The editor's load with the page's display after it; false when nothing
    // was loaded (the same hour without iForce, the guard cancelled, or an
    // error, which the page's line shows).
    bool LoadSlot(TDateTime iSlot, int iSubPlaylist, bool iForce);
    // What the controls do.
    void HourButtonClicked(int iHour);
    void GoToNow();
    void DateOrHourChanged();
    // False when the guard refused the tab change.
    bool SubPlaylistSelected(int iIndex);
    void GoTo();
    bool Save();
    void DeleteSelected();
    void InsertNewItem(IFactoryClass* iClass);
    void InsertItem(IPlaylistItem* iItem);
    // Copies of iItems, in their order, at the grid's insert position.
    void InsertCopies(IPlaylist* iItems);
    void EditAttributes();
    void OpenMixEditor(TMixEditorMode iMode);
    void SetMixEditorMode(TMixEditorMode iMode);
    TMixEditorMode MixEditorMode() const { return fMixEditorMode; }
    void VoiceTrack();
    // The recorder's result written into the hour: A and B take the final
    // items, the voice track goes after A (appended when A is absent or no
    // longer in the playlist), and the items of this database are marked
    // customised.
    void InsertVoiceTrack(IPlaylistItem* iItemA, IPlaylistItem* iItemB, IPlaylistItem* iFinalA,
                          IPlaylistItem* iFinalB, IPlaylistItem* iVoiceTrack);
    // The recorder's success: the recording (a copy of iFinalMic) is
    // encoded, imported into the library when the library's options ask for
    // it (a refused import asks whether to go on without it; No drops the
    // track), iFinalMic takes its data, and the track goes into the hour as
    // above. False when nothing was inserted.
    bool VoiceTrackRecorded(IPlaylistItem* iItemA, IPlaylistItem* iItemB, IPlaylistItem* iFinalA,
                            IPlaylistItem* iFinalB, IFilePlaylistItem* iFinalMic, IPlaylistItem* iVoiceTrack);
    void ImportSinglePlaylist();
    void ImportMultiplePlaylists();
    void ExportThisPlaylist();
    void ExportMultiplePlaylists();
    // The unsaved-changes guard (closing the window runs it).
    bool CanLeave();
    // The enabled and checked states by the user level.
    void UpdateActions(TDBUserLevel iLevel);
    void SetPreferencesSection(const QString& iSection) { fPreferencesSection = iSection; }
    // The window's View menu takes the tab's entries: the two panels, the
    // waits for fixed times, auto-save and the grid's columns. Their states
    // are settings of the window's section (ViewSettingKeys).
    void AddViewEntries(QMenu* iMenu);
    static QStringList ViewSettingKeys();
    void ReadViewSettings(IConfiguration* iConfig, const QString& iSection);
    void WriteViewSettings(IConfiguration* iConfig, const QString& iSection) const;

    // "Attribute: value, ..." of the hour; playlist standard attributes are
    // shown as their kind formats them.
    QString AttributesText() const;

    // What the page asks, replaceable by tests.
    struct THooks
    {
        // The properties dialog of a new item; true for OK.
        std::function<bool(IPlaylistItem* iItem)> EditNewItem;
        // The stream URL of a new stream item; empty for Cancel.
        std::function<QString()> AskStreamURL;
        // The attribute editor on the playlist standard attributes; true
        // with ioValues replaced.
        std::function<bool(IStandardAttributeList* iStandard, TRef<IStrings>& ioValues)> EditAttributes;
        // The file dialogs of "Single Playlist..." and "This Playlist..."
        // (empty: the system's).
        TFileDialogRunner FileDialog;
        // Encodes the recorded file in place (default: the voice-tracking
        // module's format and folder).
        std::function<void(IFilePlaylistItem* ioItem)> EncodeRecording;
        // The library import of the recording (default: the import dialog);
        // true when it was imported, ioTask then holds the result item.
        std::function<bool(TDBImportFileTaskList& ioTasks, const QString& iFolder)> ImportRecording;
        // "Do you really want to skip the import to the library?" (No default).
        std::function<bool(const QString& iQuestion)> AskYesNo;
    };
    THooks Hooks;
    // Runs one of the window's registered dialogs (DBMainFormDialogs.h);
    // false when it is not offered or was cancelled. The entries of
    // unregistered dialogs stay hidden; without it all of them do.
    std::function<bool(TDBMainFormDialog iDialog)> RunWindowDialog;

    TDBPlaylistEditor& Editor() const { return *fEditor; }
    TDBMainTextPlaylistTreeView* Grid() const { return fGrid; }
    QToolBar* Toolbar() const { return fToolbar; }
    QDateEdit* DatePicker() const { return fDate; }
    QComboBox* HourCombo() const { return fHourCombo; }
    QTabBar* SubPlaylistTabs() const { return fSubPlaylistTabs; }
    QWidget* HourButtonsPanel() const { return fHourButtonsPanel; }
    QAbstractButton* HourButton(int iHour) const;
    QAbstractButton* NowButton() const;
    QWidget* AttributesPanel() const { return fAttributesPanel; }
    QLineEdit* AttributesEdit() const { return fAttributesEdit; }
    QPushButton* AttributesButton() const { return fAttributesButton; }
    QMenu* InsertMenu() const { return fInsertMenu; }
    // The drop-down of the "Import" button; the window adds its imports.
    QMenu* ImportMenu() const { return fImportMenu; }
    QMenu* MixEditorModeMenu() const { return fMixEditorModeMenu; }
    QAction* Action(const QString& iName) const;
    TMixEditorForm* MixEditor() const { return fMixEditor; }
    QLabel* HourLabel() const { return fHour; }
    QLabel* ErrorLabel() const { return fError; }

private:
    void BuildToolbar();
    void BuildHourButtons(QWidget* iPanel);
    void ShowSlot();
    void ShowError(const QString& iText);
    void FillInsertMenu();
    void ProcessMessage(const TMessageRec& iMessage);
    // False when a guard or request error stopped iAction.
    bool Guarded(const std::function<void()>& iAction);
    bool DialogOffered(TDBMainFormDialog iDialog) const;
    QList<QPair<QAction*, TDBMainFormDialog>> fDialogActions;
    QList<QAction*> fViewActions;
    QTimer* fAutoSaveTimer = nullptr;
    // The named actions, collected on first use.
    mutable QHash<QString, QAction*> fActions;

    IInstanceData* const fInstance;
    const TRef<IDBAccess> fAccess;
    IInterface* const fContext;
    std::unique_ptr<TDBPlaylistEditor> fEditor;
    std::unique_ptr<TMessageQueue> fQueue;
    TDBSubPlaylistInfoArray fSubPlaylists;
    TRef<IStandardAttributeList> fPlaylistStandardAttributes;
    TMixEditorMode fMixEditorMode = memSelection;
    QString fPreferencesSection;
    bool fShowing = false;

    QToolBar* fToolbar = nullptr;
    QMenu* fInsertMenu = nullptr;
    QMenu* fImportMenu = nullptr;
    QMenu* fExportMenu = nullptr;
    QMenu* fMixEditorModeMenu = nullptr;
    QList<QAction*> fMixEditorModeActions;
    QDateEdit* fDate = nullptr;
    QComboBox* fHourCombo = nullptr;
    QTabBar* fSubPlaylistTabs = nullptr;
    TDBMainTextPlaylistTreeView* fGrid = nullptr;
    QWidget* fHourButtonsPanel = nullptr;
    QButtonGroup* fHourButtons = nullptr;
    QToolButton* fNow = nullptr;
    QWidget* fAttributesPanel = nullptr;
    QLineEdit* fAttributesEdit = nullptr;
    QPushButton* fAttributesButton = nullptr;
    QLabel* fHour = nullptr;
    QLabel* fError = nullptr;
    QPointer<TMixEditorForm> fMixEditor;
    QPointer<TVTRecorderForm> fRecorder;
};
