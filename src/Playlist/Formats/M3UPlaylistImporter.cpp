/*
 * Turns M3U text, with or without "#Kestrova" directives, into a playlist. DoLoadPlaylist decodes
 * the file into lines, and ReadLevel walks them with a cursor that it shares with its own nested
 * calls, one call for each container level. FIXTIME, COLOR, TYPE and the two special EXTINF forms
 * add no item: they fill fPending, which AddWithPending applies to the next item and then clears.
 * Before an item is added here, TakeItem must grant it a place within the limit of the load. The
 * include chain of the thread connects nested loads and stops files that include each other.
 */
#include "Playlist/Formats/M3UPlaylistImporter.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DurationTools.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Formats/M3UPlaylistExporter.h"
#include "Playlist/Formats/PlaylistLoadScope.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Containers nest at most this deep; deeper files are refused rather than
// recursed into without end.
constexpr int cMaxNesting = 64;

// Key of the attribute in which ReadFileLine keeps the reason why a file could not be loaded.
const QString cErrorMessageAttribute = QStringLiteral("Error Message");

QRegularExpression Pattern(const char* iPattern)
{
    return QRegularExpression(QString::fromLatin1(iPattern));
}

// The capture numbers are part of the contract, as ReadLevel picks the fields by number: a new
// group in the middle shifts the ones after it. Expressions without a closing "$" accept further
// text at the end of the line. Each keyword is also written out in ReadLevel's quick test, so both
// places have to change together.
struct TM3UPatterns
{
    QRegularExpression EndContainer = Pattern(R"re(^#Kestrova\s+ENDCONTAINER)re");
    QRegularExpression BeginContainer = Pattern(R"re(^#Kestrova\s+BEGINCONTAINER(\s+(.*))?)re");
    QRegularExpression EndAdContainer = Pattern(R"re(^#Kestrova\s+ENDADCONTAINER)re");
    // An empty slot field (two blanks) is accepted too, as older files have it.
    QRegularExpression BeginAdContainer = Pattern(R"re(^#Kestrova\s+BEGINADCONTAINER "(.*)" (\S*) (\d+)$)re");
    QRegularExpression EndRegion = Pattern(R"re(^#Kestrova\s+ENDREGION(CONTAINER)?$)re");
    QRegularExpression BeginRegionContainer = Pattern(R"re(^#Kestrova\s+BEGINREGIONCONTAINER(\s+(.*))?)re");
    QRegularExpression Dummy = Pattern(R"re(^#Kestrova\s+DUMMY(\s+(\S+)(\s+(\S+.*))?)?)re");
    QRegularExpression Silence = Pattern(R"re(^#Kestrova\s+SILENCE(\s+(\S+)(\s+(\S+.*))?)?)re");
    QRegularExpression Break = Pattern(R"re(^#Kestrova\s+BREAK(\s+(\S+.*))?)re");
    QRegularExpression Command = Pattern(R"re(^#Kestrova\s+COMMAND\s+(\[(.*)\]\s+)?(.*))re");
    QRegularExpression Stream = Pattern(R"re(^#Kestrova\s+STREAM\s+(\S+)\s+(\[(.*)\]\s+)?(.*))re");
    QRegularExpression ID = Pattern(R"re(^#Kestrova\s+ID\s+(\S+)(\s+(.*))?)re");
    QRegularExpression Include = Pattern(R"re(^#Kestrova\s+INCLUDE\s+(.*))re");
    QRegularExpression FixTime = Pattern(R"re(^#Kestrova\s+FIXTIME\s+(\d\d):(\d\d):(\d\d)(\s+(.*))?)re");
    QRegularExpression Color = Pattern(R"re(^#Kestrova\s+COLOR\s+(#([0-9a-fA-F]){6})$)re");
    QRegularExpression Type = Pattern(R"re(^#Kestrova\s+TYPE\s+(\S+))re");
    QRegularExpression SPL = Pattern(R"re(^#EXTINF:SPL:(.*))re");
    QRegularExpression Pipe = Pattern(R"re(^#EXTINF:(\d+\.\d+),\|(.*))re");
    QRegularExpression BeginRegion = Pattern(R"re(^#Kestrova BEGINREGION (\d+))re");
};

const TM3UPatterns& Patterns()
{
    // Built once, at first use, so that the expressions are not compiled again for each line or
    // file.
    static const TM3UPatterns cPatterns;
    return cPatterns;
}

