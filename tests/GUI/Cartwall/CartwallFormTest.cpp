/*
 * Tests the cartwall window, its toolbar and its tab bar. The window tests act through the form's
 * methods, its toolbar handler, menus, tabs and messages, or change the control behind it. They
 * then check the control's pages, active index, mode and options against the tabs, buttons and
 * grid, and wait where the window follows later. A form subclass answers the dialogs from prepared
 * values, so no modal box has to be clicked. The painting test reads pixels from a grabbed image,
 * first with the default look and then with a skin file.
 */
#include "GUI/Cartwall/CartwallForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/FileTools.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Cartwall/CartwallGUITestSupport.h"
#include "GUI/Cartwall/CartwallPageForm.h"
#include "GUI/Cartwall/CartwallTabBar.h"
#include "Cartwall/CartwallEnumerationTables.h"
#include "GUI/Cartwall/CartwallToolbar.h"
#include "Playlist/Items/CartwallPagePlaylistItem.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QAction>
#include <QHoverEvent>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// Replaces the window's dialogs. Answers is used up from the front, one for each question, and
// once it is empty the question's default button is returned. Questions records the text in both
// cases, so a test can also show that nothing more was asked.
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
        // Notes the offered names and picks index 1, the second one, so a real choice can be told
        // from a fallback to the first entry.
        FavoriteNames = iNames;
        return 1;
    }
};

class CartwallFormTest : public CartwallGUITestBase
{
protected:
    void TearDown() override
    {
        // The window works on the base fixture's control and instance, so it is destroyed before
        // the base tears down.
        fForm.reset();
        CartwallGUITestBase::TearDown();
    }

    TTestCartwallForm& MakeForm()
    {
        // The window is built over the control as it stands, so whatever it should find at the
        // start is set before this call. On a second call the old window lives until the new one
        // is complete, unless the test resets fForm first.
        fForm = std::make_unique<TTestCartwallForm>(nullptr, true, TRef<ICartwallControl>(fControl.Get()), nullptr,
                                                    &fInstance);
        fForm->resize(600, 400);
        return *fForm;
    }

    QAction* Action(QMenu* iMenu, const QString& iText) const
    {
        // Searches the given menu itself, not its submenus, and gives null if no text matches
        // exactly. Hidden entries are found as well, which lets a test ask whether an entry is
        // visible.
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
        // The page was added just to be saved. Deleting by the last index relies on AddPage having
        // put it at the end, and leaves the caller with the pages it had before.
        fControl->DeletePage(fControl->GetPages()->GetCount() - 1);
        return file;
    }

    std::unique_ptr<TTestCartwallForm> fForm;
};

