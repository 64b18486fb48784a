// The dialogs and routines the database dialogs share: the prompt with its
// history, the period picker, the cell editors, the name=value editor, the
// dialog base, the sub-playlist box, the folder tree and the item edits.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "DB/GUI/Forms/ComboBoxEditLink.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/EditStringsValuesForm.h"
#include "DB/GUI/Forms/InputQueryHistoryForm.h"
#include "DB/GUI/Forms/SelectPeriodForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The fixture gives the tests a hosted program whose configuration holds the prompt histories. A
// prompt test seeds a history with WriteHistory, runs the prompt through Ask, where a callback
// takes the place of the modal dialog, and then checks the value, the stored history and what the
// form showed on opening. Other tests use the same program for its factory or to serve a library.
class DBSharedDialogsTest : public ::testing::Test
{
protected:
    IConfiguration& Config() const { return *fProgram.Instance()->GetConfig(); }

    // Each prompt has its own section in the "preferences" configuration, with the newest answer
    // first; History reads the same place back.
    void WriteHistory(const QString& iSection, const QStringList& iItems)
    {
        Config().WriteSectionItems(QStringLiteral("preferences"), iSection, MakeRef<TStringsAdapter>(iItems).Get());
    }
    QStringList History(const QString& iSection) const
    {
        return Config().ReadSectionItems(QStringLiteral("preferences"), iSection)->ToStringArray();
    }

    // Runs the prompt with the text typed and OK (or Cancel) pressed.
    bool Ask(const QString& iSection, QString& ioValue, const std::optional<QString>& iTyped, bool iOK = true)
    {
        return InputQueryWithHistory(fProgram.Instance(), nullptr, iSection, ioValue, QStringLiteral("Enter value"),
                                     QStringLiteral("Caption"), [&](TInputQueryHistoryForm& iForm) {
                                         // The text and the list are recorded before anything is
                                         // typed, so they show what the prompt itself offered.
                                         fShownText = iForm.GetValue();
                                         fShownItems.clear();
                                         for (int index = 0; index < iForm.ValueBox()->count(); ++index)
                                             fShownItems << iForm.ValueBox()->itemText(index);
                                         // No value leaves the offered text alone, which differs
                                         // from typing an empty string over it.
                                         if (iTyped)
                                             iForm.ValueBox()->setEditText(*iTyped);
                                         // The returned code alone tells the prompt of the cancel;
                                         // the form's own reject is not called.
                                         if (!iOK)
                                             return int(QDialog::Rejected);
                                         // accept sets the dialog's result to Accepted even though
                                         // the form was never executed, so result can be returned
                                         // right after it.
                                         iForm.accept();
                                         return iForm.result();
                                     });
    }

    TTestProgram fProgram;
    // Both are overwritten by each Ask and describe the latest prompt only.
    QString fShownText;
    QStringList fShownItems;
};

TEST_F(DBSharedDialogsTest, ThePromptStartsFromTheDefaultOrTheNewestAnswer)
{
    QString value;
    EXPECT_TRUE(Ask(QStringLiteral("Empty"), value, std::nullopt));
    EXPECT_TRUE(fShownText.isEmpty());
    EXPECT_TRUE(fShownItems.isEmpty());
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(History(QStringLiteral("Empty")).isEmpty()) << "an empty answer is not kept";

    WriteHistory(QStringLiteral("Used"), {QStringLiteral("newest"), QStringLiteral("older")});
    value.clear();
    // The value is empty, so the prompt falls back on the first history entry. Cancelling leaves
    // the history as it was for the next check.
    Ask(QStringLiteral("Used"), value, std::nullopt, false);
    EXPECT_EQ(fShownText, QStringLiteral("newest"));
    EXPECT_EQ(fShownItems, (QStringList{QStringLiteral("newest"), QStringLiteral("older")}));
    // A value passed in takes precedence over the history, whose first entry is still "newest".
    value = QStringLiteral("given");
    EXPECT_FALSE(Ask(QStringLiteral("Used"), value, QStringLiteral("typed"), false));
    EXPECT_EQ(fShownText, QStringLiteral("given"));
    EXPECT_EQ(value, QStringLiteral("given")) << "Cancel keeps the value";
    EXPECT_EQ(History(QStringLiteral("Used")).size(), 2);
}

