#pragma once

// TDBBatchPlaylistImportForm: "Playlist Import" spreads several loaded
// playlists over consecutive hours of the database and saves those hours.
// Where a new hour begins is the split rule's business: one hour per input
// playlist, at full-hour fixed-time items, after a running time, or at
// items whose title contains (equals) a text. The inputs are never changed:
// every item is cloned into the hour it lands in.
//
// The split rule, its text and its duration are kept in "preferences",
// "PlaylistImport"; the grids' columns in "DBBatchImportInput" and
// "DBBatchImportOutput". GUI thread only.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Foundation/DateTimeTools.h"
#include "Playlist/Importers/PlaylistImportTypes.h"

#include <QList>
#include <QString>

#include <functional>

class IPlaylist;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TTextPlaylistTreeView;

struct TOutputPlaylistInfo
{
    TDateTime Slot;
    TRef<IPlaylist> Playlist;
};
using TOutputPlaylistInfos = QList<TOutputPlaylistInfo>;

struct TBatchPlaylistSplit
{
    TPlaylistSplitMode Mode = smNone;
    // Seconds, for smDuration.
    double Duration = 3600.0;
    // For smTitle and smExactTitle.
    QString Text;
};

// The hours the inputs give from iFirstSlot (a whole hour) on, in order;
// smAutomatic (and the remove forms, which this import does not offer)
// give none.
TOutputPlaylistInfos SplitIntoHourPlaylists(IInstanceData* iInstance, const QList<TRef<IPlaylist>>& iPlaylists,
                                            TDateTime iFirstSlot, const TBatchPlaylistSplit& iSplit);

class TDBBatchPlaylistImportForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBBatchPlaylistImportForm, TBaseDBAccessForm)

public:
    // Refuses with EMessage "No playlists." when iPlaylists is empty.
    TDBBatchPlaylistImportForm(QWidget* iOwner, int iSubPlaylist, TDateTime iFirstSlot,
                               const QList<TRef<IPlaylist>>& iPlaylists, const QString& iStation,
                               IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TDBBatchPlaylistImportForm() override;

    // What the dialog shows, replaceable by tests.
    struct THooks
    {
        std::function<void(const QString& iMessage)> ShowMessage;
    };
    THooks Hooks;

    // "Apply/Generate".
    void Generate();
    // "OK": stores the settings, saves the generated hours and accepts.
    void Save();

    const TOutputPlaylistInfos& OutputPlaylists() const { return fOutputPlaylists; }
    TPlaylistSplitMode SplitMode() const;
    void SetSplitMode(TPlaylistSplitMode iMode);

    // Parts for tests.
    QTabWidget* Pages() const { return fPages; }
    QLabel* InputLabel() const { return fInputLabel; }
    QComboBox* InputCombo() const { return fInputCombo; }
    QToolButton* InputPrevious() const { return fInputPrevious; }
    QToolButton* InputNext() const { return fInputNext; }
    TTextPlaylistTreeView* InputTreeView() const { return fInputTreeView; }
    QDateEdit* FirstDay() const { return fFirstDay; }
    QComboBox* FirstHour() const { return fFirstHour; }
    QComboBox* SplitCombo() const { return fSplitCombo; }
    QTimeEdit* SplitDuration() const { return fSplitDuration; }
    QLineEdit* SplitText() const { return fSplitText; }
    QPushButton* GenerateButton() const { return fGenerate; }
    QLabel* OutputLabel() const { return fOutputLabel; }
    QComboBox* OutputCombo() const { return fOutputCombo; }
    TTextPlaylistTreeView* OutputTreeView() const { return fOutputTreeView; }
    QWidget* SubPlaylistGroup() const { return fSubPlaylistGroup; }
    QComboBox* SubPlaylistCombo() const { return fSubPlaylistCombo; }
    QPushButton* OKButton() const { return fOK; }

private:
    void ShowInput(int iIndex);
    void ShowOutput(int iIndex);
    void UpdateSplitControls();
    void ReadSettings();
    void WriteSettings();
    void Show(const QString& iMessage);

    const QString fStation;
    const QList<TRef<IPlaylist>> fPlaylists;
    const TDateTime fFirstSlot;
    const int fSubPlaylist;
    TOutputPlaylistInfos fOutputPlaylists;

    QTabWidget* fPages = nullptr;
    QLabel* fInputLabel = nullptr;
    QComboBox* fInputCombo = nullptr;
    QToolButton* fInputPrevious = nullptr;
    QToolButton* fInputNext = nullptr;
    TTextPlaylistTreeView* fInputTreeView = nullptr;
    QDateEdit* fFirstDay = nullptr;
    QComboBox* fFirstHour = nullptr;
    QComboBox* fSplitCombo = nullptr;
    QTimeEdit* fSplitDuration = nullptr;
    QLineEdit* fSplitText = nullptr;
    QPushButton* fGenerate = nullptr;
    QLabel* fOutputLabel = nullptr;
    QComboBox* fOutputCombo = nullptr;
    QToolButton* fOutputPrevious = nullptr;
    QToolButton* fOutputNext = nullptr;
    TTextPlaylistTreeView* fOutputTreeView = nullptr;
    QWidget* fSubPlaylistGroup = nullptr;
    QComboBox* fSubPlaylistCombo = nullptr;
    QPushButton* fOK = nullptr;
};
