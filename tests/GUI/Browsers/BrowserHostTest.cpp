// The browser hosts of both styles: presets, the Add menu and hot dirs,
// rename, close and refresh, and the BROWSER commands of a TCP remote.

#include "GUI/Support/ViewRows.h"
#include "GUI/Browsers/BrowserTestSupport.h"

#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/FileSystemTreeView.h"
#include "GUI/Browsers/NewBrowserHostForm.h"
#include "GUI/Browsers/OldBrowserHostForm.h"
#include "GUI/Browsers/PlaylistFileBrowserForm.h"
#include "GUI/Browsers/RecycleBinBrowserForm.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Support/ExternalProcess.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The test parameter: hsTabs selects TOldBrowserHostForm and hsNavigationPane selects
// TNewBrowserHostForm.
enum THostStyle
{
    hsTabs,
    hsNavigationPane
};

// Each TEST_P body runs once per host style, so it should use the common base form and leave style
// differences to the helpers.
class BrowserHostTest : public BrowserTest, public testing::WithParamInterface<THostStyle>
{
protected:
    std::unique_ptr<TBaseBrowserHostForm> NewHost()
    {
        std::unique_ptr<TBaseBrowserHostForm> host;
        if (GetParam() == hsTabs)
            host = std::make_unique<TOldBrowserHostForm>(nullptr, nullptr, &Instance());
        else
            host = std::make_unique<TNewBrowserHostForm>(nullptr, nullptr, &Instance());
        // Messages are collected instead of shown, so a failing load can be checked without a
        // dialog. This callback and the next capture the fixture, so a host must not outlive it.
        host->ShowError = [this](const QString& iMessage) { fErrors.append(iMessage); };
        host->SetOnInsert([this](TBaseBrowserHostForm*, IPlaylist* iItems, TInsertPosition iPosition) {
            // Keeps only the item count and the position of an insertion, which is all the remote
            // test compares.
            fInserted.append({iItems->GetCount(), iPosition});
        });
        return host;
    }
    // The shown caption of pane iIndex (tab text or the pane's button).
    static QString ShownCaption(TBaseBrowserHostForm& iHost, int iIndex)
    {
        // The cast tells the two styles apart: it gives null for the navigation pane host, which
        // is then read through its page button.
        if (auto* tabs = dynamic_cast<TOldBrowserHostForm*>(&iHost))
            return tabs->PageControl()->tabText(iIndex);
        return static_cast<TNewBrowserHostForm&>(iHost).Pane()->PageButton(iIndex)->text();
    }
    static QStringList Panes(const TBaseBrowserHostForm& iHost)
    {
        // Each pane becomes "ClassID:Caption", so comparing two lists checks number, order, kind
        // and caption together.
        QStringList panes;
        for (int index = 0; index < iHost.GetCount(); ++index)
            panes.append(iHost.GetBrowser(index)->ClassID() + u':' + iHost.GetBrowser(index)->GetCaption());
        return panes;
    }
    void AddThreePanes(TBaseBrowserHostForm& iHost)
    {
        // Gives the recycle bin index 0, the folder captioned "Music" index 1 and the folder tree
        // without a caption index 2. Index 1 is then made active, and several tests count on this
        // layout.
        iHost.AddRecycleBinBrowser();
        iHost.AddBrowser(new TDirectoryBrowserForm(&iHost, fFolder.path(), QStringLiteral("Music"), nullptr,
                                                   &Instance()));
        iHost.AddBrowser(new TDirectoryTreeBrowserForm(&iHost, fFolder.path(), QString(), nullptr, &Instance()));
        iHost.SetIndex(1);
    }

    // Starts empty and is removed with the fixture, so the folder panes show only what a test puts
    // there.
    QTemporaryDir fFolder;
    QStringList fErrors;
    QList<QPair<int, TInsertPosition>> fInserted;
};

