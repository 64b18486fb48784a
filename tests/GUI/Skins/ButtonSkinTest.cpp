/*
 * Tests how a button skin gets its settings and what a button drawn with it looks like. Settings
 * reach the skin in three ways, through prefixed skin keys, a configuration without prefix and
 * text commands, and the tests read them back per button state: inactive, active, disabled and
 * disabled active. The last test paints a real button and compares pixels with the colours the
 * skin manager resolves. Each test has its own test instance and skin manager from the fixture.
 */
#include "GUI/Skins/ButtonSkin.h"

#include "Classes/Config/ConfigStringList.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TRef<TConfigStringList> Values(const QStringList& iLines) { return MakeRef<TConfigStringList>(iLines); }

class ButtonSkinTest : public testing::Test
{
protected:
    ButtonSkinTest() : fSkins(MakeInstanceObject<TSkinManager>(&fTest.Instance())) {}

    // Has to stand before fSkins: the constructor makes the skin manager from this instance, and
    // members are built in the order of their declaration.
    TGUITestInstance fTest;
    TRef<TSkinManager> fSkins;
};

TEST_F(ButtonSkinTest, DefaultsAreTheButtonSkinColours)
{
    const TALButtonSkin skin(fSkins);
    EXPECT_EQ(skin.GetBorderColor().SkinColor, scButtonBorder);
    EXPECT_EQ(skin.GetHoverBorderColor().SkinColor, scButtonBorderHover);
    EXPECT_EQ(skin.GetStateConfig(bsDisabledActive).Color.SkinColor, scButtonDisabledActiveBackground);
    EXPECT_EQ(skin.GetStateConfig(bsActive).Font.Color.SkinColor, scButtonActiveText);
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Font.Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Font.Size, 14);
}

TEST_F(ButtonSkinTest, GeneralKeysSetEveryStateAndStateKeysWinWhateverTheOrder)
{
    TALButtonSkin skin(fSkins);
    // A key is the prefix, an optional state and the property. "ButtonActiveColor" comes before
    // the general "ButtonColor" and still wins for the active state, while the other states turn
    // red. "OtherColor" lacks the prefix and is there to be ignored.
    skin.LoadSkin(*Values({QStringLiteral("ButtonActiveColor=#00FF00"), QStringLiteral("ButtonColor=#FF0000"),
                           QStringLiteral("ButtonBorderRadius=4"), QStringLiteral("ButtonFontSize=9"),
                           QStringLiteral("OtherColor=#0000FF")}),
                  QStringLiteral("Button"));
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Color.ToString(), QStringLiteral("#FF0000"));
    EXPECT_EQ(skin.GetStateConfig(bsDisabled).Color.ToString(), QStringLiteral("#FF0000"));
    EXPECT_EQ(skin.GetStateConfig(bsActive).Color.ToString(), QStringLiteral("#00FF00"));
    EXPECT_EQ(skin.GetStateConfig(bsDisabledActive).Font.Size, 9);
    EXPECT_EQ(skin.GetBorderRadius(), 4);

    // Prefixes are applied in the order of the list, a later one over an earlier one: #111111
    // gives way to #222222, which also replaces the #00FF00 loaded for the active state above.
    skin.LoadSkinWithPrefixes(*Values({QStringLiteral("GeneralColor=#111111"), QStringLiteral("SpecificColor=#222222")}),
                              {QStringLiteral("General"), QStringLiteral("Specific")});
    EXPECT_EQ(skin.GetStateConfig(bsActive).Color.ToString(), QStringLiteral("#222222"));
    EXPECT_EQ(skin.GetBorderRadius(), 4) << "LoadSkin keeps a radius it does not find";

    skin.SetConfig(*Values({QStringLiteral("InactiveColor=#333333")}));
    EXPECT_EQ(skin.GetBorderRadius(), 0) << "SetConfig without a radius sets 0";
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Color.ToString(), QStringLiteral("#333333"));
}

