// The query lists of the database windows (merge by ID, natural order,
// header clicks, failed reloads), the storage list, the item and folder
// pickers and the database icon list.

#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/GUI/Forms/DBSelectItemForm.h"
#include "DB/GUI/Forms/TreeViews/DBStorageTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBTreeView.h"
#include "DB/GUI/Forms/TreeViews/DatabaseIcons.h"

#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Answers every GET with the next scripted JSON reply; an empty script
// entry raises.
class TScriptedAccess final : public TFakeDBAccessBase
{
public:
    QStringList Replies;
    QStringList Requests;

    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("{DB}"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return {}; }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}

    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage*, IProgressIndicator*) override
    {
        Requests << iMethod + u' ' + iURL + u' ' + iStation + u' ' +
                        (iParameters ? iParameters->GetCommaText() : QString());
        const QString reply = Replies.isEmpty() ? QStringLiteral("[]") : Replies.takeFirst();
        if (reply.isEmpty())
            throw EMessage(QStringLiteral("connection refused"));
        return JSONToPersistentStorage(reply);
    }

protected:
    ~TScriptedAccess() override = default;
};

QStringList Column(const TDBQueryTreeView& iView, int iColumn)
{
    QStringList texts;
    for (int row = 0; row < iView.RowCount(); ++row)
        texts << iView.CellText(iView.GetObject(row), iColumn);
    return texts;
}

int RowOfID(const TDBQueryTreeView& iView, const QString& iID)
{
    for (int row = 0; row < iView.RowCount(); ++row)
        if (iView.GetDatabaseID(row) == iID)
            return row;
    return -1;
}

void ClickHeader(TDBQueryTreeView& iView, int iColumn, Qt::MouseButton iButton)
{
    QHeaderView* header = iView.header();
    const QPoint point(header->sectionViewportPosition(iColumn) + 5, header->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, point, header->viewport()->mapToGlobal(point), iButton, iButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, header->viewport()->mapToGlobal(point), iButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &release);
}

class DBTreeViewsTest : public ::testing::Test
{
protected:
    DBTreeViewsTest()
        : fAccess(MakeRef<TScriptedAccess>())
        , fView(nullptr, fProgram.Instance(), fAccess.Get(), QStringLiteral("st1"))
    {
        fView.SetColumns({QStringLiteral("ID"), QStringLiteral("Title")});
        fView.resize(400, 300);
        fView.show();
    }

    TTestProgram fProgram;
    TRef<TScriptedAccess> fAccess;
    TDBQueryTreeView fView;
};

TEST_F(DBTreeViewsTest, AnEmptyPathClearsWithoutARequestAndAnEmptyReplyRemovesEveryRow)
{
    fAccess->Replies = {QStringLiteral(R"([{"ID":"1","Title":"a"}])"), QStringLiteral("[]")};
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("search=x")});
    int changes = 0;
    fView.OnContentChange = [&](TDBQueryTreeView*) { ++changes; };
    fView.SetURLAndParameters(QStringLiteral("/items"), parameters.Get());
    EXPECT_EQ(fView.RowCount(), 1);
    EXPECT_EQ(fAccess->Requests, QStringList{QStringLiteral("GET /items st1 search=x")});
    fView.SetURL(QString());
    EXPECT_EQ(fView.RowCount(), 0);
    EXPECT_EQ(fAccess->Requests.size(), 1) << "no request without a path";
    fView.SetURL(QStringLiteral("/items"));
    EXPECT_EQ(fView.RowCount(), 0);
    EXPECT_EQ(fAccess->Requests.size(), 2);
    EXPECT_EQ(fAccess->Requests.last(), QStringLiteral("GET /items st1 ")) << "the parameters were replaced";
    EXPECT_EQ(changes, 3);
}

