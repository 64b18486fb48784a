/*
 * Reads a property list into a TLibrary in one forward pass over the XML. ReadLibraryFile checks
 * the file, ReadLibrary puts a byte limit around the device, and TParser walks the tags. Each
 * reading method starts on a value's start tag and leaves on its end tag; the nested loops depend
 * on that. Tracks are stored as they are met, while playlists wait in fPlaylists until Finish,
 * since their entries can name tracks that come later in the file. Failures found here are thrown
 * as EITunesLibraryError, and the tables built so far are lost with the parser.
 */
#include "modules/MiscDatabases/ITunesLibraryReader.h"

#include "Foundation/HexDigits.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace iTunesDatabase {

namespace {

// Containers nested deeper than this fail the read: the reader recurses.
constexpr int cMaxDepth = 64;

// The value of iCount hex digits at iPos, or -1.
int HexValue(QStringView iText, qsizetype iPos, int iCount)
{
    // Covers an escape cut off by the end of the text, such as "%4".
    if (iPos + iCount > iText.size())
        return -1;
    int value = 0;
    for (int i = 0; i < iCount; ++i) {
        const int digit = HexDigitValue(iText[iPos + i]);
        if (digit < 0)
            return -1;
        // "2F" gives 2, then 2 * 16 + 15 = 47.
        value = value * 16 + digit;
    }
    return value;
}

void AppendUtf8(QByteArray& ioBytes, char32_t iCodePoint)
{
    // The lead byte tells the length and each further byte carries six bits: U+00E9 becomes C3 A9,
    // U+20AC becomes E2 82 AC. Callers must replace lone surrogates first, as they are not caught
    // here.
    if (iCodePoint < 0x80) {
        ioBytes.append(char(iCodePoint));
    } else if (iCodePoint < 0x800) {
        ioBytes.append(char(0xC0 | (iCodePoint >> 6)));
        ioBytes.append(char(0x80 | (iCodePoint & 0x3F)));
    } else if (iCodePoint < 0x10000) {
        ioBytes.append(char(0xE0 | (iCodePoint >> 12)));
        ioBytes.append(char(0x80 | ((iCodePoint >> 6) & 0x3F)));
        ioBytes.append(char(0x80 | (iCodePoint & 0x3F)));
    } else {
        ioBytes.append(char(0xF0 | (iCodePoint >> 18)));
        ioBytes.append(char(0x80 | ((iCodePoint >> 12) & 0x3F)));
        ioBytes.append(char(0x80 | ((iCodePoint >> 6) & 0x3F)));
        ioBytes.append(char(0x80 | (iCodePoint & 0x3F)));
    }
}

// Never reads more than iMax bytes of the input; Exceeded tells that the
// input had more.
class TBoundedDevice final : public QIODevice
{
public:
    TBoundedDevice(QIODevice& iInput, qint64 iMax)
        : fInput(iInput)
        , fMax(std::max<qint64>(0, iMax))
    {
        // Opens only this wrapper; the input must already be open for reading.
        open(QIODevice::ReadOnly);
    }
    bool Exceeded() const { return fExceeded; }
    bool isSequential() const override { return fInput.isSequential(); }
    qint64 size() const override { return fInput.size(); }

protected:
    qint64 readData(char* oData, qint64 iMaxLength) override
    {
        const qint64 room = fMax - fRead;
        // At the limit one more byte is requested, to tell an input that ends here from a longer
        // one. With a limit of 10, an input of 10 bytes leaves fExceeded false and one of 11 sets
        // it. The probed byte is not passed on, and -1 ends the data for the parser.
        if (room <= 0) {
            char probe = 0;
            if (fInput.read(&probe, 1) > 0)
                fExceeded = true;
            return -1;
        }
        const qint64 count = fInput.read(oData, std::min(iMaxLength, room));
        // Only bytes really delivered count: a read can return fewer than asked, or a negative
        // number on failure.
        if (count > 0)
            fRead += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Held by reference, so the input must outlive this device.
    QIODevice& fInput;
    qint64 fMax;
    qint64 fRead = 0;
    bool fExceeded = false;
};

struct TValue
{
    // vNone is the state of a key that did not occur; Text, Int32 and Int64 turn it into an empty
    // string or 0.
    enum TKind : quint8 { vNone, vText, vNumber, vBool, vContainer };
    TKind Kind = vNone;
    QString Text;
    // Also holds 1 or 0 for a boolean, but Int32 and Int64 look at Kind first and give 0 for one.
    double Number = 0;
};

class TParser
{
public:
    // Keeps a reference to the options and a pointer to the input, so both must outlive the
    // parser.
    TParser(QIODevice& iInput, const TReadOptions& iOptions)
        : fXml(&iInput)
        , fOptions(iOptions)
    {
        fXml.setNamespaceProcessing(false);
        // The settings may be written with either separator; paths keep "/".
        fSubstFrom = QString(iOptions.SubstPathFrom).replace(u'\\', u'/');
        fSubstTo = QString(iOptions.SubstPathTo).replace(u'\\', u'/');
    }

