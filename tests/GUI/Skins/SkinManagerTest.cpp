/*
 * Tests how the skin manager turns skin.ini and the light or dark mode into colours, section
 * values and fonts. Most tests write a skin file, make a manager that reads it and ask for
 * results, some again after switching the mode. The command tests post messages to the manager and
 * watch what an observer queue receives; one also counts the palette changes of the application.
 * Colour numbers are written blue first, so "#FF0000" in a file is expected as 0x0000FF.
 */
#include "GUI/Skins/SkinManager.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/MessageTestSupport.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Skins/SkinPalette.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// Installed as an event filter on the application, where it only counts and passes every event on.
class TPaletteChangeCounter : public QObject
{
public:
    int Count() const { return fCount; }

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override
    {
        // A filter on the application object sees the events of other objects too; checking the
        // receiver counts one palette switch once, however many widgets hear of it.
        if (iObject == qApp && iEvent->type() == QEvent::ApplicationPaletteChange)
            ++fCount;
        return false;
    }

private:
    int fCount = 0;
};

class SkinManagerTest : public testing::Test
{
protected:
    TRef<TSkinManager> MakeSkinManager(const QByteArray& iSkin)
    {
        // A null array means no file at all, an empty one means an empty file. The file is written
        // before the manager is made, since the tests expect its content without a reload.
        if (!iSkin.isNull())
            fTest.WriteConfigFile(QStringLiteral("skin.ini"), iSkin);
        return MakeInstanceObject<TSkinManager>(&fTest.Instance());
    }

    TGUITestInstance fTest;
};

TEST_F(SkinManagerTest, WithoutASkinFileTheBuiltInColoursApply)
{
    const TRef<TSkinManager> skins = MakeSkinManager({});
    EXPECT_EQ(skins->GetFilename(), fTest.ConfigFile(QStringLiteral("skin.ini")));
    EXPECT_EQ(skins->GetMode(), smLight);
    // The pair holds the light colour first and the dark one second.
    EXPECT_EQ(skins->GetEffectiveColors(TColorConfig(scProgressBarRemain)), (TSkinModeColors{0x71CC2E, 0x71CC2E}));
    EXPECT_EQ(skins->GetEffectiveColors(TColorConfig(scButtonActiveBackground)),
              (TSkinModeColors{0xF0CAA6, 0x3B352A}));
    // System colours are rendered by the mode's palette.
    EXPECT_EQ(skins->GetEffectiveColorForMode(TColorConfig(scProgressBarIdle), smLight),
              SystemColorValue(syscolBtnFace, smLight));
    // Adding or removing a skin colour changes this count, so it has to be adjusted together with
    // the enum.
    EXPECT_EQ(EnumTypeInfo<TSkinColor>().Count(), 65);
}

struct TColorCase
{
    const char* Name;
    QByteArray Skin;
    TSkinMode Mode;
    TColorConfig Color;
    // Blue is the high byte and red the low one: "#102030" becomes 0x302010.
    TColor Expected;
};

TEST_F(SkinManagerTest, ColoursResolveAsTheSkinAndTheModeSay)
{
    const QByteArray colors = "[Colors]\r\nWaveformBackground=#FF0000\r\nPeakmeterClip=Blue\r\nPeakmeterActive=nonsense\r\n";
    // "Mine" names a predefined colour and resolves to it. "Other" names another custom colour, is
    // not stored and so ends as black like an unknown name. "Pair" has a light and a dark half: in
    // light mode #010203 gives 0x030201.
    const QByteArray custom = "[CustomColors]\r\nMine=Blue\r\nOther=Mine\r\nPair=#010203,#040506\r\n";
    const TColorCase cases[] = {
        {"the colour section sets the light entry", colors, smLight, TColorConfig(scWaveformBackground), 0x0000FF},
        {"a predefined key in the colour section", colors, smLight, TColorConfig(scPeakmeterClip), 0xDB9834},
        {"an unreadable value keeps the default", colors, smLight, TColorConfig(scPeakmeterActive), 0x60AE27},
        {"a lower-case section is not the colour section", "[colors]\r\nWaveformBackground=#FF0000\r\n", smLight,
         TColorConfig(scWaveformBackground), 0x2E2318},
        {"a custom colour of a predefined colour", custom, smLight, TColorConfig(QStringLiteral("Mine")), 0xDB9834},
        {"a custom colour naming a custom colour is not stored", custom, smLight,
         TColorConfig(QStringLiteral("Other")), 0},
        {"an unknown name is black", custom, smLight, TColorConfig(QStringLiteral("Nowhere")), 0},
        {"a pair gives its dark half in dark mode", custom, smDark, TColorConfig(QStringLiteral("#010203,#040506")),
         0x060504},
        {"a custom pair in light mode", custom, smLight, TColorConfig(QStringLiteral("Pair")), 0x030201},
        {"a fixed colour", {}, smLight, TColorConfig(QStringLiteral("#102030")), 0x302010},
        {"a style colour follows the mode", {}, smDark, TColorConfig(scWindow),
         QColorToTColor(SkinModePalette(smDark).color(QPalette::Window))},
        {"a style font colour", {}, smLight, TColorConfig(sfWindowTextNormal),
         QColorToTColor(SkinModePalette(smLight).color(QPalette::WindowText))},
    };
    for (const TColorCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // The rows share one configuration folder. A row without skin text gets an empty file,
        // because with a null array the previous row's skin.ini would stay and be read again.
        const TRef<TSkinManager> skins = MakeSkinManager(row.Skin.isNull() ? QByteArray("") : row.Skin);
        skins->SetMode(row.Mode);
        EXPECT_EQ(skins->GetEffectiveColor(row.Color), row.Expected);
    }
}

