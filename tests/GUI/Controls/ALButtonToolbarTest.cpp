/*
 * Checks the button toolbar controller by building real bars on plain widgets and reading back
 * geometry, captions, colours and clicks. A bar takes its starting layout from the
 * ToolbarAttributesOf specialisation of its enumeration; LoadSkin lays skin lines over that,
 * LoadDefaultSkin takes them off again, and SetVisible or SetActive change single buttons at run
 * time. One fixture uses a small enumeration declared here on a panel 500 pixels wide, the other
 * uses the mix editor's buttons on 1000 pixels. The expected rectangles follow from the
 * attributes, so changing a width or margin there shifts the numbers in several tests.
 */
#include "GUI/Controls/ALButtonToolbar.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "Foundation/Exceptions.h"
#include "GUI/MixEditorToolbarButton.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Tools/SVGCache.h"

#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The order of the values is the order on the bar, for right-aligned buttons too: ttbThree stands
// to the left of ttbNext, and ttbNext touches the right edge.
KV_ENUM(TToolbarTestButton, quint8, ttbOne, ttbTwo, ttbFill, ttbThree, ttbNext)
KV_ENUM(TShortToolbarButton, quint8, stbFirst, stbSecond, stbThird)
KV_ENUM(TLongToolbarButton, quint8, ltbOnly)

} // namespace

// The specialisation sits outside the unnamed namespace because it must be declared in a namespace
// enclosing the primary template. It must also come before the first use that would instantiate
// the template for this enumeration.
template <>
TToolbarAttributes ToolbarAttributesOf<TToolbarTestButton>()
{
    TToolbarAttributes attributes;
    // The prefix and the value's name together find the glyph: ttbOne matches toolbartest\one,
    // which the fixture registers.
    attributes.ImagePrefix = QStringLiteral("toolbartest");
    attributes.DefaultWidth = 40;
    attributes.ShowCaptions = false;
    // The entries are addressed by the enumeration's ordinals, so the list needs its full size
    // before the first one is written.
    attributes.Buttons.resize(5);
    attributes.Buttons[ttbOne].Caption = QStringLiteral("One");
    // This margin pushes Two from 40 to 43.
    attributes.Buttons[ttbOne].MarginRight = 3;
    attributes.Buttons[ttbTwo].Caption = QStringLiteral("Two");
    attributes.Buttons[ttbTwo].Width = 100;
    // Overrides ShowCaptions for this one button, which lets the tests tell the toolbar's setting
    // from the value's own.
    attributes.Buttons[ttbTwo].ShowCaption = true;
    attributes.Buttons[ttbFill].Caption = QStringLiteral("Fill");
    attributes.Buttons[ttbFill].Align = TToolbarAlign::Client;
    // The panel still takes part in the layout and gets a rectangle; the button on it stays
    // hidden.
    attributes.Buttons[ttbFill].PanelOnly = true;
    attributes.Buttons[ttbThree].Caption = QStringLiteral("Three");
    attributes.Buttons[ttbThree].Align = TToolbarAlign::Right;
    attributes.Buttons[ttbThree].Width = 50;
    // Fill has to stop one pixel short of Three because of this: Three starts at 370, so Fill ends
    // at 369.
    attributes.Buttons[ttbThree].MarginLeft = 1;
    attributes.Buttons[ttbNext].Caption = QStringLiteral("Next");
    attributes.Buttons[ttbNext].Align = TToolbarAlign::Right;
    attributes.Buttons[ttbNext].Width = 80;
    return attributes;
}

// Attributes for the first value only.
template <>
TToolbarAttributes ToolbarAttributesOf<TShortToolbarButton>()
{
    TToolbarAttributes attributes;
    attributes.DefaultWidth = 40;
    // One entry for three values. The other two get the default width of 40 and are placed from
    // the left.
    attributes.Buttons.resize(1);
    attributes.Buttons[0].Caption = QStringLiteral("First");
    attributes.Buttons[0].Width = 70;
    attributes.Buttons[0].Align = TToolbarAlign::Right;
    return attributes;
}