    TLibrary Run()
    {
        // NextTag must run before name() is looked at, and the || guarantees that order.
        if (NextTag() != QXmlStreamReader::StartElement || fXml.name() != u"plist")
            Fail(QStringLiteral("Not a property list file"));
        if (NextTag() != QXmlStreamReader::StartElement)
            Fail(QStringLiteral("Property list is empty"));
        // A root value other than a dictionary is checked and skipped, which gives an empty
        // library and no error.
        if (fXml.name() == u"dict")
            ReadTopDict();
        else
            SkipValue(1);
        // Only the first value counts; the rest must still be well-formed.
        while (NextTag() != QXmlStreamReader::EndDocument) {
        }
        return Finish();
    }

private:
    [[noreturn]] void Fail(const QString& iMessage) const { throw EITunesLibraryError(iMessage); }

    // The next start or end tag, or the end of the document. Text between
    // tags is ignored; entities are refused.
    QXmlStreamReader::TokenType NextTag()
    {
        // Loops over whitespace, comments and other tokens until a tag or the end arrives.
        for (;;) {
            switch (fXml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
                return fXml.tokenType();
            // Reached for malformed XML and for data that stops too early. FailXml does not
            // return, so there is no fall through to the next case.
            case QXmlStreamReader::Invalid:
                FailXml();
            case QXmlStreamReader::DTD:
                // A document type alone is accepted, as property lists normally carry one; only
                // entity declarations inside it are refused.
                if (!fXml.entityDeclarations().isEmpty())
                    Fail(QStringLiteral("The library declares entities, which are not read"));
                break;
            case QXmlStreamReader::EntityReference:
                Fail(QStringLiteral("The library uses entities, which are not read"));
            default:
                break;
            }
        }
    }

    [[noreturn]] void FailXml() const
    {
        Fail(QStringLiteral("The library cannot be read: %1 (line %2, column %3)")
                 .arg(fXml.errorString())
                 .arg(fXml.lineNumber())
                 .arg(fXml.columnNumber()));
    }

    QString ElementText()
    {
        // A child element inside the text is made an error, which hasError then reports. On
        // success the reader stands on the element's end tag.
        QString text = fXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (fXml.hasError())
            FailXml();
        return text;
    }

