/*
 * Checks how the metadata handler reads and writes what audio files carry: native tags, the
 * program's own tag in MP3 files, KMD sidecar files, album art and the duration. Files are encoded
 * and tagged by outside tools, so the handler is measured against other programs' idea of the
 * formats and not against its own. The read methods take the sets of parts and cue positions still
 * wanted and remove what they have filled, so the tests look at the item's fields and also at what
 * is left in the sets. The last tests feed hand-made byte blocks to the block readers without any
 * file.
 */
#include "modules/BassAudio/Analysis/BassMetadataHandler.h"

#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/KMDFile.h"
#include "modules/BassAudio/AnalysisTestSupport.h"

#include <QDir>

namespace {

// Everything wanted, as the start value for the read methods. A part still in the set afterwards
// was not found in the source.
const TMetadataParts cAllParts = TMetadataParts::FromMask(0xFF);
const TCuePositionTypes cAllCues = TCuePositionTypes::FromMask(0x1FFFF);

// mutagen, run by Debian's Python, writes ID3 frames as the script says.
void Mutagen(const QString& iPath, const QString& iScript, const QStringList& iMore = {})
{
    ASSERT_TOOL(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("import sys\nfrom mutagen.id3 import ID3\nfrom mutagen.id3._frames import *\n"
                                           "path = sys.argv[1]\n") +
                                iScript,
                            iPath} +
                    iMore);
}

class BassMetadataHandlerTest : public AnalysisTestBase
{
protected:
    void SetUp() override
    {
        AnalysisTestBase::SetUp();
        // 3 s at 16 bits, a format that each of the encoders used below can read.
        fTone = Sox(QStringLiteral("tone.wav"), {QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"),
                                                 QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5")},
                    44100, 2, {QStringLiteral("-b"), QStringLiteral("16")});
    }
    // The tone encoded by an outside encoder.
    QString Encode(const QString& iName)
    {
        // The encoder is chosen by the extension, which is compared in lower case only.
        const QString path = Path(iName);
        if (iName.endsWith(QLatin1String(".mp3")))
            RunTool(QStringLiteral("lame"), {QStringLiteral("--quiet"), fTone, path});
        else if (iName.endsWith(QLatin1String(".flac")))
            RunTool(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"), fTone, QStringLiteral("-o"), path});
        else if (iName.endsWith(QLatin1String(".ogg")))
            RunTool(QStringLiteral("oggenc"), {QStringLiteral("-Q"), fTone, QStringLiteral("-o"), path});
        else if (iName.endsWith(QLatin1String(".m4a")))
            RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), fTone,
                                              QStringLiteral("-c:a"), QStringLiteral("aac"), path});
        // One check for all encoders: a tool that is missing or fails leaves no file, and so does
        // an extension without an encoder.
        EXPECT_TRUE(QFileInfo::exists(path)) << iName.toStdString();
        return path;
    }
    TRef<TBassMetadataHandler> Handler(IFilePlaylistItem* iItem)
    {
        const TRef<TBassMetadataHandler> handler = MakeInstanceObject<TBassMetadataHandler>(&fInstance);
        handler->SetItem(iItem);
        return handler;
    }
    // Native tags with everything wanted; the sets left afterwards.
    std::pair<TMetadataParts, TCuePositionTypes> ReadNative(IFilePlaylistItem* iItem)
    {
        TMetadataParts parts = cAllParts;
        TCuePositionTypes cues = cAllCues;
        Handler(iItem)->ReadNativeTagsEx(parts, cues);
        return {parts, cues};
    }
    // A missing attribute reads as an empty string, so tests that care about the entry itself use
    // IndexOfName.
    QString Attribute(IFilePlaylistItem* iItem, const QString& iName) { return iItem->GetAttributes()->GetValue(iName); }

    QString fTone;
};