// More attribute entries than values.
template <>
TToolbarAttributes ToolbarAttributesOf<TLongToolbarButton>()
{
    TToolbarAttributes attributes;
    attributes.DefaultWidth = 40;
    // Two entries more than the enumeration has values; the bar must still count one button.
    attributes.Buttons.resize(3);
    attributes.Buttons[0].Caption = QStringLiteral("Only");
    attributes.Buttons[1].Caption = QStringLiteral("Beyond");
    return attributes;
}

namespace {

// Callers dereference the result inside the LoadSkin call. The temporary reference lives until
// that full expression ends, so the list is there for the whole load.
TRef<TConfigStringList> Values(const QStringList& iLines) { return MakeRef<TConfigStringList>(iLines); }

class ALButtonToolbarTest : public testing::Test
{
protected:
    // fSkins is made from fTest's instance, which works because fTest is declared first and so is
    // already constructed.
    ALButtonToolbarTest() : fSkins(MakeInstanceObject<TSkinManager>(&fTest.Instance()))
    {
        // GoogleTest constructs the fixture anew for each test, whereas the tables belong to the
        // process. The static local makes the registration run once.
        static const bool registered = [] {
            EnumerationTables::Register<TToolbarTestButton>("ttb");
            return true;
        }();
        Q_UNUSED(registered);
        // One has a glyph; the others have none.
        TSVGCache::Instance().RegisterBuiltInSVG(
            QStringLiteral("toolbartest\\one"),
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><rect width='4' height='4'/></svg>");
        // The size is set before the bar is built, so that the first layout already works with 500
        // by 36 pixels.
        fPanel.resize(500, 36);
        fBar = std::make_unique<TALButtonToolbarController<TToolbarTestButton>>(&fPanel, fSkins);
        // Qt holds back the resize event of a hidden widget until it is shown. A test that resizes
        // the panel and reads the geometry straight afterwards therefore needs it shown.
        fPanel.show();
    }

    // Reads the panel rather than the button on it, so a panel-only value such as ttbFill can be
    // measured as well.
    QRect Geometry(TToolbarTestButton iButton) const { return fBar->GetButtonPanel(iButton)->geometry(); }

    // Members are destroyed in reverse order: the bar goes before the panel it was built on, and
    // both go before the skin manager and the instance.
    TGUITestInstance fTest;
    TRef<TSkinManager> fSkins;
    QWidget fPanel;
    std::unique_ptr<TALButtonToolbarController<TToolbarTestButton>> fBar;
};

// From the left: One covers 0 to 40, its margin of 3 puts Two at 43, and Two ends at 143. From the
// right: Next starts at 500 - 80 = 420 and Three at 420 - 50 = 370. Less Three's left margin of 1,
// Fill gets 369 - 143 = 226 pixels.
TEST_F(ALButtonToolbarTest, LeftButtonsRunFromTheLeftRightButtonsEndAtTheRightAndClientFillsBetween)
{
    EXPECT_EQ(Geometry(ttbOne), QRect(0, 0, 40, 36));
    EXPECT_EQ(Geometry(ttbTwo), QRect(43, 0, 100, 36)) << "after One's right margin of 3";
    EXPECT_EQ(Geometry(ttbNext), QRect(420, 0, 80, 36)) << "the last value ends at the right edge";
    EXPECT_EQ(Geometry(ttbThree), QRect(370, 0, 50, 36));
    EXPECT_EQ(Geometry(ttbFill), QRect(143, 0, 226, 36)) << "between Two and Three's left margin";
    EXPECT_FALSE(fBar->GetButton(ttbFill)->isVisibleTo(&fPanel)) << "a panel-only value hides its button";

    EXPECT_TRUE(fBar->GetButton(ttbOne)->HasGlyph());
    EXPECT_EQ(fBar->GetButton(ttbOne)->GetCaption(), QString()) << "captions are off for the toolbar";
    EXPECT_EQ(fBar->GetButton(ttbTwo)->GetCaption(), QStringLiteral("Two")) << "shown by the value's attribute";
    EXPECT_FALSE(fBar->GetButton(ttbThree)->HasGlyph());
    EXPECT_EQ(fBar->GetButton(ttbThree)->GetCaption(), QStringLiteral("Three"))
        << "without a glyph the caption shows rather than a blank face";
    // The tooltip carries the caption even though the face shows the glyph without text.
    EXPECT_EQ(fBar->GetButton(ttbOne)->toolTip(), QStringLiteral("One"));
    EXPECT_EQ(fBar->GetDefaultSkin().GetStateConfig(bsDisabledActive).Font.Size, 8);

    // Next keeps its width and follows the right edge: 600 - 80 = 520.
    fPanel.resize(600, 36);
    EXPECT_EQ(Geometry(ttbNext), QRect(520, 0, 80, 36)) << "a resize lays the bar out again";
}

// Three buttons remain after hiding One and Fill. 500 / 3 is 166 with 2 left over, and the spare
// pixels go one apiece to the first buttons: 167, 167, 166.
TEST_F(ALButtonToolbarTest, FullWidthSharesThePanelAndGivesTheRemainderToTheFirst)
{
    fBar->SetVisible(ttbOne, false);
    fBar->SetVisible(ttbFill, false);
    // The general margin keys also replace margins from the attributes, here Three's left margin
    // of 1, so no margin enters the sum.
    fBar->LoadSkin(*Values({QStringLiteral("ButtonMarginLeft=0"), QStringLiteral("ButtonMarginRight=0"),
                            QStringLiteral("FullWidth=on")}));
    ASSERT_TRUE(fBar->GetFullWidth());
    EXPECT_EQ(Geometry(ttbTwo).width(), 167);
    EXPECT_EQ(Geometry(ttbThree).width(), 167);
    EXPECT_EQ(Geometry(ttbNext).width(), 166);
    EXPECT_EQ(Geometry(ttbTwo).left(), 0);
    // QRect::right() is left + width - 1, so a button that ends flush on a 500 pixel panel reports
    // 499.
    EXPECT_EQ(Geometry(ttbNext).right(), 499);

    fBar->LoadDefaultSkin();
    EXPECT_FALSE(fBar->GetFullWidth());
    EXPECT_EQ(Geometry(ttbTwo).width(), 100) << "the attribute widths come back";
    EXPECT_EQ(Geometry(ttbNext).width(), 80);
}

TEST_F(ALButtonToolbarTest, SkinKeysSetGeneralThenPerButtonValues)
{
    // A key for one button starts with the value's name without its ttb prefix, as in
    // TwoButtonWidth for ttbTwo. The same key without that name applies to the whole bar.
    fBar->LoadSkin(*Values({QStringLiteral("Height=30"), QStringLiteral("ButtonWidth=60"),
                            QStringLiteral("TwoButtonWidth=70"), QStringLiteral("ButtonMarginTop=2"),
                            QStringLiteral("OneButtonCaption=First"), QStringLiteral("ButtonActiveColor=#00FF00"),
                            QStringLiteral("NextButtonActiveColor=#FF0000")}));
    EXPECT_EQ(fPanel.height(), 30);
    // The top margin is taken out of the height: 30 - 2 leaves 28.
    EXPECT_EQ(Geometry(ttbOne), QRect(0, 2, 60, 28));
    EXPECT_EQ(Geometry(ttbTwo).width(), 70);
    // A caption given by the skin shows although the toolbar's captions are off and One has a
    // glyph.
    EXPECT_EQ(fBar->GetButton(ttbOne)->GetCaption(), QStringLiteral("First"));
    EXPECT_EQ(fBar->GetSkin(ttbOne).GetStateConfig(bsActive).Color.ToString(), QStringLiteral("#00FF00"));
    EXPECT_EQ(fBar->GetSkin(ttbNext).GetStateConfig(bsActive).Color.ToString(), QStringLiteral("#FF0000"))
        << "the button's own prefix comes after the general one";

    fBar->SetActive(ttbNext, true);
    // TColor has red in its low byte, so 0x0000FF is the same red that the skin writes as #FF0000.
    EXPECT_EQ(fBar->GetButton(ttbNext)->GetLook().Background, TColor(0x0000FF)) << "painted in the active state";
    fBar->SetEnabled(ttbNext, false);
    EXPECT_FALSE(fBar->GetButton(ttbNext)->isEnabled());

    fBar->LoadDefaultSkin();
    EXPECT_EQ(fPanel.height(), 36);
    EXPECT_EQ(fBar->GetButton(ttbOne)->GetCaption(), QString());
}

// Two separate settings decide visibility, the skin's and the window's, and a button shows when
// both allow it. The steps go through skin off with window on, skin on with window off, and both
// on.
TEST_F(ALButtonToolbarTest, TheSkinHidingAButtonBeatsTheWindowShowingIt)
{
    fBar->LoadSkin(*Values({QStringLiteral("NextButtonVisible=off")}));
    EXPECT_FALSE(fBar->IsVisible(ttbNext));
    EXPECT_FALSE(fBar->GetButtonPanel(ttbNext)->isVisibleTo(&fPanel));
    EXPECT_EQ(Geometry(ttbThree).right(), 499) << "the bar closes the gap";

    fBar->SetVisible(ttbNext, true);
    EXPECT_FALSE(fBar->IsVisible(ttbNext)) << "SetVisible does not override the skin";
    // This call changes nothing visible while the skin hides the button, but it must be
    // remembered: the next skin allows Next, and the button has to stay hidden.
    fBar->SetVisible(ttbNext, false);
    fBar->LoadSkin(*Values({QStringLiteral("NextButtonVisible=on")}));
    EXPECT_FALSE(fBar->IsVisible(ttbNext)) << "the window's hiding holds once the skin allows it";
    fBar->SetVisible(ttbNext, true);
    EXPECT_TRUE(fBar->IsVisible(ttbNext));
    EXPECT_TRUE(fBar->GetButtonPanel(ttbNext)->isVisibleTo(&fPanel));
}

TEST_F(ALButtonToolbarTest, ClicksReportTheValueAndShiftStateButNeverForAPopupButton)
{
    QList<QPair<TToolbarTestButton, Qt::KeyboardModifiers>> clicks;
    // The handler holds a reference to the local list, so clicks must not arrive after the test
    // body has ended.
    fBar->SetOnButtonClick([&](QObject*, TToolbarTestButton iValue, Qt::KeyboardModifiers iShift) {
        clicks.append({iValue, iShift});
    });
    QTest::mouseClick(fBar->GetButton(ttbNext), Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(fBar->GetButton(ttbOne), Qt::LeftButton);
    // Stops the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0].first, ttbNext);
    EXPECT_EQ(clicks[0].second, Qt::ShiftModifier);
    EXPECT_EQ(clicks[1].first, ttbOne);
    EXPECT_EQ(clicks[1].second, Qt::NoModifier);

    QMenu menu;
    menu.addAction(QStringLiteral("Entry"));
    fBar->SetPopupMenu(ttbTwo, &menu);
    QTest::mouseClick(fBar->GetButton(ttbTwo), Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 2) << "a popup button shows its menu instead";
    // The menu need not be up when mouseClick returns, so events are run until it is.
    EXPECT_TRUE(ProcessEventsUntil([&] { return menu.isVisible(); }));
    menu.hide();
}

TEST_F(ALButtonToolbarTest, AShortAttributeListLeavesTheLaterValuesWithTheDefaultsAndALongOneIsCut)
{
    static const bool registered = [] {
        EnumerationTables::Register<TShortToolbarButton>("stb");
        EnumerationTables::Register<TLongToolbarButton>("ltb");
        return true;
    }();
    Q_UNUSED(registered);
    QWidget panel;
    panel.resize(300, 30);
    TALButtonToolbarController<TShortToolbarButton> shortBar(&panel, fSkins);
    // First is right-aligned by its entry: 300 - 70 = 230. Second and Third have no entry and line
    // up from 0 in steps of 40.
    EXPECT_EQ(shortBar.GetButtonPanel(stbFirst)->geometry(), QRect(230, 0, 70, 30));
    EXPECT_EQ(shortBar.GetButtonPanel(stbSecond)->geometry(), QRect(0, 0, 40, 30));
    EXPECT_EQ(shortBar.GetButtonPanel(stbThird)->geometry(), QRect(40, 0, 40, 30));
    EXPECT_EQ(shortBar.GetButton(stbThird)->GetCaption(), QString());

    QWidget other;
    other.resize(300, 30);
    TALButtonToolbarController<TLongToolbarButton> longBar(&other, fSkins);
    EXPECT_EQ(longBar.GetCount(), 1);
    EXPECT_EQ(longBar.GetButton(ltbOnly)->GetCaption(), QStringLiteral("Only"));
}

TEST_F(ALButtonToolbarTest, TheDynamicCaptionStandsInForTheFixedOne)
{
    TALGraphicButtonEx* button = fBar->GetButton(ttbTwo);
    ASSERT_EQ(button->GetCaption(), QStringLiteral("Two"));
    button->SetDynamicCaption(QStringLiteral("00:01:00"));
    EXPECT_EQ(button->GetCaption(), QStringLiteral("00:01:00"));
    EXPECT_EQ(button->GetFixedCaption(), QStringLiteral("Two"));
    // An empty dynamic caption means none is set, so the fixed one shows again.
    button->SetDynamicCaption(QString());
    EXPECT_EQ(button->GetCaption(), QStringLiteral("Two"));
}

// The mix editor's bar on a panel 1000 pixels wide.
class MixEditorToolbarTest : public testing::Test
{
protected:
    MixEditorToolbarTest() : fSkins(MakeInstanceObject<TSkinManager>(&fTest.Instance()))
    {
        // With 1000 pixels the left and right groups do not meet, which leaves free space between
        // 524 and 738.
        fPanel.resize(1000, 40);
        fBar = std::make_unique<TALButtonToolbarController<TMixEditorToolbarButton>>(&fPanel, fSkins);
        fPanel.show();
    }

    QRect Geometry(TMixEditorToolbarButton iButton) const { return fBar->GetButtonPanel(iButton)->geometry(); }

    TGUITestInstance fTest;
    TRef<TSkinManager> fSkins;
    QWidget fPanel;
    std::unique_ptr<TALButtonToolbarController<TMixEditorToolbarButton>> fBar;
};

TEST_F(MixEditorToolbarTest, TheBarReadsFromPauseToJumpNextAndEndsWithZoomUndoOKAndCancel)
{
    // Neighbours within a group touch, and groups stand 6 pixels apart: Play ends at 100 and
    // Elapsed starts at 106, Redo ends at 894 and OK starts at 900.
    const std::pair<TMixEditorToolbarButton, QRect> rows[] = {
        {tbPause, QRect(0, 0, 50, 40)},          {tbPlay, QRect(50, 0, 50, 40)},
        {tbElapsed, QRect(106, 0, 150, 40)},     {tbTotal, QRect(262, 0, 150, 40)},
        {tbJumpPrevious, QRect(418, 0, 50, 40)}, {tbJumpNext, QRect(474, 0, 50, 40)},
        {tbZoomIn, QRect(738, 0, 30, 40)},       {tbZoomOut, QRect(768, 0, 30, 40)},
        {tbZoomOutFull, QRect(798, 0, 30, 40)},  {tbUndo, QRect(834, 0, 30, 40)},
        {tbRedo, QRect(864, 0, 30, 40)},         {tbOK, QRect(900, 0, 50, 40)},
        {tbCancel, QRect(950, 0, 50, 40)},
    };
    for (const auto& [button, rect] : rows)
        EXPECT_EQ(Geometry(button), rect) << TEnum<TMixEditorToolbarButton>::ToKey(button).toStdString();
    EXPECT_EQ(fBar->GetButton(tbJumpPrevious)->toolTip(), QStringLiteral("Jump to previous mixpoint"));
    EXPECT_EQ(fBar->GetButton(tbZoomOutFull)->toolTip(), QStringLiteral("Zoom out full"));
    EXPECT_EQ(fBar->GetDefaultSkin().GetStateConfig(bsInactive).Font.Size, 16);

    // The time fields have no icon and show what the editor's timer writes.
    EXPECT_FALSE(fBar->GetButton(tbElapsed)->HasGlyph());
    EXPECT_EQ(fBar->GetButton(tbElapsed)->GetCaption(), QString());
    fBar->GetButton(tbElapsed)->SetDynamicCaption(QStringLiteral("00:00:12.500"));
    EXPECT_EQ(fBar->GetButton(tbElapsed)->GetCaption(), QStringLiteral("00:00:12.500"));

    // Thirteen values have the ordinals 0 to 12, so 12 is the last valid one and 13 the first that
    // must throw.
    EXPECT_EQ(TEnum<TMixEditorToolbarButton>::FromOrd(12), tbCancel);
    try {
        TEnum<TMixEditorToolbarButton>::FromOrd(13);
        ADD_FAILURE() << "an ordinal past Cancel";
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "Value out of bounds");
    }
}

TEST_F(MixEditorToolbarTest, SkinKeysHideOKForGoodAndButtonKeysWinOverTheCommonOnes)
{
    // The window asks for OK both before and after the skin is loaded, to show that the order
    // makes no difference.
    fBar->SetVisible(tbOK, true);
    fBar->LoadSkin(*Values({QStringLiteral("OKButtonVisible=off"), QStringLiteral("ButtonWidth=40"),
                            QStringLiteral("PlayButtonWidth=70"), QStringLiteral("ButtonMarginLeft=2"),
                            QStringLiteral("PauseButtonMarginLeft=0")}));
    EXPECT_FALSE(fBar->IsVisible(tbOK));
    fBar->SetVisible(tbOK, true);
    EXPECT_FALSE(fBar->IsVisible(tbOK)) << "the skin's hiding holds";
    EXPECT_FALSE(fBar->GetButtonPanel(tbOK)->isVisibleTo(&fPanel));
    EXPECT_EQ(Geometry(tbPause), QRect(0, 0, 40, 40));
    // Pause ends at 40, the common left margin adds 2, and Play's own width of 70 wins over the
    // common 40.
    EXPECT_EQ(Geometry(tbPlay), QRect(42, 0, 70, 40));
    EXPECT_EQ(Geometry(tbCancel).width(), 40);
}

TEST_F(MixEditorToolbarTest, FullWidthSharesAHundredPixelsAmongThreeButtons)
{
    fPanel.resize(100, 40);
    // Goes through the ordinals to leave exactly three buttons showing. 100 / 3 is 33 with 1 left
    // over, so Pause gets 34 and the others 33.
    for (int value = 0; value < fBar->GetCount(); ++value) {
        const auto button = TMixEditorToolbarButton(value);
        fBar->SetVisible(button, button == tbPause || button == tbPlay || button == tbOK);
    }
    fBar->LoadSkin(*Values({QStringLiteral("FullWidth=on")}));
    EXPECT_EQ(Geometry(tbPause).width(), 34);
    EXPECT_EQ(Geometry(tbPlay).width(), 33);
    EXPECT_EQ(Geometry(tbOK).width(), 33);
    EXPECT_EQ(Geometry(tbPlay).left(), 34);
    EXPECT_EQ(Geometry(tbOK).right(), 99);
}

TEST_F(MixEditorToolbarTest, SkinSizesAreBoundedBeforeThePanelsAreSized)
{
    // The large number still fits a 32-bit int, so it is the bound that is tested and not a
    // failure to parse.
    fBar->LoadSkin(*Values({QStringLiteral("Height=99999999"), QStringLiteral("ButtonWidth=99999999"),
                            QStringLiteral("ButtonMarginLeft=-5")}));
    EXPECT_EQ(fPanel.height(), cMaxToolbarHeight);
    EXPECT_EQ(Geometry(tbPause).width(), cMaxToolbarWidth);
    EXPECT_EQ(Geometry(tbPause).left(), 0) << "a negative margin counts as 0";
}

} // namespace