    // The current start tag's value; containers are checked and skipped.
    TValue ReadValue(int iDepth)
    {
        // Works by recursion through SkipContainer for nested values. Afterwards the whole element
        // is consumed, up to and including its end tag.
        TValue value;
        const QStringView name = fXml.name();
        if (name == u"string" || name == u"date" || name == u"data") {
            value.Kind = TValue::vText;
            value.Text = ElementText();
        } else if (name == u"integer" || name == u"real") {
            const QString text = ElementText();
            bool ok = false;
            // Integers pass through a double as well, which is exact up to 2^53. Text such as
            // "inf" may parse, and the range checks of Int32 and Int64 reject it when the value is
            // used.
            value.Number = text.trimmed().toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("Not a number in the library: %1").arg(text.left(64)));
            value.Kind = TValue::vNumber;
        } else if (name == u"true" || name == u"false") {
            value.Kind = TValue::vBool;
            // Evaluated before ElementText, because name is a view into the reader's data and
            // reading on can change what it shows.
            value.Number = name == u"true" ? 1 : 0;
            ElementText();
        } else if (name == u"dict" || name == u"array") {
            value.Kind = TValue::vContainer;
            SkipContainer(iDepth);
        } else {
            // Unknown elements fail the read; they are not skipped.
            Fail(QStringLiteral("Unknown element in the library: %1").arg(name.left(64)));
        }
        return value;
    }

    // Skipped values are still parsed, so a bad number or an unknown element in an unused key
    // fails the read too.
    void SkipValue(int iDepth) { ReadValue(iDepth); }

    void SkipContainer(int iDepth)
    {
        // Depth 64 is still read and 65 fails, which bounds the stack that a nested file can use.
        if (iDepth > cMaxDepth)
            Fail(QStringLiteral("The library is nested too deeply"));
        // A dictionary goes through ReadDict so that its keys and values are checked as pairs even
        // when nobody wants them.
        if (fXml.name() == u"dict") {
            ReadDict(iDepth, [&](const QString&) { SkipValue(iDepth + 1); });
            return;
        }
        // Each SkipValue takes its own end tag, so the first end tag seen here is the array's.
        while (NextTag() == QXmlStreamReader::StartElement)
            SkipValue(iDepth + 1);
    }

    // Calls iValue for every key with the value's start tag current.
    template <class TOnValue>
    void ReadDict(int iDepth, const TOnValue& iValue)
    {
        if (iDepth > cMaxDepth)
            Fail(QStringLiteral("The library is nested too deeply"));
        // iValue must consume its value completely. If it stopped early, an inner tag would be
        // taken for the next key, or an inner end tag for the end of the dictionary.
        while (NextTag() == QXmlStreamReader::StartElement) {
            if (fXml.name() != u"key")
                Fail(QStringLiteral("A value without a key in the library"));
            const QString key = ElementText();
            if (NextTag() != QXmlStreamReader::StartElement)
                Fail(QStringLiteral("A key without a value in the library: %1").arg(key.left(64)));
            iValue(key);
        }
    }

    void ReadTopDict()
    {
        // Depths are counted by hand along this path: the top dictionary is 1, "Tracks" 2, a track
        // 3 and its values 4.
        ReadDict(1, [&](const QString& iKey) {
            if (iKey == u"Tracks") {
                if (fXml.name() != u"dict")
                    Fail(QStringLiteral("\"Tracks\" of the library is no dictionary"));
                // A repeated key replaces the earlier value.
                fLibrary.Tracks.clear();
                // The index holds positions in Tracks, so the two must be emptied together.
                fLibrary.TrackIndex.clear();
                // The outer key of a track is ignored; the "Track ID" inside it counts.
                ReadDict(2, [&](const QString&) { ReadTrack(); });
            } else if (iKey == u"Playlists") {
                if (fXml.name() != u"array")
                    Fail(QStringLiteral("\"Playlists\" of the library is no array"));
                fPlaylists.clear();
                while (NextTag() == QXmlStreamReader::StartElement)
                    ReadPlaylist();
            } else {
                // Other keys of the library are checked and dropped.
                SkipValue(2);
            }
        });
    }

    QString Text(const TValue& iValue) const
    {
        if (iValue.Kind == TValue::vText)
            return iValue.Text;
        // A title written as a number is kept: 1999 becomes "1999". Booleans and containers give
        // an empty string.
        if (iValue.Kind == TValue::vNumber)
            return QString::number(iValue.Number, 'g', QLocale::FloatingPointShortest);
        return {};
    }

