/*
 * Lets the user pick a report type, a period and filters, shows the resulting rows in a tree view
 * and exports them to a file. GenerateReport turns the controls into request parameters and gives
 * them to the tree view; SaveAs later takes the rows from that view, so it exports what was loaded
 * and not what the controls now say. fLastReportType links the two, as does the period kept in the
 * tree view, which serves both the percent column and the exporter. Functions in Hooks can stand
 * in for the dialogs and for today's date. Button actions run through Guarded, which shows an
 * Exception as a message.
 */
#include "modules/DBReports/Forms/DBReportsForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/DBSelectItemForm.h"
#include "DB/GUI/Forms/EditStringsValuesForm.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "GUI/Windows/ProgressForm.h"
#include "modules/DBReports/DBReportExporterIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

KV_DEFINE_CLASS(TDBReportsForm, [](TClassInfoBuilder<TDBReportsForm>&) {})

namespace {

const QString cPreferences = QStringLiteral("preferences");

// One fixed context for the whole unit, so the free functions and the tree view find their texts
// under the same name as the form.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBReportsForm", iText);
}

// Field is the member of a row that the column reads, while Caption is still untranslated and goes
// through Tr when the header is built.
struct TColumnInfo
{
    const char* Caption;
    int Width;
    const char* Field;
};

// Indexed by the column constants of TDBReportTreeView, so the entries have to stand in the order
// of that enum. The percent column reads Duration, because its value is worked out from the
// duration and the period.
const TColumnInfo cColumns[TDBReportTreeView::colCount_] = {
    {"Time", 150, "Time"},
    {"ID", 80, "Item"},
    {"Title", 200, "Title"},
    {"Artist", 200, "Artist"},
    {"Type", 100, "ItemType"},
    {"Item Duration", 100, "ItemDuration"},
    {"Count", 80, "Count"},
    {"Item Count", 80, "ItemCount"},
    {"Duration", 100, "Duration"},
    {"%", 60, "Duration"},
    {"Studio", 100, "Studio"},
    {"Listeners (Start)", 120, "ListenersStart"},
    {"Listeners (Stop)", 120, "ListenersStop"},
};

// Does not check the index. Callers pass a known column or test the range first.
QString Field(int iColumn)
{
    return QString::fromLatin1(cColumns[iColumn].Field);
}

// Numbers come as JSON numbers or, from some back ends, as text.
double NumberOf(IPersistentObject* iObject, const QString& iName)
{
    // A missing member, a value of another type and text that is not a number all count as 0, so a
    // faulty row still shows and sorts.
    const TRef<IPersistentStorage> value = iObject->FindValue(iName);
    if (!value)
        return 0;
    if (value->GetType() == ptNumber)
        return value->AsNumber()->GetValue();
    if (value->GetType() == ptString)
        return value->AsString()->GetValue().toDouble();
    return 0;
}

// Values that are not strings come back as their JSON text, so a numeric ID 42 reads as "42".
// Missing and null members both give an empty string.
QString TextOf(IPersistentObject* iObject, const QString& iName)
{
    const TRef<IPersistentStorage> value = iObject->FindValue(iName);
    if (!value)
        return QString();
    if (value->GetType() == ptString)
        return value->AsString()->GetValue();
    if (value->GetType() == ptNull)
        return QString();
    return value->AsJSon(false, false);
}

// A missing or unreadable time becomes the default TDateTime, so such rows sort together instead
// of raising an error.
TDateTime TimeOf(IPersistentObject* iObject)
{
    return ISOToDateTimeDef(TextOf(iObject, QStringLiteral("Time")), TDateTime());
}

// Gives -1, 0 or 1, so 3 against 5 is -1. It works on doubles directly, since a difference cut to
// int would make 0.2 and 0.7 equal.
template <class T>
int Compare(T iA, T iB)
{
    return iA < iB ? -1 : (iB < iA ? 1 : 0);
}

// Columns says which columns are visible, not in what order they stand; SetHeaderForReportType
// just asks whether a column is contained.
struct TReportLayout
{
    QList<int> Columns;
    int SortColumn;
    Qt::SortOrder Order;
};