// The blanks of the directives' patterns (\s).
bool IsM3UBlank(QChar iChar)
{
    const char16_t c = iChar.unicode();
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// What follows "#Kestrova" and its blanks (those \s matches), where the
// patterns above read their keyword; null for other lines. A pattern of
// that form matches only a line whose keyword starts with its own, so the
// others are not tried: most lines of a long file are items, and each
// pattern tried costs a match.
QStringView KestrovaKeyword(const QString& iLine)
{
    // The result is a view into iLine and must not outlive it. "#Kestrova  BREAK x" gives "BREAK
    // x"; "#KestrovaBREAK" gives null, as the patterns want at least one blank after the prefix.
    static const QLatin1String cPrefix("#Kestrova");
    if (!iLine.startsWith(cPrefix))
        return {};
    qsizetype position = cPrefix.size();
    while (position < iLine.size() && IsM3UBlank(iLine.at(position)))
        ++position;
    if (position == cPrefix.size())
        return {};
    return QStringView(iLine).mid(position);
}

// A number with "." or "," as decimal separator; iDefault when it is none.
double ParseNumber(const QString& iText, double iDefault)
{
    QString text = iText.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : iDefault;
}

// Whole milliseconds as seconds, never below 0.
double MillisecondsField(const QStringList& iFields, int iIndex)
{
    // A missing field reads as empty, as QStringList::value returns a default for an index past
    // the end, and so gives 0.0 like text that is no number. "12500" gives 12.5.
    bool ok = false;
    const qlonglong value = iFields.value(iIndex).trimmed().toLongLong(&ok);
    return ok && value > 0 ? value / 1000.0 : 0.0;
}

TPlaylistItemType ItemTypeOfCode(const QString& iCode)
{
    bool ok = false;
    const int code = iCode.trimmed().toInt(&ok);
    if (!ok)
        return pitUnknown;
    // Codes that are not listed, 4 among them, give the same result as text that is no number.
    switch (code) {
    case 0: case 7: case 8: return pitMusic;
    case 1: case 2: return pitJingle;
    case 3: return pitBreak;
    case 5: return pitDummy;
    case 6: case 9: return pitVoice;
    case 10: case 11: return pitAdvertising;
    default: return pitUnknown;
    }
}

// Finds the type by its enum name, so "Music" is looked up as "pitMusic", with case mattering. An
// unknown key gives pitUnknown, which AddWithPending treats as "no type set".
TPlaylistItemType ItemTypeOfKey(const QString& iKey)
{
    const QString name = QStringLiteral("pit") + iKey;
    for (int ordinal = 0; ordinal < cPlaylistItemTypeCount; ++ordinal) {
        const auto type = static_cast<TPlaylistItemType>(ordinal);
        if (EnumName(type) == name)
            return type;
    }
    return pitUnknown;
}

// Gives the time as a fraction of a day: 06:30:00 is 23400 of 86400 seconds, about 0.2708. The
// FIXTIME pattern lets two digits through for each part, so values such as 24 or 75 are turned
// down here. ReadLevel does not catch the exception, so a bad time ends the load instead of
// leaving an error item.
TDateTime TimeOfDay(int iHour, int iMinute, int iSecond)
{
    if (iHour > 23 || iMinute > 59 || iSecond > 59)
        throw EConvertError(QStringLiteral("Invalid time: %1:%2:%3").arg(iHour).arg(iMinute).arg(iSecond));
    return TDateTime((iHour * 3600 + iMinute * 60 + iSecond) / 86400.0);
}

TDateTime ParseAdSlot(const QString& iText)
{
    // Text that is no ISO date, such as the "-" that the exporter writes for a missing slot, gives
    // 0.0.
    const QDateTime value = QDateTime::fromString(iText, Qt::ISODate);
    return value.isValid() ? TDateTime::FromQDateTime(value) : TDateTime(0.0);
}

// The files being loaded on this thread, so a file that includes itself
// (directly or through others) is caught instead of read without end.
thread_local QStringList tIncludeChain;
// Also limits chains in which no file repeats: with 16 files open on the thread, a further one is
// refused.
constexpr int cMaxIncludeDepth = 16;

// Keeps a file in the chain for exactly as long as it is being loaded, also when the load throws.
// It removes the last entry, so guards must end in the reverse order of their creation; copying is
// barred because a copy would remove an entry it never added.
class TIncludeGuard
{
public:
    explicit TIncludeGuard(const QString& iCanonical) { tIncludeChain.append(iCanonical); }
    ~TIncludeGuard() { tIncludeChain.removeLast(); }
    TIncludeGuard(const TIncludeGuard&) = delete;
    TIncludeGuard& operator=(const TIncludeGuard&) = delete;
};

// The local path of a "file:" URI, or the name as it stands.
QString LocalNameOf(const QString& iName)
{
    if (!iName.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return iName;
    QString rest = DecodePercentEscapes(iName.mid(7));
    if (rest.startsWith(QLatin1String("localhost/"), Qt::CaseInsensitive))
        rest = rest.mid(9);
    return rest;
}

} // namespace

// Reads by hand what the Dummy and Silence patterns capture as duration and title. For " 30 News
// at six" the duration is "30" and the title "News at six". True with empty fields means that
// there are none; false means that the text was not read and the caller has to use the pattern. A
// change to either pattern must be made here too.
bool ReadM3UDurationTitle(QStringView iAfterKeyword, TM3UDurationTitle& oFields)
{
    oFields = {};
    const auto isLineBreak = [](QChar iChar) {
        const char16_t c = iChar.unicode();
        return c == u'\n' || c == u'\r' || c == u'\x85' || c == u'\u2028' || c == u'\u2029';
    };
    // The dot in the patterns does not match line breaks, so text that holds one is left to the
    // pattern instead of being imitated here.
    if (std::any_of(iAfterKeyword.begin(), iAfterKeyword.end(), isLineBreak))
        return false;
    // Without a blank right after the keyword there are no fields.
    qsizetype position = 0;
    while (position < iAfterKeyword.size() && IsM3UBlank(iAfterKeyword[position]))
        ++position;
    // No blank, or nothing but blanks: the item is still created, without duration and title.
    if (position == 0 || position == iAfterKeyword.size())
        return true;
    const qsizetype durationStart = position;
    while (position < iAfterKeyword.size() && !IsM3UBlank(iAfterKeyword[position]))
        ++position;
    oFields.Duration = iAfterKeyword.mid(durationStart, position - durationStart).toString();
    const qsizetype blanksStart = position;
    while (position < iAfterKeyword.size() && IsM3UBlank(iAfterKeyword[position]))
        ++position;
    // Blanks after the duration with nothing behind them leave the title empty.
    if (position > blanksStart && position < iAfterKeyword.size())
        oFields.Title = iAfterKeyword.mid(position).toString();
    return true;
}

QString DecodePercentEscapes(const QString& iText)
{
    // Works on UTF-8 bytes, not characters, because one character may be spread over several
    // escapes: "%C3%A9" becomes two bytes and only fromUtf8 joins them to "é".
    const QByteArray bytes = iText.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        const char c = bytes.at(index);
        // A "%" without two hex digits after it is kept as it stands, so "100% live" passes
        // unchanged.
        if (c == '%' && index + 2 < bytes.size() + 0 && std::isxdigit(static_cast<unsigned char>(bytes.at(index + 1))) &&
            std::isxdigit(static_cast<unsigned char>(bytes.at(index + 2)))) {
            const int value = QByteArray(bytes.constData() + index + 1, 2).toInt(nullptr, 16);
            // A zero byte would end the name early for system calls that take C strings.
            if (value == 0)
                throw EConvertError(QStringLiteral("A file name cannot hold %00"));
            decoded.append(static_cast<char>(value));
            // Skips the two digits; the loop itself steps over the "%".
            index += 2;
        } else {
            decoded.append(c);
        }
    }
    return QString::fromUtf8(decoded);
}

