// The library folder tree over a served SQLite library: the levels it
// loads, dates grouped by year, month and day, the drop rules, renaming by
// user level, moving items and folders, and subfolders of other users
// shown after collapsing and expanding.

#include "DB/GUI/Forms/TreeViews/DBBrowserTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"

#include "DB/DBTypes.h"
#include "DB/DBAccess.h"
#include "DB/GUI/Forms/DBFolderConfigForm.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QAction>
#include <QCheckBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList Captions(const TDBBrowserNode* iNode)
{
    QStringList captions;
    for (int row = 0; row < iNode->rowCount(); ++row)
        captions << iNode->Child(row)->Data.Caption;
    return captions;
}

class DBBrowserTreeViewTest : public ::testing::Test
{
protected:
    DBBrowserTreeViewTest()
        : fServed(fProgram, seSQLite)
    {
        fAccess = QueryForced<TDBAccess>(fServed.Connection().CreateAccess(false).Get());
        fItems = std::make_unique<TDBItemTreeView>(nullptr, fProgram.Instance(), fAccess.Get(), QStringLiteral("1"));
        fTree = std::make_unique<TDBBrowserTreeView>(nullptr, fProgram.Instance(), fAccess.Get(), QStringLiteral("1"),
                                                     fItems.get());
    }
    TRef<TDBAccess> AccessAs(const TTestUser& iUser)
    {
        return QueryForced<TDBAccess>(fServed.Connection()
                                          .CreateAccessWithAuthentication(
                                              TDBAuthData::NewCredentials(iUser.Name, iUser.Password), false)
                                          .Get());
    }
    TDBBrowserNode* FolderRoot(TDBBrowserTreeView& iTree)
    {
        iTree.ExpandNode(iTree.DatabaseNode());
        iTree.ExpandNode(iTree.FolderRootNode());
        return iTree.FolderRootNode();
    }

    TTestProgram fProgram;
    TServedLibrary fServed;
    TRef<TDBAccess> fAccess;
    std::unique_ptr<TDBItemTreeView> fItems;
    std::unique_ptr<TDBBrowserTreeView> fTree;
};

TEST_F(DBBrowserTreeViewTest, DatesGroupNewestFirst)
{
    auto* attribute = new TDBBrowserNode(TDBBrowserNodeData{cNodeAttribute, 0, {}, QStringLiteral("Aired")});
    fTree->NodeModel()->appendRow(attribute);
    fTree->AddAttributeValues(attribute,
                              {QStringLiteral("2023-05-06"), QStringLiteral("soon"), QStringLiteral("2021-03-04"),
                               QStringLiteral("2023-01-02")},
                              false);
    EXPECT_EQ(Captions(attribute), (QStringList{QStringLiteral("2023"), QStringLiteral("2021"), QStringLiteral("soon")}));
    TDBBrowserNode* year = attribute->Child(0);
    EXPECT_EQ(year->Data.NodeType, cNodeAttributeRange);
    EXPECT_EQ(year->Data.Prefix, QStringLiteral("2023-"));
    EXPECT_EQ(attribute->Child(2)->Data.NodeType, cNodeAttributeValue);
    year->removeRows(0, year->rowCount());
    // What the server answers for the prefix.
    fTree->AddRangeValues(year, {QStringLiteral("2023-01-02"), QStringLiteral("2023-05-06")});
    EXPECT_EQ(Captions(year), (QStringList{QStringLiteral("2023-05"), QStringLiteral("2023-01")}));
    TDBBrowserNode* month = year->Child(0);
    EXPECT_EQ(month->Data.Prefix, QStringLiteral("2023-05-"));
    month->removeRows(0, month->rowCount());
    fTree->AddRangeValues(month, {QStringLiteral("2023-05-06")});
    ASSERT_EQ(Captions(month), QStringList{QStringLiteral("2023-05-06")});
    EXPECT_EQ(month->Child(0)->Data.NodeType, cNodeAttributeValue);
    EXPECT_EQ(month->Child(0)->Data.AttributeValue, QStringLiteral("2023-05-06"));

    // Date-times go down to the day, whose values show the time of day.
    auto* stamp = new TDBBrowserNode(TDBBrowserNodeData{cNodeAttribute, 0, {}, QStringLiteral("Stamp")});
    fTree->NodeModel()->appendRow(stamp);
    fTree->AddAttributeValues(stamp, {QStringLiteral("2023-05-06T10:00:00")}, true);
    TDBBrowserNode* node = stamp->Child(0);
    for (const QString& caption : {QStringLiteral("2023-05"), QStringLiteral("2023-05-06")}) {
        node->removeRows(0, node->rowCount());
        fTree->AddRangeValues(node, {QStringLiteral("2023-05-06T10:00:00")});
        ASSERT_EQ(Captions(node), QStringList{caption});
        node = node->Child(0);
    }
    node->removeRows(0, node->rowCount());
    fTree->AddRangeValues(node, {QStringLiteral("2023-05-06T10:00:00")});
    ASSERT_EQ(Captions(node), QStringList{QStringLiteral("10:00:00")});
    EXPECT_EQ(node->Child(0)->Data.AttributeValue, QStringLiteral("2023-05-06T10:00:00"));
}

