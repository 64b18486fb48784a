/*
 * Edits one advertising campaign through working copies: the spot and reminder IDs, the checked
 * stations, the weekly entries and the dated entries live in the form, and Accept() writes them to
 * the campaign. Both grids use one model class that asks the form about each cell. A grid row
 * stands for one block in one hour, with row = hour * block count + block - 1. Clicks change the
 * entry sets and then call Refresh(), which repaints the grids and recounts. Rows of blocks that
 * an import source fills are hidden, and header clicks leave them alone.
 */
#include "modules/DBAdvertising/Forms/DBEditCampaignForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/DBSelectItemForm.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Tools/SelectItemsForm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

KV_DEFINE_CLASS(TDBEditCampaignForm, [](TClassInfoBuilder<TDBEditCampaignForm>& b) {
    // The same section name under which showEvent() and done() keep the last used tab.
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("DBEditCampaign")));
})

namespace {

const QString cPreferences = QStringLiteral("preferences");
const QColor cSetColor(0x2E, 0xCC, 0x71);
const QColor cOddHourColor(0xE0, 0xE0, 0xE0);
// Assignment files hold one short element per entry: far below this.
constexpr qint64 cMaxAssignmentFileSize = 8 * 1024 * 1024;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBEditCampaignForm", iText);
}

} // namespace

// The two grids: cells answer through the form, so the model holds nothing.
class TCampaignGridModel final : public QAbstractTableModel
{
public:
    // The functions must be assigned before a view gets the model. They are called without a
    // check, and calling an empty std::function throws.
    std::function<int()> Columns;
    std::function<int()> Rows;
    std::function<QString(int)> Title;
    std::function<QString(int)> Label;
    std::function<bool(int, int)> Cell;
    std::function<int(int)> HourOfRow;

    using QAbstractTableModel::QAbstractTableModel;