// Splits at "|" outside quotes. The quotes themselves are dropped, and a doubled quote inside them
// stands for one: a|"b|c"|"say ""x""" gives a, b|c and say "x". A quote left open takes the rest
// of the text into its field. There is always at least one field, as the last one is added even
// when empty.
QStringList SplitPipeFields(const QString& iText)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype index = 0; index < iText.size(); ++index) {
        const QChar c = iText.at(index);
        if (c == u'"') {
            if (quoted && index + 1 < iText.size() && iText.at(index + 1) == u'"') {
                field += u'"';
                ++index;
            } else {
                quoted = !quoted;
            }
        } else if (c == u'|' && !quoted) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}

KV_DEFINE_CLASS(TBaseM3UPlaylistImporter, [](TClassInfoBuilder<TBaseM3UPlaylistImporter>& b) {
    b.Attribute(HasExporterAttribute(ClassOf<TM3UPlaylistExporter>()));
})

TBaseM3UPlaylistImporter::TBaseM3UPlaylistImporter(IInstanceData* iInstance, TTextEncoding iEncoding,
                                                   bool iURLEncoded)
    : TBasePlaylistImporter(iInstance)
    , fEncoding(iEncoding)
    , fURLEncoded(iURLEncoded)
{
}

TBaseM3UPlaylistImporter::~TBaseM3UPlaylistImporter() = default;