TEST_F(SkinManagerTest, TheColourSectionSetsOnlyTheCurrentMode)
{
    const TRef<TSkinManager> skins =
        MakeSkinManager("[Colors.Light]\r\nWaveformBackground=#FF0000\r\n[Colors.Dark]\r\nButtonBorder=#00FF00\r\n");
    // Only the light entry turns red; the dark one keeps its built-in value although the section
    // names just one colour.
    EXPECT_EQ(skins->GetEffectiveColors(TColorConfig(scWaveformBackground)), (TSkinModeColors{0x0000FF, 0x2E2318}));
    skins->SetMode(smDark);
    // After the switch the red from the light section is gone from both entries, and the dark
    // section now applies: ButtonBorder is green in dark mode while its light entry stays built
    // in.
    EXPECT_EQ(skins->GetEffectiveColors(TColorConfig(scWaveformBackground)), (TSkinModeColors{0x2E2318, 0x2E2318}));
    EXPECT_EQ(skins->GetEffectiveColor(TColorConfig(scButtonBorder)), 0x00FF00);
    EXPECT_EQ(skins->GetEffectiveColorForMode(TColorConfig(scButtonBorder), smLight), 0xC0C0C0);
}

TEST_F(SkinManagerTest, ModeSectionsOverlayTheirSectionOnlyInTheirMode)
{
    const TRef<TSkinManager> skins =
        MakeSkinManager("[Waveform]\r\nA=1\r\nB=2\r\n[Waveform.Dark]\r\nA=3\r\nB=\r\n[Other]\r\nA=9\r\nC=4\r\n");
    TRef<IConfigValues> values = skins->GetSectionValues(QStringLiteral("Waveform"));
    EXPECT_EQ(values->ReadString(QStringLiteral("A"), {}), QStringLiteral("1"));
    EXPECT_EQ(values->ReadString(QStringLiteral("B"), {}), QStringLiteral("2"));
    skins->SetMode(smDark);
    // Asked for again after the switch, because the overlay is worked out for the mode current at
    // the call. A=3 replaces A=1, and the empty B takes B out instead of setting it to nothing.
    values = skins->GetSectionValues(QStringLiteral("Waveform"));
    EXPECT_EQ(values->ReadString(QStringLiteral("A"), {}), QStringLiteral("3"));
    EXPECT_EQ(values->IndexOfName(QStringLiteral("B")), -1) << "an empty overlay value removes the key";
    // Sections are merged in the order given and the later one wins: A is 3 after Waveform with
    // its dark overlay, then 9 from Other, which also adds C.
    values = skins->GetSectionValuesEx({QStringLiteral("Waveform"), QStringLiteral("Other")});
    EXPECT_EQ(values->ReadString(QStringLiteral("A"), {}), QStringLiteral("9"));
    EXPECT_EQ(values->ReadString(QStringLiteral("C"), {}), QStringLiteral("4"));
    EXPECT_EQ(skins->GetSectionValues(QStringLiteral("waveform"))->GetCount(), 0) << "names match with case";
}

TEST_F(SkinManagerTest, CustomColoursComeSortedInNaturalOrder)
{
    // Natural order compares digits as numbers and ignores case: item1, Item2, item10. A plain
    // comparison of the text would put item10 before Item2 or move the capital to the front. "bad"
    // has no value and is left out.
    const TRef<TSkinManager> skins =
        MakeSkinManager("[CustomColors]\r\nitem10=Red\r\nItem2=Blue\r\nitem1=#000000\r\nbad=\r\n");
    QStringList names;
    for (const TCustomColor& color : skins->GetCustomColors())
        names.append(color.Name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("item1"), QStringLiteral("Item2"), QStringLiteral("item10")}));
}

