/*
 * Fetches the play history of one library item from its database, shows it as a sortable list and
 * writes a plain-text report for a period. Loading fills fHistory once, and both outputs read from
 * it, so sorting and exporting send no further request. The list is rebuilt from fHistory after
 * each load and each click on a column title, through a sorted list of indexes that leaves
 * fHistory itself in the order received. An export asks for the period, has the report's lines
 * built by a free function that knows nothing of the form, writes them and opens the file.
 */
#include "DB/GUI/Forms/ItemPages/DBHistoryEditPlaylistItemPageForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/GUI/Forms/SelectPeriodForm.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SystemTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

KV_DEFINE_CLASS(TDBHistoryEditPlaylistItemPageForm, [](TClassInfoBuilder<TDBHistoryEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBHistory")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("History")));
    b.Attribute(ClassPriorityAttribute(99));
})

namespace {

// The lookup goes by this context and the English text together, so rewording a text here detaches
// it from its existing translation.
QString Tr(const char* iText) { return QCoreApplication::translate("DBHistory", iText); }

// "%-Ns": the text padded with blanks to N characters.
QString Padded(const QString& iText, int iWidth) { return iText.leftJustified(iWidth, u' '); }

// The colon counts towards the 15 characters: "Title:" gets 9 blanks plus the separating one, so
// the value starts after 16 characters. A longer label is not cut; it pushes its value to the
// right.
QString Labelled(const QString& iLabel, const QString& iValue)
{
    return Padded(iLabel + u':', 15) + u' ' + iValue;
}

// Dropping the time of day makes the last day of a period count in full: a play at 23:30 on that
// day is still inside.
QDate DayOf(TDateTime iTime) { return iTime.ToQDateTime().date(); }

// Numbers as numbers, times as times, the studio as text (case counts).
bool Less(const TDBPlayHistoryEntry& iA, const TDBPlayHistoryEntry& iB, int iColumn)
{
    // Each comparison is strict, as the sort requires: equal values give false whichever way round
    // they are passed. Durations of 0 or less, which mean unknown, come before the known ones in
    // ascending order.
    switch (iColumn) {
    case TDBHistoryEditPlaylistItemPageForm::colDuration: return iA.Duration < iB.Duration;
    case TDBHistoryEditPlaylistItemPageForm::colStudio: return iA.Studio < iB.Studio;
    case TDBHistoryEditPlaylistItemPageForm::colListenersStart: return iA.ListenersStart < iB.ListenersStart;
    case TDBHistoryEditPlaylistItemPageForm::colListenersStop: return iA.ListenersStop < iB.ListenersStop;
    default: return iA.Time.Value() < iB.Time.Value();
    }
}

// The reports of this process, private to the user, removed when it ends.
QString ReportFolder()
{
    // Made on the first export and shared by all pages of the process; the static's destruction at
    // exit deletes the folder with its contents. If creation failed, the invalid object is kept,
    // and later calls end in the same exception.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestrova-report-XXXXXX"));
        return made;
    }();
    if (!folder->isValid())
        throw EMessage(Tr("Cannot create a folder for the report: %1").arg(folder->errorString()));
    return folder->path();
}

} // namespace

// Builds a head with the item and period, one row for each play inside the period, then the totals
// of just those rows. With iAll the two dates are never read, so they may be invalid.
QStringList DBPlayHistoryReport(const QString& iID, const QString& iArtist, const QString& iTitle,
                                const QList<TDBPlayHistoryEntry>& iEntries, bool iAll, const QDate& iFirstDay,
                                const QDate& iLastDay)
{
    const QLocale locale;
    QStringList lines;
    lines << Labelled(Tr("ID"), iID) << Labelled(Tr("Artist"), iArtist) << Labelled(Tr("Title"), iTitle) << QString();
    lines << Labelled(Tr("Period"), iAll ? Tr("Entire period")
                                         : Tr("%1 to %2").arg(locale.toString(iFirstDay, QLocale::ShortFormat),
                                                              locale.toString(iLastDay, QLocale::ShortFormat)));
    lines << QString() << QString();
    // The widths 30, 15 and 20 must match those of the rows below. With the separating blanks the
    // studio starts after 68 characters, and it comes last because its length is open.
    lines << Padded(Tr("Day"), 30) + u' ' + Padded(Tr("Start Time"), 15) + u' ' + Padded(Tr("On Air Duration"), 20) +
                 u' ' + Tr("Studio");
    lines << QString();
    int plays = 0;
    // Summed with fractions and rounded once at the end: two plays of 1.4 seconds make 2.8, shown
    // as 3, where rounding each first would give 2.
    double total = 0;
    for (const TDBPlayHistoryEntry& entry : iEntries) {
        const QDate day = DayOf(entry.Time);
        if (!iAll && (day < iFirstDay || day > iLastDay))
            continue;
        // A play of unknown length counts here but adds nothing to the total duration; its row
        // shows a question mark.
        ++plays;
        if (entry.Duration > 0)
            total += entry.Duration;
        const QString duration = entry.Duration > 0 ? FormatDuration(QStringLiteral("hh:n!n:ss"), true, entry.Duration)
                                                    : QStringLiteral("?");
        lines << Padded(FormatDateTimeEx(QStringLiteral("ddddd (dddd)"), false, entry.Time), 30) + u' ' +
                     Padded(FormatDateTimeEx(QStringLiteral("tt"), false, entry.Time), 15) + u' ' +
                     Padded(duration, 20) + u' ' + entry.Studio;
    }
    lines << QString() << QString();
    lines << Padded(Tr("Total plays") + u':', 15) + u' ' + QString::number(plays);
    // Whole days in front; the clock shows what is left of the last day.
    const qint64 seconds = qint64(total + 0.5);
    QString duration = FormatDuration(QStringLiteral("hh:nn:ss"), false, double(seconds % 86400));
    if (seconds > 86400)
        duration = QStringLiteral("%1 %2, %3").arg(seconds / 86400).arg(Tr("days"), duration);
    lines << Padded(Tr("Total duration") + u':', 15) + u' ' + duration;
    return lines;
}

