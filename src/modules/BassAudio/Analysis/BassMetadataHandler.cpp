/*
 * Fills a playlist item with title, artist, comment, attributes, gain, duration and cue points
 * taken from sidecar files and from the tags inside an audio file, and writes such data back as a
 * sidecar or an ID3v2 frame. The item must be set first; the audio file is then opened once, on
 * the first read that needs it, and a collector chosen by codec and container parses its tags into
 * shared fields. The readers receive the sets of parts and cues still wanted and remove what they
 * have handled, so a source read earlier takes precedence over a later one. The readers that take
 * these sets hold the lock while they run, and the helpers below them rely on that and take none
 * themselves.
 */
#include "modules/BassAudio/Analysis/BassMetadataHandler.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PathTools.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Items/KMDContent.h"
#include "Playlist/Items/KMDFile.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"
#include "modules/BassAudio/Analysis/FileDataTagStream.h"
#include "modules/BassAudio/Analysis/ForeignSidecars.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>

KV_DEFINE_CLASS(TBassMetadataHandler, [](TClassInfoBuilder<TBassMetadataHandler>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassMetadataHandler")));
    b.Implements<IMetadataHandler>();
})

namespace {

// Attribute names pass through here too, so with a translation installed an attribute is stored
// under its translated name.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The custom tag's description, as written; read in any case.
const QString cCustomTagName = QStringLiteral("Kestrova");
// The sidecar's serialisation filter: no file names, no database link.
constexpr quint32 cSidecarFilter = 144;
// Files re-tagged in memory are at most this large.
constexpr qint64 cMaxRetagFileSize = 1024LL * 1024 * 1024;

// The argument true asks TagLib for UTF-8, which is what fromStdString expects. Without it TagLib
// would hand out Latin-1 bytes and characters outside ASCII would be garbled.
QString FromTag(const TagLib::String& iText)
{
    return QString::fromStdString(iText.to8Bit(true));
}

// The encoding has to be named, because TagLib takes a plain std::string as Latin-1 by default.
TagLib::String ToTag(const QString& iText)
{
    return TagLib::String(iText.toStdString(), TagLib::String::UTF8);
}

QStringList FromTagList(const TagLib::StringList& iList)
{
    QStringList result;
    for (const TagLib::String& entry : iList)
        result.append(FromTag(entry));
    return result;
}

// Milliseconds as an integer text (0 otherwise) in seconds.
double MsToSeconds(const QString& iText)
{
    // "15300" gives 15.3. Text such as "12.5" or an empty string fails the integer conversion and
    // gives 0.0, which several callers treat as an absent value. A negative number is passed on as
    // it is.
    bool ok = false;
    const qint64 ms = iText.trimmed().toLongLong(&ok);
    return ok ? double(ms) / 1000.0 : 0.0;
}

// Accepts a comma or a point as decimal separator. Text that is no number, and infinities or NaN,
// become 0.0, so no such value can reach a cue position.
double NumberAnySep(const QString& iText)
{
    double value = 0.0;
    return TryStrToFloatAnySep(iText.trimmed(), value) && std::isfinite(value) ? value : 0.0;
}

// Frames returns a reference, so the empty result must outlive the call; the static list provides
// that.
const TagLib::ID3v2::FrameList& NoFrames()
{
    static const TagLib::ID3v2::FrameList empty;
    return empty;
}

// The reference leads into the tag's own map and holds only while the tag lives and its frames
// stay unchanged. Code that removes frames while looping must work on a copy, as WriteCustomTag
// does.
const TagLib::ID3v2::FrameList& Frames(TagLib::ID3v2::Tag* iTag, const char* iID)
{
    const auto& map = iTag->frameListMap();
    const auto it = map.find(iID);
    return it == map.end() ? NoFrames() : it->second;
}

// Takes the first frame with this ID. A missing frame gives an empty string, which the attribute
// helpers skip.
QString FrameText(TagLib::ID3v2::Tag* iTag, const char* iID)
{
    const TagLib::ID3v2::FrameList& frames = Frames(iTag, iID);
    return frames.isEmpty() ? QString() : FromTag(frames.front()->toString());
}

// Keeps the separate values of a text frame apart, where toString would run them together. Only
// the first frame is used; if it is not a text frame, its text becomes the single entry.
QStringList FrameEntries(TagLib::ID3v2::Tag* iTag, const char* iID)
{
    const TagLib::ID3v2::FrameList& frames = Frames(iTag, iID);
    if (frames.isEmpty())
        return {};
    if (const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front()))
        return FromTagList(text->fieldList());
    return {FromTag(frames.front()->toString())};
}

// One TXXX frame: its description and its values joined by a slash.
struct TUserText
{
    QString Description;
    QString Value;
};

QList<TUserText> UserTexts(TagLib::ID3v2::Tag* iTag)
{
    QList<TUserText> result;
    for (const TagLib::ID3v2::Frame* frame : Frames(iTag, "TXXX")) {
        const auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        if (!user)
            continue;
        // TagLib puts the description at index 0 of the field list, so the values start at index
        // 1. A frame with the fields "Mood", "calm", "slow" yields the description "Mood" and the
        // value "calm/slow".
        const TagLib::StringList fields = user->fieldList();
        QStringList values;
        for (unsigned i = 1; i < fields.size(); ++i)
            values.append(FromTag(fields[i]));
        result.append({FromTag(user->description()), values.join(QStringLiteral("/"))});
    }
    return result;
}

// "(17)", "17" and "(17)Rock" name ID3v1 genres.
QString GenreText(const QString& iEntry)
{
    // "(17)Rock" yields the number 17 and the rest "Rock", and the rest wins. "(17)" and "17" have
    // no rest and are looked up in the ID3v1 table, which also gives "Rock".
    static const QRegularExpression reference(QStringLiteral("^\\((\\d+)\\)(.*)$"));
    const QRegularExpressionMatch match = reference.match(iEntry);
    bool ok = false;
    int number = -1;
    QString rest;
    if (match.hasMatch()) {
        number = match.captured(1).toInt(&ok);
        rest = match.captured(2);
    } else {
        number = iEntry.toInt(&ok);
    }
    // Ordinary text such as "Ambient" is no number and is returned unchanged, as is a number too
    // large for an int.
    if (!ok)
        return iEntry;
    if (!rest.isEmpty())
        return rest;
    // A number beyond the genre table has an empty name; the entry is then kept as written instead
    // of being lost.
    const QString name = FromTag(TagLib::ID3v1::genre(number));
    return name.isEmpty() ? iEntry : name;
}

// Maps the 0 to 255 scale of a POPM frame to one to five: 1 to 31 is "1", 32 to 95 "2", 96 to 159
// "3", 160 to 223 "4" and above that "5". A rating of 128 thus gives "3". Zero means unrated and
// gives an empty string, so no attribute is set.
QString RatingOf(int iPopularimeterRating)
{
    if (iPopularimeterRating <= 0)
        return {};
    if (iPopularimeterRating <= 31)
        return QStringLiteral("1");
    if (iPopularimeterRating <= 95)
        return QStringLiteral("2");
    if (iPopularimeterRating <= 159)
        return QStringLiteral("3");
    if (iPopularimeterRating <= 223)
        return QStringLiteral("4");
    return QStringLiteral("5");
}

// The name the audio library gives an MP4 atom in its tag lines.
QString MP4Name(const QString& iAtom)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("\u00A9nam"), QStringLiteral("Title")},  {QStringLiteral("\u00A9ART"), QStringLiteral("Artist")},
        {QStringLiteral("\u00A9alb"), QStringLiteral("Album")},  {QStringLiteral("disk"), QStringLiteral("Disc")},
        {QStringLiteral("trkn"), QStringLiteral("Track")},       {QStringLiteral("\u00A9cmt"), QStringLiteral("Comment")},
        {QStringLiteral("\u00A9gen"), QStringLiteral("Genre")},  {QStringLiteral("gnre"), QStringLiteral("Genre")},
        {QStringLiteral("cprt"), QStringLiteral("Copyright")},   {QStringLiteral("tmpo"), QStringLiteral("Tempo")},
        {QStringLiteral("rate"), QStringLiteral("Rate")},        {QStringLiteral("\u00A9day"), QStringLiteral("Date")},
        {QStringLiteral("aART"), QStringLiteral("Album Artist")}, {QStringLiteral("\u00A9wrt"), QStringLiteral("Composer")}};
    // Free-form atoms have the shape "----:mean:name". Taking everything from the third section on
    // turns "----:mean:ISRC" into "ISRC" and keeps further colons that belong to the name.
    // ReplayGain values stored this way are then found by their plain names.
    if (iAtom.startsWith(QStringLiteral("----:")))
        return iAtom.section(u':', 2);
    // An atom without an entry keeps its own name, so it can still be asked for through
    // GetTagData.
    return names.value(iAtom, iAtom);
}

