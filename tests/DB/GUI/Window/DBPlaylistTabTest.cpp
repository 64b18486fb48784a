// The database window's Playlist tab on a SQLite library: the hour
// navigation (the day boundary, the current hour's button, a cancelled
// guard), the sub-playlist tabs, the attribute line and its editing, items
// inserted and saved, the voice track written into the hour, and the grid
// of the tab (foreign and customised items, drops into containers, the
// mix-editor modes by focus, header clicks, attribute and marker cells).

#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DBTextPlaylistTreeView.h"
#include "DB/GUI/Window/DBPlaylistPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/GUI/Window/DBImportFilesForm.h"
#include "DB/GUI/Window/DBMainFormDialogs.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/Support/TestDatabases.h"
#include "DB/Support/TestItemLibrary.h"
#include "DB/GUI/Forms/Playlists/PlaylistTestAccess.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileTools.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/KestrovaGUITypes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The folder's playlist facade, with the window's sub-playlists, options and
// playlist attributes set by the test.
class TTabTestAccess final : public TPlaylistTestAccess
{
    // Pairs with the KV_DEFINE_CLASS line below, which supplies the class information declared
    // here.
    KV_CLASS(TTabTestAccess, TPlaylistTestAccess)

public:
    using TPlaylistTestAccess::TPlaylistTestAccess;

    TDBSubPlaylistInfoArray GetSubPlaylists() override { return SubPlaylists; }
    TDBOptions GetOptions() override { return Options; }
    TRef<IStandardAttributeList> GetPlaylistStandardAttributes() override { return PlaylistAttributes; }

    // Public so that tests can change what the library reports. Options, for example, is switched
    // on while a page is already open, and the next recording goes by it.
    TDBOptions Options;
    // One entry is the case in which the page hides its sub-playlist tabs; tests that need the
    // tabs replace the list before they open a page.
    TDBSubPlaylistInfoArray SubPlaylists{{QStringLiteral("Main"), 3600}};
    TRef<IStandardAttributeList> PlaylistAttributes;

protected:
    ~TTabTestAccess() override = default;
};

} // namespace

// TPlaylistTestAccess is not a member of the unnamed namespace, so that namespace is closed before
// these definitions and opened again after them.
KV_DEFINE_CLASS(TPlaylistTestAccess, [](TClassInfoBuilder<TPlaylistTestAccess>&) {})
KV_DEFINE_CLASS(TTabTestAccess, [](TClassInfoBuilder<TTabTestAccess>&) {})

