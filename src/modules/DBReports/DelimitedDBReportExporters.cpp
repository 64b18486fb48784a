/*
 * Writes five delimited play report formats: SUISA and UPFR from the play log, ZAMP, ZAiKS and
 * CREDIDAM from the item statistics. Each class declares its report type and any export parameters
 * as attributes, and its AddRow builds the fields in a set order and joins them into one line.
 * Apart from UPFR, the formats look up the row's library item and read its attributes through
 * parameters that hold attribute names, so a column can be pointed at another attribute. A change
 * to the fields of a format with a header needs the same change in its AddHeader.
 */
#include "modules/DBReports/DelimitedDBReportExporters.h"

#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <cmath>

namespace {

// Marks the SUISA parameters that stand for a column; the rest of the name is the heading.
// "Attribute_Genre" gives the column "Genre".
const QString cAttributePrefix = QStringLiteral("Attribute_");

// The columns SUISA asks for, each read from the attribute of its own name
// unless the user names another one.
const char* const cSUISAColumns[] = {"Komponist",
                                     "Interpreten-Info",
                                     "Werkverzeichnisangaben",
                                     "ISRC",
                                     "Label",
                                     "CD ID / Katalognummer",
                                     "Aufnahmedatum",
                                     "Aufnahmeland",
                                     "Erstveröffentlichungsdatum",
                                     "Titel des Tonträgers (Albumtitel)",
                                     "Autor Text",
                                     "Track Nummer",
                                     "Genre",
                                     "Programm",
                                     "Bestellnummer",
                                     "Marke",
                                     "Label Code EAN/GTIN"};

} // namespace

KV_DEFINE_CLASS(TSUISADBReportExporter, [](TClassInfoBuilder<TSUISADBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SUISA")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SUISA")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
    b.Attribute(ReportTypeAttribute(rtLog));
    // Has no prefix, so AttributeColumns passes it over. Its value is written as it is into the
    // sixth field of each row and is not looked up as an attribute.
    b.Attribute(ExportParameterAttribute(QStringLiteral("Sender")));
    // Each name serves twice, as the tail of the parameter name and as its default value:
    // "Attribute_ISRC=ISRC". The names are read as UTF-8 because some, such as
    // "Erstveröffentlichungsdatum", hold letters outside ASCII.
    for (const char* column : cSUISAColumns)
        b.Attribute(ExportParameterAttribute(cAttributePrefix + QString::fromUtf8(column), QString::fromUtf8(column)));
})

KV_DEFINE_CLASS(TUPFRDBReportExporter, [](TClassInfoBuilder<TUPFRDBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("UPFR")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("UPFR")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
    b.Attribute(ReportTypeAttribute(rtLog));
})

KV_DEFINE_CLASS(TZAMPDBReportExporter, [](TClassInfoBuilder<TZAMPDBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ZAMP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("ZAMP")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
    b.Attribute(ReportTypeAttribute(rtItemStats));
    // These names have to equal the ones AddRow asks for: a name that does not match reads as an
    // empty field and raises no error.
    b.Attribute(ExportParameterAttribute(QStringLiteral("ComposerAttribute"), QStringLiteral("Composer")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("LyricistAttribute"), QStringLiteral("Lyricist")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ArrangerAttribute"), QStringLiteral("Arranger")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ISRCAttribute"), QStringLiteral("ISRC")));
    // The three additional parameters have no default, so their columns stay empty until an
    // attribute is named.
    b.Attribute(ExportParameterAttribute(QStringLiteral("Additional1Attribute")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("Additional2Attribute")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("Additional3Attribute")));
})

KV_DEFINE_CLASS(TZAiKSDBReportExporter, [](TClassInfoBuilder<TZAiKSDBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ZAiKS")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("ZAiKS/ZPAV")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
    b.Attribute(ReportTypeAttribute(rtItemStats));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ComposerAttribute"), QStringLiteral("Composer")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("LyricistAttribute"), QStringLiteral("Lyricist")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("AlbumAttribute"), QStringLiteral("Album")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ReleaseDateAttribute"), QStringLiteral("Release Date")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("LabelAttribute"), QStringLiteral("Label")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("PublisherAttribute"), QStringLiteral("Publisher")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ISRCAttribute"), QStringLiteral("ISRC")));
})