TEST_F(BassMetadataHandlerTest, ID3v2FramesLandInTheirFields)
{
    const QString path = Encode(QStringLiteral("tags.mp3"));
    Mutagen(path, QStringLiteral(
                      "t = ID3()\n"
                      "t.add(TPE1(encoding=3, text=['Band', 'Guest']))\n"
                      "t.add(TIT2(encoding=3, text=['  Song  ']))\n"
                      "t.add(COMM(encoding=3, lang='eng', desc='', text=['Nice one']))\n"
                      "t.add(COMM(encoding=3, lang='eng', desc='Notes', text=['Noted']))\n"
                      "t.add(TALB(encoding=3, text=['Album X']))\n"
                      "t.add(TBPM(encoding=3, text=['128']))\n"
                      "t.add(TCOM(encoding=3, text=['A', 'B']))\n"
                      "t.add(TCON(encoding=3, text=['(17)']))\n"
                      "t.add(TRCK(encoding=3, text=['3/12']))\n"
                      "t.add(TSRC(encoding=3, text=['DEXX01234567']))\n"
                      "t.add(TDRC(encoding=3, text=['2019-05-01']))\n"
                      "t.add(POPM(email='a@b', rating=224, count=7))\n"
                      "t.add(TXXX(encoding=3, desc='INTRO', text=['12500']))\n"
                      "t.add(TXXX(encoding=3, desc='SEC TONE', text=['1000']))\n"
                      "t.add(TXXX(encoding=3, desc='REPLAYGAIN_TRACK_GAIN', text=['-6.20 dB']))\n"
                      "t.add(TXXX(encoding=3, desc='REPLAYGAIN_TRACK_PEAK', text=['1.25']))\n"
                      "t.save(path)\n"));
    const TRef<IFilePlaylistItem> item = NewItem(path);
    // SEC TONE counts back from the end of the item, so the duration has to be known before the
    // tags are read.
    item->SetDuration(180.0);
    const auto [parts, cues] = ReadNative(item.Get());
    // Several artists are joined with a comma, several composers further down with a slash.
    EXPECT_EQ(item->GetArtist(), QStringLiteral("Band, Guest"));
    // The spaces around the title in the frame are trimmed.
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Song"));
    // Of the two COMM frames, the one with an empty description is the comment; the one described
    // as Notes must not take its place.
    EXPECT_EQ(item->GetComment(), QStringLiteral("Nice one"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Album")), QStringLiteral("Album X"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("BPM")), QStringLiteral("128"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Composer")), QStringLiteral("A/B"));
    // The number in brackets is an index into the ID3v1 genre list, where 17 is Rock.
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Genre")), QStringLiteral("Rock"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Track")), QStringLiteral("3/12"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("ISRC")), QStringLiteral("DEXX01234567"));
    // TDRC holds a full date, of which only the year is kept.
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Year")), QStringLiteral("2019"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Rating")), QStringLiteral("5"));
    // INTRO is in milliseconds from the start: 12500 gives 12.5 s.
    EXPECT_EQ(item->GetCuePosition(ptRamp1), 12.5);
    // 1000 ms before the end of 180 s is 179 s.
    EXPECT_EQ(item->GetCuePosition(ptFadeOut), 179.0);
    // The peak allows -1.94 dB; the gain is lower.
    EXPECT_NEAR(item->GetAmplification(), -6.2, 1e-6);
    for (TMetadataPart part : {mpGeneral, mpComment, mpAttributes, mpNormalization})
        EXPECT_FALSE(parts.Contains(part)) << int(part);
    // No tag in this file gives a duration, so that part stays wanted for another reader, as does
    // the cue-in, which has no frame here either.
    EXPECT_TRUE(parts.Contains(mpDuration));
    EXPECT_FALSE(cues.Contains(ptRamp1));
    EXPECT_TRUE(cues.Contains(ptCueIn));

    // A fresh handler on which no read method has run: GetTagData has to fetch the tags by itself.
    const TRef<TBassMetadataHandler> handler = Handler(NewItem(path).Get());
    // The part after the comma selects the frame by its description.
    EXPECT_EQ(handler->GetTagData(QStringLiteral("COMM,Notes")), QStringLiteral("Noted"));
    EXPECT_EQ(handler->GetTagData(QStringLiteral("TALB")), QStringLiteral("Album X"));
    // For a POPM frame the play count is returned, not the rating of 224.
    EXPECT_EQ(handler->GetTagData(QStringLiteral("POPM")), QStringLiteral("7"));
}

TEST_F(BassMetadataHandlerTest, PopularimeterRatingsMapToFiveSteps)
{
    const QString path = Encode(QStringLiteral("rating.mp3"));
    // The pairs sit on the edges of the steps: 1 to 31 is one star, 32 to 95 two, 96 the start of
    // three, 160 to 223 four, and 224 to 255 five. A rating of 0 means unrated and leaves the
    // attribute empty.
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "1"}, {31, "1"}, {32, "2"}, {95, "2"}, {96, "3"},
                                                 {160, "4"}, {223, "4"}, {224, "5"}, {255, "5"}};
    for (const auto& [rating, expected] : cases) {
        Mutagen(path, QStringLiteral("t = ID3()\nt.add(POPM(email='x', rating=%1))\nt.save(path)\n").arg(rating));
        // A new item in each round, so that a rating from the round before cannot pass for a
        // result, above all in a case that expects none.
        const TRef<IFilePlaylistItem> item = NewItem(path);
        ReadNative(item.Get());
        EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Rating")), QLatin1String(expected)) << rating;
    }
}

