/*
 * Checks the main window that places its controls by the sections of a layout file, with and
 * without the layout designer. A test first writes sections, presets or screen objects to the
 * configuration, then MakeForm builds playback controls, a fake engine and the shown window, and
 * the test reads geometry, stacking order or menu entries back. Questions and messages go to
 * callbacks that record them or answer from fAnswer, so no modal box stops a run. Some changes
 * arrive through the event loop and are awaited with ProcessEventsUntil.
 */
#include "GUI/MainWindow/LayoutMainForm.h"

#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Objects/Module.h"
#include "Foundation/FileTools.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Layout/LayoutDesignerForm.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/PlaybackForm.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"
#include "Playout/PlaybackControlTestSupport.h"
#include "Remotes/Core/RemoteController.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

#include <gtest/gtest.h>

// Makes RunControlPanel callable from a test through a using declaration, so that the request can
// be sent without operating the window.
class TLayoutTestScreenObjectForm : public TBaseToolWindowForm
{
    KV_CLASS(TLayoutTestScreenObjectForm, TBaseToolWindowForm)

public:
    using TBaseToolWindowForm::TBaseToolWindowForm;
    using TBaseToolWindowForm::RunControlPanel;
};

KV_DEFINE_CLASS(TLayoutTestScreenObjectForm, [](TClassInfoBuilder<TLayoutTestScreenObjectForm>&) {})

class TLayoutTestScreenObject : public TBaseToolWindowConfigObject
{
    KV_CLASS(TLayoutTestScreenObject, TBaseToolWindowConfigObject)

public:
    using TBaseToolWindowConfigObject::TBaseToolWindowConfigObject;
};

// The class ID is the word that Type= names in screenobjects.ini, and the form class ties the
// configuration object to the window made for it. With the object's number added, the ID also
// gives the control name TestClock0 used in the tests.
KV_DEFINE_CLASS(TLayoutTestScreenObject, [](TClassInfoBuilder<TLayoutTestScreenObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestClock")));
    b.Attribute(FormClassAttribute(ClassOf<TLayoutTestScreenObjectForm>()));
})

namespace {

class LayoutMainFormTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterGUIEnumerationTables();
    }
    void TearDown() override
    {
        // The form goes first because it was built on the raw engine pointer and on fInstance. The
        // engine follows, and the base class takes down the rest last.
        fForm.reset();
        fEngine = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    // Stores one control's rectangle as a section of the layout category. The tests call it before
    // MakeForm, so that the window finds the section when it places its controls. A negative
    // iZOrder leaves the ZOrder key out altogether, which differs from writing 0.
    void WriteLayout(const QString& iSection, const QRect& iRect, int iZOrder = -1)
    {
        const QString category = QStringLiteral("layout");
        fConfig->WriteInteger(category, iSection, QStringLiteral("Left"), iRect.x());
        fConfig->WriteInteger(category, iSection, QStringLiteral("Top"), iRect.y());
        fConfig->WriteInteger(category, iSection, QStringLiteral("Width"), iRect.width());
        fConfig->WriteInteger(category, iSection, QStringLiteral("Height"), iRect.height());
        if (iZOrder >= 0)
            fConfig->WriteInteger(category, iSection, QStringLiteral("ZOrder"), iZOrder);
    }

    // iPlayers has one entry per playlist, and its value is that playlist's number of players: {2,
    // 2} gives two playlists with Player0_0 to Player1_1. With iDesigner the window also gets a
    // layout designer, whose questions are routed to fAnswer.
    TLayoutMainForm& MakeForm(const std::vector<int>& iPlayers, bool iDesigner = false)
    {
        QList<TRef<IPlaybackControl>> controls;
        for (int index = 0; index < int(iPlayers.size()); ++index) {
            // The player count is stored under the playlist's index before MakeControl, so that it
            // is in place when the control is made.
            Configure(QStringLiteral("PlayerCount"), iPlayers[std::size_t(index)], index);
            controls.append(TRef<IPlaybackControl>(&MakeControl(index)));
        }
        fEngine = MakeRef<TFakePlayoutEngine>(controls);
        fForm = MakeMainForm<TLayoutMainForm>(&fInstance, fEngine.Get(), iDesigner);
        fForm->AskYesNo = [](const QString&) { return false; };
        fForm->AskYesNoCancel = [](const QString&) { return int(QMessageBox::No); };
        fForm->ShowMessage = [this](const QString&, const QString& iText) { fMessages.append(iText); };
        // Designer() is null for a window made without one, so the question runner is set just
        // where there is a designer to ask.
        if (TLayoutDesignerForm* designer = fForm->Designer()) {
            designer->SetQuestionRunner([this](const QString& iText, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
                fQuestions.append(iText);
                return fAnswer;
            });
        }
        fForm->resize(1000, 700);
        fForm->show();
        // Lets the pending show, resize and layout events run, so that the geometry a test reads
        // is that of the window in its final size.
        QApplication::processEvents();
        return *fForm;
    }

    TRef<IPlayoutEngine> fEngine;
    // Declared after fEngine, so that member destruction also takes the form before the engine it
    // points to.
    std::unique_ptr<TLayoutMainForm> fForm;
    QStringList fQuestions;
    QStringList fMessages;
    // Read at the moment a question comes up, not when the runner is set. A test can therefore
    // change the answer between two closings of the same window.
    QMessageBox::StandardButton fAnswer = QMessageBox::Cancel;
};

