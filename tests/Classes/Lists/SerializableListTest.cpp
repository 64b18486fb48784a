/*
 * Exercises a serializable list: saving and loading, cloning, hashing, synchronising a range, and
 * the owner and lock that items and metadata get from their list. MakeList builds the lists, and
 * Contents flattens one into strings so that a single comparison covers items and metadata
 * together. An owning list copies what it takes from another list, while one that does not own its
 * items shares them. The lock tests try to lock from a different thread than the one holding the
 * lock, and they keep their own references to items and metadata that leave the list.
 */
#include "Classes/Lists/SerializableList.h"

#include "Classes/ListTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/Mutex.h"
#include "Foundation/SXMLDocument.h"
#include "Support/OtherThread.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <thread>

namespace {

class SerializableListTest : public ListTestBase
{
protected:
    // An owning list named "Morning" with the items (title, count, start).
    TRef<TTestList> MakeList(const QList<std::tuple<QString, int, int>>& iItems, bool iOwning = true)
    {
        // The flag decides more than ownership: a list made without it also leaves the metadata
        // out when it is saved.
        TRef<TTestList> list = iOwning ? MakeInstanceObject<TTestList>(&fInstance, true)
                                       : MakeInstanceObject<TTestList>(&fInstance);
        list->SetName(QStringLiteral("Morning"));
        for (const auto& [title, count, start] : iItems) {
            // The new item's only other reference ends with this statement, so from here on the
            // list keeps it alive. Its metadata can be reached only through the index that Add
            // returns.
            const int index = list->Add(NewTestItem(&fInstance, title, count).Get());
            list->MetadataAt(index)->SetStart(start);
        }
        return list;
    }

    // One "title/count/start" per item.
    static QStringList Contents(const TTestList& iList)
    {
        QStringList result;
        for (int index = 0; index < iList.GetCount(); ++index) {
            // An item A with count 1 and start 10 gives "A/1/10". Titles must not contain a marker
            // such as %2, because the later arg calls would fill it in.
            result.append(QStringLiteral("%1/%2/%3")
                              .arg(iList.ItemAt(index)->Title())
                              .arg(iList.ItemAt(index)->Count())
                              .arg(iList.MetadataAt(index)->Start()));
        }
        return result;
    }

    static QString Titles(const TTestList& iList)
    {
        // Titles run together without a separator, so with titles of one character the position in
        // the string is the index in the list.
        QString result;
        for (int index = 0; index < iList.GetCount(); ++index)
            result += iList.ItemAt(index)->Title();
        return result;
    }
};

TEST_F(SerializableListTest, ListsRoundTripWithTheirMetadata)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct TRow
    {
        const char* Name;
        std::function<void(TTestList& iFrom, TTestList& iTo)> Transfer;
    };
    const QList<TRow> rows{
        {"XML",
         [](TTestList& iFrom, TTestList& iTo) { iTo.LoadFromXML(iFrom.GetXMLDoc()->GetDocumentElement().Get()); }},
        {"JSON",
         [](TTestList& iFrom, TTestList& iTo) {
             // Goes through the JSON text and not just the storage object, so writing and parsing
             // are both covered.
             iTo.Load(JSONToPersistentStorage(iFrom.Save(0)->AsJSon(false, true)).Get());
         }},
        {"file",
         [&](TTestList& iFrom, TTestList& iTo) {
             const QString path = folder.filePath(QStringLiteral("list.xml"));
             iFrom.SaveToFile(path);
             iTo.LoadFromFile(path);
         }},
    };
    // B has count 0 and C has start 0, so values equal to the default have to survive the trip as
    // well.
    const TRef<TTestList> original =
        MakeList({{QStringLiteral("A"), 1, 10}, {QStringLiteral("B"), 0, 20}, {QStringLiteral("C"), 3, 0}});
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto loaded = MakeInstanceObject<TTestList>(&fInstance, true);
        // Loading must replace this item, not add to it: the comparison of the contents fails if
        // it is still there.
        loaded->Add(NewTestItem(&fInstance, QStringLiteral("old")).Get());
        row.Transfer(*original, *loaded);
        EXPECT_EQ(loaded->Name(), QStringLiteral("Morning"));
        EXPECT_EQ(Contents(*loaded), Contents(*original));
        // Loaded items must belong to the list that loaded them, not to the one they were saved
        // from.
        EXPECT_EQ(loaded->ItemAt(0)->GetOwner(), static_cast<IInterface*>(loaded.Get()));
    }
}

