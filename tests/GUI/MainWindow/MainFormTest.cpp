#include "GUI/MainWindow/AutoMainForm.h"

#include "Classes/Fakes/FakePlayout.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/MainWindow/PasswordCheckForm.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/PlaybackForm.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

QStringList Captions(const QMenu* iMenu)
{
    QStringList result;
    for (const QAction* action : iMenu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

TEST(MainFormTextsTest, PlaylistMenusNumberTheirPlaylistsOnlyWhenThereAreSeveral)
{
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
        QString argument;
        EXPECT_EQ(ParseMainFormCommand(QString::fromUtf8(row.Command), argument), row.Expected);
        EXPECT_EQ(argument, QString::fromUtf8(row.Argument));
    }
}

TEST(AutoLayoutPlanTest, ArrangesPlayersByPlaylistsAndOptions)
{
    TMainFormOptions tabs;
    tabs.Include(mfoPlaylistTabs);
    TMainFormOptions playerTabs = tabs;
    playerTabs.Include(mfoPlayerTabs);
    TMainFormOptions sideBySide;
    sideBySide.Include(mfoPlaylistsSideBySide);

    const TAutoLayoutPlan plain = PlanAutoLayout({3, 2}, {});
    EXPECT_EQ(plain.CommonGridColumns, std::vector<double>(5, 20.0)) << "five columns of 20 per cent";
    EXPECT_FALSE(plain.PlaylistTabs);
    EXPECT_FALSE(plain.SideBySide);

    const TAutoLayoutPlan tabsOnly = PlanAutoLayout({3, 2}, tabs);
    EXPECT_TRUE(tabsOnly.PlaylistTabs);
    EXPECT_FALSE(tabsOnly.PlayersInTabs) << "players stay in the common grid";
    EXPECT_EQ(tabsOnly.CommonGridColumns.size(), 5u);

    const TAutoLayoutPlan onTabs = PlanAutoLayout({3, 2}, playerTabs);
    EXPECT_TRUE(onTabs.PlayersInTabs);
    EXPECT_TRUE(onTabs.CommonGridColumns.empty());
    ASSERT_EQ(onTabs.TabGridColumns.size(), 2u);
    EXPECT_EQ(onTabs.TabGridColumns[1], std::vector<double>(2, 50.0));

    EXPECT_FALSE(PlanAutoLayout({4}, playerTabs).PlaylistTabs) << "one playlist never goes on a tab";
    EXPECT_TRUE(PlanAutoLayout({2, 2}, sideBySide).SideBySide);
    EXPECT_FALSE(PlanAutoLayout({2}, sideBySide).SideBySide);
    EXPECT_TRUE(PlanAutoLayout({}, {}).CommonGridColumns.empty());
    EXPECT_TRUE(PlanAutoLayout({0, 0}, {}).CommonGridColumns.empty());
}

TEST(PasswordCheckTest, ComparesWholePasswordsOnly)
{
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
    EXPECT_TRUE(TPasswordCheckForm::CheckPassword(
        {}, nullptr, [&](TPasswordCheckForm&) { return ++prompts, int(QDialog::Accepted); }, showError));
    EXPECT_EQ(prompts, 0);

    const QStringList entries{QStringLiteral("wrong"), QStringLiteral("Secret"), QStringLiteral("secret")};
    const auto type = [&](TPasswordCheckForm& iForm) {
        EXPECT_EQ(iForm.windowTitle(), QStringLiteral("Enter Password"));
        EXPECT_TRUE(iForm.PasswordEdit()->text().isEmpty()) << "a fresh prompt each time";
        iForm.PasswordEdit()->setText(entries.value(prompts++));
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(TPasswordCheckForm::CheckPassword(QStringLiteral("secret"), nullptr, type, showError));
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("Invalid password. Try again.")));

    prompts = 0;
    EXPECT_FALSE(TPasswordCheckForm::CheckPassword(
        QStringLiteral("secret"), nullptr, [&](TPasswordCheckForm&) { return ++prompts, int(QDialog::Rejected); },
        showError));
    EXPECT_EQ(prompts, 1);
}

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
        fForm.reset();
        fEngine = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    void SetOption(TMainFormOption iOption, bool iOn)
    {
        fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("MainWindow"), TEnum<TMainFormOption>::ToKey(iOption),
                            iOn);
    }

    // Playlists with iPlayers[i] players each; the window shown at 1000 x 700.
    TAutoMainForm& MakeForm(const std::vector<int>& iPlayers)
    {
        QList<TRef<IPlaybackControl>> controls;
        for (int index = 0; index < int(iPlayers.size()); ++index) {
            Configure(QStringLiteral("PlayerCount"), iPlayers[std::size_t(index)], index);
            controls.append(TRef<IPlaybackControl>(&MakeControl(index)));
        }
        fEngine = MakeRef<TFakePlayoutEngine>(controls);
        fForm = MakeMainForm<TAutoMainForm>(&fInstance, fEngine.Get());
        fForm->AskYesNo = [this](const QString& iText) {
            fQuestions.append(iText);
            return fAnswer;
        };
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

    // A tone in the playlist, loaded into player 1 by the playlist and started.
    bool StartPlaying(TPlaybackControl& iControl)
    {
        Add(iControl, {Tone(QStringLiteral("A"), 20.0)});
        IPlayerControl& player = *iControl.Player(0);
        if (!ProcessEventsUntil([&] { return player.GetState() == psLoaded; }))
            return false;
        player.Start();
        return ProcessEventsUntil([&] { return player.GetState() == psPlaying; });
    }

    TRef<IPlayoutEngine> fEngine;
    std::unique_ptr<TAutoMainForm> fForm;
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
    EXPECT_LE(std::abs(sizes[0] - sizes[2]), 3);
    EXPECT_EQ(form.PlaybackForm(1)->parentWidget()->parentWidget(), form.PlaylistSplitter());
}

