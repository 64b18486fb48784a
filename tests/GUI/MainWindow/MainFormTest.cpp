/*
 * Checks the automatically arranged main window, from the pure functions behind its captions,
 * commands and column plan up to menus, tools window, status bar, login, closing, insertion and
 * database windows. The window tests write options and files to the configuration first, since
 * MakeForm builds the window from them, and then act through toolbar actions, commands or
 * simulated clicks. Dialogs are replaced by callbacks on the form that record their texts and
 * return prepared answers. Work that arrives later, such as loading players or remote commands, is
 * awaited with ProcessEventsUntil.
 */
#include "GUI/MainWindow/AutoMainForm.h"

#include "Actions/ActionList.h"
#include "Actions/BaseAction.h"
#include "Classes/Instance/ItemRoutines.h"

#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakePlaylistImporter.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/ItemEditingIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "GUI/MainWindow/DatabaseWindows.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/Module.h"
#include "Foundation/FileTools.h"
#include "GUI/Browsers/BaseBrowserHostForm.h"
#include "GUI/Browsers/RecycleBinBrowserForm.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/MainWindow/MainToolsForm.h"
#include "GUI/MainWindow/PasswordCheckForm.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/PlaybackForm.h"
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"
#include "GUI/TextPlaylistTreeView.h"
#include "GUI/Support/ViewRows.h"
#include "GUI/Tools/SignInForm.h"
#include "GUI/Windows/AdjustTimeForm.h"
#include "GUI/Windows/BaseHelperWindowForm.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

// A screen object 40 pixels high.
class TToolsTestScreenObjectForm : public TBaseToolWindowForm
{
    KV_CLASS(TToolsTestScreenObjectForm, TBaseToolWindowForm)

public:
    using TBaseToolWindowForm::TBaseToolWindowForm;
    // The fixed height makes the tools window's geometry predictable: the arrangement test
    // calculates its positions from these 40 pixels and the item margin.
    int GetPreferredHeight() const override { return 40; }
};

// The description serves as the menu caption of a screen object that has no custom caption, which
// is why tests look for "Test meter".
KV_DEFINE_CLASS(TToolsTestScreenObjectForm, [](TClassInfoBuilder<TToolsTestScreenObjectForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Test meter")));
})

class TToolsTestScreenObject : public TBaseToolWindowConfigObject
{
    KV_CLASS(TToolsTestScreenObject, TBaseToolWindowConfigObject)

public:
    using TBaseToolWindowConfigObject::TBaseToolWindowConfigObject;
};

// WriteScreenObjects writes Type=TestMeter, which finds this class by its ID; the form class
// attribute then says which window to make for the object.
KV_DEFINE_CLASS(TToolsTestScreenObject, [](TClassInfoBuilder<TToolsTestScreenObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestMeter")));
    b.Attribute(FormClassAttribute(ClassOf<TToolsTestScreenObjectForm>()));
})

// Helper windows with and without a user task.
class TTaskHelperWindow : public TBaseHelperWindowForm
{
    KV_CLASS(TTaskHelperWindow, TBaseHelperWindowForm)

public:
    using TBaseHelperWindowForm::TBaseHelperWindowForm;
};

// The attribute ties the window to a user task. This is the one difference from TFreeHelperWindow
// that matters here: when the task is no longer allowed, this window is hidden and the other
// stays.
KV_DEFINE_CLASS(TTaskHelperWindow, [](TClassInfoBuilder<TTaskHelperWindow>& b) {
    b.Attribute(UserTaskAttribute(utSkinEditor));
})

class TFreeHelperWindow : public TBaseHelperWindowForm
{
    KV_CLASS(TFreeHelperWindow, TBaseHelperWindowForm)

public:
    using TBaseHelperWindowForm::TBaseHelperWindowForm;
};

KV_DEFINE_CLASS(TFreeHelperWindow, [](TClassInfoBuilder<TFreeHelperWindow>&) {})

namespace {

// Counts its runs, wherever it runs (a menu entry runs it on a thread of its own).
class TCountingMenuAction final : public TBaseAction
{
    KV_CLASS(TCountingMenuAction, TBaseAction)

public:
    using TBaseAction::TBaseAction;
    // Atomic because the menu runs the action on another thread while the test reads the count.
    // Static so that the test needs no pointer to the instance that runs; the value therefore
    // outlives a test and is set to 0 before counting.
    static inline std::atomic<int> sRuns{0};

protected:
    ~TCountingMenuAction() override = default;
    void DoExecute(int, double) override { ++sRuns; }
};

// The description becomes the menu text of an action without a title, so the entry reads "Count a
// run".
KV_DEFINE_CLASS(TCountingMenuAction, [](TClassInfoBuilder<TCountingMenuAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CountingMenuAction")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Count a run")));
})

