#include "GUI/Peakmeter.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/LevelTools.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Distinct fixed colours per role, so a pixel tells which role painted it.
const std::array<TColor, 7> cColors = {0x101010, 0x202020, 0x303030, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF};

TPeakmeterSkin TestSkin(TPeakmeterDesign iDesign)
{
    TPeakmeterSkin skin = TPeakmeterSkin::CreateDefault();
    skin.Design = iDesign;
    for (size_t i = 0; i < cColors.size(); ++i)
        skin.Colors[i] = TColorConfig(cColors[i]);
    return skin;
}

QColor RoleColor(TPeakmeterColor iRole)
{
    return TColorToQColor(cColors.at(size_t(iRole)));
}

QImage Paint(const TPeakmeterSkin& iSkin, const TPeakmeterState& iState, qint64 iNow, QSize iSize = {104, 14},
             TPeakmeterOrientation iOrientation = poHorizontal)
{
    QImage image(iSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPeakmeter(painter, QRect(QPoint(0, 0), iSize), iOrientation, nullptr, iSkin, iState, iNow);
    return image;
}

TLevelState Levels(std::initializer_list<float> iPeaks)
{
    TLevelState state;
    for (float peak : iPeaks) {
        TChannelLevelState channel;
        channel.Peak = peak;
        state.ChannelLevels.append(channel);
    }
    return state;
}

// A state of one channel that was last above 0 dB at iOverload (0: never).
TPeakmeterState OneChannel(float iLevel, float iHold, qint64 iOverload)
{
    TPeakmeterState state;
    state.ChannelInfo.resize(1);
    state.ChannelInfo[0].DrawLevel = iLevel;
    state.ChannelInfo[0].DrawHoldLevel = iHold;
    state.ChannelInfo[0].LastOverload = iOverload;
    return state;
}

} // namespace

TEST(PeakmeterStateTest, LevelsFallAndTheHoldWaitsBeforeItFollows)
{
    TPeakmeterState state;
    state.Update(Levels({1.0f, 0.0f, 10.0f}), 1000);
    ASSERT_EQ(state.ChannelInfo.size(), 3u);
    // The first call only sizes the channels.
    EXPECT_EQ(state.ChannelInfo[0].DrawLevel, -200.0f);
    state.Update(Levels({1.0f, 0.0f, 10.0f}), 1050);
    EXPECT_FLOAT_EQ(state.ChannelInfo[0].DrawLevel, 0.0f);
    EXPECT_EQ(state.ChannelInfo[1].DrawLevel, -200.0f) << "silence reads -200 dB";
    EXPECT_FLOAT_EQ(state.ChannelInfo[2].DrawLevel, 10.0f) << "+20 dB is capped at +10 dB";
    EXPECT_EQ(state.ChannelInfo[0].LastOverload, 0) << "exactly 0 dB is no overload";
    EXPECT_EQ(state.ChannelInfo[2].LastOverload, 1050);

    // Silence from here: the bar falls 40/3 dB a second, the hold stays 1.5 s and then falls too.
    qint64 now = 1050;
    while (now < 2050) {
        now += 50;
        state.Update(Levels({0.0f, 0.0f, 0.0f}), now);
        EXPECT_GE(state.ChannelInfo[0].DrawHoldLevel, state.ChannelInfo[0].DrawLevel);
    }
    EXPECT_NEAR(state.ChannelInfo[0].DrawLevel, -13.333f, 0.01f);
    EXPECT_FLOAT_EQ(state.ChannelInfo[0].DrawHoldLevel, 0.0f);
    while (now < 2550) {
        now += 50;
        state.Update(Levels({0.0f, 0.0f, 0.0f}), now);
    }
    EXPECT_FLOAT_EQ(state.ChannelInfo[0].DrawHoldLevel, 0.0f) << "still held at 1.5 s";
    now += 300;
    state.Update(Levels({0.0f, 0.0f, 0.0f}), now);
    EXPECT_NEAR(state.ChannelInfo[0].DrawHoldLevel, -4.0f, 0.01f);
    for (int i = 0; i < 400; ++i) {
        now += 50;
        state.Update(Levels({0.0f, 0.0f, 0.0f}), now);
        EXPECT_GE(state.ChannelInfo[0].DrawHoldLevel, state.ChannelInfo[0].DrawLevel);
    }
    EXPECT_EQ(state.ChannelInfo[0].DrawLevel, -200.0f);
    EXPECT_EQ(state.ChannelInfo[0].DrawHoldLevel, -200.0f);

    // Fewer channels drop the trailing ones; more start silent.
    state.Update(Levels({0.5f}), now + 50);
    EXPECT_EQ(state.ChannelInfo.size(), 1u);
    state.Update(Levels({0.5f, 0.5f}), now + 100);
    EXPECT_EQ(state.ChannelInfo.size(), 2u);
}