TEST_F(SkinManagerTest, DarkModeTwiceSendsOneChangeAndSwitchesThePaletteOnce)
{
    const TRef<TSkinManager> skins = MakeSkinManager("");
    TRecorder<TMessageType> received;
    IMessageDispatcher& bus = fTest.Instance().Dispatcher();
    const TMessageHandle observer =
        bus.CreateQueue([&](const TMessageRec& iMessage) { received.Append(iMessage.MessageType); }, false);
    skins->AddObserver(observer);
    // Switches other tests left queued run first; the application starts light.
    QCoreApplication::processEvents();
    ApplySkinModeToApplication(smLight);
    QCoreApplication::processEvents();
    TPaletteChangeCounter palettes;
    // Installed only after the queue has been emptied, so the switch to light above is not
    // counted.
    qApp->installEventFilter(&palettes);

    // The second command finds the dark mode already on and must cause neither a message nor a
    // palette change.
    for (int i = 0; i < 2; ++i)
        bus.PostMessage(skins->GetMessageHandle(), 0, MSG_EXECUTE, TVariantArray{QStringLiteral("DARKMODE ON")},
                        nullptr);
    // The observer's message and the palette event arrive separately, so both are waited for.
    ASSERT_TRUE(ProcessEventsUntil([&] { return palettes.Count() >= 1 && received.Count() >= 1; }));
    // A third command after the two shows that both were handled.
    bus.PostMessage(skins->GetMessageHandle(), 0, MSG_EXECUTE, TVariantArray{QStringLiteral("DARKMODE ON/OFF")},
                    nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return palettes.Count() >= 2 && received.Count() >= 2; }));
    // Messages are handled in order, so once the toggle has shown its effect both earlier commands
    // are done. Two changes are one for the pair of ON commands and one for the toggle back to
    // light; a repeated report would make three.
    EXPECT_EQ(received.Items(), (QList<TMessageType>{MSG_SKIN_CHANGE, MSG_SKIN_CHANGE}));
    EXPECT_EQ(palettes.Count(), 2);
    EXPECT_EQ(skins->GetMode(), smLight);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), SkinModePalette(smLight).color(QPalette::Window));

    qApp->removeEventFilter(&palettes);
    // The queue's handler writes to the local recorder, so the observer is taken off and its queue
    // deleted before the test ends.
    skins->RemoveObserver(observer);
    bus.DeleteQueue(observer);
}

TEST_F(SkinManagerTest, SkinReloadReadsTheFileAgain)
{
    const TRef<TSkinManager> skins = MakeSkinManager("");
    // Written after the manager has read the empty file; only the reload command can bring the new
    // border colour in.
    fTest.WriteConfigFile(QStringLiteral("skin.ini"), "[Colors]\r\nButtonBorder=#0000FF\r\n");
    TRecorder<TMessageType> received;
    IMessageDispatcher& bus = fTest.Instance().Dispatcher();
    const TMessageHandle observer =
        bus.CreateQueue([&](const TMessageRec& iMessage) { received.Append(iMessage.MessageType); }, false);
    skins->AddObserver(observer);
    bus.PostMessage(skins->GetMessageHandle(), 0, MSG_EXECUTE, TVariantArray{QStringLiteral("SKIN RELOAD")}, nullptr);
    ASSERT_TRUE(received.WaitForCount(1));
    EXPECT_EQ(skins->GetEffectiveColor(TColorConfig(scButtonBorder)), 0xFF0000);
    skins->RemoveObserver(observer);
    bus.DeleteQueue(observer);
}

TEST_F(SkinManagerTest, AssignFontTakesNameSizeStyleAndGivesTheColour)
{
    const TRef<TSkinManager> skins = MakeSkinManager("");
    TFontConfig config;
    config.Name = QStringLiteral("Tahoma");
    config.Size = 14;
    config.Style = fsBold | fsItalic;
    config.Color = TColorConfig(QStringLiteral("Red"));
    QFont font;
    // The font takes no colour, so the call returns it resolved: the predefined Red is #E74C3C,
    // here 0x3C4CE7 with blue first.
    EXPECT_EQ(skins->AssignFont(font, config), 0x3C4CE7);
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_GT(skins->GetFontHeight(config), 0);
    // Without a colour text the second argument comes back unchanged, as the default.
    EXPECT_EQ(skins->GetEffectiveColorFromString(QString(), 0x123456), 0x123456);
}

} // namespace