namespace {

// The grid with its hooks reachable.
class TExposedGrid final : public TDBMainTextPlaylistTreeView
{
public:
    using TDBMainTextPlaylistTreeView::TDBMainTextPlaylistTreeView;
    using TDBMainTextPlaylistTreeView::DoItemEdited;
    using TDBMainTextPlaylistTreeView::InsertDroppedItems;
    using TDBMainTextPlaylistTreeView::Model;
    using TDBMainTextPlaylistTreeView::PopupMenuPopup;
};

// Reads the top level only: a container contributes its own title, not those of the items inside
// it.
QStringList Titles(IPlaylist* iPlaylist)
{
    QStringList titles;
    for (int index = 0; index < iPlaylist->GetCount(); ++index)
        titles << iPlaylist->GetItem(index)->GetTitle();
    return titles;
}

// 5 March 2024 as users type it: numbers in the order of the locale's short date.
QString TypedDate()
{
    // Lower case makes the month's "M" findable as "m". Each field is paired with its position in
    // the format and the pairs are sorted by it: "dd/MM/yyyy" has d, m, y at 0, 3, 6 and gives
    // 05/03/2024, while "M/d/yy" has m, d, y at 0, 2, 4 and gives 03/05/2024.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat).toLower();
    QList<QPair<qsizetype, QString>> fields = {{format.indexOf(u'd'), QStringLiteral("05")},
                                               {format.indexOf(u'm'), QStringLiteral("03")},
                                               {format.indexOf(u'y'), QStringLiteral("2024")}};
    std::sort(fields.begin(), fields.end());
    return fields[0].second + u'/' + fields[1].second + u'/' + fields[2].second;
}

template <class F>
bool WaitFor(F iCondition)
{
    // Runs the event loop until the condition holds, because playlist changes reach the page as
    // messages and not within the call that made them. A condition that already holds returns
    // without handling any event; after 30 seconds the answer is false, so a lost message fails
    // the test instead of hanging it.
    QElapsedTimer timer;
    timer.start();
    while (!iCondition()) {
        if (timer.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// A library on one engine with the tab's access facade.
class TTabFixture
{
protected:
    explicit TTabFixture(TSQLEngine iEngine)
        : fLibrary(iEngine)
    {
        // The enumeration tables and the dbid value are in place before NewAccess opens the first
        // facade on this database.
        RegisterDatabaseEnumerationTables();
        RegisterGUIEnumerationTables();
        fLibrary.Database().SetConfigValue(QStringLiteral("dbid"), QStringLiteral("lib1"));
        fAccess = NewAccess();
    }

    // Gives a further opened facade on the same database. Tests store and read back through one of
    // these instead of fAccess, so what they compare comes from the database and not from anything
    // the page's own facade may hold.
    TRef<TTabTestAccess> NewAccess()
    {
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        TDBAccessConfig config;
        config.DatabaseCaption = QStringLiteral("Library");
        config.DefaultStation = QStringLiteral("1");
        const TRef<TTabTestAccess> access = MakeInstanceObject<TTabTestAccess>(
            &Instance(), false, settings, fLibrary.Database().ConnectionString(), config);
        access->Open();
        return access;
    }
    TFakeInstanceData& Instance() { return fLibrary.Environment().Instance(); }

    TRef<IPlaylistItem> Titled(const QString& iTitle, const char* iClass = "Break")
    {
        // The class defaults to a break, which needs no file; tests that call AsFile on the result
        // ask for "File".
        const TRef<IPlaylistItem> item = fLibrary.NewItem(iClass);
        item->SetTitle(iTitle);
        return item;
    }
    TRef<IPlaylist> PlaylistOf(const QStringList& iTitles)
    {
        const TRef<IPlaylist> playlist = Instance().GetFactory()->CreatePlaylist();
        for (const QString& title : iTitles)
            playlist->Add(Titled(title).Get());
        return playlist;
    }
    void StoreHour(TDateTime iSlot, const QStringList& iTitles)
    {
        // Writes sub-playlist 0 of station 1, the one a page opened by OpenPage is expected to
        // show first.
        NewAccess()->SavePlaylist(QStringLiteral("1"), iSlot, 0, PlaylistOf(iTitles).Get());
    }
    std::unique_ptr<TDBPlaylistPage> OpenPage()
    {
        auto page = std::make_unique<TDBPlaylistPage>(nullptr, &Instance(), fAccess.Get(), QStringLiteral("1"));
        // Editor errors are collected instead of shown, so a test can check that there were none.
        // The handler refers to the fixture, so the page must be gone before the fixture is; tests
        // hold it in a local variable.
        page->Editor().OnError = [this](const QString& iText) { fErrors << iText; };
        return page;
    }
    static int CheckedHour(const TDBPlaylistPage& iPage)
    {
        // Gives the first button that is down, or -1 when none is.
        for (int hour = 0; hour < 24; ++hour)
            if (iPage.HourButton(hour)->isChecked())
                return hour;
        return -1;
    }

    // Declared before fAccess, so the library is built first and destroyed last, and the facade
    // does not outlive the database it is open on.
    TTestItemLibrary fLibrary;
    TRef<TTabTestAccess> fAccess;
    QStringList fErrors;
    // Two neighbouring hours on either side of midnight, 5 March 23:00 and 6 March 0:00, so a step
    // from one to the other has to change the day as well.
    const TDateTime fLate = TDateTime::Encode(TDateTimeParts{2024, 3, 5, 23, 0, 0, 0});
    const TDateTime fMidnight = TDateTime::Encode(TDateTimeParts{2024, 3, 6, 0, 0, 0, 0});
};

// Fixed to SQLite, so its tests run once and need no engine parameter. The grid's fixture builds
// on it too.
class DBPlaylistTabTest : public ::testing::Test, public TTabFixture
{
protected:
    DBPlaylistTabTest()
        : TTabFixture(seSQLite)
    {
    }
};

// The navigation and display over the library engines the program serves.
class DBPlaylistTabEnginesTest : public ::testing::TestWithParam<TTestEngine>, public TTabFixture
{
protected:
    DBPlaylistTabEnginesTest()
        : TTabFixture(GetParam().Engine)
    {
    }
};

} // namespace

TEST_P(DBPlaylistTabEnginesTest, NextAtElevenLoadsMidnightOfTheNextDayAndTheShownHourDoesNotReload)
{
    StoreHour(fLate, {QStringLiteral("Late news")});
    StoreHour(fMidnight, {QStringLiteral("Midnight jingle"), QStringLiteral("Night music")});
    const auto page = OpenPage();
    page->ShowHour(fLate);
    EXPECT_EQ(Titles(page->Editor().Content()), QStringList{"Late news"});
    EXPECT_EQ(CheckedHour(*page), 23);

    // From 23:00 on the 5th the step must carry into the date. The slot, the date picker, the
    // combo box and the hour buttons each show the position in their own way, so each is checked.
    page->Action(QStringLiteral("acPlaylistNext"))->trigger();
    EXPECT_EQ(page->Editor().Slot(), fMidnight);
    EXPECT_EQ(Titles(page->Editor().Content()), (QStringList{"Midnight jingle", "Night music"}));
    EXPECT_EQ(page->DatePicker()->date(), QDate(2024, 3, 6));
    EXPECT_EQ(page->HourCombo()->currentIndex(), 0);
    EXPECT_EQ(CheckedHour(*page), 0);

    // The button of the hour shown asks nothing of the library.
    const int loads = fAccess->Reads;
    // The read counter shows whether the library was asked: clicking the hour already shown leaves
    // it alone, and hour 5 raises it by exactly one.
    page->HourButton(0)->click();
    EXPECT_EQ(fAccess->Reads, loads);
    page->HourButton(5)->click();
    EXPECT_EQ(fAccess->Reads, loads + 1);
    EXPECT_EQ(page->Editor().Slot(), TDateTime::Encode(TDateTimeParts{2024, 3, 6, 5, 0, 0, 0}));

    // Two steps back from 5:00 end at 3:00.
    page->Action(QStringLiteral("acPlaylistPrevious"))->trigger();
    page->Action(QStringLiteral("acPlaylistPrevious"))->trigger();
    EXPECT_EQ(page->Editor().Slot(), TDateTime::Encode(TDateTimeParts{2024, 3, 6, 3, 0, 0, 0}));
    // The hour picked in the combo box, on the picker's day.
    page->HourCombo()->setCurrentIndex(17);
    // activated is sent for a user's choice only, not by setCurrentIndex, so the test sends it
    // itself.
    emit page->HourCombo()->activated(17);
    EXPECT_EQ(page->Editor().Slot(), TDateTime::Encode(TDateTimeParts{2024, 3, 6, 17, 0, 0, 0}));
    EXPECT_EQ(CheckedHour(*page), 17);
    // "Now" is the hour the clock is in (read on both sides of the click).
    const TDateTime before = TDBPlaylistEditor::SnapToHour(TDateTime(TDateTime::Now().Value() - 1.0 / 48));
    page->NowButton()->click();
    const TDateTime after = TDBPlaylistEditor::SnapToHour(TDateTime(TDateTime::Now().Value() - 1.0 / 48));
    // Either value will do, because the clock may pass a full hour between the two readings.
    EXPECT_TRUE(page->Editor().Slot() == before || page->Editor().Slot() == after);
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
}

TEST_P(DBPlaylistTabEnginesTest, ACancelledGuardKeepsThePreviousHourButtonDownAndTheEdit)
{
    StoreHour(fLate, {QStringLiteral("Late news")});
    const auto page = OpenPage();
    page->ShowHour(fLate);
    // The edit reaches the page as the playlist's change message.
    page->Editor().Content()->GetItem(0)->SetTitle(QStringLiteral("Edited"));
    // Without this wait the guard would see an unchanged playlist, ask nothing, and let the page
    // move on.
    ASSERT_TRUE(WaitFor([&] { return page->Editor().Info().Changed(); }));

    int asked = 0;
    page->Editor().OnAskSave = [&] {
        ++asked;
        return TSaveQuestionAnswer::Cancel;
    };
    page->HourButton(7)->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page->Editor().Slot(), fLate);
    // The click itself would put button 7 down, so after Cancel the page has to give the checked
    // state back to 23.
    EXPECT_EQ(CheckedHour(*page), 23);
    EXPECT_FALSE(page->HourButton(7)->isChecked());
    EXPECT_EQ(Titles(page->Editor().Content()), QStringList{"Edited"});
    // Cancel is still the answer in force, so leaving the page is refused just as changing the
    // hour was.
    EXPECT_FALSE(page->CanLeave());

    // Yes saves before leaving; the stored hour has the edit.
    page->Editor().OnAskSave = [] { return TSaveQuestionAnswer::Yes; };
    page->HourButton(7)->click();
    EXPECT_EQ(CheckedHour(*page), 7);
    TPlaylistVersionInfo version;
    // Read through another facade, which shows that the edit reached the database and not only the
    // page.
    EXPECT_EQ(Titles(NewAccess()->GetPlaylist(fLate, QStringLiteral("1"), 0, version).Get()), QStringList{"Edited"});
}

TEST_F(DBPlaylistTabTest, AFailedLoadKeepsTheShownHourAndGoToReloadsAfterCancel)
{
    StoreHour(fLate, {QStringLiteral("Late news")});
    const auto page = OpenPage();
    page->ShowHour(fLate);
    // Makes loading fail with the text checked below. The failed click must leave the slot and the
    // checked button as they were and report the error on the page.
    fAccess->FailLoads = true;
    page->HourButton(9)->click();
    EXPECT_EQ(page->Editor().Slot(), fLate);
    EXPECT_EQ(CheckedHour(*page), 23);
    // The page is never shown in these tests, so isVisible would be false whatever the label's
    // state; isVisibleTo asks whether it would appear along with the page.
    EXPECT_TRUE(page->ErrorLabel()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->ErrorLabel()->text().contains(QStringLiteral("server gone")));
    fAccess->FailLoads = false;

    // "Go To..." runs the window's registered dialog; Cancel reloads the hour.
    RegisterDBMainFormDialog(dmdSelectPlaylist, [](TDBMainForm&) { return false; });
    // Serves as a scope guard that removes the registration at the end of the test, also when an
    // ASSERT returns early. The int has no use of its own: a unique_ptr skips its deleter when it
    // holds null, so it needs something to hold. Without the removal the dialog would stay
    // registered for tests that expect "Go To..." to be hidden.
    const std::unique_ptr<int, void (*)(int*)> unregister(new int(0), [](int* iValue) {
        RegisterDBMainFormDialog(dmdSelectPlaylist, nullptr);
        delete iValue;
    });
    QList<TDBMainFormDialog> run;
    bool choose = false;
    // Stands in for the window. With choose false it returns false and loads nothing, so the one
    // extra read counted below is the page's own reload. With choose true the slot is loaded from
    // within the dialog, as a user's choice would do.
    page->RunWindowDialog = [&](TDBMainFormDialog iDialog) {
        run << iDialog;
        return choose && page->LoadSlot(fMidnight, 0, true);
    };
    page->UpdateActions(dbulDJ);
    EXPECT_TRUE(page->Action(QStringLiteral("acPlaylistGoTo"))->isVisible());
    int loads = fAccess->Reads;
    page->Action(QStringLiteral("acPlaylistGoTo"))->trigger();
    EXPECT_EQ(fAccess->Reads, loads + 1);
    EXPECT_EQ(page->Editor().Slot(), fLate);
    choose = true;
    page->Action(QStringLiteral("acPlaylistGoTo"))->trigger();
    EXPECT_EQ(page->Editor().Slot(), fMidnight);
    EXPECT_EQ(run, (QList<TDBMainFormDialog>{dmdSelectPlaylist, dmdSelectPlaylist}));
}

TEST_P(DBPlaylistTabEnginesTest, SubPlaylistTabsShowOnlyWithSeveralAndFollowTheGuard)
{
    {
        // This page lives in its own block and is gone before the list of sub-playlists changes;
        // the tabs are then checked on a page opened with the new list.
        const auto page = OpenPage();
        EXPECT_FALSE(page->SubPlaylistTabs()->isVisibleTo(page.get()));
    }
    fAccess->SubPlaylists = {{QStringLiteral("Main"), 3600}, {QStringLiteral("Talk"), 600}};
    // Saved directly because StoreHour writes to sub-playlist 0 only. Different titles in the two
    // lists show which of them is on display.
    NewAccess()->SavePlaylist(QStringLiteral("1"), fLate, 1, PlaylistOf({QStringLiteral("Talk item")}).Get());
    StoreHour(fLate, {QStringLiteral("Main item")});
    const auto page = OpenPage();
    ASSERT_TRUE(page->SubPlaylistTabs()->isVisibleTo(page.get()));
    EXPECT_EQ(page->SubPlaylistTabs()->tabText(1), QStringLiteral("Talk"));
    page->ShowHour(fLate);
    ASSERT_TRUE(page->SubPlaylistSelected(1));
    EXPECT_EQ(Titles(page->Editor().Content()), QStringList{"Talk item"});
    EXPECT_EQ(page->SubPlaylistTabs()->currentIndex(), 1);

    // Set by hand so the guard has something to ask about, without an edit and the wait for its
    // message.
    page->Editor().Info().HashDiffers = true;
    page->Editor().OnAskSave = [] { return TSaveQuestionAnswer::Cancel; };
    // A click on the tab that the guard refuses leaves the shown tab current.
    page->SubPlaylistTabs()->setCurrentIndex(0);
    // setCurrentIndex has already moved the tab bar by the time the guard answers, so the page
    // must move it back to stay in step with the editor.
    EXPECT_EQ(page->SubPlaylistTabs()->currentIndex(), 1);
    EXPECT_EQ(page->Editor().SubPlaylist(), 1);
    // No drops the pending change and lets the switch go ahead.
    page->Editor().OnAskSave = [] { return TSaveQuestionAnswer::No; };
    page->SubPlaylistTabs()->setCurrentIndex(0);
    EXPECT_EQ(Titles(page->Editor().Content()), QStringList{"Main item"});
}

TEST_P(DBPlaylistTabEnginesTest, TheAttributeLineFormatsStandardDatesAndEditedAttributesAreSaved)
{
    const TRef<TStandardAttributeList> standard = MakeInstanceObject<TStandardAttributeList>(&Instance(), true);
    const TRef<TStandardAttribute> airDate = MakeInstanceObject<TStandardAttribute>(&Instance());
    // Only AirDate is declared as a date. Note gets the same text without a declaration, so the
    // line must reformat the first and leave the second as it was typed.
    airDate->SetName(QStringLiteral("AirDate"));
    airDate->SetKind(akDate);
    standard->Add(airDate.Get());
    fAccess->PlaylistAttributes = standard;
    StoreHour(fLate, {QStringLiteral("Late news")});
    const TRef<IStrings> stored = MakeRef<TStringsAdapter>();
    stored->SetValue(QStringLiteral("AirDate"), TypedDate());
    stored->SetValue(QStringLiteral("Note"), TypedDate());
    NewAccess()->SavePlaylistAttributes(QStringLiteral("1"), fLate, stored.Get());

    const auto page = OpenPage();
    page->ShowHour(fLate);
    const QString shortDate = FormatDateTimeEx(QStringLiteral("ddddd"), false, TDateTime::Encode({2024, 3, 5}));
    // The two spellings have to differ, or the next check could not tell a formatted date from one
    // passed through unchanged.
    ASSERT_NE(shortDate, TypedDate());
    EXPECT_EQ(page->AttributesEdit()->text(), QStringLiteral("AirDate: %1, Note: %2").arg(shortDate, TypedDate()));

    IStandardAttributeList* offered = nullptr;
    // Takes the place of the attribute dialog: it notes which standard list was offered, changes
    // one value in the strings handed to it and returns true, as if OK had been pressed.
    page->Hooks.EditAttributes = [&](IStandardAttributeList* iStandard, TRef<IStrings>& ioValues) {
        offered = iStandard;
        ioValues->SetValue(QStringLiteral("Note"), QStringLiteral("checked"));
        return true;
    };
    page->AttributesButton()->click();
    ASSERT_NE(offered, nullptr);
    EXPECT_NE(offered->FindByName(QStringLiteral("AirDate")), nullptr);
    EXPECT_TRUE(page->Editor().Info().AttributesChanged);
    EXPECT_TRUE(page->AttributesEdit()->text().endsWith(QStringLiteral("Note: checked")));
    // Nothing in the playlist itself was edited, so this shows that changed attributes alone are
    // written by Save as well.
    ASSERT_TRUE(page->Save());
    EXPECT_EQ(NewAccess()->GetPlaylistAttributes(QStringLiteral("1"), fLate)->GetValue(QStringLiteral("Note")),
              QStringLiteral("checked"));
}

TEST_F(DBPlaylistTabTest, InsertedItemsGoToTheFocusedRowAndSaveGatesByTheUserLevel)
{
    StoreHour(fLate, {QStringLiteral("First"), QStringLiteral("Second")});
    const auto page = OpenPage();
    page->ShowHour(fLate);
    page->UpdateActions(dbulDJ);
    // Nothing has changed yet, so there is nothing to save. "Go To..." is hidden because this test
    // registers no selection dialog.
    EXPECT_FALSE(page->Action(QStringLiteral("acPlaylistSave"))->isEnabled());
    EXPECT_FALSE(page->Action(QStringLiteral("acPlaylistGoTo"))->isVisible());

    // The grid needs rows for the current items before one of them can be focused; this is
    // repeated below after the insertion.
    page->Grid()->SyncNodes();
    page->Grid()->SetFocusedListItem(page->Editor().Content()->GetItem(1).Get());
    int edited = 0;
    page->Hooks.EditNewItem = [&](IPlaylistItem* iItem) {
        ++edited;
        iItem->SetTitle(QStringLiteral("Inserted"));
        return true;
    };
    // Looks through the factory's playlist item classes for the one that answers to "Break"; the
    // insert call takes the class object, not its name.
    TRef<IFactoryClass> breakClass;
    for (const TRef<IFactoryClass>& cls : Instance().GetFactory()->GetClasses(IPlaylistItem::InterfaceID()))
        if (cls->SupportsClassID(QStringLiteral("Break")))
            breakClass = cls;
    ASSERT_TRUE(breakClass);
    page->InsertNewItem(breakClass.Get());
    EXPECT_EQ(edited, 1);
    // The new item goes in front of the focused one: with "Second" focused it lands at index 1 and
    // pushes "Second" to 2.
    EXPECT_EQ(Titles(page->Editor().Content()), (QStringList{"First", "Inserted", "Second"}));
    ASSERT_TRUE(WaitFor([&] { return page->Editor().Info().Changed(); }));
    page->UpdateActions(dbulDJ);
    EXPECT_TRUE(page->Action(QStringLiteral("acPlaylistSave"))->isEnabled());
    // The playlist is still changed, so it is the user level alone that turns Save off here, along
    // with the insert menu and editing in the grid.
    page->UpdateActions(dbulStudio);
    EXPECT_FALSE(page->Action(QStringLiteral("acPlaylistSave"))->isEnabled());
    EXPECT_FALSE(page->InsertMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(page->Grid()->ReadOnly());

    // Library items double-clicked into the hour go in as copies, in order.
    const TRef<IPlaylist> library = PlaylistOf({QStringLiteral("Lib 1"), QStringLiteral("Lib 2")});
    page->Grid()->SyncNodes();
    page->Grid()->SetFocusedListItem(page->Editor().Content()->GetItem(2).Get());
    page->InsertCopies(library.Get());
    EXPECT_EQ(Titles(page->Editor().Content()), (QStringList{"First", "Inserted", "Lib 1", "Lib 2", "Second"}));
    // Compares the objects, not the titles: the hour must hold copies, so that later edits there
    // do not reach the library's items.
    EXPECT_NE(page->Editor().Content()->GetItem(2).Get(), library->GetItem(0).Get());
    // Both ends are included: 2 to 3 removes "Lib 1" and "Lib 2" and leaves three items, the count
    // expected again after the cancelled insertion.
    page->Editor().Content()->DeleteRange(2, 3);

    // A cancelled properties dialog inserts nothing.
    page->Hooks.EditNewItem = [](IPlaylistItem*) { return false; };
    page->InsertNewItem(breakClass.Get());
    EXPECT_EQ(page->Editor().Content()->GetCount(), 3);

    ASSERT_TRUE(page->Save());
    TPlaylistVersionInfo version;
    EXPECT_EQ(Titles(NewAccess()->GetPlaylist(fLate, QStringLiteral("1"), 0, version).Get()),
              (QStringList{"First", "Inserted", "Second"}));
}

TEST_F(DBPlaylistTabTest, TheMixEditorOpensOnlyWithTheModesItems)
{
    StoreHour(fLate, {QStringLiteral("One"), QStringLiteral("Two")});
    const auto page = OpenPage();
    page->ShowHour(fLate);
    page->Grid()->SyncNodes();
    // Nothing focused: the neighbour modes have no items, nothing opens.
    page->OpenMixEditor(memPreviousAndThis);
    page->OpenMixEditor(memSelection);
    EXPECT_EQ(page->MixEditor(), nullptr);
    page->SetMixEditorMode(memThisAndNext);
    // The menu's actions are found by the enum value, so they must stand in its order. Choosing
    // one mode has to clear the others.
    EXPECT_TRUE(page->MixEditorModeMenu()->actions().at(int(memThisAndNext))->isChecked());
    EXPECT_FALSE(page->MixEditorModeMenu()->actions().at(int(memSelection))->isChecked());
}

TEST_F(DBPlaylistTabTest, TheRecordedVoiceTrackFollowsItemAOrIsAppended)
{
    StoreHour(fLate, {QStringLiteral("A"), QStringLiteral("B")});
    const auto page = OpenPage();
    page->ShowHour(fLate);
    IPlaylist* content = page->Editor().Content();
    // Counted references keep both items alive after the playlist is emptied below, where A is
    // passed in once more although it is no longer in the hour.
    const TRef<IPlaylistItem> a = content->GetItem(0);
    const TRef<IPlaylistItem> b = content->GetItem(1);
    // One item belongs to this library and the other to a different one, which decides whether the
    // page may mark it as customised.
    a->SetDatabase(fAccess->GetDatabaseUniqueID());
    b->SetDatabase(QStringLiteral("KestrovaDB:elsewhere"));

    // Works on a clone, so the new title shows up in the hour only if InsertVoiceTrack applies the
    // final version of A. No final version is given for B, whose title stays as it is.
    const TRef<IPlaylistItem> finalA = QueryForced<IPlaylistItem>(a->Clone().Get());
    finalA->SetTitle(QStringLiteral("A (faded)"));
    page->InsertVoiceTrack(a.Get(), b.Get(), finalA.Get(), nullptr, Titled(QStringLiteral("VT 1")).Get());
    EXPECT_EQ(Titles(content), (QStringList{"A (faded)", "VT 1", "B"}));
    EXPECT_TRUE(content->GetItem(1)->GetCustomized());
    EXPECT_TRUE(a->GetCustomized());
    // An item of another database is not ours to customise.
    EXPECT_FALSE(b->GetCustomized());

    // At the start of an empty hour there is no A: the track is appended.
    content->DeleteRange(0, content->GetCount() - 1);
    page->InsertVoiceTrack(nullptr, nullptr, nullptr, nullptr, Titled(QStringLiteral("VT 2")).Get());
    EXPECT_EQ(Titles(content), QStringList{"VT 2"});
    // An A that left the playlist meanwhile appends as well.
    page->InsertVoiceTrack(a.Get(), nullptr, nullptr, nullptr, Titled(QStringLiteral("VT 3")).Get());
    EXPECT_EQ(Titles(content), (QStringList{"VT 2", "VT 3"}));
}

TEST_F(DBPlaylistTabTest, ARecordingTheLibraryRefusesIsInsertedOnlyWhenTheImportIsSkipped)
{
    StoreHour(fLate, {QStringLiteral("A")});
    const auto page = OpenPage();
    page->ShowHour(fLate);
    IPlaylist* content = page->Editor().Content();
    const TRef<IPlaylistItem> a = content->GetItem(0);
    const TRef<IPlaylistItem> mic = Titled(QStringLiteral("Microphone"), "File");
    int encoded = 0;
    page->Hooks.EncodeRecording = [&](IFilePlaylistItem*) { ++encoded; };
    QStringList folders;
    bool importDone = false;
    // Plays the import dialog in two ways. With importDone false it only notes the folder and
    // returns false. With true it marks the task as imported and hands over a library item as the
    // result, which the page then has to put to use.
    page->Hooks.ImportRecording = [&](TDBImportFileTaskList& ioTasks, const QString& iFolder) {
        folders << iFolder;
        if (importDone) {
            ioTasks[0].WasImported = true;
            ioTasks[0].ResultItem = QueryForced<IFilePlaylistItem>(Titled(QStringLiteral("Imported"), "File").Get());
        }
        return importDone;
    };
    QStringList questions;
    bool skip = false;
    page->Hooks.AskYesNo = [&](const QString& iQuestion) {
        questions << iQuestion;
        return skip;
    };
    // Each call uses the same A and the same microphone item, so the calls differ only in the
    // title of the track and in the flags set before them.
    const auto record = [&](const QString& iTitle) {
        return page->VoiceTrackRecorded(a.Get(), nullptr, nullptr, nullptr, mic->AsFile().Get(), Titled(iTitle).Get());
    };

    // Without the library's option nothing is imported.
    EXPECT_TRUE(record(QStringLiteral("VT 1")));
    // The folder list doubles as a record of import attempts; empty means the hook was not called.
    EXPECT_TRUE(folders.isEmpty());
    fAccess->Options = TDBOptions{dboImportVoiceTracks};
    // No to skipping the import drops the track silently.
    EXPECT_FALSE(record(QStringLiteral("VT 2")));
    EXPECT_EQ(questions, QStringList{"Do you really want to skip the import to the library?"});
    skip = true;
    // Import still fails, but the question is now answered with yes, so the track goes in without
    // a library item behind it.
    EXPECT_TRUE(record(QStringLiteral("VT 3")));
    importDone = true;
    EXPECT_TRUE(record(QStringLiteral("VT 4")));
    // The microphone item passed in was itself updated from the imported one, so a track that
    // refers to it gets the library's data.
    EXPECT_EQ(mic->GetTitle(), QStringLiteral("Imported"));
    // One entry each for VT 2, VT 3 and VT 4; VT 1 came before the option was set.
    EXPECT_EQ(folders, (QStringList{"unsorted", "unsorted", "unsorted"}));
    // Encoding runs for all four recordings, also for the one without import and for the one
    // dropped afterwards.
    EXPECT_EQ(encoded, 4);
    // Each track goes directly behind A, so the latest stands first: A, VT 1, then A, VT 3, VT 1,
    // then A, VT 4, VT 3, VT 1. VT 2 is missing because its skip was refused.
    EXPECT_EQ(Titles(content), (QStringList{"A", "VT 4", "VT 3", "VT 1"}));
}

TEST_F(DBPlaylistTabTest, ThisPlaylistIsExportedUnderTheHoursNameAndASinglePlaylistImportedIntoTheHour)
{
    RegisterPlaylistStorageClasses(*Instance().GetFactory());
    // The file dialogs keep their folders and filters in the preferences.
    QTemporaryDir configFolder;
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(configFolder.path());
    // Undone on the last line of the test, so that the shared instance is not left with a
    // configuration whose folder is removed when the test ends.
    Instance().SetConfig(config.Get());
    const TRef<IPlaylist> hour = Instance().GetFactory()->CreatePlaylist();
    for (const char* name : {"one", "two"}) {
        const TRef<IPlaylistItem> item = Titled(QString::fromLatin1(name), "File");
        item->AsFile()->SetFilename(QStringLiteral("/music/%1.mp3").arg(QString::fromLatin1(name)));
        hour->Add(item.Get());
    }
    NewAccess()->SavePlaylist(QStringLiteral("1"), fLate, 0, hour.Get());
    const auto page = OpenPage();
    page->ShowHour(fLate);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("hour.m3u8"));
    QList<TFileDialogRequest> requests;
    // Answers both the save and the open dialog with the same file, so the import reads what the
    // export wrote. The requests are kept to check their titles and the suggested name.
    page->Hooks.FileDialog = [&](const TFileDialogRequest& iRequest) {
        requests << iRequest;
        TFileDialogResult result;
        result.Accepted = true;
        result.Files = {file};
        // QStringList matches a regular expression against whole entries, hence the ".*" on both
        // sides. The index found counts from 0 and the dialog's from 1; without a match, -1 + 1
        // gives 0.
        result.FilterIndex = int(iRequest.Filters.indexOf(QRegularExpression(QStringLiteral(".*m3u8.*")))) + 1;
        return result;
    };
    page->ExportThisPlaylist();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Title, QStringLiteral("Save playlist"));
    // The suggested name is built from the slot: 5 March 2024, 23:00.
    EXPECT_EQ(requests[0].FileName, QStringLiteral("2024-03-05-23"));
    const QByteArray written = ReadFileBytes(file, 1 << 20);
    EXPECT_TRUE(written.contains("one.mp3") && written.contains("two.mp3")) << written.toStdString();

    // Into another hour: the imported items start at that hour.
    page->HourButton(22)->click();
    // The target hour must be empty, so that the two items counted after the import can only come
    // from the file.
    ASSERT_EQ(page->Editor().Content()->GetCount(), 0);
    page->ImportSinglePlaylist();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].Title, QStringLiteral("Import Playlist"));
    EXPECT_EQ(page->Editor().Content()->GetCount(), 2) << page->ErrorLabel()->text().toStdString();
    EXPECT_EQ(page->Editor().Content()->GetBaseTime(), page->Editor().Slot());
    // 22:00 is one hour, 1/24 of a day, before fLate. The values are floating point, so the
    // comparison allows 1e-9 of a day, a little under a tenth of a millisecond.
    EXPECT_NEAR(page->Editor().Slot().Value(), fLate.Value() - 1.0 / 24, 1e-9);
    Instance().SetConfig(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, DBPlaylistTabEnginesTest, ::testing::Values(cTestSQLite, cTestPostgreSQL),
                         TTestEngineName());