// The statistics start with the largest value on top, by count for items and by duration for
// artists and types. The log runs forward in time.
TReportLayout LayoutOf(TDBReportType iType)
{
    using V = TDBReportTreeView;
    switch (iType) {
    case rtItemStats:
        return {{V::colID, V::colTitle, V::colArtist, V::colType, V::colItemDuration, V::colCount, V::colDuration},
                V::colCount,
                Qt::DescendingOrder};
    case rtArtistStats:
        return {{V::colArtist, V::colCount, V::colItemCount, V::colDuration, V::colPercent},
                V::colDuration,
                Qt::DescendingOrder};
    case rtItemTypeStats:
        return {{V::colType, V::colCount, V::colItemCount, V::colDuration, V::colPercent},
                V::colDuration,
                Qt::DescendingOrder};
    case rtLog:
    // A type without a layout of its own is shown like the log.
    default:
        return {{V::colTime, V::colID, V::colTitle, V::colArtist, V::colType, V::colDuration, V::colStudio,
                 V::colListenersStart, V::colListenersStop},
                V::colTime,
                Qt::AscendingOrder};
    }
}

} // namespace

TDBReportTreeView::TDBReportTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess,
                                     const QString& iStation)
    : TDBQueryTreeView(iOwner, iInstance, iDBAccess, iStation)
{
    // No ID member: every load replaces the rows.
    SetIDField(QString());
    QStringList captions;
    for (const TColumnInfo& column : cColumns)
        captions.append(Tr(column.Caption));
    SetColumns(captions);
    for (int column = 0; column < colCount_; ++column)
        setColumnWidth(column, cColumns[column].Width);
    // The title column takes the spare width, so the last section must not stretch as well.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(colTitle, QHeaderView::Stretch);
    header()->setSortIndicatorShown(true);
    // Gives the view a valid layout and sort order before the first report is asked for.
    SetHeaderForReportType(rtLog);
}

// Shows the columns of the report type and puts its sort order back, so an order the user has
// clicked lasts until the next report is generated.
void TDBReportTreeView::SetHeaderForReportType(TDBReportType iType)
{
    const TReportLayout layout = LayoutOf(iType);
    for (int column = 0; column < colCount_; ++column)
        setColumnHidden(column, !layout.Columns.contains(column));
    // The header click picks or toggles the column; two clicks on a new
    // column give descending.
    while (SortColumn() != layout.SortColumn || SortDirection() != layout.Order)
        HeaderClick(layout.SortColumn);
    // The sort was changed by calls and not by a click on the header widget, so the arrow is set
    // to match.
    header()->setSortIndicator(layout.SortColumn, layout.Order);
}

// Turns the raw member into display text. Sorting on times, durations and counts does not use this
// text but goes back to the raw values in CompareRows.
QString TDBReportTreeView::CellText(IPersistentObject* iObject, int iColumn) const
{
    switch (iColumn) {
    case colTime:
        return FormatDateTimeEx(QStringLiteral("ddddd ttt"), false, TimeOf(iObject));
    case colType: {
        // An unknown or missing key falls back to pitUnknown and shows the caption of that type.
        const TPlaylistItemType type = TEnum<TPlaylistItemType>::FromKeyDef(
            TextOf(iObject, QStringLiteral("ItemType")), pitUnknown);
        return TEnum<TPlaylistItemType>::ToCaption(type);
    }
    case colItemDuration:
    case colDuration:
        return FormatDuration(QStringLiteral("hhh:nn:ss.zzz"), false, NumberOf(iObject, Field(iColumn)));
    case colCount:
    case colItemCount:
    case colListenersStart:
    case colListenersStop:
        // The number is a double even for counts, so it is rounded to the nearest whole number and
        // not cut.
        return QString::number(qint64(std::llround(NumberOf(iObject, Field(iColumn)))));
    case colPercent:
        // A period of 0 means that at least one end was open or the days span nothing, and then
        // there is nothing to take a share of.
        if (fPeriod == 0)
            return QString();
        // Share of the period that was filled: seconds become days and are divided by the days of
        // the period. 21600 seconds are 0.25 days, which in a week gives 3.57. The absolute value
        // is there because a last day before the first can make the period negative.
        return QString::asprintf("%.2f", NumberOf(iObject, Field(iColumn)) / 86400.0 / std::abs(fPeriod) * 100);
    default:
        // The range test has to come before Field, which would read past the table.
        return iColumn >= 0 && iColumn < colCount_ ? TextOf(iObject, Field(iColumn)) : QString();
    }
}

