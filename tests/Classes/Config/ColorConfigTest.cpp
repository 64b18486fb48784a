/*
 * Tests how a colour setting is read from text and written back. One text can mean a fixed colour,
 * a pair, or a key from one of several enumerations, and the mode records which of them matched
 * and so which field holds the value. A table drives the parsing, both with FromString, which
 * keeps unknown text, and with TryFromString, which refuses it. The other tests cover empty text,
 * the mode set by each conversion, and the enumerations behind the keys.
 */
#include "Classes/Config/ColorConfig.h"

#include "Classes/Config/EnumerationTables.h"
#include "Foundation/EnumHelpers.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

// The field a row expects for its mode.
using TExpected = std::variant<TColor, TColorPair, TPredefinedColor, TSkinColor, TStyleColor, TStyleFont,
                               TSystemColor, QString>;

// Only the field that belongs to the mode is compared. A row whose value has another type than its
// mode calls for makes std::get throw, which fails the test. A new mode needs its own case here,
// or its rows would pass with the value unchecked.
void ExpectPayload(const TColorConfig& iConfig, const TExpected& iExpected)
{
    switch (iConfig.Mode) {
    case cmFixed:
        EXPECT_EQ(iConfig.FixedColor, std::get<TColor>(iExpected));
        break;
    case cmFixedPair:
        EXPECT_EQ(iConfig.FixedColorPair.Light, std::get<TColorPair>(iExpected).Light);
        EXPECT_EQ(iConfig.FixedColorPair.Dark, std::get<TColorPair>(iExpected).Dark);
        break;
    case cmPredefinedColor:
        EXPECT_EQ(iConfig.PredefinedColor, std::get<TPredefinedColor>(iExpected));
        break;
    case cmSkinColor:
        EXPECT_EQ(iConfig.SkinColor, std::get<TSkinColor>(iExpected));
        break;
    case cmStyleColor:
        EXPECT_EQ(iConfig.StyleColor, std::get<TStyleColor>(iExpected));
        break;
    case cmStyleFont:
        EXPECT_EQ(iConfig.StyleFont, std::get<TStyleFont>(iExpected));
        break;
    case cmSystemColor:
        EXPECT_EQ(iConfig.SystemColor, std::get<TSystemColor>(iExpected));
        break;
    case cmUnknown:
        EXPECT_EQ(iConfig.UnknownValue, std::get<QString>(iExpected));
        break;
    }
}

