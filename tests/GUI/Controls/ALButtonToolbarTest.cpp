#include "GUI/Controls/ALButtonToolbar.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Tools/SVGCache.h"

#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

KV_ENUM(TToolbarTestButton, quint8, ttbOne, ttbTwo, ttbFill, ttbThree, ttbNext)

} // namespace

template <>
TToolbarAttributes ToolbarAttributesOf<TToolbarTestButton>()
{
    TToolbarAttributes attributes;
    attributes.ImagePrefix = QStringLiteral("toolbartest");
    attributes.DefaultWidth = 40;
    attributes.ShowCaptions = false;
    attributes.Buttons.resize(5);
    attributes.Buttons[ttbOne].Caption = QStringLiteral("One");
    attributes.Buttons[ttbOne].MarginRight = 3;
    attributes.Buttons[ttbTwo].Caption = QStringLiteral("Two");
    attributes.Buttons[ttbTwo].Width = 100;
    attributes.Buttons[ttbTwo].ShowCaption = true;
    attributes.Buttons[ttbFill].Caption = QStringLiteral("Fill");
    attributes.Buttons[ttbFill].Align = TToolbarAlign::Client;
    attributes.Buttons[ttbFill].PanelOnly = true;
    attributes.Buttons[ttbThree].Caption = QStringLiteral("Three");
    attributes.Buttons[ttbThree].Align = TToolbarAlign::Right;
    attributes.Buttons[ttbThree].Width = 50;
    attributes.Buttons[ttbThree].MarginLeft = 1;
    attributes.Buttons[ttbNext].Caption = QStringLiteral("Next");
    attributes.Buttons[ttbNext].Align = TToolbarAlign::Right;
    attributes.Buttons[ttbNext].Width = 80;
    return attributes;
}

namespace {

TRef<TConfigStringList> Values(const QStringList& iLines) { return MakeRef<TConfigStringList>(iLines); }

class ALButtonToolbarTest : public testing::Test
{
protected:
    ALButtonToolbarTest() : fSkins(MakeInstanceObject<TSkinManager>(&fTest.Instance()))
    {
        static const bool registered = [] {
            EnumerationTables::Register<TToolbarTestButton>("ttb");
            return true;
        }();
        Q_UNUSED(registered);
        // One has a glyph; the others have none.
        TSVGCache::Instance().RegisterBuiltInSVG(
            QStringLiteral("toolbartest\\one"),
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><rect width='4' height='4'/></svg>");
        fPanel.resize(500, 36);
        fBar = std::make_unique<TALButtonToolbarController<TToolbarTestButton>>(&fPanel, fSkins);
        fPanel.show();
    }

    QRect Geometry(TToolbarTestButton iButton) const { return fBar->GetButtonPanel(iButton)->geometry(); }

    TGUITestInstance fTest;
    TRef<TSkinManager> fSkins;
    QWidget fPanel;
    std::unique_ptr<TALButtonToolbarController<TToolbarTestButton>> fBar;
};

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
    EXPECT_EQ(fBar->GetButton(ttbOne)->toolTip(), QStringLiteral("One"));
    EXPECT_EQ(fBar->GetDefaultSkin().GetStateConfig(bsDisabledActive).Font.Size, 8);

    fPanel.resize(600, 36);
    EXPECT_EQ(Geometry(ttbNext), QRect(520, 0, 80, 36)) << "a resize lays the bar out again";
}

TEST_F(ALButtonToolbarTest, FullWidthSharesThePanelAndGivesTheRemainderToTheFirst)
{
    fBar->SetVisible(ttbOne, false);
    fBar->SetVisible(ttbFill, false);
    fBar->LoadSkin(*Values({QStringLiteral("ButtonMarginLeft=0"), QStringLiteral("ButtonMarginRight=0"),
                            QStringLiteral("FullWidth=on")}));
    ASSERT_TRUE(fBar->GetFullWidth());
    EXPECT_EQ(Geometry(ttbTwo).width(), 167);
    EXPECT_EQ(Geometry(ttbThree).width(), 167);
    EXPECT_EQ(Geometry(ttbNext).width(), 166);
    EXPECT_EQ(Geometry(ttbTwo).left(), 0);
    EXPECT_EQ(Geometry(ttbNext).right(), 499);

    fBar->LoadDefaultSkin();
    EXPECT_FALSE(fBar->GetFullWidth());
    EXPECT_EQ(Geometry(ttbTwo).width(), 100) << "the attribute widths come back";
    EXPECT_EQ(Geometry(ttbNext).width(), 80);
}

TEST_F(ALButtonToolbarTest, SkinKeysSetGeneralThenPerButtonValues)
{
    fBar->LoadSkin(*Values({QStringLiteral("Height=30"), QStringLiteral("ButtonWidth=60"),
                            QStringLiteral("TwoButtonWidth=70"), QStringLiteral("ButtonMarginTop=2"),
                            QStringLiteral("OneButtonCaption=First"), QStringLiteral("ButtonActiveColor=#00FF00"),
                            QStringLiteral("NextButtonActiveColor=#FF0000")}));
    EXPECT_EQ(fPanel.height(), 30);
    EXPECT_EQ(Geometry(ttbOne), QRect(0, 2, 60, 28));
    EXPECT_EQ(Geometry(ttbTwo).width(), 70);
    EXPECT_EQ(fBar->GetButton(ttbOne)->GetCaption(), QStringLiteral("First"));
    EXPECT_EQ(fBar->GetSkin(ttbOne).GetStateConfig(bsActive).Color.ToString(), QStringLiteral("#00FF00"));
    EXPECT_EQ(fBar->GetSkin(ttbNext).GetStateConfig(bsActive).Color.ToString(), QStringLiteral("#FF0000"))
        << "the button's own prefix comes after the general one";

    fBar->SetActive(ttbNext, true);
    EXPECT_EQ(fBar->GetButton(ttbNext)->GetLook().Background, TColor(0x0000FF)) << "painted in the active state";
    fBar->SetEnabled(ttbNext, false);
    EXPECT_FALSE(fBar->GetButton(ttbNext)->isEnabled());

    fBar->LoadDefaultSkin();
    EXPECT_EQ(fPanel.height(), 36);
    EXPECT_EQ(fBar->GetButton(ttbOne)->GetCaption(), QString());
}

TEST_F(ALButtonToolbarTest, TheSkinHidingAButtonBeatsTheWindowShowingIt)
{
    fBar->LoadSkin(*Values({QStringLiteral("NextButtonVisible=off")}));
    EXPECT_FALSE(fBar->IsVisible(ttbNext));
    EXPECT_FALSE(fBar->GetButtonPanel(ttbNext)->isVisibleTo(&fPanel));
    EXPECT_EQ(Geometry(ttbThree).right(), 499) << "the bar closes the gap";

    fBar->SetVisible(ttbNext, true);
    EXPECT_FALSE(fBar->IsVisible(ttbNext)) << "SetVisible does not override the skin";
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
    fBar->SetOnButtonClick([&](QObject*, TToolbarTestButton iValue, Qt::KeyboardModifiers iShift) {
        clicks.append({iValue, iShift});
    });
    QTest::mouseClick(fBar->GetButton(ttbNext), Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(fBar->GetButton(ttbOne), Qt::LeftButton);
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
    EXPECT_TRUE(ProcessEventsUntil([&] { return menu.isVisible(); }));
    menu.hide();
}

} // namespace