// Hour and block are ignored: each part is the whole file.
TRef<IPlaylist> TBaseM3UPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int, int,
                                                             IProgressIndicator* iProgress)
{
    return DoLoadPlaylist(iFilename, iProgress);
}

TRef<IPlaylist> TBaseM3UPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<IPlaylist> result = Factory().CreatePlaylist();
    // Base folder and file name belong to the file being read, so every way out of this method,
    // return or throw, has to put the old values back.
    const QString previousBase = fBaseFolder;
    const QString previousFilename = fFilename;
    // Joins the scope of the load that includes this file.
    const TPlaylistLoadScope scope;
    try {
        const QFileInfo info(iFilename);
        const QString canonical = info.canonicalFilePath();
        // ReadInclude makes the same test before it opens a file and leaves an error item; this
        // one also covers loads that do not come through it, and throws.
        if (tIncludeChain.contains(canonical) || tIncludeChain.size() >= cMaxIncludeDepth)
            throw Exception(Tr("Playlist includes itself: %1").arg(iFilename));
        // Only the outermost file of a load may do this, and the test has to come before the
        // guard, which makes the chain non-empty.
        if (tIncludeChain.isEmpty() && TPlaylistTakeoverScope::IsActive()) {
            if (auto* list = dynamic_cast<TPlaylist*>(result.Get()))
                list->LeaveUniqueIDsToTaker();
        }
        const TIncludeGuard guard(canonical);
        QStringList lines = DecodeTextLines(ReadFileBytes(iFilename), fEncoding);
        fBaseFolder = info.absolutePath();
        fFilename = iFilename;
        // Settings left by an earlier load that ended before its next item must not reach the
        // first item of this one.
        fPending = TPending();
        result->BeginUpdate();
        try {
            LoadFromM3UData(result.Get(), lines);
        } catch (...) {
            // BeginUpdate needs its EndUpdate on the failure path too, or the playlist would stay
            // in its update state.
            result->EndUpdate();
            throw;
        }
        result->EndUpdate();
    } catch (const EPlaylistLoadStopped&) {
        fBaseFolder = previousBase;
        fFilename = previousFilename;
        throw;
    } catch (const std::exception&) {
        fBaseFolder = previousBase;
        fFilename = previousFilename;
        throw Exception(QStringLiteral("Error loading ") + iFilename);
    }
    fBaseFolder = previousBase;
    fFilename = previousFilename;
    return result;
}

// Leaves in ioLines only the lines that were not consumed, on failure as well as on success. They
// are cut off in one step at the end because removing each line from the front as it is read would
// be costly for a long list.
void TBaseM3UPlaylistImporter::LoadFromM3UData(IPlaylist* iResult, QStringList& ioLines)
{
    TCursor cursor{ioLines};
    try {
        ReadLevel(iResult, cursor, 0);
    } catch (...) {
        ioLines.remove(0, cursor.Next);
        throw;
    }
    ioLines.remove(0, cursor.Next);
}

QString TBaseM3UPlaylistImporter::FullName(const QString& iName) const
{
    const QString base = fBaseFolder.isEmpty() ? QDir::currentPath() : fBaseFolder;
    // Relative names are taken from the folder of the playlist, or from the current folder when
    // none is set; an absolute name stays absolute.
    return QDir::cleanPath(QDir(base).absoluteFilePath(iName));
}

