/*
 * Builds the advertising page and drives it from three pieces of state: the loaded campaigns, the
 * block configuration and the first day of the week. ReloadAdConfig sizes the cell table,
 * ReloadAll reads the campaigns, RebuildPreview schedules them into the cells, and
 * UpdatePreviewRows turns the cells into table rows, so a later step relies on the earlier ones
 * having run. List rows carry positions in fCampaigns, while cells and the selection carry raw
 * pointers to its campaigns, so a change to that vector has to be followed by a refill and a
 * rebuild. Edits reach the database through SaveItemCampaigns, one spot at a time.
 */
#include "modules/DBAdvertising/Forms/DBAdvertisingMainForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/DBAdvertising/Forms/DBEditCampaignForm.h"
#include "modules/DBReports/DBReportsModule.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TDBAdvertisingMainForm, [](TClassInfoBuilder<TDBAdvertisingMainForm>&) {})

namespace {

// The context string has to stay equal to the one the translations are filed under, or the
// captions fall back to the source text.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBAdvertisingMainForm", iText);
}

const QColor cSeparatorColor(0xE0, 0xE0, 0xE0);
const QColor cSelectedBlockColor(0x66, 0xFF, 0x99);
const QColor cSelectedSpotColor(0xCC, 0xFF, 0xDD);

enum TRowKind : quint8
{
    rkSeparator,
    rkBlock,
    rkSpot
};

// One row of the preview table, shared by all seven days. Block counts from 1 and is 0 on a
// separator; Spot is a zero-based position in a cell's spot list and has meaning only for rkSpot
// rows.
struct TPreviewRow
{
    TRowKind Kind;
    quint8 Hour;
    quint8 Block;
    int Spot;
};

} // namespace

// Table model without data of its own beyond the row layout: texts, colours and dates are asked of
// the form at paint time. Column 0 names the block and columns 1 to 7 are the days, matching the
// day numbers Cell expects.
class TAdvertisingPreviewModel final : public QAbstractTableModel
{
public:
    explicit TAdvertisingPreviewModel(TDBAdvertisingMainForm& iForm) : QAbstractTableModel(&iForm), fForm(iForm) {}

    // Filled by UpdatePreviewRows. Row numbers of the view index straight into this vector.
    std::vector<TPreviewRow> Rows;