    // A table has no child rows, so a valid parent has to answer 0; the same holds for the
    // columns.
    int rowCount(const QModelIndex& iParent = {}) const override { return iParent.isValid() ? 0 : Rows(); }
    int columnCount(const QModelIndex& iParent = {}) const override { return iParent.isValid() ? 0 : Columns(); }
    QVariant data(const QModelIndex& iIndex, int iRole) const override
    {
        if (!iIndex.isValid())
            return {};
        // Column 0 carries the row label and shades odd hours, so that the blocks of one hour read
        // as a group. With 3 blocks, rows 3 to 5 are hour 1 and are shaded, rows 6 to 8 are hour 2
        // and are not.
        if (iIndex.column() == 0) {
            if (iRole == Qt::DisplayRole)
                return Label(iIndex.row());
            if (iRole == Qt::BackgroundRole && HourOfRow(iIndex.row()) % 2 == 1)
                return cOddHourColor;
            return {};
        }
        // The remaining cells have no text; a background color alone marks a set entry. Cell is
        // therefore never asked about column 0 and can take the column as a weekday or day column.
        if (iRole == Qt::BackgroundRole && Cell(iIndex.row(), iIndex.column()))
            return cSetColor;
        return {};
    }
    QVariant headerData(int iSection, Qt::Orientation iOrientation, int iRole) const override
    {
        if (iOrientation == Qt::Horizontal && iRole == Qt::DisplayRole)
            return Title(iSection);
        return {};
    }
    // For a change in the number of columns, as between months of different length. Repaint() is
    // enough when only cell contents change, and it keeps the view's layout.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void Repaint()
    {
        // Without rows there is no last cell, and the signal would carry invalid indexes. This
        // happens when no blocks are defined.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
};

// The advertising settings are copied through their JSON form, so the grids keep the block layout
// they were built with. The controls are created first, then filled from the campaign, and the
// signals that recount the plays are connected only after that.
TDBEditCampaignForm::TDBEditCampaignForm(QWidget* iOwner, bool iIsNew, TDBCampaign* iCampaign,
                                         const TDBAdvertisingConfig& iAdConfig, IDBAccess* iDBAccess,
                                         IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fCampaign(iCampaign)
    , fIsNew(iIsNew)
    , fAdConfig(iInstance, iAdConfig.SaveJSON())
{
    setWindowTitle(fIsNew ? Tr("New Campaign") : Tr("Edit Campaign"));
    fFirstDayOfWeek = std::clamp(fDBAccess->GetFirstDayOfWeek(), 1, 7);
    const QDate today = QDate::currentDate();
    fExtEntriesMonth = QDate(today.year(), today.month(), 1);
    fAdBlockCount = std::clamp(fAdConfig.GetBlockCount(), 0, MAX_DB_AD_BLOCK);
    // One row for each block in each hour: 3 blocks give 72 rows. With no blocks the grids have no
    // rows at all, which the divisions by fAdBlockCount in the cell functions depend on.
    fTotalAdBlocks = fAdBlockCount * 24;

    auto* layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain, 1);

    // General.
    auto* general = new QWidget(pcMain);
    auto* generalLayout = new QVBoxLayout(general);
    auto* items = new QGroupBox(Tr("Items"), general);
    auto* itemsForm = new QFormLayout(items);
    edItem = new QLineEdit(items);
    edItem->setReadOnly(true);
    edItem->setPlaceholderText(Tr("Select..."));
    itemsForm->addRow(Tr("Spot:"), edItem);
    edReminder = new QLineEdit(items);
    edReminder->setReadOnly(true);
    edReminder->setPlaceholderText(Tr("Select..."));
    itemsForm->addRow(Tr("Reminder:"), edReminder);
    generalLayout->addWidget(items);
    auto* settings = new QGroupBox(Tr("Settings"), general);
    auto* settingsForm = new QFormLayout(settings);
    edDescription = new QLineEdit(settings);
    edDescription->setPlaceholderText(Tr("(optional)"));
    settingsForm->addRow(Tr("Description:"), edDescription);
    // Creates the three controls of a start or end row and hands them out through references to
    // the member pointers, so that one lambda serves both rows.
    const auto momentRow = [settings](QCheckBox*& oCheck, QDateEdit*& oDate, QTimeEdit*& oTime) {
        auto* row = new QHBoxLayout;
        oCheck = new QCheckBox(settings);
        oDate = new QDateEdit(settings);
        oDate->setCalendarPopup(true);
        oTime = new QTimeEdit(settings);
        oTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        row->addWidget(oCheck);
        row->addWidget(oDate, 1);
        row->addWidget(oTime);
        return row;
    };
    settingsForm->addRow(Tr("Start:"), momentRow(cbNotBefore, dtpNotBeforeDate, dtpNotBeforeTime));
    settingsForm->addRow(Tr("End:"), momentRow(cbNotAfter, dtpNotAfterDate, dtpNotAfterTime));
    udPriority = new QSpinBox(settings);
    udPriority->setRange(0, 100);
    settingsForm->addRow(Tr("Priority:"), udPriority);
    cbPosition = new QComboBox(settings);
    cbPosition->addItems(TEnum<TDBCampaignPosition>::GetCaptions());
    settingsForm->addRow(Tr("Placement:"), cbPosition);
    cbEnabled = new QCheckBox(Tr("Campaign is enabled"), settings);
    settingsForm->addRow(cbEnabled);
    generalLayout->addWidget(settings);
    generalLayout->addStretch(1);
    pcMain->addTab(general, Tr("General"));

    // Stations.
    auto* stations = new QWidget(pcMain);
    auto* stationsLayout = new QVBoxLayout(stations);
    stationsLayout->addWidget(new QLabel(Tr("Select the stations that the spot is scheduled on."), stations));
    tsStationGroup = new QTabBar(stations);
    stationsLayout->addWidget(tsStationGroup);
    clbStations = new QListWidget(stations);
    stationsLayout->addWidget(clbStations, 1);
    pcMain->addTab(stations, Tr("Stations"));

    // Regions.
    auto* regions = new QWidget(pcMain);
    auto* regionsLayout = new QVBoxLayout(regions);
    regionsLayout->addWidget(new QLabel(Tr("Check the regions that the spot is scheduled on."), regions));
    clbRegions = new QListWidget(regions);
    regionsLayout->addWidget(clbRegions, 1);
    pcMain->addTab(regions, Tr("Regions"));
    const QStringList regionNames = iInstance->GetEffectiveRegionNames(true)->ToStringArray();
    for (int region = 1; region <= 255; ++region) {
        // Regions count from 1 and the name list from 0. With 2 names, region 2 takes
        // regionNames[1] and region 3 is called "Region 3"; an empty name gets the same
        // replacement. All 255 rows are needed in this order, because Accept() derives the region
        // from the row.
        const QString name = region <= regionNames.size() && !regionNames[region - 1].isEmpty()
                                 ? regionNames[region - 1]
                                 : Tr("Region %1").arg(region);
        auto* item = new QListWidgetItem(name, clbRegions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    // Blocks.
    auto* blocks = new QWidget(pcMain);
    auto* blocksLayout = new QVBoxLayout(blocks);
    lblNoBlocks = new QLabel(Tr("There are currently no advertising blocks set up for use with the internal "
                                "scheduler. Go to Administration -> Advertising Settings and adjust the block "
                                "definition."),
                             blocks);
    lblNoBlocks->setWordWrap(true);
    blocksLayout->addWidget(lblNoBlocks);
    vstCampaignEntries = new QTableView(blocks);
    fWeekModel = new TCampaignGridModel(this);
    // The label column and seven weekdays.
    fWeekModel->Columns = [] { return 8; };
    fWeekModel->Rows = [this] { return fTotalAdBlocks; };
    fWeekModel->Title = [this](int iColumn) { return WeekColumnTitle(iColumn); };
    fWeekModel->Label = [this](int iRow) { return RowLabel(iRow); };
    // The maximum avoids a division by zero when no blocks are defined.
    fWeekModel->HourOfRow = [this](int iRow) { return iRow / std::max(fAdBlockCount, 1); };
    fWeekModel->Cell = [this](int iRow, int iColumn) {
        // Splits the row into hour and block. With 3 blocks, row 7 gives hour 7 / 3 = 2 and block
        // 7 % 3 + 1 = 2. The column is translated first, as the entries are stored by weekday and
        // not by the order the user's week is shown in.
        return fEntries.Get(ColumnToWeekday(iColumn, fFirstDayOfWeek), iRow / fAdBlockCount, iRow % fAdBlockCount + 1);
    };
    vstCampaignEntries->setModel(fWeekModel);
    vstCampaignEntries->setSelectionMode(QAbstractItemView::NoSelection);
    vstCampaignEntries->verticalHeader()->hide();
    vstCampaignEntries->setColumnWidth(0, 48);
    for (int column = 1; column < 8; ++column)
        vstCampaignEntries->setColumnWidth(column, 58);
    vstCampaignEntries->setContextMenuPolicy(Qt::CustomContextMenu);
    blocksLayout->addWidget(vstCampaignEntries, 1);
    lblAdStats = new QLabel(blocks);
    blocksLayout->addWidget(lblAdStats);
    pcMain->addTab(blocks, Tr("Blocks"));
    auto* mnuCampaignEntries = new QMenu(this);
    connect(mnuCampaignEntries->addAction(Tr("Load Assignment...")), &QAction::triggered, this, [this] {
        const QString name = Hooks.LoadAssignmentFileName
                                 ? Hooks.LoadAssignmentFileName()
                                 : QFileDialog::getOpenFileName(this, Tr("Load Hour Template"), QString(),
                                                                Tr("XML file (*.xml);;All files (*)"));
        if (!name.isEmpty())
            Guarded([this, name] { LoadAssignmentFile(name); });
    });
    connect(mnuCampaignEntries->addAction(Tr("Save Assignment...")), &QAction::triggered, this, [this] {
        QString name = Hooks.SaveAssignmentFileName
                           ? Hooks.SaveAssignmentFileName()
                           : QFileDialog::getSaveFileName(this, Tr("Save Hour Template"), QString(),
                                                          Tr("XML file (*.xml);;All files (*)"));
        if (name.isEmpty())
            return;
        if (!name.contains(u'.'))
            name += QStringLiteral(".kve");
        Guarded([this, name] { SaveAssignmentFile(name); });
    });
    connect(vstCampaignEntries, &QWidget::customContextMenuRequested, this,
            [this, mnuCampaignEntries](const QPoint& iPoint) {
                // Scroll areas report the position of a context menu in coordinates of their
                // viewport, so the viewport must do the mapping. Mapping through the view itself
                // would shift the menu by the header.
                mnuCampaignEntries->popup(vstCampaignEntries->viewport()->mapToGlobal(iPoint));
            });
    connect(vstCampaignEntries, &QTableView::clicked, this, [this](const QModelIndex& iIndex) {
        ClickWeekCell(iIndex.row(), iIndex.column(), QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    connect(vstCampaignEntries->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int iColumn) { ClickWeekHeader(iColumn); });

    // Manual Blocks.
    auto* manual = new QWidget(pcMain);
    auto* manualLayout = new QVBoxLayout(manual);
    auto* monthRow = new QHBoxLayout;
    auto* previous = new QPushButton(QStringLiteral("<"), manual);
    auto* next = new QPushButton(QStringLiteral(">"), manual);
    lblExtEntriesMonth = new QLabel(manual);
    lblExtEntriesMonth->setAlignment(Qt::AlignCenter);
    monthRow->addWidget(previous);
    monthRow->addWidget(lblExtEntriesMonth, 1);
    monthRow->addWidget(next);
    manualLayout->addLayout(monthRow);
    vstExtEntries = new QTableView(manual);
    fMonthModel = new TCampaignGridModel(this);
    // Read from the month on display each time, so the count changes as soon as fExtEntriesMonth
    // does. ShowMonth() has to reset the model for that reason.
    fMonthModel->Columns = [this] { return DaysInMonth() + 1; };
    fMonthModel->Rows = [this] { return fTotalAdBlocks; };
    fMonthModel->Title = [this](int iColumn) {
        if (iColumn == 0)
            return QString();
        // Column 1 is the first of the month, hence the offset of one. A month that begins on a
        // Monday starts with "1 - Mon" in an English locale.
        const QDate day = fExtEntriesMonth.addDays(iColumn - 1);
        return QStringLiteral("%1 - %2").arg(iColumn).arg(QLocale().dayName(day.dayOfWeek(), QLocale::ShortFormat));
    };
    // Both grids have the same rows, so the label and hour functions are shared. They must be
    // assigned to the weekly model before this point.
    fMonthModel->Label = fWeekModel->Label;
    fMonthModel->HourOfRow = fWeekModel->HourOfRow;
    fMonthModel->Cell = [this](int iRow, int iColumn) {
        return MonthEntry(iColumn, iRow / fAdBlockCount, iRow % fAdBlockCount + 1);
    };
    vstExtEntries->setModel(fMonthModel);
    vstExtEntries->setSelectionMode(QAbstractItemView::NoSelection);
    vstExtEntries->verticalHeader()->hide();
    manualLayout->addWidget(vstExtEntries, 1);
    lblExtEntriesStats = new QLabel(manual);
    manualLayout->addWidget(lblExtEntriesStats);
    pcMain->addTab(manual, Tr("Manual Blocks"));
    connect(previous, &QPushButton::clicked, this, [this] { ShowMonth(fExtEntriesMonth.addMonths(-1)); });
    connect(next, &QPushButton::clicked, this, [this] { ShowMonth(fExtEntriesMonth.addMonths(1)); });
    connect(vstExtEntries, &QTableView::clicked, this, [this](const QModelIndex& iIndex) {
        ClickMonthCell(iIndex.row(), iIndex.column(), QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    connect(vstExtEntries->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int iColumn) { ClickMonthHeader(iColumn); });

    // Accept() checks the input and fills the campaign, while QDialog's accept() closes the
    // dialog. When the first returns false, the dialog stays open for a correction.
    AddOKCancelButtons(this, layout, [this] {
        if (Accept())
            accept();
    });

    // Hidden rows: blocks of an import source.
    for (QTableView* grid : {vstCampaignEntries, vstExtEntries})
        for (int row = 0; row < fTotalAdBlocks; ++row)
            grid->setRowHidden(row, !RowVisible(row));
    // The hint appears when no row is visible, either because there are no blocks or because
    // import sources fill them all.
    lblNoBlocks->setVisible(VisibleRowCount() == 0);

    // The campaign's values.
    cbEnabled->setChecked(fCampaign->Enabled);
    edDescription->setText(fCampaign->Description);
    const auto showMoment = [](TDateTime iValue, QCheckBox* iCheck, QDateEdit* iDate, QTimeEdit* iTime,
                               QTime iUnsetTime) {
        // A value of 0 or less means that the limit is not set. The controls then hold today's
        // date with 00:00:00 for the start and 23:59:59 for the end, so that ticking the box
        // yields whole days.
        const bool set = iValue.Value() > 0;
        iCheck->setChecked(set);
        iDate->setDate(set ? iValue.ToQDate() : QDate::currentDate());
        iTime->setTime(set ? iValue.TimePart().ToQTime() : iUnsetTime);
    };
    showMoment(fCampaign->NotBefore, cbNotBefore, dtpNotBeforeDate, dtpNotBeforeTime, QTime(0, 0, 0));
    showMoment(fCampaign->NotAfter, cbNotAfter, dtpNotAfterDate, dtpNotAfterTime, QTime(23, 59, 59));
    cbPosition->setCurrentIndex(int(fCampaign->Position));
    udPriority->setValue(fCampaign->Priority);
    fItem = fCampaign->Item;
    fReminder = fCampaign->Reminder;
    if (fCampaign->Stations)
        fStations = fCampaign->Stations->ToStringArray();

    fStationGroups = BuildStationGroups(fDBAccess->GetStations());
    // The tabs are added in the order of fStationGroups, because FillStationList() uses the tab
    // index as the index of the group.
    for (const TDBStationGroup& group : std::as_const(fStationGroups))
        tsStationGroup->addTab(group.Name);
    TCheckListBoxPopupMenu* stationsMenu = AttachCheckListBoxPopupMenu(clbStations);
    // Changes made through the popup menu and single clicks on an item end in the same method. It
    // derives the state from the check marks, so a second run for the same change alters nothing.
    stationsMenu->SetOnSelectionChange([this] { StationChecksChanged(); });
    connect(tsStationGroup, &QTabBar::currentChanged, this, [this, stationsMenu] {
        FillStationList();
        stationsMenu->UpdateInitialState();
    });
    connect(clbStations, &QListWidget::itemChanged, this, [this] { StationChecksChanged(); });
    // Adding the first tab made it current before the signal was connected, so the first list has
    // to be filled by hand.
    FillStationList();
    stationsMenu->UpdateInitialState();

    // Row 0 is region 1, so the bit number is always the row plus one. Accept() uses the same
    // offset.
    for (int index = 0; index < clbRegions->count(); ++index)
        clbRegions->item(index)->setCheckState(fCampaign->Regions.test(size_t(index + 1)) ? Qt::Checked
                                                                                            : Qt::Unchecked);
    AttachCheckListBoxPopupMenu(clbRegions)->UpdateInitialState();

    // Runs to the largest possible block and not to the current count. With 3 blocks defined, an
    // entry for block 5 has no row in the grid but is still carried over, and Accept() writes it
    // back.
    for (int weekday = 1; weekday <= 7; ++weekday)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= MAX_DB_AD_BLOCK; ++block)
                if (fCampaign->HasEntry(weekday, hour, block))
                    fEntries.Set(weekday, hour, block, true);
    fExtEntries.SetEntries(fCampaign->GetExtEntries());

    connect(edItem->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QLineEdit::TrailingPosition),
            &QAction::triggered, this, [this] { SetSpotID(QString()); });
    connect(edReminder->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QLineEdit::TrailingPosition),
            &QAction::triggered, this, [this] { SetReminderID(QString()); });
    // Opens the item picker when one of the two edits is clicked and works on the form's ID member
    // through a pointer. Being local to the constructor, the class has the constructor's access to
    // the form. The form is the parent and owns both the filter and the ID, so the pointer stays
    // valid.
    class TClickFilter final : public QObject
    {
    public:
        TClickFilter(TDBEditCampaignForm* iForm, QString* ioID) : QObject(iForm), fForm(iForm), fID(ioID) {}

    protected:
        bool eventFilter(QObject* iWatched, QEvent* iEvent) override
        {
            if (iEvent->type() == QEvent::MouseButtonRelease)
                fForm->Guarded([this, iWatched] {
                    SelectItemForEdit(fForm->Instance(), fForm->Context(), fForm->DBAccess(), *fID,
                                      qobject_cast<QLineEdit*>(iWatched));
                });
            return QObject::eventFilter(iWatched, iEvent);
        }

    private:
        TDBEditCampaignForm* fForm;
        QString* fID;
    };
    edItem->installEventFilter(new TClickFilter(this, &fItem));
    edReminder->installEventFilter(new TClickFilter(this, &fReminder));
    // Connected after the limits were displayed, so that filling them does not trigger a recount
    // for each control.
    for (QCheckBox* check : {cbNotBefore, cbNotAfter})
        connect(check, &QCheckBox::toggled, this, [this] { UpdateStats(); });
    for (QDateEdit* date : {dtpNotBeforeDate, dtpNotAfterDate})
        connect(date, &QDateEdit::dateChanged, this, [this] { UpdateStats(); });
    for (QTimeEdit* time : {dtpNotBeforeTime, dtpNotAfterTime})
        connect(time, &QTimeEdit::timeChanged, this, [this] { UpdateStats(); });

    SetSpotID(fItem);
    SetReminderID(fReminder);
    ShowMonth(fExtEntriesMonth);
    UpdateStats();
}

TDBEditCampaignForm::~TDBEditCampaignForm() = default;

void TDBEditCampaignForm::showEvent(QShowEvent* iEvent)
{
    TBaseDBAccessForm::showEvent(iEvent);
    // A dialog gets a show event every time it is shown again. The flag restores the tab only the
    // first time and leaves the user's later choice alone.
    if (fPositionRestored)
        return;
    fPositionRestored = true;
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    // A new campaign starts on the first tab, where the spot has to be chosen.
    if (!fIsNew && config) {
        const int page = config->ReadString(cPreferences, QStringLiteral("DBEditCampaign"), QStringLiteral("TabIndex"),
                                            QStringLiteral("0"))
                             .toInt();
        // The stored number may not fit the present tabs. Text that is no number becomes 0 through
        // toInt() and selects the first tab.
        if (page >= 0 && page < pcMain->count())
            pcMain->setCurrentIndex(page);
    }
}

void TDBEditCampaignForm::done(int iResult)
{
    // QDialog leads both accept() and reject() through done(), so the tab is remembered after
    // Cancel as well as after OK.
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        config->WriteString(cPreferences, QStringLiteral("DBEditCampaign"), QStringLiteral("TabIndex"),
                            QString::number(pcMain->currentIndex()));
        config->Flush();
    }
    TBaseDBAccessForm::done(iResult);
}

void TDBEditCampaignForm::Show(const QString& iMessage)
{
    if (Hooks.ShowMessage)
        Hooks.ShowMessage(iMessage);
    else
        QMessageBox::information(this, windowTitle(), iMessage);
}

void TDBEditCampaignForm::Guarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const Exception& error) {
        Show(error.Message());
    }
}

bool TDBEditCampaignForm::InternalBlock(int iBlock) const
{
    // The range is tested first, so Block() is asked only about numbers from 1 to the block count.
    return iBlock >= 1 && iBlock <= fAdBlockCount && fAdConfig.Block(iBlock).Source == 0;
}

bool TDBEditCampaignForm::RowVisible(int iRow) const
{
    // With no blocks, fTotalAdBlocks is 0 and the second test already fails, which keeps the
    // modulo from dividing by zero.
    return iRow >= 0 && iRow < fTotalAdBlocks && InternalBlock(iRow % fAdBlockCount + 1);
}

int TDBEditCampaignForm::VisibleRowCount() const
{
    int count = 0;
    for (int row = 0; row < fTotalAdBlocks; ++row)
        count += RowVisible(row) ? 1 : 0;
    return count;
}

QString TDBEditCampaignForm::RowLabel(int iRow) const
{
    if (fAdBlockCount <= 0)
        return QString();
    return AdBlockRowLabel(fAdBlockCount, iRow / fAdBlockCount, iRow % fAdBlockCount + 1);
}

QString TDBEditCampaignForm::WeekColumnTitle(int iColumn) const
{
    if (iColumn < 1 || iColumn > 7)
        return QString();
    // QLocale counts the days from Monday as 1, the same numbering in which the column function
    // returns its weekday.
    return QLocale().dayName(ColumnToWeekday(iColumn, fFirstDayOfWeek), QLocale::ShortFormat);
}

TDateTime TDBEditCampaignForm::DayOfColumn(int iColumn) const
{
    // Day 3 of the month on display is the first plus 2 days.
    return TDateTime::FromDate(fExtEntriesMonth.addDays(iColumn - 1));
}

bool TDBEditCampaignForm::MonthEntry(int iDay, int iHour, int iBlock) const
{
    // Checks the day against the length of the month, because DayOfColumn() would simply run on
    // into the next month: day 31 of a 30-day month is the first of the following one.
    return iDay >= 1 && iDay <= DaysInMonth() && fExtEntries.HasEntry(iHour, iBlock, DayOfColumn(iDay));
}

void TDBEditCampaignForm::SetSpotID(const QString& iID)
{
    // fItem is what Accept() stores; the edit only displays it. An empty ID clears the spot, and
    // Accept() then refuses the campaign.
    fItem = iID;
    DisplayItemInEdit(fDBAccess.Get(), edItem, fItem);
}

void TDBEditCampaignForm::SetReminderID(const QString& iID)
{
    fReminder = iID;
    DisplayItemInEdit(fDBAccess.Get(), edReminder, fReminder);
}

QStringList TDBEditCampaignForm::Stations() const
{
    return fStations;
}

void TDBEditCampaignForm::FillStationList()
{
    // Guards against itemChanged during the filling. Once an item has its ID but is still
    // unchecked, StationChecksChanged() would remove the station from fStations, and the next line
    // would find it missing and leave it unchecked.
    fFillingStations = true;
    clbStations->clear();
    const int group = tsStationGroup->currentIndex();
    // Without groups the tab bar has no current tab and reports -1, so the list stays empty.
    if (group >= 0 && group < fStationGroups.size())
        for (const TDBStationInfo& station : std::as_const(fStationGroups[group].Stations)) {
            auto* item = new QListWidgetItem(station.Name, clbStations);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setData(Qt::UserRole, station.ID);
            item->setCheckState(fStations.contains(station.ID) ? Qt::Checked : Qt::Unchecked);
        }
    fFillingStations = false;
}

void TDBEditCampaignForm::StationChecksChanged()
{
    if (fFillingStations)
        return;
    // Only the stations of the visible group change; the others keep their state.
    for (int index = 0; index < clbStations->count(); ++index) {
        const QListWidgetItem* item = clbStations->item(index);
        const QString id = item->data(Qt::UserRole).toString();
        const bool checked = item->checkState() == Qt::Checked;
        // The test keeps an ID from being entered twice, as this loop passes every checked station
        // again after each change. A newly checked station goes to the end of the list.
        if (checked && !fStations.contains(id))
            fStations.append(id);
        else if (!checked)
            fStations.removeAll(id);
    }
}

TDateTime TDBEditCampaignForm::Moment(QCheckBox* iCheck, QDateEdit* iDate, QTimeEdit* iTime) const
{
    // An unticked box yields a default date and time, whatever the two edits beside it show.
    if (!iCheck->isChecked())
        return TDateTime();
    const QTime time = iTime->time();
    // The time is added as a fraction of a day: 06:00:00 is 21600 seconds, and 21600 / 86400.0
    // adds 0.25 to the date.
    return TDateTime::FromDate(iDate->date()) + (time.hour() * 3600 + time.minute() * 60 + time.second()) / 86400.0;
}

void TDBEditCampaignForm::UpdateStats()
{
    QString text = Tr("%1 blocks selected").arg(fEntries.Count(fAdBlockCount));
    // The total needs both limits, because a campaign that is open on one side has no finite
    // number of plays. The dated entries are counted on their own label, one play each.
    if (cbNotBefore->isChecked() && cbNotAfter->isChecked())
        text += QStringLiteral(", ") +
                Tr("%1 plays total")
                    .arg(CampaignPlaysTotal(fEntries, fAdBlockCount,
                                            Moment(cbNotBefore, dtpNotBeforeDate, dtpNotBeforeTime),
                                            Moment(cbNotAfter, dtpNotAfterDate, dtpNotAfterTime)));
    lblAdStats->setText(text);
    lblExtEntriesStats->setText(Tr("%1 plays total").arg(fExtEntries.GetEntries().size()));
}

void TDBEditCampaignForm::Refresh()
{
    // To be called after the entries have changed, since labels and cells are computed from them
    // on demand.
    UpdateStats();
    fWeekModel->Repaint();
    fMonthModel->Repaint();
}

void TDBEditCampaignForm::ClickWeekCell(int iRow, int iColumn, bool iShift)
{
    if (fAdBlockCount <= 0 || iRow < 0 || iRow >= fTotalAdBlocks || iColumn < 0 || iColumn > 7)
        return;
    const int hour = iRow / fAdBlockCount;
    const int block = iRow % fAdBlockCount + 1;
    if (iColumn >= 1) {
        const int weekday = ColumnToWeekday(iColumn, fFirstDayOfWeek);
        fEntries.Set(weekday, hour, block, !fEntries.Get(weekday, hour, block));
    } else {
        // A click on the row label treats the seven weekdays as one switch. If the block is set on
        // 6 of 7 days, "all" is false and the click sets all 7; the next click clears them. With
        // Shift the clicked hour still decides, but the result goes to this block in all 24 hours.
        bool all = true;
        for (int weekday = 1; weekday <= 7; ++weekday)
            all = all && fEntries.Get(weekday, hour, block);
        for (int weekday = 1; weekday <= 7; ++weekday)
            if (iShift)
                for (int h = 0; h < 24; ++h)
                    fEntries.Set(weekday, h, block, !all);
            else
                fEntries.Set(weekday, hour, block, !all);
    }
    Refresh();
}

void TDBEditCampaignForm::ClickWeekHeader(int iColumn)
{
    if (iColumn < 0 || iColumn > 7)
        return;
    QList<int> weekdays;
    if (iColumn == 0)
        weekdays = {1, 2, 3, 4, 5, 6, 7};
    else
        weekdays = {ColumnToWeekday(iColumn, fFirstDayOfWeek)};
    // The state is read completely before anything is written. Setting entries in the same pass
    // would change the answer for the cells still to come.
    bool all = true;
    for (int weekday : weekdays)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= fAdBlockCount; ++block)
                if (InternalBlock(block))
                    all = all && fEntries.Get(weekday, hour, block);
    for (int weekday : weekdays)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= fAdBlockCount; ++block)
                if (InternalBlock(block))
                    fEntries.Set(weekday, hour, block, !all);
    Refresh();
}