TEST_F(CartwallFormTest, WithoutAnActivePageThereIsNoGridAndNoPageCommands)
{
    MakeControl(3, 1);
    // MakeControl leaves one page, so this empties the list and the active index falls to -1.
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
    // The new page reaches the window later than the click, so the grid is waited for before the
    // buttons and the menu are checked again.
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
    // A QTabBar makes a tab current as soon as it has one, so its current index cannot say that no
    // page is chosen. SelectedIndex carries that, with -1 for none.
    EXPECT_EQ(form.Tabs()->SelectedIndex(), -1);
    EXPECT_FALSE(form.Tabs()->IsTabShownSelected(0));
    EXPECT_FALSE(form.Tabs()->IsTabShownSelected(1));
    EXPECT_EQ(form.PageForm(), nullptr);

    // Qt's current tab is one too, but no choice yet: clicking it is.
    const int current = form.Tabs()->currentIndex();
    // Choosing the tab that is already current emits no change signal in Qt, so it is the click
    // signal that has to set the active page.
    emit form.Tabs()->tabBarClicked(current);
    ASSERT_TRUE(WaitForGUI([&] { return fControl->GetActivePageIndex() == current; }));
    ASSERT_TRUE(WaitForGUI([&] { return form.Tabs()->IsTabShownSelected(current); }));
    EXPECT_EQ(form.Tabs()->SelectedIndex(), current);
    EXPECT_NE(form.PageForm(), nullptr);

    // The way back: with the active page taken away again, the tab must lose its selected look
    // although Qt still has a current tab.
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
    // The page is modified but has neither caption nor file, so its tab stays without a star.
    // Settling first lets a late update arrive before the text is compared.
    SettleGUI();
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("(Untitled)"));
    Page().SetCaption(QStringLiteral("News"));
    ASSERT_TRUE(WaitForGUI([&] { return form.Tabs()->tabText(0) == QStringLiteral("*News"); }))
        << form.Tabs()->tabText(0).toStdString();
    // With the caption gone, the file name without its extension takes its place, and saving ends
    // the modified state: jingles.kcp reads "jingles", with no star.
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
    // Adding a cart marks the page as modified. Left like that, it could bring up the save
    // question too once coSaveConfirmation is on, while the check below expects the close question
    // alone.
    Page().SetModified(false);
    TTestCartwallForm& form = MakeForm();
    PlayerOf(item.Get())->Play();
    // Image 1 marks the tab of a page with a playing cart, 0 an idle one. Waiting for it also
    // tells that the window has taken in the player's state.
    ASSERT_TRUE(WaitForGUI([&] { return form.TabImage(0) == 1; }));
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbClosePage));
    // Refused without a question: the list compared further down holds just the one asked after
    // the cart has stopped.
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
    // SaveConfirmation answers whether the caller may go on: false for Cancel, true for No. With
    // Yes the page is saved first, here to the file that ChooseSavePageFile returns, and ClosePage
    // then completes.
    form.Answers = {QMessageBox::Cancel};
    EXPECT_FALSE(form.SaveConfirmation());
    EXPECT_EQ(form.Questions.value(0), QStringLiteral("Cartwall page has been modified. Save it?"));
    form.SaveFile = Path(QStringLiteral("saved.kcp"));
    form.Answers = {QMessageBox::Yes};
    EXPECT_TRUE(form.ClosePage(0));
    EXPECT_TRUE(QFileInfo(form.SaveFile).isFile());

    // A page with a file names it.
    fControl->AddPage(true)->LoadFromFile(form.SaveFile);
    // Set by hand so that the question comes up for a page that has just been loaded.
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
    // The first call adds the page at index 1 and activates it. After the switch back to page 0,
    // the second call has to recognise the file: the count stays at 2 and the active index returns
    // to 1.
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
    // The number is padded to two digits, so i = 3 gives page03 and the order by name equals the
    // order by number. The checks on index 0 and 1 depend on that.
    for (int i = 0; i < 20; ++i)
        QFile::copy(SavedPage(QStringLiteral("page%1").arg(i, 2, 10, QLatin1Char('0'))),
                    folder + QStringLiteral("/page%1.kcp").arg(i, 2, 10, QLatin1Char('0')));
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Cartwall Favorites"), QStringLiteral("Item0"), folder);
    TTestCartwallForm& form = MakeForm();
    // The window finds the files through the folder written to the settings before it was made.
    // Twenty are more than the dropdown takes by default, so its menu stays empty and the click
    // goes to ChooseFavorite, whose answer 1 opens page01.
    EXPECT_EQ(form.Favorites().size(), 20);
    EXPECT_TRUE(form.Toolbar().IsShown(ctbFavorites));
    EXPECT_TRUE(form.FavoritesMenu()->actions().isEmpty());
    form.HandleToolbarButtonClick(ctbFavorites, {});
    ASSERT_EQ(form.FavoriteNames.size(), 20);
    EXPECT_EQ(form.FavoriteNames.value(1), QStringLiteral("page01"));
    EXPECT_EQ(fControl->GetActivePage()->GetFilename(), folder + QStringLiteral("/page01.kcp"));

    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Cartwall"), QStringLiteral("FavoritesMaxDropdown"),
                         QStringLiteral("25"));
    // A limit of 25 has room for the 20 files. The old window is destroyed and a new one is made,
    // so that it starts with the changed setting and lists them in the menu.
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
    // One page from the start, one opened from the page item and one new page for the loose files
    // make 3. The two files share the new page although the page item lies between them in the
    // list, and that page comes last and ends up active.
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
    // A click on the button of the current mode goes off air; a click on the other button goes
    // straight to its own mode, so PFL to on air takes one click.
    const TRow rows[] = {
        {ctbOnAir, oamOnAir, oamOffAir}, {ctbOnAir, oamOffAir, oamOnAir}, {ctbOnAir, oamPFL, oamOnAir},
        {ctbPFL, oamPFL, oamOffAir},     {ctbPFL, oamOnAir, oamPFL},      {ctbPFL, oamOffAir, oamPFL},
    };
    for (const TRow& row : rows) {
        fControl->SetOnAirMode(row.From);
        // The handler changes the mode before it returns, so the result is read without a wait.
        form.HandleToolbarButtonClick(row.Button, {});
        EXPECT_EQ(fControl->GetOnAirMode(), row.To) << int(row.Button) << " " << int(row.From);
    }
    fControl->SetOnAirMode(oamVT);
    ASSERT_TRUE(WaitForGUI([&] { return form.Toolbar().GetCaption(ctbOnAir) == QStringLiteral("VT"); }));
    EXPECT_TRUE(form.Toolbar().GetActive(ctbOnAir));
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbOnAir));
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbPFL));
    // This call bypasses the disabled button, so the handler itself has to leave VT alone.
    form.HandleToolbarButtonClick(ctbOnAir, {});
    EXPECT_EQ(fControl->GetOnAirMode(), oamVT);
    // This call takes the control out of VT, after which the caption goes back from VT to ON and
    // the PFL button becomes the active one.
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
    // The number is fixed here, so a change to the entries of the options menu has to be matched
    // in this line.
    ASSERT_EQ(options->actions().size(), 21);
    QAction* grid = Action(options, QStringLiteral("Always show grid"));
    ASSERT_TRUE(grid);
    EXPECT_FALSE(grid->isChecked());
    EXPECT_TRUE(Action(options, QStringLiteral("Show artist"))->isChecked());
    grid->trigger();
    // The whole set is compared: triggering the entry adds coAlwaysShowGrid and must not drop
    // coOnAirButton and coPFLButton on the way.
    EXPECT_EQ(fControl->GetOptions(), (TCartwallOptions{coOnAirButton, coPFLButton, coShowArtist, coAlwaysShowGrid}));

    QMenu* numbering = Action(form.ContextMenu(), QStringLiteral("Numbering"))->menu();
    ASSERT_EQ(numbering->actions().size(), 5);
    // Picked by position, so the order of the entries is part of what is tested: index 3 has to
    // set cnTopToBottom. The menu is then asked for again to see the check mark there.
    numbering->actions()[3]->trigger();
    EXPECT_EQ(fControl->GetNumbering(), cnTopToBottom);
    EXPECT_TRUE(Action(form.ContextMenu(), QStringLiteral("Numbering"))->menu()->actions()[3]->isChecked());
}

