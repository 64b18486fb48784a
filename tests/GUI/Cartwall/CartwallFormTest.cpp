#include "GUI/Cartwall/CartwallForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/FileTools.h"
#include "GUI/Cartwall/CartwallGUITestSupport.h"
#include "GUI/Cartwall/CartwallPageForm.h"
#include "GUI/Cartwall/CartwallTabBar.h"
#include "Cartwall/CartwallEnumerationTables.h"
#include "GUI/Cartwall/CartwallToolbar.h"
#include "Playlist/Items/CartwallPagePlaylistItem.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

class TTestCartwallForm : public TCartwallForm
{
public:
    using TCartwallForm::TCartwallForm;

    void Process(const TMessageRec& iMessage) { DoProcessMessage(iMessage); }

    QStringList Questions;
    QList<QMessageBox::StandardButton> Answers;
    QString SaveFile;
    QStringList FavoriteNames;

protected:
    QMessageBox::StandardButton AskQuestion(const QString& iText, QMessageBox::StandardButtons,
                                            QMessageBox::StandardButton iDefault) override
    {
        Questions.append(iText);
        return Answers.isEmpty() ? iDefault : Answers.takeFirst();
    }
    QString ChooseSavePageFile(const QString&, const QString&) override { return SaveFile; }
    int ChooseFavorite(const QStringList& iNames) override
    {
        FavoriteNames = iNames;
        return 1;
    }
};

class CartwallFormTest : public CartwallGUITestBase
{
protected:
    void TearDown() override
    {
        fForm.reset();
        CartwallGUITestBase::TearDown();
    }

    TTestCartwallForm& MakeForm()
    {
        fForm = std::make_unique<TTestCartwallForm>(nullptr, true, TRef<ICartwallControl>(fControl.Get()), nullptr,
                                                    &fInstance);
        fForm->resize(600, 400);
        return *fForm;
    }

    QAction* Action(QMenu* iMenu, const QString& iText) const
    {
        for (QAction* action : iMenu->actions())
            if (action->text() == iText)
                return action;
        return nullptr;
    }

    // A saved page file holding one cart.
    QString SavedPage(const QString& iName)
    {
        const TRef<ICartwallPageControl> page = fControl->AddPage(false);
        const TRef<TAudioCartwallItem> item =
            MakeInstanceObject<TAudioCartwallItem>(&fInstance, MakeFileItem(iName + QStringLiteral(".wav")));
        page->GetItems()->Add(item.Get());
        const QString file = Path(iName + QStringLiteral(".kcp"));
        page->SaveToFile(file);
        fControl->DeletePage(fControl->GetPages()->GetCount() - 1);
        return file;
    }

    std::unique_ptr<TTestCartwallForm> fForm;
};

TEST_F(CartwallFormTest, WithoutAnActivePageThereIsNoGridAndNoPageCommands)
{
    MakeControl(3, 1);
    fControl->DeletePage(0);
    ASSERT_EQ(fControl->GetActivePageIndex(), -1);
    TTestCartwallForm& form = MakeForm();
    EXPECT_EQ(form.PageForm(), nullptr);
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbClosePage));
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbNext));
    QMenu* menu = form.ContextMenu();
    EXPECT_FALSE(Action(menu, QStringLiteral("Rename Page"))->isVisible());
    EXPECT_FALSE(Action(menu, QStringLiteral("Page Settings..."))->isVisible());
    EXPECT_EQ(form.Tabs()->count(), 0);

    form.HandleToolbarButtonClick(ctbNewPage, {});
    ASSERT_TRUE(WaitForGUI([&] { return form.PageForm() != nullptr; }));
    EXPECT_TRUE(form.Toolbar().GetEnabled(ctbClosePage));
    EXPECT_TRUE(Action(form.ContextMenu(), QStringLiteral("Rename Page"))->isVisible());
}

