// The database window's trees under the instance's skin manager: the
// sections' fonts and row heights reach the rows of the folder tree, the
// library list and the playlist grid, the grid's option keys and columns are
// read, a skin change reloads them all, and a skin without the sections
// leaves the look the window has without a skin.

#include "DB/Support/TestDBEnvironment.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DBTextPlaylistTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBBrowserTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBMainFormSkin.h"
#include "DB/GUI/Window/DBPlaylistPage.h"

#include "DBWindowTestAccess.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/FileTools.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Skins/SkinManagerIntf.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Checks the condition first and runs pending events between checks, so a condition that already
// holds returns at once. It gives up with false after 30 seconds. The tests need it after
// Reload(), because the trees take the new skin over through the event loop.
bool WaitUntil(const std::function<bool()>& iDone)
{
    QDeadlineTimer deadline(30000);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The pixel height of iFont on the screen, plus the 7 pixels a row has by
// default around it.
int DefaultRowHeight(const QFont& iFont)
{
    // A font set in points reports a pixel size of -1, so only a font set in pixels takes this
    // way.
    if (iFont.pixelSize() > 0)
        return iFont.pixelSize() + 7;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // 20 points at 96 dots per inch are 20 * 96 / 72 = 26.67 pixels, rounded to 27, which makes a
    // row of 34.
    return int(std::lround(iFont.pointSizeF() * dpi / 72.0)) + 7;
}

QFont PointFont(int iPoints)
{
    QFont font;
    font.setPointSize(iPoints);
    return font;
}

// The layout is forced first because a tree view puts it off until it is needed, and the rectangle
// could still have the old height. The tree must have a row: without one the index is invalid and
// the height is 0.
int FirstRowHeight(QTreeView& iTree)
{
    iTree.doItemsLayout();
    return iTree.visualRect(iTree.model()->index(0, 0)).height();
}

// The tree and library sections have no FontSize, so they show whether the 20 of [Database] is
// passed down, while the playlist's own 10 must win over it. The three NodeHeight values differ,
// so a height that went to the wrong tree is noticed, and -3 is the invalid one.
const QByteArray cSkin = "[Database]\r\n"
                         "FontSize=20\r\n"
                         "[DatabaseTree]\r\n"
                         "NodeHeight=40\r\n"
                         "[DatabaseLibrary]\r\n"
                         "NodeHeight=-3\r\n"
                         "[DatabasePlaylist]\r\n"
                         "FontSize=10\r\n"
                         "NodeHeight=30\r\n"
                         "Underruns=off\r\n"
                         "ItemColorsFont=on\r\n"
                         "MainColumn=5\r\n"
                         "IconColumn=6\r\n";

// Sections of other windows only.
const QByteArray cOtherSkin = "[Browser]\r\nNodeHeight=50\r\nFontSize=30\r\n";

class DBMainFormSkinTest : public ::testing::Test
{
protected:
    DBMainFormSkinTest()
        : fConfig(MakeRef<TIniFileConfiguration>(fRoot.path() + QStringLiteral("/config")))
    {
        RegisterDatabaseEnumerationTables();
        RegisterGUIEnumerationTables();
        QDir(fRoot.path()).mkpath(QStringLiteral("config"));
        Instance().SetRootFolder(fRoot.path() + u'/');
        Instance().GetFactory()->RegisterClass(IFileEncoderSettings::InterfaceID(),
                                               TInstanceObject::CreateAdapter(ClassOf<TTestFileEncoderSettings>()), 0);
        Instance().SetConfig(fConfig.Get());
        fAttributes = MakeInstanceObject<TStandardAttributeList>(&Instance(), true);
        Instance().SetStandardAttributes(fAttributes.Get());
        fModules = MakeRef<TModuleList>();
        Instance().SetModules(fModules.Get());
        fAccess = MakeInstanceObject<TWindowTestAccess>(&Instance());
        fAccess->Stations = {{QStringLiteral("1"), QStringLiteral("Music")}};
        // One folder is enough to give the folder tree the row that FirstRowHeight() measures.
        fAccess->Folders = {TDBFolderInfo{QStringLiteral("4"), QStringLiteral("root"), QStringLiteral("Music"), false, 0}};
    }
    ~DBMainFormSkinTest() override
    {
        // Only a test that called StartSkins() has a module. It is finalised while the instance
        // still has its module list, configuration and attributes, which are taken out after it.
        if (fModule)
            fModule->Finalize();
        Instance().SetModules(nullptr);
        Instance().SetConfig(nullptr);
        Instance().SetStandardAttributes(nullptr);
    }

    TFakeInstanceData& Instance() { return fEnvironment.Instance(); }

    // Each call replaces the same file, so a later Reload() of the manager reads the new text. The
    // config folder it goes into is made by the constructor.
    void WriteSkin(const QByteArray& iText)
    {
        WriteFileBytes(fRoot.path() + QStringLiteral("/config/skin.ini"), iText);
    }
    // The skin manager of the core GUI module, reading iSkin.
    ISkinManager& StartSkins(const QByteArray& iSkin)
    {
        // The file has to be there before Initialize(), so that the manager's first reading finds
        // it. Call this once per test: fModule holds one module, and the destructor finalises only
        // that one.
        WriteSkin(iSkin);
        fModule = MakeInstanceObject<TCoreGUIModule>(&Instance());
        fModules->Add(fModule.Get());
        fModule->Initialize();
        return *fModule->GetSkinManager();
    }

    // A window with a row in each tree.
    std::unique_ptr<TDBMainForm> Open()
    {
        auto form = std::make_unique<TDBMainForm>(nullptr, &Instance(), fAccess.Get());
        form->Hooks.ShowMessage = [](const QString&) {};
        const TRef<IPersistentArray> rows = CreatePersistentArray();
        rows->AddObject()->SetString(QStringLiteral("DatabaseID"), QStringLiteral("1"));
        form->ItemList()->AppendRows(*rows);
        const TRef<IPlaylistItem> item = fEnvironment.Create(QStringLiteral("Break"));
        item->SetDuration(60);
        form->PlaylistPage()->Editor().Content()->Add(item.Get());
        // Adding to the hour's content does not itself give the grid its row here; SyncNodes()
        // brings the nodes in line with the content.
        form->PlaylistPage()->Grid()->SyncNodes();
        return form;
    }

    // Members are destroyed in reverse order, so the environment, declared first, outlives the
    // modules, the attributes and the access made for its instance.
    TItemTestEnvironment fEnvironment;
    QTemporaryDir fRoot;
    TRef<IConfiguration> fConfig;
    TRef<TStandardAttributeList> fAttributes;
    TRef<TModuleList> fModules;
    TRef<TCoreGUIModule> fModule;
    TRef<TWindowTestAccess> fAccess;
};

} // namespace

