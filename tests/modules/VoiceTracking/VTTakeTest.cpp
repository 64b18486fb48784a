/*
 * Checks how a finished recording becomes a take, with hand-written ticks and silent audio instead
 * of playback. The early tests call the steps singly: thinning a fader envelope, then moving the
 * cue points of item A and of a cart. The later ones run MakeVTTake, which applies those steps to
 * copies, and pass its voice item on to EncodeVoiceTrackRecording. Ticks are milliseconds and cue
 * positions are seconds, so each expected position is a tick difference divided by 1000, added to
 * a position in the item. Only the encoding test loads the voice-tracking module.
 */
#include "VTTestSupport.h"

#include "Classes/FileAccess/MemoryFileData.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/VoiceTracking/VTTake.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds the inputs a recorder would deliver, envelopes and audio in memory. File items come from
// the base class with a set duration, so no audio file has to exist for them.
class VTTakeTest : public VTTestBase
{
protected:
    // Points lie 0.1 s apart and the first is at 0.1 s, not 0, because the position is advanced
    // before it is passed on. The tag tells a fader ride at the end of A from one at the beginning
    // of B.
    TRef<IEnvelope> Envelope(const std::vector<double>& iValues, const QString& iTag = cVTEndTag)
    {
        const TRef<IEnvelope> envelope(MakeInstanceObject<TEnvelope>(&fInstance));
        double position = 0;
        for (const double value : iValues)
            envelope->AddPoint(position += 0.1, value, iTag);
        return envelope;
    }

    // Drops positions and tags, so a comparison shows which values survive and in what order, but
    // not where they lie.
    static std::vector<double> Values(const IEnvelope* iEnvelope)
    {
        std::vector<double> result;
        for (int i = 0; i < iEnvelope->GetCount(); ++i)
            result.push_back(iEnvelope->GetItem(i)->GetValue());
        return result;
    }

    // Raw 16-bit stereo silence at 48 kHz, iSeconds long.
    TRef<IFileData> Silence(double iSeconds)
    {
        const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
        // One frame is 4 bytes, two channels of 2 bytes. Rounding to whole frames before
        // multiplying keeps the data from ending inside a frame: 1.5 s gives 72,000 frames,
        // 288,000 bytes.
        const QByteArray bytes(qsizetype(std::llround(iSeconds * 48000)) * 4, '\0');
        data->Append(bytes.constData(), qint32(bytes.size()));
        // Rate, channel count and sample format must match the bytes built above, as raw samples
        // carry no description of their own.
        return VTRecordingAsWAV(&fInstance, 48000, 2, sf16bit, TRef<IFileData>(data));
    }
};

// A run of equal values keeps its two ends, so the level stays flat up to the next move: three
// points at -6 become two. A run of 0 at the start shrinks to one point, and an envelope holding
// nothing but a single 0 ends up empty, since the fader never left 0 dB.
TEST_F(VTTakeTest, ThinningKeepsOnlyWhereTheFaderMoved)
{
    const struct
    {
        std::vector<double> In;
        std::vector<double> Out;
    } rows[] = {
        {{0, 0, -6, -6, -6, 0}, {0, -6, -6, 0}},
        {{}, {}},
        {{-3}, {-3}},
        {{0}, {}},
        {{-6, -6, -6}, {-6, -6}},
        {{-1, -2, -3}, {-1, -2, -3}},
    };
    for (const auto& row : rows) {
        const TRef<IEnvelope> envelope = Envelope(row.In);
        ThinRecorderEnvelope(envelope.Get());
        EXPECT_EQ(Values(envelope.Get()), row.Out);
    }
}

