#pragma once

// "Database Configuration": the administration window of a library
// database for one station. Storages and stations change at once, by a
// request each time the user adds, edits or removes one; everything else
// (sub-playlists, the scheduler's settings, options and artist lists, the
// attribute lists, the import settings and folders, the automatic mix
// rules) is collected here and written on OK. Cancel sends nothing more.
//
// Station and storage IDs enter request paths percent-encoded, so an ID
// with a slash or a question mark still names that one record.
//
// The questions, messages and dialogs go through replaceable hooks so the
// window can be driven without a user. GUI thread only.

#include "DB/DBTools.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>

class IAutoMixRuleList;
class IConfigValues;
class IDBImportSettings;
class IPersistentArray;
class IPersistentObject;
class IStandardAttributeList;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;
class TAdminStoragesEditForm;
class TDBStorageTreeView;
class TEditAutoMixRuleListForm;
class TEditDBSchedulerSettingsForm;
class TEditStandardAttributesForm;

class TDBAdminConfigForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBAdminConfigForm, TBaseDBAccessForm)

public:
    static constexpr int cSubPlaylistCount = 65;
    static constexpr int cDefaultTargetDuration = 3600;

    // Reads the configuration; raises when the database does not answer.
    TDBAdminConfigForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDBAccess, IInterface* iContext,
                       IInstanceData* iInstance);
    ~TDBAdminConfigForm() override;

    // Hooks: a Yes/No question with No preselected; an information, a
    // warning (titled "Warning") and an error; a modal dialog's result.
    std::function<bool(const QString& iQuestion)> Confirm;
    std::function<void(const QString& iMessage)> ShowMessage;
    std::function<void(const QString& iMessage)> ShowWarning;
    std::function<void(const QString& iMessage)> ShowError;
    std::function<int(QDialog& iDialog)> RunDialog;
    // "Select Folder" on the folder tree from iCurrent; false on Cancel.
    std::function<bool(const QString& iCurrent, QString& oFolder)> ChooseFolder;

    // Storages.
    void AddStorage();
    void EditStorage();
    void RemoveStorage();
    // The records "deeper <-> outer" of storages below another one, the
    // locations as given with a trailing delimiter, compared ignoring case.
    static QStringList NestedStorageRecords(const QStringList& iLocations);

    // Stations.
    void AddStation();
    void RemoveStation();
    void RenameStation();

    // Artist groups.
    void AddArtistGroup();
    void EditArtistGroup();
    void DeleteArtistGroup();
    void EditArtistSeparators();

    // The two "Edit..." of the file import settings.
    void EditGlobalImportSettings();
    void EditStationImportSettings();

    // OK: the collected changes written; a refusal or a failure keeps the
    // window open.
    void accept() override;
    // The writes of OK; false (and nothing written) when the sub-playlists
    // are refused. Raises what the database raises.
    bool SaveToDatabase();
    // Whether the last save asked for a restart.
    bool RestartNeeded() const { return fRestartNeeded; }

    // "hh:nn:ss", and the duration typed into the grid as whole seconds
    // (0 for text that reads as none).
    static QString FormatTargetDuration(int iSeconds);
    static int ParseTargetDuration(const QString& iText);

    QTabWidget* Pages() const { return fPages; }
    TDBStorageTreeView* StoragesTreeView() const { return fStoragesTreeView; }
    QPushButton* StorageAddButton() const { return btnStorageAdd; }
    QPushButton* StorageEditButton() const { return btnStorageEdit; }
    QPushButton* StorageRemoveButton() const { return btnStorageRemove; }
    QTableWidget* StationsGrid() const { return vstStations; }
    QPushButton* StationAddButton() const { return btnStationAdd; }
    QPushButton* StationRemoveButton() const { return btnStationRemove; }
    QPushButton* StationRenameButton() const { return btnStationRename; }
    QTableWidget* SubPlaylistsGrid() const { return vstSubPlaylists; }
    TEditDBSchedulerSettingsForm* SchedulerSettingsForm() const { return fSchedulerSettingsForm; }
    QListWidget* ArtistGroupsList() const { return vstArtistGroups; }
    QListWidget* OptionsList() const { return clbOptions; }
    QDateEdit* WeekReferenceEdit() const { return dtpWeekReference; }
    QComboBox* FirstDayOfWeekCombo() const { return cbFirstDayOfWeek; }
    QLineEdit* AlternativeArtistsEdit() const { return edAlternativeArtistsAttribute; }
    QLineEdit* AlternativeTitlesEdit() const { return edAlternativeTitlesAttribute; }
    QLineEdit* OpenerAttributeEdit() const { return edOpenerAttribute; }
    QLineEdit* CloserAttributeEdit() const { return edCloserAttribute; }
    QLineEdit* StationOpenerAttributeEdit() const { return edStationOpenerAttribute; }
    QLineEdit* StationCloserAttributeEdit() const { return edStationCloserAttribute; }
    TEditStandardAttributesForm* StandardAttributesForm() const { return fStandardAttributesForm; }
    TEditStandardAttributesForm* PlaylistAttributesForm() const { return fPlaylistAttributesForm; }
    QComboBox* ArchivedFilenamesAttributeCombo() const { return cbArchivedFilenamesAttribute; }
    QCheckBox* AutoCreateErrorItemBox() const { return cbAutoCreateErrorItem; }
    QLineEdit* AutoCreateErrorItemFolderEdit() const { return edAutoCreateErrorItemFolder; }
    QCheckBox* ImportSettingsOverrideBox() const { return cbImportSettingsOverride; }
    QLineEdit* VoiceTrackImportFolderEdit() const { return edVoiceTrackImportFolder; }
    TEditAutoMixRuleListForm* AutoMixRulesForm() const { return fAutoMixRulesForm; }
    QTabBar* AutoMixTabs() const { return fAutoMixTabs; }

    IStandardAttributeList* StandardAttributes() const { return fStandardAttributes.Get(); }
    IStandardAttributeList* PlaylistAttributes() const { return fPlaylistAttributes.Get(); }
    IDBImportSettings* GlobalImportSettings() const { return fGlobalImportSettings.Get(); }
    IDBImportSettings* StationImportSettings() const { return fStationImportSettings.Get(); }
    IAutoMixRuleList* AutoMixRules() const { return fAutoMixRules.Get(); }
    IAutoMixRuleList* StationAutoMixRules() const { return fStationAutoMixRules.Get(); }
    IPersistentArray* ArtistGroups() const { return fArtistGroups.Get(); }
    IPersistentArray* ArtistSeparators() const { return fArtistSeparators.Get(); }
    bool StationsChanged() const { return fStationsChanged; }
    bool StoragesChanged() const { return fStoragesChanged; }
    bool SubPlaylistsChanged() const { return fSubPlaylistsChanged; }
    QString SubPlaylistName(int iIndex) const { return fSubPlaylistNames[iIndex]; }
    int SubPlaylistDuration(int iIndex) const { return fSubPlaylistDurations[iIndex]; }