TEST_F(DBMainFormSkinTest, SectionsGiveTheTreesTheirFontsRowHeightsAndTheGridItsOptionsAndColumns)
{
    // The grid's options without a skin, from a window opened before there is one.
    TTextPlaylistTreeViewOptions expected = Open()->PlaylistPage()->Grid()->PlaylistOptions();
    StartSkins(cSkin);
    // Only the two options the skin names are changed in the expected set. Comparing the whole set
    // later also proves that the options the skin leaves out keep their values.
    expected.Exclude(poUnderruns);
    expected.Include(poItemColorsFont);

    const auto form = Open();
    TDBMainTextPlaylistTreeView* grid = form->PlaylistPage()->Grid();
    ASSERT_GT(form->FolderTree()->model()->rowCount(), 0);

    EXPECT_EQ(form->FolderTree()->font().pointSize(), 20);
    EXPECT_EQ(FirstRowHeight(*form->FolderTree()), 40);
    // A height that is no height gives the font's default.
    EXPECT_EQ(form->ItemList()->font().pointSize(), 20);
    // NodeHeight=-3 is dropped, and the height comes from the inherited 20 points instead: 34
    // pixels at 96 dots per inch.
    EXPECT_EQ(FirstRowHeight(*form->ItemList()), DefaultRowHeight(PointFont(20)));
    EXPECT_EQ(grid->font().pointSize(), 10);
    EXPECT_EQ(FirstRowHeight(*grid), 30);

    EXPECT_EQ(grid->PlaylistOptions(), expected);
    EXPECT_EQ(grid->treePosition(), 5);
    EXPECT_EQ(grid->IconColumn(), 6);
}

