/*
 * Turns report rows into a text file through steps that the concrete formats share. SaveReport
 * checks the report type, packs parameters and items into a TDBReportInput, lets the virtual
 * AddHeader and AddRow append lines to one list, then encodes the joined text and writes it in a
 * single call. The class configuration gathers the accepted types and export parameters from class
 * attributes, and both the factory adapter and the exporter itself answer from it. The free
 * functions at the end read row members and format fields for the derived exporters.
 */
#include "modules/DBReports/BaseDBReportExporter.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace {

// "Kestrova" / "Options" / "ReportCodePage": the code page of the report
// files the receiving offices read.
const QString cDefaultCodePage = QStringLiteral("Windows-1252");

// Falls back to the default without an instance, without a configuration and for a value that is
// blank after trimming, so an emptied setting never reaches the encoder as an empty name.
QString ReportCodePageOf(IInstanceData* iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return cDefaultCodePage;
    const QString value = config->ReadString(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                             QStringLiteral("ReportCodePage"), cDefaultCodePage);
    return value.trimmed().isEmpty() ? cDefaultCodePage : value.trimmed();
}

// Compares in lower case, so "CP1252" matches as well; a spelling not listed here is left to
// iconv.
bool IsWindows1252(const QString& iName)
{
    static const QStringList cNames = {QStringLiteral("windows-1252"), QStringLiteral("cp1252"),
                                       QStringLiteral("1252")};
    return cNames.contains(iName.toLower());
}

// Lets a unique_ptr own the iconv descriptor, so it is closed on every way out of the function,
// exceptions included.
struct TIconvCloser
{
    void operator()(void* iHandle) const { iconv_close(static_cast<iconv_t>(iHandle)); }
};

// One character at a time, so a character the code page lacks becomes "?"
// without losing the rest.
QByteArray EncodeWithIconv(const QString& iText, const QString& iCodePage)
{
    const iconv_t raw = iconv_open(iCodePage.toLatin1().constData(), "UTF-8");
    // iconv_open reports failure as -1, not as null, so the test has to come before the unique_ptr
    // takes the handle; otherwise iconv_close would run on an invalid descriptor.
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw EConvertError(QStringLiteral("Unknown code page: %1").arg(iCodePage));
    const std::unique_ptr<void, TIconvCloser> handle(raw);
    QByteArray result;
    result.reserve(iText.size());
    for (qsizetype pos = 0; pos < iText.size();) {
        // A high surrogate takes the next unit with it, because half a pair has no UTF-8 form of
        // its own. An emoji is thus converted whole and, where the code page lacks it, gives one
        // "?" and not two.
        const qsizetype length = (iText.at(pos).isHighSurrogate() && pos + 1 < iText.size()) ? 2 : 1;
        QByteArray in = iText.mid(pos, length).toUtf8();
        pos += length;
        char out[16];
        char* inPtr = in.data();
        size_t inLeft = size_t(in.size());
        char* outPtr = out;
        size_t outLeft = sizeof(out);
        if (iconv(raw, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0) {
            // The call with null buffers puts the converter back into its initial state, so a
            // failed character does not affect the next one.
            iconv(raw, nullptr, nullptr, nullptr, nullptr);
            result += '?';
            continue;
        }
        // iconv lowers outLeft by the bytes it wrote: a one-byte character leaves 15 of 16, so 1
        // byte is appended.
        result.append(out, qsizetype(sizeof(out) - outLeft));
    }
    return result;
}

} // namespace

// The names of Windows-1252 go through StringToAnsiBytes, so the default code page needs no iconv
// descriptor; other names are looked up by iconv and may raise.
QByteArray EncodeReportText(const QString& iText, const QString& iCodePage)
{
    if (IsWindows1252(iCodePage))
        return StringToAnsiBytes(iText);
    return EncodeWithIconv(iText, iCodePage);
}

// ---- class configuration ----

KV_DEFINE_CLASS(TBaseDBReportExporterClassConfig, [](TClassInfoBuilder<TBaseDBReportExporterClassConfig>&) {})

TBaseDBReportExporterClassConfig::TBaseDBReportExporterClassConfig(TClass iClass)
    : TBaseFileStorageClassConfig(iClass)
{
}