TEST_F(LayoutMainFormTest, EveryChildIsRegisteredAndAControlWithoutSectionGoesToItsPlace)
{
    WriteLayout(QStringLiteral("Playlist0"), QRect(0, 40, 500, 300));
    TLayoutMainForm& form = MakeForm({2});
    // The whole list is compared, so an additional control, a lost one or another order fails
    // here.
    EXPECT_EQ(form.Controls().Names(),
              (QStringList{QStringLiteral("Browser"), QStringLiteral("Toolbar"), QStringLiteral("Playlist0"),
                           QStringLiteral("Player0_0"), QStringLiteral("Player0_1")}));
    EXPECT_EQ(form.PlaybackForm(0)->geometry(), QRect(0, 40, 500, 300));
    EXPECT_EQ(form.PlaybackForm(0)->parentWidget(), form.ClientArea());
    // The controls without a section step down one by one (the browser first).
    EXPECT_EQ(form.PlayerForm(0, 1)->geometry(), QRect(80, 80, 200, 100));
    EXPECT_EQ(form.Toolbar()->parentWidget(), form.ClientArea());
    EXPECT_EQ(form.Designer(), nullptr);
}

TEST_F(LayoutMainFormTest, LayoutCommandsFromTheRemoteControllerMoveControlsByExactName)
{
    TLayoutMainForm& form = MakeForm({1});
    QWidget* playlist = form.PlaybackForm(0);
    const QPoint start = playlist->pos();
    // If the playlist already stood at the target, the wait below would have no change to detect.
    ASSERT_NE(start, QPoint(10, 20));
    // Sent ahead of the correct command on purpose: if the lower-case name matched, the control
    // would get a move to 30, 40 as well. The position expected in the end is that of the exact
    // name.
    fController->ExecuteCommand(QStringLiteral("LAYOUT MOVE playlist0 30 40"));
    fController->ExecuteCommand(QStringLiteral("LAYOUT MOVE Playlist0 10 20"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return playlist->pos() != start; }));
    EXPECT_EQ(playlist->pos(), QPoint(10, 20));
    fController->ExecuteCommand(QStringLiteral("LAYOUT HIDE Player0_0"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.PlayerForm(0, 0)->isHidden(); }));
}

