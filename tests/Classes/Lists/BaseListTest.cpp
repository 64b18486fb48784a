/*
 * Tests TBaseList through a subclass that can refuse deletions and records what the list's hooks
 * are told. The fixture keeps five items titled A to E outside the list, so an expected content
 * can be written as a string such as "BDE" and an item stays alive after the list drops it. Most
 * tests change a list and then compare its titles; some also count the messages that a recorder,
 * attached after the list was filled, receives for the change. Uniqueness and the item index are
 * off unless a test calls MakeUnique.
 */
#include "Classes/Lists/BaseList.h"

#include "Classes/ListTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <functional>

namespace {

// Refuses to let go of the items in Refused; records the new index ItemMoved sees.
class TTestBaseList final : public TBaseList
{
    KV_CLASS(TTestBaseList, TBaseList)

public:
    using TBaseList::TBaseList;

    // Turns on the uniqueness check together with the dictionary that IndexOf answers from. The
    // tests call it while the list is still empty.
    void MakeUnique()
    {
        SetUnique(true);
        SetUseItemsIndex(true);
    }

    // Plain pointers that keep nothing alive; the tests hold counted references to the same items.
    // A refusal goes by item, not by position, so it covers each occurrence in the list.
    QSet<IInterface*> Refused;
    // Stays -1 until a move is reported.
    int MovedTo = -1;
    // With RecordAsked, each delete check as "index:the list it sees".
    bool RecordAsked = false;
    QStringList Asked;

protected:
    bool CanDelete(IInterface* iItem, IInterface*, int iIndex) override
    {
        if (RecordAsked) {
            QString seen;
            // Reads the list from inside the delete check, so the string shows the content at that
            // moment, with earlier deletions already done.
            for (int index = 0; index < ItemCount(); ++index)
                seen += QueryForced<TTestItem>(ItemAt(index))->Title();
            Asked.append(QStringLiteral("%1:%2").arg(iIndex).arg(seen));
        }
        return !Refused.contains(iItem);
    }
    void ItemMoved(IInterface* iItem, IInterface* iMetadata, int iOldIndex, int iNewIndex) override
    {
        TBaseList::ItemMoved(iItem, iMetadata, iOldIndex, iNewIndex);
        MovedTo = iNewIndex;
    }
};

KV_DEFINE_CLASS(TTestBaseList, [](TClassInfoBuilder<TTestBaseList>&) {})

// An object that is no ITestItem.
class TPlainObject final : public TUpdateObject
{
    KV_CLASS(TPlainObject, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;
};

KV_DEFINE_CLASS(TPlainObject, [](TClassInfoBuilder<TPlainObject>&) {})

class BaseListTest : public ListTestBase
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: it starts the dispatchers and sets the factory in the
        // instance from which the list and items are then made.
        ListTestBase::SetUp();
        fList = MakeInstanceObject<TTestBaseList>(&fInstance);
        for (const char* title : {"A", "B", "C", "D", "E"})
            fItems.append(NewTestItem(&fInstance, QString::fromLatin1(title)));
    }
    void TearDown() override
    {
        // The list and the items are released before the base fixture takes the factory away and
        // stops the dispatchers.
        fList.Reset();
        fItems.clear();
        ListTestBase::TearDown();
    }

    // Adds the first iCount items, so iCount may be at most the five that SetUp made.
    void Fill(int iCount)
    {
        for (int index = 0; index < iCount; ++index)
            fList->Add(fItems[index].Get());
    }

    // The items' titles in list order.
    QString Titles(const IBaseList& iList) const
    {
        // Each fixture title is one letter, so position n of the string is the item at index n.
        QString result;
        for (int index = 0; index < iList.GetCount(); ++index)
            result += QueryForced<TTestItem>(iList.GetListItem(index))->Title();
        return result;
    }
    QString Titles() const { return Titles(*fList); }

    IInterface* Item(int iIndex) const { return fItems[iIndex].Get(); }

    TRef<TTestBaseList> fList;
    QList<TRef<TTestItem>> fItems;
};

