#pragma once

// The dialogs of the Mini Scheduler run of the database window:
// - TBaseModalDBForm: a modal database dialog with "OK"/"Cancel";
// - TDBSchedulerParametersForm ("Mini Scheduler"): period, hours, run
//   options and stations, kept per database and sub-playlist;
// - TSelectHoursForm ("Select Hours"): the 24 hours;
// - TDBSchedulerAssignmentForm ("Adjust Template Assignment"): the
//   templates of each slot, changed before generation;
// - TDBSchedulerPreviewForm ("Mini Scheduler - Preview"): the generated
//   playlists by station, day and hour.
//
// GUI thread.

#include "DB/GUI/DBSchedulerParameterTypes.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "DB/GUI/Forms/Scheduling/EditDBSeasonConfigForm.h"
#include "DB/DBTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/ValueFormats.h"

#include <QDate>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>

class IPlaylist;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TSelectItemsForm;

class TBaseModalDBForm : public TBaseOkCancelForm
{
    KV_CLASS(TBaseModalDBForm, TBaseOkCancelForm)

public:
    TBaseModalDBForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseModalDBForm() override;

    IDBAccess* DBAccess() const { return fDBAccess.Get(); }

protected:
    const TRef<IDBAccess> fDBAccess;
};

struct TDBSchedulerParameters
{
    TDateTime FirstDay;
    TDateTime LastDay;
    TSetOfByte Hours;
    TDBSchedulerRuntimeOptions Options;
};

// The dates of a preset seen from iToday with the database's first day of
// the week (1 Monday .. 7 Sunday); false for "Custom", which keeps them.
bool SchedulerPresetPeriod(TDBSchedulerPeriodPreset iPreset, QDate iToday, int iFirstDayOfWeek, QDate& oFirstDay,
                           QDate& oLastDay);
// "All hours (0-23)" for every hour, else the hours as numbers and ranges.
QString SchedulerHoursText(const TSetOfByte& iHours);
TSetOfByte AllSchedulerHours();

class TSelectHoursForm : public TBaseOkCancelForm
{
    KV_CLASS(TSelectHoursForm, TBaseOkCancelForm)

public:
    TSelectHoursForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TSelectHoursForm() override;

    void SetHours(const TSetOfByte& iHours);
    TSetOfByte GetHours() const;

    QCheckBox* HourBox(int iHour) const { return fHours[iHour]; }
    QCheckBox* SelectAllBox() const { return fSelectAll; }

private:
    void UpdateSelectAll();

    std::array<QCheckBox*, 24> fHours{};
    QCheckBox* fSelectAll = nullptr;
    bool fUpdating = false;
};

class TDBSchedulerParametersForm : public TBaseModalDBForm
{
    KV_CLASS(TDBSchedulerParametersForm, TBaseModalDBForm)

public:
    struct THooks
    {
        std::function<int(TSelectHoursForm& iForm)> RunSelectHours;
        std::function<int(TSelectItemsForm& iForm)> RunSelectStations;
    };
    THooks Hooks;

    TDBSchedulerParametersForm(QWidget* iOwner, int iSubPlaylist, const QString& iCurrentStation,
                               IDBAccess* iDatabase, IInterface* iContext, IInstanceData* iInstance);
    ~TDBSchedulerParametersForm() override;

    TDBSchedulerParameters GetParameters() const;
    // Read by the caller after "Start".
    const QStringList& StationsToSchedule() const { return fStationsToSchedule; }
    QString PreferencesSectionName() const { return fSection; }

    void SetPreset(TDBSchedulerPeriodPreset iPreset);
    TDBSchedulerPeriodPreset Preset() const;
    void SetHours(const TSetOfByte& iHours);
    void ChangeHours();
    void ChangeStations();
    // Stores the parameters and closes with OK.
    void Start();