TEST(PeakmeterPaintTest, ClipMarkFollowsTheLastOverloadAndNeverMeansNever)
{
    const TPeakmeterSkin skin = TestSkin(pdClassic);
    const QSize size(104, 14);
    // The clip strip is the right ClipWidth pixels of the bar (inside the margins).
    const QPoint clip(size.width() - 2 - 1, 7);
    const struct
    {
        const char* Case;
        qint64 LastOverload;
        qint64 Now;
        bool Lit;
    } rows[] = {
        {"just after an overload", 5000, 5100, true},
        {"at the timeout", 5000, 6000, true},
        {"after the timeout", 5000, 6001, false},
        // Soon after boot the tick count is below the timeout: 0 is never, not "at boot".
        {"never over 0 dB, soon after boot", 0, 400, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        const QImage image = Paint(skin, OneChannel(-10.0f, -10.0f, row.LastOverload), row.Now, size);
        EXPECT_EQ(image.pixelColor(clip), RoleColor(row.Lit ? pcClip : pcInactive));
    }
    // Muted: silent and unmarked, while the state still tracks.
    TPeakmeterState muted = OneChannel(-1.0f, -1.0f, 5000);
    muted.Muted = true;
    const QImage image = Paint(skin, muted, 5100, size);
    EXPECT_EQ(image.pixelColor(clip), RoleColor(pcInactive));
    EXPECT_EQ(image.pixelColor(2, 7), RoleColor(pcInactive)) << "the first segment is dark";
}

TEST(PeakmeterPaintTest, ClassicSegmentsLightUpToTheLevelInTheirZones)
{
    const TPeakmeterSkin skin = TestSkin(pdClassic);
    // 100 px bar: clip strip 4 + padding 2 leave 94 px, 47 segments of 2 px.
    const QImage image = Paint(skin, OneChannel(-3.0f, -3.0f, 0), 0);
    EXPECT_EQ(image.pixelColor(2, 7), RoleColor(pcActive));
    // The last segment (0 dB) is dark at -3 dB; the one of about -5 dB is headroom.
    EXPECT_EQ(image.pixelColor(2 + 46 * 2, 7), RoleColor(pcInactive));
    const int headroomSegment = 42;  // 42 / 47 of the scale: about -4.3 dB
    EXPECT_EQ(image.pixelColor(2 + (headroomSegment - 1) * 2, 7), RoleColor(pcHeadroom));
    EXPECT_EQ(image.pixelColor(2 + headroomSegment * 2, 7), RoleColor(pcHeadroom));
    EXPECT_EQ(image.pixelColor(2 + (headroomSegment + 1) * 2, 7), RoleColor(pcInactive)) << "about -2.6 dB, above the level";
    EXPECT_EQ(image.pixelColor(2 + 38 * 2, 7), RoleColor(pcActive)) << "about -6.2 dB";
    EXPECT_EQ(image.pixelColor(0, 0), RoleColor(pcBackground)) << "the margins are background";
    // Each segment is 1 px lit and 1 px of background.
    EXPECT_EQ(image.pixelColor(3, 7), RoleColor(pcBackground));
    // A skin without a positive segment width draws the background only, without failing.
    TPeakmeterSkin broken = skin;
    broken.Dimensions[pdTotalWidth] = 0;
    EXPECT_EQ(Paint(broken, OneChannel(-3.0f, -3.0f, 0), 0).pixelColor(2, 7), RoleColor(pcBackground));
}

TEST(PeakmeterPaintTest, ModernBarShowsZonesAndThePeakHold)
{
    const TPeakmeterSkin skin = TestSkin(pdModern);
    const QSize size(104, 14);
    // Bar 100 px; -6 dB is at 0.85, so the headroom zone starts at 85 px.
    const QImage image = Paint(skin, OneChannel(-1.0f, -0.5f, 5000), 5100, size);
    EXPECT_EQ(image.pixelColor(2 + 10, 7), RoleColor(pcActive));
    EXPECT_EQ(image.pixelColor(2 + 90, 7), RoleColor(pcHeadroom));
    // -1 dB reaches 97.5 -> 98 px (halves to even); the hold above -6 dB is a headroom mark ending at 99 px.
    EXPECT_EQ(image.pixelColor(2 + 98, 7), RoleColor(pcHeadroom));
    EXPECT_EQ(image.pixelColor(2 + 99, 7), RoleColor(pcInactive));
    // With the defaults the overload zone never shows, even at +10 dB.
    const QImage loud = Paint(skin, OneChannel(10.0f, 10.0f, 5000), 5100, size);
    for (int x = 2; x < 102; ++x)
        EXPECT_NE(loud.pixelColor(x, 7), RoleColor(pcOverload)) << x;
    EXPECT_EQ(loud.pixelColor(2 + 99, 7), RoleColor(pcHeadroom));
    // Standing upright the bar grows from the bottom.
    const QImage upright = Paint(skin, OneChannel(-20.0f, -20.0f, 0), 0, {14, 104}, poVertical);
    EXPECT_EQ(upright.pixelColor(7, 104 - 2 - 1), RoleColor(pcActive));
    EXPECT_EQ(upright.pixelColor(7, 2), RoleColor(pcInactive));
}

TEST(PeakmeterPaintTest, NoChannelsAndTinyControlsAreDrawnSafely)
{
    const TPeakmeterSkin skin = TestSkin(pdModern);
    const QImage empty = Paint(skin, TPeakmeterState(), 0, {20, 10});
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(empty.pixelColor(x, 5), RoleColor(pcEmptyBackground));
    // More channels than pixels and a control narrower than its margins.
    TPeakmeterState many;
    many.ChannelInfo.resize(64);
    for (TPeakmeterDesign design : {pdClassic, pdModern}) {
        Paint(TestSkin(design), many, 0, {3, 5});
        Paint(TestSkin(design), many, 0, {5, 3}, poVertical);
    }
}

TEST(PeakmeterSkinTest, KeysAfterThePrefixOverrideAndBadValuesKeepWhatWasThere)
{
    TGUITestInstance test;
    TPeakmeterSkin skin = TPeakmeterSkin::CreateDefault();
    EXPECT_EQ(skin.Design, pdModern);
    EXPECT_EQ(skin.Color(pcClip).SkinColor, scPeakmeterClip);
    EXPECT_EQ(skin.Dimension(pdClipWidth), 4);
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>(QStringList{
        QStringLiteral("MeterDesign=Classic"), QStringLiteral("MeterActiveColor=#00FF00"),
        QStringLiteral("MeterClipColor="), QStringLiteral("MeterTotalWidth=3"), QStringLiteral("MeterOverload=-2.5"),
        QStringLiteral("MeterClipTimeout=250"), QStringLiteral("Design=Modern")});
    skin.LoadSkin(*values, QStringLiteral("Meter"));
    EXPECT_EQ(skin.Design, pdClassic);
    EXPECT_EQ(skin.Color(pcActive).ToString(), QStringLiteral("#00FF00"));
    EXPECT_EQ(skin.Color(pcClip).SkinColor, scPeakmeterClip) << "an empty colour keeps the current one";
    EXPECT_EQ(skin.Dimension(pdTotalWidth), 3);
    EXPECT_FLOAT_EQ(skin.OverloadThreshold, -2.5f);
    EXPECT_EQ(skin.ClipTimeout, 250);
    EXPECT_FLOAT_EQ(skin.Headroom, -6.0f);
    // An unknown design keeps the current one.
    skin.LoadSkin(*MakeRef<TConfigStringList>(QStringList{QStringLiteral("Design=Fancy")}), QString());
    EXPECT_EQ(skin.Design, pdClassic);
}

namespace {

class TFixedLevels final : public TRefCounted, public virtual ILevelInfo
{
public:
    explicit TFixedLevels(TLevelState iLevels) : fLevels(std::move(iLevels)) {}
    TLevelState GetLevels() const override { return fLevels; }

private:
    ~TFixedLevels() override = default;
    TLevelState fLevels;
};

} // namespace

TEST(PeakmeterControlTest, AnotherSourceRestartsTheChannelsAndNoSourceShowsTheEmptyMeter)
{
    TGUITestInstance test;
    TPeakmeter meter(nullptr, &test.Instance());
    EXPECT_EQ(meter.GetOrientation(), poHorizontal);
    const TRef<ILevelInfo> loud = MakeRef<TFixedLevels>(Levels({1.0f, 1.0f}));
    meter.SetLevelInfo(loud);
    meter.Poll();
    meter.Poll();
    ASSERT_EQ(meter.State().ChannelInfo.size(), 2u);
    EXPECT_FLOAT_EQ(meter.State().ChannelInfo[0].DrawLevel, 0.0f);
    // The same source again changes nothing; another one starts from silence.
    meter.SetLevelInfo(loud);
    EXPECT_EQ(meter.State().ChannelInfo.size(), 2u);
    meter.SetLevelInfo(MakeRef<TFixedLevels>(Levels({0.0f})));
    EXPECT_TRUE(meter.State().ChannelInfo.empty());
    meter.Poll();
    ASSERT_EQ(meter.State().ChannelInfo.size(), 1u);
    EXPECT_EQ(meter.State().ChannelInfo[0].DrawLevel, -200.0f);
    // No source: no channels, the empty background.
    meter.SetLevelInfo(nullptr);
    meter.Poll();
    EXPECT_TRUE(meter.State().ChannelInfo.empty());
    meter.SetMuted(true);
    EXPECT_TRUE(meter.GetMuted());
    meter.resize(50, 12);
    QImage image(meter.size(), QImage::Format_RGB32);
    meter.render(&image);
    EXPECT_EQ(image.pixelColor(25, 6), TColorToQColor(ResolveSystemColor(DefaultSkinColor(scPeakmeterEmptyBackground, smLight), smLight)));
}