TEST_F(BaseListTest, InsertingOutsideTheListFailsWithoutChangingIt)
{
    Fill(2);
    // An insertion index equal to the count is valid and appends. With three items 4 is out of
    // range for Insert, while reading or moving from index 3 already is.
    fList->Insert(2, Item(2));
    EXPECT_EQ(Titles(), QStringLiteral("ABC"));
    EXPECT_THROW(fList->Insert(4, Item(3)), EArgumentOutOfRangeException);
    EXPECT_THROW(fList->Insert(-1, Item(3)), EArgumentOutOfRangeException);
    EXPECT_THROW(fList->GetListItem(3), EArgumentOutOfRangeException);
    EXPECT_THROW(fList->Move(3, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(fList->Slice(-1, 2), EArgumentOutOfRangeException);
    EXPECT_EQ(Titles(), QStringLiteral("ABC"));
    // A plain TBaseList keeps no metadata; asking for it gives null, not an error.
    EXPECT_EQ(fList->GetListItemMetadata(0).Get(), nullptr);
}

TEST_F(BaseListTest, AUniqueListRefusesAnItemItHoldsAndFindsItemsByIndex)
{
    fList->Add(Item(0));
    // Duplicates are allowed by default, so the same item counts twice.
    fList->Add(Item(0));
    EXPECT_EQ(fList->GetCount(), 2);

    const auto unique = MakeInstanceObject<TTestBaseList>(&fInstance);
    unique->MakeUnique();
    for (int index = 0; index < 4; ++index)
        unique->Add(Item(index));
    try {
        unique->Insert(0, Item(2));
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Item is not unique"));
    }
    EXPECT_EQ(Titles(*unique), QStringLiteral("ABCD"));
    // The dictionary follows moves and deletions.
    EXPECT_EQ(unique->IndexOf(Item(3)), 3);
    // ABCD becomes DABC by the move, and deleting index 2 takes out B, which leaves DAC. The index
    // has to renumber D from 3 to 0 and forget B.
    unique->Move(3, 0);
    unique->Delete(2);
    EXPECT_EQ(unique->IndexOf(Item(3)), 0);
    EXPECT_EQ(Titles(*unique), QStringLiteral("DAC"));
    EXPECT_EQ(unique->IndexOf(Item(2)), 2);
    EXPECT_EQ(unique->IndexOf(Item(1)), -1);
    EXPECT_FALSE(unique->Contains(Item(4)));
}

TEST_F(BaseListTest, MovingFarPastTheEndMovesToTheEnd)
{
    Fill(3);
    // The target is cut to the last index, 2, and ItemMoved is told that index, not 1000. The
    // source index is not cut: an invalid one throws.
    fList->Move(0, 1000);
    EXPECT_EQ(Titles(), QStringLiteral("BCA"));
    EXPECT_EQ(fList->MovedTo, 2);
}

TEST_F(BaseListTest, RefusedDeletionsLeaveTheirItems)
{
    struct TRow
    {
        const char* Name;
        int Fill;
        QList<int> Refused;
        std::function<void(TTestBaseList&)> Act;
        QString Titles;
        // Expected number of messages for the action alone.
        qsizetype Messages;
    };
    // The second argument of DeleteRange is the last index, inclusive: 0 to 4 covers five items, 2
    // to 1 is empty and does nothing, and 1 to 3 throws on three items before deleting any. A
    // single refused Delete still sends a message, whereas a Clear in which each item is refused
    // sends none.
    const QList<TRow> rows{
        {"delete refused", 3, {1}, [](TTestBaseList& l) { EXPECT_FALSE(l.Delete(1)); }, QStringLiteral("ABC"), 1},
        {"delete", 3, {}, [](TTestBaseList& l) { EXPECT_TRUE(l.Delete(1)); }, QStringLiteral("AC"), 1},
        {"reversed range", 5, {}, [](TTestBaseList& l) { l.DeleteRange(2, 1); }, QStringLiteral("ABCDE"), 0},
        {"range over a refused item", 5, {1}, [](TTestBaseList& l) { l.DeleteRange(0, 4); }, QStringLiteral("B"), 1},
        {"range past the end", 3, {}, [](TTestBaseList& l) {
             EXPECT_THROW(l.DeleteRange(1, 3), EArgumentOutOfRangeException); }, QStringLiteral("ABC"), 0},
        {"clear over a refused item", 3, {0}, [](TTestBaseList& l) { l.Clear(); }, QStringLiteral("A"), 1},
        {"clear with every item refused", 2, {0, 1}, [](TTestBaseList& l) { l.Clear(); }, QStringLiteral("AB"), 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto list = MakeInstanceObject<TTestBaseList>(&fInstance);
        for (int index = 0; index < row.Fill; ++index)
            list->Add(Item(index));
        for (const int index : row.Refused)
            list->Refused.insert(Item(index));
        // Attached after the list is filled, so the additions are not counted.
        TPostRecorder observer(fInstance.Dispatcher());
        list->AddObserver(observer.Handle());
        row.Act(*list);
        EXPECT_EQ(Titles(*list), row.Titles);
        EXPECT_EQ(observer.Messages().size(), row.Messages);
        for (const TMessageRec& message : observer.Messages())
            EXPECT_EQ(message.Data.value(0).toUInt(), cdListMembership);
    }
}

// Lists whose checks look at the neighbours (a playback control's linked
// chains) rely on this order: front to back, each item seeing the kept
// items before it and the ones not asked yet after it.
TEST_F(BaseListTest, AClearAsksFromTheFrontAndEachItemSeesTheKeptOnesBeforeIt)
{
    Fill(5);
    fList->Refused = {Item(1), Item(3)};
    fList->RecordAsked = true;
    fList->Clear();
    EXPECT_EQ(Titles(), QStringLiteral("BD"));
    // A goes, so B is asked at index 0 and stays. C is then asked at 1 and goes, D moves up to 1
    // and stays, and E is asked at 2.
    EXPECT_EQ(fList->Asked, QStringList({"0:ABCDE", "0:BCDE", "1:BCDE", "1:BDE", "2:BDE"}));

    // Many entries: the kept ones near the front, the rest go; the index
    // answers for what is left.
    const auto list = MakeInstanceObject<TTestBaseList>(&fInstance);
    list->MakeUnique();
    QList<TRef<TTestItem>> items;
    for (int index = 0; index < 20000; ++index) {
        items.append(NewTestItem(&fInstance, QStringLiteral("x")));
        list->Add(items.back().Get());
    }
    // These two are the only ones left, so their indexes become 0 and 1, and the item once at 3
    // must no longer be found.
    list->Refused = {items[2].Get(), items[19999].Get()};
    list->Clear();
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->IndexOf(items[2].Get()), 0);
    EXPECT_EQ(list->IndexOf(items[19999].Get()), 1);
    EXPECT_EQ(list->IndexOf(items[3].Get()), -1);
}

TEST_F(BaseListTest, RemoveDeletesEveryOccurrenceAndStopsAtARefusedOne)
{
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "allowed");
        const auto list = MakeInstanceObject<TTestBaseList>(&fInstance);
        // A stands at 0 and 2. If allowed, both go and BC is left; if refused, the list stays
        // ABAC.
        for (const int index : {0, 1, 0, 2})
            list->Add(Item(index));
        if (refuse)
            list->Refused.insert(Item(0));
        list->Remove(Item(0));
        EXPECT_EQ(Titles(*list), refuse ? QStringLiteral("ABAC") : QStringLiteral("BC"));
    }
}

