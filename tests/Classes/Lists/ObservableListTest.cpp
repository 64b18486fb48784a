/*
 * Exercises how an observable list turns changes of its items and their metadata into messages of
 * its own, how it finds items by ID, and how class attributes pick the message types. Changes
 * travel through the dispatcher to the list, which posts merged payloads that a recorder collects.
 * To make the merging predictable, the first test holds the dispatch thread in a blocker while it
 * makes its changes, then opens the gate and waits for an exact number of messages. The fixture
 * gives each test a fresh list of the items A, B and C.
 */
#include "Classes/Lists/ObservableList.h"

#include "Classes/ListTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>

namespace {

// Observes its items' metadata too; the metadata reports to no list directly.
class TTestObservableList final : public TObservableList
{
    KV_CLASS(TTestObservableList, TObservableList)

public:
    explicit TTestObservableList(IInstanceData* iInstance) : TObservableList(iInstance) { SetObserveMetadata(true); }

    // The unchecked cast holds because CreateMetadata below makes nothing but TTestMetadata. The
    // returned pointer does not keep the metadata alive, so a test that deletes the item first
    // needs a reference of its own.
    TTestMetadata* MetadataAt(int iIndex) const
    {
        return static_cast<TTestMetadata*>(QueryForced<ISerializable>(GetListItemMetadata(iIndex))->GetImplementor());
    }

protected:
    TRef<IInterface> CreateMetadata(IInterface*) override
    {
        return MakeInstanceObject<TTestMetadata>(Instance(), nullptr);
    }
};

KV_DEFINE_CLASS(TTestObservableList, [](TClassInfoBuilder<TTestObservableList>&) {})

// Holds the shared default dispatch thread in its handler, so the messages
// posted meanwhile reach the list's queue as one batch.
class TDispatchBlocker final : public TUpdateObject
{
    KV_CLASS(TDispatchBlocker, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    TTestGate Gate;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override
    {
        // Pass reports that the thread has arrived and then holds it until the test opens the
        // gate. Other messages go by without waiting.
        if (iMessage.MessageType == MSG_EXECUTE)
            Gate.Pass();
    }
};

KV_DEFINE_CLASS(TDispatchBlocker, [](TClassInfoBuilder<TDispatchBlocker>& b) {
    // The blocker has to sit on the default queue, because only while that queue's thread stands
    // still do the changes sent to the list pile up into one batch.
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

class TPlaylistLikeList final : public TObservableList
{
    KV_CLASS(TPlaylistLikeList, TObservableList)

public:
    using TObservableList::TObservableList;
};

KV_DEFINE_CLASS(TPlaylistLikeList, [](TClassInfoBuilder<TPlaylistLikeList>& b) {
    // The first attribute names what the list accepts from its items, the other two what it sends
    // on to its own observers.
    b.Attribute(ReceivedItemChangeMessageAttribute(MSG_PLAYLISTITEM_CHANGE));
    b.Attribute(ForwardedItemChangeMessageAttribute(MSG_PLAYLIST_ITEMCHANGE));
    b.Attribute(ForwardedMetadataChangeMessageAttribute(MSG_PLAYLIST_METADATACHANGE));
})

class TNotObservable final : public TRefCounted
{
};

using TChangeMap = QMap<TObjectID, quint32>;

// The payload of the only message of iType; empty when there is none.
TChangeMap PayloadOf(const TPostRecorder& iObserver, TMessageType iType, quint32* oAllChanged = nullptr)
{
    const QList<TMessageRec> messages = iObserver.MessagesOf(iType);
    // Not fatal: with two messages the test is marked as failed, but the first payload is still
    // read.
    EXPECT_LE(messages.size(), 1);
    TChangeMap result;
    // Returns without touching oAllChanged, so a caller that expects no message must have set its
    // variable to 0 beforehand.
    if (messages.isEmpty())
        return result;
    const TRef<IObjectsChangeMessagePayload> payload = QueryForced<IObjectsChangeMessagePayload>(messages[0].ExtData);
    for (const TObjectChanges& changes : payload->GetChanges())
        result.insert(changes.ObjectID, changes.ChangedDetails);
    if (oAllChanged)
        *oAllChanged = payload->GetAllChangedDetails();
    return result;
}

class ObservableListTest : public ListTestBase
{
protected:
    void SetUp() override
    {
        ListTestBase::SetUp();
        fList = MakeInstanceObject<TTestObservableList>(&fInstance);
        for (const char* title : {"A", "B", "C"}) {
            fItems.append(NewTestItem(&fInstance, QString::fromLatin1(title)));
            fList->Add(fItems.last().Get());
        }
    }
    void TearDown() override
    {
        // The list goes before the test's own references to its items, and both go before the base
        // class tears down.
        fList.Reset();
        fItems.clear();
        ListTestBase::TearDown();
    }

    TObjectID ID(int iIndex) const { return fItems[iIndex]->GetObjectID(); }

    TRef<TTestObservableList> fList;
    QList<TRef<TTestItem>> fItems;
};

TEST_F(ObservableListTest, OneBatchOfChangesIsForwardedOnceMergedPerObject)
{
    struct TRow
    {
        const char* Name;
        std::function<void(TTestObservableList& iList, const QList<TRef<TTestItem>>& iItems)> Act;
        // By item index.
        QMap<int, quint32> Items;
        QMap<int, quint32> Metadata;
        // The value carried by the last MSG_LIST_CHANGE, not a union over several of them.
        quint32 ListChanges;
        // The exact total the observer receives: one list change plus one item or metadata
        // message, and one more where the row also removes an item.
        qsizetype Messages;
    };
    const QList<TRow> rows{
        {"one item twice",
         [](TTestObservableList&, const QList<TRef<TTestItem>>& iItems) {
             // Two edits of one object must come out as a single entry with both bits set, not as
             // two entries.
             iItems[0]->SetTitle(QStringLiteral("A2"));
             iItems[0]->SetCount(5);
         },
         {{0, cdTestTitle | cdTestCount}}, {}, cdListItem, 2},
        {"three items",
         [](TTestObservableList&, const QList<TRef<TTestItem>>& iItems) {
             // The new title is built from the current one, so it is a real change whatever the
             // earlier rows left in these shared items.
             for (const TRef<TTestItem>& item : iItems)
                 item->SetTitle(item->Title() + QStringLiteral("3"));
         },
         {{0, cdTestTitle}, {1, cdTestTitle}, {2, cdTestTitle}}, {}, cdListItem, 2},
        {"metadata only, named by item",
         [](TTestObservableList& iList, const QList<TRef<TTestItem>>&) {
             iList.MetadataAt(0)->SetStart(10);
             iList.MetadataAt(2)->SetStart(20);
         },
         {}, {{0, 0x1}, {2, 0x1}}, cdListMetadata, 2},
        {"an item removed before the batch ended",
         [](TTestObservableList& iList, const QList<TRef<TTestItem>>& iItems) {
             // The change is queued before the removal, so the payload still has to name item 1
             // although the list no longer holds it when the batch is handled.
             iItems[1]->SetCount(7);
             iList.Delete(1);
         },
         {{1, cdTestCount}}, {}, cdListItem, 3},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // A list per row keeps the removal in the last row and the observers from reaching other
        // rows.
        const auto list = MakeInstanceObject<TTestObservableList>(&fInstance);
        for (const TRef<TTestItem>& item : fItems)
            list->Add(item.Get());
        TPostRecorder observer(fInstance.Dispatcher());
        // The observer joins only after the list is filled, since the expected total leaves no
        // room for messages about the additions.
        list->AddObserver(observer.Handle());
        const auto blocker = MakeInstanceObject<TDispatchBlocker>(&fInstance);
        fInstance.Dispatcher().PostMessage(blocker->GetMessageHandle(), TMessageRec::Create(0, MSG_EXECUTE, nullptr));
        // The thread must be inside the handler before Act runs. Otherwise the first change could
        // be delivered alone and the batch would split into more messages.
        ASSERT_TRUE(blocker->Gate.WaitUntilEntered());
        row.Act(*list, fItems);
        blocker->Gate.Open();
        ASSERT_TRUE(observer.WaitForCount(row.Messages));

        // Rows name items by index because IDs exist only at run time. The IDs come from the
        // fixture's items, so a removed item can still be translated.
        const auto byID = [&](const QMap<int, quint32>& iByIndex) {
            TChangeMap result;
            for (auto entry = iByIndex.cbegin(); entry != iByIndex.cend(); ++entry)
                result.insert(ID(entry.key()), entry.value());
            return result;
        };
        quint32 allChanged = 0;
        EXPECT_EQ(PayloadOf(observer, MSG_LIST_ITEMCHANGE, &allChanged), byID(row.Items));
        EXPECT_EQ(PayloadOf(observer, MSG_LIST_METADATACHANGE), byID(row.Metadata));
        quint32 expectedAllChanged = 0;
        // Iterating a QMap yields its values, so this joins the bits of the items. For the
        // metadata row it stays 0, matching an allChanged that was never written.
        for (const quint32 bits : row.Items)
            expectedAllChanged |= bits;
        EXPECT_EQ(allChanged, expectedAllChanged);
        const QList<TMessageRec> changes = observer.MessagesOf(MSG_LIST_CHANGE);
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_EQ(changes.last().Data.value(0).toUInt(), row.ListChanges);
        // The list change message went out first.
        EXPECT_NE(observer.Messages().last().MessageType, MSG_LIST_CHANGE);
        EXPECT_EQ(observer.Messages().size(), row.Messages);
    }
}

TEST_F(ObservableListTest, LookupsByIDAnswerOnlyForWhatTheListHolds)
{
    // Taken before the deletion below, after which index 1 belongs to another item's metadata.
    const TObjectID metadataID = fList->MetadataAt(1)->GetObjectID();
    EXPECT_EQ(fList->IndexOfID(ID(2)), 2);
    EXPECT_EQ(fList->FindByID(ID(1)).Get(), static_cast<IObservable*>(fItems[1].Get()));
    EXPECT_EQ(fList->FindByMetadataID(metadataID).Get(), static_cast<IObservable*>(fItems[1].Get()));
    const auto stranger = NewTestItem(&fInstance, QStringLiteral("X"));
    EXPECT_EQ(fList->IndexOfID(stranger->GetObjectID()), -1);
    EXPECT_FALSE(fList->FindByID(stranger->GetObjectID()));
    EXPECT_FALSE(fList->FindByMetadataID(stranger->GetObjectID()));

    fList->Delete(1);
    EXPECT_FALSE(fList->FindByID(ID(1)));
    EXPECT_FALSE(fList->FindByMetadataID(metadataID));
    EXPECT_EQ(fList->IndexOfID(ID(1)), -1);
    EXPECT_EQ(fList->IndexOfID(ID(2)), 1);
    // An item held twice stays findable until its last occurrence goes;
    // its index is the first occurrence's.
    fList->Add(fItems[0].Get());
    // The list is now A, C, A, and the first of the two wins.
    EXPECT_EQ(fList->IndexOfID(ID(0)), 0);
    fList->Delete(0);
    EXPECT_EQ(fList->FindByID(ID(0)).Get(), static_cast<IObservable*>(fItems[0].Get()));
    // Deleting index 0 left C, A, so the remaining occurrence has moved to index 1.
    EXPECT_EQ(fList->IndexOfID(ID(0)), 1);
    fList->Move(1, 0);
    EXPECT_EQ(fList->IndexOfID(ID(0)), 0);
    EXPECT_EQ(fList->IndexOfID(ID(2)), 1);

    // An object that cannot be observed is refused with an exception, and the count shows that
    // nothing of it stays in the list.
    const auto notObservable = MakeRef<TNotObservable>();
    EXPECT_THROW(fList->Add(notObservable.Get()), EIntfCastError);
    EXPECT_EQ(fList->GetCount(), 2);
}

TEST_F(ObservableListTest, AListClassNamesTheMessagesItReceivesAndForwards)
{
    const auto list = MakeInstanceObject<TPlaylistLikeList>(&fInstance);
    EXPECT_EQ(list->GetItemChangeMessage(), MSG_PLAYLIST_ITEMCHANGE);
    EXPECT_EQ(list->GetMetadataChangeMessage(), MSG_PLAYLIST_METADATACHANGE);
    EXPECT_EQ(fList->GetItemChangeMessage(), MSG_LIST_ITEMCHANGE);
    EXPECT_EQ(fList->GetMetadataChangeMessage(), MSG_LIST_METADATACHANGE);

    // Items of this list send MSG_CHANGE, which it does not listen to.
    const auto item = NewTestItem(&fInstance, QStringLiteral("P"));
    list->Add(item.Get());
    TPostRecorder observer(fInstance.Dispatcher());
    list->AddObserver(observer.Handle());
    item->SetTitle(QStringLiteral("Q"));
    // Posted in the item's name straight to the list, with 0x20 as the changed bits. The payload
    // below must hold these bits alone: had the list listened to the title change too, its bit
    // would show up there.
    fInstance.Dispatcher().PostMessage(list->GetMessageHandle(),
                                       TMessageRec::Create(item->GetObjectID(), MSG_PLAYLISTITEM_CHANGE,
                                                           TVariantArray{QVariant(qint32(0x20))}, nullptr));
    ASSERT_TRUE(observer.WaitForCount(2));
    EXPECT_EQ(PayloadOf(observer, MSG_PLAYLIST_ITEMCHANGE), (TChangeMap{{item->GetObjectID(), 0x20}}));
}

} // namespace