QStringList Captions(const QMenu* iMenu)
{
    // Walks all actions of the menu, hidden ones included, and writes a separator as "-". One list
    // comparison thus covers texts, order and grouping.
    QStringList result;
    for (const QAction* action : iMenu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

TEST(MainFormTextsTest, PlaylistMenusNumberTheirPlaylistsOnlyWhenThereAreSeveral)
{
    // The arguments are the number of playlists and the zero-based index of this one, while
    // captions count from one: (3, 1) gives "Playlist 2". With a single playlist the number
    // disappears, and Clear also loses its dots.
    const TPlaylistMenuCaptions one = PlaylistMenuCaptions(1, 0);
    EXPECT_EQ(one.Clear, QStringLiteral("Clear Playlist"));
    EXPECT_EQ(one.Open, QStringLiteral("Open Playlist..."));
    EXPECT_EQ(one.SaveDefault, QStringLiteral("Save Default Playlist"));
    const TPlaylistMenuCaptions second = PlaylistMenuCaptions(3, 1);
    EXPECT_EQ(second.Clear, QStringLiteral("Clear Playlist 2..."));
    EXPECT_EQ(second.Open, QStringLiteral("Open Playlist 2..."));
    EXPECT_EQ(second.OpenDefault, QStringLiteral("Open Default Playlist 2..."));
    EXPECT_EQ(second.Save, QStringLiteral("Save Playlist 2"));
    EXPECT_EQ(second.SaveAs, QStringLiteral("Save Playlist 2 as..."));
    EXPECT_EQ(second.SaveDefault, QStringLiteral("Save Default Playlist 2"));
}

TEST(MainFormTextsTest, CaptionIsTheFixedOneOrBuiltFromVersionProviderAndInstance)
{
    // A fixed caption replaces everything, even the mark for a modified playlist that the last
    // argument asks for. Without it, an empty second argument drops out together with its dash, as
    // the next two cases show.
    EXPECT_EQ(MainFormCaption(QStringLiteral("Studio A"), QStringLiteral("Morning"), QStringLiteral("8.0"),
                              QStringLiteral("x.kvp"), true),
              QStringLiteral("Studio A"));
    EXPECT_EQ(MainFormCaption({}, {}, QStringLiteral("8.0"), QStringLiteral("Untitled"), false),
              QStringLiteral("Kestrova 8.0 - Untitled"));
    EXPECT_EQ(MainFormCaption({}, QStringLiteral("Morning"), QStringLiteral("8.0"), QStringLiteral("a.kvp"), true),
              QStringLiteral("Morning - Kestrova 8.0 - a.kvp (modified)"));
}

TEST(MainFormTextsTest, TextCommandsMatchTheWholeCommand)
{
    // Just SHOWMESSAGE takes an argument, and the space after it belongs to the command: with the
    // space and nothing behind it the argument is empty, without the space there is no command.
    // Upper case is required, and a trailing space spoils a command such as BROWSER SHOW.
    const struct
    {
        const char* Command;
        TMainFormCommand Expected;
        const char* Argument;
    } cases[] = {
        {"SHOWMESSAGE hi", mfcShowMessage, "hi"},
        {"SHOWMESSAGE two words", mfcShowMessage, "two words"},
        {"SHOWMESSAGE ", mfcShowMessage, ""},
        {"SHOWMESSAGE", mfcNone, ""},
        {"showmessage hi", mfcNone, ""},
        {"BROWSER SHOW", mfcBrowserShow, ""},
        {"BROWSER HIDE", mfcBrowserHide, ""},
        {"BROWSER SHOW/HIDE", mfcBrowserToggle, ""},
        {"BROWSER SHOW ", mfcNone, ""},
        {"EVENTSCHEDULER SHOW", mfcEventScheduler, ""},
        {"VT OPEN", mfcVTOpen, ""},
        {"DEBUG IMAGES", mfcDebugImages, ""},
        {"PLAYLIST 1 NEXT", mfcNone, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Command);
        // A fresh string per row, so the rows without an argument also check that the parser
        // leaves it empty.
        QString argument;
        EXPECT_EQ(ParseMainFormCommand(QString::fromUtf8(row.Command), argument), row.Expected);
        EXPECT_EQ(argument, QString::fromUtf8(row.Argument));
    }
}

TEST(AutoLayoutPlanTest, ArrangesPlayersByPlaylistsAndOptions)
{
    TMainFormOptions tabs;
    tabs.Include(mfoPlaylistTabs);
    // Copied from tabs, so this set holds both options: playlists on tabs and players on the tab
    // of their playlist.
    TMainFormOptions playerTabs = tabs;
    playerTabs.Include(mfoPlayerTabs);
    TMainFormOptions sideBySide;
    sideBySide.Include(mfoPlaylistsSideBySide);

    // The first argument lists the players per playlist. Here 3 + 2 = 5 players share the common
    // grid, which gives 100 / 5 = 20 per cent for each column.
    const TAutoLayoutPlan plain = PlanAutoLayout({3, 2}, {});
    EXPECT_EQ(plain.CommonGridColumns, std::vector<double>(5, 20.0)) << "five columns of 20 per cent";
    EXPECT_FALSE(plain.PlaylistTabs);
    EXPECT_FALSE(plain.SideBySide);

    const TAutoLayoutPlan tabsOnly = PlanAutoLayout({3, 2}, tabs);
    EXPECT_TRUE(tabsOnly.PlaylistTabs);
    EXPECT_FALSE(tabsOnly.PlayersInTabs) << "players stay in the common grid";
    EXPECT_EQ(tabsOnly.CommonGridColumns.size(), 5u);

    // With the players on the tabs the common grid has no columns, and each tab gets a grid of its
    // own. The second playlist has 2 players, so its columns are 100 / 2 = 50 per cent wide.
    const TAutoLayoutPlan onTabs = PlanAutoLayout({3, 2}, playerTabs);
    EXPECT_TRUE(onTabs.PlayersInTabs);
    EXPECT_TRUE(onTabs.CommonGridColumns.empty());
    ASSERT_EQ(onTabs.TabGridColumns.size(), 2u);
    EXPECT_EQ(onTabs.TabGridColumns[1], std::vector<double>(2, 50.0));

    EXPECT_FALSE(PlanAutoLayout({4}, playerTabs).PlaylistTabs) << "one playlist never goes on a tab";
    EXPECT_TRUE(PlanAutoLayout({2, 2}, sideBySide).SideBySide);
    EXPECT_FALSE(PlanAutoLayout({2}, sideBySide).SideBySide);
    // No playlists, or playlists without players, must give an empty grid; there is no player
    // count to divide the 100 per cent by.
    EXPECT_TRUE(PlanAutoLayout({}, {}).CommonGridColumns.empty());
    EXPECT_TRUE(PlanAutoLayout({0, 0}, {}).CommonGridColumns.empty());
}

TEST(PasswordCheckTest, ComparesWholePasswordsOnly)
{
    // The pairs cover a difference in case, a trailing space, a mere beginning of the password and
    // two empty strings. In the last pair the bytes are UTF-8 for one non-ASCII character; the hex
    // escape ends before the x because x is no hex digit.
    const struct
    {
        const char* Entered;
        const char* Expected;
        bool Equal;
    } cases[] = {
        {"secret", "secret", true}, {"secreT", "secret", false}, {"secret", "secret ", false},
        {"", "", true},             {"sec", "secret", false},    {"\xc3\xa4x", "\xc3\xa4x", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Entered);
        EXPECT_EQ(PasswordsEqual(QString::fromUtf8(row.Entered), QString::fromUtf8(row.Expected)), row.Equal);
    }
}

TEST(PasswordCheckTest, AnEmptyPasswordNeverPromptsAndEachWrongEntryShowsOneError)
{
    int prompts = 0;
    QStringList errors;
    const auto showError = [&](const QString& iText) { errors.append(iText); };
    // The runner counts its calls and would accept, so the count of 0 shows that an empty password
    // succeeds without opening the prompt.
    EXPECT_TRUE(TPasswordCheckForm::CheckPassword(
        {}, nullptr, [&](TPasswordCheckForm&) { return ++prompts, int(QDialog::Accepted); }, showError));
    EXPECT_EQ(prompts, 0);

    const QStringList entries{QStringLiteral("wrong"), QStringLiteral("Secret"), QStringLiteral("secret")};
    const auto type = [&](TPasswordCheckForm& iForm) {
        EXPECT_EQ(iForm.windowTitle(), QStringLiteral("Enter Password"));
        EXPECT_TRUE(iForm.PasswordEdit()->text().isEmpty()) << "a fresh prompt each time";
        // Each run types the next entry: a wrong word, the right one with a capital S, then the
        // exact one. The first two are refused, which makes two errors for three prompts.
        iForm.PasswordEdit()->setText(entries.value(prompts++));
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(TPasswordCheckForm::CheckPassword(QStringLiteral("secret"), nullptr, type, showError));
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("Invalid password. Try again.")));

    prompts = 0;
    // A rejected dialog ends the check with false after a single run. It is not treated as a wrong
    // entry and does not lead to another prompt.
    EXPECT_FALSE(TPasswordCheckForm::CheckPassword(
        QStringLiteral("secret"), nullptr, [&](TPasswordCheckForm&) { return ++prompts, int(QDialog::Rejected); },
        showError));
    EXPECT_EQ(prompts, 1);
}

// Item editors whose properties dialog answers OK or Cancel by a list of
// answers, recording the titles it was opened for.
class TInsertItemEditing final : public TModule, public virtual IItemEditingService
{
public:
    explicit TInsertItemEditing(IInstanceData* iInstance) : TModule(iInstance) {}
    void StartExtraPFL(QWidget*, bool, IPlaylistItem*, IInterface*) override {}
    void StopExtraPFL(IPlaylistItem*) override {}
    void ToggleExtraPFL(QWidget*, bool, IPlaylistItem*, IInterface*) override {}
    bool MassEdit(QWidget*, IPlaylist*) override { return false; }
    bool EditItem(QWidget*, IPlaylistItem* iItem, IInterface*, bool) override
    {
        // The title is recorded before the answer is looked up, so cancelled dialogs appear in
        // Edited as well.
        Edited.append(iItem->GetTitle());
        // Each call uses up one answer, and an empty list means Cancel. A test that forgets to
        // supply an answer therefore sees nothing inserted.
        return !Answers.isEmpty() && Answers.takeFirst();
    }
    bool EditItemStepping(QWidget*, IPlaylistItem*, IInterface*, bool, const TEditItemStep&) override { return false; }
    QList<bool> Answers;
    QStringList Edited;

private:
    // The private destructor rules out local variables of this class; instances are made with
    // MakeInstanceObject and held through TRef.
    ~TInsertItemEditing() override = default;
};

// The window with its message handler reachable.
class TTestMainForm : public TAutoMainForm
{
public:
    using TAutoMainForm::TAutoMainForm;
    // Hands a message straight to the window's handler, so a test can check the result on the next
    // line without waiting for delivery.
    void Process(const TMessageRec& iMessage) { DoProcessMessage(iMessage); }
};

// Builds the window on a fake engine and real playback controls. What the window reads from the
// configuration has to be written before MakeForm. The questions and messages it raises collect in
// fQuestions and fMessages, and fAnswer decides the yes or no questions.
class MainFormTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterGUIEnumerationTables();
    }
    void TearDown() override
    {
        // The form is destroyed while the engine, the controls and the instance it was built on
        // still exist; the base class takes those down afterwards.
        fForm.reset();
        fEngine = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    // Calls the base first, so its constructors stay in place and just the one for action lists is
    // set here. The factory then hands out real TActionList objects, which the Actions menu test
    // fills and saves.
    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        PlaybackControlTestBase::AddConstructors(ioConstructors);
        ioConstructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
    }

    // Stores the option under its key name in the MainWindow section. It does not reach a window
    // that is already built, so the tests call it ahead of MakeForm.
    void SetOption(TMainFormOption iOption, bool iOn)
    {
        fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("MainWindow"), TEnum<TMainFormOption>::ToKey(iOption),
                            iOn);
    }

    // Playlists with iPlayers[i] players each; the window shown at 1000 x 700.
    TTestMainForm& MakeForm(const std::vector<int>& iPlayers)
    {
        // An empty iPlayers is allowed and gives a window without playlists, which the status bar
        // and session tests use to stay small.
        QList<TRef<IPlaybackControl>> controls;
        for (int index = 0; index < int(iPlayers.size()); ++index) {
            Configure(QStringLiteral("PlayerCount"), iPlayers[std::size_t(index)], index);
            controls.append(TRef<IPlaybackControl>(&MakeControl(index)));
        }
        fEngine = MakeRef<TFakePlayoutEngine>(controls);
        fForm = MakeMainForm<TTestMainForm>(&fInstance, fEngine.Get());
        // Captures the fixture, not the value, so changing fAnswer later in a test affects the
        // next question.
        fForm->AskYesNo = [this](const QString& iText) {
            fQuestions.append(iText);
            return fAnswer;
        };
        // Questions with three answers are recorded and answered No. For an unsaved playlist this
        // means closing goes on without saving.
        fForm->AskYesNoCancel = [this](const QString& iText) {
            fQuestions.append(iText);
            return int(QMessageBox::No);
        };
        fForm->ShowMessage = [this](const QString&, const QString& iText) { fMessages.append(iText); };
        fForm->resize(1000, 700);
        fForm->show();
        QApplication::processEvents();
        return *fForm;
    }

    // Screen objects of the test class, each a placement key and further key lines.
    void WriteScreenObjects(const QList<QPair<QString, QString>>& iObjects)
    {
        // Registers the test class with the factory and writes a numbered section for each entry.
        // The first string becomes the Position value; the second is copied as it is, for example
        // "Enabled=off", and left out when empty.
        ProvideClass(fInstance.GetFactory(), ClassOf<TToolsTestScreenObject>(), 0);
        QString text;
        for (int index = 0; index < iObjects.size(); ++index) {
            text += QStringLiteral("[ScreenObject%1]\r\nType=TestMeter\r\nPosition=%2\r\n").arg(index).arg(iObjects[index].first);
            if (!iObjects[index].second.isEmpty())
                text += iObjects[index].second + QStringLiteral("\r\n");
        }
        WriteFileBytes(fRootFolder.filePath(QStringLiteral("screenobjects.ini")), text.toUtf8());
        // The file was written past fConfig, so its files are released before the window is built
        // and reads the sections.
        fConfig->ReleaseAllFiles();
    }
    QToolButton* ToolsButton() const
    {
        // The toolbar makes the button for an action itself. The result is null when there is no
        // widget for the action or it is not a QToolButton, so the tests check it before use.
        return qobject_cast<QToolButton*>(fForm->Toolbar()->widgetForAction(fForm->ToolbarAction(mtbTools)));
    }

    // A tone in the playlist, loaded into player 1 by the playlist and started.
    bool StartPlaying(TPlaybackControl& iControl)
    {
        // The tone lasts 20 seconds, long enough to keep playing while a test closes the window
        // and checks its questions.
        Add(iControl, {Tone(QStringLiteral("A"), 20.0)});
        IPlayerControl& player = *iControl.Player(0);
        // Loading happens through the event loop, and Start is sent once the player reports
        // psLoaded. A wait that runs out gives false, which the callers turn into a failed
        // assertion.
        if (!ProcessEventsUntil([&] { return player.GetState() == psLoaded; }))
            return false;
        player.Start();
        return ProcessEventsUntil([&] { return player.GetState() == psPlaying; });
    }

    // Declared before fForm, so the form is also destroyed first when the members go in reverse
    // order.
    TRef<IPlayoutEngine> fEngine;
    std::unique_ptr<TTestMainForm> fForm;
    QStringList fQuestions;
    QStringList fMessages;
    bool fAnswer = false;
};