// Compares numbers and times by value, since as text 10 would come before 9. The percent column
// compares durations, which gives the same order because the period is the same for all rows.
int TDBReportTreeView::CompareRows(IPersistentObject* iA, IPersistentObject* iB, int iColumn) const
{
    switch (iColumn) {
    case colTime:
        return Compare(TimeOf(iA).Value(), TimeOf(iB).Value());
    case colItemDuration:
    case colDuration:
    case colPercent:
    case colCount:
    case colItemCount:
        return Compare(NumberOf(iA, Field(iColumn)), NumberOf(iB, Field(iColumn)));
    default:
        return TDBQueryTreeView::CompareRows(iA, iB, iColumn);
    }
}

// The columns that answer false are the ones CompareRows handles itself. A new numeric column has
// to be added in both places.
bool TDBReportTreeView::ComparesAsText(int iColumn) const
{
    switch (iColumn) {
    case colTime:
    case colItemDuration:
    case colDuration:
    case colPercent:
    case colCount:
    case colItemCount:
        return false;
    default:
        return true;
    }
}

// Works out the first and last day of a period, both included. False means that the period has no
// limits, and then oFirst and oLast are left untouched. Periods around today may reach into the
// future, as the current week, month and year are given in full.
bool PredefinedPeriodDays(TPredefinedPeriod iPeriod, QDate iToday, int iFirstDayOfWeek, QDate& oFirst, QDate& oLast)
{
    // Goes back to the latest start of a week on or before the day. Qt counts Monday as 1 and
    // Sunday as 7; for a Wednesday and weeks from Sunday, (3 - 7 + 7) % 7 = 3 days back. Adding 7
    // keeps the remainder from being negative, and the clamp turns a setting of 0 into Monday.
    const auto weekFrom = [iFirstDayOfWeek](QDate iDay) {
        const int weekday = std::clamp(iFirstDayOfWeek, 1, 7);
        return iDay.addDays(-((iDay.dayOfWeek() - weekday + 7) % 7));
    };
    switch (iPeriod) {
    case ppToday:
        oFirst = oLast = iToday;
        return true;
    case ppYesterday:
        oFirst = oLast = iToday.addDays(-1);
        return true;
    case ppThisWeek:
        oFirst = weekFrom(iToday);
        oLast = oFirst.addDays(6);
        return true;
    case ppLastWeek:
        // The same weekday a week ago lies in the week wanted, so its start is found in the same
        // way.
        oFirst = weekFrom(iToday.addDays(-7));
        oLast = oFirst.addDays(6);
        return true;
    case ppThisMonth:
        oFirst = QDate(iToday.year(), iToday.month(), 1);
        // One month on and one day back finds the end of the month whatever its length, including
        // 29 February.
        oLast = oFirst.addMonths(1).addDays(-1);
        return true;
    case ppLastMonth:
        // Going back from day 1 avoids the shortening that a day such as the 31st would meet, and
        // from January it leads to December of the year before.
        oFirst = QDate(iToday.year(), iToday.month(), 1).addMonths(-1);
        oLast = oFirst.addMonths(1).addDays(-1);
        return true;
    case ppThisYear:
        oFirst = QDate(iToday.year(), 1, 1);
        oLast = QDate(iToday.year(), 12, 31);
        return true;
    case ppLastYear:
        oFirst = QDate(iToday.year() - 1, 1, 1);
        oLast = QDate(iToday.year() - 1, 12, 31);
        return true;
    case ppOverall:
    default:
        return false;
    }
}