TEST_F(SerializableListTest, AListThatDoesNotStoreMetadataLeavesItOut)
{
    const TRef<TTestList> list = MakeList({{QStringLiteral("A"), 1, 10}}, false);
    EXPECT_FALSE(list->GetXML(false).contains(QStringLiteral("Start")));
    EXPECT_FALSE(list->Save(0)->AsJSon(false, false).contains(QStringLiteral("Start")));
    // Shows that the item itself was written. Without this, the missing Start above would also
    // hold for an empty text.
    EXPECT_TRUE(list->GetXML(false).contains(QStringLiteral("<Title>A</Title>")));
}

TEST_F(SerializableListTest, ItemsOfUnknownClassesAreSkippedAndLogged)
{
    const auto fromXML = [](const QString& iText) {
        // The text is captured by value because the returned function runs later, when the string
        // passed in is gone.
        return [iText](TTestList& iList) {
            iList.LoadFromXML(CreateXMLDocFromXML(iText)->GetDocumentElement().Get());
        };
    };
    const auto fromJSON = [](const QString& iText) {
        return [iText](TTestList& iList) { iList.Load(JSONToPersistentStorage(iText).Get()); };
    };
    struct TRow
    {
        const char* Name;
        std::function<void(TTestList& iList)> Load;
        QStringList Contents;
        // What the one warning names; empty when nothing is logged.
        QString Logged;
    };
    // A value that the input leaves out reads as 0: A has no Start and C has no Count. Start is
    // written next to the item's own values but ends up in the metadata.
    const QStringList loadedAC{QStringLiteral("A/1/0"), QStringLiteral("C/0/4")};
    const QList<TRow> rows{
        {"XML",
         fromXML(QStringLiteral("<TestItems><Name>N</Name>\n"
                                "  <TestItem Class=\"TestItem\" Count=\"1\"><Title>A</Title></TestItem>\n"
                                "  <Bogus Class=\"Nope\"><Title>X</Title></Bogus>\n"
                                "  <TestItem Class=\"TestItem\" Start=\"4\"><Title>C</Title></TestItem>\n"
                                "</TestItems>")),
         loadedAC, QStringLiteral("unknown class \"Nope\"")},
        {"JSON",
         fromJSON(QStringLiteral(R"({"Name":"N","Items":[{"Title":"A","Count":1,"Class":"TestItem"},)"
                                 R"({"Title":"X","Class":"Nope"},{"Title":"C","Start":4,"Class":"TestItem"}]})")),
         loadedAC, QStringLiteral("unknown class \"Nope\"")},
        {"JSON entry that is no object",
         fromJSON(QStringLiteral(R"({"Name":"N","Items":[{"Title":"A","Count":1,"Class":"TestItem"},)"
                                 R"(7,{"Title":"C","Start":4,"Class":"TestItem"}]})")),
         loadedAC, QStringLiteral("entry 1 is no object")},
        {"JSON without items", fromJSON(QStringLiteral(R"({"Name":"N"})")), {}, QString()},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The log is shared by the rows, so only entries added after this point belong to the
        // current one.
        const qsizetype loggedBefore = fInstance.SystemLog().Entries().size();
        // The old item has to vanish in every row, even where the JSON has no "Items" at all and
        // the list ends up empty.
        const TRef<TTestList> list = MakeList({{QStringLiteral("old"), 0, 0}});
        row.Load(*list);
        EXPECT_EQ(list->Name(), QStringLiteral("N"));
        EXPECT_EQ(Contents(*list), row.Contents);
        const QList<TFakeLogEntry> logged = fInstance.SystemLog().Entries().mid(loggedBefore);
        // One bad entry gives exactly one warning, and the entry after it is still loaded. Fatal,
        // because logged[0] is read below.
        ASSERT_EQ(logged.size(), row.Logged.isEmpty() ? 0 : 1);
        if (row.Logged.isEmpty())
            continue;
        EXPECT_EQ(logged[0].Category, lcWarning);
        EXPECT_TRUE(logged[0].Message.contains(row.Logged)) << qPrintable(logged[0].Message);
    }
}