// Without a layout file the controls start where the automatic window
// puts them, so the designer opens on the layout the window had: the
// toolbar on top, the playlists stacked below it, the players in one row
// at the bottom, nothing on top of anything, all inside the window. The
// designer itself shows once the window is up, inside the screen.
TEST_F(LayoutMainFormTest, WithoutALayoutFileTheDesignerOpensOnTheAutomaticArrangementInsideTheScreen)
{
    // Two playlists with two players each put four cells into the bottom row, so each is a quarter
    // of the client width. The tolerance of 1 pixel covers widths that four does not divide
    // evenly.
    TLayoutMainForm& form = MakeForm({2, 2}, true);
    const QRect client = form.ClientArea()->rect();
    const QRect toolbar = form.Toolbar()->geometry();
    EXPECT_EQ(toolbar.topLeft(), QPoint(0, 0));
    EXPECT_EQ(toolbar.width(), client.width());
    QList<QPair<QString, QRect>> placed{{QStringLiteral("Toolbar"), toolbar}};
    for (int playlist = 0; playlist < 2; ++playlist) {
        const QRect rect = form.PlaybackForm(playlist)->geometry();
        EXPECT_EQ(rect.width(), client.width());
        EXPECT_GE(rect.height(), 100) << playlist;
        placed.append({QStringLiteral("Playlist%1").arg(playlist), rect});
        for (int player = 0; player < 2; ++player) {
            const QRect cell = form.PlayerForm(playlist, player)->geometry();
            // QRect::bottom() is top + height - 1, so both sides name the last pixel row inside
            // the rectangle and can be compared directly.
            EXPECT_EQ(cell.bottom(), client.bottom()) << "the players' row at the bottom";
            EXPECT_NEAR(cell.width(), client.width() / 4, 1);
            EXPECT_GE(cell.height(), form.PlayerForm(playlist, player)->GetOptimalHeightForWidth(cell.width()));
            placed.append({QStringLiteral("Player%1_%2").arg(playlist).arg(player), cell});
        }
    }
    EXPECT_LT(form.PlaybackForm(0)->y(), form.PlaybackForm(1)->y()) << "stacked in order";
    for (int a = 0; a < placed.size(); ++a) {
        EXPECT_TRUE(client.contains(placed[a].second)) << placed[a].first.toStdString();
        // Starting at a + 1 checks each pair once and never a rectangle with itself. The toolbar,
        // two playlists and four players make 7 rectangles and 21 pairs.
        for (int b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(placed[a].second.intersects(placed[b].second))
                << placed[a].first.toStdString() << " and " << placed[b].first.toStdString();
    }

    TLayoutDesignerForm* designer = form.Designer();
    ASSERT_NE(designer, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return designer->isVisible(); }));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // frameGeometry() includes the title bar and borders, so the window's frame has to fit on the
    // available screen area as well as its content.
    EXPECT_TRUE(screen.contains(designer->frameGeometry()))
        << designer->frameGeometry().x() << "," << designer->frameGeometry().y() << " in " << screen.width() << "x"
        << screen.height();
}

TEST_F(LayoutMainFormTest, TheHigherStackingNumberLiesAbove)
{
    // The three rectangles overlap, and their numbers 9, 2 and 12 do not follow the order of the
    // control names. Sorted by number, Player0_0 lies lowest, Playlist0 in the middle and
    // Player0_1 on top.
    WriteLayout(QStringLiteral("Playlist0"), QRect(0, 0, 400, 400), 9);
    WriteLayout(QStringLiteral("Player0_0"), QRect(100, 100, 300, 100), 2);
    WriteLayout(QStringLiteral("Player0_1"), QRect(150, 150, 300, 100), 12);
    TLayoutMainForm& form = MakeForm({2});
    const QObjectList children = form.ClientArea()->children();
    // Qt keeps sibling widgets in the parent's child list in stacking order, the later ones above
    // the earlier. A smaller index therefore means further down.
    const auto at = [&](QWidget* iWidget) { return children.indexOf(iWidget); };
    EXPECT_LT(at(form.PlayerForm(0, 0)), at(form.PlaybackForm(0)));
    EXPECT_LT(at(form.PlaybackForm(0)), at(form.PlayerForm(0, 1)));
}

TEST_F(LayoutMainFormTest, PresetsAreListedInNaturalOrderInTheLayoutMenu)
{
    const QString folder = fInstance.GetConfigFolder() + u'/';
    // The preset's name is the part between "layout-" and ".ini". Sorted as text, "10" would come
    // before "2"; natural order compares the numbers. The differing Left values, 7 and 3, show
    // later which preset was loaded.
    WriteFileBytes(folder + QStringLiteral("layout-10.ini"), "[Playlist0]\r\nLeft=7\r\n");
    WriteFileBytes(folder + QStringLiteral("layout-2.ini"), "[Playlist0]\r\nLeft=3\r\nTop=4\r\n");
    TLayoutMainForm& form = MakeForm({1});
    EXPECT_EQ(form.ListLayoutPresets(), (QStringList{QStringLiteral("2"), QStringLiteral("10")}));
    QMenu* layoutMenu = nullptr;
    for (QAction* action : form.AboutMenu()->actions())
        if (action->menu() && action->text() == QLatin1String("Layout"))
            layoutMenu = action->menu();
    ASSERT_NE(layoutMenu, nullptr);
    // The menu is not really opened here, so the signal that precedes opening is sent by hand
    // before its entries are read.
    emit form.AboutMenu()->aboutToShow();
    ASSERT_EQ(layoutMenu->actions().size(), 2);
    EXPECT_EQ(layoutMenu->actions().at(0)->text(), QStringLiteral("2"));
    layoutMenu->actions().at(0)->trigger();
    EXPECT_EQ(form.PlaybackForm(0)->pos(), QPoint(3, 4));
}

