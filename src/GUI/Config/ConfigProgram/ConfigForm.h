#pragma once

// TConfigForm: the main form of the configuration program. A tree menu on
// the left opens the pages on the right: "Welcome", "Playlists" with one
// node per playlist and one per player below it (the playlist and player
// tabs are shared by all of them), and one page per configuration page
// class in the form registry, placed by its ConfigPathAttribute.
//
// The settings of all 32 playlists and of all 8 players of each are read
// when the form is made, whatever the counts; Save writes the counts, the
// playlists and players below the counts (sections beyond them stay as
// they are), then applies and saves every page in order, and closes. An
// error on the way leaves the form open with what was written so far.
//
// Changing a playlist or player count re-declares the players' routing
// nodes in the audio engine's playback routing and tells every page
// ConfigChanged.
//
// GUI thread only.

#include "GUI/Config/ConfigProgram/PlaylistConfig.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class IInstanceData;
class ISkinManager;
class TBaseConfigPageForm;
class TOptionCheckList;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The tabs of the page control that are not pages.
enum TConfigFormTab
{
    cftWelcome = 0,
    cftPlaylists = 1,
    cftPlaylist = 2,
    cftPlayer = 3,
};

// iText as an integer bounded to iMin..iMax; iPrevious when it is not a number.
int ParseBoundedInteger(const QString& iText, int iPrevious, int iMin, int iMax);

class TConfigForm : public QWidget
{
public:
    explicit TConfigForm(IInstanceData* iInstance, QWidget* iParent = nullptr);
    ~TConfigForm() override;

    // The question asked before Cancel closes (tests answer it).
    std::function<bool(const QString& iText)> ConfirmDiscard;
    // Shows an error of Save (tests catch it).
    std::function<void(const QString& iText)> ShowError;
    // The colour dialog of "Select..." on the current colour text; false on
    // Cancel (tests answer it).
    std::function<bool(QString& ioColor)> SelectColor;

    QTreeWidget* Menu() const { return fMenu; }
    QStackedWidget* PageControl() const { return fPageControl; }
    int PageCount() const { return int(fPages.size()); }
    TBaseConfigPageForm* Page(int iIndex) const { return fPages.value(iIndex); }
    QTreeWidgetItem* PlaylistRootNode() const { return fPlaylistRootNode; }

    QSpinBox* PlaylistCountBox() const { return fPlaylistCount; }
    QSpinBox* PlayerCountBox() const { return fPlayerCount; }
    QSpinBox* MaxHistoryBox() const { return fMaxHistory; }
    QSpinBox* PrebufferBox() const { return fPrebuffer; }
    TOptionCheckList* PlaylistOptionsList() const { return fPlaylistOptions; }
    TOptionCheckList* PlaylistGUIOptionsList() const { return fPlaylistGUIOptions; }
    TOptionCheckList* ControlBarOptionsList() const { return fControlBarOptions; }
    TOptionCheckList* PlaylistProgressBarList() const { return fPlaylistProgressBar; }
    QComboBox* PlaylistTimeFormat(int iIndex) const { return fPlaylistTimeFormats.at(size_t(iIndex)); }
    QPlainTextEdit* AutoCommentEdit() const { return fAutoComment; }

    QLineEdit* PlayerNameEdit() const { return fPlayerName; }
    QLineEdit* PlayerColorEdit() const { return fPlayerColor; }
    QLabel* PlayerColorSample() const { return fPlayerColorSample; }
    QPushButton* SelectColorButton() const { return fSelectColor; }
    QLineEdit* EOFWarningEdit() const { return fEOFWarning; }
    QLineEdit* FadeDurationEdit() const { return fFadeDuration; }
    QComboBox* DisplayModeBox() const { return fDisplayMode; }
    QComboBox* ClickCommandBox() const { return fClickCommand; }
    QComboBox* PlayerTimeFormat(int iIndex) const { return fPlayerTimeFormats.at(size_t(iIndex)); }
    TOptionCheckList* PlayerControlOptionsList() const { return fPlayerControlOptions; }
    TOptionCheckList* PlayerGUIOptionsList() const { return fPlayerGUIOptions; }
    TOptionCheckList* PlayerButtonsList() const { return fPlayerButtons; }
    TOptionCheckList* PlayerProgressBarList() const { return fPlayerProgressBar; }
    TOptionCheckList* WaveformOptionsList() const { return fWaveformOptions; }
    TOptionCheckList* ItemTypesList() const { return fItemTypes; }
    QPushButton* SaveButton() const { return fSaveButton; }
    QPushButton* CancelButton() const { return fCancelButton; }