// Builds the widgets only; the list stays empty until an item is loaded. The Qt parents own the
// widgets, so the destructor has nothing to free.
TDBHistoryEditPlaylistItemPageForm::TDBHistoryEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Tr("Playback History"), this);
    auto* groupLayout = new QVBoxLayout(group);
    fHistoryList = new QTreeWidget(group);
    fHistoryList->setRootIsDecorated(false);
    fHistoryList->setHeaderLabels(
        {Tr("Date/Time"), Tr("Duration"), Tr("Studio"), Tr("Listeners (Start)"), Tr("Listeners (Stop)")});
    // In the order of TColumn. The labels above, these widths and the loop's bound have to change
    // together with that enum.
    const int widths[] = {120, 100, 274, 120, 120};
    for (int column = 0; column < 5; ++column)
        fHistoryList->setColumnWidth(column, widths[column]);
    fHistoryList->header()->setSectionResizeMode(colStudio, QHeaderView::Stretch);
    fHistoryList->header()->setSectionsClickable(true);
    fHistoryList->header()->setSortIndicatorShown(true);
    // The tree's own sorting stays off, since it would compare the cells' texts and put 10
    // listeners before 9. The click goes to the form, which sorts by the values.
    connect(fHistoryList->header(), &QHeaderView::sectionClicked, this, [this](int iColumn) { SortByColumn(iColumn); });
    groupLayout->addWidget(fHistoryList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    fExportButton = new QPushButton(Tr("Export..."), group);
    // Qt does not support exceptions that leave a slot, so a failed export has to end here, as a
    // message.
    connect(fExportButton, &QPushButton::clicked, this, [this] {
        try {
            Export();
        } catch (const Exception& e) {
            QMessageBox::warning(this, Tr("History"), e.Message());
        }
    });
    buttons->addWidget(fExportButton);
    groupLayout->addLayout(buttons);
    layout->addWidget(group);
}

TDBHistoryEditPlaylistItemPageForm::~TDBHistoryEditPlaylistItemPageForm() = default;

bool TDBHistoryEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    IInstanceData* instance = Instance();
    // Without an instance no option can hide the page; the database access alone decides.
    return iItemInfo.DBAccess && !(instance && instance->GetOptions().Contains(goDisableHistoryTab));
}

void TDBHistoryEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    // Emptied before the request, so that if it throws, no plays of an earlier item remain to be
    // exported under this one's ID.
    fHistory.clear();
    fDatabaseID = Item() ? Item()->GetDatabaseID() : QString();
    // The item's own database; the dialog's when the record names none.
    IDBAccess* access = ItemInfo().DBAccess ? ItemInfo().DBAccess.Get() : DBAccess();
    // An item without a database ID has no history to ask for; the list is still refilled below
    // and comes out empty.
    if (access && !fDatabaseID.isEmpty()) {
        // The dialog's station when the database has it, else its default one.
        QString station = access->GetDefaultStation();
        for (const TDBStationInfo& known : access->GetStations())
            if (known.ID == DBStation() && !DBStation().isEmpty())
                station = known.ID;
        const TRef<IPersistentStorage> reply = access->ProcessRequestForStation(
            QStringLiteral("GET"), QStringLiteral("/items/%1/history").arg(fDatabaseID), station, nullptr, nullptr,
            nullptr);
        // No reply, or one that is not an array, counts as no plays rather than as an error.
        if (const TRef<IPersistentArray> entries = reply ? reply->AsArray() : TRef<IPersistentArray>())
            for (int index = 0; index < entries->GetCount(); ++index) {
                const TRef<IPersistentObject> object = entries->GetItem(index)->AsObject();
                if (!object)
                    continue;
                TDBPlayHistoryEntry entry;
                // A missing field does not drop the play: a missing duration becomes 0, which
                // means unknown, and missing listener counts become 0.
                entry.Time = ISOToDateTimeDef(object->FindString(QStringLiteral("Time"), QString()), TDateTime());
                entry.Duration = object->FindNumber(QStringLiteral("Duration"), 0);
                entry.Studio = object->FindString(QStringLiteral("Studio"), QString());
                entry.ListenersStart = object->FindInteger(QStringLiteral("ListenersStart"), 0);
                entry.ListenersStop = object->FindInteger(QStringLiteral("ListenersStop"), 0);
                fHistory.append(entry);
            }
    }
    // Uses the sort column and direction already chosen, since a load does not reset them.
    FillList();
}

