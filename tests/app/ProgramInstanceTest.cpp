#include "ProgramInstance.h"

#include "Classes/EnumerationTables.h"
#include "Classes/FactoryIntf.h"
#include "Classes/ModuleRegistry.h"
#include "CoreModule.h"
#include "Classes/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Playlist/PlaylistItemClasses.h"
#include "Playlist/PlaylistItemIntf.h"
#include "Playlist/PlaylistItemMetadata.h"
#include "Remotes/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class TPersistentLogMainWindow : public TBaseMainWindow
{
    KV_CLASS(TPersistentLogMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;

    void Run(const IStrings*) override {}
};
KV_DEFINE_CLASS(TPersistentLogMainWindow, [](TClassInfoBuilder<TPersistentLogMainWindow>& b) {
    b.Attribute(SystemLogPersistentAttribute(true));
    b.Attribute(SystemLogPrefixAttribute(QStringLiteral("Test-")));
})

// The lines of the daily files in iFolder.
QStringList DailyLogLines(const QString& iFolder)
{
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
    const QString root = temp.path() + QStringLiteral("/a/b");
    CreateRootFolder(root);
    EXPECT_TRUE(QDir(root + QStringLiteral("/config")).exists());
    EXPECT_NO_THROW(CreateRootFolder(root));
}

TEST(ProgramInstanceTest, CreateRootFolderNamesTheFolderItCannotMake)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QFile blocker(temp.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString root = temp.path() + QStringLiteral("/file/root");
    try {
        CreateRootFolder(root);
        FAIL() << "no exception";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fatal: Unable to create root folder ") + root);
    }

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
    BuildEnumerationTables();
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
        const QJsonDocument entry = QJsonDocument::fromJson(lines.first().toUtf8());
        ASSERT_TRUE(entry.isObject()) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(QStringLiteral("is starting...")));
    }
    FinalizeSharedMessageDispatchers();
}

TEST(ProgramInstanceTest, TheCoreModuleLetsStoredItemsLoadByTheirClass)
{
    InitializeSharedMessageDispatchers();
    BuildEnumerationTables();
    RegisterInstanceEnumerations();
    RegisterPlaylistItemEnumerations();
    RegisterPlaylistItemMetadataEnumerations();
    FillProgramInstanceServices();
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
        EXPECT_THROW(factory->CreatePlaylistItemFromXMLString(QStringLiteral("<PlaylistItem Class=\"Nope\"/>")),
                     EFactoryError);
    }
    FinalizeSharedMessageDispatchers();
}

TEST(ProgramInstanceTest, TheInstanceTakesItsOwnCommandsFromTheRouter)
{
    InitializeSharedMessageDispatchers();
    BuildEnumerationTables();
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
        instance->GetRemoteController()->ExecuteCommand(QStringLiteral("PLAYLIST 1 NEXT;SYSTEMLOG Routed"));
        const auto logged = [&] {
            for (const TSystemLogEntry& entry : instance->GetSystemLog()->GetEntries(0)) {
                if (entry.LogMessage == QLatin1String("Routed"))
                    return true;
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!logged() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(logged());
    }
    FinalizeSharedMessageDispatchers();
}

} // namespace