TEST_P(BrowserHostTest, APresetOfThreePanesSavesAsValidXMLAndLoadsBackTheSame)
{
    const auto host = NewHost();
    AddThreePanes(*host);
    const QString file = fFolder.filePath(QStringLiteral("three.kvb"));
    host->SaveToFile(file);
    // The xmllint check is left out where the tool is not installed; the rest of the test still
    // runs.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        const TProcessResult lint = RunExternal(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        EXPECT_EQ(lint.ExitCode, 0) << lint.Errors.toStdString();
    }
    const TBrowserPreset preset = ParseBrowserPreset(ReadFileBytes(file));
    EXPECT_EQ(preset.Panes.size(), 3);
    EXPECT_EQ(preset.ActivePage, 1);

    const auto other = NewHost();
    // The second host already has a pane before it loads. The lists match afterwards, which shows
    // that loading replaces the panes instead of adding to them.
    other->AddRecycleBinBrowser();
    other->LoadFromFile(file);
    EXPECT_EQ(Panes(*other), Panes(*host));
    EXPECT_EQ(other->GetIndex(), 1);
    EXPECT_EQ(ShownCaption(*other, 1), QStringLiteral("Music"));

    const auto empty = NewHost();
    const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
    const TRef<ISXMLNode> root = empty->SaveAsXML(document.Get());
    EXPECT_EQ(root->GetNodeName(), QStringLiteral("Browsers"));
    EXPECT_FALSE(root->HasAttribute(QStringLiteral("ActivePage"))) << "no pane, no active page";
}

TEST_P(BrowserHostTest, UnknownElementsAreSkippedAndABrokenPresetLeavesThePanes)
{
    const auto host = NewHost();
    const QString file = fFolder.filePath(QStringLiteral("mixed.kvb"));
    // Two of the three elements are known, so two panes result and the requested page 7 does not
    // exist. The folder element has no caption and is expected to show its path.
    WriteFileBytes(file, QByteArray("<Browsers ActivePage=\"7\"><RecycleBinBrowser Caption=\"Bin\"/>"
                                    "<ScriptRunner Command=\"rm -rf /\"/><DirectoryBrowser Directory=\"") +
                             fFolder.path().toUtf8() + "\"/></Browsers>");
    host->LoadFromFile(file);
    EXPECT_EQ(Panes(*host), (QStringList{"RecycleBinBrowser:Bin", "DirectoryBrowser:" + fFolder.path()}));
    EXPECT_EQ(host->GetIndex(), 1) << "an active page out of range leaves the last added active";

    struct TRow
    {
        const char* Name;
        QByteArray Content;
    };
    QByteArray large = "<Browsers>";
    // The spaces alone fill the limit and the two tags add 21 bytes. The text is still well-formed
    // XML, so only its size can be the reason for refusing it.
    large += QByteArray(cMaxPresetFileSize, ' ');
    large += "</Browsers>";
    const TRow rows[] = {
        {"truncated", "<Browsers ActivePage=\"0\"><RecycleBinBrowser Cap"},
        {"another document", "<EventList/>"},
        {"beyond the cap", large},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteFileBytes(file, row.Content);
        // Each refused file leaves the two panes from the first load, so a preset has to be
        // checked completely before the old panes are given up.
        EXPECT_THROW(host->LoadFromFile(file), Exception);
        EXPECT_EQ(host->GetCount(), 2) << "the panes stay";
    }
    // Through the menu the error is shown.
    host->AskLoadPresetFile = [&] { return file; };
    // The file is cut off again, this time to be loaded through the menu entry, which should
    // report the exception through ShowError instead of letting it out. The direct loads above
    // threw and reported nothing, so one message is expected.
    WriteFileBytes(file, "<Browsers><Recycle");
    const QList<QAction*> entries = host->AddMenu()->actions();
    for (QAction* entry : entries)
        if (entry->text() == QLatin1String("Load Preset..."))
            entry->trigger();
    EXPECT_EQ(fErrors.size(), 1);
}

TEST_P(BrowserHostTest, WithoutADefaultPresetTheHostGetsOneRecycleBin)
{
    const auto host = NewHost();
    // No default preset has been saved yet, so the host falls back to a single recycle bin.
    host->LoadDefaultPreset();
    EXPECT_EQ(Panes(*host), QStringList{"RecycleBinBrowser:Recycle Bin"});
    host->AddRecycleBinBrowser();
    EXPECT_EQ(host->GetCount(), 1) << "one recycle bin at most";

    host->AddBrowser(new TDirectoryBrowserForm(host.get(), fFolder.path(), QString(), nullptr, &Instance()));
    // Answers the confirmation in place of a user, so that the save goes ahead.
    host->ConfirmSaveDefault = [] { return true; };
    host->SaveDefaultPreset();
    ASSERT_TRUE(QFileInfo::exists(fTest.ConfigFile(QStringLiteral("default.kvb"))));
    const auto other = NewHost();
    other->LoadDefaultPreset();
    EXPECT_EQ(Panes(*other), Panes(*host));
}