// "2019" gives the year alone; "2019-05-01" the year and the whole date.
void SplitYearAndDate(const QString& iValue, QString& oYear, QString& oDate, bool iAnywhere)
{
    // An output that finds no value is left untouched, so callers pass in empty strings. With
    // iAnywhere "01.05.2019" gives the year 2019 and the whole text as date; without it the year
    // must come first, and the same text sets the date alone.
    static const QRegularExpression exact(QStringLiteral("^\\d{4}$"));
    static const QRegularExpression leading(QStringLiteral("^(\\d{4})"));
    static const QRegularExpression anywhere(QStringLiteral("(\\d{4})"));
    if (exact.match(iValue).hasMatch()) {
        oYear = iValue;
        return;
    }
    const QRegularExpressionMatch match = (iAnywhere ? anywhere : leading).match(iValue);
    if (match.hasMatch())
        oYear = match.captured(1);
    oDate = iValue;
}

// The key of a source's value in the enumeration tables, without needing them.
QString MetadataSourceKey(TMetadataSource iSource)
{
    switch (iSource) {
    case msILikeMusic:
        return QStringLiteral("ILikeMusic");
    }
    return QString();
}

// The configured additions to the other systems' XML forms.
TSidecarMappings SidecarMappings(IConfiguration* iConfig)
{
    TSidecarMappings mappings;
    // Without a configuration there are no extra fields, and ILikeMusicTarget stays as the struct
    // constructs it.
    if (!iConfig)
        return mappings;
    if (const TRef<IConfigValues> fields =
            iConfig->ReadSectionValues(QStringLiteral("Kestrova"), QStringLiteral("OpenRadioImport"))) {
        // The entries are appended in the order of the section, as pairs of name and value.
        for (int i = 0; i < fields->GetCount(); ++i)
            mappings.OpenRadioFields.append({fields->GetName(i), fields->GetValueFromIndex(i)});
    }
    const TRef<IConfigValues> iLikeMusic =
        iConfig->ReadSectionValues(QStringLiteral("metadata"), MetadataSourceKey(msILikeMusic));
    // Automatic mapping counts as on when the section is missing or has no "_auto" entry.
    const bool automatic = !iLikeMusic || iLikeMusic->ReadOnOff(QStringLiteral("_auto"), true);
    // The captures are by value because the function object is used after this function has
    // returned. A configured field gives its configured target. One that is not configured gives
    // iDefault in automatic mode and an empty string otherwise.
    mappings.ILikeMusicTarget = [iLikeMusic, automatic](const QString& iField, const QString& iDefault) {
        const QString fallback = automatic ? iDefault : QString();
        return iLikeMusic ? iLikeMusic->ReadString(iField, fallback) : fallback;
    };
    return mappings;
}

// The fields of a Vorbis comment block (Ogg Vorbis, FLAC), each value a line.
TTagLines XiphLines(const TagLib::Ogg::XiphComment* iComment)
{
    TTagLines lines;
    if (!iComment)
        return lines;
    // A field that occurs several times gives several lines of the same name, in their stored
    // order. TagValue later returns the first of them, while ReplayGainOf lets the last one count.
    for (const auto& [name, values] : iComment->fieldListMap()) {
        for (const TagLib::String& value : values)
            lines.append({FromTag(name), FromTag(value)});
    }
    return lines;
}

TTagLines APELines(const TagLib::APE::Tag& iTag)
{
    TTagLines lines;
    // The map is keyed by upper-case names, so the name comes from the item, which keeps the
    // spelling of the file.
    for (const auto& [name, item] : iTag.itemListMap())
        lines.append({FromTag(item.key()), FromTag(item.toString())});
    return lines;
}

// MP4 atoms by their names; the cover is the picture, not a line.
TTagLines MP4Lines(const TagLib::MP4::Tag& iTag)
{
    TTagLines lines;
    const TagLib::MP4::ItemMap items = iTag.itemMap();
    for (const auto& [atom, item] : items) {
        const QString name = MP4Name(FromTag(atom));
        if (atom == "covr")
            continue;
        // These atoms hold a number and a total. Track 3 of 12 becomes "3/12"; with a total of
        // zero it is just "3".
        if (atom == "trkn" || atom == "disk") {
            const TagLib::MP4::Item::IntPair pair = item.toIntPair();
            lines.append({name, pair.second > 0 ? QStringLiteral("%1/%2").arg(pair.first).arg(pair.second)
                                                : QString::number(pair.first)});
        } else if (atom == "tmpo" || atom == "rate") {
            // Tempo and rating are stored as integers and have no string form to read, so they are
            // converted here.
            lines.append({name, QString::number(item.toInt())});
        } else {
            // A text atom can hold several strings, and each becomes a line of its own. An item
            // that holds no strings adds nothing.
            for (const QString& value : FromTagList(item.toStringList()))
                lines.append({name, value});
        }
    }
    return lines;
}

// Title and author first, as Windows Media names them, then every attribute.
TTagLines ASFLines(const TagLib::ASF::Tag& iTag)
{
    // TagLib keeps title and artist apart from the attribute list, so the loop over the attributes
    // would not deliver them. Empty ones are left out, which lets a file without any tags end up
    // with no lines at all.
    TTagLines lines;
    if (!iTag.title().isEmpty())
        lines.append({QStringLiteral("Title"), FromTag(iTag.title())});
    if (!iTag.artist().isEmpty())
        lines.append({QStringLiteral("Author"), FromTag(iTag.artist())});
    for (const auto& [name, attributes] : iTag.attributeListMap()) {
        for (const TagLib::ASF::Attribute& attribute : attributes)
            lines.append({FromTag(name), FromTag(attribute.toString())});
    }
    return lines;
}

// The bytes are copied with an explicit size: image data contains zero bytes, and the copy must
// not depend on the TagLib file that owns the picture.
void CopyPicture(const TagLib::FLAC::Picture& iPicture, QString& oMimeType, QByteArray& oData)
{
    oMimeType = FromTag(iPicture.mimeType());
    oData = QByteArray(iPicture.data().data(), qsizetype(iPicture.data().size()));
}

} // namespace

// ---- ReplayGain ----