// Collects the repeatable attributes one at a time: a report type joins the set, where a repeat
// changes nothing, and a parameter is appended, so the list keeps the order of arrival. The base
// configuration sees each attribute first, including those handled here.
void TBaseDBReportExporterClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* type = AttributeAs<ReportTypeAttribute>(iAttribute)) {
        // A set holds the ordinals 0 to 7.
        if (int(type->Value()) <= 7)
            fReportTypes = fReportTypes.Include(type->Value());
    } else if (const auto* parameter = AttributeAs<ExportParameterAttribute>(iAttribute)) {
        // Without a default the line still ends in the equals sign: "Sender" becomes "Sender=".
        fExportParameters.append(parameter->Value1() + u'=' + parameter->Value2());
    }
}

KV_DEFINE_CLASS(TDBReportExporterClassAdapter, [](TClassInfoBuilder<TDBReportExporterClassAdapter>& b) {
    b.Implements<IDBReportExporterClass>();
})

TDBReportExporterClassAdapter::TDBReportExporterClassAdapter(const TDefaultClassConfig& iClassConfig)
    : TBaseFileStorageAdapter(iClassConfig)
{
}

TDBReportExporterClassAdapter::~TDBReportExporterClassAdapter() = default;

TDBReportTypes TDBReportExporterClassAdapter::GetReportTypes() const
{
    // A configuration of another class yields an empty set, so such an exporter counts as
    // accepting no report type.
    const auto* config = dynamic_cast<const TBaseDBReportExporterClassConfig*>(&ClassConfig());
    return config ? config->ReportTypes() : TDBReportTypes();
}

// ---- the input of one export ----

TDBReportInput::TDBReportInput(TDBReportType iType, TDateTime iPeriod, IStrings* iParameters, IPlaylist* iItems)
    : fType(iType)
    , fPeriod(iPeriod)
{
    if (iParameters) {
        for (int index = 0; index < iParameters->GetCount(); ++index) {
            const QString name = iParameters->GetName(index);
            // The first line of a name wins, unlike the items below: "A=1" followed by "A=3"
            // leaves A at 1. Lines with an empty name are dropped. fParameterNames keeps the
            // order, which the hash does not.
            if (name.isEmpty() || fParameters.contains(name))
                continue;
            fParameters.insert(name, iParameters->GetValueFromIndex(index));
            fParameterNames.append(name);
        }
    }
    if (iItems) {
        // A later item with the same ID replaces an earlier one.
        for (int index = 0; index < iItems->GetCount(); ++index) {
            const TRef<IPlaylistItem> item = iItems->GetItem(index);
            // A null entry is skipped, as there is no ID to read from it.
            if (item)
                fItems.insert(item->GetDatabaseID(), item);
        }
    }
}

// A parameter that was not supplied reads the same as one with an empty value.
QString TDBReportInput::Parameter(const QString& iName) const
{
    return fParameters.value(iName);
}

// The row's "Item" text must equal the item's database ID exactly. The returned reference is good
// for as long as this input lives, because fItems keeps holding the item after the local TRef is
// gone.
IPlaylistItem& TDBReportInput::ItemOf(const IPersistentObject& iRow) const
{
    const QString id = RowText(iRow, QStringLiteral("Item"));
    const TRef<IPlaylistItem> item = fItems.value(id);
    if (!item)
        throw EAssertionFailed(QStringLiteral("Report row refers to item %1, which was not supplied").arg(id));
    return *item;
}

// Looks up twice: the parameter gives the attribute's name, then the item gives that attribute's
// value. With "ComposerAttribute=Writer" the result is the item's "Writer" attribute.
QString TDBReportInput::AttributeOf(IPlaylistItem& iItem, const QString& iParameterName) const
{
    const QString name = Parameter(iParameterName);
    if (name.isEmpty())
        return QString();
    const TRef<IStrings> attributes = iItem.GetAttributes();
    if (!attributes || attributes->IndexOfName(name) < 0)
        return QString();
    return attributes->GetValue(name);
}

// ---- the exporter base ----

KV_DEFINE_CLASS(TBaseDBReportExporter, [](TClassInfoBuilder<TBaseDBReportExporter>& b) {
    b.Implements<IDBReportExporter>();
    // GetReportTypes depends on this configuration class: with another one the cast in
    // ReportClassConfig gives null, the set is empty and SaveReport refuses every report.
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseDBReportExporterClassConfig>()));
    b.Attribute(FactoryClassAdapterClassAttribute(ClassOf<TDBReportExporterClassAdapter>()));
})

TBaseDBReportExporter::TBaseDBReportExporter(IInstanceData* iInstance)
    : TBaseFileStorage(iInstance)
{
}

TBaseDBReportExporter::~TBaseDBReportExporter() = default;

const TBaseDBReportExporterClassConfig* TBaseDBReportExporter::ReportClassConfig() const
{
    return dynamic_cast<const TBaseDBReportExporterClassConfig*>(&ClassConfig());
}