TEST_F(CartwallFormTest, ShowAndHideCommandsAndTheirMessages)
{
    MakeControl(3, 1);
    TTestCartwallForm& form = MakeForm();
    const auto execute = [&](const QString& iCommand) {
        // The command goes straight to the form's handler and has taken effect when the call
        // returns, so the visibility can be read at once.
        form.Process(TMessageRec::Create(0, MSG_EXECUTE, {iCommand}, {}));
    };
    execute(QStringLiteral("CARTWALL SHOW"));
    EXPECT_TRUE(form.isVisible());
    // SHOW/HIDE reverses the current state, so two in a row lead from visible to hidden and back.
    execute(QStringLiteral("CARTWALL SHOW/HIDE"));
    EXPECT_FALSE(form.isVisible());
    execute(QStringLiteral("CARTWALL SHOW/HIDE"));
    EXPECT_TRUE(form.isVisible());
    // Commands are matched with their case, so the lower-case line leaves the window visible and
    // just the next one hides it.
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
    // Design mode has to reach the grid that is on show now, and a grid made for a page that is
    // added later has to take it over too.
    form.HandleToolbarButtonClick(ctbDesignMode, {});
    EXPECT_TRUE(form.GetDesignMode());
    EXPECT_TRUE(first->GetDesignMode());
    EXPECT_TRUE(form.Toolbar().IsShown(ctbColor));
    // Design mode brings the colour button into view, but it stays disabled here, where the page
    // has no carts.
    EXPECT_FALSE(form.Toolbar().GetEnabled(ctbColor));
    fControl->AddPage(true);
    // The grid is asked for anew because the window may have replaced it, so the first pointer is
    // not used after the page change. Comparing its page with the active one tells when the change
    // is complete.
    ASSERT_TRUE(WaitForGUI([&] { return form.PageForm() && form.PageForm()->Page() == fControl->GetActivePage().Get(); }));
    EXPECT_TRUE(form.PageForm()->GetDesignMode());
    // The active page has to follow the tab at once, while the grid is given time.
    form.Tabs()->setCurrentIndex(0);
    EXPECT_EQ(fControl->GetActivePageIndex(), 0);
    ASSERT_TRUE(WaitForGUI([&] { return form.PageForm() && form.PageForm()->Page() == fControl->GetActivePage().Get(); }));
    // Page after page, the grid sits below the tabs.
    SettleGUI();
    // Both points are mapped into the window's coordinates, so widgets with different parents can
    // be compared: the top of the grid may not lie above the lower edge of the tabs.
    EXPECT_GE(form.PageForm()->mapTo(&form, QPoint(0, 0)).y(),
              form.Tabs()->mapTo(&form, QPoint(0, form.Tabs()->height())).y());
    form.ResizeVertically();
    EXPECT_EQ(form.height(), 96 + 63 + form.Tabs()->font().pointSize());
}