// Reads lines into iResult until an end directive or the end of the text. The cursor is shared
// with the nested calls, so after a container is read the caller goes on behind its end line. Any
// of ENDCONTAINER, ENDADCONTAINER and ENDREGION closes the current level; whether it fits the
// directive that opened the level is not checked.
void TBaseM3UPlaylistImporter::ReadLevel(IPlaylist* iResult, TCursor& ioCursor, int iDepth)
{
    if (iDepth > cMaxNesting)
        throw Exception(Tr("Containers nest too deep"));
    const TM3UPatterns& p = Patterns();
    while (!ioCursor.AtEnd()) {
        TPlaylistLoadScope::CheckStop();
        const QString raw = ioCursor.Take();
        if (raw.isEmpty())
            continue;
        // What follows could only be refused: the load ends here.
        if (TPlaylistLoadScope::IsFull()) {
            // Called for its side effect: the refused request lets TakeItem log that the limit was
            // reached.
            TakeItem();
            return;
        }
        // Directives are recognised with blanks around them, but a file name is read from raw,
        // since blanks can be part of a name.
        const QString line = raw.trimmed();
        const QStringView keyword = KestrovaKeyword(line);
        QRegularExpressionMatch m;
        // iPrefix: what a line must start with (iKeyword empty) or the
        // pattern's keyword after "#Kestrova" and blanks.
        auto matches = [&](const QRegularExpression& iPattern, QLatin1String iKeyword,
                           QLatin1String iPrefix = {}) {
            // The cheap prefix test spares most lines the expression. For a line without
            // "#Kestrova" the keyword is null and starts with none of the names. m holds the
            // captures of a pattern only after this returns true.
            if (iPrefix.isEmpty() ? !keyword.startsWith(iKeyword) : !line.startsWith(iPrefix))
                return false;
            m = iPattern.match(line);
            return m.hasMatch();
        };
        if (matches(p.EndContainer, QLatin1String("ENDCONTAINER")))
            return;
        if (matches(p.BeginContainer, QLatin1String("BEGINCONTAINER"))) {
            const TRef<IContainerPlaylistItem> container = Factory().CreateContainerPlaylistItem();
            container->SetTitle(m.captured(2));
            ReadLevel(container->GetPlaylist().Get(), ioCursor, iDepth + 1);
            AddWithPending(iResult, container.Get());
        } else if (matches(p.EndAdContainer, QLatin1String("ENDADCONTAINER"))) {
            return;
        } else if (matches(p.BeginAdContainer, QLatin1String("BEGINADCONTAINER"))) {
            const QString title = m.captured(1);
            const TDateTime slot = ParseAdSlot(m.captured(2));
            const int block = m.captured(3).toInt();
            const TRef<IAdContainerPlaylistItem> container =
                QueryForced<IAdContainerPlaylistItem>(Factory().CreateAdContainerPlaylistItem());
            container->SetTitle(title);
            container->SetAdSlot(slot);
            container->SetAdBlock(block);
            ReadLevel(container->GetPlaylist().Get(), ioCursor, iDepth + 1);
            AddWithPending(iResult, container.Get());
        } else if (matches(p.EndRegion, QLatin1String("ENDREGION"))) {
            return;
        } else if (matches(p.BeginRegionContainer, QLatin1String("BEGINREGIONCONTAINER"))) {
            const TRef<IRegionContainerPlaylistItem> container =
                QueryForced<IRegionContainerPlaylistItem>(Factory().CreateRegionContainerPlaylistItem());
            container->SetTitle(m.captured(2));
            ReadRegions(container.Get(), ioCursor, iDepth + 1);
            // A region container takes its place in the limit directly and does not go through
            // AddWithPending, so fPending is neither applied to it nor cleared by it.
            if (TakeItem())
                iResult->Add(container.Get());
        } else if (const bool isDummy = keyword.startsWith(QLatin1String("DUMMY"));
                   isDummy || keyword.startsWith(QLatin1String("SILENCE"))) {
            // Most lines of a long file are these: read without the pattern
            // where it can be.
            TM3UDurationTitle fields;
            // 5 and 7 are the lengths of "DUMMY" and "SILENCE".
            const QStringView afterKeyword = keyword.mid(isDummy ? 5 : 7);
            if (!ReadM3UDurationTitle(afterKeyword, fields)) {
                m = (isDummy ? p.Dummy : p.Silence).match(line);
                fields = {m.captured(2), m.captured(4)};
            }
            const TRef<IPlaylistItem> item = isDummy ? Factory().CreateDummyPlaylistItem()
                                                     : TRef<IPlaylistItem>(Factory().CreateSilencePlaylistItem());
            if (!fields.Duration.isEmpty())
                item->SetDuration(ParseDuration(fields.Duration));
            if (!fields.Title.isEmpty())
                item->SetTitle(fields.Title);
            AddWithPending(iResult, item.Get());
        } else if (matches(p.Break, QLatin1String("BREAK"))) {
            const TRef<IPlaylistItem> item = Factory().CreateBreakPlaylistItem();
            if (m.capturedLength(2) > 0)
                item->SetTitle(m.captured(2));
            AddWithPending(iResult, item.Get());
        } else if (matches(p.Command, QLatin1String("COMMAND"))) {
            const TRef<IPlaylistItem> item = Factory().CreateCommandPlaylistItem();
            QueryForced<ICommandPlaylistItem>(item)->SetCommand(m.captured(3));
            if (!m.captured(2).isEmpty())
                item->SetTitle(m.captured(2));
            AddWithPending(iResult, item.Get());
        } else if (matches(p.Stream, QLatin1String("STREAM"))) {
            const TRef<IPlaylistItem> item = Factory().CreateStreamPlaylistItem();
            // "-" stands for a stream without a given duration.
            if (m.captured(1) != QLatin1String("-"))
                item->SetDuration(ParseDuration(m.captured(1)));
            // Without a title in brackets the address serves as the title, so the item is not
            // nameless.
            item->SetTitle(m.captured(3).isEmpty() ? m.captured(4) : m.captured(3));
            QueryForced<IStreamPlaylistItem>(item)->SetURL(m.captured(4));
            AddWithPending(iResult, item.Get());
        } else if (matches(p.ID, QLatin1String("ID"))) {
            ReadDatabaseItem(iResult, m.captured(1), m.captured(3));
        } else if (matches(p.Include, QLatin1String("INCLUDE"))) {
            ReadInclude(iResult, m.captured(1));
        } else if (matches(p.FixTime, QLatin1String("FIXTIME"))) {
            fPending.FixTime =
                TimeOfDay(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).Value();
        } else if (matches(p.Color, QLatin1String("COLOR"))) {
            // Color text that cannot be parsed falls back to white, and HaveColor is set all the
            // same.
            TColor color = 0xFFFFFF;
            if (!TryParseHTMLColor(m.captured(1), color))
                color = 0xFFFFFF;
            fPending.Color = color;
            fPending.HaveColor = true;
        } else if (matches(p.Type, QLatin1String("TYPE"))) {
            fPending.ItemType = ItemTypeOfKey(m.captured(1));
        } else if (matches(p.SPL, {}, QLatin1String("#EXTINF:SPL:"))) {
            fPending.SPLText = m.captured(1);
            // Tells ReadFileLine that the next file brings its own cue data.
            fPending.HaveExtInf = true;
        } else if (matches(p.Pipe, {}, QLatin1String("#EXTINF:"))) {
            fPending.PipeDuration = ParseNumber(m.captured(1), 0.0);
            fPending.PipeText = m.captured(2);
            // Both special forms set HaveExtInf, but only this one takes the duration from in
            // front of the comma; the SPL form has it among its fields.
            fPending.HaveExtInf = true;
        } else if (raw.at(0) == u'#') {
            // Other comment lines are skipped, "#EXTM3U" and ordinary EXTINF lines included, so
            // the artist, title and duration in those are not used.
            continue;
        } else {
            ReadFileLine(iResult, raw);
        }
    }
}

