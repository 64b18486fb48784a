// The music and transition template editors over real libraries: the
// rule grid and rule dialog, the soft attribute filter dialog with its
// bounded numbers, the block editor (sources, modes, clones, folder
// entries, shortened paths), the block entry dialog, the rights below
// "Manager", and a music template made in the editor saved, read back and
// scheduled on the three engines.

#include "DB/GUI/Forms/Templates/DBMusicBlockConfigItemConfigForm.h"
#include "DB/GUI/Forms/Templates/DBMusicTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/DBSoftAttributeFilterForm.h"
#include "DB/GUI/Forms/Templates/DBTemplateItemKindForms.h"
#include "DB/GUI/Forms/Templates/DBTransitionTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"
#include "DB/GUI/Forms/Templates/SchedulingTemplateCommands.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBTools.h"
#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/Support/TestDatabases.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Windows/FormContext.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Polls the condition and runs this thread's Qt events between checks, so work queued for the
// widgets can make it true. The condition is tested before the deadline: one that already holds
// returns true at once, even with a time of 0, and one that comes true in the last round still
// counts. False means the time ran out.
bool WaitFor(const std::function<bool()>& iCondition, int iMilliseconds = 30000)
{
    QDeadlineTimer deadline(iMilliseconds);
    while (!iCondition()) {
        if (deadline.hasExpired())
            return false;
        // The 20 ms cap keeps a busy event queue from holding the loop past its deadline for long.
        // With nothing pending the call returns at once, so the loop then checks the condition
        // again without sleeping.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Puts the dialog classes into the registry from which TBaseConfigForm::AutoCreate picks a form
// for an object. Both fixtures call this in their constructors, before a test body can ask for a
// dialog.
void RegisterForms()
{
    // The fixtures are built anew for each test, but a function-local static is initialized once
    // per process, so the classes are registered on the first call and later calls do nothing.
    static const bool registered = [] {
        for (const TClass form : DBTemplateItemConfigFormClasses())
            TBaseInstanceForm::RegisterClass(form, 0);
        TBaseInstanceForm::RegisterClass(ClassOf<TDBTransitionRuleConfigForm>(), 0);
        TBaseInstanceForm::RegisterClass(ClassOf<TDBMusicBlockConfigItemConfigForm>(), 0);
        return true;
    }();
    static_cast<void>(registered);
}

// Posts a folder through the given access and returns the ID from the reply. The parent is an ID
// too, not a name: "Pop" goes below "Music" by passing what the call for "Music" returned. Without
// a parent an empty string is sent.
QString AddFolder(IDBAccess* iAccess, const QString& iName, const QString& iParent = {})
{
    const TRef<IPersistentObject> folder = CreatePersistentObject();
    folder->SetString(QStringLiteral("Name"), iName);
    folder->SetString(QStringLiteral("Parent"), iParent);
    const TRef<IPersistentStorage> reply = iAccess->ProcessRequestForStation(
        QStringLiteral("POST"), QStringLiteral("/folders"), QString(), nullptr, folder.Get(), nullptr);
    return Query<IPersistentObject>(reply.Get())->FindString(QStringLiteral("ID"), QString());
}

// Counts the children of the model's root, that is the top-level rows. Tests poll it through
// WaitFor, because the rows may appear only once events have run.
int RowCount(TBaseListTreeView& iTree) { return int(iTree.Model()->Root()->Children.size()); }

// The row indexes the root's children without a bounds check, so a test must first wait until
// RowCount covers it. The column is the int value of the tree's own column enum.
QString Cell(TBaseListTreeView& iTree, int iRow, int iColumn)
{
    return iTree.GetCellText(*iTree.Model()->Root()->Children[iRow], iColumn);
}

class MusicTemplateEditorTest : public ::testing::Test
{
protected:
    // The initializers build on one another: the library needs the program, and the access comes
    // from the library's connection. Members are initialized in the order of their declaration,
    // whatever the order written here.
    MusicTemplateEditorTest()
        : fLibrary(fProgram, seSQLite)
        , fAccess(fLibrary.Connection().CreateAccess(false))
    {
        RegisterForms();
    }

    IInstanceData* Instance() const { return fProgram.Instance(); }

    // Creates a second access under the reader's name for the tests of missing rights. The
    // credentials have to be set before CreateAccess. They stay on the fixture's connection
    // afterwards, while fAccess was already made in the constructor, before the switch.
    TRef<IDBAccess> ReaderAccess()
    {
        fLibrary.Connection().SetAuthUser(TServedLibrary::cReader.Name);
        fLibrary.Connection().SetAuthPassword(TServedLibrary::cReader.Password);
        return fLibrary.Connection().CreateAccess(false);
    }

    // Builds a rule with a condition on the first item; the second item's condition keeps its
    // default, which the grid shows as an empty cell. The folder is an ID, and nothing here checks
    // that it exists, so tests can pass one that was never created.
    TRef<TDBTransitionRule> Rule(qint32 iCount, const QString& iName1, const QString& iValue1, const QString& iFolder,
                                 bool iRecursive)
    {
        const TRef<TDBTransitionRule> rule = MakeInstanceObject<TDBTransitionRule>(Instance());
        rule->SetMusicItemCount(iCount);
        rule->SetItem1AttributeName(iName1);
        rule->SetItem1AttributeValue(iValue1);
        rule->SetFolder(iFolder);
        rule->SetRecursive(iRecursive);
        return rule;
    }

    // The order of these three members matters. They are destroyed in reverse, so the access is
    // released before the library, and the library before the program it was built on.
    TTestProgram fProgram;
    TServedLibrary fLibrary;
    TRef<IDBAccess> fAccess;
};

// ---- transition templates ----

TEST_F(MusicTemplateEditorTest, TheRuleGridShowsCountsConditionsAndFolders)
{
    const QString jingles = AddFolder(fAccess.Get(), QStringLiteral("Jingles"));
    // The three rules cover the ways a cell can be filled. Row 0 has a name and a value,
    // "Genre=Rock". Row 1 has a name alone, shown without an equals sign, and a folder ID that
    // does not exist, shown as "?". Row 2 has a value without a name, which shows nothing, and a
    // recursive folder, which gets the suffix.
    const TRef<TDBTransitionTemplate> edited = MakeInstanceObject<TDBTransitionTemplate>(Instance());
    edited->SetName(QStringLiteral("Rules"));
    edited->GetRules()->Add(Rule(3, QStringLiteral("Genre"), QStringLiteral("Rock"), jingles, false).Get());
    edited->GetRules()->Add(Rule(7, QStringLiteral("Genre"), QString(), QStringLiteral("987654"), false).Get());
    edited->GetRules()->Add(Rule(1, QString(), QStringLiteral("ignored"), jingles, true).Get());
    // The second argument says whether the template is new. It decides the opening page: false
    // gives page 1 here, true gives page 0 in the second form below.
    TDBAdminTransitionTemplateEditForm form(nullptr, false, edited.Get(), fAccess.Get(), nullptr, Instance());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Transision Template"));
    EXPECT_EQ(form.Pages()->currentIndex(), 1) << "an existing template opens on Transitions";
    EXPECT_EQ(form.NameEdit()->text(), QStringLiteral("Rules"));
    TDBTransitionRuleListTreeView& tree = *form.RulesPage()->RuleTree();
    // An ASSERT, since the cell checks below index rows 0 to 2 directly and would run past the
    // children if the rows had not arrived.
    ASSERT_TRUE(WaitFor([&] { return RowCount(tree) == 3; }));
    const struct
    {
        int Row;
        TDBTransitionRuleColumn Column;
        const char* Text;
    } cells[] = {
        {0, TDBTransitionRuleColumn::colCount, "3"},
        {1, TDBTransitionRuleColumn::colCount, "7"},
        {0, TDBTransitionRuleColumn::colItem1, "Genre=Rock"},
        {1, TDBTransitionRuleColumn::colItem1, "Genre"},
        {2, TDBTransitionRuleColumn::colItem1, ""},
        {0, TDBTransitionRuleColumn::colItem2, ""},
        {0, TDBTransitionRuleColumn::colFolder, "Jingles"},
        {1, TDBTransitionRuleColumn::colFolder, "?"},
        {2, TDBTransitionRuleColumn::colFolder, "Jingles (+ subfolders)"},
    };
    for (const auto& cell : cells)
        EXPECT_EQ(Cell(tree, cell.Row, int(cell.Column)), QString::fromUtf8(cell.Text)) << cell.Row << " " << int(cell.Column);
    EXPECT_FALSE(form.RulesPage()->ReadOnly());
    EXPECT_TRUE(form.OKButton()->isEnabled());
    form.NameEdit()->setText(QStringLiteral("Renamed"));
    // Calling the handler directly runs the OK path without showing the dialog or entering a modal
    // loop. The new name is expected in the template after this call.
    form.btnOkClick();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(edited->GetName(), QStringLiteral("Renamed"));

    const TRef<TDBTransitionTemplate> fresh = MakeInstanceObject<TDBTransitionTemplate>(Instance());
    TDBAdminTransitionTemplateEditForm newForm(nullptr, true, fresh.Get(), fAccess.Get(), nullptr, Instance());
    EXPECT_EQ(newForm.Pages()->currentIndex(), 0) << "a new template opens on General";
}

TEST_F(MusicTemplateEditorTest, TheRuleDialogKeepsTypedValuesAndDeletedFolders)
{
    const TRef<TFormContext> context = MakeRef<TFormContext>();
    // The dialog needs the database from its context already while it is constructed. An empty
    // context therefore makes the constructor throw, and the entry has to be set before AutoCreate
    // is called below.
    EXPECT_THROW(TDBTransitionRuleConfigForm(nullptr, context.Get(), Instance()), EListError);
    context->SetValue(cTransitionRuleListDatabaseContext, TRef<IInterface>(fAccess.Get()));
    const TRef<TDBTransitionRule> rule = Rule(2, QStringLiteral("NotStandard"), QString(), QStringLiteral("987654"), false);
    // AutoCreate returns the base class and chooses the dialog by the object it is given. The cast
    // proves which class was chosen; the unique_ptr keeps ownership, so the cast pointer is valid
    // only as long as "made" lives.
    std::unique_ptr<TBaseConfigForm> made = TBaseConfigForm::AutoCreate(nullptr, Instance(), context.Get(), rule.Get(), false);
    auto* form = dynamic_cast<TDBTransitionRuleConfigForm*>(made.get());
    ASSERT_NE(form, nullptr) << "the registry picks the rule dialog";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Configure Transition"));
    EXPECT_EQ(form->MusicItemCountBox()->value(), 2);
    EXPECT_EQ(form->FolderEdit()->text(), QString()) << "a deleted folder shows nothing";
    // The empty list must not block input: the text typed into the box next is saved although it
    // was not among the offered values.
    form->FillValueList(1);
    EXPECT_EQ(form->AttributeValueBox(1)->count(), 0) << "no values for an attribute that is not standard";
    form->AttributeValueBox(1)->setEditText(QStringLiteral("typed"));
    // Saves into the same rule the dialog was made for. The folder edit is empty at this point
    // while the rule still holds 987654, so Save must not take the folder from the visible text,
    // or opening and saving a rule would wipe its folder.
    form->Save(rule.Get());
    EXPECT_EQ(rule->GetItem1AttributeValue(), QStringLiteral("typed"));
    EXPECT_EQ(rule->GetFolder(), QStringLiteral("987654")) << "the stored folder stays";
}

// ---- soft attribute filters ----

TEST_F(MusicTemplateEditorTest, SoftFilterNumbersStayWithinTheGeneratorsRange)
{
    TDBEditSoftAttributeFilterForm form(nullptr, fAccess.Get(), nullptr, Instance());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Soft Attribute Filter"));
    TSoftAttributeFilter filter;
    filter.Name = QStringLiteral("Genre");
    filter.Priority = 5;
    filter.Penalty = 0;
    // The last two numbers of a value are its maximum count and its weight: "rock" has no maximum
    // and weight 100, "pop" has 3 and 50. Row 1 is the one edited below.
    filter.Values = {{QStringLiteral("rock"), QString(), 0, 100}, {QStringLiteral("pop"), QStringLiteral("i"), 3, 50}};
    form.SetFilter(filter);
    EXPECT_EQ(form.PenaltyEdit()->text(), QString()) << "penalty 0 shows empty";
    EXPECT_EQ(form.ValueGrid()->item(0, int(TSoftFilterValueColumn::colMaxCount))->text(), QString()) << "Max # 0 shows empty";
    EXPECT_EQ(form.ValueGrid()->item(1, int(TSoftFilterValueColumn::colMaxCount))->text(), QStringLiteral("3"));
    // The round trip shows that the cells left empty for 0 are read back as 0 and not as missing
    // or changed values.
    EXPECT_EQ(form.GetFilter(), filter);

    // The edits run in order on the same row, so each expectation includes what the earlier ones
    // left. "x", "101" and "-1" keep weight 50, then 0 and 100 are taken as the two ends of the
    // range. The weight stays 100 while the count is edited: 4294967296 is 2^32, too big for 32
    // bits, and keeps 3, while 12 is taken. Moving a row changes the expectations after it.
    const struct
    {
        TSoftFilterValueColumn Column;
        const char* Text;
        qint32 Weight;
        qint32 MaxCount;
    } edits[] = {
        {TSoftFilterValueColumn::colWeight, "x", 50, 3},
        {TSoftFilterValueColumn::colWeight, "101", 50, 3},
        {TSoftFilterValueColumn::colWeight, "-1", 50, 3},
        {TSoftFilterValueColumn::colWeight, "0", 0, 3},
        {TSoftFilterValueColumn::colWeight, "100", 100, 3},
        {TSoftFilterValueColumn::colMaxCount, "x", 100, 3},
        {TSoftFilterValueColumn::colMaxCount, "4294967296", 100, 3},
        {TSoftFilterValueColumn::colMaxCount, "12", 100, 12},
    };
    for (const auto& edit : edits) {
        form.SetCellText(1, edit.Column, QString::fromLatin1(edit.Text));
        const TSoftAttributeFilterValue value = form.GetFilter().Values[1];
        EXPECT_EQ(value.Weight, edit.Weight) << edit.Text;
        EXPECT_EQ(value.MaxCount, edit.MaxCount) << edit.Text;
    }
    // Priority follows typed numbers 0..100 only; the penalty keeps its old value beyond 32 bits.
    for (const auto& [text, expected] : {std::pair{"150", 5}, std::pair{"abc", 5}, std::pair{"42", 42}}) {
        // QLineEdit emits textEdited for user input but not for setText, so the test emits it
        // itself; the priority follows that signal. The order counts here too: 150 and abc leave
        // the 5 from the filter, and 42 replaces it last.
        form.PriorityEdit()->setText(QString::fromLatin1(text));
        Q_EMIT form.PriorityEdit()->textEdited(form.PriorityEdit()->text());
        EXPECT_EQ(form.GetFilter().Priority, expected) << text;
    }
    // A penalty other than 0 is needed to see the old value survive: 99999999999 is far above the
    // 32-bit limit of 2147483647, and GetFilter still gives 5. Unlike the priority, the penalty is
    // picked up after setText alone, with no signal emitted.
    filter.Penalty = 5;
    form.SetFilter(filter);
    form.PenaltyEdit()->setText(QStringLiteral("99999999999"));
    EXPECT_EQ(form.GetFilter().Penalty, 5);
    form.PenaltyEdit()->setText(QStringLiteral("7"));
    EXPECT_EQ(form.GetFilter().Penalty, 7);

    // "Add..." appends weight 100 with an empty "Max #"; two non-adjacent rows go.
    form.AddValue();
    // The SetFilter call above put the grid back to the two rows "rock" and "pop", so the added
    // row is index 2.
    ASSERT_EQ(form.ValueGrid()->rowCount(), 3);
    EXPECT_EQ(form.ValueGrid()->item(2, int(TSoftFilterValueColumn::colWeight))->text(), QStringLiteral("100"));
    EXPECT_EQ(form.ValueGrid()->item(2, int(TSoftFilterValueColumn::colMaxCount))->text(), QString());
    form.ValueGrid()->clearSelection();
    // The Select flag adds to the selection instead of replacing it, so rows 0 and 2 end up
    // selected together with "pop" left out between them. Removing row 0 moves the last row from
    // index 2 to 1, so a removal by outdated indexes would take the wrong row. The check for "pop"
    // below catches that.
    form.ValueGrid()->selectionModel()->select(form.ValueGrid()->model()->index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.ValueGrid()->selectionModel()->select(form.ValueGrid()->model()->index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(form.RemoveButton()->isEnabled());
    form.RemoveSelected();
    ASSERT_EQ(form.GetFilter().Values.size(), 1);
    EXPECT_EQ(form.GetFilter().Values[0].Value, QStringLiteral("pop"));
}

TEST_F(MusicTemplateEditorTest, AnEmptyAttributeNameIsRefusedAndOffersNoValues)
{
    // The item gives the library one known value, "rock" for Genre. Without it the empty lists
    // checked below would prove nothing, since there would be no values to offer under any name.
    const TRef<IPlaylistItem> song = Instance()->GetFactory()->CreateFilePlaylistItem(
        fLibrary.StorageFolder() + QStringLiteral("a.mp3"), TFileImportTasks());
    song->SetTitle(QStringLiteral("Rock song"));
    song->GetAttributes()->SetValue(QStringLiteral("Genre"), QStringLiteral("rock"));
    QueryForced<TDBAccess>(fAccess.Get())->AddPlaylistItem(song.Get(), QString());
    TDBEditSoftAttributeFilterForm form(nullptr, fAccess.Get(), nullptr, Instance());
    QStringList messages;
    // Collects the messages in a list, so the test can compare the exact text and see that the
    // refusal reported it once.
    form.SetShowMessage([&](const QString& iMessage) { messages << iMessage; });
    // A default filter has an empty name. No values are offered for it although the library holds
    // a tagged item, and OK must leave the dialog unaccepted.
    form.SetFilter(TSoftAttributeFilter{});
    EXPECT_TRUE(form.KnownValues().isEmpty());
    form.btnOkClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Attribute name must not be empty.")});
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    // With a name the values come from the library's items.
    form.AttributeBox()->setEditText(QStringLiteral("Genre"));
    EXPECT_EQ(form.KnownValues(), QStringList{QStringLiteral("rock")});
    form.AttributeBox()->setEditText(QStringLiteral("Mood"));
    EXPECT_TRUE(form.KnownValues().isEmpty()) << "a new name drops the cached values";
    // "Mood" has no known values, yet OK accepts it: the name must not be empty, but it need not
    // occur in the library.
    form.btnOkClick();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
}

// ---- music templates ----

TEST_F(MusicTemplateEditorTest, BlocksAreEditedAsClonesAndSourcesEnableConfigure)
{
    const TRef<TDBMusicTemplate> edited = MakeInstanceObject<TDBMusicTemplate>(Instance());
    edited->SetName(QStringLiteral("Music"));
    // Block numbers start at 1 and tab indexes at 0, so block 2 is tab 1 and block 3 is tab 2. The
    // whole test depends on this shift.
    edited->GetBlockConfig(2)->SetSource(msExternal);
    edited->GetBlockConfig(3)->SetSource(msHybrid);
    const TDBMusicBlockMode oldMode = edited->GetBlockConfig(3)->GetMode();
    TDBAdminMusicTemplateEditForm form(nullptr, false, edited.Get(), fAccess.Get(), nullptr, Instance());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Music Template"));
    EXPECT_EQ(form.Pages()->currentIndex(), 1) << "an existing template opens on Block Definition";
    ASSERT_EQ(form.BlockTabs()->count(), 16);
    EXPECT_EQ(form.BlockTabs()->tabText(15), QStringLiteral("Block 16"));
    EXPECT_EQ(form.SourceBox()->itemText(0), QStringLiteral("Internal scheduler (use Folder Selection)"));
    EXPECT_EQ(form.ModeBox()->count(), 5);
    // Tab 0 is block 1 with its source untouched, which must behave as internal; tabs 1 and 2 are
    // the external and hybrid blocks set above. Configure is expected for the latter two.
    const struct
    {
        int Tab;
        bool Configure;
    } sources[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& source : sources) {
        form.BlockTabs()->setCurrentIndex(source.Tab);
        EXPECT_EQ(form.ConfigureButton()->isEnabled(), source.Configure) << source.Tab;
    }
    // The loop ended on tab 2, so the source and mode changes from here on go to block 3. The
    // source must end as hybrid again, because the click further down needs the enabled button.
    form.SourceBox()->setCurrentIndex(int(msInternal));
    EXPECT_FALSE(form.ConfigureButton()->isEnabled());
    form.SourceBox()->setCurrentIndex(int(msHybrid));
    EXPECT_TRUE(form.ConfigureButton()->isEnabled());
    form.ModeBox()->setCurrentIndex(int(mbmRandom));
    // Leaving the tab and coming back shows that the mode is kept per block: block 4 must show its
    // own mode, and block 3 the random mode chosen before the switch.
    form.BlockTabs()->setCurrentIndex(3);
    EXPECT_EQ(form.ModeBox()->currentIndex(), int(edited->GetBlockConfig(4)->GetMode()));
    form.BlockTabs()->setCurrentIndex(2);
    EXPECT_EQ(form.ModeBox()->currentIndex(), int(mbmRandom)) << "block 3 keeps its new mode";
    EXPECT_EQ(edited->GetBlockConfig(3)->GetMode(), oldMode) << "only the clone changed";
    bool configured = false;
    // Compares pointers, not contents: the settings handed to the editor must be the very object
    // the form keeps as its clone. Given the template's own settings, a later Cancel could not
    // undo the changes.
    form.SetConfigureImport([&](IPlaylistImportSettings* iSettings) {
        configured = iSettings == form.ImportSettingsClone();
    });
    // QAbstractButton::click does nothing on a disabled button, so this also relies on block 3
    // having the hybrid source.
    form.ConfigureButton()->click();
    EXPECT_TRUE(configured) << "Configure... opens the import settings' clone";
    form.reject();
    EXPECT_EQ(edited->GetBlockConfig(3)->GetMode(), oldMode) << "Cancel leaves block 3 unchanged";

    // A second form on the same template, which the cancelled one left as it was. It makes the
    // same change to block 3 and ends with OK, so the two outcomes differ by the closing step
    // alone.
    TDBAdminMusicTemplateEditForm again(nullptr, false, edited.Get(), fAccess.Get(), nullptr, Instance());
    again.BlockTabs()->setCurrentIndex(2);
    again.ModeBox()->setCurrentIndex(int(mbmRandom));
    again.btnOkClick();
    EXPECT_EQ(edited->GetBlockConfig(3)->GetMode(), mbmRandom) << "OK hands the clone back";

    const TRef<TDBMusicTemplate> fresh = MakeInstanceObject<TDBMusicTemplate>(Instance());
    TDBAdminMusicTemplateEditForm newForm(nullptr, true, fresh.Get(), fAccess.Get(), nullptr, Instance());
    EXPECT_EQ(newForm.Pages()->currentIndex(), 0) << "a new template opens on General";
}

TEST_F(MusicTemplateEditorTest, FolderEntriesComeFromTheAvailableFoldersAndShowTheirPath)
{
    const QString music = AddFolder(fAccess.Get(), QStringLiteral("Music"));
    const QString pop = AddFolder(fAccess.Get(), QStringLiteral("Pop"), music);
    const TRef<TDBMusicTemplate> edited = MakeInstanceObject<TDBMusicTemplate>(Instance());
    TDBAdminMusicTemplateEditForm form(nullptr, false, edited.Get(), fAccess.Get(), nullptr, Instance());
    QTreeWidgetItem* popNode = nullptr;
    // Walks nested nodes as well as top-level ones, which is needed as "Pop" sits below "Music".
    // Nodes are matched by the folder ID kept under Qt::UserRole, not by their caption.
    for (QTreeWidgetItemIterator it(form.AvailableFolders()); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == pop)
            popNode = *it;
    ASSERT_NE(popNode, nullptr);
    // Emitting the signal stands for a double-click without mouse events or a visible window. The
    // entries go to block 1, whose tab is the current one, and the same folder may be entered
    // twice.
    Q_EMIT form.AvailableFolders()->itemDoubleClicked(popNode, 0);
    Q_EMIT form.AvailableFolders()->itemDoubleClicked(popNode, 0);
    ASSERT_EQ(form.BlockClone(1)->GetCount(), 2) << "two double-clicks, two entries";
    EXPECT_EQ(form.BlockClone(1)->GetItem(1)->GetFolder(), pop);
    // Changes the entry behind the tree's back after it was added, so the tree has to pick up the
    // recursive flag by itself. The waits below give it the events it needs for that.
    form.BlockClone(1)->GetItem(0)->SetRecursive(true);
    TDBMusicBlockTreeView& tree = *form.BlockPage()->BlockTree();
    ASSERT_TRUE(WaitFor([&] { return RowCount(tree) == 2; }));
    EXPECT_EQ(Cell(tree, 1, int(TDBMusicBlockColumn::colNumber)), QStringLiteral("2"));
    ASSERT_TRUE(WaitFor([&] {
        return Cell(tree, 0, int(TDBMusicBlockColumn::colFolderItem)) == QStringLiteral("Music > Pop (+ subfolders)");
    })) << Cell(tree, 0, int(TDBMusicBlockColumn::colFolderItem)).toStdString();

    // Narrow columns drop levels from the left.
    const QFontMetrics metrics(tree.font());
    // Measuring with the tree's own font keeps the checks independent of the fonts on the machine.
    // 10000 pixels leave room for the whole path; the second limit is one pixel more than the
    // shortened text needs, so the level "Music" is dropped while "Pop" and the suffix stay.
    const auto width = [&](const QString& iText) { return metrics.horizontalAdvance(iText); };
    const QStringList levels = tree.FolderLevels(pop);
    const QString suffix = tree.RecursiveSuffix(true);
    EXPECT_EQ(ShortenFolderPath(levels, suffix, 10000, width), QStringLiteral("Music > Pop (+ subfolders)"));
    EXPECT_EQ(ShortenFolderPath(levels, suffix, width(QStringLiteral("... > Pop (+ subfolders)")) + 1, width),
              QStringLiteral("... > Pop (+ subfolders)"));

    // A drag from the folders inserts before the target row.
    form.AvailableFolders()->clearSelection();
    QTreeWidgetItem* musicNode = popNode->parent();
    ASSERT_NE(musicNode, nullptr);
    // The MIME data below carries an empty payload, so the dropped folder can only come from this
    // selection. That is why the old selection is cleared first and "Music" is selected alone.
    musicNode->setSelected(true);
    QMimeData data;
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
    // Dropping above the second row inserts at index 1: the entries Pop, Pop become Pop, Music,
    // Pop, and the count goes from 2 to 3.
    ASSERT_TRUE(tree.DropData(&data, tree.Model()->Root()->Children[1].get(), dmAbove, Qt::NoModifier));
    ASSERT_EQ(form.BlockClone(1)->GetCount(), 3);
    EXPECT_EQ(form.BlockClone(1)->GetItem(1)->GetFolder(), music);
    EXPECT_EQ(edited->GetBlockConfig(1)->GetCount(), 0) << "the template changes only on OK";
}

TEST_F(MusicTemplateEditorTest, BelowManagerBothEditorsAreReadOnly)
{
    const TRef<IDBAccess> reader = ReaderAccess();
    const TRef<TDBMusicTemplate> music = MakeInstanceObject<TDBMusicTemplate>(Instance());
    music->SetName(QStringLiteral("Kept"));
    TDBAdminMusicTemplateEditForm musicForm(nullptr, false, music.Get(), reader.Get(), nullptr, Instance());
    EXPECT_FALSE(musicForm.OKButton()->isEnabled());
    EXPECT_FALSE(musicForm.NameEdit()->isEnabled());
    EXPECT_FALSE(musicForm.SourceBox()->isEnabled());
    EXPECT_TRUE(musicForm.BlockPage()->ReadOnly());
    EXPECT_TRUE(musicForm.RulesPage()->ReadOnly());
    // Calls the form's own method for adding, past the disabled widgets, so the refusal has to
    // come from the method itself.
    musicForm.AddFolderEntry(QStringLiteral("1"));
    ASSERT_GT(musicForm.AvailableFolders()->topLevelItemCount(), 0);
    // Something must be selected, or the refused drop would prove nothing: with no folder to
    // insert it could fail for that reason rather than for the missing rights.
    musicForm.AvailableFolders()->topLevelItem(0)->setSelected(true);
    QMimeData data;
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
    EXPECT_FALSE(musicForm.BlockPage()->BlockTree()->DropData(&data, nullptr, dmNowhere, Qt::NoModifier));
    EXPECT_EQ(musicForm.BlockClone(1)->GetCount(), 0) << "neither a double-click nor a drop adds an entry";
    // A disabled edit still accepts setText, as disabling stops only user input. With OK called
    // directly as well, the template keeps its name only if the handler itself respects the
    // missing rights.
    musicForm.NameEdit()->setText(QStringLiteral("Changed"));
    musicForm.btnOkClick();
    EXPECT_EQ(music->GetName(), QStringLiteral("Kept"));

    const TRef<TDBTransitionTemplate> transitions = MakeInstanceObject<TDBTransitionTemplate>(Instance());
    TDBAdminTransitionTemplateEditForm transitionForm(nullptr, false, transitions.Get(), reader.Get(), nullptr,
                                                      Instance());
    EXPECT_FALSE(transitionForm.OKButton()->isEnabled());
    EXPECT_TRUE(transitionForm.RulesPage()->ReadOnly());
    // Handing the page its list must not bring the Add button back to life on a read-only form.
    transitionForm.RulesPage()->SetList(transitions->GetRules().Get());
    EXPECT_FALSE(transitionForm.RulesPage()->AddButton()->isEnabled());
}

TEST_F(MusicTemplateEditorTest, TheEntryDialogKeepsFolderAndItemAndListsSoftFilters)
{
    const QString rock = AddFolder(fAccess.Get(), QStringLiteral("Rock"));
    const QString other = AddFolder(fAccess.Get(), QStringLiteral("Other"));
    const QString song = fLibrary.AddItem(QStringLiteral("a.mp3"), QStringLiteral("Song"));
    const TRef<TDBMusicTemplate> music = MakeInstanceObject<TDBMusicTemplate>(Instance());
    // This form serves to supply the context, which the entry dialog needs to reach the database.
    // The context is a plain pointer taken from its block page, so the editor has to stay alive as
    // long as the dialog is in use.
    TDBAdminMusicTemplateEditForm editor(nullptr, false, music.Get(), fAccess.Get(), nullptr, Instance());
    IInterface* context = editor.BlockPage()->Context();

    const TRef<TDBMusicBlockConfigItem> entry = MakeInstanceObject<TDBMusicBlockConfigItem>(Instance());
    // The entry has both a folder and an item while its mode uses the item. That makes it possible
    // to check that saving in one mode does not clear the value belonging to the other.
    entry->SetMode(imSpecificItem);
    entry->SetFolder(rock);
    entry->SetItem(song);
    TSoftAttributeFilter filter;
    filter.Name = QStringLiteral("Genre");
    // The grid joins the values with their weights in parentheses, here "rock (100), pop (50)".
    // The penalty is left at its default of 0, which gives the empty cell in column 2.
    filter.Values = {{QStringLiteral("rock"), QString(), 0, 100}, {QStringLiteral("pop"), QString(), 0, 50}};
    TSoftAttributeFilter second = filter;
    second.Name = QStringLiteral("Mood");
    entry->SetSoftAttributeFilters({filter, second});
    std::unique_ptr<TBaseConfigForm> made = TBaseConfigForm::AutoCreate(nullptr, Instance(), context, entry.Get(), false);
    auto* form = dynamic_cast<TDBMusicBlockConfigItemConfigForm*>(made.get());
    ASSERT_NE(form, nullptr) << "the registry picks the entry dialog";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Configure Music Block Item"));
    EXPECT_TRUE(form->ItemRadio()->isChecked());
    EXPECT_EQ(form->FolderEdit()->text(), QStringLiteral("Rock"));
    EXPECT_EQ(form->SoftFilterGrid()->item(0, 3)->text(), QStringLiteral("rock (100), pop (50)"));
    EXPECT_EQ(form->SoftFilterGrid()->item(0, 2)->text(), QString()) << "penalty 0 shows empty";

    // Cancelling the filter editor leaves the row; two rows selected: no Configure, Remove takes both.
    form->SetRunFilterEditor([](TDBEditSoftAttributeFilterForm& iForm) {
        iForm.AttributeBox()->setEditText(QStringLiteral("Changed"));
        return int(QDialog::Rejected);
    });
    form->SoftFilterGrid()->selectRow(0);
    form->ConfigureSoftFilter();
    EXPECT_EQ(form->SoftFilters()[0], filter);
    // Two filters are in the grid, so selecting everything makes a multiple selection: Configure
    // works on a single row and is off, Remove accepts several.
    form->SoftFilterGrid()->selectAll();
    EXPECT_FALSE(form->ConfigureSoftFilterButton()->isEnabled());
    EXPECT_TRUE(form->RemoveSoftFilterButton()->isEnabled());
    form->RemoveSoftFilters();
    EXPECT_TRUE(form->SoftFilters().isEmpty());
    // The accepted run fills the editor with a complete filter, so the list grows from empty to
    // one entry, which the saves below then write to the block entry.
    form->SetRunFilterEditor([&](TDBEditSoftAttributeFilterForm& iForm) {
        iForm.SetFilter(filter);
        return int(QDialog::Accepted);
    });
    form->AddSoftFilter();
    ASSERT_EQ(form->SoftFilters().size(), 1);

    // Specific-item mode keeps the folder; back to the folder radio saves it.
    form->Save(entry.Get());
    EXPECT_EQ(entry->GetMode(), imSpecificItem);
    EXPECT_EQ(entry->GetFolder(), rock);
    EXPECT_EQ(entry->GetItem(), song);
    EXPECT_EQ(entry->GetSoftAttributeFilters(), TSoftAttributeFilterArray{filter});
    // Switching the radio changes the mode alone. The second save writes imFolder while the folder
    // and the item both stay, so a user can switch back without choosing the item again.
    form->FolderRadio()->setChecked(true);
    form->Save(entry.Get());
    EXPECT_EQ(entry->GetMode(), imFolder);
    EXPECT_EQ(entry->GetFolder(), rock);
    EXPECT_EQ(entry->GetItem(), song) << "the item stays too";
    // Choosing a folder checks the folder radio, choosing an item the item radio.
    form->SetSelectFolder([&](QString& ioID) { ioID = other; return true; });
    // Both choosers are replaced by functions that write an ID into their argument and return true
    // for a choice made.
    form->SetSelectItem([&](QString& ioID) { ioID = song; return true; });
    QString id;
    // The folder radio is still checked from the step above, so choosing the item first and the
    // folder second makes both calls flip the radio. In the other order the folder check would
    // pass without any change.
    form->SelectItem(id, form->ItemEdit(), true);
    EXPECT_TRUE(form->ItemRadio()->isChecked());
    form->SelectFolder();
    EXPECT_TRUE(form->FolderRadio()->isChecked());
    EXPECT_EQ(form->FolderEdit()->text(), QStringLiteral("Other"));
    // Block entries take their attribute values from the default station.
    const TRef<IPlaylistItem> tagged = Instance()->GetFactory()->CreateFilePlaylistItem(
        fLibrary.StorageFolder() + QStringLiteral("b.mp3"), TFileImportTasks());
    // "pop" is the value of a library item, while the dialog's own filter lists both "rock" and
    // "pop". Getting "pop" alone shows that the values are read from the library and not from the
    // filters.
    tagged->GetAttributes()->SetValue(QStringLiteral("Genre"), QStringLiteral("pop"));
    QueryForced<TDBAccess>(fAccess.Get())->AddPlaylistItem(tagged.Get(), QString());
    EXPECT_EQ(form->ValuesOfAttribute(QStringLiteral("Genre")), QStringList{QStringLiteral("pop")});
}

TEST_F(MusicTemplateEditorTest, TheTemplatesMenuReachesBothEditors)
{
    QMainWindow window;
    AddHourTemplateMenu(&window, Instance(), fAccess.Get());
    QStringList captions;
    // Looks one level deep, into the menus directly on the menu bar, and skips bar actions without
    // a menu, for which menu() is null. The actions are not triggered; the test compares their
    // captions.
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                captions << action->text();
    for (const char* caption : {"Edit Music Template...", "New Music Template...", "Edit Transition Template...",
                                "New Transition Template..."})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(caption))) << caption;
}

// ---- made in the editor, stored, read back and scheduled on every engine ----

class MusicTemplateEnginesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    MusicTemplateEnginesTest() { RegisterForms(); }
    // The library is not a member here, as it is in the other fixture, because its engine comes
    // from the test parameter. The test body creates it, so it is gone again before this program
    // is destroyed.
    TTestProgram fProgram;
};

TEST_P(MusicTemplateEnginesTest, AMusicTemplateMadeInTheEditorReadsBackAndSchedules)
{
    IInstanceData* instance = fProgram.Instance();
    TServedLibrary library(fProgram, GetParam().Engine);
    const TRef<IDBAccess> access = library.Connection().CreateAccess(false);
    const QString station = access->GetDefaultStation();
    const TRef<TDBAccess> raw = QueryForced<TDBAccess>(access.Get());
    // Adds an item to the library and returns its ID. The title also names the file, so titles
    // must differ, and the titles are what the generated playlist is judged by at the end.
    const auto addItem = [&](const QString& iTitle, TPlaylistItemType iType, double iSeconds, const QString& iFolder) {
        const TRef<IPlaylistItem> item = instance->GetFactory()->CreateFilePlaylistItem(
            library.StorageFolder() + iTitle + QStringLiteral(".mp3"), TFileImportTasks());
        {
            // Groups the three changes into one update. The inner braces end the scope before the
            // item is handed to AddPlaylistItem.
            const TUpdateScope update(*item);
            item->SetTitle(iTitle);
            item->SetItemType(iType);
            item->SetDuration(iSeconds);
        }
        return raw->AddPlaylistItem(item.Get(), iFolder);
    };
    const QString songs = AddFolder(access.Get(), QStringLiteral("Songs"));
    const QString jingles = AddFolder(access.Get(), QStringLiteral("Jingles"));
    const QString unused = AddFolder(access.Get(), QStringLiteral("Unused"));
    // Four songs of 100 seconds are the wanted result. The items after them are decoys: "Spot"
    // lies in the right folder but has the wrong type, "Elsewhere" has the right type but the
    // wrong folder, and "Specific" has no folder at all.
    for (int index = 1; index <= 4; ++index)
        addItem(QStringLiteral("Song %1").arg(index), pitMusic, 100, songs);
    addItem(QStringLiteral("Spot"), pitAdvertising, 100, songs);
    addItem(QStringLiteral("Elsewhere"), pitMusic, 100, unused);
    addItem(QStringLiteral("T"), pitJingle, 5, jingles);
    const QString specific = addItem(QStringLiteral("Specific"), pitMusic, 100, QString());

    // Three blocks: folder entries with a type filter and a soft filter, a specific item.
    const TRef<TDBMusicTemplate> edited = MakeInstanceObject<TDBMusicTemplate>(instance);
    TDBAdminMusicTemplateEditForm form(nullptr, true, edited.Get(), access.Get(), nullptr, instance);
    form.NameEdit()->setText(QStringLiteral("Music %1").arg(QString::fromLatin1(GetParam().Name)));
    // Tab 0 is current, so both entries go to block 1. They name the same folder and are told
    // apart by their penalty below.
    form.AddFolderEntry(songs);
    form.AddFolderEntry(songs);
    TSoftAttributeFilter rockPop;
    rockPop.Name = QStringLiteral("Genre");
    rockPop.Penalty = 5;
    rockPop.Values = {{QStringLiteral("rock"), QString(), 0, 100}, {QStringLiteral("pop"), QString(), 0, 50}};
    // The two entries get copies of one filter that differ in the penalty: 0 for the first, 5 for
    // the second. The read-back below checks the second, so it covers both the value and its
    // place.
    for (int index = 0; index < 2; ++index) {
        const TRef<IDBMusicBlockConfigItem> entry = form.BlockClone(1)->GetItem(index);
        entry->SetItemType(pitMusic);
        TSoftAttributeFilter filter = rockPop;
        filter.Penalty = index == 0 ? 0 : 5;
        entry->SetSoftAttributeFilters({filter});
    }
    form.BlockTabs()->setCurrentIndex(1);
    form.AddFolderEntry(songs);
    form.BlockTabs()->setCurrentIndex(2);
    // The mode box acts on the current tab, which makes this block 3. The entry with the specific
    // item is added to the clone with the same number.
    form.ModeBox()->setCurrentIndex(int(mbmExactRepeat));
    const TRef<TDBMusicBlockConfigItem> item = MakeInstanceObject<TDBMusicBlockConfigItem>(instance);
    item->SetMode(imSpecificItem);
    item->SetItem(specific);
    form.BlockClone(3)->Add(item.Get());
    // The rules go straight into the template instead of through the rule dialog. They must
    // survive OK, which copies the block clones back; the stored count of 2 below confirms it.
    edited->GetTransitionRules()->Add(MakeInstanceObject<TDBTransitionRule>(instance).Get());
    edited->GetTransitionRules()->GetItem(0)->SetMusicItemCount(2);
    edited->GetTransitionRules()->GetItem(0)->SetFolder(jingles);
    edited->GetTransitionRules()->Add(MakeInstanceObject<TDBTransitionRule>(instance).Get());
    // A count of 50 songs is out of reach for a fill of 400 seconds with songs of 100, so this
    // rule is there to be stored and must not show up in the result. If it did, "Elsewhere" would
    // appear from its folder.
    edited->GetTransitionRules()->GetItem(1)->SetMusicItemCount(50);
    edited->GetTransitionRules()->GetItem(1)->SetFolder(unused);
    form.btnOkClick();
    ASSERT_EQ(form.result(), int(QDialog::Accepted));

    // Added, then changed and stored again through PUT.
    SaveSchedulingTemplate(access.Get(), QStringLiteral("music"), edited.Get());
    // The first save must put the new ID into the object, because the second save and the load
    // below depend on it.
    ASSERT_FALSE(edited->GetID().isEmpty());
    edited->SetDescription(QStringLiteral("changed"));
    SaveSchedulingTemplate(access.Get(), QStringLiteral("music"), edited.Get());
    const TRef<IDBMusicTemplate> stored = LoadMusicTemplate(instance, access.Get(), edited->GetID());
    // The hashes compare the templates as a whole; the single checks after it name the part that
    // differs if something is lost on the way.
    EXPECT_EQ(stored->GetHash(0), edited->GetHash(0));
    EXPECT_EQ(stored->GetDescription(), QStringLiteral("changed"));
    EXPECT_EQ(stored->GetBlockConfig(1)->GetCount(), 2);
    EXPECT_EQ(stored->GetBlockConfig(1)->GetItem(1)->GetSoftAttributeFilters()[0].Penalty, 5);
    EXPECT_EQ(stored->GetTransitionRules()->GetCount(), 2);

    // Transition templates go the same way.
    const TRef<TDBTransitionTemplate> transitions = MakeInstanceObject<TDBTransitionTemplate>(instance);
    transitions->SetName(QStringLiteral("Rules"));
    transitions->GetRules()->Add(MakeInstanceObject<TDBTransitionRule>(instance).Get());
    SaveSchedulingTemplate(access.Get(), QStringLiteral("transitions"), transitions.Get());
    EXPECT_EQ(LoadTransitionTemplate(instance, access.Get(), transitions->GetID())->GetHash(0), transitions->GetHash(0));

    // An hour of music fill over block 1: songs of the folder only, no spot, the jingle after two songs.
    const TRef<TDBTemplate> hour = MakeInstanceObject<TDBTemplate>(instance);
    hour->SetName(QStringLiteral("Hour"));
    const TRef<TMusicFillDBTemplateItem> fill = MakeInstanceObject<TMusicFillDBTemplateItem>(instance);
    fill->SetBlock(1);
    fill->SetInfinite(false);
    // With 100-second songs and a 5-second jingle, two songs and the jingle make 205 seconds.
    // Filling 400 therefore takes at least a fourth title, which is the minimum checked below.
    fill->SetDuration(400);
    hour->Add(fill.Get());
    // The generator receives the templates by ID, so the hour has to be stored before it runs, as
    // the music template was above.
    SaveHourTemplate(access.Get(), hour.Get());
    const TRef<TDBPlaylistGenerator> generator =
        MakeRef<TDBPlaylistGenerator>(instance, access.Get(), station, TDateTime(), TDBSeasonConfigArray(), QString());
    // A fixed seed makes the random choice repeatable. The checks still avoid depending on which
    // songs come up: they look for the prefix "Song " and not for a number.
    generator->SetRandomSeed(7);
    const TRef<IPlaylist> result =
        generator->GenerateSinglePlaylist(hour->GetID(), edited->GetID(), QString(), TDateTime(), 3600, nullptr);
    QStringList titles;
    for (int index = 0; index < result->GetCount(); ++index)
        titles << result->GetItem(index)->GetTitle();
    const QString joined = titles.join(u'|');
    // An ASSERT, as titles 0 to 2 are indexed right after it. The joined titles are printed on
    // failure, since the sequence is what explains it.
    ASSERT_GE(titles.size(), 4) << joined.toStdString();
    EXPECT_TRUE(titles[0].startsWith(QStringLiteral("Song "))) << joined.toStdString();
    EXPECT_TRUE(titles[1].startsWith(QStringLiteral("Song "))) << joined.toStdString();
    EXPECT_EQ(titles[2], QStringLiteral("T")) << joined.toStdString();
    // Rejects the decoys by name: "Spot" would mean the type filter failed, "Elsewhere" or
    // "Specific" that the folder was ignored.
    for (const QString& title : titles)
        EXPECT_TRUE(title.startsWith(QStringLiteral("Song ")) || title == QStringLiteral("T")) << joined.toStdString();
}

// Runs the test once for each of the three engines and names the runs through TTestEngineName, so
// a failure shows its engine in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, MusicTemplateEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