TEST_F(MainFormTest, ThreeAndTwoPlayersShareOneRowInFiveEqualColumns)
{
    TAutoMainForm& form = MakeForm({3, 2});
    ASSERT_EQ(form.PlaybackFormCount(), 2);
    EXPECT_EQ(form.TotalPlayerCount(), 5);
    EXPECT_TRUE(form.PlayersPanel()->isVisible());
    // The expected width is a fifth of the players panel, with 2 pixels allowed for rounding. All
    // five player forms share this panel as parent, so their x values can be compared with each
    // other.
    const int total = form.PlayersPanel()->width();
    QList<int> lefts;
    for (int playlist = 0; playlist < 2; ++playlist)
        for (int player = 0; player < form.PlayerFormCount(playlist); ++player) {
            QWidget* panel = form.PlayerForm(playlist, player);
            EXPECT_EQ(panel->parentWidget(), form.PlayersPanel());
            EXPECT_NEAR(panel->width(), total / 5.0, 2.0);
            lefts.append(panel->x());
        }
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end())) << "in playlist and player order";
    // Stacked playlists with a 2-pixel splitter between them.
    ASSERT_NE(form.PlaylistSplitter(), nullptr);
    EXPECT_EQ(form.PlaylistSplitter()->orientation(), Qt::Vertical);
    EXPECT_EQ(form.PlaylistSplitter()->handleWidth(), 2);
}

TEST_F(MainFormTest, SideBySidePlaylistsGetEqualWidthsAndTwoPixelSplitters)
{
    SetOption(mfoPlaylistsSideBySide, true);
    TAutoMainForm& form = MakeForm({1, 1, 1});
    ASSERT_NE(form.PlaylistSplitter(), nullptr);
    EXPECT_EQ(form.PlaylistSplitter()->orientation(), Qt::Horizontal);
    EXPECT_EQ(form.PlaylistSplitter()->handleWidth(), TAutoMainForm::cSplitterWidth);
    const QList<int> sizes = form.PlaylistSplitter()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    // Compares the two outer playlists; a few pixels may differ when the width left beside the
    // splitters is not divisible by three.
    EXPECT_LE(std::abs(sizes[0] - sizes[2]), 3);
    // The playlist form does not sit in the splitter itself but in a panel that does, hence the
    // two steps up.
    EXPECT_EQ(form.PlaybackForm(1)->parentWidget()->parentWidget(), form.PlaylistSplitter());
}

TEST_F(MainFormTest, TabsWithoutPlayerTabsKeepThePlayersInTheCommonGrid)
{
    SetOption(mfoPlaylistTabs, true);
    TAutoMainForm& form = MakeForm({2, 2});
    ASSERT_NE(form.PlaylistTabs(), nullptr);
    EXPECT_EQ(form.PlaylistTabs()->count(), 2);
    EXPECT_EQ(form.PlaylistTabs()->tabText(1), QStringLiteral("Playlist 2"));
    // With mfoPlayerTabs off a tab has no players panel, so null is the expected answer here and
    // the players are found in the common panel.
    EXPECT_EQ(form.TabPlayersPanel(0), nullptr);
    EXPECT_EQ(form.PlayerForm(1, 1)->parentWidget(), form.PlayersPanel());
}

TEST_F(MainFormTest, PlayerTabsPutEachPlaylistsPlayersOnItsTab)
{
    SetOption(mfoPlaylistTabs, true);
    SetOption(mfoPlayerTabs, true);
    // A TabCaption in the section of the playlist's index replaces the numbered tab text, so the
    // first tab reads "Music" instead of "Playlist 1".
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Playlist0"), QStringLiteral("TabCaption"),
                         QStringLiteral("Music"));
    TAutoMainForm& form = MakeForm({2, 1});
    EXPECT_EQ(form.PlaylistTabs()->tabText(0), QStringLiteral("Music"));
    EXPECT_FALSE(form.PlayersPanel()->isVisible());
    ASSERT_NE(form.TabPlayersPanel(1), nullptr);
    EXPECT_EQ(form.PlayerForm(1, 0)->parentWidget(), form.TabPlayersPanel(1));
    EXPECT_EQ(form.PlayerForm(0, 1)->parentWidget(), form.TabPlayersPanel(0));
}

TEST_F(MainFormTest, MenusFollowTheNumberOfPlaylists)
{
    TAutoMainForm& one = MakeForm({2});
    // With a single playlist there is nothing to choose from, so New acts directly and carries no
    // menu.
    EXPECT_EQ(one.ToolbarAction(mtbNew)->menu(), nullptr) << "one playlist: a plain New button";
    EXPECT_EQ(Captions(one.OpenMenu()), (QStringList{QStringLiteral("Open Playlist..."), QStringLiteral("Open Default Playlist")}));
    EXPECT_FALSE(one.ToolbarAction(mtbCartwall)->isVisible()) << "no cartwall control";
    EXPECT_EQ(one.CartwallForm(), nullptr);
    // The windows of other parts stay hidden until their opener is registered.
    EXPECT_FALSE(one.WindowAction(mfwControlPanel)->isVisible());
    EXPECT_FALSE(one.WindowAction(mfwAbout)->isVisible());
}