TEST_F(DBBrowserTreeViewTest, LevelsAndSubfoldersOfOtherUsersAfterCollapseAndExpand)
{
    const QString a = fAccess->CreateFolder(QStringLiteral("A 10"), QStringLiteral("root"));
    fAccess->CreateFolder(QStringLiteral("A 9"), QStringLiteral("root"));
    fTree->ExpandNode(fTree->DatabaseNode());
    EXPECT_EQ(Captions(fTree->DatabaseNode()),
              (QStringList{QStringLiteral("Folders"), QStringLiteral("Artists"), QStringLiteral("Types"),
                           QStringLiteral("Attributes"), QStringLiteral("Storages"), QStringLiteral("Everything")}));
    TDBBrowserNode* root = FolderRoot(*fTree);
    EXPECT_EQ(Captions(root), (QStringList{QStringLiteral("A 9"), QStringLiteral("A 10"), QStringLiteral("Unsorted")}));

    TDBBrowserNode* folder = fTree->FindChild(root, cNodeFolder, a);
    ASSERT_NE(folder, nullptr);
    fTree->ExpandNode(folder);
    EXPECT_EQ(Captions(folder), QStringList{});
    // Another user adds a subfolder meanwhile.
    AccessAs(TServedLibrary::cManager)->CreateFolder(QStringLiteral("Sub"), a);
    fTree->ExpandNode(folder);
    fTree->CollapseNode(folder);
    fTree->ExpandNode(folder);
    EXPECT_EQ(Captions(folder), QStringList{QStringLiteral("Sub")});

    // Focusing a folder makes the list show its items.
    fTree->SetFocusedNode(folder);
    EXPECT_EQ(fTree->FocusedNodeType(), cNodeFolder);
    EXPECT_EQ(fItems->NavigationState().DisplayType, dtFolder);
    EXPECT_EQ(fItems->Parameters()->GetValue(QStringLiteral("folder")), a);
}

TEST_F(DBBrowserTreeViewTest, RenamingNeedsAFolderAndFolderManagerLevel)
{
    const QString a = fAccess->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    TDBBrowserNode* folder = fTree->FindChild(FolderRoot(*fTree), cNodeFolder, a);
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(fTree->CanRename(folder));
    EXPECT_TRUE(folder->isEditable());
    fTree->RenameFolder(folder, QStringLiteral("Renamed"));
    EXPECT_EQ(folder->text(), QStringLiteral("Renamed"));
    fTree->CollapseNode(fTree->FolderRootNode());
    EXPECT_EQ(fTree->FindChild(FolderRoot(*fTree), cNodeFolder, a)->Data.Caption, QStringLiteral("Renamed"));
    EXPECT_FALSE(fTree->CanRename(fTree->FolderRootNode()));
    EXPECT_FALSE(fTree->CanRename(fTree->FindChild(fTree->FolderRootNode(), cNodeUnsorted, {})));

    const TRef<TDBAccess> reader = AccessAs(TServedLibrary::cReader);
    TDBBrowserTreeView readOnly(nullptr, fProgram.Instance(), reader.Get(), QStringLiteral("1"), nullptr);
    TDBBrowserNode* seen = readOnly.FindChild(FolderRoot(readOnly), cNodeFolder, a);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(readOnly.CanRename(seen));
    EXPECT_FALSE(seen->isEditable());
    EXPECT_THROW(readOnly.RenameFolder(seen, QStringLiteral("No")), Exception);
    EXPECT_EQ(seen->text(), QStringLiteral("Renamed"));
}