// ---- the toolbar ----

TEST(CartwallToolbarTest, TheSkinHidesButtonsTheWindowCannotShowAgain)
{
    // The toolbar tests run without the fixture, so they register the tables themselves, before
    // the toolbar is built.
    RegisterCartwallEnumerationTables();
    QWidget panel;
    TCartwallToolbar toolbar(&panel, nullptr);
    EXPECT_TRUE(toolbar.IsShown(ctbNext));
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>(
        QStringList{QStringLiteral("NextButtonVisible=off"), QStringLiteral("MenuButtonCaption=Go")});
    // The skin's "off" outranks the window: SetVisible(true) does not bring the button back.
    // Loading the default skin lifts that, and the button is shown again without another
    // SetVisible.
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
    // A button with a menu belongs to that menu, so this click is not reported; the next button
    // has none and is. The list therefore ends with one entry.
    toolbar.Click(ctbMenu);
    toolbar.Click(ctbNext);
    // Closes the menu in case the click has left it open, before the locals are destroyed.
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
    // Takes the stored length out of the file, so the cart starts without one and loading has to
    // set it. That late write must not count as a change to the page.
    text.remove(QRegularExpression(QStringLiteral("<Duration>[^<]*</Duration>")));
    WriteFileBytes(file, text.toUtf8());
    form.OpenPage(file);
    ASSERT_EQ(fControl->GetActivePage()->GetFilename(), file);
    const TRef<ICartwallPageControl> page = fControl->GetActivePage();
    ASSERT_EQ(page->GetItems()->GetCount(), 1);
    // The check on the modified flag means something just after the length has been learned, so
    // this waits for it. Settling twice then gives the messages that follow from the load time to
    // arrive.
    ASSERT_TRUE(WaitForGUI([&] { return QueryForced<IAudioCartwallItem>(page->GetItems()->GetItem(0))->GetPlaylistItem()->GetDuration() > 0.0; }));
    SettleGUI();
    SettleGUI();
    EXPECT_FALSE(page->GetModified());
    const int tab = fControl->GetActivePageIndex();
    EXPECT_EQ(form.Tabs()->tabText(tab), QStringLiteral("jingles"));
}

// What the window finds of the core GUI module: only its skin manager.
class TSkinOnlyGUIModule final : public TModule, public virtual ICoreGUIModule
{
public:
    // The module holds a reference to the skin manager and so keeps it alive as long as the module
    // itself exists.
    TSkinOnlyGUIModule(IInstanceData* iInstance, TRef<ISkinManager> iSkins)
        : TModule(iInstance), fSkins(std::move(iSkins))
    {
    }
    // The remaining getters return empty references or default colours, and the setter ignores its
    // values.
    TRef<IPeakDataService> GetPeakDataService() const override { return {}; }
    TRef<IAlbumArtService> GetAlbumArtService() const override { return {}; }
    TRef<ISkinManager> GetSkinManager() const override { return fSkins; }
    TPlaylistItemTypeColorArray GetItemTypeColors() const override { return {}; }
    void SetItemTypeColors(const TPlaylistItemTypeColorArray&) override {}

private:
    // Private, so the module cannot be put on the stack or deleted from outside the class; its
    // life is left to its references.
    ~TSkinOnlyGUIModule() override = default;
    TRef<ISkinManager> fSkins;
};

// The colours one tab was painted in, read from a grab of the bar: the
// outline at its left edge, the border inside it, the tab beside that and
// the bottom line below it; whether the text colour shows inside the tab
// (below the borders of a lowered tab).
struct TPaintedTab
{
    QColor Outline;
    QColor Border;
    QColor Fill;
    QColor Bottom;
    bool TextShown = false;
};