TEST_F(MainFormTest, TabsWithoutPlayerTabsKeepThePlayersInTheCommonGrid)
{
    SetOption(mfoPlaylistTabs, true);
    TAutoMainForm& form = MakeForm({2, 2});
    ASSERT_NE(form.PlaylistTabs(), nullptr);
    EXPECT_EQ(form.PlaylistTabs()->count(), 2);
    EXPECT_EQ(form.PlaylistTabs()->tabText(1), QStringLiteral("Playlist 2"));
    EXPECT_EQ(form.TabPlayersPanel(0), nullptr);
    EXPECT_EQ(form.PlayerForm(1, 1)->parentWidget(), form.PlayersPanel());
}

TEST_F(MainFormTest, PlayerTabsPutEachPlaylistsPlayersOnItsTab)
{
    SetOption(mfoPlaylistTabs, true);
    SetOption(mfoPlayerTabs, true);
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
    EXPECT_EQ(one.ToolbarAction(mtbNew)->menu(), nullptr) << "one playlist: a plain New button";
    EXPECT_EQ(Captions(one.OpenMenu()), (QStringList{QStringLiteral("Open Playlist..."), QStringLiteral("Open Default Playlist")}));
    EXPECT_FALSE(one.ToolbarAction(mtbCartwall)->isVisible()) << "no cartwall control";
    EXPECT_EQ(one.CartwallForm(), nullptr);
    // The windows of other parts stay hidden until their opener is registered.
    EXPECT_FALSE(one.WindowAction(mfwControlPanel)->isVisible());
    EXPECT_FALSE(one.WindowAction(mfwAbout)->isVisible());
}