TEST_F(CartwallFormTest, PagesWithoutAnActiveOneShowNoSelectedTabAndAClickChoosesOne)
{
    MakeControl(3, 1);
    fControl->AddPage(false);
    fControl->SetActivePageIndex(-1);
    TTestCartwallForm& form = MakeForm();
    ASSERT_EQ(form.Tabs()->count(), 2);
    EXPECT_EQ(form.Tabs()->SelectedIndex(), -1);
    EXPECT_FALSE(form.Tabs()->IsTabShownSelected(0));
    EXPECT_FALSE(form.Tabs()->IsTabShownSelected(1));
    EXPECT_EQ(form.PageForm(), nullptr);

    // Qt's current tab is one too, but no choice yet: clicking it is.
    const int current = form.Tabs()->currentIndex();
    emit form.Tabs()->tabBarClicked(current);
    ASSERT_TRUE(WaitForGUI([&] { return fControl->GetActivePageIndex() == current; }));
    ASSERT_TRUE(WaitForGUI([&] { return form.Tabs()->IsTabShownSelected(current); }));
    EXPECT_EQ(form.Tabs()->SelectedIndex(), current);
    EXPECT_NE(form.PageForm(), nullptr);

    fControl->SetActivePageIndex(-1);
    ASSERT_TRUE(WaitForGUI([&] { return form.Tabs()->SelectedIndex() == -1; }));
    EXPECT_FALSE(form.Tabs()->IsTabShownSelected(current));
}

TEST_F(CartwallFormTest, TabsReadUntitledCaptionOrFileNameWithAStarWhenModified)
{
    MakeControl(3, 1);
    TTestCartwallForm& form = MakeForm();
    ASSERT_EQ(form.Tabs()->count(), 1);
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("(Untitled)"));
    AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(WaitForGUI([&] { return Page().GetModified(); }));
    SettleGUI();
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("(Untitled)"));
    Page().SetCaption(QStringLiteral("News"));
    ASSERT_TRUE(WaitForGUI([&] { return form.Tabs()->tabText(0) == QStringLiteral("*News"); }))
        << form.Tabs()->tabText(0).toStdString();
    Page().SetCaption(QString());
    Page().SaveToFile(Path(QStringLiteral("jingles.kcp")));
    ASSERT_TRUE(WaitForGUI([&] { return form.Tabs()->tabText(0) == QStringLiteral("jingles"); }))
        << form.Tabs()->tabText(0).toStdString();
}

TEST_F(CartwallFormTest, ClosingIsRefusedWhileACartPlaysAndAsksForAPageWithItems)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("tone"), 0, 0);
    ASSERT_TRUE(Loaded(item.Get()));
    Page().SetModified(false);
    TTestCartwallForm& form = MakeForm();
    PlayerOf(item.Get())->Play();
    ASSERT_TRUE(WaitForGUI([&] { return form.TabImage(0) == 1; }));
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbClosePage));
    EXPECT_FALSE(form.ClosePage(0));
    EXPECT_EQ(fControl->GetPages()->GetCount(), 1);
    PlayerOf(item.Get())->Stop();
    ASSERT_TRUE(WaitForGUI([&] { return form.TabImage(0) == 0; }));

    fControl->SetOptions(TCartwallOptions{coSaveConfirmation, coPageCloseConfirmation});
    form.Answers = {QMessageBox::No};
    EXPECT_FALSE(form.ClosePage(0));
    EXPECT_EQ(form.Questions, QStringList{QStringLiteral("Close page?")});
    form.Answers = {QMessageBox::Yes};
    EXPECT_TRUE(form.ClosePage(0));
    EXPECT_EQ(fControl->GetPages()->GetCount(), 0);
}

TEST_F(CartwallFormTest, AModifiedPageAsksToBeSavedAndCancelKeepsIt)
{
    MakeControl(3, 1);
    fControl->SetOptions(TCartwallOptions{coSaveConfirmation});
    AddCart(QStringLiteral("tone"), 0, 0);
    TTestCartwallForm& form = MakeForm();
    ASSERT_TRUE(Page().GetModified());
    form.Answers = {QMessageBox::Cancel};
    EXPECT_FALSE(form.SaveConfirmation());
    EXPECT_EQ(form.Questions.value(0), QStringLiteral("Cartwall page has been modified. Save it?"));
    form.SaveFile = Path(QStringLiteral("saved.kcp"));
    form.Answers = {QMessageBox::Yes};
    EXPECT_TRUE(form.ClosePage(0));
    EXPECT_TRUE(QFileInfo(form.SaveFile).isFile());

    // A page with a file names it.
    fControl->AddPage(true)->LoadFromFile(form.SaveFile);
    fControl->GetActivePage()->SetModified(true);
    form.Questions.clear();
    form.Answers = {QMessageBox::No};
    EXPECT_TRUE(form.SaveConfirmation());
    EXPECT_EQ(form.Questions, QStringList{QStringLiteral("Save changes to %1?").arg(form.SaveFile)});
}

