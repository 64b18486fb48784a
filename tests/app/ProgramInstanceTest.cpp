/*
 * Checks how a program instance starts on a root folder: how that folder is chosen and created,
 * and what a main window built on it then offers, from its log and stored items to its command
 * routing. The tests that build a window prepare shared state first: message dispatchers,
 * enumeration tables and services, then the root folder with the files the start is to read. The
 * window lives in an inner scope, so it and its instance are gone before the dispatchers are
 * finalised. Logging and commands may take effect after the call returns, so the tests poll for
 * them against a ten second deadline.
 */
#include "ProgramInstance.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/ParameterInfo.h"
#include "Classes/Objects/ModuleRegistry.h"
#include "CoreModule.h"
#include "KestrovaUnits.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "Actions/ActionCommandIntf.h"
#include "Actions/BackgroundActionLists.h"
#include "logging/SystemLogIntf.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A concrete main window for the tests that need an instance. Run does nothing, so the tests see
// only what creating the window sets up.
class TPersistentLogMainWindow : public TBaseMainWindow
{
    KV_CLASS(TPersistentLogMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;

    void Run(const IStrings*) override {}
};
// The prefix has to agree with the "Test-*.log" filter in DailyLogLines; with a different one that
// function would find no files and the log test would run into its deadline.
KV_DEFINE_CLASS(TPersistentLogMainWindow, [](TClassInfoBuilder<TPersistentLogMainWindow>& b) {
    b.Attribute(SystemLogPersistentAttribute(true));
    b.Attribute(SystemLogPrefixAttribute(QStringLiteral("Test-")));
})

// The lines of the daily files in iFolder.
QStringList DailyLogLines(const QString& iFolder)
{
    // A missing folder or a file that cannot be opened adds nothing, so a caller that polls sees
    // an empty list until the first entry is on disk.
    QStringList lines;
    for (const QString& name : QDir(iFolder).entryList({QStringLiteral("Test-*.log")}, QDir::Files)) {
        QFile file(iFolder + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    return lines;
}

TEST(ProgramInstanceTest, RootFolderIsTheFirstOneGiven)
{
    // The command line ranks before the local setting, and that before the user's folder: "/cmd"
    // wins over "/setting" in the first row, and "/setting" over "/user" in the second.
    const struct
    {
        const char* CommandLine;
        const char* LocalSetting;
        const char* Expected;
    } cases[] = {
        {"/cmd", "/setting", "/cmd"},
        {"", "/setting", "/setting"},
        {"", "", "/user"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Expected);
        EXPECT_EQ(ChooseRootFolder(row.CommandLine, row.LocalSetting, QStringLiteral("/user")),
                  QString::fromUtf8(row.Expected));
    }
}

TEST(ProgramInstanceTest, CreateRootFolderMakesTheRootAndItsConfigFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Neither "a" nor "a/b" exists yet, so the missing parent has to be made as well.
    const QString root = temp.path() + QStringLiteral("/a/b");
    CreateRootFolder(root);
    EXPECT_TRUE(QDir(root + QStringLiteral("/config")).exists());
    // A second call finds both folders in place and must accept that as success.
    EXPECT_NO_THROW(CreateRootFolder(root));
}

TEST(ProgramInstanceTest, CreateRootFolderNamesTheFolderItCannotMake)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // A plain file in the place of a parent folder makes creation fail whatever rights the test's
    // user has, which taking away write permission would not do for root.
    QFile blocker(temp.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString root = temp.path() + QStringLiteral("/file/root");
    try {
        CreateRootFolder(root);
        // FAIL records the failure and returns from the test; it throws nothing the catch below
        // could take.
        FAIL() << "no exception";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fatal: Unable to create root folder ") + root);
    }

    // Now the root itself exists and only "config" is blocked by a file, so the first step
    // succeeds and the second message, with the config folder's path, is the one to expect.
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("root")));
    QFile configBlocker(temp.path() + QStringLiteral("/root/config"));
    ASSERT_TRUE(configBlocker.open(QIODevice::WriteOnly));
    configBlocker.close();
    try {
        CreateRootFolder(temp.path() + QStringLiteral("/root"));
        FAIL() << "no exception";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fatal: Unable to create config folder ") + temp.path() +
                                   QStringLiteral("/root/config"));
    }
}

