/*
 * Drives a script-backed database from a script file in a temporary folder and checks what a C++
 * caller gets back. Each test hands its script text to Open, which writes the file, names it to
 * the database, turns the database on and runs one connect pass by hand, so the state can be read
 * as soon as Open returns. The fixture's fake instance supplies the factory, the configuration and
 * the system log, and Logged turns that log into text for checks and failure messages. The scripts
 * range from one without routines, through one that does not compile, to one that never returns by
 * itself.
 */
#include "scripting/ScriptDatabase.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/Factory.h"
#include "Foundation/FileTools.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Makes ConnectPass callable from a test, which then decides when a pass runs. The destructor is
// protected, so an instance can't be a local variable or be deleted by a test; the tests hold it
// through TRef.
class TTestScriptDatabase final : public TScriptDatabase
{
    KV_CLASS(TTestScriptDatabase, TScriptDatabase)

public:
    using TScriptDatabase::TScriptDatabase;
    using TBaseDatabase::ConnectPass;

protected:
    ~TTestScriptDatabase() override = default;
};

KV_DEFINE_CLASS(TTestScriptDatabase, [](TClassInfoBuilder<TTestScriptDatabase>&) {})

class ScriptDatabaseTest : public ::testing::Test
{
protected:
    ScriptDatabaseTest()
    {
        // The factory takes the instance's address and the instance then takes the factory's, so
        // each refers to the other from here until the destructor parts them.
        fFactory = std::make_unique<TFactory>(&fInstance, RealPlaylistConstructors());
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
        QDir().mkpath(fDir.filePath(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(fDir.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
    }
    ~ScriptDatabaseTest() override
    {
        // Members are destroyed in reverse order, so fConfig and fFactory go before fInstance.
        // Clearing both pointers here keeps the instance from being left with the address of a
        // deleted factory.
        fInstance.SetConfig(nullptr);
        fInstance.SetFactory(nullptr);
    }

    // A database on the script text, turned on and given one connect pass.
    TRef<TTestScriptDatabase> Open(const QString& iText)
    {
        // The file has to be on disk before the pass below, which compiles it.
        WriteFileBytes(Path(), iText.toUtf8());
        const TRef<TTestScriptDatabase> database = MakeInstanceObject<TTestScriptDatabase>(&fInstance);
        database->SetFilename(Path());
        database->SetActive(true);
        database->ConnectPass();
        return database;
    }
    QString Path() const { return fDir.filePath(QStringLiteral("db.kvs")); }
    QStringList Logged() const
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            result.append(entry.Message);
        return result;
    }

    // Declared first and so destroyed last: the folder with the script and the configuration is
    // removed after the objects that use it.
    QTemporaryDir fDir;
    TRealPlaylistRuntime fRuntime;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TIniFileConfiguration> fConfig;
};

TEST_F(ScriptDatabaseTest, AScriptWithoutRoutinesConnectsWithDefaults)
{
    const TRef<TTestScriptDatabase> database = Open(QStringLiteral("begin end."));
    ASSERT_EQ(database->GetState(), dsConnected) << Logged().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(database->GetUniqueID(), QStringLiteral("script:") + Path());
    EXPECT_EQ(database->GetCaption(), QStringLiteral("Script (%1)").arg(Path()));
    // A missing routine gives an empty list, not null: the result is used without a check.
    EXPECT_EQ(database->GetPlaylist(TDateTime(), 0)->GetCount(), 0);
    EXPECT_EQ(database->SearchItems(QStringLiteral("x"))->GetCount(), 0);
    EXPECT_FALSE(database->ReverseLookup(QStringLiteral("/a.mp3")));
    EXPECT_TRUE(database->GetCapabilities().IsEmpty());
    EXPECT_NO_THROW(database->ExecuteSQL(QStringLiteral("DELETE FROM x")));
    for (const char* routine : {"CreatePlaylistItem", "SavePlaylistItem"}) {
        SCOPED_TRACE(routine);
        // These two routines have no default, so the call must throw an error naming the routine.
        // ADD_FAILURE is reached only when the call returns normally.
        try {
            if (QLatin1String(routine) == QLatin1String("CreatePlaylistItem"))
                database->CreatePlaylistItem(QStringLiteral("1"));
            else
                database->SavePlaylistItem(MakeInstanceObject<TFakePlaylistItem>(&fInstance).Get());
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Missing function or procedure: %1").arg(QLatin1String(routine)));
        }
    }
}

TEST_F(ScriptDatabaseTest, ItemsHandedOutCarryTheUniqueID)
{
    // The script's SearchItems calls its own CreatePlaylistItem, so the term "8" yields an item
    // for /music/8.mp3. No line of the script sets a database on an item; the ID checked below
    // comes from the database object, for a single item as well as for one inside a list.
    const TRef<TTestScriptDatabase> database = Open(QStringLiteral(
        "procedure CreatePlaylistItem(iID: string; var oItem: IPlaylistItem);\n"
        "begin oItem := Factory.CreateFilePlaylistItem('/music/' + iID + '.mp3', []); oItem.SetTitle('Item ' + iID); end;\n"
        "procedure SearchItems(iTerm: string; iList: IPlaylist);\n"
        "var item: IPlaylistItem; begin CreatePlaylistItem(iTerm, item); iList.Add(item); end;\n"
        "function GetCapabilities: TDatabaseCapabilities; begin Result := [dcReverseLookup]; end;\n"));
    ASSERT_EQ(database->GetState(), dsConnected) << Logged().join(QLatin1Char('\n')).toStdString();
    const TRef<IPlaylistItem> item = database->CreatePlaylistItem(QStringLiteral("7"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Item 7"));
    EXPECT_EQ(item->GetDatabase(), database->GetUniqueID());
    const TRef<IPlaylist> found = database->SearchItems(QStringLiteral("8"));
    ASSERT_EQ(found->GetCount(), 1);
    EXPECT_EQ(found->GetItem(0)->GetDatabase(), QStringLiteral("script:") + Path());
    EXPECT_EQ(database->GetCapabilities(), TDatabaseCapabilities{dcReverseLookup});
}

TEST_F(ScriptDatabaseTest, ASyntaxErrorIsLoggedAndTheFixedFileConnectsAtTheNextRetry)
{
    const TRef<TTestScriptDatabase> database = Open(QStringLiteral("begin x := ; end."));
    // A script that does not compile leaves the database connecting, so a later pass can try
    // again.
    EXPECT_EQ(database->GetState(), dsConnecting);
    const QStringList logged = Logged();
    ASSERT_FALSE(logged.isEmpty());
    // Only the start of the line is compared, since the compiler's own message follows it, and
    // other entries may stand in the log too.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const QString& iLine) {
        return iLine.startsWith(QStringLiteral("Error compiling database script %1: ").arg(Path()));
    })) << logged.join(QLatin1Char('\n')).toStdString();
    // The same database object gets the new text: the second pass has to read the file again and
    // not reuse the failed script.
    WriteFileBytes(Path(), QByteArray("begin end."));
    database->ConnectPass();
    EXPECT_EQ(database->GetState(), dsConnected);
}

// A stuck routine ends under the time budget and gives the lock back.
TEST_F(ScriptDatabaseTest, ARunawayRoutineEndsUnderTheBudget)
{
    // Set before Open, so the limit is in place before the database is created.
    fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("BackgroundScriptTimeLimit"), 200);
    // The first call raises gCalls to 1 and loops for ever; the second raises it to 2 and skips
    // the loop. The second call therefore also shows that the script's variables outlive the
    // aborted call: with gCalls back at 0 it would loop and throw again.
    const TRef<TTestScriptDatabase> database = Open(QStringLiteral(
        "var gCalls: integer;\n"
        "procedure SavePlaylistItem(iItem: IPlaylistItem); begin Inc(gCalls); if gCalls = 1 then while true do ; end;\n"));
    ASSERT_EQ(database->GetState(), dsConnected);
    const TRef<TFakePlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    EXPECT_THROW(database->SavePlaylistItem(item.Get()), Exception);
    // The lock is free again: the next call runs.
    EXPECT_NO_THROW(database->SavePlaylistItem(item.Get()));
    database->SetActive(false);
}

}  // namespace