// Answers are matched without regard to case and the latest spelling wins. From a, b, Third the
// answer "third" drops the old entry and goes to the front, giving third, a, b, still three
// entries.
TEST_F(DBSharedDialogsTest, AConfirmedAnswerMovesToTheFrontOnce)
{
    WriteHistory(QStringLiteral("URLs"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Third")});
    QString value;
    EXPECT_TRUE(Ask(QStringLiteral("URLs"), value, QStringLiteral("third")));
    EXPECT_EQ(value, QStringLiteral("third"));
    EXPECT_EQ(History(QStringLiteral("URLs")), (QStringList{QStringLiteral("third"), QStringLiteral("a"), QStringLiteral("b")}));
    value.clear();
    // This answer matches none of the three entries, so nothing is dropped and the history grows
    // to four.
    EXPECT_TRUE(Ask(QStringLiteral("URLs"), value, QStringLiteral("new")));
    EXPECT_EQ(History(QStringLiteral("URLs")).size(), 4);
    EXPECT_EQ(History(QStringLiteral("URLs")).first(), QStringLiteral("new"));
}

TEST_F(DBSharedDialogsTest, ANewStreamAsksForItsURL)
{
    IFactory* factory = fProgram.Instance()->GetFactory();
    const TRef<IPlaylistItem> stream = factory->CreateStreamPlaylistItem();
    const auto answer = [](TInputQueryHistoryForm& iForm) {
        EXPECT_EQ(iForm.windowTitle(), QStringLiteral("New Stream"));
        EXPECT_EQ(iForm.PromptLabel()->text(), QStringLiteral("Enter URL:"));
        iForm.ValueBox()->setEditText(QStringLiteral("http://127.0.0.1:1/live"));
        iForm.accept();
        return iForm.result();
    };
    EXPECT_TRUE(QueryNewStreamURL(fProgram.Instance(), nullptr, stream.Get(), answer));
    // The URL is read through the stream interface of the same item, so the prompt's answer must
    // have been written into the item and not just returned.
    EXPECT_EQ(Query<IStreamPlaylistItem>(stream.Get())->GetURL(), QStringLiteral("http://127.0.0.1:1/live"));
    EXPECT_EQ(History(QStringLiteral("StreamURLs")), QStringList{QStringLiteral("http://127.0.0.1:1/live")});
    // Cancelling the prompt yields false, which lets a caller tell a refused stream from a
    // finished one.
    EXPECT_FALSE(QueryNewStreamURL(fProgram.Instance(), nullptr, stream.Get(),
                                   [](TInputQueryHistoryForm&) { return int(QDialog::Rejected); }));

    // An item that is no stream needs no URL, so the routine returns true without a prompt. The
    // callback would reject, so running it by mistake would show in the result as well as in the
    // flag.
    bool asked = false;
    const TRef<IPlaylistItem> other = factory->CreateDummyPlaylistItem();
    EXPECT_TRUE(QueryNewStreamURL(fProgram.Instance(), nullptr, other.Get(), [&](TInputQueryHistoryForm&) {
        asked = true;
        return int(QDialog::Rejected);
    }));
    EXPECT_FALSE(asked);
}

// PeriodDays works from the day it is given, not from the clock, so each case can place "today" on
// a boundary. Both ends of a period are included.
TEST(DBSelectPeriodTest, PeriodsSeenFromADay)
{
    struct TCase
    {
        int Period;
        QDate Today;
        QDate First;
        QDate Last;
    };
    const QDate may15(2026, 5, 15); // a Friday
    // Weeks run from Monday to Sunday, so Friday 15 May lies in 11 to 17 May, and on Monday 11 May
    // last week is already 4 to 10 May. The other edges are month lengths, where 31 March looks
    // back to 1 to 28 February, and the turn of the year, where 15 February 2026 has October to
    // December 2025 as its last quarter.
    const TCase cases[] = {
        {spToday, may15, may15, may15},
        {spThisWeek, may15, QDate(2026, 5, 11), QDate(2026, 5, 17)},
        {spThisMonth, may15, QDate(2026, 5, 1), QDate(2026, 5, 31)},
        {spThisQuarter, may15, QDate(2026, 4, 1), QDate(2026, 6, 30)},
        {spThisYear, may15, QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {spYesterday, QDate(2026, 3, 1), QDate(2026, 2, 28), QDate(2026, 2, 28)},
        {spLastWeek, may15, QDate(2026, 5, 4), QDate(2026, 5, 10)},
        {spLastWeek, QDate(2026, 5, 11), QDate(2026, 5, 4), QDate(2026, 5, 10)},
        {spLastMonth, QDate(2026, 3, 31), QDate(2026, 2, 1), QDate(2026, 2, 28)},
        {spLastMonth, QDate(2026, 1, 10), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {spLastQuarter, QDate(2026, 2, 15), QDate(2025, 10, 1), QDate(2025, 12, 31)},
        {spLastQuarter, may15, QDate(2026, 1, 1), QDate(2026, 3, 31)},
        {spLastYear, may15, QDate(2025, 1, 1), QDate(2025, 12, 31)},
        {spThisQuarter, QDate(2024, 2, 29), QDate(2024, 1, 1), QDate(2024, 3, 31)},
    };
    for (const TCase& c : cases) {
        // No case expects these days, so a period that left its outputs untouched would fail.
        QDate first(2000, 1, 1);
        QDate last(2000, 1, 2);
        PeriodDays(c.Period, c.Today, first, last);
        EXPECT_EQ(first, c.First) << c.Period << " on " << c.Today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(last, c.Last) << c.Period << " on " << c.Today.toString(Qt::ISODate).toStdString();
    }
    // These two have no days of their own: the call must leave the caller's first and last day as
    // they were. The form relies on this when All is chosen.
    for (const int period : {int(spAll), int(spCustom)}) {
        QDate first(2000, 1, 1);
        QDate last(2000, 1, 2);
        PeriodDays(period, may15, first, last);
        EXPECT_EQ(first, QDate(2000, 1, 1));
        EXPECT_EQ(last, QDate(2000, 1, 2));
    }
}

// The remembered choice is shared by all the forms in the process, so the test forgets it both
// before it starts and after it ends. Otherwise the outcome would depend on the order of tests.
// The forms are opened one after another, each showing what the previous ones left behind.
TEST(DBSelectPeriodTest, TheChoiceIsRememberedForTheProcess)
{
    TSelectPeriodForm::ForgetSelection();
    const QDate day(2026, 5, 15);
    {
        TSelectPeriodForm first(nullptr, day);
        EXPECT_EQ(first.windowTitle(), QStringLiteral("Select Period"));
        // The box lists the periods in the order of the sp constants, so an index can be compared
        // with a constant directly.
        EXPECT_EQ(first.PeriodBox()->currentIndex(), spToday);
        EXPECT_EQ(first.FirstDay(), day);
        EXPECT_EQ(first.LastDay(), day);
        first.PeriodBox()->setCurrentIndex(spLastMonth);
        // Accepting is what stores the choice; the next form opens with it.
        first.accept();
    }
    {
        // Recomputed for the day it opens on.
        TSelectPeriodForm second(nullptr, QDate(2026, 7, 2));
        EXPECT_EQ(second.PeriodBox()->currentIndex(), spLastMonth);
        EXPECT_EQ(second.FirstDay(), QDate(2026, 6, 1));
        EXPECT_EQ(second.LastDay(), QDate(2026, 6, 30));
        // A picked day makes it custom; Cancel keeps the remembered choice.
        second.FirstDayPicker()->setDate(QDate(2026, 6, 3));
        EXPECT_EQ(second.PeriodBox()->currentIndex(), spCustom);
        EXPECT_EQ(second.FirstDay(), QDate(2026, 6, 3));
        second.reject();
    }
    {
        TSelectPeriodForm third(nullptr, day);
        // The second form stood at custom when it was rejected, yet the period from the first form
        // is still the remembered one.
        EXPECT_EQ(third.PeriodBox()->currentIndex(), spLastMonth);
        third.PeriodBox()->setCurrentIndex(spCustom);
        // The form opened on last month, 1 to 30 April as seen from 15 May. Moving the first day
        // to 7 January before the last day to 9 February keeps the range from running backwards in
        // between.
        third.FirstDayPicker()->setDate(QDate(2026, 1, 7));
        third.LastDayPicker()->setDate(QDate(2026, 2, 9));
        EXPECT_FALSE(third.IsAll());
        third.accept();
    }
    TSelectPeriodForm fourth(nullptr, day);
    EXPECT_EQ(fourth.PeriodBox()->currentIndex(), spCustom);
    // A custom choice comes back with its picked days, whereas a named period is remembered by
    // name and its days are worked out anew.
    EXPECT_EQ(fourth.FirstDay(), QDate(2026, 1, 7));
    EXPECT_EQ(fourth.LastDay(), QDate(2026, 2, 9));
    fourth.PeriodBox()->setCurrentIndex(spAll);
    EXPECT_TRUE(fourth.IsAll());
    EXPECT_EQ(fourth.FirstDay(), QDate(2026, 1, 7)) << "All leaves the days";
    TSelectPeriodForm::ForgetSelection();
}

// The fixture shows a tree of one row whose second column holds "Jazz". An edit link is used in a
// fixed order: PrepareEdit takes the cell's text into the combo box, BeginEdit shows the box, and
// then a key or EndEdit closes it and writes to the model or leaves it alone.
class DBEditLinkTest : public ::testing::Test
{
protected:
    DBEditLinkTest()
    {
        fModel.setColumnCount(2);
        fModel.appendRow({new QStandardItem(QStringLiteral("row")), new QStandardItem(QStringLiteral("Jazz"))});
        fTree.setModel(&fModel);
        // The tests check the editor's isVisible, which in Qt is true for a child widget only
        // while its parents are shown.
        fTree.show();
        // Connected after the row is in place, so it records later writes only. An empty fNewTexts
        // therefore proves that nothing was written, which comparing the cell's text could not:
        // writing the old text back would look the same.
        QObject::connect(&fModel, &QStandardItemModel::dataChanged, [this](const QModelIndex& iIndex) {
            fNewTexts << iIndex.data().toString();
        });
    }

    // sendEvent delivers the key straight to the widget and returns once it is handled, so it
    // needs neither focus nor a running event loop, and the checks can follow at once.
    static void Press(QWidget* iWidget, int iKey)
    {
        QKeyEvent press(QEvent::KeyPress, iKey, Qt::NoModifier);
        QCoreApplication::sendEvent(iWidget, &press);
    }

    // The node is the row's index in column 0; the column to edit is passed to PrepareEdit
    // separately.
    QModelIndex Node() const { return fModel.index(0, 0); }
    QString Cell() const { return fModel.index(0, 1).data().toString(); }

    QStandardItemModel fModel;
    QTreeView fTree;
    QStringList fNewTexts;
};

TEST_F(DBEditLinkTest, AComboLinkEditsFreelyAndEndsWithEnter)
{
    const TRef<TComboBoxEditLink> link = MakeRef<TComboBoxEditLink>(nullptr);
    ASSERT_TRUE(link->PrepareEdit(&fTree, Node(), 1));
    EXPECT_EQ(link->ComboBox()->count(), 0) << "no choices: a plain text editor";
    EXPECT_EQ(link->ComboBox()->currentText(), QStringLiteral("Jazz"));
    EXPECT_EQ(link->ComboBox()->maxVisibleItems(), 24);
    link->SetBounds(fTree.visualRect(fModel.index(0, 1)));
    ASSERT_TRUE(link->BeginEdit());
    EXPECT_TRUE(link->ComboBox()->isVisible());
    link->ComboBox()->setEditText(QStringLiteral("Blues"));
    // Return ends the edit by itself, without a call to EndEdit. The single entry in fNewTexts
    // shows that the hiding of the box does not write the text a second time.
    Press(link->ComboBox(), Qt::Key_Return);
    EXPECT_FALSE(link->ComboBox()->isVisible());
    EXPECT_EQ(Cell(), QStringLiteral("Blues"));
    EXPECT_EQ(fNewTexts, QStringList{QStringLiteral("Blues")});
}

TEST_F(DBEditLinkTest, EscapeCancelsAndTheCellKeepsItsText)
{
    // The only choice is "Pop", so neither the cell's text nor the typed one is in the list; the
    // box with choices still takes free text.
    const TRef<TComboBoxEditLink> link =
        MakeRef<TComboBoxEditLink>(MakeRef<TStringsAdapter>(QStringList{QStringLiteral("Pop")}).Get());
    link->PrepareEdit(&fTree, Node(), 1);
    link->BeginEdit();
    link->ComboBox()->setEditText(QStringLiteral("Rock"));
    Press(link->ComboBox(), Qt::Key_Escape);
    EXPECT_FALSE(link->ComboBox()->isVisible());
    EXPECT_EQ(Cell(), QStringLiteral("Jazz"));
    EXPECT_TRUE(fNewTexts.isEmpty());
}

TEST_F(DBEditLinkTest, AListLinkPicksOnlyAChoice)
{
    const TRef<IStrings> choices = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("Blues"), QStringLiteral("Jazz")});
    const TRef<TComboListBoxEditLink> link = MakeRef<TComboListBoxEditLink>(choices.Get());
    link->PrepareEdit(&fTree, Node(), 1);
    EXPECT_FALSE(link->ComboBox()->isEditable());
    // The cell's "Jazz" is the second of the choices, hence index 1.
    EXPECT_EQ(link->ComboBox()->currentIndex(), 1);

    // The cell now holds a text outside the choices. A new link is made for it, since the first
    // one was prepared with the old text.
    fModel.setData(fModel.index(0, 1), QStringLiteral("Metal"));
    const TRef<TComboListBoxEditLink> other = MakeRef<TComboListBoxEditLink>(choices.Get());
    other->PrepareEdit(&fTree, Node(), 1);
    EXPECT_EQ(other->ComboBox()->currentIndex(), -1) << "a text that is no choice selects nothing";
    other->BeginEdit();
    other->ComboBox()->setCurrentIndex(0);
    // Ends the edit by a direct call instead of a key. The pick at index 0, "Blues", replaces
    // "Metal" in the cell.
    EXPECT_TRUE(other->EndEdit());
    EXPECT_EQ(Cell(), QStringLiteral("Blues"));
}

// Column 0 of the table holds the names and column 1 the values. The form works on its own copy:
// SetStrings reads the pairs in, and GetStrings builds a list from the rows as edited.
TEST(DBEditStringsValuesTest, ThePairsComeBackAsEdited)
{
    TEditStringsValuesForm form;
    const TRef<TStringsAdapter> pairs = MakeRef<TStringsAdapter>();
    pairs->AddValue(QStringLiteral("Format"), QStringLiteral("%artist% - %title%"));
    // Added as a raw line with nothing after the equals sign; the pair must still get a row.
    pairs->Add(QStringLiteral("Empty="));
    form.SetStrings(pairs.Get());
    ASSERT_EQ(form.ValuesEditor()->rowCount(), 2);
    EXPECT_EQ(form.ValuesEditor()->columnWidth(0), 150);
    EXPECT_EQ(form.ValuesEditor()->columnWidth(1), 186);
    // The value contains an equals sign itself, so the pair reads Empty=a=b and must be split at
    // the first one for "a=b" to come back.
    form.ValuesEditor()->item(1, 1)->setText(QStringLiteral("a=b"));
    form.ValuesEditor()->item(0, 1)->setText(QString());
    const TRef<IStrings> edited = form.GetStrings();
    ASSERT_EQ(edited->GetCount(), 2);
    EXPECT_EQ(edited->GetName(0), QStringLiteral("Format"));
    EXPECT_EQ(edited->GetValueFromIndex(0), QString()) << "an emptied value keeps its name";
    EXPECT_EQ(edited->GetValueFromIndex(1), QStringLiteral("a=b"));
    EXPECT_EQ(pairs->GetValueFromIndex(1), QString()) << "a copy";
}

// Reads the access in a constructor body: the base has stored it before.
class TAccessReadingForm : public TBaseDBAccessForm
{
public:
    TAccessReadingForm(IDBAccess* iAccess, IInstanceData* iInstance)
        : TBaseDBAccessForm(nullptr, iAccess, nullptr, iInstance)
        , SeenAccess(DBAccess())
    {
    }
    // Set after the base constructor has finished, as C++ initialises bases before members. It is
    // a plain pointer and keeps nothing alive, so only the form's own reference can.
    IDBAccess* SeenAccess;
};

TEST_F(DBSharedDialogsTest, TheDialogBaseHoldsItsAccess)
{
    TServedLibrary library(fProgram, seSQLite);
    TRef<IDBAccess> access = library.Connection().CreateAccess(false);
    IDBAccess* raw = access.Get();
    TAccessReadingForm form(raw, fProgram.Instance());
    // Gives up the test's reference. The call through DBAccess below then works on the reference
    // that the form took for itself.
    access.Reset();
    EXPECT_EQ(form.SeenAccess, raw);
    EXPECT_EQ(form.DBAccess()->GetDatabaseID(), library.DatabaseID()) << "held for the form's life";
}

// An index below zero selects the first entry, while one past the end selects nothing: with three
// entries, -1 gives 0, and both 3 and 9 give -1. The box is filled in each case, whatever the
// index.
TEST(DBDialogToolsTest, TheSubPlaylistBoxClampsItsIndex)
{
    const TDBSubPlaylistInfoArray subPlaylists{{QStringLiteral("Master"), 0}, {QStringLiteral("News"), 0},
                                               {QStringLiteral("Ads"), 0}};
    struct TCase
    {
        int Index;
        int Selected;
    };
    for (const TCase c : {TCase{-1, 0}, TCase{0, 0}, TCase{2, 2}, TCase{3, -1}, TCase{9, -1}}) {
        QComboBox box;
        FillSubPlaylistComboBox(subPlaylists, &box, c.Index);
        EXPECT_EQ(box.count(), 3);
        EXPECT_EQ(box.itemText(1), QStringLiteral("News"));
        EXPECT_EQ(box.currentIndex(), c.Selected) << c.Index;
    }
}

TEST(DBDialogToolsTest, TheFolderTreeOpensUpToTheChosenFolder)
{
    // Each record gives the folder's ID, its parent's ID and its name, and the parent "root" marks
    // the top level. This makes Music, Rock, Classic Rock one below the other, with Jingles beside
    // Music.
    const TDBFolderInfoArray folders{
        {QStringLiteral("1"), QStringLiteral("root"), QStringLiteral("Music")},
        {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("Rock")},
        {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("Classic Rock")},
        {QStringLiteral("4"), QStringLiteral("root"), QStringLiteral("Jingles")},
    };
    const std::unique_ptr<TDBFolderTreeNode> root = BuildFolderTree(folders, false);
    // Subfolders keep the order of the records, so index 1 is Jingles. The flag is set by hand on
    // the built node, before the trees are filled from it.
    root->Subfolders[1]->IsSmartFolder = true;

    QTreeWidget tree;
    // Folder 3 lies two levels down, so both Music and Rock must be expanded for it to be seen.
    // The final true makes smart folders unselectable; the second tree passes false, and there
    // Jingles can be selected.
    FillFolderTree(&tree, *root, QStringLiteral("3"), true);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* music = tree.topLevelItem(0);
    QTreeWidgetItem* classic = music->child(0)->child(0);
    EXPECT_EQ(classic->text(0), QStringLiteral("Classic Rock"));
    EXPECT_EQ(tree.currentItem(), classic);
    EXPECT_TRUE(classic->isSelected());
    EXPECT_TRUE(music->isExpanded());
    EXPECT_TRUE(music->child(0)->isExpanded());
    EXPECT_FALSE(tree.topLevelItem(1)->flags() & Qt::ItemIsSelectable) << "a smart folder";

    QTreeWidget unknown;
    // An ID that no folder has leaves the tree without a current item and with Music closed.
    FillFolderTree(&unknown, *root, QStringLiteral("99"), false);
    EXPECT_EQ(unknown.currentItem(), nullptr);
    EXPECT_FALSE(unknown.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(unknown.topLevelItem(1)->flags() & Qt::ItemIsSelectable);
}

TEST_F(DBSharedDialogsTest, AnItemEditShowsTheIDAndTitleWithItsClearButton)
{
    TServedLibrary library(fProgram, seSQLite);
    const QString id = library.AddItem(QStringLiteral("song.mp3"), QStringLiteral("My Song"));
    const TRef<IDBAccess> access = library.Connection().CreateAccess(false);
    QLineEdit edit;
    // A copy, because ClearItemEdit empties the variable it is given, and the original ID is
    // needed for the expected text.
    QString itemID = id;
    DisplayItemInEdit(access.Get(), &edit, itemID);
    EXPECT_EQ(edit.text(), id + QStringLiteral(": My Song"));
    // This is the visibility of the action, not of a widget, so it can be checked although the
    // line edit is never shown.
    EXPECT_TRUE(ItemEditClearAction(&edit)->isVisible());
    // The ID, the text and the clear button go together: clearing must reset all three, or the
    // edit would show an item that is no longer chosen.
    ClearItemEdit(access.Get(), &edit, itemID);
    EXPECT_TRUE(itemID.isEmpty());
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_FALSE(ItemEditClearAction(&edit)->isVisible());
}

} // namespace