// ---- the grid ----

class DBPlaylistGridTest : public DBPlaylistTabTest
{
protected:
    // The grid is tested without a page around it, on a playlist of its own. fPlaylist starts
    // empty and each test fills it.
    DBPlaylistGridTest()
    {
        fPlaylist = MakeInstanceObject<TDBMainPlaylist>(&Instance(), fAccess.Get());
        fGrid = std::make_unique<TExposedGrid>(nullptr, fAccess.Get(), nullptr, &Instance());
        fGrid->SetPlaylist(fPlaylist.Get());
    }
    // Titled leaves the database unset; marking the item with this library's ID makes it one the
    // grid may customise.
    TRef<IPlaylistItem> Own(const QString& iTitle, const char* iClass = "Break")
    {
        const TRef<IPlaylistItem> item = Titled(iTitle, iClass);
        item->SetDatabase(fAccess->GetDatabaseUniqueID());
        return item;
    }
    // Reaches a top-level row by position. at() throws for an index that has no row, so a grid
    // that was not synchronised fails the test instead of reading past the end.
    TListTreeNode* Row(int iIndex) { return fGrid->Model()->Root()->Children.at(size_t(iIndex)).get(); }
    QStringList RowTitles()
    {
        QStringList titles;
        // Takes the rows in the order the model holds them and passes over nodes that stand for
        // something other than an item.
        for (const auto& child : fGrid->Model()->Root()->Children)
            if (child->Kind == cItemNodeKind)
                titles << fGrid->GetCellText(*child, colTitle);
        return titles;
    }