TEST_P(BrowserHostTest, TheAddMenuListsPaneClassesHotDirsAndPresets)
{
    // The leading plus is part of the stored value and marks the folder to be opened as a tree;
    // the menu shows the path without it.
    WriteGUISetting(QStringLiteral("HotDirs"), QStringLiteral("Item0"), QStringLiteral("+") + fFolder.path());
    WriteGUISetting(QStringLiteral("HotDirs"), QStringLiteral("Item1"), fFolder.path() + QStringLiteral("/R&B"));
    // Item2 is not written, so reading stops there and this entry must not appear.
    WriteGUISetting(QStringLiteral("HotDirs"), QStringLiteral("Item3"), QStringLiteral("/after/a/gap"));
    const auto host = NewHost();
    QStringList captions;
    for (QAction* entry : host->AddMenu()->actions())
        captions.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
    // A single ampersand in a Qt menu text marks a shortcut letter, so "R&B" has to be doubled to
    // be displayed as written.
    EXPECT_EQ(captions, (QStringList{"Recycle Bin", "Folder", "Folder Tree", "Playlist", "-", "-", fFolder.path(),
                                     fFolder.path() + "/R&&B", "-", "Load Preset...", "Save Preset...", "-",
                                     "Load Default Preset", "Save Default Preset"}));
    EXPECT_EQ(host->HotDirs().size(), 2) << "up to the first missing key";
    // The stored entry is passed on with its plus, not the menu caption, because the caption no
    // longer tells a tree from a plain folder.
    host->AddHotDir(host->HotDirs().first());
    ASSERT_EQ(host->GetCount(), 1);
    EXPECT_NE(dynamic_cast<TDirectoryTreeBrowserForm*>(host->GetBrowser(0)), nullptr) << "\"+\" opens a tree";
    EXPECT_EQ(static_cast<TBaseDirectoryBrowserForm*>(host->GetBrowser(0))->Directory(), fFolder.path());
    // One pane exists, so index 1 is just past the end and raises an exception instead of
    // returning null.
    EXPECT_THROW(host->GetBrowser(1), EListError);
}

TEST_P(BrowserHostTest, RenameCloseAndRefreshWorkOnTheActivePane)
{
    const auto host = NewHost();
    AddThreePanes(*host);
    // Takes the place of the input dialog: returning true accepts oValue as the new caption. The
    // current caption passed in also proves that the rename works on pane 1.
    host->AskRename = [](const QString& iCurrent, QString& oValue) {
        EXPECT_EQ(iCurrent, QStringLiteral("Music"));
        oValue = QStringLiteral("Songs");
        return true;
    };
    host->RenameAction()->trigger();
    EXPECT_EQ(host->GetBrowser(1)->GetCaption(), QStringLiteral("Songs"));
    EXPECT_EQ(ShownCaption(*host, 1), QStringLiteral("Songs"));
    host->AskRename = [](const QString&, QString& oValue) {
        // Two spaces count as blank, so the pane returns to its default caption, which is the
        // folder path for this kind of pane.
        oValue = QStringLiteral("  ");
        return true;
    };
    host->RenameActive();
    EXPECT_EQ(ShownCaption(*host, 1), fFolder.path()) << "blank restores the default caption";

    Touch(fFolder.path(), QStringLiteral("new.mp3"));
    auto* folder = static_cast<TDirectoryBrowserForm*>(host->GetBrowser(1));
    // The file already exists on disk but the pane has not read the folder again, so its model
    // still has no rows until the refresh button is clicked.
    EXPECT_EQ(folder->Tree()->model()->rowCount(), 0);
    host->findChild<QToolButton*>(QStringLiteral("tbRefresh"))->click();
    EXPECT_EQ(folder->Tree()->model()->rowCount(), 1);

    host->findChild<QToolButton*>(QStringLiteral("tbClose"))->click();
    EXPECT_EQ(host->GetCount(), 2);
    EXPECT_GE(host->GetIndex(), 0) << "a pane stays active";
    // Two panes are left after the button click, so these two calls empty the host and the index
    // becomes -1.
    host->CloseActive();
    host->CloseActive();
    EXPECT_EQ(host->GetCount(), 0);
    EXPECT_EQ(host->GetIndex(), -1);
    // With no pane left, closing and refreshing must simply do nothing.
    host->CloseActive();
    host->RefreshActive();
}