void TDBEditCampaignForm::ClickMonthCell(int iRow, int iColumn, bool iShift)
{
    const int days = DaysInMonth();
    // The last valid column depends on the month on display, 28 to 31, unlike the fixed 7 of the
    // weekly grid.
    if (fAdBlockCount <= 0 || iRow < 0 || iRow >= fTotalAdBlocks || iColumn < 0 || iColumn > days)
        return;
    const int hour = iRow / fAdBlockCount;
    const int block = iRow % fAdBlockCount + 1;
    if (iColumn >= 1) {
        const TDateTime day = DayOfColumn(iColumn);
        fExtEntries.SetEntry(hour, block, day, !fExtEntries.HasEntry(hour, block, day));
    } else {
        // The same switch as in the weekly grid, but over the days of the displayed month. Entries
        // of other months are not touched.
        bool all = true;
        for (int d = 1; d <= days; ++d)
            all = all && fExtEntries.HasEntry(hour, block, DayOfColumn(d));
        for (int d = 1; d <= days; ++d)
            if (iShift)
                for (int h = 0; h < 24; ++h)
                    fExtEntries.SetEntry(h, block, DayOfColumn(d), !all);
            else
                fExtEntries.SetEntry(hour, block, DayOfColumn(d), !all);
    }
    Refresh();
}