void TDBHistoryEditPlaylistItemPageForm::DoReleaseItem()
{
    TBaseEditPlaylistItemPageForm::DoReleaseItem();
    fHistory.clear();
    // The rows hold indexes into fHistory, so they must go when it is emptied.
    fHistoryList->clear();
}

void TDBHistoryEditPlaylistItemPageForm::SortByColumn(int iColumn)
{
    // From the initial descending date order, a click on Duration sorts it ascending, a second
    // click descending, and a click back on Date/Time gives ascending dates.
    if (iColumn == fSortColumn)
        fSortOrder = fSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else {
        fSortColumn = iColumn;
        fSortOrder = Qt::AscendingOrder;
    }
    FillList();
}

void TDBHistoryEditPlaylistItemPageForm::FillList()
{
    // The rows in the chosen order; the report keeps the database's order.
    QList<int> order;
    for (int index = 0; index < fHistory.size(); ++index)
        order << index;
    // Descending swaps the arguments instead of reversing the result, so equal plays keep the
    // database's order both ways. Durations 180, 200, 180 give the indexes 0, 2, 1 ascending and
    // 1, 0, 2 descending.
    std::stable_sort(order.begin(), order.end(), [this](int iA, int iB) {
        return fSortOrder == Qt::AscendingOrder ? Less(fHistory[iA], fHistory[iB], fSortColumn)
                                                : Less(fHistory[iB], fHistory[iA], fSortColumn);
    });
    fHistoryList->clear();
    for (const int index : std::as_const(order)) {
        const TDBPlayHistoryEntry& entry = fHistory[index];
        auto* row = new QTreeWidgetItem(fHistoryList);
        row->setText(colDateTime, FormatDateTimeEx(QStringLiteral("ddddd tt"), false, entry.Time));
        row->setText(colDuration,
                     entry.Duration > 0 ? FormatDuration(QStringLiteral("hh:n!n:ss.zzz"), true, entry.Duration) : QString());
        row->setText(colStudio, entry.Studio);
        row->setText(colListenersStart, QString::number(entry.ListenersStart));
        row->setText(colListenersStop, QString::number(entry.ListenersStop));
        // The row's position says nothing about its entry once sorted, so the index into fHistory
        // goes with it.
        row->setData(colDateTime, Qt::UserRole, index);
    }
    // Set from the form's own fields, so that the arrow also matches the rows after a load, when
    // nobody has clicked.
    fHistoryList->header()->setSortIndicator(fSortColumn, fSortOrder);
}

void TDBHistoryEditPlaylistItemPageForm::Export()
{
    bool all = false;
    QDate first;
    QDate last;
    // A set hook takes the place of the dialog. Cancelling either one returns before anything is
    // written, and the last report's path stays as it was.
    if (Hooks.AskPeriod) {
        if (!Hooks.AskPeriod(all, first, last))
            return;
    } else {
        TSelectPeriodForm period(this);
        if (period.exec() != QDialog::Accepted)
            return;
        all = period.IsAll();
        first = period.FirstDay();
        last = period.LastDay();
    }
    IPlaylistItem* item = Item();
    const QStringList lines = DBPlayHistoryReport(fDatabaseID, item ? item->GetArtist() : QString(),
                                                  item ? item->GetTitle() : QString(), fHistory, all, first, last);
    // The name is the same each time, so a new export replaces the previous report of this
    // process.
    const QString file = ReportFolder() + QStringLiteral("/logexport.txt");
    WriteFileBytes(file, (lines.join(u'\n') + u'\n').toUtf8());
    // Recorded only once the write has returned, and before opening, so the path is known even if
    // the viewer fails to start.
    fLastReportFile = file;
    if (Hooks.OpenReport)
        Hooks.OpenReport(file);
    else
        ShellOpen(file, QString());
}