TEST_F(MainFormTest, ThreePlaylistsGetNumberedMenus)
{
    TAutoMainForm& form = MakeForm({1, 1, 1});
    EXPECT_NE(form.ToolbarAction(mtbNew)->menu(), nullptr);
    const QStringList open = Captions(form.OpenMenu());
    EXPECT_TRUE(open.contains(QStringLiteral("Open Playlist 2...")));
    EXPECT_EQ(open.count(QStringLiteral("-")), 2) << "a separator after each playlist's group but the last";
    EXPECT_EQ(Captions(form.NewMenu()).value(2), QStringLiteral("Clear Playlist 3..."));
}

TEST_F(MainFormTest, ClosingAsksOnlyWhileAPlayerPlaysAndTheConfirmationIsOn)
{
    TAutoMainForm& form = MakeForm({2});
    EXPECT_TRUE(form.CloseQuery());
    EXPECT_TRUE(fQuestions.isEmpty()) << "nothing plays";

    TPlaybackControl& control = *fControls.front();
    ASSERT_TRUE(StartPlaying(control));

    fAnswer = false;
    EXPECT_FALSE(form.CloseQuery());
    EXPECT_EQ(fQuestions, QStringList{QStringLiteral("At least one player is playing. Exit anyway?")});
    fAnswer = true;
    EXPECT_TRUE(form.CloseQuery());
    control.Player(0)->Stop();
}

TEST_F(MainFormTest, WithoutCloseConfirmationAPlayingPlayerIsNoQuestion)
{
    SetOption(mfoCloseConfirmation, false);
    TAutoMainForm& form = MakeForm({1});
    TPlaybackControl& control = *fControls.front();
    ASSERT_TRUE(StartPlaying(control));
    EXPECT_TRUE(form.CloseQuery());
    EXPECT_EQ(fQuestions, QStringList{QStringLiteral("Save changed playlist?")}) << "only the unsaved playlist asks";
    control.Player(0)->Stop();
}

TEST_F(MainFormTest, TheShutdownPasswordIsAskedLastAndAnEmptyOneNot)
{
    TAutoMainForm& form = MakeForm({1});
    QStringList asked;
    form.CheckPassword = [&](const QString& iPassword) {
        asked.append(iPassword);
        return iPassword.isEmpty();
    };
    EXPECT_TRUE(form.CloseQuery());
    fConfig->WriteString(QStringLiteral("passwords"), QStringLiteral("Passwords"), QStringLiteral("Shutdown"),
                         QStringLiteral("s3cret"));
    EXPECT_FALSE(form.CloseQuery());
    EXPECT_EQ(asked, (QStringList{QString(), QStringLiteral("s3cret")}));
}

TEST_F(MainFormTest, ShowMessageCommandOpensABoxWithTheText)
{
    TAutoMainForm& form = MakeForm({1});
    QString title;
    form.ShowMessage = [&](const QString& iTitle, const QString& iText) {
        title = iTitle;
        fMessages.append(iText);
    };
    EXPECT_TRUE(form.ExecuteTextCommand(QStringLiteral("SHOWMESSAGE hi")));
    EXPECT_FALSE(form.ExecuteTextCommand(QStringLiteral("SHOWMESSAGE")));
    EXPECT_EQ(fMessages, QStringList{QStringLiteral("hi")});
    EXPECT_EQ(title, QStringLiteral("hi"));
}

TEST_F(MainFormTest, OnAirPanelFollowsTheInstance)
{
    TAutoMainForm& form = MakeForm({1});
    EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral("OFF AIR"));
    fInstance.SetOnAir(true);
    form.UpdateOnAir();
    EXPECT_EQ(form.StatusPanel(1)->text(), QStringLiteral("ON AIR"));
}

TEST_F(MainFormTest, NoPlaylistHidesThePlaylistsAndThePlayerGrid)
{
    TAutoMainForm& form = MakeForm({});
    EXPECT_EQ(form.PlaybackFormCount(), 0);
    EXPECT_FALSE(form.PlaylistsPanel()->isVisible());
    EXPECT_FALSE(form.PlayersPanel()->isVisible());
    EXPECT_FALSE(form.ToolbarAction(mtbNew)->isVisible());
}

} // namespace