TEST_F(BassMetadataHandlerTest, ID3v2WinsOverID3v1EvenWithAnEmptyTitle)
{
    const QString path = Encode(QStringLiteral("both.mp3"));
    ASSERT_TOOL(QStringLiteral("eyeD3"), {QStringLiteral("--quiet"), QStringLiteral("--to-v1.1"), QStringLiteral("-a"),
                                          QStringLiteral("V1 Artist"), QStringLiteral("-t"), QStringLiteral("V1 Title"),
                                          QStringLiteral("-c"), QStringLiteral("V1 Comment"), path});
    // mutagen keeps the ID3v1 tag beside the ID3v2 one it adds.
    Mutagen(path, QStringLiteral("t = ID3()\nt.add(TPE1(encoding=3, text=['V2 Artist']))\n"
                                 "t.add(COMM(encoding=3, lang='eng', desc='', text=['V2 Comment']))\nt.save(path)\n"));
    const TRef<IFilePlaylistItem> item = NewItem(path);
    // The ID3v2 tag has no title frame. The title set here must survive, which shows that the
    // handler does not fill the gap from the ID3v1 tag.
    item->SetTitle(QStringLiteral("Before"));
    const TRef<TBassMetadataHandler> handler = Handler(item.Get());
    TMetadataParts parts = cAllParts;
    TCuePositionTypes cues = cAllCues;
    handler->ReadNativeTagsEx(parts, cues);
    // Both tags must have been seen, or the fields below would say nothing about which of them
    // wins.
    ASSERT_TRUE(handler->TagDataTypes().Contains(tdtID3v1));
    ASSERT_TRUE(handler->TagDataTypes().Contains(tdtID3v2));
    EXPECT_EQ(item->GetArtist(), QStringLiteral("V2 Artist"));
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Before"));
    EXPECT_EQ(item->GetComment(), QStringLiteral("V2 Comment"));
}

TEST_F(BassMetadataHandlerTest, VorbisCommentsAndTheDateOption)
{
    const QString flac = Encode(QStringLiteral("tags.flac"));
    // Besides the common fields there is MOOD, a name of no special meaning, and SERATO_MARKERS,
    // which the reader leaves out.
    ASSERT_TOOL(QStringLiteral("metaflac"),
                {QStringLiteral("--set-tag=TITLE=Flac Song"), QStringLiteral("--set-tag=ARTIST=Flac Band"),
                 QStringLiteral("--set-tag=DATE=2019-05-01"), QStringLiteral("--set-tag=ALBUM=Flac Album"),
                 QStringLiteral("--set-tag=MOOD=calm"), QStringLiteral("--set-tag=SERATO_MARKERS=xx"), flac});
    TRef<IFilePlaylistItem> item = NewItem(flac);
    ReadNative(item.Get());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Flac Song"));
    EXPECT_EQ(item->GetArtist(), QStringLiteral("Flac Band"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Album")), QStringLiteral("Flac Album"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Date")), QStringLiteral("2019-05-01"));
    // Without the option the date goes only to Date, and no year is derived from it.
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Year")), QString());
    // A name without a field of its own becomes an attribute of the same name.
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("MOOD")), QStringLiteral("calm"));
    // Asked by index, as an attribute with an empty value would look the same as a missing one
    // through GetValue.
    EXPECT_EQ(item->GetAttributes()->IndexOfName(QStringLiteral("SERATO_MARKERS")), -1);

    TFileImportOptions options = fFactory->GetFileImportOptions();
    // The option is set on the factory, so the item is made anew afterwards. The year is then
    // added beside the full date and does not replace it.
    fFactory->SetFileImportOptions(options.Include(fioVorbisDateAsYear));
    item = NewItem(flac);
    ReadNative(item.Get());
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Year")), QStringLiteral("2019"));
    EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Date")), QStringLiteral("2019-05-01"));

    const QString ogg = Encode(QStringLiteral("tags.ogg"));
    ASSERT_TOOL(QStringLiteral("vorbiscomment"),
                {QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("TITLE=Ogg Song"), QStringLiteral("-t"),
                 QStringLiteral("DESCRIPTION=About it"), ogg});
    item = NewItem(ogg);
    ReadNative(item.Get());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Ogg Song"));
    // In Vorbis comments, DESCRIPTION fills the item's comment.
    EXPECT_EQ(item->GetComment(), QStringLiteral("About it"));
}