// Reads between BEGINREGIONCONTAINER and its end line. ReadLevel consumes each ENDREGION itself,
// so this loop sees only what stands between the regions and skips what is no region start. A
// region costs two levels of nesting, one for this call and one for its content.
void TBaseM3UPlaylistImporter::ReadRegions(IRegionContainerPlaylistItem* iContainer, TCursor& ioCursor, int iDepth)
{
    while (!ioCursor.AtEnd()) {
        const QString line = ioCursor.Take();
        if (line == QLatin1String("#Kestrova ENDREGIONCONTAINER"))
            return;
        const QRegularExpressionMatch m = Patterns().BeginRegion.match(line);
        if (!m.hasMatch())
            continue;
        const int region = m.captured(1).toInt();
        // The number must fit the quint8 below: 256 would become 0 and 257 would land in region 1.
        if (region < 1 || region > 255)
            continue;
        ReadLevel(iContainer->GetContent(static_cast<quint8>(region)).Get(), ioCursor, iDepth + 1);
    }
}

// Puts a message into the playlist at the place where an item could not be made, so the load can
// go on. It counts towards the limit like any other item.
void TBaseM3UPlaylistImporter::AddErrorDummy(IPlaylist* iResult, const QString& iMessage)
{
    const TRef<IPlaylistItem> item = Factory().CreateDummyPlaylistItem();
    item->SetTitle(iMessage);
    item->SetArtist(Tr("Error"));
    if (TakeItem())
        iResult->Add(item.Get());
}