void TDBEditCampaignForm::ClickMonthHeader(int iColumn)
{
    const int days = DaysInMonth();
    if (iColumn < 0 || iColumn > days)
        return;
    // Column 0 stands for the whole month: in a 30-day month the range becomes 1 to 30. Another
    // column covers only its own day, and the loops below serve both cases.
    const int first = iColumn == 0 ? 1 : iColumn;
    const int last = iColumn == 0 ? days : iColumn;
    bool all = true;
    for (int d = first; d <= last; ++d)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= fAdBlockCount; ++block)
                if (InternalBlock(block))
                    all = all && fExtEntries.HasEntry(hour, block, DayOfColumn(d));
    for (int d = first; d <= last; ++d)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= fAdBlockCount; ++block)
                if (InternalBlock(block))
                    fExtEntries.SetEntry(hour, block, DayOfColumn(d), !all);
    Refresh();
}

void TDBEditCampaignForm::ShowMonth(QDate iFirstOfMonth)
{
    // Accepts a date anywhere in the month and moves it to the first, which the column
    // calculations start from.
    fExtEntriesMonth = QDate(iFirstOfMonth.year(), iFirstOfMonth.month(), 1);
    fMonthModel->Reset();
    // Widths and hidden rows belong to the view and not to the model, so they are applied again
    // after the reset. Going from January to February leaves 29 columns of 32 in a common year.
    vstExtEntries->setColumnWidth(0, 48);
    for (int column = 1; column <= DaysInMonth(); ++column)
        vstExtEntries->setColumnWidth(column, 58);
    for (int row = 0; row < fTotalAdBlocks; ++row)
        vstExtEntries->setRowHidden(row, !RowVisible(row));
    lblExtEntriesMonth->setText(QLocale().toString(fExtEntriesMonth, QStringLiteral("MMMM yyyy")));
    UpdateStats();
}