TPaintedTab PaintedTab(TCartwallTabBar& iBar, int iIndex, const QColor& iText)
{
    const QImage image = iBar.grab().toImage();
    const QRect tab = iBar.tabRect(iIndex);
    // Half-way down the tab, its left edge is crossed from outside to inside: outline at left,
    // border at left + 1, fill at left + 3. The bottom colour comes from the last row of the bar,
    // where an inactive tab has a line and the active one shows its fill.
    const int y = tab.center().y();
    TPaintedTab painted{image.pixelColor(tab.left(), y), image.pixelColor(tab.left() + 1, y),
                        image.pixelColor(tab.left() + 3, y), image.pixelColor(tab.left() + 3, iBar.height() - 1)};
    // Glyphs are smoothed: a pixel close to the text colour will do.
    const auto near = [&iText](const QColor& iPixel) {
        // The distance is summed over the three channels. Against black, (30, 30, 30) gives 90 and
        // counts as text, while (40, 40, 40) gives 120 and does not. Text and fill colours in a
        // test must therefore differ by at least 100, or the fill itself would pass for text.
        return std::abs(iPixel.red() - iText.red()) + std::abs(iPixel.green() - iText.green()) +
                   std::abs(iPixel.blue() - iText.blue()) < 100;
    };
    // The scan stays inside the borders, because the default look has black borders and black
    // text, and a border pixel would be taken for a glyph. Both loops end at the first hit.
    for (int x = tab.left() + 3; x < tab.right() - 2 && !painted.TextShown; ++x)
        for (int row = tab.top() + 5; row < tab.bottom() - 1 && !painted.TextShown; ++row)
            painted.TextShown = near(image.pixelColor(x, row));
    return painted;
}