TEST_F(CartwallFormTest, OpeningAnOpenPageSwitchesToItsTab)
{
    MakeControl(3, 1);
    const QString file = SavedPage(QStringLiteral("news"));
    TTestCartwallForm& form = MakeForm();
    form.OpenPage(file);
    ASSERT_EQ(fControl->GetPages()->GetCount(), 2);
    EXPECT_EQ(fControl->GetActivePageIndex(), 1);
    fControl->SetActivePageIndex(0);
    form.OpenPage(file);
    EXPECT_EQ(fControl->GetPages()->GetCount(), 2);
    EXPECT_EQ(fControl->GetActivePageIndex(), 1);
    ASSERT_TRUE(WaitForGUI([&] { return form.Tabs()->currentIndex() == 1; }));
    // The tab follows the page's messages, which may still arrive; the
    // star is the page's own modified flag.
    const TRef<ICartwallPageControl> page = fControl->GetPages()->GetItem(1);
    EXPECT_TRUE(WaitForGUI([&] {
        return form.Tabs()->tabText(1) == (page->GetModified() ? QStringLiteral("*news") : QStringLiteral("news"));
    })) << form.Tabs()->tabText(1).toStdString();
}

TEST_F(CartwallFormTest, MoreFavouritesThanTheDropdownTakesOpenTheSelectionDialog)
{
    MakeControl(3, 1);
    const QString folder = Path(QStringLiteral("favourites"));
    QDir().mkpath(folder);
    for (int i = 0; i < 20; ++i)
        QFile::copy(SavedPage(QStringLiteral("page%1").arg(i, 2, 10, QLatin1Char('0'))),
                    folder + QStringLiteral("/page%1.kcp").arg(i, 2, 10, QLatin1Char('0')));
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Cartwall Favorites"), QStringLiteral("Item0"), folder);
    TTestCartwallForm& form = MakeForm();
    EXPECT_EQ(form.Favorites().size(), 20);
    EXPECT_TRUE(form.Toolbar().IsShown(ctbFavorites));
    EXPECT_TRUE(form.FavoritesMenu()->actions().isEmpty());
    form.HandleToolbarButtonClick(ctbFavorites, {});
    ASSERT_EQ(form.FavoriteNames.size(), 20);
    EXPECT_EQ(form.FavoriteNames.value(1), QStringLiteral("page01"));
    EXPECT_EQ(fControl->GetActivePage()->GetFilename(), folder + QStringLiteral("/page01.kcp"));

    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Cartwall"), QStringLiteral("FavoritesMaxDropdown"),
                         QStringLiteral("25"));
    fForm.reset();
    TTestCartwallForm& wider = MakeForm();
    EXPECT_EQ(wider.FavoritesMenu()->actions().size(), 20);
    EXPECT_EQ(wider.FavoritesMenu()->actions().value(0)->text(), QStringLiteral("page00"));
}

TEST_F(CartwallFormTest, ADropOfTwoFilesAndAPageItemOpensThePageAndPutsTheFilesOnANewPage)
{
    MakeControl(3, 1);
    const QString file = SavedPage(QStringLiteral("news"));
    TTestCartwallForm& form = MakeForm();
    const TRef<IPlaylist> dropped = fFactory->CreatePlaylist();
    dropped->Add(MakeFileItem(QStringLiteral("one.wav")).Get());
    const TRef<TCartwallPagePlaylistItem> pageItem = MakeInstanceObject<TCartwallPagePlaylistItem>(&fInstance);
    pageItem->SetFilename(file);
    dropped->Add(pageItem.Get());
    dropped->Add(MakeFileItem(QStringLiteral("two.wav")).Get());
    // A page entry naming no file opens nothing.
    const TRef<TCartwallPagePlaylistItem> missing = MakeInstanceObject<TCartwallPagePlaylistItem>(&fInstance);
    missing->SetFilename(Path(QStringLiteral("missing.kcp")));
    dropped->Add(missing.Get());
    form.AddDroppedItems(dropped.Get());
    const TRef<ICartwallPageControlList> pages = fControl->GetPages();
    ASSERT_EQ(pages->GetCount(), 3);
    EXPECT_EQ(pages->GetItem(1)->GetFilename(), file);
    EXPECT_EQ(pages->GetItem(2)->GetItems()->GetCount(), 2);
    EXPECT_EQ(fControl->GetActivePageIndex(), 2);
}