void TDBEditCampaignForm::SaveAssignmentFile(const QString& iFileName) const
{
    // Covers the weekly entries only; the dated entries of the Manual Blocks tab are not part of
    // the file.
    WriteFileBytes(iFileName, SaveAssignment(fEntries));
}

void TDBEditCampaignForm::LoadAssignmentFile(const QString& iFileName)
{
    // Read and parsed first: a file that fails leaves the entries as they were.
    fEntries = LoadAssignment(ReadFileBytes(iFileName, cMaxAssignmentFileSize));
    Refresh();
}

bool TDBEditCampaignForm::Accept()
{
    // The spot is the only required value. The test comes before the first assignment, so a
    // refused dialog has not changed the campaign.
    if (fItem.isEmpty()) {
        Show(Tr("Please select a spot."));
        return false;
    }
    fCampaign->Enabled = cbEnabled->isChecked();
    fCampaign->Description = edDescription->text();
    fCampaign->NotBefore = Moment(cbNotBefore, dtpNotBeforeDate, dtpNotBeforeTime);
    fCampaign->NotAfter = Moment(cbNotAfter, dtpNotAfterDate, dtpNotAfterTime);
    fCampaign->Position = TEnum<TDBCampaignPosition>::FromOrd(std::max(cbPosition->currentIndex(), 0));
    fCampaign->Priority = udPriority->value();
    fCampaign->Item = fItem;
    fCampaign->Reminder = fReminder;
    // Builds a new list and does not edit the campaign's present one, which other holders of that
    // reference would notice.
    const TRef<IStrings> stations = MakeRef<TStringsAdapter>();
    for (const QString& station : std::as_const(fStations))
        stations->Add(station);
    fCampaign->Stations = stations;
    // Cleared first, because the loop only sets bits and would otherwise keep regions that have
    // been unchecked.
    fCampaign->Regions.reset();
    for (int index = 0; index < clbRegions->count() && index + 1 <= 255; ++index)
        if (clbRegions->item(index)->checkState() == Qt::Checked)
            fCampaign->Regions.set(size_t(index + 1));
    for (int weekday = 1; weekday <= 7; ++weekday)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= MAX_DB_AD_BLOCK; ++block)
                fCampaign->SetEntry(weekday, hour, block, fEntries.Get(weekday, hour, block));
    fCampaign->SetExtEntries(fExtEntries.GetEntries());
    return true;
}