// Builds the controls, collects the exporters and connects the signals. Setting the period comes
// last, because it writes to the date fields and check boxes.
TDBReportsForm::TDBReportsForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDBAccess, IInterface* iContext,
                               IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fCurrentStation(iStation)
{
    setWindowTitle(Tr("Reports"));
    auto* layout = new QVBoxLayout(this);
    auto* settings = new QGroupBox(Tr("Settings"), this);
    auto* form = new QFormLayout(settings);
    cbReportType = new QComboBox(settings);
    // The index of an entry is used as the ordinal of the enum, here and in the two boxes for
    // period and item type, so captions must stay in enum order and must not be sorted.
    cbReportType->addItems(TEnum<TDBReportType>::GetCaptions());
    form->addRow(Tr("Report type:"), cbReportType);
    cbPeriod = new QComboBox(settings);
    cbPeriod->addItems(TEnum<TPredefinedPeriod>::GetCaptions());
    form->addRow(Tr("Reporting period:"), cbPeriod);
    // Makes one row with a check box and a date and stores both widgets through the references. An
    // unticked box leaves that end of the period open, whatever the date shows.
    const auto dayRow = [settings](QCheckBox*& oCheck, QDateEdit*& oEdit) {
        auto* row = new QHBoxLayout;
        oCheck = new QCheckBox(settings);
        oEdit = new QDateEdit(settings);
        oEdit->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
        oEdit->setCalendarPopup(true);
        row->addWidget(oCheck);
        row->addWidget(oEdit, 1);
        return row;
    };
    form->addRow(Tr("First day:"), dayRow(chkFirstDay, dtpFirstDay));
    form->addRow(Tr("Last day:"), dayRow(chkLastDay, dtpLastDay));
    edItem = new QLineEdit(settings);
    // The text is just a display of the item; the filter itself is fItemID, so typing must not
    // change the one without the other.
    edItem->setReadOnly(true);
    edItem->setPlaceholderText(Tr("Select..."));
    form->addRow(Tr("Filter by item:"), edItem);
    cbItemType = new QComboBox(settings);
    // The form can exist without an instance. The captions of the item types then come from the
    // enum table instead of the configuration.
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const TEnumTable& types = EnumTable(EnumTypeInfo<TPlaylistItemType>());
    QStringList typeCaptions =
        config ? ReadEnumCustomCaptions(types, config, QStringLiteral("gui"), QStringLiteral("PlaylistItemTypeCaptions"))
               : types.Captions({});
    // The first entry (unknown) stands for any type.
    if (!typeCaptions.isEmpty())
        typeCaptions[0].clear();
    cbItemType->addItems(typeCaptions);
    form->addRow(Tr("Filter by item type:"), cbItemType);
    edArtist = new QLineEdit(settings);
    form->addRow(Tr("Filter by artist:"), edArtist);
    btnGenerate = new QPushButton(Tr("Generate Report"), settings);
    form->addRow(btnGenerate);
    layout->addWidget(settings);

    auto* results = new QGroupBox(Tr("Results"), this);
    auto* resultsLayout = new QVBoxLayout(results);
    fTreeView = new TDBReportTreeView(results, iInstance, iDBAccess, iDBAccess->GetDefaultStation());
    resultsLayout->addWidget(fTreeView);
    layout->addWidget(results, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSaveAs = new QPushButton(Tr("Save as..."), this);
    buttons->addWidget(btnSaveAs);
    layout->addLayout(buttons);

    // The list is collected once, when the form is built. Classes that do not offer
    // IDBReportExporterClass are skipped, and without a factory the list stays empty, so SaveAs
    // reports that there is no format.
    if (IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr)
        for (const TRef<IFactoryClass>& cls : factory->GetClasses(IDBReportExporter::InterfaceID()))
            if (const TRef<IDBReportExporterClass> exporter = Query<IDBReportExporterClass>(cls.Get()))
                fExporterClasses.append(exporter);

    // A combo box without a selection has index -1, which is raised to 0 to give a valid ordinal.
    connect(cbPeriod, &QComboBox::currentIndexChanged, this,
            [this](int iIndex) { SetPeriod(TEnum<TPredefinedPeriod>::FromOrd(std::max(iIndex, 0))); });
    connect(btnGenerate, &QPushButton::clicked, this, [this] { Guarded([this] { GenerateReport(); }); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { Guarded([this] { SaveAs(); }); });
    connect(ItemEditClearAction(edItem), &QAction::triggered, this,
            [this] { ClearItemEdit(fDBAccess.Get(), edItem, fItemID); });
    // QLineEdit has no signal for a click, so a filter on its events opens the item selection. The
    // form is the parent of the filter and deletes it, so fForm stays valid while the filter can
    // be called.
    class TClickFilter final : public QObject
    {
    public:
        explicit TClickFilter(TDBReportsForm* iForm) : QObject(iForm), fForm(iForm) {}

    protected:
        bool eventFilter(QObject* iWatched, QEvent* iEvent) override
        {
            if (iEvent->type() == QEvent::MouseButtonRelease)
                fForm->Guarded([this] {
                    SelectItemForEdit(fForm->Instance(), fForm->Context(), fForm->DBAccess(), fForm->fItemID,
                                      fForm->edItem);
                });
            // The event is passed on, so the field still handles the click itself.
            return QObject::eventFilter(iWatched, iEvent);
        }

    private:
        TDBReportsForm* fForm;
    };
    edItem->installEventFilter(new TClickFilter(this));

    // Fills both dates and ticks both boxes, so the first report is limited to the current day.
    SetPeriod(ppToday);
}

TDBReportsForm::~TDBReportsForm() = default;

void TDBReportsForm::Show(const QString& iMessage)
{
    if (Hooks.ShowMessage)
        Hooks.ShowMessage(iMessage);
    else
        QMessageBox::information(this, windowTitle(), iMessage);
}

// Qt does not support exceptions that leave a signal or event handler, so errors of type Exception
// end here as a message. Other types still pass through.
void TDBReportsForm::Guarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const Exception& error) {
        Show(error.Message());
    }
}