TEST_F(DBBrowserTreeViewTest, DropRules)
{
    const QString a = fAccess->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    const QString sub = fAccess->CreateFolder(QStringLiteral("A1"), a);
    const QString b = fAccess->CreateFolder(QStringLiteral("B"), QStringLiteral("root"));
    const QString smart = fAccess->CreateFolder(QStringLiteral("S"), QStringLiteral("root"));
    TDBBrowserNode* root = FolderRoot(*fTree);
    TDBBrowserNode* nodeA = fTree->FindChild(root, cNodeFolder, a);
    TDBBrowserNode* nodeB = fTree->FindChild(root, cNodeFolder, b);
    TDBBrowserNode* nodeS = fTree->FindChild(root, cNodeFolder, smart);
    TDBBrowserNode* unsorted = fTree->FindChild(root, cNodeUnsorted, {});
    fTree->ExpandNode(nodeA);
    TDBBrowserNode* nodeA1 = fTree->FindChild(nodeA, cNodeFolder, sub);
    nodeS->Data.IsSmartFolder = true;
    fTree->ExpandNode(fTree->FindChild(fTree->DatabaseNode(), cNodeItemTypeRoot, {}));
    TDBBrowserNode* jingles =
        fTree->FindChild(fTree->FindChild(fTree->DatabaseNode(), cNodeItemTypeRoot, {}), cNodeItemType, QStringLiteral("Jingle"));
    ASSERT_NE(jingles, nullptr);

    using TSource = TDBBrowserTreeView::TDragSource;
    const struct
    {
        const char* Case;
        TDBBrowserNode* Focused;
        TSource Source;
        TDBBrowserNode* Target;
        bool Ctrl;
        bool Allowed;
    } cases[] = {
        {"folder onto itself", nodeA, TSource::Tree, nodeA, false, false},
        {"folder onto its subfolder", nodeA, TSource::Tree, nodeA1, false, false},
        {"folder onto its parent", nodeA1, TSource::Tree, nodeA, false, false},
        {"folder onto another folder", nodeA1, TSource::Tree, nodeB, false, true},
        {"folder onto the root", nodeA1, TSource::Tree, root, false, true},
        {"folder onto unsorted", nodeA1, TSource::Tree, unsorted, false, false},
        {"items into a folder", nodeA, TSource::ItemList, nodeB, false, true},
        {"items into a smart folder", nodeA, TSource::ItemList, nodeS, false, false},
        {"items out of a smart folder", nodeS, TSource::ItemList, nodeB, false, false},
        {"items onto unsorted", nodeA, TSource::ItemList, unsorted, false, true},
        {"items onto unsorted with Ctrl", nodeA, TSource::ItemList, unsorted, true, false},
        {"items onto a type", nodeA, TSource::ItemList, jingles, false, true},
        {"items onto the root", nodeA, TSource::ItemList, root, false, false},
        {"other sources", nodeA, TSource::Other, nodeB, false, false},
    };
    for (const auto& c : cases) {
        fTree->SetFocusedNode(c.Focused);
        EXPECT_EQ(fTree->CanDrop(c.Source, c.Target, c.Ctrl), c.Allowed) << c.Case;
    }
}