TEST_F(SerializableListTest, CloneCopiesTheItemsAndAssignSharesThem)
{
    const TRef<TTestList> list = MakeList({{QStringLiteral("A"), 1, 10}, {QStringLiteral("B"), 2, 20}});
    const TRef<ISerializableList> clone = list->CloneList();
    // Only a reference into the object that clone holds, so clone has to outlive it.
    const TTestList& copy = *QueryForced<TTestList>(clone);
    EXPECT_EQ(Contents(copy), Contents(*list));
    // Equal contents in a different object: the clone has its own items.
    EXPECT_NE(copy.ItemAt(0), list->ItemAt(0));
    EXPECT_EQ(copy.Name(), QStringLiteral("Morning"));

    const auto shared = MakeInstanceObject<TTestList>(&fInstance);
    shared->Assign(list.Get());
    // This list does not own its items, so Assign takes the very same objects. The metadata values
    // come along too, as the comparison of the contents includes Start.
    EXPECT_EQ(shared->ItemAt(1), list->ItemAt(1));
    EXPECT_EQ(Contents(*shared), Contents(*list));
}

TEST_F(SerializableListTest, ItemHashesFollowTheContentAndOptionallyTheMetadata)
{
    const TRef<TTestList> first = MakeList({{QStringLiteral("A"), 1, 10}});
    const TRef<TTestList> second = MakeList({{QStringLiteral("A"), 1, 10}});
    EXPECT_EQ(first->GetItemHash(0, 0, true), second->GetItemHash(0, 0, true));
    EXPECT_EQ(first->GetItemHash(0, 0, true).size(), 32);

    // Only the metadata differs now, 11 against 10. The last argument of GetItemHash decides
    // whether that shows in the hash.
    second->MetadataAt(0)->SetStart(11);
    EXPECT_NE(first->GetItemHash(0, 0, true), second->GetItemHash(0, 0, true));
    EXPECT_EQ(first->GetItemHash(0, 0, false), second->GetItemHash(0, 0, false));
}