TEST_F(BassMetadataHandlerTest, LoudgainTagsGiveItsGain)
{
    // The two formats keep the gain in different places, as Vorbis comments in FLAC and as ID3v2
    // frames in MP3, and both must lead to the same amplification as the report.
    for (const QString& name : {QStringLiteral("gain.flac"), QStringLiteral("gain.mp3")}) {
        const QString path = Encode(name);
        const TToolResult result =
            RunTool(QStringLiteral("loudgain"),
                    {QStringLiteral("-s"), QStringLiteral("i"), QStringLiteral("-O"), QStringLiteral("-q"), path});
        ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        // loudgain's tab-separated report: File, Loudness, Range, True_Peak, True_Peak_dBTP, Reference, Will_clip, Clip_prevent, Gain, ...
        const QStringList lines = QString::fromUtf8(result.Output).split(u'\n', Qt::SkipEmptyParts);
        // A header line and at least one line for the file; the columns are split by tabs.
        ASSERT_GE(lines.size(), 2);
        const QStringList header = lines[0].split(u'\t');
        const QStringList values = lines[1].split(u'\t');
        const double gain =
            values.value(header.indexOf(QStringLiteral("Gain"))).remove(QStringLiteral(" dB")).toDouble();
        const TRef<IFilePlaylistItem> item = NewItem(path);
        const auto [parts, cues] = ReadNative(item.Get());
        // The tolerance leaves room for the rounding of the printed gain.
        EXPECT_NEAR(item->GetAmplification(), gain, 0.01) << name.toStdString();
        EXPECT_FALSE(parts.Contains(mpNormalization));
    }
}

TEST_F(BassMetadataHandlerTest, ReplayGainChoosesAndLimits)
{
    // Clipping prevention alone; without the album option the track gain is used.
    const TFileImportOptions track{fioReplayGainPreventClipping};
    // The names are matched in any case, and the peak is read with a decimal comma as well as with
    // a point.
    const TTagLines peakAndGain{{QStringLiteral("replaygain_track_gain"), QStringLiteral("-6.20 dB")},
                                {QStringLiteral("REPLAYGAIN_TRACK_PEAK"), QStringLiteral("1,25")}};
    // A peak of 1.25 allows at most 20 * log10(1 / 1.25) = -1.94 dB. The gain of -6.2 is already
    // below that and stays.
    EXPECT_NEAR(*ReplayGainOf(peakAndGain, track), -6.2, 1e-9);
    const TTagLines loud{{QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("+3 dB")},
                         {QStringLiteral("REPLAYGAIN_TRACK_PEAK"), QStringLiteral("1.25")}};
    // The wanted +3 dB would push the peak over full scale, so the gain is cut to the limit of
    // -1.938 dB.
    EXPECT_NEAR(*ReplayGainOf(loud, track), -1.938, 0.001);
    // The same lines without clipping prevention give the tag's gain unchanged.
    EXPECT_NEAR(*ReplayGainOf(loud, {}), 3.0, 1e-9);
    // The album setting with only a track gain applies nothing.
    EXPECT_FALSE(ReplayGainOf(loud, {fioReplayGainAlbum}).has_value());
    // The name occurs twice and the later line wins. The values also lack the unit, which is
    // optional.
    const TTagLines album{{QStringLiteral("REPLAYGAIN_ALBUM_GAIN"), QStringLiteral("-2.5")},
                          {QStringLiteral("REPLAYGAIN_ALBUM_GAIN"), QStringLiteral("-4.5")}};
    EXPECT_NEAR(*ReplayGainOf(album, {fioReplayGainAlbum}), -4.5, 1e-9);
    // Text that is no number gives no gain at all, which is not the same as a gain of 0 dB.
    EXPECT_FALSE(ReplayGainOf({{QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("loud")}}, {}).has_value());
}

// A WAV with an INFO list, a DISP chunk and a bext chunk, written by Python.
QString WriteWavChunks(const QString& iSource, const QString& iTarget, const QString& iBfad)
{
    // The script drops the source's 12-byte RIFF header, keeps its chunks, appends the new ones
    // and writes a header with the size worked out again. A chunk of odd length gets a padding
    // byte that its size field does not count, as RIFF demands; without it the reader would look
    // for the next chunk one byte too early.
    const QString script = QStringLiteral(
        "import struct, sys\n"
        "src, dst, bfad = sys.argv[1], sys.argv[2], sys.argv[3].encode()\n"
        "data = open(src, 'rb').read()\n"
        "body = data[12:]\n"
        "def chunk(cid, payload):\n"
        "    return cid + struct.pack('<I', len(payload)) + payload + (b'\\0' if len(payload) % 2 else b'')\n"
        "info = b'INFO'\n"
        "for cid, text in [(b'INAM', b'Wav Title'), (b'IART', b'Wav Artist'), (b'ICMT', b'Wav Comment'),\n"
        "                  (b'IMED', b'800'), (b'BFAD', bfad), (b'HKST', b'500'), (b'IALB', b'Old Album'),\n"
        "                  (b'IPRD', b'New Album'), (b'ICRD', b'2001')]:\n"
        "    info += chunk(cid, text + b'\\0')\n"
        "bext = b'Bext Title'.ljust(256, b'\\0') + b'Bext Originator'.ljust(32, b'\\0') + b'\\0' * 200\n"
        "extra = chunk(b'LIST', info) + chunk(b'DISP', struct.pack('<I', 1) + b'Disp Title\\0') + chunk(b'bext', bext)\n"
        "out = b'RIFF' + struct.pack('<I', 4 + len(body) + len(extra)) + b'WAVE' + body + extra\n"
        "open(dst, 'wb').write(out)\n");
    const TToolResult result = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, iSource, iTarget, iBfad});
    EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    return iTarget;
}