TEST_F(DBBrowserTreeViewTest, DroppedItemsAndFoldersMove)
{
    ASSERT_TRUE(MakeTone(fServed.StorageFolder() + QStringLiteral("t.wav"), 1));
    const QString item = fServed.AddItem(QStringLiteral("t.wav"), QStringLiteral("Tone"));
    const QString a = fAccess->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    const QString b = fAccess->CreateFolder(QStringLiteral("B"), QStringLiteral("root"));
    fAccess->AddItemToFolder(item, a);
    TDBBrowserNode* root = FolderRoot(*fTree);
    fTree->SetFocusedNode(fTree->FindChild(root, cNodeFolder, a));
    ASSERT_EQ(fItems->GetAllIDs(), QStringList{item});
    fTree->DropItems({item}, fTree->FindChild(root, cNodeFolder, b), false);
    EXPECT_EQ(fAccess->GetFolderContent(a)->GetCount(), 0);
    EXPECT_EQ(fAccess->GetFolderContent(b)->GetCount(), 1);
    EXPECT_EQ(fItems->RowCount(), 0) << "moved rows leave the list";
    // Onto the folder the list shows nothing is dropped.
    fTree->DropItems({item}, fTree->FindChild(root, cNodeFolder, a), true);
    EXPECT_EQ(fAccess->GetFolderContent(a)->GetCount(), 0);
    fTree->SetFocusedNode(fTree->FindChild(root, cNodeFolder, b));
    fTree->DropItems({item}, fTree->FindChild(root, cNodeFolder, a), true);
    EXPECT_EQ(fAccess->GetFolderContent(a)->GetCount(), 1) << "Ctrl adds";
    EXPECT_EQ(fAccess->GetFolderContent(b)->GetCount(), 1);

    // B moves below A; A is collapsed, so B's node goes and A gets children.
    fTree->SetFocusedNode(fTree->FindChild(root, cNodeFolder, b));
    fTree->DropFolder(fTree->FocusedNode(), fTree->FindChild(root, cNodeFolder, a));
    EXPECT_EQ(fTree->FindChild(root, cNodeFolder, b), nullptr);
    TDBBrowserNode* nodeA = fTree->FindChild(root, cNodeFolder, a);
    fTree->ExpandNode(nodeA);
    EXPECT_EQ(Captions(nodeA), QStringList{QStringLiteral("B")});
}

} // namespace

TEST_F(DBBrowserTreeViewTest, FolderPropertiesForFoldersFromManagerOnAndTheirSmartMark)
{
    const QString a = fAccess->CreateFolder(QStringLiteral("A"), QStringLiteral("root"));
    TDBBrowserNode* folder = fTree->FindChild(FolderRoot(*fTree), cNodeFolder, a);
    ASSERT_NE(folder, nullptr);
    fTree->SetFocusedNode(fTree->FolderRootNode());
    EXPECT_FALSE(fTree->FolderPropertiesAction()->isVisible());
    fTree->SetFocusedNode(folder);
    EXPECT_TRUE(fTree->FolderPropertiesAction()->isVisible());

    // The dialog on the served library: its configuration read and stored.
    {
        TDBFolderConfigForm form(nullptr, a, QStringLiteral("1"), fAccess.Get(), nullptr, fProgram.Instance());
        EXPECT_FALSE(form.IsSmartFolder());
        form.ImportOverrideBox()->setChecked(true);
        form.TurnIntoSmartFolder();
        form.SaveToDatabase();
    }
    fAccess->InvalidateConfigCache(TDBAccessCachedConfigParts{ccpFolderConfig});
    EXPECT_EQ(fAccess->GetFolderConfig(a, QStringLiteral("1"))->ReadString(QStringLiteral("ImportSettingsOverride"), {}),
              QStringLiteral("on"));
    TDBFolderConfigForm again(nullptr, a, QStringLiteral("1"), fAccess.Get(), nullptr, fProgram.Instance());
    EXPECT_TRUE(again.IsSmartFolder());
    EXPECT_TRUE(again.ImportOverrideBox()->isChecked());

    const struct
    {
        bool Accepted;
        bool Changed;
        bool Smart;
        bool Marked;
    } cases[] = {{false, true, true, false}, {true, false, true, false}, {true, true, true, true},
                 {true, true, false, false}};
    for (const auto& c : cases) {
        QString asked;
        fTree->RunFolderProperties = [&](const QString& iFolder, bool& oChanged, bool& oSmart) {
            asked = iFolder;
            oChanged = c.Changed;
            oSmart = c.Smart;
            return c.Accepted;
        };
        fTree->FolderPropertiesAction()->trigger();
        EXPECT_EQ(asked, a);
        EXPECT_EQ(folder->Data.IsSmartFolder, c.Marked);
    }

    const TRef<TDBAccess> reader = AccessAs(TServedLibrary::cReader);
    TDBBrowserTreeView readOnly(nullptr, fProgram.Instance(), reader.Get(), QStringLiteral("1"), nullptr);
    TDBBrowserNode* seen = readOnly.FindChild(FolderRoot(readOnly), cNodeFolder, a);
    ASSERT_NE(seen, nullptr);
    readOnly.SetFocusedNode(seen);
    EXPECT_FALSE(readOnly.FolderPropertiesAction()->isVisible());
}