// The tree view queries by station, and SaveAs stores export parameters under fCurrentStation, so
// both have to change together.
void TDBReportsForm::SetCurrentStation(const QString& iStation)
{
    fCurrentStation = iStation;
    fTreeView->SetStation(iStation);
}

// Runs both when the user picks a period and when code sets one. It fills the dates just once;
// editing a date afterwards does not change the period box.
void TDBReportsForm::SetPeriod(TPredefinedPeriod iPeriod)
{
    const QDate today = Hooks.Today ? Hooks.Today() : QDate::currentDate();
    QDate first;
    QDate last;
    const bool limited = PredefinedPeriodDays(iPeriod, today, fDBAccess->GetFirstDayOfWeek(), first, last);
    // Without limits the date fields keep their old values, and clearing the boxes is what takes
    // the dates out of the request.
    if (limited) {
        dtpFirstDay->setDate(first);
        dtpLastDay->setDate(last);
    }
    chkFirstDay->setChecked(limited);
    chkLastDay->setChecked(limited);
    if (cbPeriod->currentIndex() != int(iPeriod)) {
        // Signals are held back while the box follows, as the change would otherwise call
        // SetPeriod again from inside itself.
        const QSignalBlocker blocker(cbPeriod);
        cbPeriod->setCurrentIndex(int(iPeriod));
    }
}

// Fills the controls from outside without generating the report. Both days count as set, and the
// item type is an index into the box, where 0 stands for any type.
void TDBReportsForm::SetParameters(TDBReportType iType, TDateTime iFirstDay, TDateTime iLastDay, const QString& iItemID,
                                   const QString& iArtist, int iItemTypeIndex)
{
    cbReportType->setCurrentIndex(int(iType));
    dtpFirstDay->setDate(iFirstDay.ToQDate());
    dtpLastDay->setDate(iLastDay.ToQDate());
    chkFirstDay->setChecked(true);
    chkLastDay->setChecked(true);
    // The ID must be stored before the display is updated, since DisplayItemInEdit is given
    // fItemID.
    fItemID = iItemID;
    DisplayItemInEdit(fDBAccess.Get(), edItem, fItemID);
    edArtist->setText(iArtist);
    cbItemType->setCurrentIndex(iItemTypeIndex);
}

