/*
 * Runs the shared string list behind IStrings through changes, locking, set operations, cloning,
 * sorting, shuffling and its JSON, XML and file forms. Most tests build a list of their own with
 * ListOf, change it through the interface and compare ToStringArray with the expected lines.
 * Others lay an adapter over a plain TStringList, whose OnChange handler then counts how many
 * changes one call makes. Locks are tested from a second thread, and failures through ErrorOf,
 * which gives back the message of the expected exception type.
 */
#include "Foundation/StringsAdapter.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace {

// Upper limit for a writer that is free to run; the wait ends as soon as the writer is done, so a
// normal run does not spend this time.
constexpr auto cDeadline = std::chrono::seconds(5);

TRef<IStrings> ListOf(const QStringList& iLines)
{
    return MakeRef<TStringsAdapter>(iLines);
}

// Only the root is returned and the reference to the document ends here, so callers rely on the
// node being usable by itself.
TRef<ISXMLNode> RootOf(const QString& iXML)
{
    return CreateXMLDocFromXML(iXML)->GetDocumentElement();
}

// The exception type is part of the check: anything other than TError passes through and fails the
// test. If nothing is thrown, the fallback text fails the comparison with the expected message.
template <class TError>
QString ErrorOf(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const TError& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

// Tells whether the mutex is free for others. It asks from a new thread, so the answer does not
// depend on whether the caller could take a mutex it already holds. The lock is released by the
// thread that took it, and get() waits for that, so the mutex is left as it was found.
bool TryLockOnOtherThread(IMutex& iMutex)
{
    return std::async(std::launch::async, [&iMutex] {
               const bool locked = iMutex.TryLock();
               if (locked)
                   iMutex.Unlock();
               return locked;
           })
        .get();
}

TEST(StringsAdapterTest, NameValueChangesFollowTheirRules)
{
    struct TRow { const char* Name; QStringList Lines; std::function<void(IStrings&)> Change; QStringList Expected; };
    // Empty values are where the calls differ: SetValue and SetValueFromIndex delete the line,
    // AddValue stores nothing, and AddValueOrEmpty and MergeValues keep the bare name. The two
    // last also drop the old line and append, so "a=1","b=2" merged with "a=9" ends as
    // "b=2","a=9". In the rows where a list is its own source, clearing before reading would lose
    // the lines, and a loop following the growing count would not end.
    const TRow rows[] = {
        {"SetValueFromIndex empty deletes", {"a=1", "b=2"}, [](IStrings& l) { l.SetValueFromIndex(0, ""); }, {"b=2"}},
        {"SetValueFromIndex empty on an empty value keeps", {"a=", "b=2"},
         [](IStrings& l) { l.SetValueFromIndex(0, ""); }, {"a=", "b=2"}},
        {"SetValueFromIndex replaces the value", {"a=1", "b=2"}, [](IStrings& l) { l.SetValueFromIndex(1, "9"); },
         {"a=1", "b=9"}},
        {"SetValue empty removes the name", {"a=1", "b=2"}, [](IStrings& l) { l.SetValue("A", ""); }, {"b=2"}},
        {"SetValue replaces in place", {"a=1", "b=2"}, [](IStrings& l) { l.SetValue("a", "5"); }, {"a=5", "b=2"}},
        {"AddValueOrEmpty empty moves the name to the end", {"a=1", "b=2"},
         [](IStrings& l) { l.AddValueOrEmpty("a", ""); }, {"b=2", "a="}},
        {"AddValueOrEmpty with a value", {"a=1"}, [](IStrings& l) { l.AddValueOrEmpty("c", "3"); }, {"a=1", "c=3"}},
        {"AddValue chains", {}, [](IStrings& l) { l.AddValue("x", "1")->AddValue("y", "")->Add("z"); }, {"x=1", "z"}},
        {"MergeValues moves merged names to the end", {"a=1", "b=2"},
         [](IStrings& l) { l.MergeValues(ListOf({"a=9"}).Get()); }, {"b=2", "a=9"}},
        {"MergeValues keeps empty values", {"a=1", "b=2"},
         [](IStrings& l) { l.MergeValues(ListOf({"b=", "c=3"}).Get()); }, {"a=1", "b=", "c=3"}},
        {"Assign replaces lines", {"a"}, [](IStrings& l) { l.Assign(ListOf({"x", "y"}).Get()); }, {"x", "y"}},
        {"Assign of itself keeps lines", {"a", "b"}, [](IStrings& l) { l.Assign(&l); }, {"a", "b"}},
        {"AddStrings of itself doubles", {"a"}, [](IStrings& l) { l.AddStrings(&l); }, {"a", "a"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IStrings> list = ListOf(row.Lines);
        row.Change(*list);
        EXPECT_EQ(list->ToStringArray(), row.Expected);
    }
    const TRef<IStrings> list = ListOf({"Key=v"});
    EXPECT_EQ(list->GetValue("KEY"), "v");
    EXPECT_EQ(list->GetValue("missing"), "");
}

TEST(StringsAdapterTest, FailedChangesLeaveListAndLockAsTheyWere)
{
    const TRef<IMutex> mutex = MakeRef<TMutex>();
    // The test keeps its own reference to the mutex, so it can look at the lock from outside the
    // list.
    const TRef<TStringsAdapter> list = TStringsAdapter::CreateWithMutex(mutex);
    list->Add("a")->Add("b");
    EXPECT_EQ(ErrorOf<EStringListError>([&] { list->Insert(5, "x"); }), "List index out of bounds (5)");
    EXPECT_EQ(ErrorOf<EStringListError>([&] { list->GetItem(-1); }), "List index out of bounds (-1)");
    list->SetSorted(true);
    EXPECT_EQ(ErrorOf<EStringListError>([&] { list->SetItem(0, "x"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(list->ToStringArray(), (QStringList{"a", "b"}));
    // Three calls have thrown by now. Had one of them left without unlocking, the other thread
    // could not take the mutex.
    EXPECT_TRUE(TryLockOnOtherThread(*mutex));

    // The lock stays held between the two calls, so each BeginRead needs its EndRead.
    list->BeginRead();
    EXPECT_FALSE(TryLockOnOtherThread(*mutex));
    list->EndRead();
}

TEST(StringsAdapterTest, UnionAndIntersectMakeNewLists)
{
    struct TRow { const char* Name; QStringList Left; QStringList Right; bool Union; QStringList Expected; };
    // Union drops "A" from the right because "a" is there already, but does not thin out the left
    // list's own duplicates. Intersect filters the left list, so order, repeats and spelling are
    // those of the left: "X" is kept as "X" although the right list has "x".
    const TRow rows[] = {
        {"union sorts and drops what is present", {"c", "a"}, {"A", "d"}, true, {"a", "c", "d"}},
        {"union keeps own duplicates", {"b", "a", "b"}, {"c"}, true, {"a", "b", "b", "c"}},
        {"intersect keeps order and duplicates", {"c", "a", "c"}, {"c"}, false, {"c", "c"}},
        {"intersect compares as the other list does", {"X", "y"}, {"x"}, false, {"X"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<IStrings> left = ListOf(row.Left);
        const TRef<IStrings> right = ListOf(row.Right);
        const TRef<IStrings> result = row.Union ? left->Union(right.Get()) : left->Intersect(right.Get());
        EXPECT_EQ(result->ToStringArray(), row.Expected);
        // The lines of a union are in order, but the result is not in sorted mode, so positions
        // can still be written. The left list itself is not reordered.
        EXPECT_FALSE(result->GetSorted());
        EXPECT_EQ(left->ToStringArray(), row.Left);
    }
}

TEST(StringsAdapterTest, CloneCopiesDataAndModes)
{
    const TRef<IStrings> source = ListOf({});
    source->AddObject("b", 2);
    source->AddObject("a", 1);
    source->SetCaseSensitive(true);
    source->SetSorted(true);
    const TRef<IStrings> copy = source->Clone();
    EXPECT_EQ(copy->ToStringArray(), (QStringList{"a", "b"}));
    // "b" was added first with 2 and sorts to index 1; the copy has to bring the number along with
    // the line.
    EXPECT_EQ(copy->GetData(1), 2);
    EXPECT_TRUE(copy->GetSorted());
    EXPECT_TRUE(copy->GetCaseSensitive());
    // The copy has lines of its own, so the source stays at two.
    copy->Add("c");
    EXPECT_EQ(source->GetCount(), 2);
}

TEST(StringsAdapterTest, OwnedAndWrappedListsReadTheSame)
{
    TStringList plain;
    plain.Add("one");
    plain.Add("two");
    plain.SetSorted(true);
    int changes = 0;
    plain.SetOnChange([&](TStringList&) { ++changes; });
    // The adapter works on the list at this address. The plain list is declared before it and so
    // outlives it. No mutex is handed over here.
    const TRef<IStrings> wrapped = MakeRef<TStringsAdapter>(&plain, TRef<IMutex>());
    const TRef<IStrings> owned = ListOf({"one", "two"});
    owned->SetSorted(true);

    for (const TRef<IStrings>& list : {owned, wrapped}) {
        EXPECT_EQ(list->ToStringArray(), (QStringList{"one", "two"}));
        EXPECT_EQ(list->GetText(), "one\r\ntwo\r\n");
        QStringList seen;
        // Starts in front of the first line, so MoveNext has to come before the first GetCurrent.
        const TRef<IStringsEnumerator> lines = list->GetEnumerator();
        while (lines->MoveNext())
            seen.append(lines->GetCurrent());
        EXPECT_EQ(seen, (QStringList{"one", "two"}));
    }
    // A wrapped list's modes belong to its owner.
    EXPECT_TRUE(owned->GetSorted());
    // The list underneath is sorted, yet the adapter answers false, and the two setters after it
    // change nothing below. Code holding only the interface cannot learn a wrapped list's mode
    // this way.
    EXPECT_FALSE(wrapped->GetSorted());
    wrapped->SetSorted(false);
    wrapped->SetCaseSensitive(true);
    EXPECT_TRUE(plain.GetSorted());
    EXPECT_FALSE(plain.GetCaseSensitive());

    // One operation is one change of the list underneath.
    wrapped->AddStrings(ListOf({"a", "b", "c"}).Get());
    // Three lines went in, but the handler ran once.
    EXPECT_EQ(changes, 1);
    // The plain list is still in sorted mode, so "a" goes in ahead of "one" and is not appended.
    EXPECT_EQ(plain.Get(0), "a");
}

TEST(StringsAdapterTest, SortNaturalOrdersNumbersByValueUnlessSorted)
{
    const TRef<IStrings> list = ListOf({});
    list->AddObject("item10", 10);
    list->AddObject("item9", 9);
    list->AddObject("Item1", 1);
    list->SortNatural();
    // Digits count as a number, so 9 comes before 10, and the capital in "Item1" does not matter.
    EXPECT_EQ(list->ToStringArray(), (QStringList{"Item1", "item9", "item10"}));
    EXPECT_EQ(list->GetData(2), 10);

    list->SetSorted(true);
    const QStringList sorted = list->ToStringArray();
    // Sorted mode compares character by character, and "1" comes before "9", which puts "item10"
    // ahead of "item9". SortNatural must not disturb that order, as a sorted list depends on it.
    EXPECT_EQ(sorted, (QStringList{"Item1", "item10", "item9"}));
    list->SortNatural();
    EXPECT_EQ(list->ToStringArray(), sorted);

    const TRef<IStrings> byLength = ListOf({"ccc", "a", "bb"});
    byLength->CustomSort([](const TStringList& iList, int iIndex1, int iIndex2) {
        return static_cast<int>(iList.Get(iIndex1).size() - iList.Get(iIndex2).size());
    });
    EXPECT_EQ(byLength->ToStringArray(), (QStringList{"a", "bb", "ccc"}));
}

TEST(StringsAdapterTest, ShuffleMovesDataWithLinesAndLeavesSmallListsAlone)
{
    // No lines and one line are the sizes where there is nothing to swap.
    for (const QStringList& lines : {QStringList(), QStringList{"only"}}) {
        const TRef<IStrings> list = ListOf(lines);
        list->Shuffle();
        EXPECT_EQ(list->ToStringArray(), lines);
    }

    // Each line is the text of its own number, so a line parted from its data shows at once.
    const TRef<IStrings> list = ListOf({});
    for (int i = 0; i < 50; ++i)
        list->AddObject(QString::number(i), i);
    list->Shuffle();
    std::vector<int> seen;
    for (int i = 0; i < list->GetCount(); ++i) {
        EXPECT_EQ(list->GetItem(i).toInt(), list->GetData(i));
        seen.push_back(list->GetData(i));
    }
    std::sort(seen.begin(), seen.end());
    std::vector<int> all(50);
    for (int i = 0; i < 50; ++i)
        all[i] = i;
    // Once sorted, the numbers must be 0 to 49 again, so none was lost or doubled. The shuffled
    // order itself is not checked, since any order, even the first, is a valid outcome.
    EXPECT_EQ(seen, all);

    const TRef<IStrings> sorted = ListOf({"a", "b", "c", "d"});
    sorted->SetSorted(true);
    sorted->Shuffle();
    EXPECT_EQ(sorted->ToStringArray(), (QStringList{"a", "b", "c", "d"}));
}

TEST(StringsAdapterTest, ValueTreeForms)
{
    const TRef<IStrings> list = ListOf({"stale"});
    // From an object, Load takes only members with a non-empty text: the number under "b" is
    // passed over without an error, as is "c".
    list->Load(JSONToPersistentStorage(QStringLiteral(R"({"a":"x","b":1,"c":""})")).Get());
    EXPECT_EQ(list->ToStringArray(), QStringList{"a=x"});

    // Array elements become whole lines, so "q=1" is not taken apart, and Save writes the same
    // array back.
    list->Load(JSONToPersistentStorage(QStringLiteral(R"(["p","q=1"])")).Get());
    EXPECT_EQ(list->ToStringArray(), (QStringList{"p", "q=1"}));
    EXPECT_EQ(list->Save()->AsJSon(false, false), R"(["p","q=1"])");

    EXPECT_EQ(ErrorOf<EIntfCastError>([&] { list->Load(JSONToPersistentStorage(R"(["r",2,"s"])").Get()); }),
              "Interface not supported");
    // A failed load is not rolled back: the old lines are gone, "r" was added before the number
    // threw, and "s" was not reached.
    EXPECT_EQ(list->ToStringArray(), QStringList{"r"});
    // A value that is neither object nor array empties the list and does not throw.
    list->Load(CreatePersistentNumber(3).Get());
    EXPECT_EQ(list->GetCount(), 0);

    const TRef<IStrings> map = ListOf({"a=1", "b=2", "plain", "a=3"});
    // "plain" has no name and is left out. "a" occurs twice; the later value, 3, wins but stands
    // in the place of the first.
    EXPECT_EQ(map->SaveMap()->AsJSon(false, false), R"({"a":"3","b":"2"})");
    map->LoadMap(JSONToPersistentStorage(QStringLiteral(R"({"x":"1","y":""})")).Get());
    EXPECT_EQ(map->ToStringArray(), QStringList{"x=1"});
    EXPECT_EQ(ErrorOf<EIntfCastError>([&] { map->LoadMap(JSONToPersistentStorage("[]").Get()); }),
              "Interface not supported");
    // LoadMap is stricter than Load: a member that is a number throws here. "k" came before it and
    // stays in the list.
    EXPECT_EQ(ErrorOf<EIntfCastError>([&] { map->LoadMap(JSONToPersistentStorage(R"({"k":"v","n":1})").Get()); }),
              "Interface not supported");
    EXPECT_EQ(map->ToStringArray(), QStringList{"k=v"});
    // A name the lines cannot hold is left out, not split into another one.
    map->LoadMap(JSONToPersistentStorage(QStringLiteral(R"({"=Genre":"Pop","a=b":"c","":"e","ok":"1"})")).Get());
    // Written as a line, "a=b" with the value "c" would be "a=b=c" and read back as the name "a"
    // with the value "b=c".
    EXPECT_EQ(map->ToStringArray(), QStringList{"ok=1"});
}

TEST(StringsAdapterTest, ObjectNamesFillAListAsOneChange)
{
    TStringList plain;
    plain.Add("stale");
    int changes = 0;
    plain.SetOnChange([&](TStringList&) { ++changes; });
    const TRef<IStrings> names = MakeRef<TStringsAdapter>(&plain, TRef<IMutex>());
    JSONToPersistentStorage(R"({"b":1,"a":{}})")->AsObject()->GetNames(names.Get());
    // The names come in the order of the object and not sorted, and they replace the old line.
    EXPECT_EQ(names->ToStringArray(), (QStringList{"b", "a"}));
    // Removing the old line and adding two names are three steps that must reach the handler as
    // one.
    EXPECT_EQ(changes, 1);
}

TEST(StringsAdapterTest, XMLListForm)
{
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    const TRef<IStrings> list = ListOf({"a", "", "b<"});
    const TRef<ISXMLNode> element = list->SaveToXML(document.Get(), "List", "Item");
    EXPECT_EQ(element->GetXML(false), "<List><Item>a</Item><Item></Item><Item>b&lt;</Item></List>");

    // The tag is matched with its case, so "item" is not an "Item". Without a tag every child
    // element counts, whatever its name.
    const TRef<ISXMLNode> root = RootOf("<List><Item>x</Item><Other>o</Other><Item/><item>no</item></List>");
    list->LoadFromXML(root.Get(), "Item");
    EXPECT_EQ(list->ToStringArray(), (QStringList{"x", ""}));
    list->LoadFromXML(root.Get(), "");
    EXPECT_EQ(list->ToStringArray(), (QStringList{"x", "o", "", "no"}));
    // An item must hold plain text; a child element inside it is an error and is not flattened.
    EXPECT_THROW(list->LoadFromXML(RootOf("<List><Item><b/></Item></List>").Get(), "Item"), EXMLDocError);
}

TEST(StringsAdapterTest, XMLMapForms)
{
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    const TRef<IStrings> list = ListOf({"b=2", "a=1", "plain", "c="});
    // The last argument chooses between attributes and child elements. "plain" has no name to
    // write and is skipped, while "c=" is written with an empty value.
    EXPECT_EQ(list->SaveMapAsXML(document.Get(), "Map", "Item", "Name", "Value", true)->GetXML(false),
              R"(<Map><Item Name="b" Value="2"/><Item Name="a" Value="1"/><Item Name="c" Value=""/></Map>)");
    const TRef<ISXMLNode> elements = list->SaveMapAsXML(document.Get(), "Map", "Item", "Name", "Value", false);
    EXPECT_EQ(elements->GetXML(false), "<Map><Item><Name>b</Name><Value>2</Value></Item>"
                                       "<Item><Name>a</Name><Value>1</Value></Item>"
                                       "<Item><Name>c</Name><Value></Value></Item></Map>");

    const TRef<IStrings> reread = ListOf({"stale"});
    reread->LoadMapFromXML(elements.Get(), "Item", "Name", "Value", false);
    // The round trip is not complete: "c" was written with an empty value, and loading skips it.
    EXPECT_EQ(reread->ToStringArray(), (QStringList{"b=2", "a=1"}));

    struct TRow { const char* Name; QString XML; bool UseAttributes; QStringList Expected; };
    // In the first row the name "a" must not carry over into the second item, or its value 2 would
    // be stored under it.
    const TRow rows[] = {
        {"an item with only a value stores nothing",
         "<M><I><N>a</N><V>1</V></I><I><V>2</V></I></M>", false, {"a=1"}},
        {"the last name and value count", "<M><I><N>x</N><V>1</V><N>y</N><V>2</V></I></M>", false, {"y=2"}},
        {"empty name skipped, other tags ignored", "<M><I><N></N><V>1</V></I><J><N>j</N><V>1</V></J></M>", false, {}},
        {"attributes", R"(<M><I N="a" V="1"/><I V="2"/><I N="" V="3"/><I N="b"/></M>)", true, {"a=1"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The same list is used for all rows, so each load also has to clear what the row before
        // left behind.
        reread->LoadMapFromXML(RootOf(row.XML).Get(), "I", "N", "V", row.UseAttributes);
        EXPECT_EQ(reread->ToStringArray(), row.Expected);
    }
}

TEST(StringsAdapterTest, FilesGoThroughTheList)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString filename = dir.filePath("lines.txt");
    ListOf({"a", "b=1"})->SaveToFile(filename);
    const TRef<IStrings> list = ListOf({"stale"});
    list->LoadFromFile(filename);
    EXPECT_EQ(list->ToStringArray(), (QStringList{"a", "b=1"}));
    EXPECT_EQ(list->GetCommaText(), "a,b=1");
    EXPECT_EQ(list->Join(" | "), "a | b=1");
    // There is one value per line, empty for "a", so the positions match those of the list.
    EXPECT_EQ(list->GetAllValues()->ToStringArray(), (QStringList{"", "1"}));
}

TEST(StringsAdapterTest, EnumeratorBlocksWritersOnOtherThreadsUntilReleased)
{
    const TRef<IStrings> list = ListOf({"a", "b"});
    // The enumerator holds the list's lock for as long as it lives, so it should be kept no longer
    // than the reading takes.
    TRef<IStringsEnumerator> lines = list->GetEnumerator();
    ASSERT_TRUE(lines->MoveNext());

    std::future<void> writer = std::async(std::launch::async, [&list] { list->Add("c"); });
    // Cannot pass wrongly: a writer that is not held back finishes at once.
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // No ASSERT while the writer waits: leaving early would wait for it forever.
    EXPECT_EQ(lines->GetCurrent(), "a");
    EXPECT_TRUE(lines->MoveNext());
    EXPECT_FALSE(lines->MoveNext());

    // Dropping the only reference ends the enumerator and with it the lock. From here on the
    // writer can finish, so an ASSERT may leave the test again.
    lines.Reset();
    ASSERT_EQ(writer.wait_for(cDeadline), std::future_status::ready);
    // Passes on an exception thrown by Add on the other thread, which would otherwise go
    // unnoticed.
    writer.get();
    EXPECT_EQ(list->ToStringArray(), (QStringList{"a", "b", "c"}));
}

} // namespace