TEST_F(VTTakeTest, ItemAStartsTheNextItemWhereTheRecordingStarted)
{
    struct Row
    {
        const char* Name;
        double RecordStartPos;
        // In both tick fields -1 means that it did not happen. A real tick is turned into a
        // position in A: 150 + (14000 - 10000) / 1000 = 154 for the fade, and 150 + 6 = 156 for
        // the stop.
        qint64 FadeOutTime;
        qint64 StopTime;
        // Decides about A's own fade-out when no fade was made by hand: on keeps the 170, off
        // clears it to 0.
        bool AutoFadeOut;
        // A start at position 0 is stored as 0.001, because a start-next of 0 reads the same as
        // one that was never set.
        double StartNext;
        double FadeOut;
        double CueOut;
    };
    // The item had a fade-out at 170 s and a cue-out at 175 s; recording
    // started at tick 10,000.
    const Row rows[] = {
        {"at position 0", 0, -1, -1, false, 0.001, 0, 175},
        {"no fade, option off", 150, -1, -1, false, 150, 0, 175},
        {"no fade, option on", 150, -1, -1, true, 150, 170, 175},
        {"faded after 4 s", 150, 14000, -1, false, 150, 154, 175},
        {"stopped after 6 s", 150, -1, 16000, true, 150, 170, 156},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IPlaylistItem> a = FileItem(QStringLiteral("A"), 180);
        a->SetCuePosition(ptFadeOut, 170);
        a->SetCuePosition(ptFadeEnd, 172);
        a->SetCuePosition(ptCueOut, 175);
        TVTRecordingTimes times;
        times.RecordStartPos = row.RecordStartPos;
        times.RecordStartTime = 10000;
        times.FadeOutTime = row.FadeOutTime;
        times.StopTime = row.StopTime;
        ApplyRecordingToItemA(a.Get(), nullptr, times, row.AutoFadeOut);
        EXPECT_DOUBLE_EQ(a->GetCuePosition(ptStartNext), row.StartNext);
        EXPECT_DOUBLE_EQ(a->GetCuePosition(ptFadeOut), row.FadeOut);
        // The old fade end at 172 is cleared in every row, even where the fade-out at 170 stays.
        EXPECT_DOUBLE_EQ(a->GetCuePosition(ptFadeEnd), 0);
        EXPECT_DOUBLE_EQ(a->GetCuePosition(ptCueOut), row.CueOut);
    }
}

TEST_F(VTTakeTest, AnItemAThatDidNotPlayStaysAsItWas)
{
    const TRef<IPlaylistItem> a = FileItem(QStringLiteral("A"), 180);
    a->SetCuePosition(ptFadeOut, 170);
    // Default times stand for an A that did not play. The single -6 point would survive thinning,
    // so the empty envelope below shows that it was not applied at all.
    ApplyRecordingToItemA(a.Get(), Envelope({-6}).Get(), TVTRecordingTimes{}, false);
    EXPECT_DOUBLE_EQ(a->GetCuePosition(ptStartNext), 0);
    EXPECT_DOUBLE_EQ(a->GetCuePosition(ptFadeOut), 170);
    EXPECT_EQ(a->GetVolumeEnvelope()->GetCount(), 0);
}