TEST_F(BassMetadataHandlerTest, RiffChunksLandInTheirFields)
{
    // BFAD decides what the 800 ms in IMED mean: with -1 they set the start of the next item, with
    // 0 the fade-out. Each round writes a file of its own.
    for (const QString& bfad : {QStringLiteral("-1"), QStringLiteral("0")}) {
        const QString path = WriteWavChunks(fTone, Path(QStringLiteral("chunks%1.wav").arg(bfad)), bfad);
        const TRef<IFilePlaylistItem> item = NewItem(path);
        // IMED counts back from the end, so the duration must be set first: 180 - 0.8 = 179.2 s.
        item->SetDuration(180.0);
        const TRef<TBassMetadataHandler> handler = Handler(item.Get());
        TMetadataParts parts = cAllParts;
        TCuePositionTypes cues = cAllCues;
        handler->ReadNativeTagsEx(parts, cues);
        // All three chunks must have been recognised, so that the fields below show an order of
        // precedence and not just a chunk that was overlooked.
        for (TTagDataType type : {tdtRiffInfo, tdtRiffDisp, tdtBEXT})
            EXPECT_TRUE(handler->TagDataTypes().Contains(type)) << int(type);
        // bext comes before INFO and takes the general part.
        EXPECT_EQ(item->GetTitle(), QStringLiteral("Bext Title"));
        EXPECT_EQ(item->GetArtist(), QStringLiteral("Bext Originator"));
        // The bext chunk has taken only the general part. The comment is a part of its own that
        // was still wanted, so INFO can fill it.
        EXPECT_EQ(item->GetComment(), QStringLiteral("Wav Comment"));
        // The list holds both IALB and IPRD, and the album comes from IPRD.
        EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Album")), QStringLiteral("New Album"));
        EXPECT_EQ(Attribute(item.Get(), QStringLiteral("Date")), QStringLiteral("2001"));
        // HKST counts from the start of the file, so its 500 ms become 0.5 s whatever the duration
        // is.
        EXPECT_EQ(item->GetCuePosition(ptHookIn), 0.5);
        if (bfad == QLatin1String("-1")) {
            // The position that BFAD did not choose must stay at 0 in either case.
            EXPECT_EQ(item->GetCuePosition(ptStartNext), 179.2);
            EXPECT_EQ(item->GetCuePosition(ptFadeOut), 0.0);
        } else {
            EXPECT_EQ(item->GetCuePosition(ptFadeOut), 179.2);
            EXPECT_EQ(item->GetCuePosition(ptStartNext), 0.0);
        }
    }
}