    // Declared before the grid, so the grid is destroyed first and its playlist is still there
    // while that happens.
    TRef<TDBMainPlaylist> fPlaylist;
    std::unique_ptr<TExposedGrid> fGrid;
};

TEST_F(DBPlaylistGridTest, ForeignItemsKeepTheirIconAndAnEditCustomizesOnlyOwnItems)
{
    const TRef<IPlaylistItem> own = Own(QStringLiteral("Own"));
    const TRef<IPlaylistItem> foreign = Titled(QStringLiteral("Foreign"));
    foreign->SetDatabase(QStringLiteral("KestrovaDB:other"));
    fPlaylist->Add(own.Get());
    fPlaylist->Add(foreign.Get());
    fGrid->SyncNodes();
    // The state icon is picked by the enum value, so the image list has to follow the order of the
    // enum.
    EXPECT_EQ(fGrid->StateImageIndex(*Row(0)), int(diOriginalItem));
    EXPECT_EQ(fGrid->StateImageIndex(*Row(1)), int(diForeignItem));

    // The two flags say that something was changed and that the edit was accepted; an item is
    // marked only when both are true and it belongs to this library.
    fGrid->DoItemEdited(own.Get(), true, true);
    fGrid->DoItemEdited(foreign.Get(), true, true);
    EXPECT_TRUE(own->GetCustomized());
    EXPECT_FALSE(foreign->GetCustomized());
    EXPECT_EQ(fGrid->StateImageIndex(*Row(0)), int(diCustomizedItem));
    EXPECT_EQ(fGrid->StateImageIndex(*Row(1)), int(diForeignItem));
    // Unchanged or cancelled edits mark nothing.
    const TRef<IPlaylistItem> other = Own(QStringLiteral("Other"));
    fGrid->DoItemEdited(other.Get(), false, true);
    fGrid->DoItemEdited(other.Get(), true, false);
    EXPECT_FALSE(other->GetCustomized());
    EXPECT_EQ(fGrid->PropertiesAction()->text(), QStringLiteral("Customize Properties..."));
}