    // The number rounded to the nearest integer (halves to even); 0 when
    // it is none; a value outside 32 bits fails the read.
    qint32 Int32(const TValue& iValue, const char* iKey) const
    {
        if (iValue.Kind != TValue::vNumber)
            return 0;
        const double rounded = std::nearbyint(iValue.Number);
        // Checked before the cast, since converting a double outside the target's range is
        // undefined in C++.
        if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<qint32>::min()) ||
            rounded > double(std::numeric_limits<qint32>::max()))
            FailRange(iKey, iValue);
        return qint32(rounded);
    }

    // Truncated towards zero; a value outside 64 bits fails the read.
    qint64 Int64(const TValue& iValue, const char* iKey) const
    {
        if (iValue.Kind != TValue::vNumber)
            return 0;
        const double truncated = std::trunc(iValue.Number);
        // 2^63 is the first double past the range.
        if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
            FailRange(iKey, iValue);
        return qint64(truncated);
    }

    [[noreturn]] void FailRange(const char* iKey, const TValue& iValue) const
    {
        Fail(QStringLiteral("Range check error: \"%1\" %2 in the library")
                 .arg(QLatin1StringView(iKey), QString::number(iValue.Number, 'g', QLocale::FloatingPointShortest)));
    }

    void ReadTrack()
    {
        if (fXml.name() != u"dict")
            Fail(QStringLiteral("An element of \"Tracks\" is no dictionary"));
        enum { kTrackID, kName, kArtist, kAlbum, kDisc, kTrack, kTime, kLocation, kGenre, kCount };
        // The order must match the enum above, as the position of a name is used as the index into
        // values.
        static const char16_t* const cKeys[kCount] = {u"Track ID",     u"Name",       u"Artist",
                                                      u"Album",        u"Disc Number", u"Track Number",
                                                      u"Total Time",   u"Location",   u"Genre"};
        // All start as vNone, so keys missing from a track need no further handling.
        TValue values[kCount];
        ReadDict(3, [&](const QString& iKey) {
            for (int i = 0; i < kCount; ++i)
                if (iKey == QStringView(cKeys[i])) {
                    // A repeated key overwrites the earlier value. The return leaves only the
                    // lambda, and ReadDict goes on with the next key.
                    values[i] = ReadValue(4);
                    return;
                }
            SkipValue(4);
        });
        // Web addresses and tracks without a location are no local files.
        const QString path = LocationToPath(Text(values[kLocation]), fSubstFrom, fSubstTo);
        // Leaves before the numbers are converted, so a number out of range in a track without a
        // local file does not fail the read.
        if (path.isEmpty())
            return;
        TTrack track;
        track.TrackID = Int32(values[kTrackID], "Track ID");
        track.Name = Text(values[kName]);
        track.Artist = Text(values[kArtist]);
        track.Album = Text(values[kAlbum]);
        track.DiscNumber = Int32(values[kDisc], "Disc Number");
        track.TrackNumber = Int32(values[kTrack], "Track Number");
        track.TotalTime = Int64(values[kTime], "Total Time");
        track.Filename = path;
        track.Genre = Text(values[kGenre]);
        // The first track with an ID is kept. Tracks without an ID read as 0, so the second of
        // them is reported as a duplicate.
        if (fLibrary.TrackIndex.contains(track.TrackID)) {
            Warn(QStringLiteral("iTunes: duplicate track ID: %1").arg(track.TrackID));
            return;
        }
        // Inserted before the push, when the size is still the new track's position: 0 for the
        // first.
        fLibrary.TrackIndex.insert(track.TrackID, qsizetype(fLibrary.Tracks.size()));
        fLibrary.Tracks.push_back(std::move(track));
    }

    void ReadPlaylist()
    {
        if (fXml.name() != u"dict")
            Fail(QStringLiteral("An element of \"Playlists\" is no dictionary"));
        TValue id;
        TValue name;
        QList<qint32> items;
        // The keys may come in any order, so the playlist is put together only after its
        // dictionary ends.
        ReadDict(3, [&](const QString& iKey) {
            if (iKey == u"Playlist ID") {
                id = ReadValue(4);
            } else if (iKey == u"Name") {
                name = ReadValue(4);
            } else if (iKey == u"Playlist Items" && fXml.name() == u"array") {
                // A repeated key replaces the entries collected before.
                items.clear();
                while (NextTag() == QXmlStreamReader::StartElement) {
                    // Entries that are no dictionary are skipped, not refused.
                    if (fXml.name() != u"dict") {
                        SkipValue(5);
                        continue;
                    }
                    TValue track;
                    ReadDict(5, [&](const QString& iItemKey) {
                        if (iItemKey == u"Track ID")
                            track = ReadValue(6);
                        else
                            SkipValue(6);
                    });
                    // An entry without a "Track ID" becomes 0, which Finish removes unless a
                    // stored track has that ID.
                    items.append(Int32(track, "Track ID"));
                }
            } else {
                SkipValue(4);
            }
        });
        TPlaylist playlist;
        playlist.PlaylistID = Int32(id, "Playlist ID");
        playlist.Name = Text(name);
        playlist.Tracks = std::move(items);
        // Stored without a check; duplicate IDs and unknown tracks are dealt with in Finish.
        fPlaylists.push_back(std::move(playlist));
    }

    // The playlists keep only entries of stored tracks, whichever came first in the file.
    TLibrary Finish()
    {
        for (TPlaylist& playlist : fPlaylists) {
            // The first playlist with an ID wins, as with tracks.
            if (fLibrary.PlaylistIndex.contains(playlist.PlaylistID)) {
                Warn(QStringLiteral("iTunes: duplicate playlist ID: %1").arg(playlist.PlaylistID));
                continue;
            }
            playlist.Tracks.removeIf([&](qint32 iID) { return !fLibrary.TrackIndex.contains(iID); });
            // The position counts only playlists that were kept: IDs 5, 5 and 8 put 5 at 0 and 8
            // at 1.
            fLibrary.PlaylistIndex.insert(playlist.PlaylistID, qsizetype(fLibrary.Playlists.size()));
            fLibrary.Playlists.push_back(std::move(playlist));
        }
        // A member is not moved implicitly on return. The parser's tables are given away here, so
        // Run serves for one call.
        return std::move(fLibrary);
    }

    void Warn(const QString& iMessage) const
    {
        if (fOptions.Warning)
            fOptions.Warning(iMessage);
    }

    QXmlStreamReader fXml;
    const TReadOptions& fOptions;
    QString fSubstFrom;
    QString fSubstTo;
    TLibrary fLibrary;
    std::vector<TPlaylist> fPlaylists;
};

} // namespace