TEST_F(ButtonSkinTest, ConfigReadsBackWhatItWrote)
{
    TALButtonSkin skin(fSkins);
    skin.GetStateConfig(bsActive).Font.Style = fsBold | fsUnderline;
    skin.GetStateConfig(bsActive).UseGradient = true;
    skin.GetStateConfig(bsDisabled).GradientColor = TColorConfig(QStringLiteral("#123456"));
    const TRef<IConfigValues> config = skin.GetConfig();
    // Styles are written as letters, here B for bold and U for underline. A colour that refers to
    // the skin is written by its name, not as a number, so it still follows the skin when read
    // back.
    EXPECT_EQ(config->ReadString(QStringLiteral("ActiveFontStyle"), {}), QStringLiteral("BU"));
    EXPECT_EQ(config->ReadString(QStringLiteral("InactiveColor"), {}), QStringLiteral("ButtonInactiveBackground"));
    TALButtonSkin copy(fSkins);
    copy.SetConfig(*config);
    // Comparing the whole text covers every key at once, also those this test did not set.
    EXPECT_EQ(copy.GetConfig()->GetText(), config->GetText());
}

TEST_F(ButtonSkinTest, FontCommandsChangeOneStateEach)
{
    TALButtonSkin skin(fSkins);
    EXPECT_TRUE(skin.ExecuteCommand(QStringLiteral("ACTIVEFONTSIZE 16"), QString()));
    EXPECT_EQ(skin.GetStateConfig(bsActive).Font.Size, 16);
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Font.Size, 14);
    EXPECT_EQ(skin.GetStateConfig(bsDisabledActive).Font.Size, 14);
    // The second argument is the prefix to strip before the command is read. The font name is the
    // rest of the line, blank included, and DISABLEDACTIVE must not be taken for DISABLED, whose
    // font stays Tahoma.
    EXPECT_TRUE(skin.ExecuteCommand(QStringLiteral("BTN DISABLEDACTIVEFONTNAME Liberation Sans"), QStringLiteral("BTN ")));
    EXPECT_EQ(skin.GetStateConfig(bsDisabledActive).Font.Name, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(skin.GetStateConfig(bsDisabled).Font.Name, QStringLiteral("Tahoma"));
    EXPECT_TRUE(skin.ExecuteCommand(QStringLiteral("INACTIVEFONTCOLOR Red"), QString()));
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Font.Color.Mode, cmPredefinedColor);
    // The style comes as a number of combined flags: 3 is bold and italic together.
    EXPECT_TRUE(skin.ExecuteCommand(QStringLiteral("DISABLEDFONTSTYLE 3"), QString()));
    EXPECT_EQ(skin.GetStateConfig(bsDisabled).Font.Style, fsBold | fsItalic);
    // A size that is no number makes the command fail and leaves the 16 set above.
    EXPECT_FALSE(skin.ExecuteCommand(QStringLiteral("ACTIVEFONTSIZE big"), QString()));
    EXPECT_EQ(skin.GetStateConfig(bsActive).Font.Size, 16);
}

TEST_F(ButtonSkinTest, ButtonsAreDrawnInTheirStatesColours)
{
    TALButtonSkin skin(fSkins);
    // One colour for each state, in the order of TButtonState, whose values the cast takes to be 0
    // to 3. All four differ, so a mixed-up state shows in the pixels.
    const char* colors[] = {"#FF0000", "#00FF00", "#0000FF", "#FFFF00"};
    for (int s = 0; s < 4; ++s)
        skin.GetStateConfig(static_cast<TButtonState>(s)).Color = TColorConfig(QString::fromLatin1(colors[s]));
    // With a plain fill the pixel sampled below has exactly the state's colour.
    skin.GetStateConfig(bsActive).UseGradient = false;

    TALButton button;
    button.setText(QStringLiteral("Play"));
    button.resize(60, 24);
    struct TState
    {
        bool Active;
        bool Enabled;
        TButtonState State;
    };
    for (const TState& state : {TState{false, true, bsInactive}, TState{true, true, bsActive},
                                TState{false, false, bsDisabled}, TState{true, false, bsDisabledActive}}) {
        SCOPED_TRACE(static_cast<int>(state.State));
        EXPECT_EQ(TALButtonSkin::StateOf(state.Active, state.Enabled), state.State);
        button.setEnabled(state.Enabled);
        skin.HandleButton(button, state.Active);
        const QImage image = button.grab().toImage();
        const TColor expected = fSkins->GetEffectiveColor(skin.GetStateConfig(state.State).Color);
        // In a button of 60 by 24 this point is near the left edge at half height, inside the
        // border; the corner pixel below belongs to the border, which has one colour in all four
        // states.
        EXPECT_EQ(QColorToTColor(QColor(image.pixel(5, 12))), expected);
        EXPECT_EQ(QColorToTColor(QColor(image.pixel(0, 0))),
                  fSkins->GetEffectiveColor(skin.GetBorderColor()));
    }
}

} // namespace
