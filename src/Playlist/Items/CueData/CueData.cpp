/*
 * Reads track markers from text files and keeps an item's marker list in step with its owner. Both
 * readers work alike: the file becomes lines, regular expressions pick out the values, and each
 * finished track goes through AddMarker, which enforces the import limit. The replacement runs in
 * one update, so listeners see a single change. In the embedded list, ItemChanged widens a
 * marker's change to the whole list, and NotifyChange then calls the owner's handler until
 * ReleaseOwner removes it.
 */
#include "Playlist/Items/CueData/CueData.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/RegexTools.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <utility>

namespace {

// ---- text files ----

QStringList SplitLines(const QString& iText)
{
    // The two-character break stands first, so a CR LF pair counts as one line end and not as two
    // with an empty line between them.
    static const QRegularExpression cLineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = iText.split(cLineBreak);
    // A break at the end closes the last line; it starts no new one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Only one empty entry is dropped: "a", break, break gives "a" and an empty line, while an
    // empty text gives no lines at all.
    return lines;
}

// By the byte-order mark, else as UTF-8 (invalid sequences become U+FFFD).
// False in oValid when there is no mark and the bytes are no valid UTF-8.
QString DecodeText(const QByteArray& iBytes, bool& oValid)
{
    // A byte-order mark settles the encoding by itself, so oValid stays true on both UTF-16 paths.
    oValid = true;
    if (iBytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE)(iBytes);
    if (iBytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE)(iBytes);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(iBytes);
    // The decoder does its work when the result is converted to QString, so the error state is
    // meaningful only after text has been built.
    oValid = !utf8.hasError();
    return text;
}

// Tools write CUE sheets in UTF-8 or in an 8-bit code page, mostly without a
// byte-order mark: text that is no valid UTF-8 is read as Windows-1252.
QStringList ReadCueSheetLines(const QString& iFilename)
{
    const QByteArray bytes = ReadFileBytes(iFilename);
    bool valid = false;
    const QString text = DecodeText(bytes, valid);
    // The fallback converts the raw bytes again, because the decoded text has already lost the
    // invalid ones to U+FFFD.
    return SplitLines(valid ? text : AnsiBytesToString(bytes));
}

QStringList ReadUTF8Lines(const QString& iFilename)
{
    bool valid = false;
    // The validity flag is ignored here: a marker CSV is taken as UTF-8 even when some sequences
    // are broken.
    return SplitLines(DecodeText(ReadFileBytes(iFilename), valid));
}

// ---- CUE sheets ----

TRef<TTrackCueDataItem> NewTrack(IInstanceData* iInstance)
{
    return MakeInstanceObject<TTrackCueDataItem>(iInstance);
}

int ToInt32(const QString& iDigits)
{
    bool ok = false;
    const int result = iDigits.toInt(&ok);
    // The pattern lets only digits through, so what ends here is a number too large for an int,
    // such as 99999999999.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iDigits));
    return result;
}

// The line's value for the track; false when the line sets nothing. The
// indentation the format shows is optional, as many tools write none.
bool ApplyCueSheetLine(const QString& iLine, TTrackCueDataItem& ioTrack)
{
    TRegExValues values;
    // Only index 01 places the track; other index lines fall through and set nothing. The last
    // group counts frames of 1/75 second: "INDEX 01 03:25:30" gives 3 * 60 + 25 + 30 / 75 = 205.4
    // seconds. Minutes may have any number of digits, since a long recording runs past 99.
    if (RegExMatchValues(iLine, QStringLiteral("^\\s*INDEX\\s+01\\s+(\\d+):(\\d\\d):(\\d\\d)"), values)) {
        ioTrack.SetPosition(ToInt32(values.GetString(1)) * 60.0 + ToInt32(values.GetString(2)) +
                            ToInt32(values.GetString(3)) / 75.0);
    } else if (RegExMatchValues(iLine, QStringLiteral("^\\s*TITLE\\s+\"(.*)\""), values)) {
        // The group is greedy and ends at the last quote of the line, so quotes inside a title are
        // kept.
        ioTrack.SetTitle(values.GetString(1));
    } else if (RegExMatchValues(iLine, QStringLiteral("^\\s*PERFORMER\\s+\"(.*)\""), values)) {
        ioTrack.SetArtist(values.GetString(1));
    } else if (RegExMatchValues(iLine, QStringLiteral("^\\s*REM FILENAME\\s+\"(.*)\""), values)) {
        ioTrack.SetFilename(values.GetString(1));
    } else if (RegExMatchValues(iLine, QStringLiteral("^\\s*REM KESTROVA_ITEMTYPE\\s+\"(.*)\""), values)) {
        ioTrack.SetItemType(TEnum<TPlaylistItemType>::FromKeyDef(values.GetString(1), pitUnknown));
    } else if (RegExMatchValues(iLine, QStringLiteral("^\\s*REM ID\\s+\"(.*)\""), values)) {
        ioTrack.SetDatabaseID(values.GetString(1));
    } else {
        return false;
    }
    return true;
}

// ---- marker CSV ----

// A group of a start time: at most 65535.
int TimePart(const QString& iDigits)
{
    bool ok = false;
    // The hours group is optional and arrives empty when it is missing, which counts as 0. Empty
    // text has to bypass the check below, because ok is still false for it.
    const qulonglong value = iDigits.isEmpty() ? 0 : iDigits.toULongLong(&ok);
    if (!iDigits.isEmpty() && (!ok || value > 65535))
        throw EConvertError(QStringLiteral("Range check error: %1").arg(iDigits));
    // The limit above makes this narrowing lossless.
    return static_cast<int>(value);
}

// Seconds of "[h:]m:s.mmm"; false when the field has another form.
bool ParseMarkerStart(const QString& iField, double& oSeconds)
{
    TRegExValues values;
    // The anchors demand that the whole field is a time with exactly three decimals. Group 1
    // includes the colon after the hours, so the digits alone are group 2.
    if (!RegExMatchValues(iField, QStringLiteral("^((\\d+):)?(\\d+):(\\d+)\\.(\\d\\d\\d)$"), values))
        return false;
    const int hours = TimePart(values.GetString(2));
    const int minutes = TimePart(values.GetString(3));
    const int seconds = TimePart(values.GetString(4));
    const int milliseconds = TimePart(values.GetString(5));
    // The limit on minutes also holds without hours: "75:10.000" raises instead of being read as
    // an hour and a quarter.
    if (hours >= 24 || minutes >= 60 || seconds >= 60)
        throw EConvertError(QStringLiteral("Invalid argument to time encode: %1").arg(iField));
    // For example, "1:02:03.500" gives 3600 + 120 + 3 + 0.5 = 3723.5.
    oSeconds = hours * 3600.0 + minutes * 60.0 + seconds + milliseconds / 1000.0;
    return true;
}

// Artist and title by the naming forms editors' marker names follow.
void SplitMarkerName(const QString& iName, QString& oArtist, QString& oTitle)
{
    struct TForm
    {
        const char16_t* Pattern;
        int ArtistGroup;
        int TitleGroup;
    };
    // The first form that matches wins. The one with "~" must precede the plain "--" form, or the
    // tail would stay in the title: "A -- B~2" gives artist "A" and title "B". The first group is
    // greedy, so "A - B - C" splits at the last dash into "A - B" and "C". In the last form a
    // leading number is dropped: "12 (A) B" gives "A" and "B".
    static constexpr TForm cForms[] = {
        {u"(.*)\\s+--\\s+(.*)~.*", 1, 2},
        {u"(.*)\\s+--\\s+(.*)", 1, 2},
        {u"(.*)\\s+-\\s+(.*)?", 1, 2},
        {u"^(\\d+\\s+)?\\((.*)\\)\\s+(\\d\\d\\?\\s+)?(.*)", 2, 4},
    };
    for (const TForm& form : cForms) {
        TRegExValues values;
        if (RegExMatchValues(iName, QString::fromUtf16(form.Pattern), values)) {
            oArtist = values.GetString(form.ArtistGroup);
            oTitle = values.GetString(form.TitleGroup);
            return;
        }
    }
    // With no known form the whole name is the title and the artist stays as the caller passed it,
    // which is empty.
    oTitle = iName;
}

} // namespace