TEST_F(DBPlaylistGridTest, ADropIntoAContainerMarksItAndADropBetweenRowsMarksNothing)
{
    const TRef<IContainerPlaylistItem> container = Instance().GetFactory()->CreateContainerPlaylistItem();
    container->SetTitle(QStringLiteral("Block"));
    container->SetDatabase(fAccess->GetDatabaseUniqueID());
    container->GetPlaylist()->Add(Own(QStringLiteral("Inner")).Get());
    const TRef<IPlaylistItem> plain = Own(QStringLiteral("Plain"));
    fPlaylist->Add(container.Get());
    fPlaylist->Add(plain.Get());
    fGrid->SyncNodes();

    // The target is the grid's own playlist, at the gap between the two rows. That changes the
    // hour and not an item, so neither neighbour becomes customised.
    fGrid->InsertDroppedItems(fPlaylist.Get(), 1, {}, PlaylistOf({QStringLiteral("Dropped")}).Get());
    EXPECT_EQ(Titles(fPlaylist.Get()), (QStringList{"Block", "Dropped", "Plain"}));
    EXPECT_FALSE(container->GetCustomized());
    EXPECT_FALSE(plain->GetCustomized());

    // Here the target is the playlist inside the container, so the drop changes the container's
    // content. The mark goes to the container and not to the other row.
    fGrid->InsertDroppedItems(container->GetPlaylist().Get(), 0, {}, PlaylistOf({QStringLiteral("Into")}).Get());
    EXPECT_EQ(Titles(container->GetPlaylist().Get()), (QStringList{"Into", "Inner"}));
    EXPECT_TRUE(container->GetCustomized());
    EXPECT_FALSE(plain->GetCustomized());
}