std::optional<double> ParseReplayGainValue(const QString& iText)
{
    // Separates a trailing "dB", in any case and with or without a space, from the number. "-6,54
    // dB" yields "-6,54", and after the comma is replaced -6.54.
    static const QRegularExpression pattern(QStringLiteral("^(.*\\d)(\\s*dB)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = iText.trimmed();
    const QRegularExpressionMatch match = pattern.match(trimmed);
    const QString number = match.hasMatch() ? match.captured(1).trimmed() : trimmed;
    double value = 0.0;
    QString normalised = number;
    normalised.replace(u',', u'.');
    bool ok = false;
    value = normalised.toDouble(&ok);
    // The pattern only cuts off the unit, so this check is what rejects text such as "abc1". The
    // empty result lets the caller tell an unreadable value from a gain of 0 dB.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> ReplayGainOf(const TTagLines& iLines, TFileImportOptions iOptions)
{
    std::optional<double> trackGain;
    std::optional<double> albumGain;
    std::optional<double> trackPeak;
    // If a name occurs more than once, the last line decides, and an unreadable last line clears
    // an earlier value.
    for (const auto& [name, value] : iLines) {
        const QString key = name.toUpper();
        if (key == QLatin1String("REPLAYGAIN_TRACK_GAIN"))
            trackGain = ParseReplayGainValue(value);
        else if (key == QLatin1String("REPLAYGAIN_ALBUM_GAIN"))
            albumGain = ParseReplayGainValue(value);
        else if (key == QLatin1String("REPLAYGAIN_TRACK_PEAK"))
            trackPeak = ParseReplayGainValue(value);
    }
    // The options choose either album or track gain, and there is no fallback from one to the
    // other. A file that has only the other one counts as having no gain.
    std::optional<double> gain;
    if (iOptions.Contains(fioReplayGainAlbum))
        gain = albumGain;
    else
        gain = trackGain;
    if (!gain)
        return std::nullopt;
    // A peak of zero or below names no limit.
    if (iOptions.Contains(fioReplayGainPreventClipping) && trackPeak && *trackPeak > 0.0) {
        // The highest gain that keeps the peak at full scale is 20 * log10(1 / peak). A peak of
        // 1.25 gives about -1.94 dB, so a gain of +3 dB is lowered to that. A peak of 0.5 allows
        // about +6.02 dB, and +3 dB stays.
        const float quotient = float(1.0 / *trackPeak);
        // A huge peak makes the quotient zero in single precision. The fixed -200 dB then takes
        // the place of the logarithm of zero, which would be minus infinity.
        const double limit = quotient == 0.0f ? -200.0 : 20.0 * std::log10(double(quotient));
        gain = std::min(*gain, limit);
    }
    return gain;
}

// ---- TBassMetadataHandler ----

TBassMetadataHandler::TBassMetadataHandler(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
    // The options are read once here, so a later change in the factory does not affect this
    // handler.
    if (IFactory* factory = iInstance->GetFactory())
        fFileImportOptions = factory->GetFileImportOptions();
}

TBassMetadataHandler::~TBassMetadataHandler()
{
    // The tags belong to the file, which reads through the stream.
    fTagFile.reset();
    fTagStream.reset();
    fStream.reset();
}

// To be called once, before the first read or write. The assertion catches a second call in debug
// builds only.
void TBassMetadataHandler::SetItem(IFilePlaylistItem* iItem)
{
    Q_ASSERT(!fItem);
    fItem = TRef<IFilePlaylistItem>(iItem);
}

// These are the kinds whose main tag is ID3v2. The answer selects the collector in CollectTags and
// the picture source in ReadAlbumArt, so both must keep using the same test.
bool TBassMetadataHandler::IsMPEGOrAIFF() const
{
    return fCodec == QLatin1String("mp3") || fCodec == QLatin1String("mp2") || fCodec == QLatin1String("mp1") ||
           fContainer == QLatin1String("aiff");
}

void TBassMetadataHandler::OpenAudioFile()
{
    // The first attempt settles the state for good. A file that could not be opened is not tried
    // again, and the readers then return without touching the item or the wanted sets.
    if (fState != hsUninitialized)
        return;
    if (!fItem)
        throw EAssertionFailed(QStringLiteral("Metadata handler has no item"));
    try {
        fFileData = fItem->CreateFileData(apImport);
        fStream = std::make_unique<TBassDecodeStream>(fFileData.Get(), false, QStringLiteral("BASS_StreamCreateFileUser"));
    } catch (const std::exception&) {
        fStream.reset();
        fState = hsError;
        return;
    }
    // The state is set before the tags are collected. A damaged tag therefore does not cost the
    // file its duration, which comes from the decoder alone.
    fState = hsOK;
    fContainer = fStream->Container();
    fCodec = fStream->Codec();
    // The lower bound keeps a negative length, as reported for a stream whose length cannot be
    // determined, out of fDuration.
    fDuration = qMax(0.0, fStream->Seconds(fStream->Length()));
    try {
        CollectTags();
    } catch (const std::exception&) {
        // Tags that cannot be read leave the ones already collected.
    }
}

void TBassMetadataHandler::CollectTags()
{
    // Each TagLib file created by the collectors reads through this stream without owning it, so
    // the stream must exist first and outlive fTagFile.
    fTagStream = std::make_unique<TFileDataTagStream>(fFileData, fItem->GetFilename());
    // The order of the tests matters. The codec is checked before the wav container, so MP3 audio
    // in a wav file goes to the MPEG collector and its RIFF blocks are not read. FLAC inside Ogg
    // fails the Vorbis test and is handled by the FLAC collector. A kind that matches no branch
    // has no tags.
    if (IsMPEGOrAIFF())
        CollectMPEGOrAIFFTags();
    else if (fCodec == QLatin1String("vorbis") && fContainer == QLatin1String("ogg"))
        CollectOggVorbisTags();
    else if (fCodec == QLatin1String("flac"))
        CollectFLACTags();
    else if (fCodec == QLatin1String("aac") || fCodec == QLatin1String("alac") ||
             fContainer.contains(QLatin1String("mp4")))
        CollectMP4Tags();
    else if (fContainer == QLatin1String("asf"))
        CollectASFTags();
    else if (fContainer == QLatin1String("wav"))
        CollectRiffTags();
}

// The type is recorded only together with at least one line, so a reader that finds the type set
// can count on fTagData having content.
void TBassMetadataHandler::AddTagLines(TTagDataType iType, const TTagLines& iLines)
{
    if (iLines.isEmpty())
        return;
    fTagData += iLines;
    fTagDataTypes.Include(iType);
}

void TBassMetadataHandler::CollectMPEGOrAIFFTags()
{
    if (fContainer == QLatin1String("aiff")) {
        // The false argument turns off TagLib's own analysis of the audio, which is not needed
        // because codec and duration come from the decoding stream.
        auto file = std::make_unique<TagLib::RIFF::AIFF::File>(fTagStream.get(), false);
        // The tag pointer refers to an object owned by the file. It stays valid when the
        // unique_ptr moves into fTagFile, and ends with that object.
        if (file->isValid() && file->hasID3v2Tag())
            fTagDataID3v2 = file->tag();
        fTagFile = std::move(file);
    } else {
        auto file = std::make_unique<TagLib::MPEG::File>(fTagStream.get(), TagLib::ID3v2::FrameFactory::instance(),
                                                         false);
        if (file->isValid()) {
            if (file->hasID3v1Tag())
                fTagDataID3v1 = file->ID3v1Tag();
            if (file->hasID3v2Tag())
                fTagDataID3v2 = file->ID3v2Tag();
            // APE items are copied into the shared lines, while both ID3 tags are kept as pointers
            // into the file and read later.
            if (file->hasAPETag())
                AddTagLines(tdtAPE, APELines(*file->APETag()));
        }
        fTagFile = std::move(file);
    }
    if (fTagDataID3v1)
        fTagDataTypes.Include(tdtID3v1);
    if (fTagDataID3v2)
        fTagDataTypes.Include(tdtID3v2);
    // The two broadcast formats are searched in the raw bytes, independently of TagLib, so they
    // are found even when the file has no valid ID3 tag.
    const TByteSource source = fTagStream->Source();
    if ((fTagDataDigas = ReadDigasHeader(source))) {
        // Gives the seconds per frame, used later to turn frame numbers into positions. A file of
        // 240 s with 10000 frames gives 0.024 s. A frame count of zero gives 0.0 instead of a
        // division by zero.
        fTagDataDigasFrameLength = fTagDataDigas->FrameCount > 0 ? fDuration / double(fTagDataDigas->FrameCount) : 0.0;
        fTagDataTypes.Include(tdtDigas);
    }
    if ((fTagDataRadiohead = ReadRadiohostTrailer(source)))
        fTagDataTypes.Include(tdtRadiohost);
}

void TBassMetadataHandler::CollectOggVorbisTags()
{
    auto file = std::make_unique<TagLib::Ogg::Vorbis::File>(fTagStream.get(), false);
    if (file->isValid()) {
        AddTagLines(tdtOgg, XiphLines(file->tag()));
        // Only the first picture is kept, whatever its type. ReadAlbumArt returns this copy.
        if (file->tag() && !file->tag()->pictureList().isEmpty())
            CopyPicture(*file->tag()->pictureList().front(), fPictureMimeType, fPicture);
    }
    fTagFile = std::move(file);
}

void TBassMetadataHandler::CollectFLACTags()
{
    // Ogg FLAC needs a different TagLib class from plain FLAC, although both deliver a Vorbis
    // comment and pictures.
    if (fContainer == QLatin1String("ogg")) {
        auto file = std::make_unique<TagLib::Ogg::FLAC::File>(fTagStream.get(), false);
        if (file->isValid()) {
            AddTagLines(tdtOgg, XiphLines(file->tag()));
            if (file->tag() && !file->tag()->pictureList().isEmpty())
                CopyPicture(*file->tag()->pictureList().front(), fPictureMimeType, fPicture);
        }
        fTagFile = std::move(file);
        return;
    }
    auto file =
        std::make_unique<TagLib::FLAC::File>(fTagStream.get(), TagLib::ID3v2::FrameFactory::instance(), false);
    if (file->isValid()) {
        // The false argument means that no comment block is created when the file has none. The
        // result is then null, which XiphLines turns into no lines.
        AddTagLines(tdtOgg, XiphLines(file->xiphComment(false)));
        const TagLib::List<TagLib::FLAC::Picture*> pictures = file->pictureList();
        if (!pictures.isEmpty())
            CopyPicture(*pictures.front(), fPictureMimeType, fPicture);
    }
    fTagFile = std::move(file);
}

void TBassMetadataHandler::CollectMP4Tags()
{
    // The cover is not collected here; ReadAlbumArt reads it from the file when it is asked for.
    auto file = std::make_unique<TagLib::MP4::File>(fTagStream.get(), false);
    if (file->isValid() && file->tag())
        AddTagLines(tdtMP4, MP4Lines(*file->tag()));
    fTagFile = std::move(file);
}

void TBassMetadataHandler::CollectASFTags()
{
    auto file = std::make_unique<TagLib::ASF::File>(fTagStream.get(), false);
    if (file->isValid() && file->tag())
        AddTagLines(tdtWMA, ASFLines(*file->tag()));
    fTagFile = std::move(file);
}

void TBassMetadataHandler::CollectRiffTags()
{
    fRiff = ReadRiffBlocks(fTagStream->Source());
    if (fRiff.HasInfo) {
        // Here the type follows the presence of the INFO block and not the number of its entries,
        // so ReadRiffTags also runs for an empty block. The DISP and bext data stay in fRiff until
        // ReadNativeTagsEx needs them.
        fTagDataTypes.Include(tdtRiffInfo);
        for (const auto& [id, text] : fRiff.Info)
            fTagData.append({id, text});
    }
    if (!fRiff.Disp.isEmpty())
        fTagDataTypes.Include(tdtRiffDisp);
    if (!fRiff.Bext.isEmpty())
        fTagDataTypes.Include(tdtBEXT);
}

// ---- reading ----

bool TBassMetadataHandler::LoadItemXML(const QByteArray& iXML)
{
    // The XML may carry another file name or none, so the item's own name is saved here. It is put
    // back after a failure too, because loading can stop when part of the item has already been
    // overwritten.
    const QString filename = fItem->GetFilename();
    bool loaded = false;
    try {
        const TKMDContent content = ParseKMDContent(iXML, KMDReadSettings(Instance()).IgnoreActions);
        fItem->LoadFromXML(content.Element.Get());
        loaded = true;
    } catch (const std::exception&) {
    }
    fItem->SetFilename(filename);
    return loaded;
}

void TBassMetadataHandler::ReadKMDEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues)
{
    const std::lock_guard lock(fLock);
    if (ioWantedParts.IsEmpty() && ioWantedCues.IsEmpty())
        return;
    if (!fItem)
        throw EAssertionFailed(QStringLiteral("Metadata handler has no item"));
    // Sidecars are looked for beside local files only. For other names the wanted sets stay as
    // they are, and the caller can go on to the next source.
    if (ClassifyFileName(fItem->GetFilename()) != fnkLocal)
        return;
    IFactory* factory = Instance()->GetFactory();
    TKMDReadSettings settings = KMDReadSettings(Instance());
    // The audio file is opened only if the KMD reader asks for the duration. The function runs
    // while fLock is held, which fits because OpenAudioFile takes no lock of its own.
    settings.FileDuration = [this] {
        OpenAudioFile();
        return fDuration;
    };
    // An existing KMD file rules out the sidecars of other systems even when it cannot be read. In
    // that case the wanted sets are kept, so the tags in the audio file can still fill them.
    if (!FindKMDFile(factory->GetKMDFolder(), fItem->GetFilename()).isEmpty()) {
        if (ReadKMDFile(Instance(), fItem.Get(), factory->GetKMDFolder(), settings)) {
            ioWantedParts = {};
            ioWantedCues = {};
        }
        return;
    }
    ReadForeignSidecar(ioWantedParts, ioWantedCues);
}

void TBassMetadataHandler::ApplySidecarFields(const TSidecarFields& iFields, TMetadataParts& ioParts,
                                              TCuePositionTypes& ioCues)
{
    // A field that the sidecar did not supply is unset and leaves the item's value alone. This
    // differs from a supplied empty text, which replaces it.
    if (iFields.Title)
        fItem->SetTitle(*iFields.Title);
    if (iFields.Artist)
        fItem->SetArtist(*iFields.Artist);
    if (iFields.Comment)
        fItem->SetComment(*iFields.Comment);
    if (iFields.EndType)
        fItem->SetEndType(*iFields.EndType);
    if (iFields.ExternalID)
        fItem->SetExternalID(*iFields.ExternalID);
    if (iFields.ItemType)
        fItem->SetItemType(*iFields.ItemType);
    if (iFields.Duration)
        fItem->SetDuration(*iFields.Duration);
    if (iFields.Amplification)
        fItem->SetAmplification(*iFields.Amplification);
    for (const auto& [type, seconds] : iFields.Cues)
        fItem->SetCuePosition(type, seconds);
    for (const auto& [name, value] : iFields.Attributes)
        SetAttributeValue(name, value);
    // Removes from the wanted parts those the sidecar has settled. With 0b111 wanted and 0b011
    // cleared, 0b100 remains; clearing a part that was not wanted has no effect.
    ioParts = TMetadataParts::FromMask(ioParts.Mask() & ~iFields.ClearedParts.Mask());
    if (iFields.ClearAllCues)
        ioCues = {};
}

void TBassMetadataHandler::ReadForeignSidecar(TMetadataParts& ioParts, TCuePositionTypes& ioCues)
{
    const QString filename = fItem->GetFilename();
    const QFileInfo info(filename);
    // Only the last suffix is dropped: "/music/a.b.mp3" gives the stem "/music/a.b" and so
    // "/music/a.b.DBE". The pfmd file is different, as its suffix is appended to the full name:
    // "/music/a.b.mp3.pfmd".
    const QString stem = info.path() + u'/' + info.completeBaseName();
    // The other systems' files are small; anything larger is not theirs.
    constexpr qint64 cMaxSidecarSize = 4 * 1024 * 1024;
    const auto existing = [](const QString& iPath) { return QFileInfo(iPath).isFile(); };
    // A reader that fails keeps what it set; the sets stay as they were.
    try {
        // The first file that exists decides, in the order DBE, XML, pfmd, TXT. If it turns out to
        // be unreadable, the next kind is not tried.
        if (const QString dbe = stem + QStringLiteral(".DBE"); existing(dbe)) {
            ApplySidecarFields(ReadDBESidecar(ReadFileBytes(dbe, cMaxSidecarSize), fDuration), ioParts, ioCues);
        } else if (const QString xml = stem + QStringLiteral(".XML"); existing(xml)) {
            // A result without a value means that the XML was not recognised. The item and the
            // wanted sets are then left unchanged.
            if (const std::optional<TSidecarFields> fields =
                    ReadXMLSidecar(ReadFileBytes(xml, cMaxSidecarSize), SidecarMappings(Instance()->GetConfig())))
                ApplySidecarFields(*fields, ioParts, ioCues);
        } else if (const QString pfmd = filename + QStringLiteral(".pfmd"); existing(pfmd)) {
            ApplySidecarFields(ReadPfmdSidecar(ReadFileBytes(pfmd, cMaxSidecarSize)), ioParts, ioCues);
        } else if (const QString text = stem + QStringLiteral(".TXT"); existing(text)) {
            // A text file alone does not show its format, so the import options must name it. With
            // neither option set the file is ignored, and with both set the Ukimedia form is used.
            if (fFileImportOptions.Contains(fioUkimediaText)) {
                if (const auto fields = ReadUkimediaText(ReadFileBytes(text, cMaxSidecarSize), ioParts.Contains(mpGeneral)))
                    ApplySidecarFields(*fields, ioParts, ioCues);
            } else if (fFileImportOptions.Contains(fioZenonText)) {
                if (const auto fields = ReadZenonText(ReadFileBytes(text, cMaxSidecarSize), ioParts.Contains(mpGeneral)))
                    ApplySidecarFields(*fields, ioParts, ioCues);
            }
        }
    } catch (const std::exception&) {
    }
}

void TBassMetadataHandler::ReadCustomTagEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues)
{
    const std::lock_guard lock(fLock);
    if (ioWantedParts.IsEmpty() && ioWantedCues.IsEmpty())
        return;
    OpenAudioFile();
    if (fState != hsOK || !fTagDataID3v2)
        return;
    // If several frames carry the name, each one is loaded in turn and the values of a later one
    // replace those before it.
    for (const TUserText& text : UserTexts(fTagDataID3v2)) {
        if (text.Description.toUpper() != cCustomTagName.toUpper())
            continue;
        QString value = text.Value;
        // The text has already been decoded and is passed on as UTF-8, so an encoding named in the
        // XML declaration might no longer match the bytes. The declaration is therefore cut off.
        // If its end is missing, nothing is left to load.
        if (value.startsWith(QLatin1String("<?"))) {
            const qsizetype end = value.indexOf(QLatin1String("?>"));
            value = end < 0 ? QString() : value.mid(end + 2);
        }
        if (LoadItemXML(value.toUtf8())) {
            ioWantedParts = {};
            ioWantedCues = {};
        }
    }
}

void TBassMetadataHandler::ReadDurationEx(TMetadataParts& ioWantedParts, TCuePositionTypes&)
{
    const std::lock_guard lock(fLock);
    // This is tested before the file is opened, so a caller that does not want the duration does
    // not pay for opening it.
    if (!ioWantedParts.Contains(mpDuration))
        return;
    OpenAudioFile();
    if (fState != hsOK)
        return;
    fItem->SetDuration(fDuration);
    ioWantedParts.Exclude(mpDuration);
}

// Asks for everything by setting all eight bits of the parts and all seventeen of the cues. The
// reduced sets are dropped afterwards, so the caller does not learn what was found. The three
// methods below work the same way.
void TBassMetadataHandler::ReadKMD()
{
    TMetadataParts parts = TMetadataParts::FromMask(0xFF);
    TCuePositionTypes cues = TCuePositionTypes::FromMask(0x1FFFF);
    ReadKMDEx(parts, cues);
}

void TBassMetadataHandler::ReadDuration()
{
    TMetadataParts parts = TMetadataParts::FromMask(0xFF);
    TCuePositionTypes cues = TCuePositionTypes::FromMask(0x1FFFF);
    ReadDurationEx(parts, cues);
}

void TBassMetadataHandler::ReadCustomTag()
{
    TMetadataParts parts = TMetadataParts::FromMask(0xFF);
    TCuePositionTypes cues = TCuePositionTypes::FromMask(0x1FFFF);
    ReadCustomTagEx(parts, cues);
}

void TBassMetadataHandler::ReadNativeTags()
{
    TMetadataParts parts = TMetadataParts::FromMask(0xFF);
    TCuePositionTypes cues = TCuePositionTypes::FromMask(0x1FFFF);
    ReadNativeTagsEx(parts, cues);
}

QString TBassMetadataHandler::Clean(const QString& iText) const
{
    return fFileImportOptions.Contains(fioStripWhitespace) ? iText.trimmed() : iText;
}

// An empty value, or with the option set one of blanks alone, is skipped, so it cannot wipe an
// attribute set by an earlier source.
void TBassMetadataHandler::SetAttributeValue(const QString& iName, const QString& iValue)
{
    const QString value = Clean(iValue);
    if (!value.isEmpty())
        fItem->GetAttributes()->SetValue(iName, value);
}

// Several values are stored as one text, so two composers become "A/B". The values are not trimmed
// here.
void TBassMetadataHandler::SetAttributeList(const QString& iName, const QStringList& iValues)
{
    if (!iValues.isEmpty())
        fItem->GetAttributes()->SetValue(iName, iValues.join(u'/'));
}

// Callers convert tag text with toLongLong, which gives 0 for missing or unreadable text. Skipping
// everything that is not positive covers those cases as well.
void TBassMetadataHandler::AddAttributeNumber(const QString& iName, qint64 iNumber)
{
    if (iNumber > 0)
        fItem->GetAttributes()->Add(iName + u'=' + QString::number(iNumber));
}

// Ignores case and returns the first match. An empty result can mean either a missing field or an
// empty one.
QString TBassMetadataHandler::TagValue(const QString& iName) const
{
    for (const auto& [name, value] : fTagData) {
        if (name.compare(iName, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The result false tells the caller to leave the normalisation part wanted, so that another source
// may still supply it.
bool TBassMetadataHandler::ApplyReplayGain(const TTagLines& iLines)
{
    const std::optional<double> gain = ReplayGainOf(iLines, fFileImportOptions);
    if (!gain)
        return false;
    fItem->SetAmplification(*gain);
    return true;
}

void TBassMetadataHandler::ReadID3v2Tags(TMetadataParts& ioParts, TCuePositionTypes& ioCues)
{
    TagLib::ID3v2::Tag* tag = fTagDataID3v2;
    // A cue is written only while it is still wanted and is then taken off the set. The first
    // source to name a position keeps it.
    const auto setCue = [&](TCuePositionType iType, double iSeconds) {
        if (ioCues.Contains(iType)) {
            fItem->SetCuePosition(iType, iSeconds);
            ioCues.Exclude(iType);
        }
    };
    if (ioParts.Contains(mpGeneral)) {
        const QStringList artists = FrameEntries(tag, "TPE1");
        if (!artists.isEmpty())
            fItem->SetArtist(Clean(artists.join(QStringLiteral(", "))));
        if (const QString title = FrameText(tag, "TIT2"); !title.isEmpty())
            fItem->SetTitle(Clean(title));
        // The part counts as handled even if neither frame exists. An ID3v1 tag in the same file
        // then no longer supplies title or artist.
        ioParts.Exclude(mpGeneral);
    }
    if (ioParts.Contains(mpComment) && fFileImportOptions.Contains(fioImportComment)) {
        const TagLib::ID3v2::FrameList& comments = Frames(tag, "COMM");
        // Only the first COMM frame is looked at, and only if it has no description, since
        // described comments often hold data of other programs. The part is marked as handled in
        // either case.
        if (!comments.isEmpty()) {
            if (const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(comments.front());
                comment && comment->description().isEmpty())
                fItem->SetComment(Clean(FromTag(comment->text())));
        }
        ioParts.Exclude(mpComment);
    }
    if (ioParts.Contains(mpAttributes) && fFileImportOptions.Contains(fioImportTags)) {
        SetAttributeValue(Tr("Album"), FrameText(tag, "TALB"));
        AddAttributeNumber(Tr("BPM"), FrameText(tag, "TBPM").trimmed().toLongLong());
        SetAttributeList(Tr("Composer"), FrameEntries(tag, "TCOM"));
        SetAttributeValue(Tr("Copyright"), FrameText(tag, "TCOP"));
        SetAttributeList(Tr("Language"), FrameEntries(tag, "TLAN"));
        SetAttributeValue(Tr("Publisher"), FrameText(tag, "TPUB"));
        // TYER is the year frame of ID3v2.3 and is tried first. ID3v2.4 has TDRC instead, whose
        // value may be a full date: "2019-05-01" is cut to "2019".
        if (const qint64 year = FrameText(tag, "TYER").trimmed().toLongLong(); year != 0)
            AddAttributeNumber(Tr("Year"), year);
        else if (const QString recorded = FrameText(tag, "TDRC"); !recorded.isEmpty())
            AddAttributeNumber(Tr("Year"), recorded.left(4).toLongLong());
        SetAttributeValue(Tr("Track"), FrameText(tag, "TRCK"));
        SetAttributeValue(QStringLiteral("ISRC"), FrameText(tag, "TSRC"));
        QStringList genres;
        for (const QString& entry : FrameEntries(tag, "TCON"))
            genres.append(GenreText(entry));
        SetAttributeValue(Tr("Genre"), genres.join(QStringLiteral(", ")));
        SetAttributeValue(Tr("Album Artist"), FrameText(tag, "TPE2"));
        SetAttributeList(Tr("Lyricist"), FrameEntries(tag, "TEXT"));
        SetAttributeValue(Tr("Mix Artist"), FrameText(tag, "TPE4"));
        const TagLib::ID3v2::FrameList& ratings = Frames(tag, "POPM");
        if (!ratings.isEmpty()) {
            if (const auto* popm = dynamic_cast<const TagLib::ID3v2::PopularimeterFrame*>(ratings.front()))
                SetAttributeValue(Tr("Rating"), RatingOf(popm->rating()));
        }
        ioParts.Exclude(mpAttributes);
    }
    const QList<TUserText> userTexts = UserTexts(tag);
    if (ioParts.Contains(mpNormalization) && fFileImportOptions.Contains(fioImportReplayGain)) {
        // The user texts are put into the form of the other tag types so that ReplayGainOf can
        // serve them all.
        TTagLines lines;
        for (const TUserText& text : userTexts)
            lines.append({text.Description, text.Value});
        if (ApplyReplayGain(lines))
            ioParts.Exclude(mpNormalization);
    }
    // These two entries can appear in any order but depend on each other, so they are only
    // gathered in the loop and evaluated after it.
    double secTone = 0.0;
    bool noFade = false;
    for (const TUserText& text : userTexts) {
        const QString name = text.Description.toUpper();
        if (name == QLatin1String("INTRO"))
            setCue(ptRamp1, MsToSeconds(text.Value));
        else if (name == QLatin1String("HOOK START"))
            setCue(ptHookIn, MsToSeconds(text.Value));
        else if (name == QLatin1String("HOOK END"))
            setCue(ptHookOut, MsToSeconds(text.Value));
        else if (name == QLatin1String("SEC TONE"))
            secTone = MsToSeconds(text.Value);
        else if (name == QLatin1String("NO FADE"))
            noFade = text.Value.trimmed() != QLatin1String("0");
    }
    // SEC TONE counts back from the end: with a duration of 200 s and the value "5000" the cue
    // lies at 195 s. It uses the duration the item holds at this moment, so that has to be set
    // before the tags are read. NO FADE with any value but "0" turns the fade-out into the start
    // of the next item.
    if (secTone > 0.0)
        setCue(noFade ? ptStartNext : ptFadeOut, fItem->GetDuration() - secTone);
    for (const TUserText& text : userTexts) {
        if (text.Description.toUpper() != QLatin1String("MUSICIP PUID"))
            continue;
        // The value is a list of pairs such as "sta=0.5&int=12,3". That example puts the cue-in at
        // 0.5 s and the first ramp at 12.3 s; unlike the entries above, the numbers are seconds.
        const QStringList pairs = text.Value.split(u'&', Qt::SkipEmptyParts);
        QHash<QString, double> values;
        for (const QString& pair : pairs) {
            const qsizetype equals = pair.indexOf(u'=');
            // Requires at least one character before the equals sign, which drops entries without
            // a name or without a value.
            if (equals > 0)
                values.insert(pair.left(equals).trimmed().toLower(), NumberAnySep(pair.mid(equals + 1)));
        }
        if (values.isEmpty())
            continue;
        // These keys hold absolute positions. They are written without asking the wanted set and
        // so replace cues from the entries above.
        const std::pair<const char*, TCuePositionType> direct[] = {{"sta", ptCueIn}, {"int", ptRamp1},
                                                                   {"hin", ptHookIn}, {"hou", ptHookFade},
                                                                   {"xta", ptStartNext}, {"end", ptCueOut}};
        for (const auto& [key, type] : direct) {
            if (values.contains(QLatin1String(key)))
                fItem->SetCuePosition(type, values.value(QLatin1String(key)));
        }
        // The fade-in is a length counted from the cue-in, so the loop above must have set that
        // first. With "sta=0.5" and "fin=2" the fade ends at 2.5 s.
        if (const double fadeIn = values.value(QStringLiteral("fin")); fadeIn > 0.0)
            fItem->SetCuePosition(ptFadeIn, fItem->GetCuePosition(ptCueIn) + fadeIn);
        // The fade-out is counted from the start of the next item: "xta=180" and "fou=4" give 184
        // s. Without such a start there is nothing to count from, and the length is ignored.
        if (const double fadeOut = values.value(QStringLiteral("fou"));
            fadeOut > 0.0 && fItem->GetCuePosition(ptStartNext) > 0.0)
            fItem->SetCuePosition(ptFadeOut, fItem->GetCuePosition(ptStartNext) + fadeOut);
        // The set is emptied as a whole, also for cues this entry did not name, so the tag types
        // read afterwards cannot mix their positions in.
        ioCues = {};
    }
}

void TBassMetadataHandler::ReadVorbisLikeTags(TTagDataType iType, TMetadataParts& ioParts)
{
    if (!ioParts.Contains(mpGeneral) && !ioParts.Contains(mpAttributes))
        return;
    const bool dateAsYear = fFileImportOptions.Contains(fioVorbisDateAsYear);
    for (const auto& [name, value] : fTagData) {
        const QString key = name.toUpper();
        if (iType == tdtOgg) {
            // The table holds untranslated names and lives as long as the program. Translating on
            // use makes the current language count, not the one active on the first call.
            static const QHash<QString, const char*> attributes{
                {QStringLiteral("ALBUM"), "Album"},          {QStringLiteral("TRACKNUMBER"), "Track"},
                {QStringLiteral("PERFORMER"), "Performer"},  {QStringLiteral("COPYRIGHT"), "Copyright"},
                {QStringLiteral("LICENSE"), "License"},      {QStringLiteral("ORGANIZATION"), "Organization"},
                {QStringLiteral("GENRE"), "Genre"},          {QStringLiteral("LANGUAGE"), "Language"},
                {QStringLiteral("YEAR"), "Year"},            {QStringLiteral("LOCATION"), "Location"},
                {QStringLiteral("CONTACT"), "Contact"}};
            if (key == QLatin1String("TITLE")) {
                fItem->SetTitle(value);
            } else if (key == QLatin1String("ARTIST")) {
                fItem->SetArtist(value);
            } else if (attributes.contains(key)) {
                SetAttributeValue(Tr(attributes.value(key)), value);
            } else if (key == QLatin1String("DESCRIPTION") && fFileImportOptions.Contains(fioImportComment)) {
                fItem->SetComment(value);
            } else if (key == QLatin1String("DATE")) {
                // With the option set, "01.05.2019" gives the year 2019 and the complete date,
                // while "2019" gives only the year. The date is then empty and SetAttributeValue
                // skips it.
                if (dateAsYear) {
                    QString year;
                    QString date;
                    SplitYearAndDate(value, year, date, true);
                    SetAttributeValue(Tr("Year"), year);
                    SetAttributeValue(Tr("Date"), date);
                } else {
                    SetAttributeValue(Tr("Date"), value);
                }
            } else if (key == QLatin1String("ISRC")) {
                SetAttributeValue(QStringLiteral("ISRC"), value);
            } else if (key.startsWith(QLatin1String("SERATO_")) || key == QLatin1String("METADATA_BLOCK_PICTURE") ||
                       key == QLatin1String("COVERART")) {
            } else {
                // Any other field becomes an attribute under the name used in the file. The branch
                // before this one is empty on purpose: it keeps embedded pictures and SERATO_
                // fields out of the attributes.
                SetAttributeValue(name, value);
            }
        } else {
            // The keys are the names given by MP4Name, in upper case. Unlike for Vorbis comments,
            // names that are not listed here are ignored.
            static const QHash<QString, const char*> attributes{
                {QStringLiteral("ALBUM"), "Album"}, {QStringLiteral("DISC"), "Disc"},
                {QStringLiteral("TRACK"), "Track"}, {QStringLiteral("GENRE"), "Genre"},
                {QStringLiteral("COPYRIGHT"), "Copyright"}, {QStringLiteral("TEMPO"), "BPM"},
                {QStringLiteral("RATE"), "Rating"}};
            if (key == QLatin1String("TITLE")) {
                fItem->SetTitle(value);
            } else if (key == QLatin1String("ARTIST")) {
                fItem->SetArtist(value);
            } else if (attributes.contains(key)) {
                SetAttributeValue(Tr(attributes.value(key)), value);
            } else if (key == QLatin1String("COMMENT")) {
                if (fFileImportOptions.Contains(fioImportComment))
                    fItem->SetComment(value);
            } else if (key == QLatin1String("YEAR") || key == QLatin1String("DATE")) {
                QString year;
                QString date;
                // The year must stand at the start, which suits the usual form
                // "2019-05-01T07:00:00Z". That value gives the year 2019 and is stored whole as
                // the date.
                SplitYearAndDate(value, year, date, false);
                SetAttributeValue(Tr("Year"), year);
                SetAttributeValue(Tr("Date"), date);
            }
        }
    }
    // Both parts are marked as handled whether or not any field matched, so later tag types leave
    // them alone.
    ioParts.Exclude(mpGeneral);
    ioParts.Exclude(mpAttributes);
    if (ioParts.Contains(mpNormalization) && fFileImportOptions.Contains(fioImportReplayGain) &&
        ApplyReplayGain(fTagData))
        ioParts.Exclude(mpNormalization);
}

void TBassMetadataHandler::ReadRiffTags(TMetadataParts& ioParts, TCuePositionTypes& ioCues)
{
    // If a block ID occurs more than once, the last text is the one that counts.
    QHash<QString, QString> info;
    for (const auto& [id, text] : fRiff.Info)
        info.insert(id, text);
    const auto setCue = [&](TCuePositionType iType, double iSeconds) {
        if (ioCues.Contains(iType)) {
            fItem->SetCuePosition(iType, iSeconds);
            ioCues.Exclude(iType);
        }
    };
    if (ioParts.Contains(mpGeneral)) {
        // The DISP text stands in only when INAM is missing or empty. If both are empty the title
        // stays as it was, while artist and end type below are set even to an empty text.
        const QString title = info.value(QStringLiteral("INAM"));
        if (!title.isEmpty())
            fItem->SetTitle(title);
        else if (!fRiff.Disp.isEmpty())
            fItem->SetTitle(fRiff.Disp);
        fItem->SetArtist(info.value(QStringLiteral("IART")));
        fItem->SetEndType(info.value(QStringLiteral("BEND")));
        ioParts.Exclude(mpGeneral);
    }
    if (ioParts.Contains(mpComment)) {
        fItem->SetComment(info.value(QStringLiteral("ICMT")));
        ioParts.Exclude(mpComment);
    }
    if (const QString imed = info.value(QStringLiteral("IMED")); !imed.isEmpty()) {
        // IMED is a distance from the end in milliseconds: "5000" in an item of 200 s gives 195 s.
        // BFAD with "-1" marks the point as the start of the next item, and any other value as the
        // beginning of the fade-out.
        const double position = fItem->GetDuration() - MsToSeconds(imed);
        setCue(info.value(QStringLiteral("BFAD")) == QLatin1String("-1") ? ptStartNext : ptFadeOut, position);
    }
    if (const QString hook = info.value(QStringLiteral("HKST")); !hook.isEmpty())
        setCue(ptHookIn, MsToSeconds(hook));
    if (const QString hook = info.value(QStringLiteral("HKEN")); !hook.isEmpty())
        setCue(ptHookFade, MsToSeconds(hook));
    if (ioParts.Contains(mpAttributes)) {
        // The order matters where two blocks feed the same attribute: a non-empty IPRD replaces
        // the album from IALB. ICRD has no fixed name because the option decides between year and
        // date, and as a year it replaces the one from IYER.
        const std::pair<const char*, const char*> fields[] = {
            {"IALB", "Album"},     {"IBPM", "BPM"},     {"ICOM", "Composer"}, {"IENG", "Engineer"},
            {"IGRE", "Genre"},     {"IPUB", "Publisher"}, {"ISRC", "ISRC"},   {"ITCH", "Technician"},
            {"ITRK", "Track"},     {"IYER", "Year"},    {"ICRD", nullptr},    {"BCPR", "Copyright"},
            {"BERG", "Energy"},    {"BKEY", "Key"},     {"BTPO", "Tempo"},    {"BTXR", "Texture"},
            {"ICOP", "Copy"},      {"ISFT", "Account"}, {"IURL", "URL"},      {"IPRD", "Album"}};
        for (const auto& [id, attribute] : fields) {
            const QString value = info.value(QLatin1String(id));
            if (!attribute)
                SetAttributeValue(fFileImportOptions.Contains(fioVorbisDateAsYear) ? Tr("Year") : Tr("Date"), value);
            else
                SetAttributeValue(Tr(attribute), value);
        }
        ioParts.Exclude(mpAttributes);
    }
}

void TBassMetadataHandler::ReadNativeTagsEx(TMetadataParts& ioWantedParts, TCuePositionTypes& ioWantedCues)
{
    const std::lock_guard lock(fLock);
    if (ioWantedParts.IsEmpty() && ioWantedCues.IsEmpty())
        return;
    OpenAudioFile();
    if (fState != hsOK)
        return;
    TMetadataParts& parts = ioWantedParts;
    TCuePositionTypes& cues = ioWantedCues;
    const auto setCue = [&](TCuePositionType iType, double iSeconds) {
        if (cues.Contains(iType)) {
            fItem->SetCuePosition(iType, iSeconds);
            cues.Exclude(iType);
        }
    };

    // The order of the blocks from here to the end is the order of precedence between tag types,
    // since each one takes what it handles out of the sets. Moving a block changes which tag wins
    // in files that have several.
    if (fTagDataTypes.Contains(tdtID3v2))
        ReadID3v2Tags(parts, cues);

    if (fTagDataTypes.Contains(tdtID3v1)) {
        TagLib::ID3v1::Tag* tag = fTagDataID3v1;
        if (parts.Contains(mpGeneral)) {
            // ID3v1 fields have a fixed width and may be padded, so they are trimmed regardless of
            // the whitespace option.
            fItem->SetArtist(FromTag(tag->artist()).trimmed());
            fItem->SetTitle(FromTag(tag->title()).trimmed());
            parts.Exclude(mpGeneral);
        }
        if (parts.Contains(mpComment) && fFileImportOptions.Contains(fioImportComment)) {
            fItem->SetComment(FromTag(tag->comment()).trimmed());
            parts.Exclude(mpComment);
        }
        if (parts.Contains(mpAttributes) && fFileImportOptions.Contains(fioImportTags)) {
            SetAttributeValue(Tr("Album"), FromTag(tag->album()).trimmed());
            // A year of zero means that the field is not filled in.
            if (tag->year() > 0)
                SetAttributeValue(Tr("Year"), QString::number(tag->year()).left(4));
            parts.Exclude(mpAttributes);
        }
    }

    if (fTagDataTypes.Contains(tdtAPE)) {
        const auto ms = [&](const char* iName) { return MsToSeconds(TagValue(QLatin1String(iName))); };
        if (const double cue = ms("Cue"); cue > 0.0)
            setCue(ptCueIn, cue);
        // The intro is a length measured from the cue-in, so the cue has to be set first. With Cue
        // "500" and Intro "12000" the ramp ends at 12.5 s.
        if (const double intro = ms("Intro"); intro > 0.0)
            setCue(ptRamp1, fItem->GetCuePosition(ptCueIn) + intro);
        if (const double outro = ms("Outro"); outro > 0.0)
            setCue(ptOutro, outro);
        if (const double segue = ms("Segue"); segue > 0.0)
            setCue(ptFadeOut, segue);
        for (const auto& [name, value] : fTagData) {
            if (name.compare(QLatin1String("Category"), Qt::CaseInsensitive) == 0)
                fItem->GetAttributes()->SetValue(QStringLiteral("Category"), value);
        }
    }

    if (fTagDataTypes.Contains(tdtOgg))
        ReadVorbisLikeTags(tdtOgg, parts);

    if (fTagDataTypes.Contains(tdtDigas)) {
        for (const TDigasLocInfo& location : fTagDataDigas->Locations) {
            // A location with this frame value carries no usable position and is passed over.
            if (location.Frame == 0x80000000u)
                continue;
            // Frame 1000 at 0.024 s per frame lies at 24 s.
            const double position = double(location.Frame) * fTagDataDigasFrameLength;
            switch (location.Type) {
            case 1:
                setCue(ptRamp1, position);
                break;
            case 2:
                setCue(ptRamp2, position);
                break;
            case 3:
                setCue(ptRamp3, position);
                break;
            case 4:
                // The same mark can be taken as outro or as fade-out, depending on the import
                // option.
                setCue(fFileImportOptions.Contains(fioMP2OutroAsFadeOut) ? ptFadeOut : ptOutro, position);
                break;
            default:
                break;
            }
        }
    }

    if (fTagDataTypes.Contains(tdtMP4))
        ReadVorbisLikeTags(tdtMP4, parts);

    if (fTagDataTypes.Contains(tdtWMA)) {
        if (parts.Contains(mpGeneral)) {
            // Title and author are set even if the file lacks them, which clears the item's old
            // texts. The attributes below are skipped when empty.
            fItem->SetTitle(TagValue(QStringLiteral("Title")));
            fItem->SetArtist(TagValue(QStringLiteral("Author")));
            parts.Exclude(mpGeneral);
        }
        if (parts.Contains(mpAttributes)) {
            const std::pair<const char*, const char*> fields[] = {
                {"WM/Genre", "Genre"}, {"WM/AlbumTitle", "Album"}, {"WM/TrackNumber", "Track"},
                {"WM/Year", "Year"},   {"WM/Composer", "Composer"}, {"WM/Publisher", "Publisher"}};
            for (const auto& [name, attribute] : fields)
                SetAttributeValue(Tr(attribute), TagValue(QLatin1String(name)));
            parts.Exclude(mpAttributes);
        }
    }

    // A bext block comes before the INFO block and settles the general part. Title, artist and end
    // type from INFO are then not used, even if the bext texts are empty.
    if (fTagDataTypes.Contains(tdtBEXT) && parts.Contains(mpGeneral)) {
        const TBextShort bext = ParseBextShort(fRiff.Bext);
        if (!bext.Description.isEmpty())
            fItem->SetTitle(bext.Description);
        if (!bext.Originator.isEmpty())
            fItem->SetArtist(bext.Originator);
        parts.Exclude(mpGeneral);
    }

    if (fTagDataTypes.Contains(tdtRiffInfo))
        ReadRiffTags(parts, cues);

    // Reached with the part still wanted only when there was neither a bext nor an INFO block,
    // because ReadRiffTags handles the DISP text itself.
    if (fTagDataTypes.Contains(tdtRiffDisp) && parts.Contains(mpGeneral)) {
        fItem->SetTitle(fRiff.Disp);
        parts.Exclude(mpGeneral);
    }

    if (fTagDataTypes.Contains(tdtRadiohost)) {
        // The type is recorded only when the trailer was read, so the value is present here.
        const TRadiohostHead& head = *fTagDataRadiohead;
        const double cutStart = RadiohostTicksToSeconds(head.CutStart);
        const double cutEnd = RadiohostTicksToSeconds(head.CutEnd);
        setCue(ptCueIn, cutStart);
        // The header's fade-in field is not read: its meaning is not known.
        setCue(ptFadeIn, cutStart);
        setCue(ptCueOut, cutEnd);
        const double fadeOut = RadiohostTicksToSeconds(head.FadeOut);
        // Fade-out and overlap are lengths before the end of the cut: with an end at 200 s and a
        // fade of 3 s the cue lies at 197 s.
        if (fadeOut > 0.0)
            setCue(ptFadeOut, cutEnd - fadeOut);
        // Zero means that there is no fade, which is an answer too. The cue is therefore taken off
        // the set even when it was not written, and the same goes for the overlap.
        cues.Exclude(ptFadeOut);
        const double overlap = RadiohostTicksToSeconds(head.Overlap);
        if (overlap > 0.0)
            setCue(ptStartNext, cutEnd - overlap);
        cues.Exclude(ptStartNext);
        setCue(ptRamp1, head.Intro);
    }
}

bool TBassMetadataHandler::ReadAlbumArt(QString& oMimeType, QByteArray& oData)
{
    const std::lock_guard lock(fLock);
    // Both outputs are cleared before anything can fail, so a result of false always comes with
    // empty values.
    oMimeType.clear();
    oData.clear();
    OpenAudioFile();
    if (fState != hsOK)
        return false;
    if (IsMPEGOrAIFF()) {
        if (!fTagDataID3v2)
            return false;
        const TagLib::ID3v2::FrameList& frames = Frames(fTagDataID3v2, "APIC");
        // Goes through the picture types of ID3v2 from 0 to 20, so the lowest type wins and not
        // the first picture in the tag. With a back cover (4) stored before a front cover (3), the
        // front cover is returned. Among pictures of one type the first is taken.
        for (int type = 0; type <= 20; ++type) {
            for (const TagLib::ID3v2::Frame* frame : frames) {
                const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
                if (picture && int(picture->type()) == type) {
                    oData = QByteArray(picture->picture().data(), qsizetype(picture->picture().size()));
                    return true;
                }
            }
        }
        return false;
    }
    if (fTagDataTypes.Contains(tdtMP4) || fCodec == QLatin1String("aac") || fCodec == QLatin1String("alac")) {
        // Reads the cover from the file's bytes on each call, since MP4Lines leaves it out.
        const std::optional<QPair<QString, QByteArray>> cover = ReadMP4Cover(fTagStream->Source());
        if (!cover)
            return false;
        oMimeType = cover->first;
        oData = cover->second;
        return true;
    }
    if (!fPicture.isEmpty()) {
        oMimeType = fPictureMimeType;
        oData = fPicture;
        return true;
    }
    return false;
}

QString TBassMetadataHandler::GetTagData(const QString& iTag)
{
    const std::lock_guard lock(fLock);
    OpenAudioFile();
    if (fState != hsOK)
        return {};
    if (fTagDataID3v2) {
        // The part after the comma selects a frame by its description: "TXXX,Mood" asks for the
        // user text "Mood". A plain "COMM" asks for the comment with an empty description.
        static const QRegularExpression pair(QStringLiteral("^(.*),(.*)$"));
        const QRegularExpressionMatch match = pair.match(iTag);
        const QString id = match.hasMatch() ? match.captured(1) : iTag;
        const QString description = match.hasMatch() ? match.captured(2) : QString();
        QString result;
        const QByteArray frameID = id.toLatin1();
        // Frame IDs of ID3v2 have exactly four characters, so anything else cannot match and gives
        // an empty result.
        if (frameID.size() != 4)
            return {};
        for (const TagLib::ID3v2::Frame* frame : Frames(fTagDataID3v2, frameID.constData())) {
            // The tests must go from the special to the general class. The user text and user URL
            // frames derive from the plain text and URL frames, and would be caught by those if
            // they were tested later. If several frames fit, the last one supplies the result.
            if (const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame)) {
                if (FromTag(comment->description()) == description)
                    result = FromTag(comment->text());
            } else if (const auto* lyrics = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame)) {
                if (FromTag(lyrics->description()) == description)
                    result = FromTag(lyrics->text());
            } else if (const auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame)) {
                if (FromTag(user->description()) == description) {
                    const TagLib::StringList fields = user->fieldList();
                    // Index 0 is the description, so the first value is at index 1. A frame
                    // without a value gives an empty text.
                    result = fields.size() > 1 ? FromTag(fields[1]) : QString();
                }
            } else if (const auto* userURL = dynamic_cast<const TagLib::ID3v2::UserUrlLinkFrame*>(frame)) {
                result = FromTag(userURL->url());
            } else if (const auto* url = dynamic_cast<const TagLib::ID3v2::UrlLinkFrame*>(frame)) {
                result = FromTag(url->url());
            } else if (const auto* popm = dynamic_cast<const TagLib::ID3v2::PopularimeterFrame*>(frame)) {
                // Gives the play counter; the rating is imported separately by ReadID3v2Tags.
                result = QString::number(popm->counter());
            } else if (const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame)) {
                static const QSet<QByteArray> listFrames{"TIPL", "TMCL", "IPLS"};
                static const QSet<QByteArray> timeFrames{"TDRC", "TDEN", "TDOR", "TDRL", "TDTG"};
                if (listFrames.contains(frameID)) {
                    // These frames hold lists of roles and names, so every entry goes on its own
                    // line.
                    result = FromTagList(text->fieldList()).join(u'\n');
                } else if (timeFrames.contains(frameID)) {
                    const QString value = FromTag(text->toString());
                    const QDateTime time = QDateTime::fromString(value, Qt::ISODate);
                    // A full date is shown in the short form of the default locale. A bare "2019"
                    // is no complete ISO date and is returned as it stands.
                    result = time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : value;
                } else {
                    result = FromTag(text->toString());
                }
            } else if (frameID == "PCNT" || frameID == "USER") {
                result = FromTag(frame->toString());
            } else {
                result = Tr("Unsupported ID3v2 frame type: %1, %2").arg(iTag, QString::fromLatin1(frameID));
            }
        }
        return result;
    }
    // In the other tag types the argument is simply a field name and is looked up in the collected
    // lines without regard to case.
    if (fTagDataTypes.Contains(tdtOgg) || fTagDataTypes.Contains(tdtMP4) || fTagDataTypes.Contains(tdtWMA))
        return TagValue(iTag);
    return {};
}

// ---- writing ----

void TBassMetadataHandler::WriteKMD()
{
    if (!fItem)
        throw EAssertionFailed(QStringLiteral("Metadata handler has no item"));
    WriteKMDFile(Instance(), fItem.Get(), Instance()->GetFactory()->GetKMDFolder());
}

void TBassMetadataHandler::WriteCustomTag()
{
    if (!fItem)
        throw EAssertionFailed(QStringLiteral("Metadata handler has no item"));
    const QString filename = fItem->GetFilename();
    // Only local files with the suffix mp3 are accepted, because the code below rewrites the whole
    // file and treats it as MPEG audio.
    if (ClassifyFileName(filename) != fnkLocal || QFileInfo(filename).suffix().toLower() != QLatin1String("mp3"))
        throw EMessage(Tr("Writing file tag not supported for this file type or location."));
    const QString title = fItem->GetTitle();
    const QString artist = fItem->GetArtist();
    const QString xml = fItem->GetFilteredXML(cSidecarFilter);

    // Tagged in memory and written back whole, so a failure leaves the old file.
    const QByteArray original = ReadFileBytes(filename, cMaxRetagFileSize);
    TagLib::ByteVector bytes(original.constData(), static_cast<unsigned int>(original.size()));
    TagLib::ByteVectorStream stream(bytes);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid())
        throw EMessage(Tr("Writing file tag not supported for this file type or location."));
    // The argument true makes TagLib create the tag if the file has none, so the pointer can be
    // used without a check.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    // The loop runs over a copy of the list, because removing a frame changes the list inside the
    // tag.
    for (TagLib::ID3v2::Frame* frame : TagLib::ID3v2::FrameList(Frames(tag, "TXXX"))) {
        const auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        if (user && FromTag(user->description()) == cCustomTagName)
            tag->removeFrame(frame, true);
    }
    tag->setTitle(ToTag(title));
    // The old artist goes even if the item has none, so the file does not keep a name the item no
    // longer carries.
    tag->removeFrames("TPE1");
    if (!artist.isEmpty()) {
        // The frame is created with new and not deleted here, because addFrame passes its
        // ownership to the tag. The same holds for the custom frame below.
        auto* lead = new TagLib::ID3v2::TextIdentificationFrame("TPE1", TagLib::String::UTF8);
        lead->setText(ToTag(artist));
        tag->addFrame(lead);
    }
    auto* custom = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
    custom->setDescription(ToTag(cCustomTagName));
    custom->setText(ToTag(xml));
    tag->addFrame(custom);
    // Only the ID3v2 tag is written. StripNone keeps ID3v1 and APE tags that the file already has.
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone))
        throw EMessage(Tr("Writing file tag not supported for this file type or location."));
    // The pointer leads to the buffer inside the stream, which now holds the whole file with the
    // new tag. It must be copied out before the stream goes out of scope. Tags already collected
    // by this handler are not refreshed.
    const TagLib::ByteVector* written = stream.data();
    WriteFileBytes(filename, QByteArray(written->data(), qsizetype(written->size())));
}