TEST_F(MainFormTest, TheActionsMenuRunsTheMenuListsActionsAndAsksFirstWhereTheyWantIt)
{
    ProvideClass(fInstance.GetFactory(), ClassOf<TCountingMenuAction>(), 0);
    // The list is made by the factory through the constructor set in AddConstructors, and it is
    // saved as the standard menu list before the window is built.
    const TRef<IActionList> list = fInstance.GetFactory()->CreateActionList();
    const auto add = [&](const QString& iTitle, TActionOptions iOptions) {
        const TRef<TCountingMenuAction> action = MakeInstanceObject<TCountingMenuAction>(&fInstance);
        action->SetTitle(iTitle);
        action->SetOptions(iOptions);
        // The cast picks the IAction interface of the new object, which is what the list takes.
        list->Add(static_cast<IAction*>(action.Get()));
    };
    // The three cases are an action without a title, one whose title "-" turns it into a
    // separator, and one that wants a confirmation.
    add(QString(), {});
    add(QStringLiteral("-"), {});
    add(QStringLiteral("Jingle"), {aoConfirmationDialog});
    SaveStandardActionList(&fInstance, salMenu, list.Get());

    TAutoMainForm& form = MakeForm({2});
    ASSERT_TRUE(form.ToolbarAction(mtbActions)->isVisible());
    const QList<QAction*> entries = form.ActionsMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Count a run")) << "no title: the caption";
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2]->text(), QStringLiteral("Jingle"));

    // The counter is shared by all instances and may hold runs from before, so it starts again at
    // 0 here.
    TCountingMenuAction::sRuns = 0;
    entries[0]->trigger();
    // The action runs on a thread of its own, so the count may still be 0 when trigger() returns.
    // The test waits for it while events go on being handled.
    EXPECT_TRUE(ProcessEventsUntil([] { return TCountingMenuAction::sRuns == 1; }));
    EXPECT_TRUE(fQuestions.isEmpty());

    fAnswer = false;
    // Refused: the question is recorded and the action does not run. The count is still 1 when the
    // accepted run follows and brings it to 2.
    entries[2]->trigger();
    EXPECT_EQ(fQuestions, QStringList{QStringLiteral("Run action \"Jingle\"?")});
    fAnswer = true;
    entries[2]->trigger();
    EXPECT_TRUE(ProcessEventsUntil([] { return TCountingMenuAction::sRuns == 2; }));
    EXPECT_EQ(fQuestions.size(), 2);
}

TEST_F(MainFormTest, AnEmptyMenuListHidesTheActionsButton)
{
    TAutoMainForm& form = MakeForm({2});
    EXPECT_TRUE(form.ActionsMenu()->isEmpty());
    EXPECT_FALSE(form.ToolbarAction(mtbActions)->isVisible());
}

TEST_F(MainFormTest, ToolsWindowPlacementsAreArrangedInTheToolsWindowAndSizeIt)
{
    // Six objects belong to the tools window, one is a separate window and one goes above the
    // browser. The second ToolsWindowTop comes late in the list to show that the edges are served
    // by placement and not by plain list order.
    WriteScreenObjects({{QStringLiteral("ToolsWindowTop"), {}},
                        {QStringLiteral("ToolsWindowBottom"), {}},
                        {QStringLiteral("ToolsWindowLeft"), {}},
                        {QStringLiteral("ToolsWindowRight"), {}},
                        {QStringLiteral("ToolsWindowFill"), {}},
                        {QStringLiteral("ToolsWindowTop"), {}},
                        {QStringLiteral("SeparateWindow"), {}},
                        {QStringLiteral("BrowserTop"), {}}});
    TAutoMainForm& form = MakeForm({1});
    TMainToolsForm* tools = form.ToolsForm();
    const std::vector<TBaseToolWindowForm*>& objects = form.ToolWindowForms();
    ASSERT_EQ(objects.size(), 8u) << "every screen object is made, none is thrown away";
    // The forms stand in the order of the file, so indexes 0 to 5 are the six ToolsWindow entries.
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(objects[std::size_t(index)]->parentWidget(), tools) << index;
    EXPECT_EQ(tools->ItemCount(), 6);
    EXPECT_TRUE(objects[6]->isWindow());
    EXPECT_EQ(objects[7]->parentWidget(), form.RightPanel());
    // Each item: its preferred height and 3 pixels above and below; + 4.
    EXPECT_EQ(tools->height(), 6 * (40 + 2 * TMainToolsForm::cItemMargin) + TMainToolsForm::cExtraHeight);
    EXPECT_FALSE(tools->isVisible()) << "until the Tools button";

    // Tools shows the window; its arrow drops down the separate object's entry.
    QAction* button = form.ToolbarAction(mtbTools);
    EXPECT_TRUE(button->isVisible());
    ASSERT_NE(ToolsButton(), nullptr);
    // MenuButtonPopup splits the button: a click on it shows the tools window, and the arrow opens
    // the menu. It needs both kinds of objects, those in the window and separate ones.
    EXPECT_EQ(ToolsButton()->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(Captions(form.ToolsMenu()), QStringList{QStringLiteral("Test meter")});
    button->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(tools->isVisible());
    for (int index = 0; index < 6; ++index)
        EXPECT_TRUE(objects[std::size_t(index)]->isVisible()) << index;

    const QRect top = objects[0]->geometry();
    const QRect bottom = objects[1]->geometry();
    const QRect left = objects[2]->geometry();
    const QRect right = objects[3]->geometry();
    const QRect fill = objects[4]->geometry();
    const QRect secondTop = objects[5]->geometry();
    const int margin = TMainToolsForm::cItemMargin;
    EXPECT_EQ(top.topLeft(), QPoint(margin, margin));
    EXPECT_EQ(top.height(), 40);
    EXPECT_EQ(top.width(), tools->width() - 2 * margin);
    // QRect::bottom() is the last row inside the rectangle, so the next free row is bottom() + 1,
    // and each item has its own margin. The first item covers rows 3 to 42, so the second starts
    // at 42 + 1 + 6 = 49.
    EXPECT_EQ(secondTop.top(), top.bottom() + 1 + 2 * margin) << "top ones stack in list order";
    // Measured from the lower edge of the window: at a height of 280 the last row of this item is
    // 280 - 1 - 3 = 276, and its first is 237.
    EXPECT_EQ(bottom.bottom(), tools->height() - 1 - margin);
    EXPECT_EQ(bottom.height(), 40);
    EXPECT_EQ(left.left(), margin);
    EXPECT_EQ(right.right(), tools->width() - 1 - margin);
    EXPECT_EQ(left.top(), secondTop.bottom() + 1 + 2 * margin);
    // The side items take the height left between the top and bottom ones. The second top item
    // ends at row 88, so they start at 95 and end at 237 - 1 - 6 = 230.
    EXPECT_EQ(left.bottom(), bottom.top() - 1 - 2 * margin);
    EXPECT_EQ(fill.left(), left.right() + 1 + 2 * margin) << "the middle one fills between left and right";
    EXPECT_EQ(fill.right(), right.left() - 1 - 2 * margin);
    EXPECT_EQ(fill.top(), left.top());
    EXPECT_EQ(fill.bottom(), left.bottom());

    // Closing only hides it; Tools brings it back.
    tools->close();
    EXPECT_FALSE(tools->isVisible());
    button->trigger();
    EXPECT_TRUE(tools->isVisible());
}

TEST_F(MainFormTest, SeparateScreenObjectsGetToolsMenuEntriesThatShowThem)
{
    // The first object has its own caption with an ampersand, the second falls back to the class
    // description, and the third is switched off and gets no window at all.
    WriteScreenObjects({{QStringLiteral("SeparateWindow"), QStringLiteral("CustomCaption=Studio & Talk")},
                        {QStringLiteral("SeparateWindowTop"), {}},
                        {QStringLiteral("ToolsWindowTop"), QStringLiteral("Enabled=off")}});
    TAutoMainForm& form = MakeForm({1});
    ASSERT_EQ(form.ToolWindowForms().size(), 2u) << "a disabled one is not made";
    TBaseToolWindowForm* plain = form.ToolWindowForms()[0];
    TBaseToolWindowForm* onTop = form.ToolWindowForms()[1];
    EXPECT_TRUE(plain->isWindow());
    EXPECT_TRUE(plain->isVisible());
    // Qt::Tool is made of several bits that other window types share, so the type is masked out
    // and compared as a whole instead of testing for a flag.
    EXPECT_EQ(plain->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(plain->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(onTop->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.ToolsForm()->ItemCount(), 0);

    // Only separate ones: the Tools button just drops the menu down.
    EXPECT_TRUE(form.ToolbarAction(mtbTools)->isVisible());
    ASSERT_NE(ToolsButton(), nullptr);
    // Without objects in the tools window a click on the button has nothing else to show, so it
    // opens the menu directly.
    EXPECT_EQ(ToolsButton()->popupMode(), QToolButton::InstantPopup);
    QMenu* menu = form.ToolsMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    // Qt reads a single ampersand in a menu text as the mark of a shortcut letter and draws a
    // doubled one as a plain ampersand.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Studio && Talk")) << "an ampersand is no accelerator";
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Test meter"));

    plain->close();
    EXPECT_FALSE(plain->isVisible()) << "closing hides it";
    menu->actions()[0]->trigger();
    EXPECT_TRUE(plain->isVisible());

    // The entries take the objects' captions again when the menu opens.
    ASSERT_NE(onTop->ToolWindowObject(), nullptr);
    // The new caption is set on the configuration object and applied to the form. The menu entry
    // is expected to show it once aboutToShow has been sent, as it is before a real opening.
    onTop->ToolWindowObject()->SetCustomCaption(QStringLiteral("Clock"));
    onTop->ApplyConfig();
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Clock"));
}

TEST_F(MainFormTest, ToolsWindowObjectsAloneMakeToolsAPlainButtonAndNoneHideIt)
{
    WriteScreenObjects({{QStringLiteral("ToolsWindowFill"), {}}});
    TAutoMainForm& form = MakeForm({1});
    EXPECT_TRUE(form.ToolbarAction(mtbTools)->isVisible());
    EXPECT_EQ(form.ToolbarAction(mtbTools)->menu(), nullptr);
    form.ToolbarAction(mtbTools)->trigger();
    EXPECT_TRUE(form.ToolsForm()->isVisible());

    // The first window is destroyed before the file is rewritten, so the second one is built from
    // the new, empty list of screen objects.
    fForm.reset();
    WriteScreenObjects({});
    TAutoMainForm& bare = MakeForm({1});
    EXPECT_FALSE(bare.ToolbarAction(mtbTools)->isVisible());
    // The separator goes with the button, so the toolbar does not end up with a divider that
    // separates nothing.
    EXPECT_FALSE(bare.ToolbarAction(mtbSeparator3)->isVisible());
    bare.ToolbarAction(mtbTools)->trigger();
    EXPECT_FALSE(bare.ToolsForm()->isVisible()) << "an empty tools window is not shown";
}

TEST_F(MainFormTest, ThreePlaylistsGetNumberedMenus)
{
    TAutoMainForm& form = MakeForm({1, 1, 1});
    EXPECT_NE(form.ToolbarAction(mtbNew)->menu(), nullptr);
    const QStringList open = Captions(form.OpenMenu());
    EXPECT_TRUE(open.contains(QStringLiteral("Open Playlist 2...")));
    // Three groups have two gaps between them; the last group has no separator after it.
    EXPECT_EQ(open.count(QStringLiteral("-")), 2) << "a separator after each playlist's group but the last";
    // value() returns an empty string for a missing index, so a menu that is too short fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(Captions(form.NewMenu()).value(2), QStringLiteral("Clear Playlist 3..."));
}

TEST_F(MainFormTest, ClosingAsksOnlyWhileAPlayerPlaysAndTheConfirmationIsOn)
{
    TAutoMainForm& form = MakeForm({2});
    EXPECT_TRUE(form.CloseQuery());
    EXPECT_TRUE(fQuestions.isEmpty()) << "nothing plays";

    // MakeForm created one control, and this is the one the window's player forms belong to.
    TPlaybackControl& control = *fControls.front();
    ASSERT_TRUE(StartPlaying(control));

    fAnswer = false;
    EXPECT_FALSE(form.CloseQuery());
    // Refusing ends the query at once. The playlist has been changed by the added tone, yet the
    // question about saving it is not reached, so one text is recorded.
    EXPECT_EQ(fQuestions, QStringList{QStringLiteral("At least one player is playing. Exit anyway?")});
    fAnswer = true;
    EXPECT_TRUE(form.CloseQuery());
    // Ends the playback before the fixture takes the window and the controls down.
    control.Player(0)->Stop();
}

TEST_F(MainFormTest, WithoutCloseConfirmationAPlayingPlayerIsNoQuestion)
{
    // Written before MakeForm, because the option has to be in the configuration when the window
    // is built.
    SetOption(mfoCloseConfirmation, false);
    TAutoMainForm& form = MakeForm({1});
    TPlaybackControl& control = *fControls.front();
    ASSERT_TRUE(StartPlaying(control));
    EXPECT_TRUE(form.CloseQuery());
    // StartPlaying added an item, so the playlist counts as changed. The fixture answers No to
    // this question, and closing is allowed.
    EXPECT_EQ(fQuestions, QStringList{QStringLiteral("Save changed playlist?")}) << "only the unsaved playlist asks";
    control.Player(0)->Stop();
}

TEST_F(MainFormTest, TheShutdownPasswordIsAskedLastAndAnEmptyOneNot)
{
    TAutoMainForm& form = MakeForm({1});
    QStringList asked;
    // Stands in for the prompt and accepts just the empty password. The form passes the password
    // on even when it is empty and leaves it to this function to skip the prompt.
    form.CheckPassword = [&](const QString& iPassword) {
        asked.append(iPassword);
        return iPassword.isEmpty();
    };
    EXPECT_TRUE(form.CloseQuery());
    // Written after the window was built and still effective: the password is read each time the
    // window is asked to close.
    fConfig->WriteString(QStringLiteral("passwords"), QStringLiteral("Passwords"), QStringLiteral("Shutdown"),
                         QStringLiteral("s3cret"));
    EXPECT_FALSE(form.CloseQuery());
    EXPECT_EQ(asked, (QStringList{QString(), QStringLiteral("s3cret")}));
}

TEST_F(MainFormTest, ShowMessageCommandOpensABoxWithTheText)
{
    TAutoMainForm& form = MakeForm({1});
    QString title;
    // Replaces the fixture's callback because that one drops the title. For this command the title
    // and the text are both "hi".
    form.ShowMessage = [&](const QString& iTitle, const QString& iText) {
        title = iTitle;
        fMessages.append(iText);
    };
    EXPECT_TRUE(form.ExecuteTextCommand(QStringLiteral("SHOWMESSAGE hi")));
    // Without the space the text is no command at all, so false is returned and no second box
    // appears.
    EXPECT_FALSE(form.ExecuteTextCommand(QStringLiteral("SHOWMESSAGE")));
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("hi")});
    EXPECT_EQ(title, QStringLiteral("hi"));
}

TEST_F(MainFormTest, OnAirPanelFollowsTheInstance)
{
    TAutoMainForm& form = MakeForm({1});
    EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral("OFF AIR"));
    fInstance.SetOnAir(true);
    // The instance is changed directly, so the panel is brought up to date by an explicit call
    // instead of waiting for a message.
    form.UpdateOnAir();
    EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral("ON AIR"));
}