TEST_F(SerializableListTest, SyncPartReplacesOnlyTheChangedItemsOfTheRange)
{
    struct TRow
    {
        const char* Name;
        QString Other;
        QString Titles;
        // Counts the messages that report a change of membership. Putting in both Y and Z still
        // makes one, and an equal range makes none.
        qsizetype Messages;
    };
    const QList<TRow> rows{
        {"empty other list", QString(), QStringLiteral("0156789"), 1},
        {"same content", QStringLiteral("234"), QStringLiteral("0123456789"), 0},
        {"one item changed", QStringLiteral("2X4"), QStringLiteral("012X456789"), 1},
        {"longer", QStringLiteral("23YZ4"), QStringLiteral("0123YZ456789"), 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        QList<std::tuple<QString, int, int>> items;
        for (const QChar title : QStringLiteral("0123456789"))
            items.append({QString(title), 0, 0});
        const TRef<TTestList> list = MakeList(items);
        // The item titled 4. Every row whose other list is not empty ends with that title, so this
        // object must stay in the list and not be exchanged for an equal one.
        const TTestItem* kept = list->ItemAt(4);
        items.clear();
        for (const QChar title : row.Other)
            items.append({QString(title), 0, 0});
        const TRef<TTestList> other = MakeList(items, false);
        TPostRecorder observer(fInstance.Dispatcher());
        list->AddObserver(observer.Handle());

        // Both ends belong to the range: indexes 2 to 4 are the items 2, 3 and 4, and an empty
        // other list removes all three.
        list->SyncPart(2, 4, other.Get());
        EXPECT_EQ(Titles(*list), row.Titles);
        // Items taking the list as owner report that on their own, later.
        qsizetype membershipChanges = 0;
        for (const TMessageRec& message : observer.MessagesOf(MSG_LIST_CHANGE))
            membershipChanges += (message.Data.value(0).toUInt() & cdListMembership) != 0 ? 1 : 0;
        EXPECT_EQ(membershipChanges, row.Messages);
        if (!row.Other.isEmpty()) {
            // The range starts at 2, so its last item is at 2 + size - 1. For "23YZ4" that is
            // index 6, behind 0, 1, 2, 3, Y and Z.
            EXPECT_EQ(list->ItemAt(static_cast<int>(row.Other.size()) + 1), kept);
        }
        if (row.Other == QStringLiteral("2X4")) {
            // The owning list takes a copy: the other list's item keeps its place and lock.
            EXPECT_NE(list->ItemAt(3), other->ItemAt(1));
            EXPECT_EQ(other->ItemAt(1)->GetOwner(), nullptr);
        }
    }
}

TEST_F(SerializableListTest, AnOwningListCopiesTheItemsItTakesFromAnotherList)
{
    const TRef<TTestList> source = MakeList({{QStringLiteral("A"), 1, 10}, {QStringLiteral("B"), 2, 20}});
    const struct
    {
        const char* Name;
        std::function<void(TTestList&)> Take;
    } rows[] = {
        {"append", [&](TTestList& l) { l.Append(source.Get(), true); }},
        {"insert list", [&](TTestList& l) { l.InsertList(0, source.Get(), true); }},
        {"sync", [&](TTestList& l) { l.Sync(source.Get(), true); }},
        {"assign", [&](TTestList& l) { l.Assign(source.Get()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        for (const bool owning : {true, false}) {
            SCOPED_TRACE(owning ? "owning" : "not owning");
            const TRef<TTestList> list = MakeList({}, owning);
            row.Take(*list);
            // Fatal, so that the loop below does not ask for items a list failed to take.
            ASSERT_EQ(Contents(*list), Contents(*source));
            for (int index = 0; index < 2; ++index) {
                // One check for both cases: the objects must differ when the list owns its items
                // and be the same when it does not.
                EXPECT_EQ(list->ItemAt(index) == source->ItemAt(index), !owning);
                // Taking items must not change who owns them in the source, whether they were
                // copied or shared.
                EXPECT_EQ(source->ItemAt(index)->GetOwner(), static_cast<IInterface*>(source.Get()));
                if (owning) {
                    EXPECT_EQ(list->ItemAt(index)->GetOwner(), static_cast<IInterface*>(list.Get()));
                }
            }
        }
    }
}

TEST_F(SerializableListTest, SyncPartOutsideTheListFailsBeforeChangingIt)
{
    const TRef<TTestList> empty = MakeList({});
    const TRef<TTestList> other = MakeList({{QStringLiteral("A"), 0, 0}});
    // In an empty list even index 0 is out of range.
    EXPECT_THROW(empty->SyncPart(0, 0, other.Get()), EAssertionFailed);
    const TRef<TTestList> list = MakeList({{QStringLiteral("A"), 0, 0}, {QStringLiteral("B"), 0, 0}});
    // A range whose end lies before its start fails, and so does one that ends at 2 in a list
    // whose last index is 1.
    EXPECT_THROW(list->SyncPart(1, 0, other.Get()), EAssertionFailed);
    EXPECT_THROW(list->SyncPart(0, 2, other.Get()), EAssertionFailed);
    EXPECT_EQ(Titles(*list), QStringLiteral("AB"));
    // Nothing is left locked.
    list->SyncPart(0, 1, other.Get());
    EXPECT_EQ(Titles(*list), QStringLiteral("A"));
}

TEST_F(SerializableListTest, ARemovedItemAndItsMetadataGetLocksOfTheirOwn)
{
    TRef<TTestList> list = MakeList({{QStringLiteral("A"), 0, 0}, {QStringLiteral("B"), 0, 0}});
    // These references keep the item and its metadata alive after the deletion, so that their
    // locks can still be tried.
    const TRef<TTestItem> item(list->ItemAt(1));
    const TRef<TTestMetadata> metadata(list->MetadataAt(1));
    list->Delete(1);

    // Another thread works on the list meanwhile; what left it is not held up.
    TTestGate gate;
    std::thread other([&] {
        // The list's lock stays taken while this thread waits at the gate. Anything still sharing
        // it cannot be locked from the test's thread.
        list->BeginUpdate();
        gate.Pass();
        list->EndUpdate();
    });
    ASSERT_TRUE(gate.WaitUntilEntered());
    // With a timeout of 0 the call does not wait for the other thread, so the result tells whether
    // the lock is free right now.
    const bool itemFree = item->BeginUpdateWithTimeout(0);
    if (itemFree)
        item->EndUpdate();
    const bool metadataFree = metadata->BeginUpdateWithTimeout(0);
    if (metadataFree)
        metadata->EndUpdate();
    gate.Open();
    other.join();
    EXPECT_TRUE(itemFree);
    EXPECT_TRUE(metadataFree);
}

// A list that joins another document (or leaves one) takes its items and
// their metadata along: a metadata left on the old lock would lock two
// documents in either order.
TEST_F(SerializableListTest, AListThatChangesItsLockTakesItsItemsAndTheirMetadataAlong)
{
    TRef<TTestList> list = MakeList({{QStringLiteral("A"), 0, 0}, {QStringLiteral("B"), 0, 0}});
    const TRef<TTestItem> item(list->ItemAt(1));
    const TRef<TTestMetadata> metadata(list->MetadataAt(1));
    // Not at once: the list's own deliveries may hold its lock a moment.
    const auto freeElsewhere = [](IUpdateObject& iObject, quint32 iTimeout = 2000) {
        return OnOtherThread([&] {
            const bool locked = iObject.BeginUpdateWithTimeout(iTimeout);
            if (locked)
                iObject.EndUpdate();
            return locked;
        });
    };

    const TRef<IMutex> document = MakeRef<TMutex>();
    // From here on the document's lock guards the list, its items and their metadata, so holding
    // it alone must shut other threads out of both.
    list->SetSharedLock(document);
    document->Lock();
    EXPECT_FALSE(freeElsewhere(*item, 0));
    EXPECT_FALSE(freeElsewhere(*metadata, 0));
    document->Unlock();

    // Leaving the document takes the metadata off its lock, so it can be locked although the
    // document is still held.
    list->SetSharedLock(nullptr);
    document->Lock();
    EXPECT_TRUE(freeElsewhere(*metadata));
    document->Unlock();
    // Being free of the document is not enough: item and metadata must be back on one lock with
    // the list, so holding the list has to block both.
    list->BeginUpdate();
    EXPECT_FALSE(freeElsewhere(*item, 0));
    EXPECT_FALSE(freeElsewhere(*metadata, 0));
    list->EndUpdate();
}

TEST_F(SerializableListTest, MetadataReportsToItsListUntilItsItemLeaves)
{
    TRef<TTestList> list = MakeList({{QStringLiteral("A"), 0, 0}, {QStringLiteral("B"), 0, 0}});
    const TRef<TTestItem> item(list->ItemAt(1));
    const TRef<TTestMetadata> metadata(list->MetadataAt(1));
    TPostRecorder observer(fInstance.Dispatcher());
    list->AddObserver(observer.Handle());
    EXPECT_EQ(item->GetOwner(), static_cast<IInterface*>(list.Get()));

    // Forwarded at the end of the metadata's update, without a message batch.
    metadata->SetStart(5);
    const QList<TMessageRec> forwarded = observer.MessagesOf(MSG_LIST_METADATACHANGE);
    ASSERT_EQ(forwarded.size(), 1);
    const TObjectChangesArray changes = QueryForced<IObjectsChangeMessagePayload>(forwarded[0].ExtData)->GetChanges();
    ASSERT_EQ(changes.size(), 1);
    // The change was made on the metadata, but the message names the item it belongs to.
    EXPECT_EQ(changes[0].ObjectID, item->GetObjectID());

    list->Delete(1);
    EXPECT_EQ(item->GetOwner(), nullptr);
    metadata->SetStart(6);
    // The metadata is still alive through the reference above, but it no longer reports to the
    // list, so the count stays at 1.
    EXPECT_EQ(observer.MessagesOf(MSG_LIST_METADATACHANGE).size(), 1);

    // Keeps the item alive beyond its list, so that its owner can be asked for afterwards.
    const TRef<TTestItem> last(list->ItemAt(0));
    // A destroyed list leaves no item owned by it.
    list.Reset();
    EXPECT_EQ(last->GetOwner(), nullptr);
}

} // namespace