// The bar once the window shows its three tabs with the first active,
// served for up to 30 s.
bool ShowsThreeTabsFirstActive(TCartwallTabBar& iBar)
{
    QElapsedTimer timer;
    timer.start();
    // The state is tested before the clock, so a bar that is ready returns at once. Events are
    // served in short slices because the window follows the control through them, and false lets
    // the caller's ASSERT_TRUE end the test.
    while (iBar.count() != 3 || iBar.SelectedIndex() != 0) {
        if (timer.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void Hover(TCartwallTabBar& iBar, QEvent::Type iType, const QPoint& iPosition)
{
    // Built by hand, so no real mouse pointer is needed, and sent directly, so the hot tab can be
    // read after the call. The old position (-1, -1) lies outside the bar.
    QHoverEvent event(iType, iPosition, iBar.mapToGlobal(iPosition), QPointF(-1, -1));
    QCoreApplication::sendEvent(&iBar, &event);
}

TEST_F(CartwallFormTest, TheTabsPaintTheSkinsColoursPerStateAndASkinWithoutThemKeepsTheDefaultLook)
{
    MakeControl(3, 1);
    fControl->AddPage(false);
    fControl->AddPage(false);
    // Three tabs with the first active leave one for each look: tab 0 active, tab 1 to be hovered,
    // tab 2 inactive.
    fControl->SetActivePageIndex(0);
    {
        // No tab keys: the light mode's colours.
        TTestCartwallForm& form = MakeForm();
        form.show();
        TCartwallTabBar& bar = *form.Tabs();
        ASSERT_TRUE(ShowsThreeTabsFirstActive(bar));
        const QColor white(Qt::white);
        const QColor black(Qt::black);
        const QColor gray(0x80, 0x80, 0x80);
        const TPaintedTab active = PaintedTab(bar, 0, black);
        EXPECT_EQ(active.Fill, white);
        EXPECT_EQ(active.Border, black);
        EXPECT_EQ(active.Outline, gray);
        EXPECT_EQ(active.Bottom, white) << "open below the active tab";
        EXPECT_TRUE(active.TextShown);
        const TPaintedTab inactive = PaintedTab(bar, 1, black);
        EXPECT_EQ(inactive.Fill, white);
        EXPECT_EQ(inactive.Border, black);
        EXPECT_EQ(inactive.Outline, gray);
        EXPECT_EQ(inactive.Bottom, gray);
        const QImage image = bar.grab().toImage();
        // This point lies near the right end of the bar, beyond the three tabs, so it shows the
        // bar's own background.
        EXPECT_EQ(image.pixelColor(bar.width() - 2, 1),
                  TColorToQColor(ResolveSystemColor(clSystemColor | syscolBtnFace, smLight)))
            << "the strip beside the tabs";
        // The first window goes before the skin file and the modules are set up, so the second one
        // is built with both in place.
        fForm.reset();
    }

    QDir().mkpath(fInstance.GetConfigFolder());
    // No colour is used twice, so a mixed-up key shows as a wrong pixel. Active is red, hot green
    // and inactive blue, with the fill at full strength, the border at half and the outline at a
    // quarter; the texts are yellow, cyan and magenta.
    WriteFileBytes(QDir(fInstance.GetConfigFolder()).filePath(QStringLiteral("skin.ini")),
                   "[Cartwall]\nTabHeight=40\n"
                   "TabColorTabActive=#FF0000\nTabColorTabHot=#00FF00\nTabColorTabInActive=#0000FF\n"
                   "TabColorTxtActive=#FFFF00\nTabColorTxtHot=#00FFFF\nTabColorTxtInActive=#FF00FF\n"
                   "TabColorBrdActive=#800000\nTabColorBrdHot=#008000\nTabColorBrdInActive=#000080\n"
                   "TabColorBrdBottom=#808000\nTabColorBackground=#008080\n"
                   "TabColorOutActive=#400000\nTabColorOutHot=#004000\nTabColorOutInActive=#000040\n");
    const TRef<TSkinManager> skins = MakeInstanceObject<TSkinManager>(&fInstance);
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(MakeInstanceObject<TSkinOnlyGUIModule>(&fInstance, TRef<ISkinManager>(skins.Get())).Get());
    // The window reaches the skin manager by way of the instance's modules, so the list has to be
    // in place before MakeForm.
    fInstance.SetModules(modules.Get());
    TTestCartwallForm& form = MakeForm();
    form.show();
    TCartwallTabBar& bar = *form.Tabs();
    ASSERT_TRUE(ShowsThreeTabsFirstActive(bar));
    EXPECT_EQ(bar.height(), 40);
    EXPECT_EQ(bar.tabRect(2).height(), 40) << "the tabs fill the fixed height";
    // Makes tab 1 the hot one for the table below.
    Hover(bar, QEvent::HoverEnter, bar.tabRect(1).center());
    EXPECT_EQ(bar.HotIndex(), 1);

    struct TCase
    {
        const char* State;
        int Index;
        QColor Fill, Text, Border, Outline, Bottom;
    };
    // The active tab repeats its fill at the bottom, as no line closes it off; the hot and the
    // inactive tab share the bottom line's #808000.
    const TCase cases[] = {
        {"active", 0, QColor(0xFF, 0, 0), QColor(0xFF, 0xFF, 0), QColor(0x80, 0, 0), QColor(0x40, 0, 0),
         QColor(0xFF, 0, 0)},
        {"hot", 1, QColor(0, 0xFF, 0), QColor(0, 0xFF, 0xFF), QColor(0, 0x80, 0), QColor(0, 0x40, 0),
         QColor(0x80, 0x80, 0)},
        {"inactive", 2, QColor(0, 0, 0xFF), QColor(0xFF, 0, 0xFF), QColor(0, 0, 0x80), QColor(0, 0, 0x40),
         QColor(0x80, 0x80, 0)},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.State);
        const TPaintedTab painted = PaintedTab(bar, row.Index, row.Text);
        EXPECT_EQ(painted.Fill, row.Fill);
        EXPECT_EQ(painted.Border, row.Border);
        EXPECT_EQ(painted.Outline, row.Outline);
        EXPECT_EQ(painted.Bottom, row.Bottom);
        EXPECT_TRUE(painted.TextShown);
    }
    EXPECT_EQ(bar.grab().toImage().pixelColor(bar.width() - 2, 1), QColor(0, 0x80, 0x80)) << "the background";

    // The mouse moves on to the inactive tab, then leaves the bar.
    Hover(bar, QEvent::HoverMove, bar.tabRect(2).center());
    // Each call grabs the bar anew. The hot look has to move with the mouse: tab 1 is back to the
    // inactive blue and tab 2 has turned green. After the mouse leaves, tab 2 is blue again as
    // well.
    EXPECT_EQ(PaintedTab(bar, 1, QColor(0xFF, 0, 0xFF)).Fill, QColor(0, 0, 0xFF));
    EXPECT_EQ(PaintedTab(bar, 2, QColor(0, 0xFF, 0xFF)).Fill, QColor(0, 0xFF, 0));
    Hover(bar, QEvent::HoverLeave, QPoint(-1, -1));
    EXPECT_EQ(bar.HotIndex(), -1);
    EXPECT_EQ(PaintedTab(bar, 2, QColor(0xFF, 0, 0xFF)).Fill, QColor(0, 0, 0xFF));
    // The window goes first, while the modules it was built with are still set; then the instance
    // lets go of the module list before the base fixture tears down.
    fForm.reset();
    fInstance.SetModules(nullptr);
}

} // namespace
