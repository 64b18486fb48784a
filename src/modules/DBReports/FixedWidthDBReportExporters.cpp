/*
 * Registers three log exporters with their parameters and builds their lines. Each AddRow gets the
 * library item through ItemOf and the times through PlayOf, then appends its fields from left to
 * right, so the position of a field is the sum of the widths before it and the order of the
 * appends is the layout itself. The GEMA and Gramo lines cut text to its width through Field,
 * while the Gramex line just pads. Parameter names link the two halves: AddRow looks up the same
 * strings that the class definitions declare.
 */
#include "modules/DBReports/FixedWidthDBReportExporters.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QLocale>

#include <cmath>

// The names ending in Attribute are parameters whose values name an attribute of the item. AddRow
// hands the parameter name to AttributeOf, so renaming one here means renaming it there too.
KV_DEFINE_CLASS(TGEMAGVLv4DBReportExporter, [](TClassInfoBuilder<TGEMAGVLv4DBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("GEMAGVLv4")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("GEMAGVLv4")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
    // The exporter is tied to the log because PlayOf needs a start time in each row.
    b.Attribute(ReportTypeAttribute(rtLog));
    b.Attribute(ExportParameterAttribute(QStringLiteral("Reporter"), QStringLiteral("TEST")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("Station"), QStringLiteral("TEST")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ComposerAttribute"), QStringLiteral("Komponist")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("LabelCodeAttribute"), QStringLiteral("Labelcode")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("LabelAttribute"), QStringLiteral("Label")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ISRCAttribute"), QStringLiteral("ISRC")));
    // Declared without a preset value; AddRow reads it as a set of item types.
    b.Attribute(ExportParameterAttribute(QStringLiteral("JingleTypes")));
})