QString DecodeLocation(QStringView iLocation)
{
    // Escapes are collected as bytes and decoded together at the end, because one character can be
    // spread over several of them: "%C3%A9" is a single letter, U+00E9.
    QByteArray bytes;
    bytes.reserve(iLocation.size() + 16);
    const qsizetype size = iLocation.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = iLocation[i];
        if (c == u'%') {
            const int byte = HexValue(iLocation, i + 1, 2);
            if (byte >= 0) {
                bytes.append(char(byte));
                // Two digits here and the loop's own step for the "%" make up the three characters
                // of the escape.
                i += 2;
                continue;
            }
            // The form "%uXXXX" holds a UTF-16 unit. It cannot be mistaken for the two-digit form,
            // as "u" is no hex digit.
            if (i + 1 < size && (iLocation[i + 1] == u'u' || iLocation[i + 1] == u'U')) {
                const int unit = HexValue(iLocation, i + 2, 4);
                if (unit >= 0) {
                    // Leaves i on the last digit, so a second escape would start at i + 1.
                    i += 5;
                    char32_t codePoint = char32_t(unit);
                    // A character above U+FFFF takes two such escapes: "%uD83D%uDE00" gives
                    // U+1F600. The second is consumed only when it really is the low half;
                    // otherwise it is left for the next round.
                    if (QChar::isHighSurrogate(char32_t(unit)) && i + 2 < size && iLocation[i + 1] == u'%' &&
                        (iLocation[i + 2] == u'u' || iLocation[i + 2] == u'U')) {
                        const int low = HexValue(iLocation, i + 3, 4);
                        if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                            codePoint = QChar::surrogateToUcs4(char16_t(unit), char16_t(low));
                            i += 6;
                        }
                    }
                    // A surrogate without its partner is no character.
                    AppendUtf8(bytes, QChar::isSurrogate(codePoint) ? char32_t(0xFFFD) : codePoint);
                    continue;
                }
            }
        }
        // Every other character as its UTF-8 bytes, so none is cut to its low byte.
        const char16_t unit = c.unicode();
        // A "%" that starts no valid escape arrives here as well and is kept, so "100%" stays as
        // it is.
        if (unit < 0x80) {
            bytes.append(char(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && iLocation[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, iLocation[i + 1].unicode()));
            ++i;
        } else {
            AppendUtf8(bytes, QChar::isSurrogate(unit) ? char32_t(0xFFFD) : char32_t(unit));
        }
    }
    // Bytes that are no UTF-8 become U+FFFD.
    return QString::fromUtf8(bytes);
}