TEST_F(CartwallFormTest, ModeButtonsFollowTheModeAndVTDisablesThem)
{
    MakeControl(3, 1);
    fControl->SetOptions(TCartwallOptions{coOnAirButton, coPFLButton});
    TTestCartwallForm& form = MakeForm();
    EXPECT_TRUE(form.Toolbar().IsShown(ctbOnAir));
    struct TRow
    {
        TCartwallToolbarButtons Button;
        TCartwallOnAirMode From;
        TCartwallOnAirMode To;
    };
    const TRow rows[] = {
        {ctbOnAir, oamOnAir, oamOffAir}, {ctbOnAir, oamOffAir, oamOnAir}, {ctbOnAir, oamPFL, oamOnAir},
        {ctbPFL, oamPFL, oamOffAir},     {ctbPFL, oamOnAir, oamPFL},      {ctbPFL, oamOffAir, oamPFL},
    };
    for (const TRow& row : rows) {
        fControl->SetOnAirMode(row.From);
        form.HandleToolbarButtonClick(row.Button, {});
        EXPECT_EQ(fControl->GetOnAirMode(), row.To) << int(row.Button) << " " << int(row.From);
    }
    fControl->SetOnAirMode(oamVT);
    ASSERT_TRUE(WaitForGUI([&] { return form.Toolbar().GetCaption(ctbOnAir) == QStringLiteral("VT"); }));
    EXPECT_TRUE(form.Toolbar().GetActive(ctbOnAir));
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbOnAir));
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbPFL));
    form.HandleToolbarButtonClick(ctbOnAir, {});
    EXPECT_EQ(fControl->GetOnAirMode(), oamVT);
    fControl->SetOnAirModeEx(oamPFL, true);
    ASSERT_TRUE(WaitForGUI([&] { return form.Toolbar().GetActive(ctbPFL); }));
    EXPECT_EQ(form.Toolbar().GetCaption(ctbOnAir), QStringLiteral("ON"));
    EXPECT_FALSE(form.Toolbar().GetActive(ctbOnAir));
}

TEST_F(CartwallFormTest, TheOptionsMenuKeepsTheButtonOptionsAndSetsTheChecked)
{
    MakeControl(3, 1);
    fControl->SetOptions(TCartwallOptions{coOnAirButton, coPFLButton, coShowArtist});
    TTestCartwallForm& form = MakeForm();
    QMenu* options = Action(form.ContextMenu(), QStringLiteral("Options"))->menu();
    ASSERT_EQ(options->actions().size(), 21);
    QAction* grid = Action(options, QStringLiteral("Always show grid"));
    ASSERT_TRUE(grid);
    EXPECT_FALSE(grid->isChecked());
    EXPECT_TRUE(Action(options, QStringLiteral("Show artist"))->isChecked());
    grid->trigger();
    EXPECT_EQ(fControl->GetOptions(), (TCartwallOptions{coOnAirButton, coPFLButton, coShowArtist, coAlwaysShowGrid}));

    QMenu* numbering = Action(form.ContextMenu(), QStringLiteral("Numbering"))->menu();
    ASSERT_EQ(numbering->actions().size(), 5);
    numbering->actions()[3]->trigger();
    EXPECT_EQ(fControl->GetNumbering(), cnTopToBottom);
    EXPECT_TRUE(Action(form.ContextMenu(), QStringLiteral("Numbering"))->menu()->actions()[3]->isChecked());
}