// The first show switches the instance on air when the station starts on
// air (a default option), so the status bar does not say OFF AIR while the
// playlists play on air.
TEST_F(MainFormTest, TheFirstShowGoesOnAirWhenTheStationStartsOnAir)
{
    for (const bool startOnAir : {true, false}) {
        SCOPED_TRACE(startOnAir);
        // Both rounds start off air, so the state after MakeForm comes from the option of that
        // round alone. Without this the second round would inherit ON AIR from the first.
        fInstance.SetOnAir(false);
        fInstance.SetOptions(startOnAir ? TGlobalOptions{goStartOnAir} : TGlobalOptions{});
        TAutoMainForm& form = MakeForm({1});
        EXPECT_EQ(fInstance.GetOnAir(), startOnAir);
        EXPECT_EQ(form.StatusPanel(1)->text(), startOnAir ? QStringLiteral("ON AIR") : QStringLiteral("OFF AIR"));
        // The window goes before the controls it shows. The list is then emptied, so the next
        // round begins with new controls.
        fForm.reset();
        fControls.clear();
    }
}

// Until the item editor is part of the program, every way to it says so:
// the toolbar's Edit, the list's Properties, a double-click on an item.
TEST_F(MainFormTest, EditPropertiesAndADoubleClickSayTheItemWindowIsNotAvailable)
{
    TAutoMainForm& form = MakeForm({1});
    TPlaybackControl& control = *fControls.front();
    Add(control, {Plain(QStringLiteral("A")), Plain(QStringLiteral("B"))});
    TPlaybackTreeView* view = form.PlaylistView(0);
    // The view takes new items over through the event loop, so nodes are looked up once both rows
    // are there.
    ASSERT_TRUE(ProcessEventsUntil([&] { return view->RowCount() == 2; }));
    const PPlaylistNodeData node = view->NodeOfItem(control.GetItem(1).Get());
    ASSERT_TRUE(node);
    view->SetFocusedNode(node);
    view->SetSelected(node, true);
    view->setFocus();
    // The Edit action depends on the focused and selected item and is enabled with a delay;
    // triggering it while disabled would do nothing.
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.ToolbarAction(mtbProperties)->isEnabled(); }));

    const QString notAvailable = QStringLiteral("The Item Properties window is not available in this version.");
    struct TWay
    {
        const char* Name;
        std::function<void()> Use;
    };
    const TWay ways[] = {
        {"Edit on the toolbar", [&] { form.ToolbarAction(mtbProperties)->trigger(); }},
        {"Properties of the list's menu", [&] { view->MenuAction(QStringLiteral("Properties"))->trigger(); }},
        {"a double-click on the item",
         [&] {
             // The click is given in viewport coordinates and aimed at the middle of the item's
             // row, so it hits the second item whatever the row height.
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                                QPoint(view->viewport()->width() / 2, view->RowRect(view->RowOf(node)).center().y()));
         }},
        {"the EDIT command", [&] { view->ExecuteCommand(QStringLiteral("PLAYLIST 1 EDIT")); }},
    };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        // Cleared for each way, so that each has to produce exactly one message of its own.
        fMessages.clear();
        way.Use();
        EXPECT_EQ(fMessages, QStringList{notAvailable});
    }
}