TEST_F(BassMetadataHandlerTest, AlbumArtOfMP3FlacAndMP4)
{
    const QString cover = Path(QStringLiteral("cover.png"));
    ASSERT_TOOL(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("color=red:s=8x8"), QStringLiteral("-frames:v"),
                                           QStringLiteral("1"), cover});
    // The picture's own bytes, against which the art read from FLAC and MP4 is compared, so a
    // reader that cut or converted it would fail.
    const QByteArray png = ReadFileBytes(cover);

    const QString mp3 = Encode(QStringLiteral("art.mp3"));
    // The back cover (type 4) is stored before the front cover (type 3), so a reader that took the
    // first picture would return BACK.
    Mutagen(mp3, QStringLiteral("t = ID3()\n"
                                "t.add(APIC(encoding=3, mime='image/jpeg', type=4, desc='back', data=b'BACK'))\n"
                                "t.add(APIC(encoding=3, mime='image/png', type=3, desc='front', data=b'FRONT'))\n"
                                "t.save(path)\n"));
    QString mime;
    QByteArray data;
    ASSERT_TRUE(Handler(NewItem(mp3).Get())->ReadAlbumArt(mime, data));
    EXPECT_EQ(data, QByteArrayLiteral("FRONT"));
    // For MP3 the type comes back empty even though the frame names one, so a caller cannot rely
    // on it there.
    EXPECT_EQ(mime, QString());

    const QString flac = Encode(QStringLiteral("art.flac"));
    // metaflac stores a picture given by file name alone as the front cover, and takes its type
    // from the picture.
    ASSERT_TOOL(QStringLiteral("metaflac"), {QStringLiteral("--import-picture-from=") + cover, flac});
    ASSERT_TRUE(Handler(NewItem(flac).Get())->ReadAlbumArt(mime, data));
    EXPECT_EQ(mime, QStringLiteral("image/png"));
    EXPECT_EQ(data, png);

    const QString m4a = Path(QStringLiteral("art.m4a"));
    // The cover is mapped as a second stream, copied without encoding and marked as an attached
    // picture, so that ffmpeg stores it as cover art with its bytes unchanged.
    ASSERT_TOOL(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), fTone, QStringLiteral("-i"), cover,
                 QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                 QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:v"), QStringLiteral("copy"),
                 QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"), QStringLiteral("-metadata"),
                 QStringLiteral("title=M4A Song"), m4a});
    const TRef<IFilePlaylistItem> item = NewItem(m4a);
    const TRef<TBassMetadataHandler> handler = Handler(item.Get());
    ASSERT_TRUE(handler->ReadAlbumArt(mime, data));
    EXPECT_EQ(mime, QStringLiteral("image/png"));
    EXPECT_EQ(data, png);
    TMetadataParts parts = cAllParts;
    TCuePositionTypes cues = cAllCues;
    // The text tags are read through the handler that has already read the art: one must not use
    // up what the other needs.
    handler->ReadNativeTagsEx(parts, cues);
    EXPECT_EQ(item->GetTitle(), QStringLiteral("M4A Song"));

    // The plain tone has no picture, which is reported by the return value and not by an
    // exception.
    EXPECT_FALSE(Handler(NewItem(fTone).Get())->ReadAlbumArt(mime, data));
}