TEST(ProgramInstanceTest, PersistentSystemLogWritesTheStartToItsDailyFile)
{
    InitializeSharedMessageDispatchers();
    RegisterAllEnumerationTables();
    RegisterInstanceEnumerations();
    FillProgramInstanceServices();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CreateRootFolder(root.path());
    {
        const std::unique_ptr<TBaseMainWindow> window = TBaseMainWindow::Create(
            ClassOf<TPersistentLogMainWindow>(), root.path(), QString(), QString(), QString());
        ISystemLog* log = window->Instance()->GetSystemLog();
        ASSERT_NE(log, nullptr);
        // With no folder configured, the log goes to "Log" below the root given to Create.
        EXPECT_EQ(log->GetDefaultFileLogFolder(), root.path() + QStringLiteral("/Log"));

        // The worker writes after the call; wait for it with a deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        QStringList lines;
        while (std::chrono::steady_clock::now() < deadline) {
            lines = DailyLogLines(log->GetEffectiveFileLogFolder());
            if (!lines.isEmpty())
                break;
            std::this_thread::yield();
        }
        ASSERT_FALSE(lines.isEmpty());
        // Each entry is a line of its own, so the first line alone must parse as a JSON object.
        // The text check below works on the raw line and so does not depend on a field name.
        const QJsonDocument entry = QJsonDocument::fromJson(lines.first().toUtf8());
        ASSERT_TRUE(entry.isObject()) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(QStringLiteral("is starting...")));
    }
    FinalizeSharedMessageDispatchers();
}

TEST(ProgramInstanceTest, TheCoreModuleLetsStoredItemsLoadByTheirClass)
{
    InitializeSharedMessageDispatchers();
    RegisterAllEnumerationTables();
    RegisterInstanceEnumerations();
    RegisterPlaylistItemEnumerations();
    RegisterPlaylistItemMetadataEnumerations();
    FillProgramInstanceServices();
    // The module brings the playlist item classes; the factory finds "Break" by the Class
    // attribute of the XML below.
    ModuleRegistry().RegisterModule(ClassOf<TCoreModule>());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CreateRootFolder(root.path());
    {
        const std::unique_ptr<TBaseMainWindow> window = TBaseMainWindow::Create(
            ClassOf<TPersistentLogMainWindow>(), root.path(), QString(), QString(), QString());
        IFactory* factory = window->Instance()->GetFactory();
        const TRef<IPlaylistItem> item = factory->CreatePlaylistItemFromXMLString(
            QStringLiteral("<PlaylistItem Class=\"Break\"><Title>Top of the hour</Title></PlaylistItem>"));
        EXPECT_TRUE(Supports<IBreakPlaylistItem>(item));
        EXPECT_EQ(item->GetTitle(), QStringLiteral("Top of the hour"));
        // An unknown class name must raise an error, not give back a null or substitute item.
        EXPECT_THROW(factory->CreatePlaylistItemFromXMLString(QStringLiteral("<PlaylistItem Class=\"Nope\"/>")),
                     EFactoryError);
    }
    FinalizeSharedMessageDispatchers();
}