TEST_F(BaseListTest, SyncKeepsTheCommonItemsInPlace)
{
    struct TRow
    {
        const char* Name;
        QList<int> From;
        QList<int> To;
        QList<int> Refused;
        QString Titles;
        qsizetype Messages;
    };
    // The result holds the source's items in the source's order, with the refused ones left among
    // them. From ABCD to DCEA with B and D refused, B stays in front and gives BDCEA; from AB to C
    // with both refused, C is put before them.
    const QList<TRow> rows{
        {"same items", {0, 1, 2}, {0, 1, 2}, {}, QStringLiteral("ABC"), 0},
        {"drop and add", {0, 1, 2, 3}, {1, 3, 4}, {}, QStringLiteral("BDE"), 1},
        {"reordered", {0, 1, 2, 3}, {0, 2, 1, 3}, {}, QStringLiteral("ACBD"), 1},
        {"into an empty list", {}, {2, 0}, {}, QStringLiteral("CA"), 1},
        {"a refused deletion stays", {0, 1, 2, 3}, {1, 3, 4}, {2}, QStringLiteral("BCDE"), 1},
        {"the first item refused", {0, 1, 2}, {1, 2, 3}, {0}, QStringLiteral("ABCD"), 1},
        {"refused and reordered", {0, 1, 2, 3}, {3, 2, 4, 0}, {1, 3}, QStringLiteral("BDCEA"), 1},
        {"every deletion refused", {0, 1}, {2}, {0, 1}, QStringLiteral("CAB"), 1},
    };
    // Each title is one object: equal titles mean the same items.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto list = MakeInstanceObject<TTestBaseList>(&fInstance);
        const auto source = MakeInstanceObject<TTestBaseList>(&fInstance);
        for (const int index : row.From)
            list->Add(Item(index));
        for (const int index : row.To)
            source->Add(Item(index));
        for (const int index : row.Refused)
            list->Refused.insert(Item(index));
        TPostRecorder observer(fInstance.Dispatcher());
        list->AddObserver(observer.Handle());
        list->Sync(source.Get(), false);
        EXPECT_EQ(Titles(*list), row.Titles);
        // Counted before the second Sync. However many items are dropped, added or moved, one Sync
        // sends one message, or none if nothing changes.
        EXPECT_EQ(observer.Messages().size(), row.Messages);
        // The list stays sound: every item is found where it is, and
        // syncing again changes nothing.
        for (int index = 0; index < list->GetCount(); ++index)
            EXPECT_EQ(list->IndexOf(list->GetListItem(index).Get()), index);
        list->Sync(source.Get(), false);
        EXPECT_EQ(Titles(*list), row.Titles);
    }
}