// "Login..." shows the sign-in dialog although anyone may do everything
// (no levels are set): a wrong password is told and asked again, a right
// one signs in and Logout takes its place.
TEST_F(MainFormTest, LoginShowsTheSignInDialogAndSignsIn)
{
    fInstance.SetLoginPassword(QStringLiteral("letmein"));
    TAutoMainForm& form = MakeForm({1});
    ASSERT_NE(form.LoginAction(), nullptr);
    QStringList passwords{QStringLiteral("wrong"), QStringLiteral("letmein")};
    int shown = 0;
    QStringList errors;
    // Plays the user: each showing enters the next password and accepts. Once the list is used up
    // it rejects, which is how the second half of the test gets its cancelled dialog without a new
    // callback.
    form.ShowSignIn = [&](TSignInForm& iForm) {
        ++shown;
        if (passwords.isEmpty())
            return int(QDialog::Rejected);
        iForm.SetUser(QStringLiteral("operator"));
        iForm.SetPassword(passwords.takeFirst());
        return int(QDialog::Accepted);
    };
    form.ShowSignInError = [&](const QString& iMessage) { errors.append(iMessage); };
    form.LoginAction()->trigger();
    // The wrong password is refused and the dialog comes up once more, so two showings and one
    // error belong together.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Access denied.")}) << "the wrong one is told";
    EXPECT_EQ(fInstance.GetUserName(), QStringLiteral("operator"));

    // Cancel signs nobody in and says nothing.
    fInstance.UserLogout();
    shown = 0;
    errors.clear();
    form.LoginAction()->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(fInstance.GetUserName().isEmpty());
    EXPECT_TRUE(fMessages.isEmpty());
}

TEST_F(MainFormTest, TheStatusBarShowsLogTimesAndTheClockInTheConfiguredFormat)
{
    // A QLocale made without arguments copies the default in force, which is put back at the end.
    // US English is set meanwhile because the "tt" format and the AM/PM texts depend on the
    // locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct TCase
    {
        const char* Format;
        const char* LogLine;
        const char* Clock;
    };
    // The log line has a fixed time, 22:07:12.045, so its text can be given exactly. The clock
    // shows the present time, so it is checked by pattern alone. The twelve-hour formats turn 22
    // into 10 PM, and "h:nn ampm" has no seconds.
    const TCase cases[] = {
        {"hh:nn:ss", "22:07:12: Started", "^\\d\\d:\\d\\d:\\d\\d$"},
        {"tt", "10:07:12 PM: Started", "^\\d\\d?:\\d\\d:\\d\\d [AP]M$"},
        {"h:nn ampm", "10:07 PM: Started", "^\\d\\d?:\\d\\d [AP]M$"},
        {"hh:nn:ss.zzz", "22:07:12.045: Started", "^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Format);
        fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("General"), QStringLiteral("ClockFormat"),
                             QString::fromUtf8(row.Format));
        TTestMainForm& form = MakeForm({});
        TSystemLogEntry entry;
        entry.Timestamp = TDateTime::Encode({2024, 6, 1, 22, 7, 12, 45});
        entry.LogLevel = lcInfo;
        entry.LogMessage = QStringLiteral("Started");
        // The entry goes to the window's handler directly, so the first panel can be read on the
        // next line.
        form.Process(TMessageRec::Create(0, MSG_SYSTEMLOG_LOG, {}, TDataWrapper<TSystemLogEntry>::Create(entry)));
        EXPECT_EQ(form.StatusPanel(0)->text(), QString::fromUtf8(row.LogLine));
        form.UpdateClock();
        const QString clock = form.StatusPanel(2)->text();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(row.Clock)).match(clock).hasMatch()) << clock.toStdString();
        // Each format gets a window of its own, built after the format was written.
        fForm.reset();
    }
    QLocale::setDefault(previous);
}

TEST_F(MainFormTest, DoubleClicksOnTheStatusBarOpenTheLogSwitchOnAirOrAdjustTheTime)
{
    TTestMainForm& form = MakeForm({});
    int logOpened = 0;
    // Kept so that the opener for the log window can be put back when the double-clicks have been
    // checked.
    const TMainFormWindowOpener previous = MainFormWindowOpener(mfwSystemLog);
    RegisterMainFormWindow(mfwSystemLog, [&](TMainForm&) { ++logOpened; });
    QStringList dialogs;
    // Plays the user in the dialog. The cast to TAdjustTimeForm relies on the time panel being the
    // one that opens a dialog here; the recorded titles confirm that exactly one dialog came up.
    form.ExecDialog = [&](QDialog& iDialog) {
        dialogs.append(iDialog.windowTitle());
        // Reset clears a correction.
        static_cast<TAdjustTimeForm&>(iDialog).ResetClicked();
        return iDialog.result();
    };
    // Starts with a correction other than zero, so that the 0.0 at the end can come from nothing
    // but the reset in the dialog.
    fInstance.SetTimeCorrection(0.25);

    QTest::mouseDClick(form.StatusPanel(0), Qt::LeftButton);
    EXPECT_EQ(logOpened, 1);
    ASSERT_FALSE(fInstance.GetOnAir());
    QTest::mouseDClick(form.StatusPanel(1), Qt::LeftButton);
    EXPECT_TRUE(fInstance.GetOnAir());
    EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral("ON AIR"));
    // Calls the handler without a mouse event and switches back, which shows that the panel
    // toggles instead of just switching on.
    form.StatusBarDoubleClicked(1);
    EXPECT_FALSE(fInstance.GetOnAir());
    QTest::mouseDClick(form.StatusPanel(2), Qt::LeftButton);
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Adjust Internal Time")});
    EXPECT_EQ(fInstance.GetTimeCorrection(), 0.0);
    RegisterMainFormWindow(mfwSystemLog, previous);
}

TEST_F(MainFormTest, TheSessionEndClosesWithoutQuestionsAndIsLogged)
{
    fConfig->WriteString(QStringLiteral("passwords"), QStringLiteral("Passwords"), QStringLiteral("Shutdown"),
                         QStringLiteral("s3cret"));
    TTestMainForm& form = MakeForm({});
    int prompts = 0;
    // Counts the request and refuses it, so a close that asks for the password cannot succeed.
    form.CheckPassword = [&](const QString&) { return ++prompts, false; };
    form.close();
    EXPECT_TRUE(form.isVisible()) << "an ordinary close asks for the password";
    EXPECT_EQ(prompts, 1);
    // The session end skips the prompt: the count stays at 1 and the window closes, although the
    // password function would still refuse.
    form.SessionEnding();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(Logged(QStringLiteral("Windows requesting shutdown")));
    EXPECT_TRUE(Logged(QStringLiteral("Playout application closing")));
}

