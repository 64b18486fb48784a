// The stored sections of the text, time, LED clock, status and button
// screen objects: which keys, in which order, and how they read back, by
// the program and by another INI reader (Python's configparser).

#include "GUI/ScreenObjects/BaseStatusToolWindowConfigForm.h"
#include "GUI/ScreenObjects/BaseStatusToolWindowForm.h"
#include "GUI/ScreenObjects/ButtonToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/EventCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/FixedTimeCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/HourCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/LEDClockToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"
#include "GUI/ScreenObjects/Clocks/TalkTimerToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/TimeToolWindowForm.h"
#include "GUI/Windows/ToolWindowList.h"
#include "Support/ExternalProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Checks what the screen objects store by making them with their defaults, writing out their
// sections and reading lines back in. Two tables cover the order of the keys and the default
// values per class, and two further tests feed in incomplete, unreadable or older sections. The
// last test takes the longest path: a dialog changes an object, a list saves it to the INI file,
// Python reads that file, and the program loads it again. Each test builds its own objects.
class ScreenObjectKeysTest : public ScreenObjectTest
{
protected:
    // The keys but those every screen object has, in their order.
    static QStringList OwnKeysOf(const IConfigObject& iObject)
    {
        // Filtering the full list leaves the remaining keys in their stored order. Removing a key
        // that is absent does nothing, so classes without AutoHide or RemoteID pass through the
        // same loop.
        QStringList keys = KeysOf(iObject);
        for (const char* base :
             {"Enabled", "Position", "BorderWidth", "BorderColor", "AutoHide", "RemoteID", "CustomCaption"})
            keys.removeAll(QLatin1String(base));
        return keys;
    }
};