TEST_F(DBPlaylistGridTest, MixEditorModesFollowTheFocusedRow)
{
    for (const char* title : {"One", "Two", "Three"})
        fPlaylist->Add(Own(QString::fromLatin1(title)).Get());
    fGrid->SyncNodes();
    // Turns the answer into one string, so that a mode without items reads "(none)" and differs
    // from a list that is merely empty.
    const auto titles = [&](TMixEditorMode iMode) {
        TRef<IPlaylist> items;
        return fGrid->TryGetMixEditorItems(iMode, items) ? Titles(items.Get()).join(u',')
                                                         : QStringLiteral("(none)");
    };
    struct TCase
    {
        int Focus;
        const char* PreviousAndThis;
        const char* ThisAndNext;
        const char* All;
    };
    // A mode needs every neighbour it names and gives no shortened list. At focus 0 there is
    // nothing before "One", so only the mode with the next item works; at focus 2 nothing follows
    // "Three"; at focus 1 all three modes have their items.
    for (const TCase& c : {TCase{-1, "(none)", "(none)", "(none)"}, TCase{0, "(none)", "One,Two", "(none)"},
                           TCase{1, "One,Two", "Two,Three", "One,Two,Three"},
                           TCase{2, "Two,Three", "(none)", "(none)"}}) {
        SCOPED_TRACE(c.Focus);
        // Removes the row left over from the case before; for focus -1 that is the whole setup.
        fGrid->selectionModel()->clear();
        fGrid->setCurrentIndex(QModelIndex());
        if (c.Focus >= 0)
            fGrid->SetFocusedListItem(fPlaylist->GetItem(c.Focus).Get());
        EXPECT_EQ(titles(memPreviousAndThis), QString::fromLatin1(c.PreviousAndThis));
        EXPECT_EQ(titles(memThisAndNext), QString::fromLatin1(c.ThisAndNext));
        EXPECT_EQ(titles(memPreviousAndThisAndNext), QString::fromLatin1(c.All));
    }
    fGrid->selectAll();
    EXPECT_EQ(titles(memSelection), QStringLiteral("One,Two,Three"));
}