TEST_F(DBMainFormSkinTest, ASkinChangeReloadsAndASkinWithoutTheSectionsKeepsTheLookWithoutASkin)
{
    ISkinManager& skins = StartSkins(cOtherSkin);
    const auto form = Open();
    TDBMainTextPlaylistTreeView* grid = form->PlaylistPage()->Grid();
    const TTextPlaylistTreeViewOptions bareOptions = grid->PlaylistOptions();
    const int bareRowHeight = FirstRowHeight(*grid);
    // The font a tree of the window has when nobody set one.
    const QTreeView probe(form.get());
    // Run before the first skin with the window's sections and again after the last one, so it
    // also shows that nothing of those skins is left behind. The casts give the three pointers one
    // type, which the braced list needs.
    auto expectBareLook = [&] {
        for (QTreeView* tree : {static_cast<QTreeView*>(form->FolderTree()), static_cast<QTreeView*>(form->ItemList()),
                                static_cast<QTreeView*>(grid)}) {
            EXPECT_EQ(DBTreeNodeHeight(*tree), 0);
            EXPECT_EQ(tree->font(), probe.font());
        }
        EXPECT_EQ(FirstRowHeight(*grid), bareRowHeight);
        EXPECT_EQ(grid->treePosition(), 0);
        EXPECT_EQ(grid->IconColumn(), int(colTitle));
    };
    {
        SCOPED_TRACE("other windows' sections only");
        expectBareLook();
        EXPECT_EQ(grid->PlaylistOptions(), bareOptions);
    }

    WriteSkin(cSkin);
    skins.Reload();
    // One reload reaches every tree, so once the folder tree has its 40 the grid is checked
    // without another wait.
    ASSERT_TRUE(WaitUntil([&] { return DBTreeNodeHeight(*form->FolderTree()) == 40; }));
    EXPECT_EQ(FirstRowHeight(*grid), 30);
    EXPECT_EQ(grid->treePosition(), 5);
    EXPECT_FALSE(grid->PlaylistOptions().Contains(poUnderruns));

    // A main column the grid does not have is the Title column.
    WriteSkin("[DatabasePlaylist]\r\nMainColumn=99\r\nUnderruns=on\r\n");
    skins.Reload();
    // This skin has no section for the folder tree, so its height falls from 40 back to 0, and
    // that change marks the end of the reload.
    ASSERT_TRUE(WaitUntil([&] { return DBTreeNodeHeight(*form->FolderTree()) == 0; }));
    EXPECT_EQ(grid->treePosition(), int(colTitle));
    EXPECT_TRUE(grid->PlaylistOptions().Contains(poUnderruns));
    // The section is there but gives neither height nor font, so the row gets the default height
    // of the font the window's trees have on their own.
    EXPECT_EQ(FirstRowHeight(*grid), DefaultRowHeight(probe.font()));

    WriteSkin(cOtherSkin);
    skins.Reload();
    // The folder tree has been at 0 since the step before, and a wait for it would end at once.
    // The grid is asked instead.
    ASSERT_TRUE(WaitUntil([&] { return DBTreeNodeHeight(*grid) == 0; }));
    SCOPED_TRACE("after a skin that had the sections");
    expectBareLook();
}