TEST_F(BassMetadataHandlerTest, CustomTagIsWrittenReadBackAndReadByOthers)
{
    const QString path = Encode(QStringLiteral("custom.mp3"));
    // One frame of the program's own to be replaced, and one of another program that must survive
    // the writing.
    Mutagen(path, QStringLiteral("t = ID3()\nt.add(TXXX(encoding=3, desc='Kestrova', text=['old']))\n"
                                 "t.add(TXXX(encoding=3, desc='Other', text=['kept']))\nt.save(path)\n"));
    const TRef<IFilePlaylistItem> item = NewItem(path);
    item->SetTitle(QStringLiteral("Tagged Title"));
    item->SetArtist(QStringLiteral("Tagged Artist"));
    item->SetCuePosition(ptRamp1, 7.25);
    // Characters with a meaning in XML, to see that they are escaped on writing and restored on
    // reading.
    item->SetComment(QStringLiteral("<&> \"quoted\""));
    Handler(item.Get())->WriteCustomTag();

    // The tag is read by mutagen first, so that an error made alike in the handler's writing and
    // reading would still show.
    const TToolResult dump = RunTool(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                        "print(t['TIT2'].text[0]); print(t['TPE1'].text[0])\n"
                        "print(len(t.getall('TXXX:Kestrova'))); print(t['TXXX:Other'].text[0])\n"
                        "print(t['TXXX:Kestrova'].text[0])\n"),
         path});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Errors.toStdString();
    const QStringList lines = QString::fromUtf8(dump.Output).split(u'\n');
    // Title and artist are also written to the standard frames, where other programs find them.
    EXPECT_EQ(lines.value(0), QStringLiteral("Tagged Title"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Tagged Artist"));
    // Exactly one frame: the old one was replaced and no second one added beside it.
    EXPECT_EQ(lines.value(2), QStringLiteral("1"));
    EXPECT_EQ(lines.value(3), QStringLiteral("kept"));
    EXPECT_FALSE(lines.value(4).contains(path)) << "file names stay out of the tag";

    const TRef<IFilePlaylistItem> reread = NewItem(path);
    TMetadataParts parts = cAllParts;
    TCuePositionTypes cues = cAllCues;
    Handler(reread.Get())->ReadCustomTagEx(parts, cues);
    // Unlike native tags, the program's own tag answers for everything, so nothing is left for
    // other readers to fill.
    EXPECT_TRUE(parts.IsEmpty());
    EXPECT_TRUE(cues.IsEmpty());
    EXPECT_EQ(reread->GetTitle(), QStringLiteral("Tagged Title"));
    EXPECT_EQ(reread->GetComment(), QStringLiteral("<&> \"quoted\""));
    EXPECT_EQ(reread->GetCuePosition(ptRamp1), 7.25);
    // The name comes from the item that is being read into; the tag has none to put in its place.
    EXPECT_EQ(reread->GetFilename(), path);
}

TEST_F(BassMetadataHandlerTest, CustomTagOnlyOnLocalMP3FilesOfAnyCase)
{
    const QString upper = Path(QStringLiteral("UPPER.MP3"));
    // Encoded under a lower-case name and then copied, as Encode knows its extensions only in
    // lower case.
    ASSERT_TRUE(QFile::copy(Encode(QStringLiteral("upper.mp3")), upper));
    const TRef<IFilePlaylistItem> item = NewItem(upper);
    item->SetTitle(QStringLiteral("Upper"));
    EXPECT_NO_THROW(Handler(item.Get())->WriteCustomTag());
    // One name fails for its type, the other for its location: the address ends in mp3 but is not
    // a local file.
    for (const QString& name : {fTone, QStringLiteral("http://127.0.0.1/x.mp3")}) {
        try {
            Handler(NewItem(name).Get())->WriteCustomTag();
            // Records the failure without leaving the test, so the second name is still tried.
            ADD_FAILURE() << name.toStdString();
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Writing file tag not supported for this file type or location."));
        }
    }
}

TEST_F(BassMetadataHandlerTest, CustomTagWithActionsLosesThem)
{
    const QString path = Encode(QStringLiteral("actions.mp3"));
    const TRef<IFilePlaylistItem> source = NewItem(path);
    source->SetTitle(QStringLiteral("From Tag"));
    // The cast is to a reference, so it throws if the item has another kind of action list, and
    // the test does not go on without an action.
    dynamic_cast<TFakeActionList&>(*source->GetStartActions()).SetName(QStringLiteral("run me"));
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>") + source->GetFilteredXML(144);
    // Makes sure that the action really is in the XML; otherwise an empty list at the end would
    // prove nothing.
    ASSERT_TRUE(xml.contains(QStringLiteral("run me")));
    // The XML goes to the script through a file, which avoids quoting it inside Python source.
    WriteFileBytes(Path(QStringLiteral("tag.xml")), xml.toUtf8());
    // The description is in capitals here, while WriteCustomTag's frame is looked up as Kestrova
    // above; the tag must be found in either spelling.
    Mutagen(path, QStringLiteral("t = ID3()\nt.add(TXXX(encoding=3, desc='KESTROVA', text=[open(sys.argv[2]).read()]))\n"
                                 "t.save(path)\n"),
            {Path(QStringLiteral("tag.xml"))});
    const TRef<IFilePlaylistItem> item = NewItem(path);
    TMetadataParts parts = cAllParts;
    TCuePositionTypes cues = cAllCues;
    Handler(item.Get())->ReadCustomTagEx(parts, cues);
    // The title shows that the tag was read, so the empty action list below is the reader's doing:
    // a file from elsewhere must not bring actions into a playlist.
    EXPECT_EQ(item->GetTitle(), QStringLiteral("From Tag"));
    EXPECT_TRUE(item->GetStartActions()->IsEmpty());
}

TEST_F(BassMetadataHandlerTest, SidecarInTheFolderWinsAndABrokenOneIsIgnored)
{
    const QString path = Encode(QStringLiteral("song.mp3"));
    const QString folder = Path(QStringLiteral("kmd"));
    QDir().mkpath(folder);
    const TRef<IFilePlaylistItem> source = NewItem(path);
    source->SetTitle(QStringLiteral("Beside"));
    // No folder is set yet, so this sidecar lands beside the audio file. The second one, written
    // after SetKMDFolder, lands in the folder.
    Handler(source.Get())->WriteKMD();
    fFactory->SetKMDFolder(folder);
    source->SetTitle(QStringLiteral("Central"));
    Handler(source.Get())->WriteKMD();
    // Both sidecars must exist with different titles, or the title read below would not tell which
    // one was used. The name is the full file name with .kmd added.
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".kmd")));
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/song.mp3.kmd")));

    TRef<IFilePlaylistItem> item = NewItem(path);
    TMetadataParts parts = cAllParts;
    TCuePositionTypes cues = cAllCues;
    Handler(item.Get())->ReadKMDEx(parts, cues);
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Central"));
    EXPECT_TRUE(parts.IsEmpty());

    // Cut off in the middle of an attribute, so it cannot be parsed.
    WriteFileBytes(folder + QStringLiteral("/song.mp3.kmd"), QByteArrayLiteral("<Item Title="));
    item = NewItem(path);
    parts = cAllParts;
    cues = cAllCues;
    Handler(item.Get())->ReadKMDEx(parts, cues);
    // Untouched sets mean that nothing was read: neither the broken sidecar nor, in its place, the
    // intact one beside the audio file.
    EXPECT_EQ(parts, cAllParts);
    EXPECT_EQ(cues, cAllCues);
}