// Asks the load scope for one more place; the caller must not add its item when this returns
// false. The warning is tied to firstRefused, so that the refusals after the first do not fill the
// log.
bool TBaseM3UPlaylistImporter::TakeItem()
{
    bool firstRefused = false;
    if (TPlaylistLoadScope::TakeItem(firstRefused))
        return true;
    if (firstRefused) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcWarning, Tr("Loading %1 stopped at %2 items, the most one load takes")
                                    .arg(fFilename)
                                    .arg(cMaxLoadItems));
    }
    return false;
}

// Without a database ID the importer's own lookup is used. A database that is not found, or a
// lookup that throws an Exception, leaves an error item instead of ending the load.
void TBaseM3UPlaylistImporter::ReadDatabaseItem(IPlaylist* iResult, const QString& iID, const QString& iDatabase)
{
    TRef<IItemLookup> lookup;
    if (!iDatabase.isEmpty()) {
        if (IDatabaseList* databases = Instance()->GetDatabases())
            lookup = Query<IItemLookup>(databases->FindByUniqueID(iDatabase));
    } else {
        lookup = TRef<IItemLookup>(ItemLookup());
    }
    if (!lookup) {
        AddErrorDummy(iResult, Tr("Invalid database"));
        return;
    }
    TRef<IPlaylistItem> item;
    try {
        item = lookup->LookupByID(iID);
    } catch (const Exception& e) {
        AddErrorDummy(iResult, e.Message());
        return;
    }
    AddWithPending(iResult, item.Get());
}

void TBaseM3UPlaylistImporter::ReadInclude(IPlaylist* iResult, const QString& iName)
{
    const QString name = LocalNameOf(iName.trimmed());
    if (IsURLName(name) && !AllowURLs()) {
        AddErrorDummy(iResult, Tr("Addresses in imported playlists are not enabled: %1").arg(name));
        return;
    }
    const QString full = IsURLName(name) ? name : FullName(name);
    const QString canonical = QFileInfo(full).canonicalFilePath();
    // Tested before the file is opened, so that a loop costs one error item; the same test in
    // DoLoadPlaylist throws and would fail this playlist too. The canonical path is empty for a
    // name that is no existing file, and such a name cannot be in a loop.
    if (!canonical.isEmpty() && (tIncludeChain.contains(canonical) || tIncludeChain.size() >= cMaxIncludeDepth)) {
        AddErrorDummy(iResult, Tr("Playlist includes itself: %1").arg(full));
        return;
    }
    // TakeInclude answers with the reason for a refusal; empty text means that the file may be
    // loaded.
    const QString refusal = TPlaylistLoadScope::TakeInclude(full);
    if (!refusal.isEmpty()) {
        AddErrorDummy(iResult, refusal);
        return;
    }
    const TRef<IPlaylist> included = Factory().CreatePlaylistFromFile(full);
    // TakeItem is not asked for the items appended here.
    iResult->Append(included.Get(), true);
}

void TBaseM3UPlaylistImporter::ReadFileLine(IPlaylist* iResult, const QString& iLine)
{
    QString name = iLine;
    TRef<IPlaylistItem> item;
    try {
        if (fURLEncoded)
            name = DecodePercentEscapes(name);
        name = LocalNameOf(name);
        const QString full = IsURLName(name) ? name : FullName(name);
        if (!IsURLName(full) && !QFileInfo(full).isFile())
            throw EMessage(Tr("File not found: %1").arg(full));
        // Automatic cueing is left out because AddWithPending sets the cue positions from the
        // EXTINF fields.
        if (fPending.HaveExtInf) {
            TFileImportTasks tasks = FileImportTasks();
            tasks.Exclude(fitAutoCue);
            item = CreateFileItemWithTasks(full, tasks);
        } else {
            item = CreateFileItem(full);
        }
    } catch (const Exception& e) {
        // A failed file becomes a dummy that still goes through AddWithPending. That clears
        // fPending, so the settings meant for this file do not move on to the next one.
        item = Factory().CreateDummyPlaylistItem();
        item->SetTitle(QStringLiteral("M3U IMPORT ERROR: ") + name);
        item->GetAttributes()->SetValue(cErrorMessageAttribute, e.Message());
    }
    AddWithPending(iResult, item.Get());
}

