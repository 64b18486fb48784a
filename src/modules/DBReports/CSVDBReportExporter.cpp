/*
 * Writes one comma-separated line per report row for the play log and three kinds of statistics.
 * The base class checks the type against the attributes declared here and then calls AddRow for
 * each row, which picks the columns by type. Small helpers read the row's members by name and turn
 * them into text, and JoinDelimited makes the line. No export parameters are declared and no item
 * is looked up, so the item list may be null.
 */
#include "modules/DBReports/CSVDBReportExporter.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QLocale>

#include <cmath>

KV_DEFINE_CLASS(TCSVDBReportExporter, [](TClassInfoBuilder<TCSVDBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CSV")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("CSV file")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
    // The types listed here and the cases in AddRow have to match: a type without a case would
    // give an empty line per row.
    b.Attribute(ReportTypeAttribute(rtLog));
    b.Attribute(ReportTypeAttribute(rtItemStats));
    b.Attribute(ReportTypeAttribute(rtArtistStats));
    b.Attribute(ReportTypeAttribute(rtItemTypeStats));
})

namespace {

QString TimeColumn(const IPersistentObject& iRow)
{
    // The locale's short date and long time.
    return ReportDateTime(QStringLiteral("ddddd ttt"), RowTime(iRow));
}

QString TypeColumn(const IPersistentObject& iRow)
{
    TPlaylistItemType type = pitUnknown;
    // A missing or unknown key shows the caption of pitUnknown. Setting it again after a failure
    // makes this hold even if TryFromKey has changed the variable.
    if (!TEnum<TPlaylistItemType>::TryFromKey(RowText(iRow, QStringLiteral("ItemType")), type))
        type = pitUnknown;
    return TEnum<TPlaylistItemType>::ToCaption(type);
}

QString DurationColumn(const IPersistentObject& iRow, const QString& iName)
{
    return ReportDuration(QStringLiteral("hhh:nn:ss.zzz"), true, RowNumber(iRow, iName));
}

QString IntegerColumn(const IPersistentObject& iRow, const QString& iName)
{
    return QString::number(RowInteger(iRow, iName));
}

// The share of the period the airtime fills, two decimals with the
// locale's decimal separator; empty for a period of 0.
QString PercentColumn(const IPersistentObject& iRow, TDateTime iPeriod)
{
    if (iPeriod.Value() == 0.0)
        return QString();
    // The airtime is in seconds and the period in days, hence the 86400: 21600 seconds are 0.25
    // days, which is 25.00 of a one-day period. The sign of the period does not matter.
    const double days = RowNumber(iRow, QStringLiteral("Duration")) / 86400.0;
    QString text = QString::number(days / std::fabs(iPeriod.Value()) * 100.0, 'f', 2);
    // QString::number writes a point in any locale. Where the separator is a comma, JoinDelimited
    // sees the delimiter in the field and quotes it, so "25,00" stays one column.
    return text.replace(u'.', QLocale().decimalPoint());
}

} // namespace

void TCSVDBReportExporter::AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow,
                                  QStringList& ioLines) const
{
    QStringList columns;
    switch (iInput.Type()) {
    case rtLog:
        columns = {TimeColumn(iRow),
                   RowText(iRow, QStringLiteral("Item")),
                   RowText(iRow, QStringLiteral("Title")),
                   RowText(iRow, QStringLiteral("Artist")),
                   TypeColumn(iRow),
                   DurationColumn(iRow, QStringLiteral("Duration")),
                   RowText(iRow, QStringLiteral("Studio")),
                   IntegerColumn(iRow, QStringLiteral("ListenersStart")),
                   IntegerColumn(iRow, QStringLiteral("ListenersStop"))};
        break;
    case rtItemStats:
        columns = {RowText(iRow, QStringLiteral("Item")),
                   RowText(iRow, QStringLiteral("Title")),
                   RowText(iRow, QStringLiteral("Artist")),
                   TypeColumn(iRow),
                   DurationColumn(iRow, QStringLiteral("ItemDuration")),
                   IntegerColumn(iRow, QStringLiteral("Count")),
                   DurationColumn(iRow, QStringLiteral("Duration"))};
        break;
    case rtArtistStats:
    case rtItemTypeStats:
        // Both statistics have the same five columns and differ only in what the first one names.
        columns = {iInput.Type() == rtArtistStats ? RowText(iRow, QStringLiteral("Artist")) : TypeColumn(iRow),
                   IntegerColumn(iRow, QStringLiteral("Count")),
                   IntegerColumn(iRow, QStringLiteral("ItemCount")),
                   DurationColumn(iRow, QStringLiteral("Duration")),
                   PercentColumn(iRow, iInput.Period())};
        break;
    }
    ioLines.append(JoinDelimited(columns, u',', u'"'));
}