TEST_F(ScreenObjectKeysTest, EachClassWritesItsKeysInOrder)
{
    const QStringList font = {"FontName", "FontSize", "FontStyle", "FontColor"};
    // Builds the five keys of one text look, background first. "OnAir" gives OnAirBackgroundColor,
    // OnAirFontName, OnAirFontSize, OnAirFontStyle and OnAirFontColor; an empty prefix gives the
    // plain names. Alignment is left out because the callers place it themselves.
    const auto prefixed = [&](const QString& iPrefix) {
        QStringList keys{iPrefix + QStringLiteral("BackgroundColor")};
        for (const QString& key : font)
            keys.append(iPrefix + key);
        return keys;
    };
    // The time keys come before the look in the clock classes; the player countdown puts four keys
    // of its own ahead of both.
    const QStringList time = {"TimeFormat", "TextFormat", "Offset"};
    const QStringList text = prefixed({}) + QStringList{"Alignment"};
    struct TCase
    {
        const char* Name;
        TRef<IToolWindow> Object;
        QStringList OwnKeys;
        // These two keys are stripped by OwnKeysOf, so whether a class has them is stated here and
        // checked separately below.
        bool AutoHide;
        bool RemoteID;
    };
    // Stored sections depend on these names and their order. A class that gains, loses or moves a
    // key has to change its row here. In the status classes the caption of the on side stands at
    // the very end, away from the rest of its look.
    const QList<TCase> cases = {
        {"clock: no prefix", Make<TTimeToolWindowConfigObject>(), time + text, false, false},
        {"talk timer", Make<TTalkTimerToolWindowConfigObject>(), time + text, false, true},
        {"player countdown",
         Make<TPlayerCountdownToolWindowConfigObject>(),
         QStringList{"CountdownType", "NearestRamp", "EOFWarningAfterEffectiveEnd", "OnlyMostRecentPlayer"} + time + text,
         true,
         false},
        {"hour countdown", Make<THourCountdownToolWindowConfigObject>(), time + text, false, false},
        {"event countdown", Make<TEventCountdownToolWindowConfigObject>(), time + text, true, false},
        {"fixed-time countdown", Make<TFixedTimeCountdownToolWindowConfigObject>(), time + text, true, false},
        {"on air status: OnAir and OffAir, its caption last",
         Make<TOnAirStatusToolWindowConfigObject>(),
         prefixed(QStringLiteral("OnAir")) + QStringList{"OnAirAlignment"} + prefixed(QStringLiteral("OffAir")) +
             QStringList{"OffAirCaption", "OffAirAlignment", "OnAirCaption"},
         false,
         false},
        {"on air switch", Make<TOnAirSwitchToolWindowConfigObject>(),
         prefixed(QStringLiteral("OnAir")) + QStringList{"OnAirAlignment"} + prefixed(QStringLiteral("OffAir")) +
             QStringList{"OffAirCaption", "OffAirAlignment", "OnAirCaption"},
         false, false},
        {"status display: On and Off",
         Make<TStatusDisplayToolWindowConfigObject>(),
         prefixed(QStringLiteral("On")) + QStringList{"OnAlignment"} + prefixed(QStringLiteral("Off")) +
             QStringList{"OffCaption", "OffAlignment", "OnCaption"},
         false,
         true},
        {"LED clock", Make<TLEDClockToolWindowConfigObject>(), {"DotColor", "BackgroundColor"}, false, false},
        {"button", Make<TButtonToolWindowConfigObject>(), QStringList{"Caption"} + font + QStringList{"Actions"}, false,
         true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Joined into one string, a missing, extra or misplaced key fails the same comparison, and
        // the message shows both lists whole.
        EXPECT_EQ(OwnKeysOf(*test.Object).join(u' ').toStdString(), test.OwnKeys.join(u' ').toStdString());
        const QStringList keys = KeysOf(*test.Object);
        // The look and the other keys the class writes itself follow the
        // persistent fields of every class.
        EXPECT_GT(keys.indexOf(test.OwnKeys.back()), keys.indexOf(QStringLiteral("CustomCaption")));
        // Compared in both directions: a key that turns up in a class which should not have it
        // fails as well as one that is missing.
        EXPECT_EQ(keys.contains(QStringLiteral("AutoHide")), test.AutoHide);
        EXPECT_EQ(keys.contains(QStringLiteral("RemoteID")), test.RemoteID);
    }
}

TEST_F(ScreenObjectKeysTest, DefaultsOfTheClasses)
{
    struct TCase
    {
        const char* Name;
        TRef<IToolWindow> Object;
        QStringList Values;
    };
    // Each entry is one stored line, and only the listed keys are checked. Captions, colours and
    // formats left out of a row are not covered by it.
    const QList<TCase> cases = {
        {"clock", Make<TTimeToolWindowConfigObject>(),
         {"TextFormat=%s", "Offset=0", "BackgroundColor=scWindow", "FontName=Tahoma", "FontSize=24",
          "FontColor=sfWindowTextNormal", "Alignment=Center"}},
        {"player countdown", Make<TPlayerCountdownToolWindowConfigObject>(),
         {"TimeFormat=nn:ss", "TextFormat=%s", "CountdownType=Remain", "NearestRamp=off"}},
        {"hour countdown", Make<THourCountdownToolWindowConfigObject>(), {"TimeFormat=nn:ss", "TextFormat=- %s"}},
        {"on air status", Make<TOnAirStatusToolWindowConfigObject>(),
         {"OnAirBackgroundColor=Red", "OnAirFontColor=White", "OffAirBackgroundColor=scWindow",
          "OffAirFontColor=Red", "OffAirCaption=OFF AIR", "OnAirCaption=ON AIR"}},
        {"status display", Make<TStatusDisplayToolWindowConfigObject>(), {"OffCaption=OFF", "OnCaption=ON"}},
        {"LED clock", Make<TLEDClockToolWindowConfigObject>(), {"DotColor=#FF0000", "BackgroundColor=#000000"}},
        {"button", Make<TButtonToolWindowConfigObject>(),
         {"Caption=Button", "FontName=Tahoma", "FontSize=8", "FontColor=WindowText", "Actions="}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        for (const QString& line : test.Values) {
            // The key ends at the first equals sign and the value is everything after it.
            // "TextFormat=- %s" gives TextFormat and "- %s", while "Actions=" expects an empty
            // value.
            const QString key = line.section(u'=', 0, 0);
            EXPECT_EQ(ValueOf(*test.Object, key), line.section(u'=', 1)) << key.toStdString();
        }
    }
    // The on-air status's very last key is its caption.
    const TRef<TOnAirStatusToolWindowConfigObject> onAir = Make<TOnAirStatusToolWindowConfigObject>();
    const TRef<IConfigValues> values = onAir->GetConfig();
    // Looks at the raw list of lines rather than at a key, so this fails if anything is ever
    // appended after the caption.
    EXPECT_EQ(values->GetItem(values->GetCount() - 1), QStringLiteral("OnAirCaption=ON AIR"));
}

TEST_F(ScreenObjectKeysTest, ReadingKeepsWhatIsMissingOrUnreadable)
{
    const TRef<TOnAirStatusToolWindowConfigObject> object = Make<TOnAirStatusToolWindowConfigObject>();
    // Sets values that the second reading could disturb. Left and right are chosen so that a wrong
    // fall to the centre, which both misspelt words resemble, would show.
    Read(*object, {"OnAirAlignment=Right", "OffAirAlignment=Left", "OnAirBackgroundColor=#102030",
                   "OnAirFontSize=40", "OffAirCaption=Mic off"});
    // Lower case is no alignment; an empty colour keeps the colour; a name
    // no kind knows stays as it was written, for the skin's custom colours.
    Read(*object, {"OnAirAlignment=center", "OffAirAlignment=Centre", "OnAirBackgroundColor=",
                   "OffAirBackgroundColor=StudioRed"});
    // Neither "center" nor "Centre" is accepted, so both sides keep the alignment from the first
    // reading.
    EXPECT_EQ(object->GetAlignment(), taRightJustify);
    EXPECT_EQ(object->GetOffAlignment(), taLeftJustify);
    EXPECT_EQ(object->GetBackgroundColor().ToString(), QStringLiteral("#102030"));
    // The unknown name does replace the former colour, unlike the empty one above: the mode says
    // it cannot be resolved, and the text survives for the next save.
    EXPECT_EQ(object->GetOffBackgroundColor().Mode, cmUnknown);
    EXPECT_EQ(ValueOf(*object, QStringLiteral("OffAirBackgroundColor")), QStringLiteral("StudioRed"));
    // The second section has no size and no off caption, so both stay as the first reading left
    // them. A missing key must not bring back the default.
    EXPECT_EQ(object->GetFont().Size, 40);
    EXPECT_EQ(object->GetOffCaption(), QStringLiteral("Mic off"));
    // Neither reading mentions this caption, so it still has the value the object was made with.
    EXPECT_EQ(object->GetOnCaption(), QStringLiteral("ON AIR"));
    Read(*object, {"OnAirAlignment=Center"});
    // The exact spelling is taken, which shows that the refusals above came from the letters and
    // not from the key.
    EXPECT_EQ(object->GetAlignment(), taCenter);
}

TEST_F(ScreenObjectKeysTest, ATalkTimerSectionOfTheOlderFormStillReads)
{
    const TRef<TTalkTimerToolWindowConfigObject> object = Make<TTalkTimerToolWindowConfigObject>();
    // The time base kept a plain colour and the offset as a float.
    Read(*object, {"Type=TalkTimer", "TimeFormat=nn:ss", "TextFormat=Talk %s", "Offset=1.6",
                   "BackgroundColor=#F0F0F0", "RemoteID=TT"});
    EXPECT_EQ(object->GetTimeFormat(), QStringLiteral("nn:ss"));
    EXPECT_EQ(object->GetTextFormat(), QStringLiteral("Talk %s"));
    // The fraction is rounded to the nearest whole number: 1.6 becomes 2, where cutting it off
    // would give 1.
    EXPECT_EQ(object->GetOffset(), 2);
    EXPECT_EQ(object->GetBackgroundColor().ToString(), QStringLiteral("#F0F0F0"));
    EXPECT_EQ(object->GetRemoteID(), QStringLiteral("TT"));
    EXPECT_EQ(object->GetFont().Name, QStringLiteral("Tahoma")) << "the new keys take their defaults";
}

TEST_F(ScreenObjectKeysTest, ASavedSectionReadByConfigparserIsWhatTheDialogShowed)
{
    const TRef<TStatusDisplayToolWindowConfigObject> object = Make<TStatusDisplayToolWindowConfigObject>();
    object->SetRemoteID(QStringLiteral("L1"));
    TBaseStatusToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    // The dialog works on this object, and the list saves the same one after accept(). The edits
    // below must therefore come between the two.
    dialog.Load(object.Get());
    dialog.OnTextEdit()->setText(QStringLiteral("MIC LIVE"));
    // Percent, equals, semicolon and brackets all have a meaning in some INI dialect, so this
    // caption shows whether they pass through as plain text.
    dialog.OffTextEdit()->setText(QStringLiteral("Mic 50% = off; [muted]"));
    // The two sides get opposite alignments, so that mixing up their keys or editors would be
    // noticed.
    dialog.OffEditor()->RightButton()->click();
    dialog.TextEditor()->LeftButton()->click();
    // The replaced function supplies the colour itself and returns true to have it taken, so the
    // change below needs no user. It must be set before ChangeBackgroundColor is called.
    dialog.TextEditor()->EditColor = [](TColorConfig& ioColor, QWidget*) {
        ioColor = TColorConfig(TColorPair{0x203040, 0x405060});
        return true;
    };
    dialog.TextEditor()->ChangeBackgroundColor();
    // A named system colour this time, so that both forms of stored colour, numbers and name,
    // appear in the file.
    dialog.OffEditor()->EditColor = [](TColorConfig& ioColor, QWidget*) {
        ioColor = TColorConfig(scButtonBorder);
        return true;
    };
    dialog.OffEditor()->ChangeFontColor();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    const TRef<TToolWindowList> list = MakeInstanceObject<TToolWindowList>(&Instance());
    list->Add(object.Get());
    // The list's sections are numbered from zero under this name, which is why the script asks for
    // ScreenObject0.
    fConfig->WriteMultiSectionValues(QString::fromLatin1(cScreenObjectsCategory), QStringLiteral("ScreenObject"),
                                     list->GetConfig().Get());
    // Python reads the file as a separate process, so the values have to be on disk before it
    // starts.
    fConfig->Flush();
    const QString file = fTest.ConfigFile(QStringLiteral("screenobjects.ini"));
    ASSERT_TRUE(QFile::exists(file));
    // Interpolation is off so that the percent sign in the caption is not treated as a reference,
    // and optionxform is replaced because configparser would otherwise turn the keys to lower
    // case. The utf-8-sig encoding accepts the file with or without a byte order mark. A missing
    // section raises an error, which the exit code check below catches.
    const TProcessResult read = RunPython(QStringLiteral(R"(
import configparser, json, sys
parser = configparser.ConfigParser(interpolation=None)
parser.optionxform = str
parser.read(sys.argv[1], encoding='utf-8-sig')
print(json.dumps(dict(parser['ScreenObject0'])))
)"),
                                          {file});
    ASSERT_EQ(read.ExitCode, 0) << read.Errors.toStdString();
    const QJsonObject section = QJsonDocument::fromJson(read.Output).object();

    // What the dialog's editors hold after accept() is the yardstick for the file, beside the
    // literal texts.
    const TTextLook on = dialog.TextEditor()->Save();
    const TTextLook off = dialog.OffEditor()->Save();
    // A key missing from the section reads as an empty string and so fails against the values
    // expected here.
    const auto expect = [&](const char* iKey, const QString& iValue) {
        EXPECT_EQ(section.value(QLatin1String(iKey)).toString(), iValue) << iKey;
    };
    expect("Type", QStringLiteral("StatusDisplay"));
    expect("RemoteID", QStringLiteral("L1"));
    // Compared with the preview's text, so the file has to match what was on display and not
    // merely what was typed.
    expect("OnCaption", dialog.TextEditor()->Preview()->text());
    expect("OffCaption", dialog.OffEditor()->Preview()->text());
    EXPECT_EQ(section.value(QStringLiteral("OffCaption")).toString(), QStringLiteral("Mic 50% = off; [muted]"));
    expect("OnAlignment", AlignmentToKey(on.Alignment));
    expect("OffAlignment", QStringLiteral("Right"));
    // The lowest byte of the number is red and is written first: 0x203040 becomes #403020, and
    // 0x405060 becomes #605040. The pair is joined by a comma.
    expect("OnBackgroundColor", QStringLiteral("#403020,#605040"));
    expect("OnBackgroundColor", on.BackgroundColor.ToString());
    expect("OffFontColor", QStringLiteral("ButtonBorder"));
    expect("OffFontName", off.Font.Name);
    expect("OnFontSize", QString::number(on.Font.Size));
    // And the program reads the same back.
    const TRef<TToolWindowList> again = LoadToolWindowList(&Instance());
    // One object went into the list, so exactly one must come back.
    ASSERT_EQ(again->GetCount(), 1);
    const TRef<IBaseStatusToolWindow> read_back = Query<IBaseStatusToolWindow>(again->GetToolWindow(0));
    // Query yields null if the loaded object is of a class without this interface, which would
    // mean the stored type was not recognised as a status window.
    ASSERT_TRUE(read_back);
    EXPECT_EQ(read_back->GetOffCaption(), QStringLiteral("Mic 50% = off; [muted]"));
    EXPECT_EQ(read_back->GetOffAlignment(), taRightJustify);
    // The getter without "Off" in its name belongs to the on side, which the dialog set to the
    // left.
    EXPECT_EQ(read_back->GetAlignment(), taLeftJustify);
}

} // namespace