QString LocationToPath(QStringView iLocation, const QString& iSubstFrom, const QString& iSubstTo)
{
    const QString decoded = DecodeLocation(iLocation);
    QStringView rest;
    if (decoded.startsWith(u"file://localhost/"))
        rest = QStringView(decoded).mid(17);
    else if (decoded.startsWith(u"file://"))
        rest = QStringView(decoded).mid(7);
    else
        return {};
    // Composes letters and separate accents, so "e" followed by U+0301 becomes U+00E9. This
    // precedes the substitution, which therefore compares with the composed form.
    QString path = rest.toString().normalized(QString::NormalizationForm_C);
    if (path.isEmpty())
        return {};
    // From "C:/Music" to "D:/Audio" turns "C:/Music/a.mp3" into "D:/Audio/a.mp3". The match is a
    // case-sensitive text prefix and does not stop at folder borders. An empty prefix has to be
    // excluded, since every path starts with it and would get iSubstTo put in front.
    if (!iSubstFrom.isEmpty() && path.startsWith(iSubstFrom))
        path = iSubstTo + path.mid(iSubstFrom.size());
    return path;
}

TLibrary ReadLibrary(QIODevice& iInput, const TReadOptions& iOptions)
{
    // Declared outside the try block so that the handler can still ask it whether the limit was
    // hit.
    TBoundedDevice bounded(iInput, iOptions.MaxBytes);
    try {
        return TParser(bounded, iOptions).Run();
    } catch (const EITunesLibraryError&) {
        // Input cut off at the limit looks like broken XML to the parser, so its message is
        // replaced by one that names the limit. Other failures pass through unchanged.
        if (bounded.Exceeded())
            throw EITunesLibraryError(
                QStringLiteral("The library is larger than %1 bytes, the limit of the setting").arg(iOptions.MaxBytes));
        throw;
    }
}

TLibrary ReadLibraryFile(const QString& iFilename, const TReadOptions& iOptions)
{
    const QFileInfo info(iFilename);
    // Also refuses folders and an empty name.
    if (!info.isFile())
        throw EITunesLibraryError(QStringLiteral("Cannot open file \"%1\": no such file").arg(iFilename));
    // Refuses a large file before any of it is read. The bounded device in ReadLibrary still
    // applies if the file grows after this check.
    if (info.size() > iOptions.MaxBytes)
        throw EITunesLibraryError(QStringLiteral("The library \"%1\" is larger than %2 bytes, the limit of the setting")
                                      .arg(iFilename)
                                      .arg(iOptions.MaxBytes));
    QFile file(iFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EITunesLibraryError(QStringLiteral("Cannot open file \"%1\": %2").arg(iFilename, file.errorString()));
    return ReadLibrary(file, iOptions);
}

} // namespace iTunesDatabase