    QComboBox* PresetBox() const { return fPreset; }
    QDateEdit* FirstDayEdit() const { return fFirstDay; }
    QDateEdit* LastDayEdit() const { return fLastDay; }
    QLabel* HoursLabel() const { return fHoursLabel; }
    QLabel* StationsLabel() const { return fStationsLabel; }
    QListWidget* OptionsList() const { return fOptions; }
    QPushButton* StartButton() const { return OKButton(); }

private:
    void UpdateLabels();
    void FirstDayChanged();
    void LastDayChanged();

    const int fSubPlaylist;
    const QString fCurrentStation;
    QString fSection;
    TSetOfByte fHours;
    QStringList fStationsToSchedule;
    QStringList fAvailableStations; // "ID=Name" lines
    bool fOnlyCurrentStation = false;
    bool fUpdating = false;
    int fFirstDayOfWeek = 1;
    QComboBox* fPreset = nullptr;
    QDateEdit* fFirstDay = nullptr;
    QDateEdit* fLastDay = nullptr;
    QLabel* fHoursLabel = nullptr;
    QLabel* fStationsLabel = nullptr;
    QListWidget* fOptions = nullptr;
};

struct TDBSlotAssignment
{
    TDateTime Slot;
    // Hour, music and transition template IDs; empty for none.
    std::array<QString, 3> Templates;
};
using TDBSlotAssignmentArray = QVector<TDBSlotAssignment>;

class TDBSchedulerAssignmentForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBSchedulerAssignmentForm, TBaseDBAccessForm)

public:
    struct TTemplateInfo
    {
        int Index = 0;
        TRef<IPersistentObject> TemplateObject;
        int IconIndex = 0;
    };
    struct TTemplateKindInfo
    {
        QList<TRef<IPersistentObject>> Templates; // by name
        QHash<QString, TTemplateInfo> TemplatesDict;
    };

    TDBSchedulerAssignmentForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDatabase, IInterface* iContext,
                               IInstanceData* iInstance);
    ~TDBSchedulerAssignmentForm() override;

    TDBSlotAssignmentArray SlotAssignments() const { return fSlots; }
    void SetSlotAssignments(const TDBSlotAssignmentArray& iValue);

    // The right-click menu for the selection: empty unless it covers one
    // template column.
    void BuildMenu();
    void AssignToSelection(int iColumn, const QString& iID);

    QTableWidget* Grid() const { return fGrid; }
    QMenu* Menu() const { return fMenu; }
    const TTemplateKindInfo& KindInfo(TDBTemplateKind iKind) const { return fKinds[int(iKind)]; }

private:
    void ShowRow(int iRow);

    const QString fStation;
    std::array<TTemplateKindInfo, 3> fKinds;
    TDBSlotAssignmentArray fSlots;
    QTableWidget* fGrid = nullptr;
    QMenu* fMenu = nullptr;
};

struct TDBSlotPlaylistsEntry
{
    QString Station;
    TDateTime Slot;
    TRef<IPlaylist> Playlist;
};
using TDBSlotPlaylists = QVector<TDBSlotPlaylistsEntry>;

class TDBSchedulerPreviewForm : public TBaseModalDBForm
{
    KV_CLASS(TDBSchedulerPreviewForm, TBaseModalDBForm)

public:
    TDBSchedulerPreviewForm(QWidget* iOwner, const TDBSlotPlaylists& iSlotPlaylists, IDBAccess* iDatabase,
                            IInterface* iContext, IInstanceData* iInstance);
    ~TDBSchedulerPreviewForm() override;

    QTreeWidget* SlotTree() const { return fTree; }
    // The items of the focused slot's playlist.
    QTreeWidget* PlaylistGrid() const { return fPlaylist; }
    QPushButton* SaveButton() const { return OKButton(); }

private:
    void ShowSlot(QTreeWidgetItem* iNode);

    TDBSlotPlaylists fEntries;
    QTreeWidget* fTree = nullptr;
    QTreeWidget* fPlaylist = nullptr;
};