TEST(ProgramInstanceTest, StoredSystemLogOutputsRunWhereTheLogIsPersistent)
{
    InitializeSharedMessageDispatchers();
    RegisterAllEnumerationTables();
    RegisterInstanceEnumerations();
    RegisterPlaylistItemEnumerations();
    RegisterPlaylistItemMetadataEnumerations();
    FillProgramInstanceServices();
    // The registry outlasts a single test, so the module may already be there when another test
    // ran earlier in the same process.
    if (!ModuleRegistry().Classes().contains(ClassOf<TCoreModule>()))
        ModuleRegistry().RegisterModule(ClassOf<TCoreModule>());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CreateRootFolder(root.path());
    // The test does not create this folder. Until it exists the listing below is empty and the
    // loop goes on polling.
    const QString outputFolder = root.filePath(QStringLiteral("out"));
    {
        // The output is stored in the root's config folder and flushed before the window is
        // created, because the instance picks up its log outputs as it starts.
        const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(root.filePath(QStringLiteral("config")));
        config->WriteString(QStringLiteral("systemlog"), QStringLiteral("SystemLogInterface0"), QStringLiteral("Type"),
                            QStringLiteral("File"));
        config->WriteString(QStringLiteral("systemlog"), QStringLiteral("SystemLogInterface0"),
                            QStringLiteral("OutputFolder"), outputFolder);
        // A pattern on the message: "Shared entry" matches it, "Local" does not.
        config->WriteString(QStringLiteral("systemlog"), QStringLiteral("SystemLogInterface0"),
                            QStringLiteral("MustMatch"), QStringLiteral("^Shared"));
        config->Flush();
    }
    {
        const std::unique_ptr<TBaseMainWindow> window = TBaseMainWindow::Create(
            ClassOf<TPersistentLogMainWindow>(), root.path(), QString(), QString(), QString());
        ISystemLog* log = window->Instance()->GetSystemLog();
        ASSERT_EQ(log->GetLogInterfaces()->GetCount(), 1);
        EXPECT_TRUE(log->GetLogInterfaces()->GetItem(0)->GetActive());
        // This entry must not reach the file. If it did, the line count at the end would be 2
        // instead of 1.
        log->Log(lcStatus, QStringLiteral("Local"), nullptr, true);
        log->Log(lcStatus, QStringLiteral("Shared entry"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        QByteArray text;
        while (std::chrono::steady_clock::now() < deadline && text.isEmpty()) {
            for (const QString& name : QDir(outputFolder).entryList(QDir::Files)) {
                QFile file(outputFolder + u'/' + name);
                if (file.open(QIODevice::ReadOnly))
                    text += file.readAll();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Only the end of the line is compared; what precedes the first tab here varies from run
        // to run.
        EXPECT_TRUE(text.endsWith("\tStatus\tShared entry\r\n")) << text.toStdString();
        EXPECT_EQ(text.count('\n'), 1);
    }
    FinalizeSharedMessageDispatchers();
}

TEST(ProgramInstanceTest, TheInstanceTakesItsOwnCommandsFromTheRouter)
{
    InitializeSharedMessageDispatchers();
    RegisterAllEnumerationTables();
    RegisterInstanceEnumerations();
    FillProgramInstanceServices();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CreateRootFolder(root.path());
    {
        const std::unique_ptr<TBaseMainWindow> window = TBaseMainWindow::Create(
            ClassOf<TPersistentLogMainWindow>(), root.path(), QString(), QString(), QString());
        IInstanceData* instance = window->Instance();
        ASSERT_NE(instance->GetRemoteController(), nullptr);
        // Going on air also starts the instance's "OnAir" list in the
        // background, which may still run when the instance goes.
        instance->GetRemoteController()->ExecuteCommand(QStringLiteral("PLAYLIST 1 NEXT;ON AIR"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!instance->GetOnAir() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(instance->GetOnAir());
    }
    // Waits after the window is gone but before the dispatchers go, so that no background list is
    // still running when they are finalised.
    EXPECT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(10)));
    FinalizeSharedMessageDispatchers();
}

TEST(ProgramInstanceTest, TheExecuteParameterGoesThroughTheRouterWithoutFileCommands)
{
    InitializeSharedMessageDispatchers();
    RegisterAllEnumerationTables();
    RegisterInstanceEnumerations();
    FillProgramInstanceServices();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CreateRootFolder(root.path());
    {
        const std::unique_ptr<TBaseMainWindow> window = TBaseMainWindow::Create(
            ClassOf<TPersistentLogMainWindow>(), root.path(), QString(), QString(), QString());
        IInstanceData* instance = window->Instance();
        // The first command is refused and the second is allowed, so "Through" in the log shows
        // that a refusal does not stop the rest of the string.
        instance->GetLogicEngine()->UpdateParameterValue(
            QStringLiteral("Execute"), TParameterValue(QStringLiteral("RUNSCRIPT job.pas;SYSTEMLOG Through")));
        // Fetches the entries anew on each call and compares whole messages, so the refusal below
        // must match word for word.
        const auto logged = [&](const QString& iMessage) {
            for (const TSystemLogEntry& entry : instance->GetSystemLog()->GetEntries(0)) {
                if (entry.LogMessage == iMessage)
                    return true;
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waiting for "Through" is enough for both checks, as the refused command stands before it
        // in the string.
        while (!logged(QStringLiteral("Through")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(logged(QStringLiteral("Through")));
        EXPECT_TRUE(logged(QStringLiteral(
            "Execute: command \"RUNSCRIPT job.pas\" refused: file, script and RPC commands are not allowed")));
    }
    FinalizeSharedMessageDispatchers();
}

TEST(ProgramInstanceTest, ActionCommandsLoadFromTheirFileAtStartUp)
{
    InitializeSharedMessageDispatchers();
    RegisterAllEnumerationTables();
    RegisterInstanceEnumerations();
    FillProgramInstanceServices();
    ModuleRegistry().RegisterModule(ClassOf<TCoreModule>());
    // The content is XML although the file's name ends in .json. The broken row must give an empty
    // list while the window still comes up.
    const struct
    {
        const char* Name;
        QByteArray Content;
        int Commands;
    } rows[] = {
        {"a file of two commands",
         "<TActionCommandList><TActionCommand><Command>JINGLE 1</Command></TActionCommand>"
         "<TActionCommand><Enabled>off</Enabled><Command>BED</Command><Actions Class=\"TActionList\">"
         "<Action Class=\"DummyAction\"/></Actions></TActionCommand></TActionCommandList>",
         2},
        {"a broken file", "<TActionCommandList><TActionCommand>", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row gets a fresh root. It is declared before the window, so the window is destroyed
        // first and the folder is removed after it.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        CreateRootFolder(root.path());
        // Has to be written before Create, since the commands are loaded while the instance
        // starts.
        QFile file(root.filePath(QStringLiteral("config/ActionCommands.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.Content);
        file.close();
        const std::unique_ptr<TBaseMainWindow> window = TBaseMainWindow::Create(
            ClassOf<TPersistentLogMainWindow>(), root.path(), QString(), QString(), QString());
        IActionCommandController* controller = window->Instance()->GetActionCommandController();
        ASSERT_NE(controller, nullptr);
        const TRef<IActionCommandList> commands = controller->GetCommands();
        ASSERT_EQ(commands->GetCount(), row.Commands);
        if (row.Commands == 2) {
            EXPECT_EQ(commands->GetItem(0)->GetCommand(), QStringLiteral("JINGLE 1"));
            // The second command carries "off" in its Enabled element, which must read as false.
            EXPECT_FALSE(commands->GetItem(1)->GetEnabled());
            EXPECT_EQ(commands->GetItem(1)->GetActions()->GetCaptions(), QStringLiteral("No action"));
            EXPECT_FALSE(commands->GetActive());
            // The command pickers offer the user's commands beside the built-in ones.
            const QStringList offered = window->Instance()->GetCommandList()->ToStringArray();
            EXPECT_TRUE(offered.contains(QStringLiteral("JINGLE 1")));
            // BED is offered although it is disabled: the pickers list stored commands whatever
            // their enabled state.
            EXPECT_TRUE(offered.contains(QStringLiteral("BED")));
            EXPECT_TRUE(offered.contains(QStringLiteral("ON/OFF AIR")));
        }
    }
    FinalizeSharedMessageDispatchers();
}

} // namespace
