/*
 * Checks how a database list logs duplicate IDs, finds databases with and without its cache,
 * connects them all and turns away foreign items. The fixture builds stub databases that share one
 * journal, so a test can read the order of the connect calls after the list has made them. Errors
 * are read back from the log of the same instance the list was created with. That log and the
 * journal grow for the length of a test, so expected counts include what earlier steps added.
 */
#include "Classes/Config/DatabaseList.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigObject.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/ListTestSupport.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A configuration object that records its synchronous connects in a journal.
class TTestDatabase final : public TStubDatabase
{
    KV_CLASS(TTestDatabase, TConfigObject)

public:
    // The base gets the ID while it is still intact, because bases are initialised before members
    // and the move comes after. The journal is not owned and must outlive the database.
    TTestDatabase(IInstanceData* iInstance, QString iUniqueID, QStringList* iJournal)
        : TStubDatabase(iInstance, iUniqueID)
        , fUniqueID(std::move(iUniqueID))
        , fJournal(iJournal)
    {
    }

    void SetActiveSync() override
    {
        // The ID is recorded before the throw, so a refused connect still shows up in the journal.
        fJournal->append(fUniqueID);
        if (fUniqueID.startsWith(QLatin1String("failing")))
            throw EMessage(QStringLiteral("refused"));
    }

private:
    QString fUniqueID;
    QStringList* fJournal;
};

KV_DEFINE_CLASS(TTestDatabase, [](TClassInfoBuilder<TTestDatabase>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestDatabase")));
})

const QString cDuplicateText = QStringLiteral(
    "There are two or more databases with the same database ID (%1) registered in the configuration. This will "
    "lead to unexpected behaviour.");

class DatabaseListTest : public ListTestBase
{
protected:
    // The database is not yet in a list. The caller decides when, and whether, to add it.
    TRef<TTestDatabase> NewDatabase(const QString& iUniqueID)
    {
        return MakeInstanceObject<TTestDatabase>(&fInstance, iUniqueID, &fJournal);
    }

    // Picks the error entries out of the whole log, oldest first. Nothing clears the log between
    // calls.
    QStringList LoggedErrors() const
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
            if (entry.Category == lcError)
                result.append(entry.Message);
        }
        return result;
    }

    QStringList fJournal;
};

TEST_F(DatabaseListTest, DuplicateIDsAreLoggedAfterEveryChangeAndTheFirstIsFound)
{
    const auto list = MakeInstanceObject<TDatabaseList>(&fInstance, false);
    const TRef<TTestDatabase> first = NewDatabase(QStringLiteral("main"));
    const TRef<TTestDatabase> second = NewDatabase(QStringLiteral("main"));
    const TRef<TTestDatabase> third = NewDatabase(QStringLiteral("main"));
    // Inside the update bracket the two adds count as one change, so the duplicate check runs once
    // and leaves one message.
    list->BeginUpdate();
    list->Add(first.Get());
    list->Add(second.Get());
    list->EndUpdate();
    EXPECT_EQ(LoggedErrors(), QStringList{cDuplicateText.arg(QStringLiteral("main"))});

    list->Add(third.Get());
    // The check runs again over the whole list and logs one message for each item that repeats an
    // earlier ID: two for three times "main", added to the one from before, makes 3.
    EXPECT_EQ(LoggedErrors().size(), 3);
    EXPECT_EQ(list->FindByUniqueID(QStringLiteral("main")).Get(), static_cast<IDatabase*>(first.Get()));
    // IDs are compared with case.
    EXPECT_FALSE(list->FindByUniqueID(QStringLiteral("MAIN")));
    EXPECT_EQ(list->GetItem(2).Get(), static_cast<IDatabase*>(third.Get()));
    EXPECT_THROW(list->GetItem(3), EArgumentOutOfRangeException);
}

TEST_F(DatabaseListTest, TheCachedLookupFollowsTheLastChangeAndSkipsTheExcluded)
{
    const auto list = MakeInstanceObject<TDatabaseList>(&fInstance, false);
    const TRef<TTestDatabase> first = NewDatabase(QStringLiteral("a"));
    const TRef<TTestDatabase> second = NewDatabase(QStringLiteral("b"));
    // Asked while the list is still empty, so a remembered miss would show in the lookups after
    // the adds.
    EXPECT_FALSE(list->FindByUniqueIDCached(QString(), false, nullptr));
    list->Add(first.Get());
    list->Add(second.Get());

    // With true, an empty ID yields the first database that is not excluded: "a" here, and "b"
    // once "a" is excluded in the next lookup.
    EXPECT_EQ(list->FindByUniqueIDCached(QString(), true, nullptr).Get(), static_cast<IDatabase*>(first.Get()));
    EXPECT_EQ(list->FindByUniqueIDCached(QString(), true, first.Get()).Get(), static_cast<IDatabase*>(second.Get()));
    EXPECT_EQ(list->FindByUniqueIDCached(QStringLiteral("b"), false, nullptr).Get(),
              static_cast<IDatabase*>(second.Get()));
    // The excluded database is passed over even when its ID matches, and with false nothing else
    // takes its place.
    EXPECT_FALSE(list->FindByUniqueIDCached(QStringLiteral("b"), false, second.Get()));

    // The test still holds a reference to the removed database, so the miss below comes from its
    // leaving the list and not from its destruction.
    list->Delete(0);
    EXPECT_FALSE(list->FindByUniqueIDCached(QStringLiteral("a"), false, nullptr));
    EXPECT_TRUE(LoggedErrors().isEmpty());
}

TEST_F(DatabaseListTest, ConnectAllSyncSkipsDisabledDatabasesLogsFailuresAndActivatesTheList)
{
    const auto list = MakeInstanceObject<TDatabaseList>(&fInstance, false);
    const TRef<TTestDatabase> off = NewDatabase(QStringLiteral("off"));
    off->SetEnabled(false);
    const TRef<TTestDatabase> first = NewDatabase(QStringLiteral("a"));
    list->Add(first.Get());
    list->Add(off.Get());
    // The test keeps no reference to this database or the next one. The list's own references keep
    // them alive until they are connected.
    list->Add(NewDatabase(QStringLiteral("failing")).Get());
    list->Add(NewDatabase(QStringLiteral("c")).Get());

    list->ConnectAllSync();
    // A database that cannot connect stops neither the others nor the list.
    EXPECT_EQ(fJournal, (QStringList{QStringLiteral("a"), QStringLiteral("failing"), QStringLiteral("c")}));
    // The message joins the ID of the database with the text of the exception it threw.
    EXPECT_EQ(LoggedErrors(), QStringList{QStringLiteral("Error connecting to database failing: refused")});
    EXPECT_TRUE(list->GetActive());
    // SetActiveSync of the test class sets no state, so it is not what makes the database active.
    EXPECT_TRUE(first->GetActive());
}

TEST_F(DatabaseListTest, OnlyDatabasesJoinTheList)
{
    const auto list = MakeInstanceObject<TDatabaseList>(&fInstance, false);
    const TRef<TTestItem> notADatabase = NewTestItem(&fInstance, QStringLiteral("x"));
    // The cast to the item interface fails before anything is inserted, which is why the count
    // stays at 0.
    EXPECT_THROW(list->Add(notADatabase.Get()), EIntfCastError);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetListGUID(), IDatabaseList::InterfaceID());
    EXPECT_EQ(list->GetItemGUID(), IDatabase::InterfaceID());
}

} // namespace