void TBaseM3UPlaylistImporter::AddWithPending(IPlaylist* iResult, IPlaylistItem* iItem)
{
    if (fPending.HaveColor)
        iItem->SetColor(fPending.Color);
    if (fPending.ItemType != pitUnknown)
        iItem->SetItemType(fPending.ItemType);
    // Refused: the settings are dropped together with the item they were meant for.
    if (!TakeItem()) {
        fPending = TPending();
        return;
    }
    iResult->Add(iItem);
    // From 0.0 up the time counts as set, so 00:00:00 works as a fixed time at midnight.
    if (fPending.FixTime >= 0.0) {
        iItem->SetTiming(timHard);
        iItem->SetFixTime(TDateTime(fPending.FixTime));
    }
    if (!fPending.SPLText.isEmpty()) {
        const QStringList fields = SplitPipeFields(fPending.SPLText);
        // Shorter lines are ignored as a whole. In A|T|180.5||500|12000|178000 the duration is
        // 180.5 seconds, cue-in 0.5, the ramp 12 and the fade-out 178; the field with index 3 is
        // not read.
        if (fields.size() >= 7) {
            iItem->SetArtist(fields.at(0));
            iItem->SetTitle(fields.at(1));
            // The duration the item already has stays when the field is no number.
            iItem->SetDuration(ParseNumber(fields.at(2), iItem->GetDuration()));
            if (iItem->IsCueable()) {
                iItem->SetCuePosition(ptCueIn, MillisecondsField(fields, 4));
                iItem->SetCuePosition(ptRamp1, MillisecondsField(fields, 5));
                iItem->SetCuePosition(ptFadeOut, MillisecondsField(fields, 6));
            }
        }
    } else if (!fPending.PipeText.isEmpty()) {
        const QStringList fields = SplitPipeFields(fPending.PipeText);
        // Field 14 is the last one read, so at least 15 fields are needed; shorter lines change
        // nothing, not even the duration.
        if (fields.size() >= 15) {
            iItem->SetDuration(fPending.PipeDuration);
            iItem->SetArtist(fields.at(0));
            iItem->SetTitle(fields.at(1));
            iItem->GetAttributes()->SetValue(QStringLiteral("SPL Category"), fields.at(2));
            iItem->SetItemType(ItemTypeOfCode(fields.at(6)));
            if (iItem->IsCueable()) {
                iItem->SetCuePosition(ptRamp1, MillisecondsField(fields, 7));
                iItem->SetCuePosition(ptCueIn, MillisecondsField(fields, 10));
                const double startNext = MillisecondsField(fields, 12);
                iItem->SetCuePosition(ptStartNext, startNext);
                const double fade = MillisecondsField(fields, 11);
                // The fade is given as a length and counted from the start of the next item:
                // 175000 and 3000 put the fade-out at 178 seconds. When either is 0, the position
                // is left as it was.
                if (startNext > 0.0 && fade > 0.0)
                    iItem->SetCuePosition(ptFadeOut, startNext + fade);
                iItem->SetCuePosition(ptOutro, MillisecondsField(fields, 14));
            }
        }
    }
    // The settings apply to one item only.
    fPending = TPending();
}

KV_DEFINE_CLASS(TM3UPlaylistImporter, [](TClassInfoBuilder<TM3UPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("M3U")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("M3U Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("m3u")));
})

KV_DEFINE_CLASS(TM3U8PlaylistImporter, [](TClassInfoBuilder<TM3U8PlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("M3U8")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("M3U8 Playlist")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("m3u8")));
    // Registered for "m3u" as well, so this extension has several readers, told apart by their
    // class IDs.
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("m3u")));
})

KV_DEFINE_CLASS(TUrlEncodedM3UPlaylistImporter, [](TClassInfoBuilder<TUrlEncodedM3UPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("M3UUrlEncoded")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("M3U Playlist (URL-encoded/VLC3)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("m3u")));
})