TEST_F(BassMetadataHandlerTest, DurationOnlyFromDecodableFiles)
{
    const TRef<IFilePlaylistItem> item = NewItem(fTone);
    TMetadataParts parts = cAllParts;
    TCuePositionTypes cues = cAllCues;
    Handler(item.Get())->ReadDurationEx(parts, cues);
    EXPECT_NEAR(item->GetDuration(), 3.0, 0.001);
    EXPECT_FALSE(parts.Contains(mpDuration));

    const QString junk = Path(QStringLiteral("junk.mp3"));
    WriteFileBytes(junk, QByteArray(3000, 'j'));
    const TRef<IFilePlaylistItem> bad = NewItem(junk);
    // A duration that the item already has; the failed reading must not reset it.
    bad->SetDuration(5.0);
    const TRef<TBassMetadataHandler> handler = Handler(bad.Get());
    parts = cAllParts;
    handler->ReadDurationEx(parts, cues);
    // The second read runs on a handler that has already failed. It must neither throw nor report
    // any part as filled.
    handler->ReadNativeTagsEx(parts, cues);
    EXPECT_EQ(handler->State(), hsError);
    EXPECT_EQ(bad->GetDuration(), 5.0);
    EXPECT_EQ(parts, cAllParts);
    // A handler in the error state answers with an empty string.
    EXPECT_EQ(handler->GetTagData(QStringLiteral("TIT2")), QString());
}

TEST(AudioFileBlocksTest, ID3v2SizeCountsTheFooter)
{
    // The length is given because the text contains zero bytes and would end at the first one. The
    // last four bytes hold the size with 7 bits each: 2 * 128 + 1 = 257. The size does not count
    // the 10 bytes of the header itself.
    QByteArray header("ID3\x04\x00\x00\x00\x00\x02\x01", 10);
    EXPECT_EQ(ID3v2BlockSize(header), 257 + 10);
    // This flag announces a footer, a further 10 bytes at the end of the tag, so the block grows
    // from 267 to 277 bytes.
    header[5] = char(0x10);
    EXPECT_EQ(ID3v2BlockSize(header), 257 + 20);
    // Data that does not start with the ID3 mark has a block of size 0, so a caller can skip by
    // the result without a case of its own.
    EXPECT_EQ(ID3v2BlockSize(QByteArrayLiteral("RIFF......")), 0);
}

TEST(AudioFileBlocksTest, RadiohostAndDigasBlocksAreRead)
{
    // A Radiohost trailer in its short form: HEAD, cut start 21 (1 s), cut end 201 (10 s), fade in, fade out 41 (2 s), overlap 0.
    QByteArray file(200, 'a');
    QByteArray head("HEAD");
    for (quint32 value : {21u, 201u, 1u, 41u, 0u, 0u, 0u, 0u, 0u, 0u}) {
        // Each value takes four bytes, lowest first. The upper two are written as zeros, which is
        // enough for numbers below 65536.
        head.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF)).append(char(0)).append(char(0));
    }
    // The mark and ten values fill 44 bytes; zeros bring the head to 75, and the 8 bytes with the
    // closing mark make a trailer of 83.
    QByteArray trailer = head.leftJustified(75, '\0') + QByteArray("xTCHxxxx");
    file += trailer;
    const std::optional<TRadiohostHead> radiohost = ReadRadiohostTrailer(TByteSource::FromBytes(file));
    ASSERT_TRUE(radiohost.has_value());
    // Ticks are twentieths of a second counted from 1: (21 - 1) / 20 = 1 s, and (201 - 1) / 20 =
    // 10 s.
    EXPECT_EQ(RadiohostTicksToSeconds(radiohost->CutStart), 1.0);
    EXPECT_EQ(RadiohostTicksToSeconds(radiohost->CutEnd), 10.0);
    EXPECT_EQ(RadiohostTicksToSeconds(radiohost->FadeOut), 2.0);
    // Counted from 1, a 0 would come out as -0.05 s; it gives 0 instead.
    EXPECT_EQ(RadiohostTicksToSeconds(0), 0.0);
    // Bytes without the marks give no value, so ordinary audio files are not mistaken for either
    // format.
    EXPECT_FALSE(ReadRadiohostTrailer(TByteSource::FromBytes(QByteArray(100, 'x'))).has_value());
    EXPECT_FALSE(ReadDigasHeader(TByteSource::FromBytes(QByteArray(100, 'x'))).has_value());
}

} // namespace