TEST_F(DBTreeViewsTest, AMergeKeepsSelectionAndFocusUpdatesRowsAndDropsVanishedOnes)
{
    fAccess->Replies = {
        QStringLiteral(R"([{"ID":"1","Title":"one"},{"ID":"2","Title":"two"},{"ID":"3","Title":"three"}])"),
        QStringLiteral(R"([{"ID":"4","Title":"four"},{"ID":"3","Title":"three again"},{"ID":"1","Title":"one"}])")};
    fView.SetURL(QStringLiteral("/items"));
    ASSERT_EQ(fView.RowCount(), 3);
    fView.selectionModel()->select(fView.model()->index(RowOfID(fView, QStringLiteral("3")), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    fView.selectionModel()->setCurrentIndex(fView.model()->index(RowOfID(fView, QStringLiteral("1")), 0),
                                            QItemSelectionModel::NoUpdate);

    fView.Reload(false);
    EXPECT_EQ(fView.RowCount(), 3);
    EXPECT_EQ(RowOfID(fView, QStringLiteral("2")), -1) << "a vanished ID is removed";
    ASSERT_GE(RowOfID(fView, QStringLiteral("4")), 0);
    const int three = RowOfID(fView, QStringLiteral("3"));
    EXPECT_EQ(fView.SelectedRows(), QList<int>{three});
    EXPECT_EQ(fView.CellText(fView.GetObject(three), 1), QStringLiteral("three again"));
    EXPECT_EQ(fView.GetDatabaseID(fView.FocusedRow()), QStringLiteral("1"));
    const TRef<IPersistentArray> all = fView.GetAllObjects();
    EXPECT_EQ(all->GetCount(), 3);
}

TEST_F(DBTreeViewsTest, DuplicateIDsGiveTwoNewRowsButOneShownRow)
{
    struct TCase
    {
        const char* Name;
        QString First;
        QString Second;
        QStringList Titles;
    };
    const QList<TCase> cases{
        {"new duplicates become two rows", QStringLiteral("[]"),
         QStringLiteral(R"([{"ID":"7","Title":"a"},{"ID":"7","Title":"b"}])"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"a shown ID takes the later element", QStringLiteral(R"([{"ID":"7","Title":"old"}])"),
         QStringLiteral(R"([{"ID":"7","Title":"a"},{"ID":"7","Title":"b"}])"), {QStringLiteral("b")}},
    };
    for (const TCase& test : cases) {
        fAccess->Replies = {test.First, test.Second};
        fView.SetURL(QStringLiteral("/items"));
        fView.Reload(false);
        EXPECT_EQ(Column(fView, 1), test.Titles) << test.Name;
    }
}

TEST_F(DBTreeViewsTest, TheHeaderSortsInNaturalOrderAndOnlyForTheLeftButton)
{
    fAccess->Replies = {QStringLiteral(
        R"([{"ID":"1","Title":"Item 10"},{"ID":"2","Title":"item 2"},{"ID":"3","Title":"Item 1"}])")};
    fView.SetURL(QStringLiteral("/items"));
    const QStringList replyOrder{QStringLiteral("Item 10"), QStringLiteral("item 2"), QStringLiteral("Item 1")};
    ClickHeader(fView, 1, Qt::RightButton);
    EXPECT_EQ(Column(fView, 1), replyOrder) << "a right click sorts nothing";
    EXPECT_EQ(fView.SortColumn(), -1);

    ClickHeader(fView, 1, Qt::LeftButton);
    EXPECT_EQ(Column(fView, 1),
              (QStringList{QStringLiteral("Item 1"), QStringLiteral("item 2"), QStringLiteral("Item 10")}));
    ClickHeader(fView, 1, Qt::RightButton);
    EXPECT_EQ(fView.SortDirection(), Qt::AscendingOrder) << "a right click toggles nothing";
    ClickHeader(fView, 1, Qt::LeftButton);
    EXPECT_EQ(Column(fView, 1),
              (QStringList{QStringLiteral("Item 10"), QStringLiteral("item 2"), QStringLiteral("Item 1")}));
    ClickHeader(fView, 0, Qt::LeftButton);
    EXPECT_EQ(fView.SortColumn(), 0);
    EXPECT_EQ(fView.SortDirection(), Qt::AscendingOrder) << "another column starts ascending";
}

TEST_F(DBTreeViewsTest, AFailedFullReloadKeepsTheRowsAndASortedMergeStaysSorted)
{
    fAccess->Replies = {QStringLiteral(R"([{"ID":"1","Title":"b"},{"ID":"2","Title":"a"}])"), QString(),
                        QStringLiteral(R"({"ID":"1"})"),
                        QStringLiteral(R"([{"ID":"1","Title":"b"},{"ID":"2","Title":"a"},{"ID":"3","Title":"A0"}])")};
    fView.SetURL(QStringLiteral("/items"));
    fView.HeaderClick(1);
    EXPECT_THROW(fView.Reload(true), Exception);
    EXPECT_EQ(Column(fView, 1), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_THROW(fView.Reload(true), Exception) << "a reply that is no array";
    EXPECT_EQ(fView.RowCount(), 2);
    fView.Reload(false);
    EXPECT_EQ(Column(fView, 1), (QStringList{QStringLiteral("a"), QStringLiteral("A0"), QStringLiteral("b")}));
}

TEST_F(DBTreeViewsTest, StorageItemCountsShowAndSortAsNumbersZeroWhenMissing)
{
    fAccess->Replies = {QStringLiteral(
        R"([{"ID":"1","Name":"Ten","ItemCount":10},{"ID":"2","Name":"None"},{"ID":"3","Name":"Two","ItemCount":2}])")};
    TDBStorageTreeView storages(nullptr, fProgram.Instance(), fAccess.Get(), QString());
    EXPECT_EQ(fAccess->Requests.value(0), QStringLiteral("GET /storages  ")) << "loads when made";
    storages.HeaderClick(3);
    EXPECT_EQ(Column(storages, 3), (QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("10")}));
    EXPECT_EQ(Column(storages, 1), (QStringList{QStringLiteral("None"), QStringLiteral("Two"), QStringLiteral("Ten")}));
    EXPECT_EQ(storages.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Default Location"));
}

TEST_F(DBTreeViewsTest, TheIconListHasOneNamedImagePerIconInOrder)
{
    QObject owner;
    const TDatabaseIconImageList* icons = CreateDatabaseIconImageList(&owner, 16, QStringLiteral("Database"));
    const TEnumTable& table = TEnum<TDatabaseIcon>::Table();
    ASSERT_EQ(icons->Count(), table.Count());
    EXPECT_EQ(icons->Name(int(diFolder)), QStringLiteral("folder"));
    EXPECT_EQ(icons->Name(int(diEverything)), QStringLiteral("everything"));
    EXPECT_EQ(icons->IndexOf(QStringLiteral("smartfolder")), int(diSmartFolder));
}

// "Select Item" over a SQLite library.
class DBSelectItemFormTest : public ::testing::Test
{
protected:
    DBSelectItemFormTest() : fServed(fProgram, seSQLite) {}

    TTestProgram fProgram;
    TServedLibrary fServed;
};

TEST_F(DBSelectItemFormTest, SearchingReturnsTheFocusedItemWithItsDuration)
{
    ASSERT_TRUE(MakeTone(fServed.StorageFolder() + QStringLiteral("a.wav"), 1.5));
    ASSERT_TRUE(MakeTone(fServed.StorageFolder() + QStringLiteral("b.wav"), 0.5));
    const TRef<IDBAccess> access = fServed.Connection().CreateAccess(true);
    // Items with their measured duration.
    const auto add = [&](const QString& iName, const QString& iTitle) {
        const TRef<IPlaylistItem> item = fProgram.Instance()->GetFactory()->CreateFilePlaylistItem(
            fServed.StorageFolder() + iName, TFileImportTasks{fitDuration});
        item->SetTitle(iTitle);
        return access->AddPlaylistItem(item.Get(), QString());
    };
    const QString morning = add(QStringLiteral("a.wav"), QStringLiteral("Morning Song"));
    add(QStringLiteral("b.wav"), QStringLiteral("Evening Song"));
    TDBSelectItemForm form(nullptr, access.Get(), nullptr, fProgram.Instance());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Item"));
    EXPECT_EQ(form.SelectedItem(), QString());
    EXPECT_EQ(form.SelectedItemDuration(), 0.0);

    form.SearchEdit()->setText(QStringLiteral("Morning"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.SearchEdit(), &enter);
    ASSERT_EQ(form.TreeView()->RowCount(), 1);
    form.TreeView()->setCurrentIndex(form.TreeView()->model()->index(0, 0));
    EXPECT_EQ(form.SelectedItem(), morning);
    EXPECT_NEAR(form.SelectedItemDuration(), 1.5, 0.05);

    form.SearchEdit()->clear();
    form.Search();
    EXPECT_EQ(form.TreeView()->RowCount(), 1) << "an empty search leaves the result";
    form.SearchEdit()->setText(QStringLiteral("Evening"));
    form.Search();
    EXPECT_EQ(form.TreeView()->RowCount(), 1);
    EXPECT_EQ(form.SelectedItem(), QString()) << "a new search clears the focus";
}

TEST_F(DBSelectItemFormTest, TheStorageListOfALibraryMergesItsRowsAndSortsNaturally)
{
    const TRef<IDBAccess> access = fServed.Connection().CreateAccess(true);
    TDBStorageTreeView storages(nullptr, fProgram.Instance(), access.Get(), QString());
    ASSERT_EQ(storages.RowCount(), 1);
    storages.selectionModel()->select(storages.model()->index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    storages.selectionModel()->setCurrentIndex(storages.model()->index(0, 0), QItemSelectionModel::NoUpdate);
    for (const auto& [index, name] : {std::pair{2, "Item 10"}, std::pair{3, "item 2"}, std::pair{4, "Item 1"}})
        fServed.Library().Execute(QStringLiteral("INSERT INTO storages (idx, name, description, defaultLocation) "
                                                 "VALUES (%1, '%2', '', '/srv/%1/')")
                                      .arg(index)
                                      .arg(QLatin1String(name)));
    storages.HeaderClick(1);
    storages.Reload(false);
    EXPECT_EQ(Column(storages, 1), (QStringList{QStringLiteral("Item 1"), QStringLiteral("item 2"),
                                                QStringLiteral("Item 10"), QStringLiteral("Music")}));
    EXPECT_EQ(storages.GetDatabaseID(storages.FocusedRow()), QStringLiteral("1")) << "the focus stays on its row";
    ASSERT_EQ(storages.SelectedRows().size(), 1);
    EXPECT_EQ(storages.GetDatabaseID(storages.SelectedRows().first()), QStringLiteral("1"));
    fServed.Library().Execute(QStringLiteral("DELETE FROM storages WHERE idx=3"));
    storages.Reload(false);
    EXPECT_EQ(Column(storages, 1),
              (QStringList{QStringLiteral("Item 1"), QStringLiteral("Item 10"), QStringLiteral("Music")}));
}

TEST_F(DBSelectItemFormTest, AnItemEditTakesTheChosenItemOnlyOnOK)
{
    ASSERT_TRUE(MakeTone(fServed.StorageFolder() + QStringLiteral("c.wav"), 0.5));
    const QString id = fServed.AddItem(QStringLiteral("c.wav"), QStringLiteral("Jingle"));
    const TRef<IDBAccess> access = fServed.Connection().CreateAccess(true);
    QLineEdit edit;
    QString chosen = QStringLiteral("old");
    double duration = -1;
    const auto pick = [](int iResult) {
        return [iResult](TDBSelectItemForm& iForm) {
            iForm.SearchEdit()->setText(QStringLiteral("Jingle"));
            iForm.Search();
            iForm.TreeView()->setCurrentIndex(iForm.TreeView()->model()->index(0, 0));
            return iResult;
        };
    };
    EXPECT_FALSE(SelectItemForEditWithDuration(fProgram.Instance(), nullptr, access.Get(), duration, chosen, &edit,
                                               pick(QDialog::Rejected)));
    EXPECT_EQ(chosen, QStringLiteral("old"));
    EXPECT_EQ(duration, -1);
    EXPECT_TRUE(SelectItemForEditWithDuration(fProgram.Instance(), nullptr, access.Get(), duration, chosen, &edit,
                                              pick(QDialog::Accepted)));
    EXPECT_EQ(chosen, id);
    EXPECT_GE(duration, 0);
    EXPECT_EQ(edit.text(), id + QStringLiteral(": Jingle"));
}

TEST(DBSelectFolderFormTest, OKNeedsAFocusedFolderThatIsNoRefusedSmartFolder)
{
    TTestProgram program;
    const TDBFolderInfoArray infos{{QStringLiteral("10"), QStringLiteral("root"), QStringLiteral("Music"), false},
                                   {QStringLiteral("11"), QStringLiteral("root"), QStringLiteral("Hits"), true},
                                   {QStringLiteral("12"), QStringLiteral("10"), QStringLiteral("Rock"), false}};
    const std::unique_ptr<TDBFolderTreeNode> tree = BuildFolderTree(infos, false);
    struct TCase
    {
        const char* Name;
        QString Preselected;
        bool DisableSmart;
        bool Enabled;
        QString Selected;
    };
    const QList<TCase> cases{
        {"nothing focused", QString(), true, false, QString()},
        {"a refused smart folder", QStringLiteral("11"), true, false, QStringLiteral("11")},
        {"a smart folder allowed", QStringLiteral("11"), false, true, QStringLiteral("11")},
        {"a subfolder", QStringLiteral("12"), true, true, QStringLiteral("12")},
    };
    for (const TCase& test : cases) {
        TDBSelectFolderForm form(nullptr, program.Instance(), nullptr, nullptr, tree.get(), test.Preselected,
                                 test.DisableSmart);
        if (test.DisableSmart && test.Preselected == QStringLiteral("11")) {
            // A disabled item is not made current by the filler: focus it as a key press would.
            QTreeWidgetItem* smart = form.FolderTree()->topLevelItem(1);
            form.FolderTree()->setCurrentItem(smart, 0, QItemSelectionModel::NoUpdate);
        }
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Folder"));
        EXPECT_EQ(form.OKButton()->isEnabled(), test.Enabled) << test.Name;
        EXPECT_EQ(form.SelectedFolder(), test.Selected) << test.Name;
        form.TryAccept();
        EXPECT_EQ(form.result() == QDialog::Accepted, test.Enabled) << test.Name;
    }
}

} // namespace