TEST_F(BaseListTest, ARejectedInsertionLeavesNothingBehind)
{
    const auto list = MakeInstanceObject<TTestBaseList>(&fInstance);
    list->MakeUnique();
    list->Add(Item(0));
    list->Add(Item(1));
    // The list holds A and B throughout. In the first and third row the offending item comes after
    // acceptable ones: C is fine in {2, 0} but A is already held, so C must not remain either. In
    // {3, 3} the clash is within the source itself.
    const struct
    {
        const char* Name;
        QList<int> Source;
        std::function<void(TTestBaseList&, const IBaseList*)> Insert;
    } rows[] = {
        {"append with a held item", {2, 0}, [](TTestBaseList& l, const IBaseList* s) { l.Append(s, false); }},
        {"append with an item twice", {3, 3}, [](TTestBaseList& l, const IBaseList* s) { l.Append(s, true); }},
        {"insert list", {2, 3, 1}, [](TTestBaseList& l, const IBaseList* s) { l.InsertList(1, s, false); }},
        {"one item", {1}, [](TTestBaseList& l, const IBaseList* s) { l.Add(s->GetListItem(0).Get()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto source = MakeInstanceObject<TTestBaseList>(&fInstance);
        for (const int index : row.Source)
            source->Add(Item(index));
        EXPECT_ANY_THROW(row.Insert(*list, source.Get()));
        EXPECT_EQ(Titles(*list), QStringLiteral("AB"));
        // Asks the index as well as the titles, since an entry left there for C or D would make a
        // later insertion of that item fail. The rows share one list, so leftovers would also
        // upset the next row.
        for (int index = 0; index < 5; ++index)
            EXPECT_EQ(list->IndexOf(Item(index)), index < 2 ? index : -1);
    }
}

TEST_F(BaseListTest, AnEnumeratorWalksTheItemsOfItsCreation)
{
    Fill(2);
    const TRef<IBaseListEnumerator> enumerator = fList->GetEnumerator();
    // There is no current item before the first MoveNext, nor after the one that returned false.
    EXPECT_THROW(enumerator->GetCurrent(), EArgumentOutOfRangeException);
    // The list is now BC, yet the walk must still give AB, the content when the enumerator was
    // made.
    fList->Add(Item(2));
    fList->Delete(0);
    QString walked;
    while (enumerator->MoveNext())
        walked += QueryForced<TTestItem>(enumerator->GetCurrent())->Title();
    EXPECT_EQ(walked, QStringLiteral("AB"));
    EXPECT_THROW(enumerator->GetCurrent(), EArgumentOutOfRangeException);
}

TEST_F(BaseListTest, SlicesAndInsertedListsShareTheItems)
{
    Fill(4);
    // The end index is inclusive and cut to the last item, so 1 to 99 gives BCD. A start past the
    // end gives an empty list, while a negative start throws.
    const TRef<IBaseList> middle = fList->Slice(1, 99);
    EXPECT_EQ(Titles(*middle), QStringLiteral("BCD"));
    EXPECT_EQ(middle->GetListItem(0).Get(), Item(1));
    // A slice has the class of the list it was taken from, even when it is empty.
    EXPECT_TRUE(Query<TTestBaseList>(middle));
    const TRef<IBaseList> none = fList->Slice(5, 9);
    EXPECT_EQ(none->GetCount(), 0);
    EXPECT_TRUE(Query<TTestBaseList>(none));

    fList->InsertList(1, middle.Get(), false);
    EXPECT_EQ(Titles(), QStringLiteral("ABCDBCD"));
    fList->InsertList(fList->GetCount(), middle.Get(), false);
    // The list has 7 + 3 = 10 items here. Appending it to itself must add just the ten it held at
    // the start, which makes 20.
    fList->Append(fList.Get(), false);
    EXPECT_EQ(fList->GetCount(), 20);
}

TEST_F(BaseListTest, FindItemByGUIDCountsOnlyItemsOfTheInterface)
{
    const auto plain = MakeInstanceObject<TPlainObject>(&fInstance);
    fList->Add(plain.Get());
    fList->Add(Item(0));
    fList->Add(plain.Get());
    fList->Add(Item(1));
    // The list is plain, A, plain, B. Only A and B are counted, so index 1 means B at list
    // position 3. Both sides are ITestItem pointers, because an object's interfaces may have
    // different addresses.
    EXPECT_EQ(FindItemByGUID<ITestItem>(*fList, 1).Get(), Query<ITestItem>(Item(1)).Get());
    try {
        FindItemByGUID<ITestItem>(*fList, 2);
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No such item"));
    }
}

TEST_F(BaseListTest, OperationsInOneCallerUpdateGiveOneMessage)
{
    TPostRecorder observer(fInstance.Dispatcher());
    fList->AddObserver(observer.Handle());
    // The five changes inside, three additions, a move and a deletion, are held back until
    // EndUpdate and reported together.
    fList->BeginUpdate();
    Fill(3);
    fList->Move(0, 2);
    fList->Delete(0);
    fList->EndUpdate();
    ASSERT_EQ(observer.Messages().size(), 1);
    EXPECT_EQ(observer.Messages()[0].MessageType, MSG_LIST_CHANGE);
    EXPECT_EQ(observer.Messages()[0].Data.value(0).toUInt(), cdListMembership);
}

TEST_F(BaseListTest, ShuffleFromKeepsTheItemsBeforeTheStartAndReachesEveryOrder)
{
    Fill(5);
    QSet<QString> orders;
    // C, D and E have 3! = 6 orders. The loop ends once all were seen; with an even shuffle,
    // missing one in 600 rounds is practically impossible.
    for (int round = 0; round < 600 && orders.size() < 6; ++round) {
        fList->ShuffleFrom(2);
        const QString titles = Titles();
        ASSERT_TRUE(titles.startsWith(QStringLiteral("AB")));
        QString tail = titles.mid(2);
        // Sorting the tail shows that no item was lost or doubled, whatever the order.
        std::sort(tail.begin(), tail.end());
        ASSERT_EQ(tail, QStringLiteral("CDE"));
        orders.insert(titles);
    }
    EXPECT_EQ(orders.size(), 6);
}

} // namespace