    const TPlaylistConfig& PlaylistConfig(int iPlaylist) const { return fPlaylistConfig.at(size_t(iPlaylist)); }
    const TPlayerConfig& PlayerConfig(int iPlaylist, int iPlayer) const
    {
        return fPlayerConfig.at(size_t(iPlaylist)).at(size_t(iPlayer));
    }

    // Opens what iNode stands for (the tree's selection handler).
    void MenuNodeSelected(QTreeWidgetItem* iNode);
    // The node of playlist iPlaylist or of its player iPlayer; null when none.
    QTreeWidgetItem* PlaylistNode(int iPlaylist) const;
    QTreeWidgetItem* PlayerNode(int iPlaylist, int iPlayer) const;

    // The buttons; Save returns whether everything was written.
    bool SaveClicked();
    void CancelClicked();

protected:
    void showEvent(QShowEvent* iEvent) override;

private:
    QWidget* BuildWelcomeTab();
    QWidget* BuildPlaylistsTab();
    QWidget* BuildPlaylistTab();
    QWidget* BuildPlayerTab();
    void CreatePages();
    void RemoveEmptyFolders();

    void BuildPlaylistNodes();
    void BuildPlayerNodes(int iPlaylist);
    void UpdateRoutingNodes();
    void PlaylistCountChanged();
    void PlayerCountChanged();

    void ShowPlaylist();
    void ShowPlayer();
    void UpdateColorSample();
    void SelectColorClicked();
    void Save();

    IInstanceData* fInstance;
    ISkinManager* fSkinManager = nullptr;
    std::array<TPlaylistConfig, cConfigMaxPlaylists> fPlaylistConfig;
    std::array<TPlayerConfigs, cConfigMaxPlaylists> fPlayerConfig;
    TPlaylistConfig* fCurrentPlaylistConfig = nullptr;
    TPlayerConfig* fCurrentPlayerConfig = nullptr;
    int fCurrentPlaylist = -1;
    QList<TBaseConfigPageForm*> fPages;
    bool fFirstShow = true;
    bool fFilling = false;

    QTreeWidget* fMenu = nullptr;
    QStackedWidget* fPageControl = nullptr;
    QTreeWidgetItem* fPlaylistRootNode = nullptr;
    QPushButton* fSaveButton = nullptr;
    QPushButton* fCancelButton = nullptr;

    QSpinBox* fPlaylistCount = nullptr;
    QSpinBox* fPlayerCount = nullptr;
    QSpinBox* fMaxHistory = nullptr;
    QSpinBox* fPrebuffer = nullptr;
    TOptionCheckList* fPlaylistOptions = nullptr;
    TOptionCheckList* fPlaylistGUIOptions = nullptr;
    TOptionCheckList* fControlBarOptions = nullptr;
    TOptionCheckList* fPlaylistProgressBar = nullptr;
    std::array<QComboBox*, 4> fPlaylistTimeFormats{};
    QPlainTextEdit* fAutoComment = nullptr;

    QLineEdit* fPlayerName = nullptr;
    QLineEdit* fPlayerColor = nullptr;
    QLabel* fPlayerColorSample = nullptr;
    QPushButton* fSelectColor = nullptr;
    QLineEdit* fEOFWarning = nullptr;
    QLineEdit* fFadeDuration = nullptr;
    QComboBox* fDisplayMode = nullptr;
    QComboBox* fClickCommand = nullptr;
    std::array<QComboBox*, 3> fPlayerTimeFormats{};
    TOptionCheckList* fPlayerControlOptions = nullptr;
    TOptionCheckList* fPlayerGUIOptions = nullptr;
    TOptionCheckList* fPlayerButtons = nullptr;
    TOptionCheckList* fPlayerProgressBar = nullptr;
    TOptionCheckList* fWaveformOptions = nullptr;
    TOptionCheckList* fItemTypes = nullptr;
};

// Runs the configuration program's form on iInstance until it closes (the
// configuration run mode's form).
void RunConfigForm(IInstanceData* iInstance);