// Filters that are not set are left out of the list and not sent as empty values. The type is the
// one entry that is present in any case.
TRef<IStrings> TDBReportsForm::RequestParameters() const
{
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    const TDBReportType type = TEnum<TDBReportType>::FromOrd(std::max(cbReportType->currentIndex(), 0));
    parameters->SetValue(QStringLiteral("type"), TEnum<TDBReportType>::ToKey(type));
    if (chkFirstDay->isChecked())
        parameters->SetValue(QStringLiteral("firstday"), DateToISO(TDateTime::FromDate(dtpFirstDay->date())));
    if (chkLastDay->isChecked())
        parameters->SetValue(QStringLiteral("lastday"), DateToISO(TDateTime::FromDate(dtpLastDay->date())));
    if (!fItemID.isEmpty())
        parameters->SetValue(QStringLiteral("item"), fItemID);
    if (!edArtist->text().isEmpty())
        parameters->SetValue(QStringLiteral("artist"), edArtist->text());
    // Index 0 is the blank entry for any type and -1 means no selection, so neither adds a filter.
    if (cbItemType->currentIndex() > 0)
        parameters->SetValue(QStringLiteral("itemtype"), TEnum<TPlaylistItemType>::ToKey(TEnum<TPlaylistItemType>::FromOrd(
                                                             cbItemType->currentIndex())));
    return parameters;
}

void TDBReportsForm::GenerateReport()
{
    // Kept for SaveAs, since the user may change the box after the report has been generated.
    fLastReportType = TEnum<TDBReportType>::FromOrd(std::max(cbReportType->currentIndex(), 0));
    const TRef<IStrings> parameters = RequestParameters();
    // A length in days exists just when both ends are set.
    const bool period = chkFirstDay->isChecked() && chkLastDay->isChecked();
    // Both days belong to the period, hence the added 1: from the 1st to the 7th is 6 days apart
    // but 7 days long. The value 0 leaves the percent column blank.
    fTreeView->SetPeriod(period ? double(dtpFirstDay->date().daysTo(dtpLastDay->date()) + 1) : 0.0);
    // Period and columns are set before the request, so the new rows are shown with the settings
    // of their own report.
    fTreeView->SetHeaderForReportType(fLastReportType);
    fTreeView->SetURLAndParameters(QStringLiteral("/playlistlog"), parameters.Get());
}

// One key for each report type, so the format last used for the log does not replace the one for
// item statistics.
QString TDBReportsForm::PreferenceKey(TDBReportType iType) const
{
    return QStringLiteral("ReportFormat") + TEnum<TDBReportType>::ToKey(iType);
}

// Preferences are kept apart by database through its ID in the section name. Without a
// configuration the answer is empty, and no format is preselected by it.
QString TDBReportsForm::ReadPreference(const QString& iKey) const
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    return config ? config->ReadString(cPreferences, QStringLiteral("DBMain %1").arg(fDBAccess->GetDatabaseID()), iKey,
                                       QString())
                  : QString();
}

// Without a configuration the choice is dropped silently, as remembering it is a convenience and
// must not stop the export.
void TDBReportsForm::WritePreference(const QString& iKey, const QString& iValue) const
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    config->WriteString(cPreferences, QStringLiteral("DBMain %1").arg(fDBAccess->GetDatabaseID()), iKey, iValue);
    config->Flush();
}