TEST_F(DBPlaylistGridTest, ThePopupOffersWhatTheSelectionAllowsAndDeletionsAskByItemType)
{
    const TRef<IPlaylistItem> played = Own(QStringLiteral("Played"));
    const TRef<IPlaylistItem> customized = Own(QStringLiteral("Customized"));
    customized->SetCustomized(true);
    fPlaylist->Add(played.Get());
    fPlaylist->Add(customized.Get());
    // The play state belongs to the playlist's entry for the item, not to the item, so it is set
    // through the playlist and read back the same way.
    fPlaylist->GetMetadataOfItem(played.Get())->SetState(pisPlayed);
    fGrid->SyncNodes();
    const auto visible = [&](const char* iCaption) { return fGrid->MenuAction(QString::fromLatin1(iCaption))->isVisible(); };
    struct TCase
    {
        int Row;
        bool Skip, Recycle, Reset, MassEdit, Properties;
    };
    // Row 0 was played and is not customised, so it offers Recycle only. Row 1 is the reverse:
    // Skip and Reset. Row -1 stands for both rows selected, where one fitting item is enough for
    // each of these entries, Mass Edit appears and the properties of a single item do not.
    for (const TCase& c : {TCase{0, false, true, false, false, true}, TCase{1, true, false, true, false, true},
                           TCase{-1, true, true, true, true, false}}) {
        SCOPED_TRACE(c.Row);
        fGrid->selectionModel()->clear();
        if (c.Row >= 0)
            fGrid->SetFocusedListItem(fPlaylist->GetItem(c.Row).Get());
        else
            fGrid->selectAll();
        // Opening the menu is what updates the visibility of its entries, so it has to run after
        // each change of the selection.
        fGrid->PopupMenuPopup();
        EXPECT_EQ(visible("Skip"), c.Skip);
        EXPECT_EQ(visible("Recycle"), c.Recycle);
        EXPECT_EQ(visible("Reset"), c.Reset);
        EXPECT_EQ(visible("Mass Edit"), c.MassEdit);
        EXPECT_EQ(fGrid->PropertiesAction()->isVisible(), c.Properties);
    }
    // Skip and Recycle set the play state of the selection.
    fGrid->MenuAction(QStringLiteral("Skip"))->trigger();
    // The last case left both rows selected, so Skip and Recycle act on the two together.
    EXPECT_EQ(fPlaylist->GetMetadataOfItem(customized.Get())->GetState(), pisSkipped);
    fGrid->MenuAction(QStringLiteral("Recycle"))->trigger();
    EXPECT_EQ(fPlaylist->GetMetadataOfItem(played.Get())->GetState(), pisNormal);

    // This grid was created without a configuration, so no item type asks for a confirmation.
    EXPECT_FALSE(fGrid->GetDeleteConfirmation());
    QTemporaryDir folder;
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    // The configuration is set only while the second grid is created and is taken away right
    // after, so that grid has to pick up its settings during construction.
    Instance().SetConfig(config.Get());
    config->WriteString(QStringLiteral("gui"), QStringLiteral("DBMainPlaylist"),
                                        QStringLiteral("DeleteConfirmationItemTypes"),
                                        TEnumSet<TPlaylistItemTypes>::ToString({pitNews}));
    TExposedGrid asking(nullptr, fAccess.Get(), nullptr, &Instance());
    Instance().SetConfig(nullptr);
    asking.SetPlaylist(fPlaylist.Get());
    asking.SyncNodes();
    asking.selectAll();
    EXPECT_FALSE(asking.GetDeleteConfirmation());
    // The setting names news only. As soon as one of the selected items is of that type, the whole
    // deletion needs a confirmation.
    customized->SetItemType(pitNews);
    EXPECT_TRUE(asking.GetDeleteConfirmation());
}