TEST_F(MainFormTest, HelperWindowsThatNeedATaskHideWhenTheUserMayNoLongerPerformIt)
{
    TTestMainForm& form = MakeForm({});
    auto* editor = new TTaskHelperWindow(&form, nullptr, &fInstance);
    auto* console = new TFreeHelperWindow(&form, nullptr, &fInstance);
    editor->show();
    console->show();
    fInstance.SetTasksAllowed(false);
    // The entry is found by its text in the About menu. Logout is used as the trigger because the
    // window checks the tasks of its helper windows again when the user changes.
    QAction* logout = nullptr;
    for (QAction* action : form.AboutMenu()->actions())
        if (action->text() == QStringLiteral("Logout"))
            logout = action;
    ASSERT_NE(logout, nullptr);
    logout->trigger();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(console->isVisible()) << "a window that needs no task stays";
    // Signed in again with the right, the window comes back.
    fInstance.SetTasksAllowed(true);
    // Changing the permission does not show the window by itself; this call does, and it brings
    // back the one that was hidden for lack of the right.
    form.UpdateHelperWindows(true);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(MainFormTest, InsertedItemsGoToTheTargetPlaylistAtTheChosenPosition)
{
    TTestMainForm& form = MakeForm({1});
    TPlaybackControl& control = *fControls.back();
    Add(control, {Plain(QStringLiteral("A")), Plain(QStringLiteral("B")), Plain(QStringLiteral("C"))});
    TPlaybackTreeView* view = form.PlaylistView(0);
    view->ForceUpdate();
    // Puts one new item into a list of its own and inserts that list, as the callers of
    // InsertItems hand over playlists and not single items.
    const auto insert = [&](const QString& iTitle, TInsertPosition iPosition) {
        const TRef<IPlaylist> items = fFactory->CreatePlaylist();
        items->Add(Plain(iTitle).Get());
        form.InsertItems(items.Get(), iPosition);
    };
    // B has the focus, and insertion at the cursor goes above the focused row. B keeps the focus
    // as it moves down, so "auto" lands between "cursor" and B.
    view->SetFocusedNode(view->NodeOfItem(control.GetItem(1).Get()));
    insert(QStringLiteral("cursor"), ipCursor);
    EXPECT_EQ(Titles(control), (QStringList{"A", "cursor", "B", "C"}));
    EXPECT_NE(view->NodeOfItem(control.GetItem(1).Get()), nullptr) << "the grid shows it at once";
    insert(QStringLiteral("auto"), ipAuto);
    EXPECT_EQ(Titles(control), (QStringList{"A", "cursor", "auto", "B", "C"})) << "no modifier: at the cursor";
    insert(QStringLiteral("top"), ipTop);
    insert(QStringLiteral("bottom"), ipBottom);
    EXPECT_EQ(Titles(control), (QStringList{"top", "A", "cursor", "auto", "B", "C", "bottom"}));
    // Read before the insertion, since that is the index where the new item should appear. A
    // negative value means there is no next item, and the new one is then expected at the end.
    const int next = control.GetNextIndex();
    insert(QStringLiteral("next"), ipNext);
    EXPECT_EQ(control.GetItem(next < 0 ? control.GetCount() - 1 : next)->GetTitle(), QStringLiteral("next"));

    // Nothing for an empty list.
    const int count = control.GetCount();
    form.InsertItems(fFactory->CreatePlaylist().Get(), ipTop);
    EXPECT_EQ(control.GetCount(), count);
}

// The Insert button's entries put what they make at the insertion point of
// the view that had the focus last (above its focused row); the container
// and the remote file are inserted only once their properties are saved.
TEST_F(MainFormTest, TheInsertEntriesPutFilesPlaylistsAndSavedNewItemsAtTheInsertionPoint)
{
    // Makes files ending in m3u known as playlists. The fake importer answers with an item titled
    // by the file name, so the list file named further down does not have to exist.
    const TRef<TFakePlaylistImporterClass> m3u =
        MakeRef<TFakePlaylistImporterClass>(QStringLiteral("M3U"), QStringList{QStringLiteral("m3u")});
    fFactory->RegisterClass(IPlaylistImporter::InterfaceID(), m3u, 0);
    TTestMainForm& form = MakeForm({1});
    TPlaybackControl& control = *fControls.back();
    Add(control, {Plain(QStringLiteral("A")), Plain(QStringLiteral("B"))});
    TPlaybackTreeView* view = form.PlaylistView(0);
    view->ForceUpdate();
    view->SetFocusedNode(view->NodeOfItem(control.GetItem(1).Get()));

    QAction* insert = form.ToolbarAction(mtbInsert);
    // The button becomes visible and enabled through the event loop, so its menu is used after
    // both have happened.
    ASSERT_TRUE(ProcessEventsUntil([&] { return insert->isVisible() && insert->isEnabled(); }));
    ASSERT_NE(insert->menu(), nullptr);
    QStringList captions;
    for (QAction* entry : insert->menu()->actions())
        captions.append(entry->text());
    EXPECT_EQ(captions, (QStringList{"File(s)...", "Files as Container...", "File on HTTP/FTP server...", "Playlist..."}));
    const auto entry = [&](int iIndex) { return insert->menu()->actions().at(iIndex); };

    const QStringList files{MakeTone(QStringLiteral("one.wav"), 1.0, 440, -6), MakeTone(QStringLiteral("two.wav"), 1.0, 880, -6)};
    QList<TFileDialogRequest> requests;
    QStringList answer;
    // Stands in for the file dialog. It reads the current value of answer at each call and reports
    // an empty list as cancelled; the request is kept so that title and filters can be checked.
    form.FileDialog = [&](const TFileDialogRequest& iRequest) {
        requests.append(iRequest);
        return TFileDialogResult{!answer.isEmpty(), answer, 1};
    };
    // Gives the bare file name for file items and the title for the others, so that both kinds fit
    // into one expected list.
    const auto fileNames = [&] {
        QStringList names;
        for (int index = 0; index < control.GetCount(); ++index) {
            const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(control.GetItem(index).Get());
            names.append(file ? QFileInfo(file->GetFilename()).fileName() : control.GetItem(index)->GetTitle());
        }
        return names;
    };

    // Cancelled: nothing. Chosen: both files above B, in their order.
    entry(0)->trigger();
    EXPECT_EQ(control.GetCount(), 2);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.front().Title, QStringLiteral("Insert Files"));
    EXPECT_TRUE(requests.front().MultiSelect);
    EXPECT_TRUE(requests.front().Filters.value(0).startsWith(QLatin1String("Audio files"))) << requests.front().Filters.join(u'|').toStdString();
    answer = files;
    entry(0)->trigger();
    EXPECT_EQ(fileNames(), (QStringList{"A", "one.wav", "two.wav", "B"}));

    // A playlist file's items, at the insertion point (still above B).
    answer = QStringList{QStringLiteral("/lists/morning.m3u")};
    entry(3)->trigger();
    EXPECT_EQ(requests.back().Title, QStringLiteral("Insert Playlist"));
    EXPECT_EQ(fileNames(), (QStringList{"A", "one.wav", "two.wav", "/lists/morning.m3u", "B"}));

    // Without the item editors the new items say so and nothing is inserted.
    fMessages.clear();
    answer = files;
    entry(1)->trigger();
    // Without an editing service among the modules the container's properties cannot be confirmed,
    // so the count stays at 5: A, two tones, the list's item and B.
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("The Item Properties window is not available in this version.")});
    EXPECT_EQ(control.GetCount(), 5);

    const TRef<TInsertItemEditing> editing = MakeInstanceObject<TInsertItemEditing>(&fInstance);
    // The fixture's modules and the item editors; the fixture's alone again at the end.
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    // The new list takes over the fixture's modules and adds the editors, so the window finds
    // everything it had before as well.
    for (int index = 0; index < fModules->GetCount(); ++index)
        modules->Add(fModules->GetItem(index).Get());
    modules->Add(editing.Get());
    fInstance.SetModules(modules.Get());
    struct TRestoreModules
    {
        TFakeInstanceData& Instance;
        IModuleList* Modules;
        // Puts the fixture's modules back when the test is left, also when a failed assertion
        // returns early. Being declared after modules and editing, it runs before those two
        // references are released.
        ~TRestoreModules() { Instance.SetModules(Modules); }
    } restoreModules{fInstance, fModules.Get()};
    // Cancelled properties: no container. Saved: the container with both
    // files, inserted and selected.
    view->SetFocusedNode(view->NodeOfItem(control.GetItem(0).Get()));
    editing->Answers = {false};
    entry(1)->trigger();
    EXPECT_EQ(control.GetCount(), 5);
    editing->Answers = {true};
    entry(1)->trigger();
    ASSERT_EQ(control.GetCount(), 6);
    // Two titles for one insertion: the properties were opened both times, and the cancelled round
    // left no item behind.
    EXPECT_EQ(editing->Edited, (QStringList{"Container", "Container"}));
    const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(control.GetItem(0).Get());
    ASSERT_TRUE(container);
    EXPECT_EQ(control.GetItem(0)->GetTitle(), QStringLiteral("Container"));
    EXPECT_EQ(container->GetPlaylist()->GetCount(), 2);
    EXPECT_EQ(view->GetFocusedItem().Get(), control.GetItem(0).Get());

    // The remote file: the URL box, cancelled or empty, makes nothing;
    // a URL becomes an item whose saved properties insert it.
    QString url;
    bool urlGiven = false;
    // oURL is filled in even when false is returned, so the first call checks that a cancelled box
    // is ignored. The second confirms a text of blanks, which counts as empty.
    form.AskURL = [&](QString& oURL) {
        oURL = url;
        return urlGiven;
    };
    entry(2)->trigger();
    urlGiven = true;
    url = QStringLiteral("  ");
    entry(2)->trigger();
    EXPECT_EQ(control.GetCount(), 6);
    url = QStringLiteral("http://127.0.0.1:9/shows/late.mp3");
    editing->Answers = {true};
    entry(2)->trigger();
    ASSERT_EQ(control.GetCount(), 7);
    // The new item has the focus after the insertion, so it is found through the view without
    // knowing its index.
    const TRef<IFilePlaylistItem> remote = Query<IFilePlaylistItem>(view->GetFocusedItem().Get());
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->GetFilename(), url);
}