TEST_F(CartwallFormTest, ShowAndHideCommandsAndTheirMessages)
{
    MakeControl(3, 1);
    TTestCartwallForm& form = MakeForm();
    const auto execute = [&](const QString& iCommand) {
        form.Process(TMessageRec::Create(0, MSG_EXECUTE, {iCommand}, {}));
    };
    execute(QStringLiteral("CARTWALL SHOW"));
    EXPECT_TRUE(form.isVisible());
    execute(QStringLiteral("CARTWALL SHOW/HIDE"));
    EXPECT_FALSE(form.isVisible());
    execute(QStringLiteral("CARTWALL SHOW/HIDE"));
    EXPECT_TRUE(form.isVisible());
    execute(QStringLiteral("cartwall hide"));
    EXPECT_TRUE(form.isVisible());
    execute(QStringLiteral("CARTWALL HIDE"));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(CartwallFormTest, TheGridFollowsTheActivePageAndDesignMode)
{
    MakeControl(3, 1);
    TTestCartwallForm& form = MakeForm();
    form.show();
    TCartwallPageForm* first = form.PageForm();
    ASSERT_TRUE(first);
    form.HandleToolbarButtonClick(ctbDesignMode, {});
    EXPECT_TRUE(form.GetDesignMode());
    EXPECT_TRUE(first->GetDesignMode());
    EXPECT_TRUE(form.Toolbar().IsShown(ctbColor));
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbColor));
    fControl->AddPage(true);
    ASSERT_TRUE(WaitForGUI([&] { return form.PageForm() && form.PageForm()->Page() == fControl->GetActivePage().Get(); }));
    EXPECT_TRUE(form.PageForm()->GetDesignMode());
    form.Tabs()->setCurrentIndex(0);
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    ASSERT_TRUE(WaitForGUI([&] { return form.PageForm() && form.PageForm()->Page() == fControl->GetActivePage().Get(); }));
    // Page after page, the grid sits below the tabs.
    SettleGUI();
    EXPECT_GE(form.PageForm()->mapTo(&form, QPoint(0, 0)).y(),
              form.Tabs()->mapTo(&form, QPoint(0, form.Tabs()->height())).y());
    form.ResizeVertically();
    EXPECT_EQ(form.height(), 96 + 63 + form.Tabs()->font().pointSize());
}

// ---- the toolbar ----

TEST(CartwallToolbarTest, TheSkinHidesButtonsTheWindowCannotShowAgain)
{
    RegisterCartwallEnumerationTables();
    QWidget panel;
    TCartwallToolbar toolbar(&panel, nullptr);
    EXPECT_TRUE(toolbar.IsShown(ctbNext));
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>(
        QStringList{QStringLiteral("NextButtonVisible=off"), QStringLiteral("MenuButtonCaption=Go")});
    toolbar.LoadSkin(*values);
    EXPECT_FALSE(toolbar.IsShown(ctbNext));
    toolbar.SetVisible(ctbNext, true);
    EXPECT_FALSE(toolbar.IsShown(ctbNext));
    EXPECT_EQ(toolbar.GetCaption(ctbMenu), QStringLiteral("Go"));
    toolbar.LoadDefaultSkin();
    EXPECT_TRUE(toolbar.IsShown(ctbNext));
    EXPECT_EQ(toolbar.GetCaption(ctbOnAir), QStringLiteral("ON"));
}

TEST(CartwallToolbarTest, AButtonWithAPopupMenuReportsNoClick)
{
    RegisterCartwallEnumerationTables();
    QWidget panel;
    TCartwallToolbar toolbar(&panel, nullptr);
    QList<TCartwallToolbarButtons> clicks;
    toolbar.SetOnButtonClick([&](TCartwallToolbarButtons iButton, Qt::KeyboardModifiers) { clicks.append(iButton); });
    QMenu menu;
    toolbar.SetPopupMenu(ctbMenu, &menu);
    toolbar.Click(ctbMenu);
    toolbar.Click(ctbNext);
    menu.hide();
    EXPECT_EQ(clicks, QList<TCartwallToolbarButtons>{ctbNext});
}

} // namespace

namespace {

TEST_F(CartwallFormTest, APageJustOpenedKeepsItsTabUnmarkedWhileItsCartsLoad)
{
    MakeControl(3, 2);
    TTestCartwallForm& form = MakeForm();
    form.show();
    const QString file = SavedPage(QStringLiteral("jingles"));
    // As saved before its cart ever loaded: the load learns the length again.
    QString text = QString::fromUtf8(ReadFileBytes(file, 1 << 20));
    text.remove(QRegularExpression(QStringLiteral("<Duration>[^<]*</Duration>")));
    WriteFileBytes(file, text.toUtf8());
    form.OpenPage(file);
    ASSERT_EQ(fControl->GetActivePage()->GetFilename(), file);
    const TRef<ICartwallPageControl> page = fControl->GetActivePage();
    ASSERT_EQ(page->GetItems()->GetCount(), 1);
    ASSERT_TRUE(WaitForGUI([&] { return QueryForced<IAudioCartwallItem>(page->GetItems()->GetItem(0))->GetPlaylistItem()->GetDuration() > 0.0; }));
    SettleGUI();
    SettleGUI();
    EXPECT_FALSE(page->GetModified());
    const int tab = fControl->GetActivePageIndex();
    EXPECT_EQ(form.Tabs()->tabText(tab), QStringLiteral("jingles"));
}

} // namespace