TEST_F(LayoutMainFormTest, AScreenObjectTakesItsAlternativeIDsSectionOverTheNumberedOne)
{
    ProvideClass(fInstance.GetFactory(), ClassOf<TLayoutTestScreenObject>(), 0);
    WriteFileBytes(fRootFolder.filePath(QStringLiteral("screenobjects.ini")),
                   "[ScreenObject0]\r\nType=TestClock\r\nPosition=BrowserTop\r\n");
    // screenobjects.ini was written straight to disk, past fConfig. Releasing the files keeps the
    // configuration from working on a state from before that write, and it comes before the layout
    // sections are written through fConfig.
    fConfig->ReleaseAllFiles();
    // Both sections could apply to the same object. They share the size 70 x 80 and differ in
    // position, so 50, 60 proves that the TestClock0 section won.
    WriteLayout(QStringLiteral("ScreenObject0"), QRect(5, 6, 70, 80));
    WriteLayout(QStringLiteral("TestClock0"), QRect(50, 60, 70, 80));
    TLayoutMainForm& form = MakeForm({1});
    ASSERT_TRUE(form.Controls().Names().contains(QStringLiteral("TestClock0")));
    QWidget* clock = form.Controls().Find(QStringLiteral("TestClock0"));
    EXPECT_EQ(clock->geometry(), QRect(50, 60, 70, 80));
    EXPECT_EQ(clock->parentWidget(), form.ClientArea());
}

TEST_F(LayoutMainFormTest, AScreenObjectsControlPanelRequestOpensThePanelAtItsPage)
{
    ProvideClass(fInstance.GetFactory(), ClassOf<TLayoutTestScreenObject>(), 0);
    WriteFileBytes(fRootFolder.filePath(QStringLiteral("screenobjects.ini")),
                   "[ScreenObject0]\r\nType=TestClock\r\nPosition=BrowserTop\r\n");
    fConfig->ReleaseAllFiles();
    // The openers are registered outside any one form, so the earlier one is kept and put back
    // once the request has been made.
    const TMainFormWindowOpener previous = MainFormWindowOpener(mfwControlPanel);
    QStringList pages;
    // The page is read inside the opener because the form holds it just for the duration of that
    // call; afterwards the request is empty again, as the last check shows.
    RegisterMainFormWindow(mfwControlPanel,
                           [&](TMainForm& iForm) { pages.append(iForm.RequestedControlPanelPage()); });
    TLayoutMainForm& form = MakeForm({1});
    auto* clock = dynamic_cast<TLayoutTestScreenObjectForm*>(form.Controls().Find(QStringLiteral("TestClock0")));
    ASSERT_NE(clock, nullptr);
    clock->RunControlPanel(QStringLiteral("Audio\\Devices"));
    RegisterMainFormWindow(mfwControlPanel, previous);
    EXPECT_EQ(pages, QStringList{QStringLiteral("Audio\\Devices")});
    EXPECT_TRUE(form.RequestedControlPanelPage().isEmpty()) << "only while the opener runs";
}

TEST_F(LayoutMainFormTest, WithTheDesignerClosingWithChangesAsksAndCancelKeepsTheWindow)
{
    TLayoutMainForm& form = MakeForm({1}, true);
    ASSERT_NE(form.Designer(), nullptr);
    // The four are Browser, Toolbar, Playlist0 and Player0_0.
    EXPECT_EQ(form.Designer()->PositionCount(), 4) << "the browser side panel is one more";
    EXPECT_TRUE(form.CloseQuery());
    form.Designer()->Select(0);
    form.Designer()->NumberEdit(0)->setText(QStringLiteral("77"));
    // setText() alone does not count as the user finishing an entry, so the Return key's signal is
    // sent to hand the 77 over. From then on the layout counts as changed, and closing asks.
    emit form.Designer()->NumberEdit(0)->returnPressed();
    fAnswer = QMessageBox::Cancel;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(fQuestions.value(0), QStringLiteral("Do you want to save the layout into layout.ini?"));
    // No gives up the changes and lets the window close, while Cancel above kept it open.
    // CloseQuery is called directly here, so the window itself is not closed by this step.
    fAnswer = QMessageBox::No;
    EXPECT_TRUE(form.CloseQuery());
}

} // namespace