// ---- TCueData ----

KV_DEFINE_CLASS(TCueData, [](TClassInfoBuilder<TCueData>& b) {
    b.Attribute(ListGUIDAttribute(ICueData::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(ICueDataItem::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("CueData")));
})

TCueData::TCueData(IInstanceData* iInstance)
    : TSerializableList(iInstance)
{
}

TCueData::TCueData(IInstanceData* iInstance, bool iOwnsObjects, TRef<IMutex> iLock)
    : TSerializableList(iInstance, iOwnsObjects)
{
    if (iLock)
        ObjectLock().Replace(std::move(iLock));
}

TCueData::~TCueData() = default;

TRef<ICueDataItem> TCueData::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<ICueDataItem>(ItemAt(iIndex)); });
}

void TCueData::LoadFromCueSheet(const QString& iFilename)
{
    RunInUpdate([&] {
        Clear();
        // Holds the track being read. It joins the list only when the next TRACK line or the end
        // of the file shows that its lines are complete. Lines before the first TRACK, such as the
        // title of the whole sheet, find no track and are skipped.
        TRef<TTrackCueDataItem> track;
        for (const QString& line : ReadCueSheetLines(iFilename)) {
            if (RegexMatches(QStringLiteral("^\\s*TRACK\\s\\d+\\sAUDIO"), line)) {
                if (track)
                    AddMarker(track.Get(), iFilename);
                track = NewTrack(Instance());
            } else if (track) {
                ApplyCueSheetLine(line, *track);
            }
        }
        // No further TRACK line follows the last track, so it is added here.
        if (track)
            AddMarker(track.Get(), iFilename);
    });
}