TEST_P(BrowserHostTest, TheHostClosesOnlyWhenTheToolbarButtonCanBringItBack)
{
    for (const bool button : {false, true}) {
        SCOPED_TRACE(button);
        // Both settings are written before the host is created, because the window flags are
        // checked straight after construction.
        WriteGUISetting(QStringLiteral("Browser"), QStringLiteral("SeparateWindow"), QStringLiteral("on"));
        WriteGUISetting(QStringLiteral("Browser"), QStringLiteral("ToolbarButton"),
                        button ? QStringLiteral("on") : QStringLiteral("off"));
        const auto host = NewHost();
        EXPECT_TRUE(host->isWindow());
        const Qt::WindowFlags flags = host->windowFlags();
        EXPECT_EQ(flags.testFlag(Qt::CustomizeWindowHint) && !flags.testFlag(Qt::WindowCloseButtonHint), !button)
            << "no close button while nothing could bring the window back";
        host->show();
        ASSERT_TRUE(host->isVisible());
        host->close();
        // With the toolbar button the close request hides the window; without it the request is
        // refused and the window stays visible.
        EXPECT_EQ(host->isVisible(), !button);
        EXPECT_NE(host.get(), nullptr) << "closing hides, never destroys";
    }
}

TEST_P(BrowserHostTest, BrowserCommandsFromATCPRemoteSentBySocat)
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is needed";
    const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
    // Gives the recycle bin pane one row, which is selected later to make an insertion possible.
    fRecycleBin->Add(item.Get());
    const auto host = NewHost();
    AddThreePanes(*host);
    const TRef<TTCPServerRemote> server = MakeInstanceObject<TTCPServerRemote>(&Instance());
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real number is
    // read from ListeningPort once the server is active.
    server->SetField(QStringLiteral("Port"), 0);
    server->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
    fController->Add(server.Get());
    server->SetActive(true);
    ASSERT_NE(server->ListeningPort(), 0);
    // Each batch ends with a NEXT and a PREVIOUS; the index is back where
    // the batch left it once both arrived.
    const auto send = [&](const QByteArray& iLines, int iExpectedIndex) {
        const TProcessResult socat = RunExternal(
            QStringLiteral("socat"), {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(server->ListeningPort())},
            iLines);
        EXPECT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();
        // A clean exit of socat shows only that the lines were sent. The commands take effect as
        // events are processed, so the wait ends when the index reaches the value the batch should
        // lead to.
        return ProcessEventsUntil([&] { return host->GetIndex() == iExpectedIndex; });
    };
    // Starts on the last of three panes, so NEXT goes from 2 to 0 and PREVIOUS from 0 back to 2,
    // covering the wrap in both directions.
    host->SetIndex(2);
    ASSERT_TRUE(send("BROWSER NEXT\n", 0)) << "NEXT on the last pane activates the first";
    ASSERT_TRUE(send("BROWSER PREVIOUS\n", 2)) << "PREVIOUS on the first activates the last";
    // Insertions from a pane with an empty selection send nothing.
    ASSERT_TRUE(send("BROWSER INSERT TOP\nBROWSER NEXT\n", 0));
    // The insert was sent while pane 2 was active with nothing selected. The NEXT after it has
    // already taken effect, so a recorded insertion would be here by now.
    EXPECT_TRUE(fInserted.isEmpty());
    auto* bin = static_cast<TRecycleBinBrowserForm*>(host->GetBrowser(0));
    SelectTopRow(bin->TreeView(), 0);
    // Pane 0 is active and has a selected row. The lower-case line is ignored, so only the last
    // line moves the index, from 0 to 1.
    ASSERT_TRUE(send("BROWSER INSERT\nBROWSER INSERT BOTTOM\nbrowser next\nBROWSER NEXT\n", 1));
    // INSERT without a position arrives as ipAuto and INSERT BOTTOM as ipBottom, each with the one
    // selected item.
    EXPECT_EQ(fInserted, (QList<QPair<int, TInsertPosition>>{{1, ipAuto}, {1, ipBottom}}))
        << "the command words are compared with case";
    server->SetActive(false);
}

INSTANTIATE_TEST_SUITE_P(BothStyles, BrowserHostTest, testing::Values(hsTabs, hsNavigationPane),
                         [](const testing::TestParamInfo<THostStyle>& iInfo) {
                             // Gives each style a readable suffix in the test names; googletest
                             // requires the suffixes to be unique.
                             return iInfo.param == hsTabs ? std::string("Tabs") : std::string("NavigationPane");
                         });

TEST(BrowserHostTools, HotDirCaptionsDropThePlusAndDoubleAmpersands)
{
    EXPECT_EQ(HotDirCaption(QStringLiteral("+/music/R&B")), QStringLiteral("/music/R&&B"));
    // Only a leading plus is a marker, so one inside the path is kept.
    EXPECT_EQ(HotDirCaption(QStringLiteral("/a+b")), QStringLiteral("/a+b"));
}

} // namespace