TEST_F(MainFormTest, TheBrowserShowsAndHidesByCommandAndItsInsertionsGoToTheFirstPlaylist)
{
    TTestMainForm& form = MakeForm({1});
    TPlaybackControl& control = *fControls.back();
    Add(control, {Plain(QStringLiteral("A"))});
    TBaseBrowserHostForm* host = form.BrowserHost();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->GetCount(), 1) << "without a default preset, the recycle bin";
    EXPECT_TRUE(host->isVisible());
    // Sends a command through the remote controller and waits for its effect, as it is carried out
    // in the event loop. The result is false when the condition does not come true in time.
    const auto command = [&](const QString& iText, const std::function<bool()>& iDone) {
        fController->ExecuteCommand(iText);
        return ProcessEventsUntil(iDone);
    };
    ASSERT_TRUE(command(QStringLiteral("BROWSER HIDE"), [&] { return !host->isVisible(); }));
    ASSERT_TRUE(command(QStringLiteral("BROWSER SHOW/HIDE"), [&] { return host->isVisible(); }));

    // The item enters the fixture's recycle bin and reaches the browser's view later, so its row
    // is awaited before it can be selected.
    fRecycleBin->Add(Plain(QStringLiteral("gone")).Get());
    auto* bin = dynamic_cast<TRecycleBinBrowserForm*>(host->GetBrowser(0));
    ASSERT_NE(bin, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return TopRowCount(bin->TreeView()) == 1; }));
    SelectTopRow(bin->TreeView(), 0);
    ASSERT_TRUE(command(QStringLiteral("BROWSER INSERT TOP"), [&] { return control.GetCount() == 2; }));
    EXPECT_EQ(Titles(control), (QStringList{"gone", "A"}));
    // Compares the objects, not the titles: the item in the playlist must be another one than that
    // still lying in the recycle bin.
    EXPECT_NE(control.GetItem(0).Get(), fRecycleBin->GetItem(0).Get()) << "a copy goes on air";
}

TEST_F(MainFormTest, NoPlaylistHidesThePlaylistsAndThePlayerGrid)
{
    TAutoMainForm& form = MakeForm({});
    EXPECT_EQ(form.PlaybackFormCount(), 0);
    EXPECT_FALSE(form.PlaylistsPanel()->isVisible());
    EXPECT_FALSE(form.PlayersPanel()->isVisible());
    // New has nothing to clear when there is no playlist, so its button is hidden along with the
    // panels.
    EXPECT_FALSE(form.ToolbarAction(mtbNew)->isVisible());
}

TEST_F(MainFormTest, TheMixEditorEntriesOpenTheWindowWithTheirItems)
{
    TAutoMainForm& form = MakeForm({1});
    TPlaybackControl& control = *fControls.front();
    Add(control, {Plain(QStringLiteral("A")), Plain(QStringLiteral("B")), Plain(QStringLiteral("C"))});
    TPlaybackTreeView* view = form.PlaylistView(0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return view->RowCount() == 3; }));
    // B is the middle of three items, so it has both a previous and a next neighbour for the modes
    // tested below.
    const PPlaylistNodeData node = view->NodeOfItem(control.GetItem(1).Get());
    ASSERT_TRUE(node);
    view->SetFocusedNode(node);
    view->SetSelected(node, true);

    QList<TMixEditorMode> modes;
    QList<int> counts;
    const TMainFormWindowOpener previous = MainFormWindowOpener(mfwMixEditor);
    // Reads the request from the form as a real mix editor window would: first the mode, then the
    // items for it from the tree view that had the focus last. No view, or a view that offers no
    // items, is recorded as 0.
    RegisterMainFormWindow(mfwMixEditor, [&](TMainForm& iForm) {
        modes.append(iForm.MixEditorRequestMode());
        TRef<IPlaylist> items;
        counts.append(iForm.LastFocusedTreeView() &&
                              iForm.LastFocusedTreeView()->TryGetMixEditorItems(iForm.MixEditorRequestMode(), items)
                          ? items->GetCount()
                          : 0);
    });
    // The list's menu entries and commands, then the toolbar with its mode.
    view->MenuAction(QStringLiteral("Mix Editor/This and next item"))->trigger();
    view->ExecuteCommand(QStringLiteral("PLAYLIST 1 MIXEDITOR PREVIOUS"));
    form.ToolbarAction(mtbMixEditor)->trigger();
    EXPECT_EQ(modes, (QList<TMixEditorMode>{memThisAndNext, memPreviousAndThis, memSelection}));
    // This and next are B and C, previous and this are A and B, and the selection is B alone.
    EXPECT_EQ(counts, (QList<int>{2, 2, 1}));
    RegisterMainFormWindow(mfwMixEditor, previous);
}

} // namespace

namespace {

// A database that lost its connection.
class TDisconnectedDatabase final : public TStubDatabase
{
public:
    using TStubDatabase::TStubDatabase;
    // Stays disconnected for good, so the window has to refuse it even though a provider would
    // offer a window for it.
    TDatabaseState GetState() const override { return dsDisconnected; }
};

} // namespace

TEST_F(MainFormTest, TheDatabaseMenuOpensOneWindowPerDatabaseThatHasOne)
{
    // A local object that the instance refers to by pointer, which is why the end of the test
    // destroys the form and sets the databases to null before it goes out of scope.
    TFakeDatabaseList databases;
    databases.Add(MakeInstanceObject<TStubDatabase>(&fInstance, QStringLiteral("library")));
    databases.Add(MakeInstanceObject<TStubDatabase>(&fInstance, QStringLiteral("itunes")));
    const TRef<IDatabase> lost = MakeInstanceObject<TDisconnectedDatabase>(&fInstance, QStringLiteral("lost"));
    databases.Add(lost);
    fInstance.SetDatabases(&databases);
    TTestMainForm& form = MakeForm({1});
    ASSERT_FALSE(form.DatabaseAction()->isVisible()) << "nothing offers a window yet";

    int made = 0;
    TDatabaseWindowProvider::TInsertItems insert;
    TDatabaseWindowProvider provider;
    // Refuses the second database but accepts the lost one. The menu therefore has two reasons to
    // leave out an entry: no window offered, or no connection.
    provider.OffersWindow = [](IDatabase* iDatabase) { return iDatabase->GetUniqueID() != QLatin1String("itunes"); };
    provider.CreateWindow = [&](IDatabase*, IInstanceData*, TDatabaseWindowProvider::TInsertItems iInsert) {
        ++made;
        // Keeps the insert function that the main window passes in, so the test can later insert
        // items as a database window would.
        insert = std::move(iInsert);
        return new QWidget;
    };
    RegisterDatabaseWindowProvider(provider);
    // The provider is registered after the window was built; the window learns of it through the
    // event loop and then shows the menu.
    EXPECT_TRUE(ProcessEventsUntil([&] { return form.DatabaseAction()->isVisible(); }));
    emit form.DatabaseMenu()->aboutToShow();
    EXPECT_EQ(Captions(form.DatabaseMenu()), QStringList{QStringLiteral("library")})
        << "only connected databases that have a window";

    form.DatabaseMenu()->actions().first()->trigger();
    // The second request names the same database while its window is open, so CreateWindow is not
    // called again and the count stays at 1.
    form.OpenDatabaseWindow(QStringLiteral("library"));
    EXPECT_EQ(made, 1) << "the open window is brought to the front";
    QWidget* window = form.DatabaseWindow(QStringLiteral("library"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Asked for by name, past the menu that does not list it: a message is shown and no window is
    // made.
    form.OpenDatabaseWindow(QStringLiteral("lost"));
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("The database is not connected.")});
    EXPECT_EQ(made, 1);

    // The window's inserts reach the target playlist as copies.
    TPlaybackControl& control = *fControls.back();
    const TRef<IPlaylist> items = fFactory->CreatePlaylist();
    const TRef<IPlaylistItem> item = Plain(QStringLiteral("DB"));
    items->Add(item.Get());
    ASSERT_TRUE(insert);
    insert(items.Get());
    ASSERT_EQ(control.GetCount(), 1);
    // Another object with the same title shows that the playlist got a copy, so the database
    // window's item stays separate from what is played.
    EXPECT_NE(control.GetItem(0).Get(), item.Get());
    EXPECT_EQ(control.GetItem(0)->GetTitle(), QStringLiteral("DB"));

    // Closing the window forgets it; the next click makes a new one.
    window->close();
    // The window is forgotten after events have been handled, not at the moment close() returns,
    // so the test waits before asking for a new one.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !form.DatabaseWindow(QStringLiteral("library")); }));
    form.OpenDatabaseWindow(QStringLiteral("library"));
    EXPECT_EQ(made, 2);
    // The provider's functions refer to variables of this test, so an empty provider takes their
    // place. The form is destroyed next, before the database list it was built with is withdrawn.
    RegisterDatabaseWindowProvider({});
    fForm.reset();
    fInstance.SetDatabases(nullptr);
}