TEST_F(DBPlaylistGridTest, CreateContainerHoldsCopiesOfTheSelectionAtItsFirstRow)
{
    for (const char* title : {"One", "Two", "Three"})
        fPlaylist->Add(Own(QString::fromLatin1(title)).Get());
    fGrid->SyncNodes();
    fGrid->selectionModel()->select(fGrid->Model()->IndexOf(Row(1)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fGrid->selectionModel()->select(fGrid->Model()->IndexOf(Row(2)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The container goes to index 1, the first selected row, and the originals move down to 2 and
    // 3. That makes 4 items out of 3, as nothing is taken out.
    fGrid->CreateContainer(false);
    ASSERT_EQ(fPlaylist->GetCount(), 4);
    const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(fPlaylist->GetItem(1).Get());
    ASSERT_TRUE(container);
    EXPECT_EQ(Titles(container->GetPlaylist().Get()), (QStringList{"Two", "Three"}));
    EXPECT_NE(container->GetPlaylist()->GetItem(0).Get(), fPlaylist->GetItem(2).Get()) << "copies, the selection stays";
    EXPECT_EQ(fPlaylist->GetItem(2)->GetTitle(), QStringLiteral("Two"));
}

TEST_F(DBPlaylistGridTest, ResetGivesCustomizedItemsTheLibrarysDataBack)
{
    const qint32 id = fLibrary.AddFile(QStringLiteral("Artist"), QStringLiteral("Library title"));
    const TRef<IPlaylistItem> item = fAccess->CreatePlaylistItem(QString::number(id), false);
    ASSERT_TRUE(item);
    // The title is changed and the item marked as customised by hand, which is the state an edit
    // in the grid would leave; Reset is offered for customised items only.
    item->SetTitle(QStringLiteral("Edited title"));
    item->SetCustomized(true);
    fPlaylist->Add(item.Get());
    fGrid->SyncNodes();
    fGrid->SetFocusedListItem(item.Get());
    fGrid->PopupMenuPopup();
    ASSERT_TRUE(fGrid->MenuAction(QStringLiteral("Reset"))->isVisible());
    fGrid->MenuAction(QStringLiteral("Reset"))->trigger();
    // Read from the playlist and not through the earlier reference, so the check holds whether
    // Reset refills the item or puts another in its place.
    EXPECT_EQ(fPlaylist->GetItem(0)->GetTitle(), QStringLiteral("Library title"));
    EXPECT_FALSE(fPlaylist->GetItem(0)->GetCustomized());
}

TEST_F(DBPlaylistGridTest, AHeaderClickKeepsThePlaylistOrder)
{
    // Neither ascending nor descending, so a sort in either direction would show in the row
    // titles.
    for (const char* title : {"Bravo", "Alpha", "Charlie"})
        fPlaylist->Add(Own(QString::fromLatin1(title)).Get());
    fGrid->SyncNodes();
    // Sent twice because a sorting header usually turns its direction on the second click.
    emit fGrid->header()->sectionClicked(colTitle);
    emit fGrid->header()->sectionClicked(colTitle);
    EXPECT_EQ(RowTitles(), (QStringList{"Bravo", "Alpha", "Charlie"}));
}

TEST_F(DBPlaylistGridTest, AttributeCellsFormatDatesAndMarkerCellsStayEmptyAtZero)
{
    const TRef<TStandardAttributeList> standard = MakeInstanceObject<TStandardAttributeList>(&Instance(), true);
    const TRef<TStandardAttribute> released = MakeInstanceObject<TStandardAttribute>(&Instance());
    released->SetName(QStringLiteral("Released"));
    released->SetKind(akDate);
    standard->Add(released.Get());
    // Set only while the grid is created, since that is when it makes one column for each standard
    // attribute.
    Instance().SetStandardAttributes(standard.Get());
    TExposedGrid grid(nullptr, fAccess.Get(), nullptr, &Instance());
    Instance().SetStandardAttributes(nullptr);
    const TRef<IPlaylistItem> song = Own(QStringLiteral("Song"), "File");
    song->GetAttributes()->SetValue(QStringLiteral("Released"), TypedDate());
    // A marker at 0 must leave its cell empty; the one at 75 seconds must read as one minute and
    // fifteen seconds.
    song->SetCuePosition(ptFadeIn, 0);
    song->SetCuePosition(ptOutro, 75);
    fPlaylist->Add(song.Get());
    grid.SetPlaylist(fPlaylist.Get());
    TListTreeNode& row = *grid.Model()->Root()->Children.at(0);

    // One declared attribute gives exactly one column, and the attribute columns come last.
    ASSERT_EQ(grid.Model()->columnCount(QModelIndex()), grid.FirstAttributeColumn() + 1);
    EXPECT_EQ(grid.GetCellText(row, grid.FirstAttributeColumn()),
              FormatDateTimeEx(QStringLiteral("ddddd"), false, TDateTime::Encode({2024, 3, 5})));
    // Marker columns follow one another in the order of the cue point enum, so its value is the
    // offset from the first.
    EXPECT_EQ(grid.GetCellText(row, grid.FirstMarkerColumn() + int(ptFadeIn)), QString());
    EXPECT_EQ(grid.GetCellText(row, grid.FirstMarkerColumn() + int(ptOutro)), QStringLiteral("1:15"));
    // With nothing configured, the first marker column and the file name start hidden while the ID
    // is shown. Their cells can still be read, as the checks above do.
    EXPECT_TRUE(grid.isColumnHidden(grid.FirstMarkerColumn()));
    EXPECT_FALSE(grid.isColumnHidden(colID));
    EXPECT_TRUE(grid.isColumnHidden(colFilename));
}