KV_DEFINE_CLASS(TCREDIDAMDBReportExporter, [](TClassInfoBuilder<TCREDIDAMDBReportExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CREDIDAM")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("CREDIDAM/UCMR-ADA")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
    b.Attribute(ReportTypeAttribute(rtItemStats));
    b.Attribute(ExportParameterAttribute(QStringLiteral("ComposerAttribute"), QStringLiteral("Composer")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("NumArtistsAttribute"), QStringLiteral("NumArtists")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("AlbumAttribute"), QStringLiteral("Album")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("LabelAttribute"), QStringLiteral("Label")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("PublisherAttribute"), QStringLiteral("Publisher")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("CountryAttribute"), QStringLiteral("Country")));
    b.Attribute(ExportParameterAttribute(QStringLiteral("YearAttribute"), QStringLiteral("Year")));
})

// ---- SUISA ----

QStringList TSUISADBReportExporter::AttributeColumns(const TDBReportInput& iInput)
{
    // AddHeader and AddRow both take their columns from here, which keeps headings and values in
    // line. The order is that of the supplied parameters, not of cSUISAColumns. A column whose
    // attribute name was cleared disappears with its heading: an empty "Attribute_Label" leaves no
    // "Label" column at all.
    QStringList columns;
    for (const QString& name : iInput.ParameterNames())
        if (name.startsWith(cAttributePrefix) && !iInput.Parameter(name).isEmpty())
            columns.append(name.mid(cAttributePrefix.size()));
    return columns;
}

void TSUISADBReportExporter::AddHeader(const TDBReportInput& iInput, QStringList& ioLines) const
{
    // These six headings stand for the six fixed fields AddRow starts with, in the same order.
    QStringList fields = {QStringLiteral("Sendedatum"), QStringLiteral("Sendezeitpunkt"), QStringLiteral("Sendedauer"),
                          QStringLiteral("Titel"),      QStringLiteral("Interpret"),      QStringLiteral("Sender")};
    fields += AttributeColumns(iInput);
    ioLines.append(JoinQuoted(fields, u';', u'"'));
}

void TSUISADBReportExporter::AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow,
                                    QStringList& ioLines) const
{
    // Raises when the row's item was not supplied, which ends the whole export and not just this
    // row.
    IPlaylistItem& item = iInput.ItemOf(iRow);
    const TDateTime start = RowTime(iRow);
    QStringList fields = {ReportDateTime(QStringLiteral("yyyymmdd"), start),
                          ReportDateTime(QStringLiteral("hh:nn:ss"), start),
                          // A time of day: 25 hours give 01:00:00.
                          ReportDuration(QStringLiteral("hh:nn:ss"), false, RowNumber(iRow, QStringLiteral("Duration"))),
                          item.GetTitle(),
                          item.GetArtist(),
                          iInput.Parameter(QStringLiteral("Sender"))};
    // The prefix goes back on because AttributeOf wants the name of the parameter, not of the
    // attribute: "Label" asks for "Attribute_Label", whose value names the item's attribute. An
    // attribute the item lacks still adds an empty field, so each row has as many fields as the
    // header.
    for (const QString& column : AttributeColumns(iInput))
        fields.append(iInput.AttributeOf(item, cAttributePrefix + column));
    ioLines.append(JoinQuoted(fields, u';', u'"'));
}

// ---- UPFR ----

void TUPFRDBReportExporter::AddHeader(const TDBReportInput&, QStringList& ioLines) const
{
    // A fixed text, because the blank after each semicolon would make JoinDelimited quote the
    // headings. The rows are joined without such blanks.
    ioLines.append(QStringLiteral("Time; Cart; Cut; Title; Artist; A-Len; N-Len; Host"));
}

// Reads the row only.
void TUPFRDBReportExporter::AddRow(const TDBReportInput&, const IPersistentObject& iRow, QStringList& ioLines) const
{
    bool isNumber = false;
    // The cart column takes digits only: " 42 " is trimmed and written as 000042, while an ID that
    // is not a number, such as "A12", gives 000000.
    const qint64 cart = RowText(iRow, QStringLiteral("Item")).trimmed().toLongLong(&isNumber);
    // Eight fields for the eight headings; "Duration" of the row goes under A-Len and
    // "ItemDuration" under N-Len. The first field holds a blank between date and time, so
    // JoinDelimited always puts it in quotes.
    const QStringList fields = {
        ReportDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), RowTime(iRow)),
        IntToStrZeroPad(6, isNumber ? cart : 0),
        QStringLiteral("001"),
        RowText(iRow, QStringLiteral("Title")),
        RowText(iRow, QStringLiteral("Artist")),
        ReportDuration(QStringLiteral("nn:ss"), false, RowNumber(iRow, QStringLiteral("Duration"))),
        ReportDuration(QStringLiteral("nn:ss"), false, RowNumber(iRow, QStringLiteral("ItemDuration"))),
        RowText(iRow, QStringLiteral("Studio"))};
    ioLines.append(JoinDelimited(fields, u';', u'"'));
}

// ---- ZAMP ----