TEST_F(VTTakeTest, ACartIsCutOnlyWhenItWouldPlayNoticeablyLonger)
{
    struct Row
    {
        const char* Name;
        double Duration;
        // Here 0, not -1, means that the cart was still playing; its start-next then stays at 1.
        qint64 StopTS;
        bool FadeOut;
        double FadeOutPoint;
        double CueOut;
        double StartNext;
    };
    // Fired at tick 12,000, 2 s into the recording; its start-next was 1 s.
    const Row rows[] = {
        {"stopped, 3.05 s audible", 3.05, 15000, false, 0, 0, 0},
        {"stopped, 3.2 s audible", 3.2, 15000, false, 0, 3, 0},
        {"faded, 3.2 s audible", 3.2, 15000, true, 3, 0, 0},
        {"still playing", 3.2, 0, false, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IPlaylistItem> cart = FileItem(QStringLiteral("Cart"), row.Duration);
        cart->SetCuePosition(ptStartNext, 1);
        // The cut depends on the audible duration, so this makes sure that the start-next at 1 s
        // does not shorten it.
        ASSERT_NEAR(cart->GetAudibleDuration(), row.Duration, 1e-9);
        TVTCartInfo info;
        info.Item = cart;
        info.StartTS = 12000;
        info.StopTS = row.StopTS;
        info.FadeOut = row.FadeOut;
        const double offset = ApplyRecordingToCart(cart.Get(), info, 10000);
        // The return value is the cart's place in the recording, (12000 - 10000) / 1000, whether
        // or not the cart was cut.
        EXPECT_DOUBLE_EQ(offset, 2.0);
        EXPECT_DOUBLE_EQ(cart->GetCuePosition(ptStartNext), row.StartNext);
        EXPECT_DOUBLE_EQ(cart->GetCuePosition(ptFadeOut), row.FadeOutPoint);
        EXPECT_DOUBLE_EQ(cart->GetCuePosition(ptCueOut), row.CueOut);
    }
}

TEST_F(VTTakeTest, ATakeHoldsEditedCopiesAndAGuidNamedVoiceItem)
{
    const TRef<IPlaylistItem> a = FileItem(QStringLiteral("A"), 180);
    const TRef<IPlaylistItem> b = FileItem(QStringLiteral("B"), 200);
    const TRef<IEnvelope> envelopeA = Envelope({0, 0, -6, -6, -6, 0}, cVTEndTag);
    const TRef<IEnvelope> envelopeB = Envelope({-3, 0}, cVTBeginTag);
    TVTRecordingTimes times;
    times.RecordStartPos = 160;
    times.RecordStartTime = 10000;
    // B's start becomes the voice item's start-next: (15500 - 10000) / 1000 = 5.5.
    times.PlayerBStartTime = 15500;
    const TVTTake take = MakeVTTake(&fInstance, 1, a.Get(), envelopeA.Get(), b.Get(), envelopeB.Get(), times, {},
                                    Silence(1.0), false);
    EXPECT_EQ(take.TakeNo, 1);
    // Copies: the items handed in are never changed.
    ASSERT_TRUE(take.ItemA && take.ItemB && take.ItemMic);
    EXPECT_NE(take.ItemA.Get(), a.Get());
    EXPECT_DOUBLE_EQ(a->GetCuePosition(ptStartNext), 0);
    EXPECT_EQ(a->GetVolumeEnvelope()->GetCount(), 0);
    EXPECT_DOUBLE_EQ(take.ItemA->GetCuePosition(ptStartNext), 160);
    // Six points went in and four remain, so A's envelope was thinned on its way into the copy;
    // B's two differ and both stay.
    EXPECT_EQ(take.ItemA->GetVolumeEnvelope()->GetCount(), 4);
    EXPECT_EQ(take.ItemB->GetVolumeEnvelope()->GetCount(), 2);
    // Without carts the voice item goes between A and B; B starts 5.5 s in.
    const TRef<IPlaylistItem> mic = Query<IPlaylistItem>(take.ItemMic.Get());
    // The pointers are compared through the same interface: without carts ItemVT is the voice item
    // itself, with no container around it.
    EXPECT_EQ(take.ItemVT.Get(), mic.Get());
    EXPECT_DOUBLE_EQ(take.ItemVT->GetCuePosition(ptStartNext), 5.5);
    EXPECT_EQ(mic->GetItemType(), pitVoice);
    EXPECT_EQ(mic->GetTitle(), QStringLiteral("Voice Track"));
    static const QRegularExpression cName(QStringLiteral(
        "^ram:VoiceTrack-\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.wav$"));
    EXPECT_TRUE(cName.match(take.ItemMic->GetFilename()).hasMatch()) << take.ItemMic->GetFilename().toStdString();
    EXPECT_TRUE(take.ItemMic->GetRAMFileData());

    // A second take has a name of its own.
    const TVTTake second =
        MakeVTTake(&fInstance, 2, a.Get(), nullptr, nullptr, nullptr, times, {}, Silence(0.5), false);
    EXPECT_NE(second.ItemMic->GetFilename(), take.ItemMic->GetFilename());
    EXPECT_FALSE(second.ItemB);
}

TEST_F(VTTakeTest, CartsFiredWhileRecordingJoinTheVoiceInAMultitrackContainer)
{
    const TRef<IPlaylistItem> cart = FileItem(QStringLiteral("Jingle"), 4.0);
    // The cue-in shifts both results below. Fired 3 s into the recording, the track must begin at
    // 3 - 0.5 = 2.5, and 3 s of sound from the cue-in end at 0.5 + 3 = 3.5.
    cart->SetCuePosition(ptCueIn, 0.5);
    TVTCartInfo info;
    info.Item = cart;
    info.StartTS = 13000;
    info.StopTS = 16000;
    TVTRecordingTimes times;
    times.RecordStartTime = 10000;
    const TVTTake take =
        MakeVTTake(&fInstance, 1, nullptr, nullptr, nullptr, nullptr, times, {info}, Silence(1.0), false);
    EXPECT_FALSE(take.ItemA);
    const TRef<IMultiTrackContainerPlaylistItem> container =
        Query<IMultiTrackContainerPlaylistItem>(take.ItemVT.Get());
    ASSERT_TRUE(container);
    EXPECT_EQ(take.ItemVT->GetTitle(), QStringLiteral("Voice Track"));
    const TRef<IMultiPlaylist> tracks = container->GetPlaylist();
    ASSERT_EQ(tracks->GetCount(), 2);
    // The voice is the first track and is the very object in ItemMic, so later changes to that
    // item, such as its new filename after encoding, show in the container too.
    EXPECT_EQ(tracks->GetItem(0).Get(), Query<IPlaylistItem>(take.ItemMic.Get()).Get());
    // Its cue-in falls where it was fired; the copy is cut 3 s after its
    // cue-in, as long as it was heard; the cart itself is not.
    EXPECT_DOUBLE_EQ(tracks->GetMultiPlaylistMetadata(1)->GetOffset(), 2.5);
    EXPECT_NE(tracks->GetItem(1).Get(), cart.Get());
    EXPECT_DOUBLE_EQ(tracks->GetItem(1)->GetCuePosition(ptCueOut), 3.5);
    EXPECT_DOUBLE_EQ(cart->GetCuePosition(ptCueOut), 0);
}

TEST_F(VTTakeTest, EncodingWritesTheRecordingUnderItsGuidName)
{
    // Encoding needs the loaded module, which holds the output folder set next.
    UseModule();
    fVT->SetOutputFolder(QStringLiteral("$ROOTFOLDER/Tracks"));
    TVTRecordingTimes times;
    const TVTTake take =
        MakeVTTake(&fInstance, 1, nullptr, nullptr, nullptr, nullptr, times, {}, Silence(1.5), false);
    const TRef<IPlaylistItem> mic = Query<IPlaylistItem>(take.ItemMic.Get());
    // A title is free text. This one contains path steps, and the checks below show that neither
    // the folder nor the file name is taken from it.
    mic->SetTitle(QStringLiteral("../../etc/Morning show"));
    // Kept before encoding, which replaces the item's filename with the path on disk. Skipping the
    // 4 characters of "ram:" later leaves the name the file must have.
    const QString ramName = take.ItemMic->GetFilename();
    EncodeVoiceTrackRecording(&fInstance, take.ItemMic.Get());
    const QString file = take.ItemMic->GetFilename();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(fFolder.path()).filePath(QStringLiteral("Tracks")));
    EXPECT_EQ(QFileInfo(file).fileName(), QFileInfo(ramName.mid(4)).fileName());
    // The item lets go of the recording in memory once the file has taken its place.
    EXPECT_FALSE(take.ItemMic->GetRAMFileData());
    ASSERT_TRUE(QFileInfo::exists(file));
    const double duration = RunTool(QStringLiteral("ffprobe"),
                                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                     QStringLiteral("format=duration"), QStringLiteral("-of"),
                                     QStringLiteral("default=nw=1:nk=1"), file})
                                .trimmed()
                                .toDouble();
    EXPECT_NEAR(duration, 1.5, 0.05);

    // Encoded once, the item no longer names a recording in memory.
    try {
        // The filename is now a path without "ram:", so a second call must throw and name that
        // path instead of writing another file.
        EncodeVoiceTrackRecording(&fInstance, take.ItemMic.Get());
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unexpected filename: ") + file);
    }
}

} // namespace