// Runs in stages, and the user can leave at the first two: choose a file and format, edit the
// parameters of the exporter, load the library items that the rows refer to, then write the
// report. Exceptions are not handled here but by Guarded around the call.
void TDBReportsForm::SaveAs()
{
    const QString preferred = ReadPreference(PreferenceKey(fLastReportType));
    QStringList filters;
    // Runs parallel to filters, with one entry for each filter and not for each class, because an
    // exporter may offer several. The index chosen in the dialog therefore leads straight to its
    // exporter.
    QList<TRef<IDBReportExporterClass>> owners;
    int selected = -1;
    for (const TRef<IDBReportExporterClass>& cls : fExporterClasses) {
        if (!cls->GetReportTypes().Contains(fLastReportType))
            continue;
        const TRef<IStrings> filter = cls->GetFileFilter();
        const TRef<IFactoryClass> factoryClass = Query<IFactoryClass>(cls.Get());
        for (int index = 0; index < filter->GetCount(); ++index) {
            // Takes the first filter of the class used last time. Once selected is set, the later
            // filters of that class do not replace it.
            if (selected < 0 && factoryClass && factoryClass->GetClassID() == preferred)
                selected = int(filters.size());
            filters.append(filter->GetItem(index));
            owners.append(cls);
        }
    }
    if (filters.isEmpty()) {
        Show(Tr("No suitable file format found."));
        return;
    }
    // With no remembered format, or one that does not suit this report, the first filter is
    // preselected.
    selected = std::max(selected, 0);

    TSaveChoice choice;
    if (Hooks.ChooseFile) {
        choice = Hooks.ChooseFile(filters, selected);
    } else {
        QStringList qtFilters;
        for (const QString& filter : filters) {
            // A filter reads name=pattern, so Text=*.txt becomes "Text (*.txt)" for Qt. If the
            // name already contains the pattern, it is used as it stands. Without a separator both
            // parts are the whole text, which leads to the same result.
            const qsizetype separator = filter.indexOf(u'=');
            const QString name = filter.left(separator);
            const QString pattern = filter.mid(separator + 1);
            qtFilters.append(name.contains(pattern) ? name : QStringLiteral("%1 (%2)").arg(name, pattern));
        }
        QFileDialog dialog(this, Tr("Save as..."));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(qtFilters);
        dialog.selectNameFilter(qtFilters[selected]);
        const QString pattern = filters[selected].mid(filters[selected].indexOf(u'=') + 1);
        // Takes what follows the last dot of the pattern, so *.txt gives txt for file names typed
        // without an extension.
        dialog.setDefaultSuffix(pattern.mid(pattern.lastIndexOf(u'.') + 1));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            choice.Filter = int(qtFilters.indexOf(dialog.selectedNameFilter()));
            choice.FileName = dialog.selectedFiles().constFirst();
        }
    }
    // Ends a cancelled choice, and also guards the index into owners against a value out of range
    // from the hook.
    if (choice.Filter < 0 || choice.Filter >= filters.size() || choice.FileName.isEmpty())
        return;

    const TRef<IFactoryClass> factoryClass = QueryForced<IFactoryClass>(owners[choice.Filter].Get());
    const QString classID = factoryClass->GetClassID();
    // Stored before the parameters are edited, so the format is remembered even if the user
    // cancels there.
    WritePreference(PreferenceKey(fLastReportType), classID);
    const TRef<IDBReportExporter> exporter =
        QueryForced<IDBReportExporter>(factoryClass->CreateInstance(Instance()));

    TRef<IStrings> parameters = exporter->GetExportParameters();
    // An exporter without parameters goes straight on to the rows, with no dialog.
    if (parameters && parameters->GetCount() > 0) {
        // The values are stored by exporter class and by station, so two stations can keep
        // different settings for the same format.
        const QString valueName = QStringLiteral("ReportExportParameters_%1").arg(classID);
        const QString stored = fDBAccess->GetStationConfigValue(fCurrentStation, valueName, QString());
        if (!stored.isEmpty()) {
            try {
                const TRef<IPersistentStorage> document = JSONToPersistentStorage(stored);
                if (document->GetType() == ptObject) {
                    const TRef<IPersistentObject> object = document->AsObject();
                    // Goes by the names the exporter declares and not by the stored ones. A
                    // parameter that is new to the exporter keeps its default, and a stored name
                    // it no longer knows is ignored.
                    for (int index = 0; index < parameters->GetCount(); ++index) {
                        const QString name = parameters->GetName(index);
                        if (object->FindValue(name))
                            parameters->SetValue(name, object->FindString(name, parameters->GetValueFromIndex(index)));
                    }
                }
            } catch (const Exception&) {
                // Stored parameters that do not read are left for the exporter's defaults.
            }
        }
        bool ok = false;
        // The hook edits the list in place, whereas the dialog hands back its own list.
        if (Hooks.EditParameters) {
            ok = Hooks.EditParameters(factoryClass->GetClassDescription(), parameters.Get());
        } else {
            TEditStringsValuesForm editor(this);
            editor.setWindowTitle(factoryClass->GetClassDescription());
            editor.SetStrings(parameters.Get());
            ok = editor.exec() == QDialog::Accepted;
            if (ok)
                parameters = editor.GetStrings();
        }
        // Cancelling here ends the export before anything is stored under valueName or loaded.
        if (!ok)
            return;
        // The full list is written, including values left at their defaults, so a later change of
        // a default does not affect a station that has exported once.
        const TRef<IPersistentObject> object = CreatePersistentObject();
        for (int index = 0; index < parameters->GetCount(); ++index)
            object->SetString(parameters->GetName(index), parameters->GetValueFromIndex(index));
        fDBAccess->SetStationConfigValue(fCurrentStation, valueName, object->AsJSon(false, true));
        // Drops cached configuration that dates from before the value just written.
        fDBAccess->InvalidateConfigCache(AllDBCacheConfigParts);
    }

    // These are the rows the view holds; no new report is requested.
    const TRef<IPersistentArray> rows = fTreeView->GetAllObjects();
    TRef<IPlaylist> items;
    // Just these two reports have rows that name an item. For artist and type statistics items
    // stays null, and the exporter has to do without it.
    if (fLastReportType == rtLog || fLastReportType == rtItemStats) {
        const TRef<IStrings> ids = MakeRef<TStringsAdapter>();
        for (int index = 0; index < rows->GetCount(); ++index) {
            const TRef<IPersistentStorage> row = rows->GetItem(index);
            if (row && row->GetType() == ptObject) {
                const QString id = TextOf(row->AsObject().Get(), QStringLiteral("Item"));
                // A log names an item again for each play, but its data is needed once, so
                // repeated IDs are left out.
                if (!id.isEmpty() && ids->IndexOf(id) < 0)
                    ids->Add(id);
            }
        }
        ids->SetSorted(true);
        // Created even if no row has an ID, so for these reports the exporter gets an empty
        // playlist and not null.
        items = Instance()->GetFactory()->CreatePlaylist();
        if (ids->GetCount() > 0) {
            const TRef<IProgressIndicator> loading = MakeRef<TProgressFormIndicator>(
                this, false, acAlways, Tr("Loading..."), Context(), Instance());
            const TRef<IPersistentArray> documents =
                fDBAccess->GetPlaylistItemDataMulti(ids.Get(), false, loading.Get());
            // Entries that are null, not objects or not readable as an item are skipped, so the
            // playlist can hold fewer items than there are IDs.
            for (int index = 0; documents && index < documents->GetCount(); ++index)
                if (const TRef<IPersistentStorage> document = documents->GetItem(index);
                    document && document->GetType() == ptObject)
                    if (const TRef<IPlaylistItem> item = fDBAccess->DeserializePlaylistItem(document->AsObject().Get()))
                        items->Add(item.Get());
        }
    }
    // The loading indicator has gone out of scope by now, so the export shows its own.
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, false, acAlways, Tr("Exporting..."), Context(), Instance());
    // The period goes along as a number of days wrapped in a TDateTime, with 0 for an open period;
    // it is a length and not a date.
    exporter->SaveReport(fDBAccess.Get(), choice.FileName, fLastReportType, TDateTime(fTreeView->Period()),
                         parameters.Get(), rows.Get(), items.Get(), progress.Get());
}
