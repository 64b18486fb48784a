#pragma once

// TDBAdvertisingMainForm: the "Advertising" page of the database window.
// On the left the station's campaigns, filtered by state; on the right the
// week preview: for every hour and internally scheduled block, the spots
// the advertising scheduler places on each day of the week, for one region.
// Campaigns are created, copied, deleted and edited here (the campaign
// editor), and a play report of a campaign is asked of the host.
//
// A rebuild schedules every cell once and keeps, per cell, the distinct
// spot lists of its regions with their durations, so that painting and
// switching the region only read what is kept.

#include "DB/DBAccessIntf.h"
#include "DB/GUI/DBAdvertisingMainTypes.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "Foundation/DateTimeTools.h"
#include "modules/DBAdvertising/DBAdvertisingConfig.h"
#include "modules/DBAdvertising/DBAdvertisingScheduler.h"
#include "modules/DBAdvertising/DBCampaign.h"

#include <QHash>

#include <array>
#include <functional>
#include <vector>

class IPlaylistItem;
class QAction;
class QListWidget;
class QTabBar;
class QTreeView;
class TAdvertisingPreviewModel;
class TDBEditCampaignForm;

// What one preview cell (day, hour, block) holds: the distinct spot lists
// of its regions, each with its total duration, and for every region 0..255
// which of them it plays.
struct TAdPreviewCell
{
    std::vector<std::vector<TAdScheduleResultItem>> Lists; // Lists[0] is empty
    std::vector<double> Durations;
    std::array<quint8, 256> ListOfRegion{};

    const std::vector<TAdScheduleResultItem>& Spots(int iRegion) const { return Lists[ListOfRegion[size_t(iRegion)]]; }
    double Duration(int iRegion) const { return Durations[ListOfRegion[size_t(iRegion)]]; }
};

class TDBAdvertisingMainForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBAdvertisingMainForm, TBaseDBAccessForm)

public:
    using TDBCampaignEvent = std::function<void(QObject* iSender, const TDBCampaign& iCampaign)>;

    TDBAdvertisingMainForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDBAccess, IInterface* iContext,
                           IInstanceData* iInstance);
    ~TDBAdvertisingMainForm() override;

    struct THooks
    {
        std::function<bool(const QString& iQuestion)> AskYesNo;
        // Runs the campaign editor; true for OK. Default exec().
        std::function<bool(TDBEditCampaignForm& iEditor)> RunEditor;
        // The moment the filter compares with (default now).
        std::function<TDateTime()> Now;
    };
    THooks Hooks;
    // Set by the host: show a play report of the campaign.
    TDBCampaignEvent OnReport;

    QString CurrentStation() const { return fCurrentStation; }
    void SetCurrentStation(const QString& iStation);
    void ReloadAdConfig();
    void ReloadAll();
    void RebuildPreview();
    // The rows for the selected region from what the last rebuild kept.
    void UpdatePreviewRows();
    void CreateCampaignForItem(const QString& iItemID);

    // The actions.
    void PreviousWeek();
    void NextWeek();
    void EditSelected();
    void CopySelected();
    void DeleteSelected();
    void ReportSelected();
    void SelectCampaign(int iIndex);
    void SelectRegionTab(int iIndex);
    void SetFilter(TCampaignFilter iFilter);

    const TDBAdvertisingConfig& AdConfig() const { return fAdConfig; }
    const TDBCampaignList& Campaigns() const { return fCampaigns; }
    const TDBCampaign* SelectedCampaign() const { return fSelectedCampaign; }
    TDateTime Week() const { return fWeek; }
    void SetWeek(TDateTime iFirstDay);
    // 0 without region tabs, else the tab index + 1.
    int SelectedRegion() const;
    const TAdPreviewCell& Cell(int iDay, int iHour, int iBlock) const;
    // The preview's rows as shown: the block rows' spot rows follow the
    // most spots any day has for the selected region.
    int PreviewRowCount() const;
    QString PreviewText(int iRow, int iColumn) const;
    QString CampaignText(const TDBCampaign& iCampaign) const;
    bool CampaignVisible(const TDBCampaign& iCampaign) const;

    QListWidget* CampaignList() const { return lvCampaigns; }
    QTabBar* FilterTabs() const { return tcCampaignFilter; }
    QTabBar* RegionTabs() const { return tsRegion; }
    QTreeView* Preview() const { return vstPreview; }
    QAction* EditAction() const { return actEdit; }
    QAction* CopyAction() const { return actCopy; }
    QAction* DeleteAction() const { return actDelete; }
    QAction* ReportAction() const { return actReport; }

private:
    friend class TAdvertisingPreviewModel;

    bool Edit(TDBCampaign& ioCampaign, bool iIsNew);
    void EditAsNew(std::unique_ptr<TDBCampaign> iCampaign);
    // The stored campaigns of the spot are replaced by those of the list,
    // keeping the stored ones this list never held (other stations').
    void SaveItemCampaigns(const QString& iItemID);
    void FillCampaignList();
    void ApplyFilter();
    void UpdateActions();
    void EnsureItems(const TDBCampaign& iCampaign);
    QString ItemTitle(const QString& iID, bool& oFound) const;
    int IndexOfCampaign(const TDBCampaign* iCampaign) const;
    void Guarded(const std::function<void()>& iAction);

    QString fCurrentStation;
    TDBAdvertisingConfig fAdConfig;
    TDBCampaignList fCampaigns;
    QHash<QString, TRef<IPlaylistItem>> fItemMap;
    // The documents of the campaigns as last read, by spot: what the list holds.
    QHash<QString, QStringList> fLoadedDocuments;
    TDateTime fWeek;
    int fBlockCount = 0;
    std::vector<TAdPreviewCell> fCells; // [day 1..7][hour][block 1..count]
    const TDBCampaign* fSelectedCampaign = nullptr;
    TCampaignFilter fFilter = cfCurrent;

    QTabBar* tcCampaignFilter;
    QListWidget* lvCampaigns;
    QTabBar* tsRegion;
    QTreeView* vstPreview;
    TAdvertisingPreviewModel* fPreviewModel;
    QAction* actReload;
    QAction* actPrevious;
    QAction* actNext;
    QAction* actNew;
    QAction* actCopy;
    QAction* actDelete;
    QAction* actEdit;
    QAction* actReport;
};