TEST(ColorConfigTest, ParseTable)
{
    struct TRow
    {
        const char* Text;
        TColorMode Mode;
        TExpected Value;
        // The text written back.
        const char* Written;
    };
    // A TColor has red in its lowest byte, so "#FF8000" becomes 0x0080FF. In the short form each
    // digit fills only the upper half of its byte: "#fff" gives F0F0F0, not FFFFFF. Plain numbers
    // are the TColor itself: 12345 is 0x3039, so red is 39 and green 30, written "#393000", and
    // "$FF" is hexadecimal and means pure red. Style keys keep their sc or sf prefix, while the
    // other keys go without one.
    const TRow rows[] = {
        {"#FF8000", cmFixed, TColor(0x0080FF), "#FF8000"},
        {"#ff8000", cmFixed, TColor(0x0080FF), "#FF8000"},
        {"#fff", cmFixed, TColor(0xF0F0F0), "#F0F0F0"},
        {"#fff, #000", cmFixedPair, TColorPair{0xF0F0F0, 0}, "#F0F0F0,#000000"},
        {"#FF0000,#0000FF", cmFixedPair, TColorPair{0x0000FF, 0xFF0000}, "#FF0000,#0000FF"},
        {"LightRed", cmPredefinedColor, pcLightRed, "LightRed"},
        {"Black", cmPredefinedColor, pcBlack, "Black"},
        {"ButtonBorder", cmSkinColor, scButtonBorder, "ButtonBorder"},
        {"SelectPlaylistError", cmSkinColor, scSelectPlaylistError, "SelectPlaylistError"},
        {"scBorder", cmStyleColor, scBorder, "scBorder"},
        {"sfWindowTextNormal", cmStyleFont, sfWindowTextNormal, "sfWindowTextNormal"},
        {"ScrollBar", cmSystemColor, syscolScrollBar, "ScrollBar"},
        {"3DDkShadow", cmSystemColor, syscol3DDkShadow, "3DDkShadow"},
        {"12345", cmFixed, TColor(12345), "#393000"},
        {"$FF", cmFixed, TColor(0xFF), "#FF0000"},
        {"no-such-colour", cmUnknown, QStringLiteral("no-such-colour"), "no-such-colour"},
        // Keys are compared with case.
        {"lightred", cmUnknown, QStringLiteral("lightred"), "lightred"},
        // A pair holds two HTML colours only; then no later rule fits either.
        {"Red,#000000", cmUnknown, QStringLiteral("Red,#000000"), "Red,#000000"},
        {"#fff,#000,#111", cmUnknown, QStringLiteral("#fff,#000,#111"), "#fff,#000,#111"},
        {"#12345", cmUnknown, QStringLiteral("#12345"), "#12345"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        const QString text = QString::fromLatin1(row.Text);
        TColorConfig config;
        // FromString succeeds even for text that no rule fits: it keeps the text as the unknown
        // value, so that writing it back loses nothing.
        ASSERT_TRUE(config.FromString(text));
        ASSERT_EQ(config.Mode, row.Mode);
        ExpectPayload(config, row.Value);
        EXPECT_EQ(config.ToString(), QString::fromLatin1(row.Written));

        // Starts from a known colour, so that a refused text can be seen to leave both the mode
        // and the value as they were.
        TColorConfig tried(pcGray3);
        EXPECT_EQ(tried.TryFromString(text), row.Mode != cmUnknown);
        EXPECT_EQ(tried.Mode, row.Mode != cmUnknown ? row.Mode : cmPredefinedColor);
        if (row.Mode == cmUnknown) {
            EXPECT_EQ(tried.PredefinedColor, pcGray3);
        }
    }
}

TEST(ColorConfigTest, EmptyTextChangesNothing)
{
    TColorConfig config(scWaveformCue);
    // Empty text is refused by both methods, unlike unknown text, which FromString accepts.
    EXPECT_FALSE(config.FromString(QString()));
    EXPECT_FALSE(config.TryFromString(QString()));
    EXPECT_EQ(config.Mode, cmSkinColor);
    EXPECT_EQ(config.SkinColor, scWaveformCue);

    // With no earlier value to keep, the result is the fixed colour clNone, which is written as
    // empty text again.
    const TColorConfig fromEmpty(QString{});
    EXPECT_EQ(fromEmpty.Mode, cmFixed);
    EXPECT_EQ(fromEmpty.FixedColor, clNone);
    EXPECT_EQ(fromEmpty.ToString(), QString());

    // The second argument is used only when the text is empty; in the next line "Window" is parsed
    // and pcRed plays no part.
    EXPECT_EQ(TColorConfig::NewFromString(QString(), TColorConfig(syscolWindow)).SystemColor, syscolWindow);
    EXPECT_EQ(TColorConfig::NewFromString(QStringLiteral("Window"), TColorConfig(pcRed)).Mode, cmSystemColor);
}

TEST(ColorConfigTest, ConversionsSetTheirMode)
{
    EXPECT_EQ(TColorConfig(TColor(0x123456)).Mode, cmFixed);
    EXPECT_EQ(TColorConfig(TColorPair{1, 2}).Mode, cmFixedPair);
    EXPECT_EQ(TColorConfig(pcCyan).Mode, cmPredefinedColor);
    // scCartwallGrid and scWindow share a prefix but belong to different enumerations, and it is
    // the type that selects the constructor and with it the mode.
    EXPECT_EQ(TColorConfig(scCartwallGrid).Mode, cmSkinColor);
    EXPECT_EQ(TColorConfig(scWindow).Mode, cmStyleColor);
    EXPECT_EQ(TColorConfig(sfPanelTextNormal).Mode, cmStyleFont);
    EXPECT_EQ(TColorConfig(syscolMenuBar).Mode, cmSystemColor);
    EXPECT_EQ(TColorConfig().ToString(), QString());
}

TEST(ColorConfigTest, EnumerationSizesAndStartUpKeys)
{
    // The counts are fixed on purpose: adding or removing a value has to be matched here.
    EXPECT_EQ(EnumTypeInfo<TSkinColor>().Count(), 65);
    EXPECT_EQ(EnumTypeInfo<TSystemColor>().Count(), 30);
    EXPECT_EQ(EnumTypeInfo<TStyleColor>().Count(), 30);
    EXPECT_EQ(EnumTypeInfo<TStyleFont>().Count(), 85);

    BuildEnumerationTables();
    // The key drops the sc prefix of the skin colour, and in the other direction "BtnFace" finds
    // syscolBtnFace.
    EXPECT_EQ(TEnum<TSkinColor>::ToKey(scProgressBarRamp2), QStringLiteral("ProgressBarRamp2"));
    EXPECT_EQ(TEnum<TSystemColor>::FromKey(QStringLiteral("BtnFace")), syscolBtnFace);
}

} // namespace