KV_DEFINE_CLASS(TGramoDBReportExporter, [](TClassInfoBuilder<TGramoDBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Gramo")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Gramo")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
    b.Attribute(ReportTypeAttribute(rtLog));
    b.Attribute(ExportParameterAttribute(QStringLiteral("CatalogAttribute"), QStringLiteral("Catalog")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ISRCAttribute"), QStringLiteral("ISRC")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("LabelAttribute"), QStringLiteral("Label")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("CountryAttribute"), QStringLiteral("Country")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("YearAttribute"), QStringLiteral("Year")));
})

KV_DEFINE_CLASS(TGramexDBReportExporter, [](TClassInfoBuilder<TGramexDBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Gramex")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Gramex")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
    b.Attribute(ReportTypeAttribute(rtLog));
    b.Attribute(ExportParameterAttribute(QStringLiteral("StationID")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ShowName")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("MiscInfo")));
    for (int owner = 1; owner <= 5; ++owner)
        b.Attribute(ExportParameterAttribute(QStringLiteral("CopyrightOwner%1Attribute").arg(owner),
                                             QStringLiteral("Copyright Owner %1").arg(owner)));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ComposeCountryCodeAttribute"),
                                         QStringLiteral("Composer Country Code")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("RecordCompanyAttribute"), QStringLiteral("Record Company")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("RecordCodeAttribute"), QStringLiteral("Record Code")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("CDNumberAttribute"), QStringLiteral("CD Number")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("TrackAttribute"), QStringLiteral("Track")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("CountryAttribute"), QStringLiteral("Country")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("StudioLiveTypeAttribute"),
                                         QStringLiteral("Studio/Live type")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("YearAttribute"), QStringLiteral("Year")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ISRCAttribute"), QStringLiteral("ISRC")));
})

namespace {

// Only a to z are raised; other characters stay as they are.
QString UpperCaseAscii(QString iText)
{
    for (QChar& ch : iText)
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - (u'a' - u'A'));
    return iText;
}

// Follows the default locale, so letters such as ä are raised too, unlike in UpperCaseAscii. The
// result can be longer than the input (ß can become SS), which is why callers cut to the field
// width afterwards and not before.
QString UpperCase(const QString& iText)
{
    return QLocale().toUpper(iText);
}

// A fixed field: the first iWidth characters, padded to iWidth.
QString Field(const QString& iText, int iWidth)
{
    return PadRight(iText.left(iWidth), iWidth);
}

QString Blank(int iWidth)
{
    return QString(iWidth, u' ');
}

// Drops the fraction, so 59.9 gives 59. NaN and infinity give 0, since converting them to an
// integer is undefined.
qint64 WholeSeconds(double iSeconds)
{
    return std::isfinite(iSeconds) ? qint64(std::trunc(iSeconds)) : 0;
}

// The times of one play, taken from the row and not from the item, whose own length may differ.
struct TPlay
{
    TDateTime Start;
    TDateTime End;
    double Duration = 0.0;
};

TPlay PlayOf(const IPersistentObject& iRow)
{
    TPlay play;
    play.Start = RowTime(iRow);
    play.Duration = RowNumber(iRow, QStringLiteral("Duration"));
    // TDateTime counts in days and Duration in seconds, hence the division: 43200 seconds add 0.5,
    // or twelve hours. A play that runs past midnight ends on the next day.
    play.End = TDateTime(play.Start.Value() + play.Duration / 86400.0);
    return play;
}

} // namespace

// Builds a line of 303 characters as long as the numbers fit their digits. Text is raised to
// capitals, and both the played duration from the row and the full length of the item are written,
// in separate places.
void TGEMAGVLv4DBReportExporter::AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow,
                                        QStringList& ioLines) const
{
    IPlaylistItem& item = iInput.ItemOf(iRow);
    const TPlay play = PlayOf(iRow);
    // The empty set is the fallback, and under it no item type is marked as a jingle.
    const TPlaylistItemTypes jingleTypes =
        TEnumSet<TPlaylistItemTypes>::FromString(iInput.Parameter(QStringLiteral("JingleTypes")), {});
    const qint64 played = WholeSeconds(play.Duration);
    const qint64 length = WholeSeconds(item.GetDuration());
    // Capitals come first and the cut second, so the field keeps its width even if raising the
    // letters makes the text longer.
    const auto attribute = [&](const char* iName, int iWidth) {
        return Field(UpperCase(iInput.AttributeOf(item, QString::fromLatin1(iName))), iWidth);
    };
    QString line;
    line += Field(UpperCaseAscii(iInput.Parameter(QStringLiteral("Reporter"))), 7);
    line += Field(UpperCaseAscii(iInput.Parameter(QStringLiteral("Station"))), 7);
    line += Blank(3);
    line += PadRight(ReportDateTime(QStringLiteral("ddmmyyyy"), play.Start), 8);
    line += Field(item.GetDatabaseID(), 12);
    // Either J and five blanks or six blanks, so the fields after it stay in place.
    line += PadRight(jingleTypes.Contains(item.GetItemType()) ? QStringLiteral("J") : QString(), 6);
    line += IntToStrZeroPad(6, 1);
    // Minutes are not split into hours: 3725 seconds give 0000062 here and 05 in the next field.
    line += IntToStrZeroPad(7, played / 60);
    line += IntToStrZeroPad(2, played % 60);
    line += IntToStrZeroPad(1, 4);
    line += Field(UpperCase(item.GetTitle()), 40);
    line += attribute("ComposerAttribute", 23);
    // 79 blanks for positions this exporter does not fill. They are needed to keep the item
    // length, which comes next, at offset 201.
    line += Blank(16 + 16 + 25 + 16 + 6);
    // The library length in three digits of minutes and two of seconds, so 245 seconds give 004
    // and 05.
    line += IntToStrZeroPad(3, length / 60);
    line += IntToStrZeroPad(2, length % 60);
    line += Blank(1 + 5);
    line += attribute("LabelCodeAttribute", 5);
    line += attribute("LabelAttribute", 20);
    line += Blank(16 + 1 + 2);
    line += attribute("ISRCAttribute", 12);
    line += Field(UpperCase(item.GetArtist()), 23);
    line += PadRight(ReportDateTime(QStringLiteral("hhnnss"), play.Start), 6);
    // Just the time of day is written: a play from 23:59:30 that lasts 60 seconds ends at 000030,
    // with nothing in the line to show the change of date.
    line += PadRight(ReportDateTime(QStringLiteral("hhnnss"), play.End), 6);
    ioLines.append(line);
}