    int rowCount(const QModelIndex& iParent = {}) const override { return iParent.isValid() ? 0 : int(Rows.size()); }
    int columnCount(const QModelIndex& iParent = {}) const override { return iParent.isValid() ? 0 : 8; }
    Qt::ItemFlags flags(const QModelIndex& iIndex) const override
    {
        if (!iIndex.isValid() || Rows[size_t(iIndex.row())].Kind == rkSeparator)
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    QVariant headerData(int iSection, Qt::Orientation iOrientation, int iRole) const override
    {
        if (iOrientation != Qt::Horizontal || iRole != Qt::DisplayRole)
            return {};
        if (iSection == 0)
            return QString();
        // Section 1 is fWeek itself, so column 3, for example, shows fWeek + 2 days.
        return FormatDateTimeEx(QStringLiteral("ddd, ddddd"), false, fForm.fWeek + (iSection - 1));
    }
    QVariant data(const QModelIndex& iIndex, int iRole) const override
    {
        if (!iIndex.isValid())
            return {};
        const TPreviewRow& row = Rows[size_t(iIndex.row())];
        switch (iRole) {
        case Qt::DisplayRole:
            return fForm.PreviewText(iIndex.row(), iIndex.column());
        case Qt::SizeHintRole:
            // The 4 pixel separator height takes effect only because the view is set up with
            // non-uniform row heights.
            return row.Kind == rkSeparator ? QVariant(QSize(0, 4)) : QVariant();
        case Qt::FontRole:
            if (row.Kind == rkBlock) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::BackgroundRole:
            return Background(row, iIndex.column());
        default:
            return {};
        }
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Redraws the cells in place when only colours changed. Unlike Reset it keeps the view's
    // scroll position and current index. With no rows there is no valid last index to report,
    // hence the test.
    void Repaint()
    {
        if (!Rows.empty())
            emit dataChanged(index(0, 0), index(int(Rows.size()) - 1, 7));
    }

private:
    // Highlights the selected campaign. A block row is coloured as soon as one of its spots that
    // day belongs to the campaign; a spot row only when its own spot does. Campaigns are compared
    // by address, so the cells must stem from the current fCampaigns.
    QVariant Background(const TPreviewRow& iRow, int iColumn) const
    {
        if (iRow.Kind == rkSeparator)
            return cSeparatorColor;
        const TDBCampaign* selected = fForm.fSelectedCampaign;
        if (!selected || iColumn < 1)
            return {};
        const auto& spots = fForm.Cell(iColumn, iRow.Hour, iRow.Block).Spots(fForm.SelectedRegion());
        if (iRow.Kind == rkBlock) {
            for (const TAdScheduleResultItem& spot : spots)
                if (spot.Campaign == selected)
                    return cSelectedBlockColor;
            return {};
        }
        // The row may lie beyond this day's list, because the number of spot rows follows the
        // busiest day.
        if (iRow.Spot < int(spots.size()) && spots[size_t(iRow.Spot)].Campaign == selected)
            return cSelectedSpotColor;
        return {};
    }

    TDBAdvertisingMainForm& fForm;
};

TDBAdvertisingMainForm::TDBAdvertisingMainForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDBAccess,
                                               IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fCurrentStation(iStation)
    , fAdConfig(iInstance, QString())
{
    setWindowTitle(Tr("Advertising"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(this);
    layout->addWidget(toolbar);
    actReload = toolbar->addAction(Tr("Reload"));
    actReload->setShortcut(QKeySequence(Qt::Key_F5));
    actPrevious = toolbar->addAction(Tr("Previous"));
    actNext = toolbar->addAction(Tr("Next"));
    toolbar->addSeparator();
    actNew = toolbar->addAction(Tr("New"));
    actCopy = toolbar->addAction(Tr("Copy"));
    actDelete = toolbar->addAction(Tr("Delete"));
    actEdit = toolbar->addAction(Tr("Edit"));
    actReport = toolbar->addAction(Tr("Report"));
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    // Reports come from another module, so the action is hidden when that module is not loaded.
    // UpdateActions later changes only whether it is enabled, not whether it is visible.
    actReport->setVisible(modules && modules->Find<IDBReportsModule>(false));

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    tcCampaignFilter = new QTabBar(left);
    // Tabs are added in enum order, because SetFilter and the tab signal use the tab index as the
    // filter's ordinal. The signal is connected further down, so adding the first tab does not
    // call SetFilter yet.
    for (const QString& caption : TEnum<TCampaignFilter>::GetCaptions())
        tcCampaignFilter->addTab(caption);
    leftLayout->addWidget(tcCampaignFilter);
    lvCampaigns = new QListWidget(left);
    lvCampaigns->setSelectionMode(QAbstractItemView::ExtendedSelection);
    leftLayout->addWidget(lvCampaigns, 1);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    tsRegion = new QTabBar(right);
    rightLayout->addWidget(tsRegion);
    vstPreview = new QTreeView(right);
    vstPreview->setRootIsDecorated(false);
    vstPreview->setUniformRowHeights(false);
    fPreviewModel = new TAdvertisingPreviewModel(*this);
    vstPreview->setModel(fPreviewModel);
    rightLayout->addWidget(vstPreview, 1);
    splitter->setStretchFactor(1, 3);

    // The clamp keeps a first weekday outside 1 to 7 from reaching the date calculation.
    fWeek = StartOfWeekFrom(std::clamp(fDBAccess->GetFirstDayOfWeek(), 1, 7), TDateTime::Now());

    connect(actReload, &QAction::triggered, this, [this] { Guarded([this] { ReloadAll(); }); });
    connect(actPrevious, &QAction::triggered, this, [this] { Guarded([this] { PreviousWeek(); }); });
    connect(actNext, &QAction::triggered, this, [this] { Guarded([this] { NextWeek(); }); });
    connect(actNew, &QAction::triggered, this, [this] { Guarded([this] { CreateCampaignForItem(QString()); }); });
    connect(actCopy, &QAction::triggered, this, [this] { Guarded([this] { CopySelected(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { Guarded([this] { DeleteSelected(); }); });
    connect(actEdit, &QAction::triggered, this, [this] { Guarded([this] { EditSelected(); }); });
    connect(actReport, &QAction::triggered, this, [this] { ReportSelected(); });
    connect(tcCampaignFilter, &QTabBar::currentChanged, this,
            [this](int iIndex) { SetFilter(TEnum<TCampaignFilter>::FromOrd(std::max(iIndex, 0))); });
    // Every region's spots are kept by the rebuild: a region shows without scheduling again.
    connect(tsRegion, &QTabBar::currentChanged, this, [this] { UpdatePreviewRows(); });
    // The list is sorted by title, so the row is not the campaign's position; that is kept in the
    // item's user data. Without a current row item() gives null and the selection is cleared with
    // -1.
    connect(lvCampaigns, &QListWidget::currentRowChanged, this, [this](int iRow) {
        const QListWidgetItem* item = lvCampaigns->item(iRow);
        SelectCampaign(item ? item->data(Qt::UserRole).toInt() : -1);
    });
    // Connected beside currentRowChanged because with extended selection the number of selected
    // rows can change while the current row stays the same.
    connect(lvCampaigns, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(lvCampaigns, &QListWidget::itemDoubleClicked, this, [this] { Guarded([this] { EditSelected(); }); });
    // Clicking a spot selects its campaign in the list as well. Separators, block rows, the name
    // column and days with fewer spots than the row's position leave the selection as it is.
    connect(vstPreview, &QTreeView::clicked, this, [this](const QModelIndex& iIndex) {
        const TPreviewRow& row = fPreviewModel->Rows[size_t(iIndex.row())];
        if (row.Kind != rkSpot || iIndex.column() < 1)
            return;
        const auto& spots = Cell(iIndex.column(), row.Hour, row.Block).Spots(SelectedRegion());
        if (row.Spot < int(spots.size()))
            SelectCampaign(IndexOfCampaign(spots[size_t(row.Spot)].Campaign));
    });
    connect(vstPreview, &QTreeView::doubleClicked, this, [this](const QModelIndex& iIndex) {
        if (fPreviewModel->Rows[size_t(iIndex.row())].Kind == rkSpot && fSelectedCampaign)
            Guarded([this] { EditSelected(); });
    });

    // The configuration comes first: it sets the block count and cell table that the rebuild
    // inside ReloadAll writes to. Because of Guarded, a database error here shows a message and
    // the form is still constructed.
    Guarded([this] {
        ReloadAdConfig();
        ReloadAll();
    });
    // The list was filled with its signals blocked, so nothing else has set the initial state of
    // the actions.
    UpdateActions();
}

TDBAdvertisingMainForm::~TDBAdvertisingMainForm()
{
    // Clearing the list can emit currentRowChanged, whose handler uses fCampaigns and the preview
    // model. It therefore happens while the form's members still exist, and before the campaigns
    // go.
    lvCampaigns->clear();
    fCampaigns.clear();
}

// Wraps user actions so that an Exception ends in a message box instead of leaving a Qt slot.
// Other exception types pass through, and nothing the action did before throwing is undone.
void TDBAdvertisingMainForm::Guarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const Exception& error) {
        QMessageBox::critical(this, windowTitle(), error.Message());
    }
}

void TDBAdvertisingMainForm::SetCurrentStation(const QString& iStation)
{
    fCurrentStation = iStation;
    ReloadAdConfig();
    ReloadAll();
}

// Reads the station's block configuration and derives the region tabs and the cell table from it.
// The cells are left empty, so a RebuildPreview has to follow; the callers here get it through
// ReloadAll.
void TDBAdvertisingMainForm::ReloadAdConfig()
{
    fAdConfig.LoadJSON(fDBAccess->GetStationConfigValue(fCurrentStation, QStringLiteral("AdvertisingConfig"), QString()));
    fBlockCount = std::clamp(fAdConfig.GetBlockCount(), 0, MAX_DB_AD_BLOCK);
    // The tab count is the largest region count among blocks whose Source is 0, the ones the
    // preview lists. With counts 3 and 5 on such blocks and 8 on a block of another source, five
    // tabs appear.
    int regions = 0;
    for (int block = 1; block <= fBlockCount; ++block)
        if (fAdConfig.Block(block).Source == 0)
            regions = std::max(regions, fAdConfig.Block(block).RegionCount);
    // Removing and adding tabs emits currentChanged, which would run UpdatePreviewRows with the
    // new block count while fCells still has its old size.
    const QSignalBlocker blocker(tsRegion);
    while (tsRegion->count() > 0)
        tsRegion->removeTab(0);
    QStringList names;
    names = Instance()->GetEffectiveRegionNames(true)->ToStringArray();
    for (int region = 1; region <= std::min(regions, 255); ++region)
        tsRegion->addTab(region <= names.size() && !names[region - 1].isEmpty() ? names[region - 1]
                                                                                 : Tr("Region %1").arg(region));
    tsRegion->setVisible(regions > 0);
    if (regions > 0)
        tsRegion->setCurrentIndex(0);
    // 7 days of 24 hours for each block: 4 blocks give 672 cells. An empty cell already holds list
    // 0 and its duration 0, so Spots and Duration can be called before the first rebuild.
    fCells.assign(size_t(7 * 24 * std::max(fBlockCount, 0)), TAdPreviewCell{{{}}, {0.0}, {}});
}

int TDBAdvertisingMainForm::SelectedRegion() const
{
    return tsRegion->count() > 0 ? tsRegion->currentIndex() + 1 : 0;
}

void TDBAdvertisingMainForm::SelectRegionTab(int iIndex)
{
    tsRegion->setCurrentIndex(iIndex);
}

// Flat index with the block running fastest. With 4 blocks, day 2, hour 3, block 1 is ((2 - 1) *
// 24 + 3) * 4 + 0 = 108. Nothing is range checked: day must be 1 to 7, hour 0 to 23 and block 1 to
// fBlockCount.
const TAdPreviewCell& TDBAdvertisingMainForm::Cell(int iDay, int iHour, int iBlock) const
{
    return fCells[size_t(((iDay - 1) * 24 + iHour) * fBlockCount + iBlock - 1)];
}

// Reads the campaigns anew and rebuilds everything that refers to them. The selection and list
// rows are dropped first, since the old campaign objects are destroyed when fCampaigns is
// replaced. Afterwards no campaign is selected.
void TDBAdvertisingMainForm::ReloadAll()
{
    fSelectedCampaign = nullptr;
    lvCampaigns->clear();
    TDBCampaignList campaigns;
    QHash<QString, TRef<IPlaylistItem>> items;
    TDBAdvertisingScheduler::LoadCampaignData(Instance(), fDBAccess.Get(), fCurrentStation, fAdConfig, campaigns,
                                              items);
    fCampaigns = std::move(campaigns);
    // The library answers every station's campaigns: the page lists this
    // station's. The others stay stored as they are when a spot is saved.
    std::erase_if(fCampaigns, [this](const std::unique_ptr<TDBCampaign>& iCampaign) {
        return !iCampaign->Stations || iCampaign->Stations->IndexOf(fCurrentStation) < 0;
    });
    fItemMap = std::move(items);
    // Taken after other stations' campaigns were removed, so those do not count as held and
    // SaveItemCampaigns keeps them. The text must be produced with the same Save and AsJSon
    // arguments as there, because the two are compared as strings.
    fLoadedDocuments.clear();
    for (const std::unique_ptr<TDBCampaign>& campaign : fCampaigns)
        fLoadedDocuments[campaign->Item].append(campaign->Save(true)->AsJSon(false, true));
    FillCampaignList();
    RebuildPreview();
}

// oFound separates a spot without a title from one that is not loaded; both return an empty
// string.
QString TDBAdvertisingMainForm::ItemTitle(const QString& iID, bool& oFound) const
{
    const TRef<IPlaylistItem> item = fItemMap.value(iID);
    oFound = static_cast<bool>(item);
    return item ? item->GetTitle() : QString();
}

QString TDBAdvertisingMainForm::CampaignText(const TDBCampaign& iCampaign) const
{
    bool found = false;
    const QString title = ItemTitle(iCampaign.Item, found);
    // The two-argument form of arg replaces both places at once, so a title that itself contains
    // %2 is not filled in by mistake.
    QString text = found ? QStringLiteral("%1 (%2)").arg(title, iCampaign.Item) : QStringLiteral("(%1)").arg(iCampaign.Item);
    if (!iCampaign.Description.isEmpty())
        text += QStringLiteral(" - ") + iCampaign.Description;
    if (!iCampaign.Enabled)
        text += QStringLiteral(" - ") + Tr("(disabled)");
    const auto moment = [](TDateTime iValue) { return FormatDateTimeEx(QStringLiteral("ddddd t"), false, iValue); };
    // A date value of 0 means that side of the period is open; with both open the campaign is
    // shown as permanent.
    const bool start = iCampaign.NotBefore.Value() > 0;
    const bool end = iCampaign.NotAfter.Value() > 0;
    text += QStringLiteral("\n    ");
    if (!start && !end)
        text += Tr("permanent");
    else if (start && !end)
        text += moment(iCampaign.NotBefore) + QStringLiteral(" -");
    else if (!start)
        text += QStringLiteral("- ") + moment(iCampaign.NotAfter);
    else
        text += moment(iCampaign.NotBefore) + QStringLiteral(" -\n    ") + moment(iCampaign.NotAfter);
    return text;
}

void TDBAdvertisingMainForm::FillCampaignList()
{
    // Without the blocker, clearing the list would report row -1 and reset fSelectedCampaign. The
    // visible selection is lost all the same, so EditSelected selects the campaign again
    // afterwards.
    const QSignalBlocker blocker(lvCampaigns);
    lvCampaigns->clear();
    // Positions are sorted instead of the campaigns, whose order in fCampaigns stays as loaded. If
    // campaign 0 is titled "B" and campaign 1 "A", order becomes 1, 0 and the first list row
    // carries 1 as its data.
    std::vector<int> order(fCampaigns.size());
    for (size_t index = 0; index < order.size(); ++index)
        order[index] = int(index);
    // By spot title; a spot that is not loaded compares equal to every other.
    std::stable_sort(order.begin(), order.end(), [this](int iA, int iB) {
        bool foundA = false;
        bool foundB = false;
        const QString a = ItemTitle(fCampaigns[size_t(iA)]->Item, foundA);
        const QString b = ItemTitle(fCampaigns[size_t(iB)]->Item, foundB);
        return foundA && foundB && a.compare(b, Qt::CaseSensitive) < 0;
    });
    for (const int index : order) {
        auto* item = new QListWidgetItem(CampaignText(*fCampaigns[size_t(index)]), lvCampaigns);
        item->setData(Qt::UserRole, index);
    }
    ApplyFilter();
}

// Decides whether a campaign shows under the current filter tab. Disabled campaigns appear only
// under cfAll, since the other three filters require listed.
bool TDBAdvertisingMainForm::CampaignVisible(const TDBCampaign& iCampaign) const
{
    const TDateTime now = Hooks.Now ? Hooks.Now() : TDateTime::Now();
    const bool listed = iCampaign.Enabled && iCampaign.Stations && iCampaign.Stations->Contains(fCurrentStation);
    const bool start = iCampaign.NotBefore.Value() > 0;
    const bool end = iCampaign.NotAfter.Value() > 0;
    switch (fFilter) {
    case cfCurrent:
        return listed && (!start || now > iCampaign.NotBefore) && (!end || now < iCampaign.NotAfter);
    case cfFuture:
        // Needs no test of start: an unset NotBefore is 0, and the present moment is not below
        // that.
        return listed && now < iCampaign.NotBefore;
    case cfExpired:
        // The test of end is needed here, because an unset NotAfter of 0 lies before now and would
        // make permanent campaigns look expired.
        return listed && end && iCampaign.NotAfter < now;
    case cfAll:
    default:
        return true;
    }
}

// Rows are hidden, not removed, so their stored positions stay usable. Visibility depends on the
// clock at the time of the call and does not change by itself as time passes.
void TDBAdvertisingMainForm::ApplyFilter()
{
    for (int row = 0; row < lvCampaigns->count(); ++row) {
        QListWidgetItem* item = lvCampaigns->item(row);
        item->setHidden(!CampaignVisible(*fCampaigns[size_t(item->data(Qt::UserRole).toInt())]));
    }
}

void TDBAdvertisingMainForm::SetFilter(TCampaignFilter iFilter)
{
    fFilter = iFilter;
    if (tcCampaignFilter->currentIndex() != int(iFilter)) {
        // The method is called both by the tab bar and from outside. When it moves the tab itself,
        // the blocker stops the tab's signal from calling it a second time.
        const QSignalBlocker blocker(tcCampaignFilter);
        tcCampaignFilter->setCurrentIndex(int(iFilter));
    }
    ApplyFilter();
}

// Schedules the whole week again from the campaigns in memory, without reading the database. It
// must run after a change to fWeek, fCampaigns or the block configuration, since the cells keep
// pointers to the campaigns they were built from.
void TDBAdvertisingMainForm::RebuildPreview()
{
    std::vector<const TDBCampaign*> snapshot;
    snapshot.reserve(fCampaigns.size());
    for (const std::unique_ptr<TDBCampaign>& campaign : fCampaigns)
        snapshot.push_back(campaign.get());
    auto result = std::make_unique<TAdScheduleResult>();
    for (int day = 1; day <= 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= fBlockCount; ++block) {
                // Dates count in days, so hours are added as fractions: day 3 at 6 o'clock is
                // fWeek + 2 + 0.25.
                const TDateTime slot = fWeek + (day - 1) + hour / 24.0;
                TDBAdvertisingScheduler::ScheduleBlock(fAdConfig.Block(block), fCurrentStation, snapshot, slot, block,
                                                       *result);
                TAdPreviewCell& cell = fCells[size_t(((day - 1) * 24 + hour) * fBlockCount + block - 1)];
                // The same cells are reused for another week, so old lists are dropped. List 0
                // stays empty, which lets region index 0 stand for "no spots".
                cell.Lists.assign(1, {});
                cell.Durations.assign(1, 0.0);
                cell.ListOfRegion.fill(0);
                // Returns the position of an equal list in the cell, adding the list if it is new.
                // Equal means the same campaigns and IDs in the same order. If regions 1 and 2
                // share their spots and region 3 differs, they get 1, 1 and 2, and two lists are
                // stored beside the empty one.
                const auto listIndex = [&](const std::vector<TAdScheduleResultItem>& iSpots) -> quint8 {
                    if (iSpots.empty())
                        return 0;
                    for (size_t index = 1; index < cell.Lists.size(); ++index) {
                        const auto& known = cell.Lists[index];
                        if (known.size() == iSpots.size() &&
                            std::equal(known.begin(), known.end(), iSpots.begin(), [](const auto& iA, const auto& iB) {
                                return iA.Campaign == iB.Campaign && iA.ID == iB.ID;
                            }))
                            return quint8(index);
                    }
                    double seconds = 0;
                    // Spots missing from fItemMap add nothing to the duration, though they still
                    // count as spots in the list.
                    for (const TAdScheduleResultItem& spot : iSpots)
                        if (const TRef<IPlaylistItem> item = fItemMap.value(spot.ID))
                            seconds += item->GetEffectivePlaybackDuration();
                    cell.Lists.push_back(iSpots);
                    cell.Durations.push_back(seconds);
                    return quint8(cell.Lists.size() - 1);
                };
                // A result that is not regionalized has its spots in Items[0], and all 256 region
                // entries point to that one list. Otherwise regions without spots keep the 0 set
                // above.
                if (!result->IsRegionalized) {
                    cell.ListOfRegion.fill(listIndex(result->Items[0]));
                } else {
                    for (int region = 0; region <= 255; ++region)
                        if (!result->Items[size_t(region)].empty())
                            cell.ListOfRegion[size_t(region)] = listIndex(result->Items[size_t(region)]);
                }
            }
    UpdatePreviewRows();
}

void TDBAdvertisingMainForm::UpdatePreviewRows()
{
    // Per hour a separator, then each internal block with its spot rows.
    const int region = SelectedRegion();
    std::vector<TPreviewRow> rows;
    for (int hour = 0; hour < 24; ++hour) {
        rows.push_back({rkSeparator, quint8(hour), 0, 0});
        for (int block = 1; block <= fBlockCount; ++block) {
            // Blocks of another source have cells, but get no rows.
            if (fAdConfig.Block(block).Source != 0)
                continue;
            rows.push_back({rkBlock, quint8(hour), quint8(block), 0});
            // Rows are common to the week, so the day with the most spots decides: days with 2, 0
            // and 3 spots give three spot rows, and the shorter days stay blank in the rest.
            size_t spots = 0;
            for (int day = 1; day <= 7; ++day)
                spots = std::max(spots, Cell(day, hour, block).Spots(region).size());
            for (size_t spot = 0; spot < spots; ++spot)
                rows.push_back({rkSpot, quint8(hour), quint8(block), int(spot)});
        }
    }
    fPreviewModel->Rows = std::move(rows);
    fPreviewModel->Reset();
    // The days share what the 200 pixel name column leaves, at least 100 each: a 1600 pixel
    // viewport gives 200 per day, while 600 would give 57 and is raised to 100.
    const int width = std::max(100, (vstPreview->viewport()->width() - 200) / 7);
    vstPreview->setColumnWidth(0, 200);
    for (int column = 1; column <= 7; ++column)
        vstPreview->setColumnWidth(column, width);
    ApplyFilter();
}

int TDBAdvertisingMainForm::PreviewRowCount() const
{
    return int(fPreviewModel->Rows.size());
}

QString TDBAdvertisingMainForm::PreviewText(int iRow, int iColumn) const
{
    if (iRow < 0 || iRow >= PreviewRowCount())
        return QString();
    const TPreviewRow& row = fPreviewModel->Rows[size_t(iRow)];
    if (row.Kind == rkSeparator)
        return QString();
    if (iColumn == 0) {
        if (row.Kind == rkSpot)
            return QString();
        // ProjectedTime is an offset within the hour's day fraction: at hour 14, an offset of half
        // an hour (1/48) is shown as 14:30.
        const TDateTime time = TDateTime(row.Hour / 24.0) + fAdConfig.Block(row.Block).ProjectedTime.Value();
        return fAdConfig.GetBlockName(row.Block, false) + QStringLiteral(" - ") +
               FormatDateTimeEx(QStringLiteral("hh:nn"), false, time);
    }
    if (iColumn < 1 || iColumn > 7)
        return QString();
    const TAdPreviewCell& cell = Cell(iColumn, row.Hour, row.Block);
    const int region = SelectedRegion();
    const auto& spots = cell.Spots(region);
    if (row.Kind == rkBlock) {
        if (spots.empty())
            return QString();
        return QStringLiteral("%1 (%2)").arg(spots.size()).arg(
            FormatDurationEx(QStringLiteral("hh:n!n:ss"), false, true, cell.Duration(region)));
    }
    if (row.Spot >= int(spots.size()))
        return QString();
    const QString& id = spots[size_t(row.Spot)].ID;
    bool found = false;
    const QString title = ItemTitle(id, found);
    return found ? QStringLiteral("%1 (%2)").arg(title, id) : QStringLiteral("? (%1)").arg(id);
}

// The time of day is cut off, so 45000.75 becomes 45000. The day is not moved to the start of a
// week: whatever day is passed becomes column 1.
void TDBAdvertisingMainForm::SetWeek(TDateTime iFirstDay)
{
    fWeek = TDateTime(std::floor(iFirstDay.Value()));
    RebuildPreview();
}

void TDBAdvertisingMainForm::PreviousWeek()
{
    SetWeek(fWeek - 7);
}

void TDBAdvertisingMainForm::NextWeek()
{
    SetWeek(fWeek + 7);
}

int TDBAdvertisingMainForm::IndexOfCampaign(const TDBCampaign* iCampaign) const
{
    for (size_t index = 0; index < fCampaigns.size(); ++index)
        if (fCampaigns[index].get() == iCampaign)
            return int(index);
    return -1;
}

// Common entry for list, preview and code. An index out of range, such as -1, clears the selected
// campaign but leaves the list's rows alone.
void TDBAdvertisingMainForm::SelectCampaign(int iIndex)
{
    fSelectedCampaign = iIndex >= 0 && iIndex < int(fCampaigns.size()) ? fCampaigns[size_t(iIndex)].get() : nullptr;
    for (int row = 0; row < lvCampaigns->count(); ++row) {
        QListWidgetItem* item = lvCampaigns->item(row);
        // The list is touched only if its current row is another one. When the call came from the
        // list itself the row already matches, and clearSelection would destroy a selection of
        // several rows.
        if (item->data(Qt::UserRole).toInt() == iIndex && lvCampaigns->currentRow() != row) {
            const QSignalBlocker blocker(lvCampaigns);
            lvCampaigns->clearSelection();
            lvCampaigns->setCurrentRow(row);
            item->setSelected(true);
            lvCampaigns->scrollToItem(item);
        }
    }
    fPreviewModel->Repaint();
    UpdateActions();
}

// Edit, copy and report need exactly one selected row as well as a selected campaign.
void TDBAdvertisingMainForm::UpdateActions()
{
    const int selected = int(lvCampaigns->selectedItems().size());
    const bool one = fSelectedCampaign && selected == 1;
    actEdit->setEnabled(one);
    actCopy->setEnabled(one);
    actReport->setEnabled(one);
    actDelete->setEnabled(selected >= 1 && fSelectedCampaign);
}

bool TDBAdvertisingMainForm::Edit(TDBCampaign& ioCampaign, bool iIsNew)
{
    TDBEditCampaignForm editor(this, iIsNew, &ioCampaign, fAdConfig, fDBAccess.Get(), Context(), Instance());
    return Hooks.RunEditor ? Hooks.RunEditor(editor) : editor.exec() == QDialog::Accepted;
}

// Loads the campaign's spot and reminder if the map lacks them, so that the list and preview find
// a title and duration without a full reload. Entries already present are not refreshed.
void TDBAdvertisingMainForm::EnsureItems(const TDBCampaign& iCampaign)
{
    for (const QString& id : {iCampaign.Item, iCampaign.Reminder})
        if (!id.isEmpty() && !fItemMap.contains(id))
            fItemMap.insert(id, fDBAccess->CreatePlaylistItem(id, false));
}

// Changes the campaign in place and saves it without reloading, so its object and position survive
// and it can be selected again at the end.
void TDBAdvertisingMainForm::EditSelected()
{
    if (!fSelectedCampaign)
        return;
    auto* campaign = const_cast<TDBCampaign*>(fSelectedCampaign);
    const QString oldItem = campaign->Item;
    if (!Edit(*campaign, false))
        return;
    // If the campaign moved from spot A to spot B, A's stored campaigns are written first, now
    // without it, and then B's with it. Writing only B would leave the campaign stored under both.
    if (campaign->Item != oldItem)
        SaveItemCampaigns(oldItem);
    SaveItemCampaigns(campaign->Item);
    EnsureItems(*campaign);
    const int index = IndexOfCampaign(campaign);
    FillCampaignList();
    RebuildPreview();
    SelectCampaign(index);
}

// Takes ownership of an unsaved campaign; on cancel it is simply destroyed. After OK it has to be
// in fCampaigns before saving, because SaveItemCampaigns writes what it finds there. The ID is
// copied beforehand, as the pointer is empty after the move.
void TDBAdvertisingMainForm::EditAsNew(std::unique_ptr<TDBCampaign> iCampaign)
{
    if (!Edit(*iCampaign, true))
        return;
    const QString item = iCampaign->Item;
    fCampaigns.push_back(std::move(iCampaign));
    SaveItemCampaigns(item);
    ReloadAll();
}

void TDBAdvertisingMainForm::CreateCampaignForItem(const QString& iItemID)
{
    auto campaign = std::make_unique<TDBCampaign>(fDBAccess.Get());
    campaign->Item = iItemID;
    campaign->Stations = MakeRef<TStringsAdapter>();
    campaign->Stations->Add(fCurrentStation);
    // A new campaign starts with regions 1 to 255 switched on; bit 0 is not set here.
    for (int region = 1; region <= 255; ++region)
        campaign->Regions.set(size_t(region));
    EditAsNew(std::move(campaign));
}

void TDBAdvertisingMainForm::CopySelected()
{
    if (!fSelectedCampaign)
        return;
    auto campaign = std::make_unique<TDBCampaign>(fDBAccess.Get());
    campaign->Assign(*fSelectedCampaign);
    EditAsNew(std::move(campaign));
}

void TDBAdvertisingMainForm::DeleteSelected()
{
    if (!fSelectedCampaign)
        return;
    const QString question = Tr("Delete selected campaign? This cannot be undone.");
    const bool yes = Hooks.AskYesNo ? Hooks.AskYesNo(question)
                                    : QMessageBox::question(this, windowTitle(), question,
                                                            QMessageBox::Yes | QMessageBox::No,
                                                            QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return;
    // The ID and position are taken while the campaign still exists. The selection and list rows
    // go before the erase, because it frees the object and shifts the positions of later
    // campaigns.
    const QString item = fSelectedCampaign->Item;
    const int index = IndexOfCampaign(fSelectedCampaign);
    fSelectedCampaign = nullptr;
    lvCampaigns->clear();
    fCampaigns.erase(fCampaigns.begin() + index);
    SaveItemCampaigns(item);
    ReloadAll();
}

void TDBAdvertisingMainForm::ReportSelected()
{
    if (fSelectedCampaign && OnReport)
        OnReport(this, *fSelectedCampaign);
}

void TDBAdvertisingMainForm::SaveItemCampaigns(const QString& iItemID)
{
    if (iItemID.isEmpty())
        return;
    // The ID becomes one segment of the path, so characters such as a slash have to be encoded.
    const QString path = QStringLiteral("/items/%1/campaigns").arg(QString::fromLatin1(QUrl::toPercentEncoding(iItemID)));
    // The stored campaigns of the spot that this list never held (those of
    // other stations, or written meanwhile) stay; the rest are ours to write.
    QStringList held = fLoadedDocuments.value(iItemID);
    const TRef<IPersistentArray> documents = CreatePersistentArray();
    const TRef<IPersistentStorage> stored =
        fDBAccess->ProcessRequestForStation(QStringLiteral("GET"), path, fCurrentStation, nullptr, nullptr, nullptr);
    // A missing answer or one that is not an array counts as nothing stored, and only the list's
    // own campaigns are written.
    if (stored && stored->GetType() == ptArray) {
        const TRef<IPersistentArray> array = stored->AsArray();
        for (int index = 0; index < array->GetCount(); ++index) {
            const TRef<IPersistentStorage> element = array->GetItem(index);
            if (!element || element->GetType() != ptObject)
                continue;
            TDBCampaign campaign(fDBAccess.Get());
            campaign.Load(*element->AsObject());
            // The spot's route leaves the spot out of its documents; without
            // it no stored campaign would match one the list holds, and the
            // list's campaigns would be stored twice.
            campaign.Item = iItemID;
            // Loading and saving again brings the stored document into the same form as the held
            // texts; comparing the raw text could fail over differences in layout alone.
            const QString document = campaign.Save(true)->AsJSon(false, true);
            // Each match uses up one held text, so of two identical stored documents with only one
            // held, the second is kept. With a, b and x stored, a and b held, and b edited to b2,
            // the result written is x, a, b2.
            if (held.removeOne(document))
                continue;
            documents->Add(campaign.Save(true));
        }
    }
    for (const std::unique_ptr<TDBCampaign>& campaign : fCampaigns)
        if (campaign->Item == iItemID)
            documents->Add(campaign->Save(true));
    fDBAccess->ProcessRequestForStation(QStringLiteral("PUT"), path, fCurrentStation, nullptr, documents.Get(),
                                        nullptr);
    // The held texts must follow what was just written. Otherwise a second edit would not
    // recognise the stored version as this list's own and would keep it beside the new one. If the
    // PUT throws, the previous texts remain.
    QStringList now;
    for (const std::unique_ptr<TDBCampaign>& campaign : fCampaigns)
        if (campaign->Item == iItemID)
            now.append(campaign->Save(true)->AsJSon(false, true));
    fLoadedDocuments.insert(iItemID, now);
}