private:
    QWidget* BuildStoragesPage();
    QWidget* BuildStationsPage();
    QWidget* BuildSubPlaylistsPage();
    QWidget* BuildSchedulerPage();
    QWidget* BuildSettingsPage();
    QWidget* BuildAutoMixPage();
    void LoadStations();
    void LoadSubPlaylists();
    void LoadSettings();
    void ShowSubPlaylistRow(int iRow);
    void SubPlaylistCellChanged(int iRow, int iColumn);
    void StationCellChanged(int iRow, int iColumn);
    void UpdateStationButtons();
    void UpdateOpenerCloserHints();
    void ShowArtistGroups();
    void StoragesChangedAfterEdit(bool iCheckNesting);
    void ShowFolder(QLineEdit* iEdit, const QString& iFolder);
    void SelectFolder(QLineEdit* iEdit, QString& ioFolder);
    void EditImportSettings(IDBImportSettings* iSettings);
    bool Ask(const QString& iQuestion);
    void Inform(const QString& iMessage);
    int Run(QDialog& iDialog);
    QString StationPath(const QString& iID) const;

    const QString fStation;
    TRef<IConfigValues> fConfig;
    TRef<IConfigValues> fStationConfig;
    TRef<IInterface> fDialogContext;
    bool fStationsChanged = false;
    bool fStoragesChanged = false;
    bool fSubPlaylistsChanged = false;
    bool fRestartNeeded = false;
    bool fLoadingGrid = false;
    QString fSubPlaylistNames[cSubPlaylistCount];
    QString fSubPlaylistGroupNames[cSubPlaylistCount];
    int fSubPlaylistDurations[cSubPlaylistCount];
    TRef<IPersistentArray> fArtistGroups;
    TRef<IPersistentArray> fArtistSeparators;
    TRef<IStandardAttributeList> fStandardAttributes;
    TRef<IStandardAttributeList> fPlaylistAttributes;
    QString fOrigStandardAttributesXML;
    QString fOrigPlaylistAttributesXML;
    std::unique_ptr<TDBFolderTreeNode> fFolders;
    QString fAutoCreateErrorItemFolder;
    QString fVoiceTrackImportFolder;
    TRef<IDBImportSettings> fGlobalImportSettings;
    TRef<IDBImportSettings> fStationImportSettings;
    TRef<IAutoMixRuleList> fAutoMixRules;
    TRef<IAutoMixRuleList> fStationAutoMixRules;

    QTabWidget* fPages = nullptr;
    TDBStorageTreeView* fStoragesTreeView = nullptr;
    QPushButton* btnStorageAdd = nullptr;
    QPushButton* btnStorageEdit = nullptr;
    QPushButton* btnStorageRemove = nullptr;
    QTableWidget* vstStations = nullptr;
    QPushButton* btnStationAdd = nullptr;
    QPushButton* btnStationRemove = nullptr;
    QPushButton* btnStationRename = nullptr;
    QTableWidget* vstSubPlaylists = nullptr;
    TEditDBSchedulerSettingsForm* fSchedulerSettingsForm = nullptr;
    QListWidget* vstArtistGroups = nullptr;
    QListWidget* clbOptions = nullptr;
    QDateEdit* dtpWeekReference = nullptr;
    QComboBox* cbFirstDayOfWeek = nullptr;
    QLineEdit* edAlternativeArtistsAttribute = nullptr;
    QLineEdit* edAlternativeTitlesAttribute = nullptr;
    QLineEdit* edOpenerAttribute = nullptr;
    QLineEdit* edCloserAttribute = nullptr;
    QLineEdit* edStationOpenerAttribute = nullptr;
    QLineEdit* edStationCloserAttribute = nullptr;
    TEditStandardAttributesForm* fStandardAttributesForm = nullptr;
    TEditStandardAttributesForm* fPlaylistAttributesForm = nullptr;
    QComboBox* cbArchivedFilenamesAttribute = nullptr;
    QCheckBox* cbAutoCreateErrorItem = nullptr;
    QLineEdit* edAutoCreateErrorItemFolder = nullptr;
    QCheckBox* cbImportSettingsOverride = nullptr;
    QLineEdit* edVoiceTrackImportFolder = nullptr;
    TEditAutoMixRuleListForm* fAutoMixRulesForm = nullptr;
    QTabBar* fAutoMixTabs = nullptr;
};

// Opens the window modally for the station (a failing read shown); true
// after OK. The caller drops the database's cached configuration then.
bool EditDBConfiguration(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IDBAccess* iDBAccess,
                         const QString& iStation);