TDBReportTypes TBaseDBReportExporter::GetReportTypes() const
{
    const TBaseDBReportExporterClassConfig* config = ReportClassConfig();
    return config ? config->ReportTypes() : TDBReportTypes();
}

TRef<IStrings> TBaseDBReportExporter::GetExportParameters() const
{
    const TBaseDBReportExporterClassConfig* config = ReportClassConfig();
    // Builds a new list on each call, so values the caller fills in do not reach the class
    // configuration.
    return MakeRef<TStringsAdapter>(config ? config->ExportParameters() : QStringList());
}

void TBaseDBReportExporter::AddHeader(const TDBReportInput&, QStringList&) const
{
}

void TBaseDBReportExporter::SaveReport(IDBAccess*, const QString& iFilename, TDBReportType iReportType,
                                       TDateTime iPeriod, IStrings* iExportParameters, IPersistentArray* iData,
                                       IPlaylist* iItems, IProgressIndicator* iProgress)
{
    // Has to come first, as a format need not handle other types: the CSV AddRow, for one, would
    // append an empty line for each row.
    if (!GetReportTypes().Contains(iReportType))
        throw EAssertionFailed(QStringLiteral("%1 does not write reports of type %2")
                                   .arg(GetObjectClassID(), TEnum<TDBReportType>::ToKey(iReportType)));
    const TDBReportInput input(iReportType, iPeriod, iExportParameters, iItems);
    // Null data counts as no rows; the file is still written, with the header lines if the format
    // has any.
    const int count = iData ? iData->GetCount() : 0;
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgress);
    const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(count, rmNumber);
    QStringList lines;
    AddHeader(input, lines);
    for (int index = 0; index < count; ++index) {
        // AddRow takes the row by reference, so each element of iData has to be an object.
        const TRef<IPersistentObject> row = iData->GetItem(index)->AsObject();
        AddRow(input, *row, lines);
        if (access)
            access->StepIt();
    }
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // The text is encoded before WriteFileBytes is entered, so an unknown code page, like a
    // missing item in AddRow, ends the export before the file is touched.
    WriteFileBytes(iFilename, EncodeReportText(text, ReportCodePageOf(Instance())));
}

// ---- row members and field texts ----

QString RowText(const IPersistentObject& iRow, const QString& iName)
{
    return iRow.FindString(iName, QString());
}

double RowNumber(const IPersistentObject& iRow, const QString& iName)
{
    return iRow.FindNumber(iName, 0.0);
}

qint64 RowInteger(const IPersistentObject& iRow, const QString& iName)
{
    return iRow.FindInteger(iName, 0);
}

TDateTime RowTime(const IPersistentObject& iRow)
{
    return ISOToDateTimeDef(RowText(iRow, QStringLiteral("Time")), TDateTime(0.0));
}

QString PadRight(const QString& iText, int iWidth)
{
    // "abc" at width 5 gets two blanks. A longer text comes back whole and pushes the columns
    // after it to the right, so a caller that needs fixed positions has to cut it first.
    return iText.size() >= iWidth ? iText : iText + QString(iWidth - iText.size(), u' ');
}

QString JoinDelimited(const QStringList& iFields, QChar iDelimiter, QChar iQuote)
{
    QStringList parts;
    parts.reserve(iFields.size());
    for (const QString& field : iFields) {
        // An empty field has no character to test and stays bare, so it shows as nothing between
        // two delimiters.
        const bool needsQuotes = std::any_of(field.begin(), field.end(), [&](QChar iChar) {
            return iChar == iDelimiter || iChar == iQuote || iChar.unicode() <= u' ';
        });
        if (!needsQuotes) {
            parts.append(field);
            continue;
        }
        QString quoted = field;
        // Inner quotes are doubled before the outer ones are added, or the outer ones would be
        // doubled too: say "Hi" becomes "say ""Hi""".
        quoted.replace(iQuote, QString(2, iQuote));
        parts.append(iQuote + quoted + iQuote);
    }
    return parts.join(iDelimiter);
}

QString JoinQuoted(const QStringList& iFields, QChar iDelimiter, QChar iQuote)
{
    return JoinStringList(iFields, iDelimiter, iQuote);
}

QString ReportDuration(const QString& iFormat, bool iRound, double iSeconds)
{
    return FormatDurationEx(iFormat, false, iRound, iSeconds);
}

QString ReportDateTime(const QString& iFormat, TDateTime iValue)
{
    return FormatDateTimeEx(iFormat, false, iValue);
}
