#pragma once

// TDBEditCampaignForm: "Edit Campaign" / "New Campaign", the modal editor of
// one advertising campaign: spot and reminder, period, placement, priority,
// stations, regions, the weekly block grid ("Blocks") and the dated block
// entries ("Manual Blocks"). It works on copies and writes them into the
// campaign only on OK; saving the campaign is the caller's business.
//
// The grids have one row per hour and block; rows of blocks filled from an
// import source are hidden, since campaigns do not reach them.

#include "DB/DBTools.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Foundation/DateTimeTools.h"
#include "modules/DBAdvertising/DBAdvertisingConfig.h"
#include "modules/DBAdvertising/CampaignWeekEntries.h"
#include "modules/DBAdvertising/DBCampaign.h"

#include <QDate>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QTableView;
class QTimeEdit;
class TCampaignGridModel;

class TDBEditCampaignForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBEditCampaignForm, TBaseDBAccessForm)

public:
    TDBEditCampaignForm(QWidget* iOwner, bool iIsNew, TDBCampaign* iCampaign, const TDBAdvertisingConfig& iAdConfig,
                        IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TDBEditCampaignForm() override;

    struct THooks
    {
        std::function<void(const QString& iMessage)> ShowMessage;
        // File names for "Save Assignment..." / "Load Assignment..."; empty for Cancel.
        std::function<QString()> SaveAssignmentFileName;
        std::function<QString()> LoadAssignmentFileName;
    };
    THooks Hooks;

    // The OK button's work: false (and a message) without a spot.
    bool Accept();

    // The grids' clicks: column 0 is the row label, -1 the header of a column.
    void ClickWeekCell(int iRow, int iColumn, bool iShift = false);
    void ClickWeekHeader(int iColumn);
    void ClickMonthCell(int iRow, int iColumn, bool iShift = false);
    void ClickMonthHeader(int iColumn);
    void ShowMonth(QDate iFirstOfMonth);
    QDate Month() const { return fExtEntriesMonth; }

    void SaveAssignmentFile(const QString& iFileName) const;
    // The entries stay as they were when the file cannot be read or parsed.
    void LoadAssignmentFile(const QString& iFileName);

    // Grid row of hour and block, and back.
    int RowOf(int iHour, int iBlock) const { return iHour * fAdBlockCount + iBlock - 1; }
    bool WeekEntry(int iWeekday, int iHour, int iBlock) const { return fEntries.Get(iWeekday, iHour, iBlock); }
    bool MonthEntry(int iDay, int iHour, int iBlock) const;
    QString WeekColumnTitle(int iColumn) const;
    QString RowLabel(int iRow) const;
    bool RowVisible(int iRow) const;
    int VisibleRowCount() const;

    QString SpotID() const { return fItem; }
    void SetSpotID(const QString& iID);
    void SetReminderID(const QString& iID);
    QStringList Stations() const;

    QTabWidget* Pages() const { return pcMain; }
    QCheckBox* StartCheck() const { return cbNotBefore; }
    QCheckBox* EndCheck() const { return cbNotAfter; }
    QDateEdit* StartDate() const { return dtpNotBeforeDate; }
    QTimeEdit* StartTime() const { return dtpNotBeforeTime; }
    QDateEdit* EndDate() const { return dtpNotAfterDate; }
    QTimeEdit* EndTime() const { return dtpNotAfterTime; }
    QSpinBox* PriorityEdit() const { return udPriority; }
    QComboBox* PositionCombo() const { return cbPosition; }
    QCheckBox* EnabledCheck() const { return cbEnabled; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QTabBar* StationGroupTabs() const { return tsStationGroup; }
    QListWidget* StationList() const { return clbStations; }
    QListWidget* RegionList() const { return clbRegions; }
    QLabel* AdStatsLabel() const { return lblAdStats; }
    QLabel* ExtEntriesStatsLabel() const { return lblExtEntriesStats; }
    QLabel* MonthLabel() const { return lblExtEntriesMonth; }
    QLabel* NoBlocksLabel() const { return lblNoBlocks; }
    QTableView* WeekGrid() const { return vstCampaignEntries; }
    QTableView* MonthGrid() const { return vstExtEntries; }

protected:
    void showEvent(QShowEvent* iEvent) override;
    void done(int iResult) override;

private:
    void Show(const QString& iMessage);
    void Guarded(const std::function<void()>& iAction);
    void FillStationList();
    void StationChecksChanged();
    void UpdateStats();
    void Refresh();
    TDateTime Moment(QCheckBox* iCheck, QDateEdit* iDate, QTimeEdit* iTime) const;
    TDateTime DayOfColumn(int iColumn) const;
    int DaysInMonth() const { return fExtEntriesMonth.daysInMonth(); }
    bool InternalBlock(int iBlock) const;

    TDBCampaign* fCampaign;
    bool fIsNew;
    TDBAdvertisingConfig fAdConfig;
    int fAdBlockCount = 0;
    int fTotalAdBlocks = 0;
    QString fItem;
    QString fReminder;
    TCampaignWeekEntries fEntries;
    TDBExtEntriesDict fExtEntries;
    QDate fExtEntriesMonth;
    QStringList fStations;
    TDBStationGroupArray fStationGroups;
    int fFirstDayOfWeek = 1;
    bool fPositionRestored = false;
    bool fFillingStations = false;

    QTabWidget* pcMain;
    QLineEdit* edItem;
    QLineEdit* edReminder;
    QLineEdit* edDescription;
    QCheckBox* cbNotBefore;
    QDateEdit* dtpNotBeforeDate;
    QTimeEdit* dtpNotBeforeTime;
    QCheckBox* cbNotAfter;
    QDateEdit* dtpNotAfterDate;
    QTimeEdit* dtpNotAfterTime;
    QSpinBox* udPriority;
    QComboBox* cbPosition;
    QCheckBox* cbEnabled;
    QTabBar* tsStationGroup;
    QListWidget* clbStations;
    QListWidget* clbRegions;
    QTableView* vstCampaignEntries;
    TCampaignGridModel* fWeekModel;
    QTableView* vstExtEntries;
    TCampaignGridModel* fMonthModel;
    QLabel* lblAdStats;
    QLabel* lblExtEntriesStats;
    QLabel* lblExtEntriesMonth;
    QLabel* lblNoBlocks;
};