// Builds a line of 293 characters if dates and times have their usual length. Text keeps its case
// here, unlike in the GEMA line, and the item's own length is not written.
void TGramoDBReportExporter::AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow,
                                    QStringList& ioLines) const
{
    IPlaylistItem& item = iInput.ItemOf(iRow);
    const TPlay play = PlayOf(iRow);
    // Cuts as well as pads, so a long attribute value loses its end but cannot move the fields
    // after it.
    const auto attribute = [&](const char* iName, int iWidth) {
        return Field(iInput.AttributeOf(item, QString::fromLatin1(iName)), iWidth);
    };
    QString line;
    line += PadRight(ReportDateTime(QStringLiteral("yyyy.mm.dd"), play.Start), 10);
    line += PadRight(ReportDateTime(QStringLiteral("hh:nn:ss"), play.Start), 8);
    // A time of day: minutes of the hour, so 61 minutes give 01.
    line += PadRight(ReportDuration(QStringLiteral("nn:ss"), false, play.Duration), 5);
    line += Field(item.GetDatabaseID(), 10);
    line += attribute("CatalogAttribute", 68);
    line += Field(item.GetTitle(), 50);
    line += Field(item.GetArtist(), 50);
    line += attribute("ISRCAttribute", 15);
    line += attribute("LabelAttribute", 70);
    line += attribute("CountryAttribute", 3);
    line += attribute("YearAttribute", 4);
    ioLines.append(line);
}

// No value is cut: a longer one widens its field and shifts the rest.
void TGramexDBReportExporter::AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow,
                                     QStringList& ioLines) const
{
    // The line has 459 characters when each value fits its width. The jingle mark depends on
    // pitJingle alone, not on a parameter as in the GEMA layout.
    IPlaylistItem& item = iInput.ItemOf(iRow);
    const TPlay play = PlayOf(iRow);
    const auto attribute = [&](const QString& iName, int iWidth) {
        return PadRight(iInput.AttributeOf(item, iName), iWidth);
    };
    QString line;
    line += PadRight(ReportDateTime(QStringLiteral("yymmdd"), play.Start), 6);
    // Four digits in a width of six, so two blanks part this time from the next field.
    line += PadRight(ReportDateTime(QStringLiteral("hhnn"), play.Start), 6);
    line += PadRight(ReportDateTime(QStringLiteral("hhnn"), play.End), 6);
    line += PadRight(iInput.Parameter(QStringLiteral("StationID")), 4);
    line += PadRight(item.GetTitle(), 50);
    // Fixed zeros in front of the four digits of minutes and seconds: 205 seconds read 000325 in
    // the line.
    line += QStringLiteral("00");
    line += PadRight(ReportDuration(QStringLiteral("nnss"), false, play.Duration), 4);
    line += QStringLiteral("0001");
    for (int owner = 1; owner <= 5; ++owner)
        line += attribute(QStringLiteral("CopyrightOwner%1Attribute").arg(owner), 30);
    // A width of 1 just makes sure that an empty value still takes up a place. A code of two
    // letters moves the fields after it by one.
    line += attribute(QStringLiteral("ComposeCountryCodeAttribute"), 1);
    line += PadRight(item.GetArtist(), 25);
    line += attribute(QStringLiteral("RecordCompanyAttribute"), 20);
    line += attribute(QStringLiteral("RecordCodeAttribute"), 15);
    line += attribute(QStringLiteral("CDNumberAttribute"), 1);
    line += attribute(QStringLiteral("TrackAttribute"), 2);
    line += attribute(QStringLiteral("CountryAttribute"), 3);
    line += attribute(QStringLiteral("StudioLiveTypeAttribute"), 1);
    // The last five fields take the jingle mark, the show name, the year,
    // the ISRC and the misc info in that order, as the files received so far
    // have them; the layout's constant "1" has no field left and is not
    // written.
    line += PadRight(item.GetItemType() == pitJingle ? QStringLiteral("T") : QString(), 63);
    line += PadRight(iInput.Parameter(QStringLiteral("ShowName")), 4);
    line += attribute(QStringLiteral("YearAttribute"), 12);
    line += attribute(QStringLiteral("ISRCAttribute"), 79);
    line += PadRight(iInput.Parameter(QStringLiteral("MiscInfo")), 1);
    ioLines.append(line);
}