void TCueData::LoadFromAuditionCSV(const QString& iFilename)
{
    // Read ahead of the update, so a file that is too short or cannot be read leaves the list
    // untouched.
    const QStringList lines = ReadUTF8Lines(iFilename);
    if (lines.size() < 2)
        return;
    RunInUpdate([&] {
        Clear();
        const QStringList header = lines.first().split(u'\t');
        if (header.first() != QStringLiteral("Name"))
            throw EMessage(QStringLiteral("Invalid file content"));
        // The header line runs through the loop too and drops out like any other line whose second
        // field is not a time.
        for (const QString& line : lines) {
            const QStringList fields = line.split(u'\t');
            double start = 0.0;
            if (fields.size() < 2 || !ParseMarkerStart(fields[1], start))
                continue;
            const TRef<TTrackCueDataItem> track = NewTrack(Instance());
            track->SetPosition(start);
            QString artist;
            QString title;
            SplitMarkerName(fields[0], artist, title);
            track->SetArtist(artist);
            track->SetTitle(title);
            AddMarker(track.Get(), iFilename);
        }
    });
}

void TCueData::AddMarker(ICueDataItem* iMarker, const QString& iFilename)
{
    // Checked before adding: with 9,999 markers present the 10,000th still goes in, and the next
    // one raises.
    if (GetCount() >= cMaxImportedCueMarkers)
        throw ETooManyCueMarkers(
            QStringLiteral("%1 holds more than %2 markers").arg(iFilename).arg(cMaxImportedCueMarkers));
    Add(iMarker);
}

TRef<ICueDataEnumerator> TCueData::GetCueDataEnumerator() const
{
    // The array holds references, so a marker removed from the list during a walk stays alive for
    // the enumerator.
    return MakeRef<TCueDataEnumerator>(ToArray());
}

// ---- TCueDataEnumerator ----

TCueDataEnumerator::TCueDataEnumerator(QList<TRef<IInterface>> iItems)
    : fItems(MakeRef<TBaseListEnumerator>(std::move(iItems)))
{
}

TRef<IInterface> TCueDataEnumerator::GetCurrent() const
{
    return fItems->GetCurrent();
}

bool TCueDataEnumerator::MoveNext()
{
    return fItems->MoveNext();
}

TRef<ICueDataItem> TCueDataEnumerator::GetCurrentItem() const
{
    return QueryForced<ICueDataItem>(fItems->GetCurrent());
}

// ---- TEmbeddedCueData ----

KV_DEFINE_CLASS(TEmbeddedCueData, [](TClassInfoBuilder<TEmbeddedCueData>&) {})

TEmbeddedCueData::TEmbeddedCueData(IInstanceData* iInstance, TRef<IMutex> iLock, TCueDataChangeHandler iOnChange)
    : TCueData(iInstance, true, std::move(iLock))
    , fOnChange(std::move(iOnChange))
{
}

TEmbeddedCueData::~TEmbeddedCueData() = default;

void TEmbeddedCueData::ReleaseOwner()
{
    RunInRead([&] { fOnChange = nullptr; });
}

TRef<IBaseList> TEmbeddedCueData::CreateEmpty() const
{
    // A plain list, because the embedded kind is tied to an item's lock and handler, which a copy
    // must not share.
    return MakeInstanceObject<TCueData>(Instance());
}

TRef<ISerializable> TEmbeddedCueData::Clone() const
{
    const TRef<ISerializable> result = QueryForced<ISerializable>(CreateEmpty());
    result->AssignCopy(this);
    return result;
}

void TEmbeddedCueData::NotifyChange()
{
    TCueData::NotifyChange();
    // The handler is tested as well as the change bits, because calling an empty std::function
    // after ReleaseOwner would throw.
    if (Changes() != 0 && fOnChange)
        fOnChange();
}

void TEmbeddedCueData::ItemChanged(quint32 iChanges, TObjectID iItemID)
{
    TCueData::ItemChanged(iChanges, iItemID);
    // Setting the bits here is what lets NotifyChange find a change and call the handler.
    MarkChanged(cAllChanges);
}