void TZAMPDBReportExporter::AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow,
                                   QStringList& ioLines) const
{
    IPlaylistItem& item = iInput.ItemOf(iRow);
    // Takes the name of an export parameter, not of an attribute; AttributeOf resolves it through
    // the parameter's value. Latin-1 is enough, as the names passed in are plain ASCII.
    const auto attribute = [&](const char* iName) { return iInput.AttributeOf(item, QString::fromLatin1(iName)); };
    // The format has no header, so a field is known by its position alone. The empty text holds
    // the sixth of twelve places; without it the duration and all fields after it would move one
    // to the left.
    const QStringList fields = {
        item.GetTitle(),
        attribute("ComposerAttribute"),
        attribute("LyricistAttribute"),
        attribute("ArrangerAttribute"),
        item.GetArtist(),
        QString(),
        ReportDuration(QStringLiteral("hh:nn:ss"), false, RowNumber(iRow, QStringLiteral("ItemDuration"))),
        QString::number(RowInteger(iRow, QStringLiteral("Count"))),
        attribute("ISRCAttribute"),
        attribute("Additional1Attribute"),
        attribute("Additional2Attribute"),
        attribute("Additional3Attribute")};
    ioLines.append(JoinDelimited(fields, u',', u'"'));
}

// ---- ZAiKS/ZPAV ----

void TZAiKSDBReportExporter::AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow,
                                    QStringList& ioLines) const
{
    IPlaylistItem& item = iInput.ItemOf(iRow);
    const auto attribute = [&](const char* iName) { return iInput.AttributeOf(item, QString::fromLatin1(iName)); };
    // Again no header, so the order of the eleven fields is what identifies them. It differs from
    // ZAMP: the artist comes before the title, the count is last, and the delimiter is a
    // semicolon.
    const QStringList fields = {
        item.GetArtist(),
        item.GetTitle(),
        attribute("ComposerAttribute"),
        attribute("LyricistAttribute"),
        ReportDuration(QStringLiteral("hh:nn:ss"), false, RowNumber(iRow, QStringLiteral("ItemDuration"))),
        attribute("AlbumAttribute"),
        attribute("ReleaseDateAttribute"),
        attribute("LabelAttribute"),
        attribute("PublisherAttribute"),
        attribute("ISRCAttribute"),
        QString::number(RowInteger(iRow, QStringLiteral("Count")))};
    ioLines.append(JoinDelimited(fields, u';', u'"'));
}

// ---- CREDIDAM/UCMR-ADA ----

void TCREDIDAMDBReportExporter::AddHeader(const TDBReportInput&, QStringList& ioLines) const
{
    // Thirteen headings, one for each field of AddRow in the same order. "Catalog" is the one
    // AddRow fills with the constant "digital".
    ioLines.append(QStringLiteral(
        "Artist; Title; Composer; NumArtists; Album; Label; Catalog; Publisher; Country; Year; N-LEN; Count; Total"));
}

void TCREDIDAMDBReportExporter::AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow,
                                       QStringList& ioLines) const
{
    IPlaylistItem& item = iInput.ItemOf(iRow);
    const auto attribute = [&](const char* iName) { return iInput.AttributeOf(item, QString::fromLatin1(iName)); };
    // Total airtime in whole seconds of the single-precision value; the
    // minutes are not wrapped (125:07).
    const float total = float(RowNumber(iRow, QStringLiteral("Duration")));
    // Converting an infinite or NaN value to an integer is undefined in C++, so such a total
    // counts as 0. The fraction is dropped, not rounded: 7507.9 gives 7507.
    const qint64 seconds = std::isfinite(total) ? qint64(std::trunc(total)) : 0;
    // The total is put together by hand from the whole seconds: 7507 / 60 is 125 and 7507 % 60 is
    // 7, padded to "07". A short total is padded in both parts, so 65 seconds give 01:05.
    const QStringList fields = {
        item.GetArtist(),
        item.GetTitle(),
        attribute("ComposerAttribute"),
        attribute("NumArtistsAttribute"),
        attribute("AlbumAttribute"),
        attribute("LabelAttribute"),
        QStringLiteral("digital"),
        attribute("PublisherAttribute"),
        attribute("CountryAttribute"),
        attribute("YearAttribute"),
        ReportDuration(QStringLiteral("nn:ss"), false, RowNumber(iRow, QStringLiteral("ItemDuration"))),
        QString::number(RowInteger(iRow, QStringLiteral("Count"))),
        IntToStrZeroPad(2, seconds / 60) + u':' + IntToStrZeroPad(2, seconds % 60)};
    ioLines.append(JoinDelimited(fields, u';', u'"'));
}
