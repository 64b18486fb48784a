/*
 * Exercises the JSON-like value tree: its node kinds, typed reads, ordered objects, arrays,
 * copying, sharing, files and streams. Most tests build a tree with Parse or the create functions,
 * change it through the interfaces and compare its one-line JSON text from Compact, which shows
 * content and order at once. Nodes are held through TRef, so several tests check whether two
 * places hold the same node or separate copies. The last tests put large parsed trees under
 * pressure: nodes outliving their tree, freeing on other threads and parses that fail midway.
 */
#include "Foundation/PersistentStorage.h"

#include "Foundation/Exceptions.h"
#include "Support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The expected texts rely on this form: no white space, a whole number written as 1.0 and
// non-ASCII characters escaped.
QString Compact(const TRef<IPersistentStorage>& iNode)
{
    return iNode->AsJSon(false, true);
}

TRef<IPersistentStorage> Parse(const char* iText)
{
    return JSONToPersistentStorage(QString::fromUtf8(iText));
}

// The message must match exactly. A class derived from E is accepted as well, while an unrelated
// exception leaves this function and fails the test in the framework.
template <class E>
void ExpectRaises(const std::function<void()>& iAction, const QString& iMessage)
{
    try {
        iAction();
        ADD_FAILURE() << "nothing raised";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), iMessage);
    }
}

// Gives k0, k1 and so on, so a name tells which value belongs to it.
QString Name(int iNumber)
{
    return QStringLiteral("k%1").arg(iNumber);
}

TEST(PersistentStorageTest, KindsAnswerOnlyTheirOwnInterface)
{
    struct Row
    {
        const char* Name;
        TRef<IPersistentStorage> Node;
        TPersistentType Type;
    };
    const Row rows[] = {
        {"null", CreatePersistentNull(), ptNull},
        {"number", CreatePersistentNumber(1), ptNumber},
        {"string", CreatePersistentString(QString()), ptString},
        {"boolean", CreatePersistentBoolean(true), ptBoolean},
        {"array", CreatePersistentArray(), ptArray},
        {"object", CreatePersistentObject(), ptObject},
    };
    // Kept in the order of the enum, with ptDateTime left out because no row has that kind.
    const std::function<void(IPersistentStorage&)> casts[] = {
        [](IPersistentStorage& iNode) { iNode.AsNull(); },   [](IPersistentStorage& iNode) { iNode.AsNumber(); },
        [](IPersistentStorage& iNode) { iNode.AsString(); }, [](IPersistentStorage& iNode) { iNode.AsBoolean(); },
        [](IPersistentStorage& iNode) { iNode.AsArray(); },  [](IPersistentStorage& iNode) { iNode.AsObject(); },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Node->GetType(), row.Type);
        EXPECT_FALSE(Supports<IPersistentDateTime>(row.Node));
        for (int kind = 0; kind < 6; ++kind) {
            // Skips the gap left by ptDateTime at 4: cast 3 stands for type 3, but cast 4 stands
            // for ptArray at 5 and cast 5 for ptObject at 6.
            const bool own = (kind < 4 ? kind : kind + 1) == row.Type;
            if (own) {
                EXPECT_NO_THROW(casts[kind](*row.Node));
                continue;
            }
            ExpectRaises<EIntfCastError>([&] { casts[kind](*row.Node); }, QStringLiteral("Interface not supported"));
        }
        // Only containers without entries are empty.
        EXPECT_EQ(row.Node->IsEmpty(), row.Type == ptArray || row.Type == ptObject);
    }
    // The index arithmetic above depends on this order.
    EXPECT_EQ(EnumTypeInfo<TPersistentType>().Names,
              QStringList({"ptNull", "ptNumber", "ptString", "ptBoolean", "ptDateTime", "ptArray", "ptObject"}));
}

TEST(PersistentStorageTest, SettersChainAndKeepPositions)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    // The second SetString for "a" replaces the value but keeps its first place, so "y" is still
    // printed before "b".
    object->SetString(QStringLiteral("a"), QStringLiteral("x"))
        ->SetNumber(QStringLiteral("b"), 1)
        ->SetBoolean(QStringLiteral("c"), true)
        ->SetString(QStringLiteral("a"), QStringLiteral("y"))
        ->SetNull(QStringLiteral("d"));
    EXPECT_EQ(Compact(object), QStringLiteral("{\"a\":\"y\",\"b\":1.0,\"c\":true,\"d\":null}"));

    // Starts with an entry to show that GetNames replaces the list instead of appending to it.
    QStringList names{QStringLiteral("stale")};
    object->GetNames(names);
    EXPECT_EQ(names, QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(object->GetCount(), 4);
}

TEST(PersistentStorageTest, DefaultSettersStoreOnlyDifferentValues)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    // A value equal to its default is not stored, so the object stays empty.
    object->SetNumberDef(QStringLiteral("n"), 0, 0)
        ->SetStringDef(QStringLiteral("s"), QStringLiteral("a"), QStringLiteral("a"))
        ->SetBooleanDef(QStringLiteral("b"), false, false);
    EXPECT_EQ(object->GetCount(), 0);

    object->SetString(QStringLiteral("s"), QStringLiteral("old"));
    // Passing the default does not remove or overwrite a value already stored: "old" survives.
    object->SetStringDef(QStringLiteral("s"), QStringLiteral("x"), QStringLiteral("x"));
    // The comparison with the default is case-sensitive, so "A" differs from "a" and is stored.
    object->SetStringDef(QStringLiteral("t"), QStringLiteral("A"), QStringLiteral("a"));
    object->SetNumberDef(QStringLiteral("n"), 2, 0)->SetBooleanDef(QStringLiteral("b"), true, false);
    EXPECT_EQ(Compact(object), QStringLiteral("{\"s\":\"old\",\"t\":\"A\",\"n\":2.0,\"b\":true}"));
}

TEST(PersistentStorageTest, LookupsOfMissingNames)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetNumber(QStringLiteral("a"), 1);
    // Names are case-sensitive too: "a" exists, "A" does not.
    ExpectRaises<EListError>([&] { object->GetValue(QStringLiteral("A")); }, QStringLiteral("No such item: A"));
    // Holds a node beforehand, so the check below proves that a failed lookup clears the
    // reference.
    TRef<IPersistentStorage> value = CreatePersistentNull();
    EXPECT_FALSE(object->TryGetValue(QStringLiteral("b"), value));
    EXPECT_FALSE(value);
    EXPECT_TRUE(object->TryGetValue(QStringLiteral("a"), value));
    EXPECT_EQ(value->AsNumber()->GetValue(), 1);
    EXPECT_FALSE(object->FindValue(QStringLiteral("b")));
    EXPECT_FALSE(object->HasName(QStringLiteral("b")));
}

TEST(PersistentStorageTest, NameIndexSurvivesGrowthAndDeletion)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    for (int i = 0; i < 33; ++i)
        object->SetNumber(Name(i), i);
    // The 33rd entry: lookups now go through the index, and appends extend it.
    for (int i = 0; i < 33; ++i)
        ASSERT_EQ(object->FindInteger(Name(i), -1), i);
    // One append and one overwrite with the index in place; the overwrite must not add an entry,
    // hence 34 and not 35.
    object->SetNumber(Name(33), 33);
    object->SetNumber(Name(5), 105);
    EXPECT_EQ(object->GetCount(), 34);

    // Removing the first entry moves each later one down by a position, so an index with the old
    // positions would return neighbours' values.
    object->DeleteValue(Name(0));
    // Deleting an unknown name does nothing and raises nothing.
    object->DeleteValue(QStringLiteral("missing"));
    EXPECT_EQ(object->FindInteger(Name(0), -1), -1);
    for (int i = 1; i < 34; ++i)
        ASSERT_EQ(object->FindInteger(Name(i), -1), i == 5 ? 105 : i) << i;
    const QStringList names = object->GetNamesArray();
    EXPECT_EQ(names.first(), Name(1));
    EXPECT_EQ(names.last(), Name(33));

    // A name that was deleted and set again counts as new and goes to the end, not back to its old
    // place.
    object->SetNumber(Name(0), 200);
    EXPECT_EQ(object->GetNamesArray().last(), Name(0));
    EXPECT_EQ(object->FindInteger(Name(0), -1), 200);
    EXPECT_EQ(object->FindInteger(Name(20), -1), 20);
}

TEST(PersistentStorageTest, ConcurrentReadersShareTheLazyIndex)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    for (int i = 0; i < 200; ++i)
        object->SetNumber(Name(i), i);
    // A deletion drops the index; the readers below race to rebuild it.
    object->DeleteValue(Name(199));
    // One slot per reader, so the threads share no counter; it is read after all of them are
    // joined.
    std::vector<int> failures(8, 0);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < failures.size(); ++t) {
        readers.emplace_back([&object, &failures, t] {
            for (int i = 0; i < 199; ++i)
                failures[t] += object->FindInteger(Name(i), -1) != i;
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

TEST(PersistentStorageTest, TypedReadsWithDefaults)
{
    const TRef<IPersistentObject> object = Parse(R"({"n":2.5,"s":"7","b":true,"z":null,"a":[],"o":{}})")->AsObject();
    EXPECT_EQ(object->FindNumber(QStringLiteral("n"), 0), 2.5);
    // There is no conversion between kinds here: the string "7" read as a number gives the
    // default, not 7.
    EXPECT_EQ(object->FindNumber(QStringLiteral("s"), -1), -1);
    EXPECT_EQ(object->FindInteger(QStringLiteral("s"), -1), -1);
    EXPECT_EQ(object->FindString(QStringLiteral("s"), QString()), QStringLiteral("7"));
    EXPECT_EQ(object->FindString(QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    // A stored null is treated like a missing name and gives the default.
    EXPECT_EQ(object->FindString(QStringLiteral("z"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(object->FindString(QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(object->FindBoolean(QStringLiteral("b"), false));
    // The default is true so that a number wrongly read as false would show.
    EXPECT_TRUE(object->FindBoolean(QStringLiteral("n"), true));

    TRef<IPersistentArray> array;
    TRef<IPersistentObject> child;
    EXPECT_TRUE(object->FindArray(QStringLiteral("a"), array));
    // The name exists but holds an object. The array found one step earlier must be cleared from
    // the reference, not left there as a stale result.
    EXPECT_FALSE(object->FindArray(QStringLiteral("o"), array));
    EXPECT_FALSE(array);
    EXPECT_TRUE(object->FindObject(QStringLiteral("o"), child));
    EXPECT_FALSE(object->FindObject(QStringLiteral("none"), child));
    EXPECT_FALSE(child);
}

TEST(PersistentStorageTest, IntegersRoundHalvesToEven)
{
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, and the same holds below
    // zero. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already
    // 9007199254740992. The last row is the lowest 64-bit integer, which still fits.
    const struct
    {
        double Value;
        qint64 Expected;
    } rows[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {-0.5, 0},
                {9007199254740993.0, 9007199254740992}, {-9223372036854775808.0, std::numeric_limits<qint64>::min()}};
    const TRef<IPersistentObject> object = CreatePersistentObject();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Value);
        object->SetNumber(QStringLiteral("n"), row.Value);
        // The default of 1 is not among the expected results, so falling back to it cannot pass
        // unnoticed.
        EXPECT_EQ(object->FindInteger(QStringLiteral("n"), 1), row.Expected);
        EXPECT_EQ(CreatePersistentNumber(row.Value)->GetIntValue(), row.Expected);
    }
    // 2^63 is one above the largest 64-bit integer, and NaN has no integer value; both must raise
    // instead of overflowing.
    for (double outside : {9223372036854775808.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(CreatePersistentNumber(outside)->GetIntValue(), EConvertError);
    }
}

TEST(PersistentStorageTest, FindStringFormatsNumbersInTheUserLocale)
{
    const TScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetNumber(QStringLiteral("n"), 1234.5)->SetNumber(QStringLiteral("i"), 5)->SetNumber(QStringLiteral("e"), 0.00001);
    // The decimal comma comes from the locale, but no thousands separator is added.
    EXPECT_EQ(object->FindString(QStringLiteral("n"), QString()), QStringLiteral("1234,5"));
    EXPECT_EQ(object->FindString(QStringLiteral("i"), QString()), QStringLiteral("5"));
    EXPECT_EQ(object->FindString(QStringLiteral("e"), QString()), QStringLiteral("1E-5"));
    // The JSON text keeps its decimal point whatever the locale, or it could not be parsed again.
    EXPECT_EQ(Compact(object), QStringLiteral("{\"n\":1234.5,\"i\":5.0,\"e\":1E-5}"));
}

TEST(PersistentStorageTest, FindOrCreateAndOrEmpty)
{
    const TRef<IPersistentObject> object = Parse(R"({"a":1,"o":{"x":1},"b":2})")->AsObject();
    // An object already stored under the name is returned with its content, as the count of 1
    // shows.
    const TRef<IPersistentObject> existing = object->FindOrCreateObject(QStringLiteral("o"));
    EXPECT_EQ(existing->GetCount(), 1);
    // Another kind under the name is replaced in its position.
    object->FindOrCreateArray(QStringLiteral("a"))->AddNumber(3);
    object->FindOrCreateObject(QStringLiteral("new"));
    EXPECT_EQ(Compact(object), QStringLiteral("{\"a\":[3.0],\"o\":{\"x\":1.0},\"b\":2.0,\"new\":{}}"));

    // "b" holds a number, so this returns an empty object that is not part of the tree. Writing to
    // it has no effect on the tree, which the unchanged text below confirms.
    object->FindObjectOrEmpty(QStringLiteral("b"))->SetNumber(QStringLiteral("y"), 1);
    object->FindArrayOrEmpty(QStringLiteral("none"))->AddNumber(1);
    // When the kind does fit, the stored node itself is returned, so changes to that one would
    // reach the tree.
    EXPECT_EQ(object->FindObjectOrEmpty(QStringLiteral("o")), existing);
    EXPECT_EQ(Compact(object), QStringLiteral("{\"a\":[3.0],\"o\":{\"x\":1.0},\"b\":2.0,\"new\":{}}"));
}

TEST(PersistentStorageTest, AddIfNotEmptySkipsOnlyEmptyContainers)
{
    const TRef<IPersistentArray> array = CreatePersistentArray();
    const TRef<IPersistentObject> object = CreatePersistentObject();
    // An empty string and a null are values in their own right and get added; the empty array and
    // object are skipped, so k2 and k3 never appear.
    const TRef<IPersistentStorage> candidates[] = {CreatePersistentString(QString()), CreatePersistentNull(),
                                                   CreatePersistentArray(), CreatePersistentObject()};
    for (int i = 0; i < 4; ++i) {
        array->AddIfNotEmpty(candidates[i]);
        object->AddIfNotEmpty(Name(i), candidates[i]);
    }
    EXPECT_EQ(Compact(array), QStringLiteral("[\"\",null]"));
    EXPECT_EQ(Compact(object), QStringLiteral("{\"k0\":\"\",\"k1\":null}"));
}

TEST(PersistentStorageTest, TruncateRemovesEmptyValuesOneLevelDeep)
{
    const TRef<IPersistentArray> array = Parse("[1,[],2,{},[]]")->AsArray();
    // An array is shortened from its end up to the first value that is not empty. The [] at index
    // 1 stays, since removing it would shift the 2 to another index.
    EXPECT_EQ(Compact(array->Truncate()), QStringLiteral("[1.0,[],2.0]"));

    const TRef<IPersistentObject> object = Parse(R"({"a":[],"b":{"c":[]},"d":{},"e":"","f":[1]})")->AsObject();
    // "f" has content and stays; the call for "d" removes it because its object is empty.
    object->TruncateValue(QStringLiteral("f"));
    object->TruncateValue(QStringLiteral("d"));
    EXPECT_EQ(Compact(object), QStringLiteral("{\"a\":[],\"b\":{\"c\":[]},\"e\":\"\",\"f\":[1.0]}"));
    // An object loses empty containers at any position, here "a". "b" stays because it has an
    // entry, even though that entry is itself empty, and the empty string is not a container.
    EXPECT_EQ(Compact(object->Truncate()), QStringLiteral("{\"b\":{\"c\":[]},\"e\":\"\",\"f\":[1.0]}"));
}

TEST(PersistentStorageTest, EqualsIsStructural)
{
    // The order of names in an object does not count, while the order of array items in the next
    // check does.
    EXPECT_TRUE(Parse(R"({"a":1,"b":[true,null,"x"]})")->Equals(*Parse(R"({"b":[true,null,"x"],"a":1})")));
    EXPECT_FALSE(Parse("[1,2]")->Equals(*Parse("[2,1]")));
    EXPECT_FALSE(Parse(R"({"a":1})")->Equals(*Parse(R"({"a":1,"b":2})")));
    // The counts are equal here, so the names themselves have to be compared.
    EXPECT_FALSE(Parse(R"({"a":1,"b":2})")->Equals(*Parse(R"({"a":1,"c":2})")));
    EXPECT_FALSE(Parse(R"({"a":"A"})")->Equals(*Parse(R"({"a":"a"})")));
    EXPECT_FALSE(Parse("1")->Equals(*Parse("\"1\"")));
    EXPECT_FALSE(Parse("[]")->Equals(*Parse("{}")));
    // Numbers are compared without tolerance: these two differ by about 1e-16 and are distinct
    // doubles.
    EXPECT_FALSE(Parse("0.1")->Equals(*CreatePersistentNumber(0.1000000000000001)));
    EXPECT_TRUE(Parse("null")->Equals(*CreatePersistentNull()));
}

TEST(PersistentStorageTest, CloneAndAssignCopyDeeply)
{
    const TRef<IPersistentStorage> original = Parse(R"({"a":[1,{"b":2}],"c":"x"})");
    const TRef<IPersistentStorage> copy = original->Clone();
    EXPECT_TRUE(copy->Equals(*original));
    // Changes a node two levels down in the copy; if the clone shared inner nodes, the original
    // would print 3.0 for "b".
    copy->AsObject()->FindArrayOrEmpty(QStringLiteral("a"))->GetItem(1)->AsObject()->SetNumber(QStringLiteral("b"), 3);
    EXPECT_EQ(Compact(original), QStringLiteral("{\"a\":[1.0,{\"b\":2.0}],\"c\":\"x\"}"));

    const TRef<IPersistentObject> target = Parse(R"({"old":1})")->AsObject();
    // Assign replaces the whole content, so "old" is gone afterwards.
    target->Assign(*original);
    EXPECT_TRUE(target->Equals(*original));
    // Compares references, not content: the equal arrays must be two separate nodes.
    EXPECT_NE(target->GetValue(QStringLiteral("a")), original->AsObject()->GetValue(QStringLiteral("a")));
    // Assigning a node to itself must not empty it before the content is read.
    target->Assign(*target);
    EXPECT_TRUE(target->Equals(*original));

    // The source may sit inside the node being refilled.
    const TRef<IPersistentArray> outer = Parse("[[1]]")->AsArray();
    outer->Assign(*outer->GetItem(0));
    EXPECT_EQ(Compact(outer), QStringLiteral("[1.0]"));

    const TRef<IPersistentNumber> number = CreatePersistentNumber(1);
    number->Assign(*CreatePersistentNumber(2));
    EXPECT_EQ(number->GetValue(), 2);
    // Assigning across kinds raises instead of converting "2" to a number.
    ExpectRaises<EIntfCastError>([&] { number->Assign(*CreatePersistentString(QStringLiteral("2"))); },
                                 QStringLiteral("Interface not supported"));
    const TRef<IPersistentNull> null = CreatePersistentNull();
    // Null is the exception: it accepts a source of another kind and remains null.
    EXPECT_NO_THROW(null->Assign(*number));
    EXPECT_EQ(Compact(null), QStringLiteral("null"));
}

TEST(PersistentStorageTest, ContainersShareTheNodesTheyAreGiven)
{
    const TRef<IPersistentObject> shared = CreatePersistentObject();
    const TRef<IPersistentArray> array = CreatePersistentArray();
    const TRef<IPersistentObject> object = CreatePersistentObject();
    array->Add(shared);
    object->SetObject(QStringLiteral("s"), shared);
    // Changed after both insertions, so its appearance in both texts shows that neither container
    // made a copy.
    shared->SetNumber(QStringLiteral("x"), 1);
    EXPECT_EQ(Compact(array), QStringLiteral("[{\"x\":1.0}]"));
    EXPECT_EQ(Compact(object), QStringLiteral("{\"s\":{\"x\":1.0}}"));
    EXPECT_EQ(object->GetValues()->GetItem(0)->AsObject(), shared);
    // An empty reference is refused on insertion, so code walking a tree need not expect one.
    ExpectRaises<EArgumentOutOfRangeException>([&] { array->Add(TRef<IPersistentStorage>()); },
                                               QStringLiteral("A value tree cannot hold an empty reference"));
    ExpectRaises<EArgumentOutOfRangeException>([&] { object->SetArray(QStringLiteral("a"), nullptr); },
                                               QStringLiteral("A value tree cannot hold an empty reference"));
}

TEST(PersistentStorageTest, MergeIsOneLevelAndShares)
{
    const TRef<IPersistentObject> target = Parse(R"({"a":1,"o":{"x":1},"b":2})")->AsObject();
    const TRef<IPersistentObject> source = Parse(R"({"c":3,"o":{"y":2},"a":"A"})")->AsObject();
    // "a" takes a value of another kind in its old place, "c" is appended, and "o" is replaced as
    // a whole: its "x" is lost, not combined with "y".
    target->Merge(*source);
    EXPECT_EQ(Compact(target), QStringLiteral("{\"a\":\"A\",\"o\":{\"y\":2.0},\"b\":2.0,\"c\":3.0}"));
    // The source's node is taken over by reference, so a later change to it shows in both objects.
    EXPECT_EQ(target->GetValue(QStringLiteral("o")), source->GetValue(QStringLiteral("o")));
    // Merging an object with itself must leave it unchanged even though it is read and written at
    // once.
    EXPECT_EQ(Compact(target->Merge(*target)), Compact(target));
}

TEST(PersistentStorageTest, ArrayIndexesOutsideTheRangeRaise)
{
    const TRef<IPersistentArray> array = Parse("[1,2]")->AsArray();
    // The nearest invalid indexes on both sides; with two items the valid ones are 0 and 1.
    for (int index : {-1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(array->GetItem(index), EArgumentOutOfRangeException);
        EXPECT_THROW(array->Delete(index), EArgumentOutOfRangeException);
    }
    // The refused deletions must not have removed anything.
    EXPECT_EQ(Compact(array), QStringLiteral("[1.0,2.0]"));
    array->Delete(0);
    EXPECT_EQ(Compact(array), QStringLiteral("[2.0]"));
    array->Clear();
    EXPECT_TRUE(array->IsEmpty());
}

TEST(PersistentStorageTest, EnumeratorReadsTheCountOnEveryStep)
{
    const TRef<IPersistentArray> array = Parse("[1,2]")->AsArray();
    const TRef<IPersistentArrayEnumerator> cursor = array->GetEnumerator();
    // The cursor starts before the first item, so MoveNext has to come before the first read.
    EXPECT_THROW(cursor->GetCurrent(), EArgumentOutOfRangeException);
    QStringList seen;
    while (cursor->MoveNext()) {
        seen.append(Compact(cursor->GetCurrent()));
        // Appends once, during the first step. The loop then visits three items, where a count
        // taken at the start would end it after two.
        if (seen.size() == 1)
            array->AddBoolean(true);
    }
    EXPECT_EQ(seen, QStringList({"1.0", "2.0", "true"}));
    // After MoveNext has returned false the cursor is past the end and has no current item.
    EXPECT_THROW(cursor->GetCurrent(), EArgumentOutOfRangeException);
}

TEST(PersistentStorageTest, SortUsesTheComparison)
{
    const TRef<IPersistentArray> array = Parse("[3,1,2,1]")->AsArray();
    array->Sort([](const IPersistentStorage& iLeft, const IPersistentStorage& iRight) {
        // Right minus left sorts in descending order: 3 against 1 gives -2, so 3 goes first.
        const double difference = iRight.AsNumber()->GetValue() - iLeft.AsNumber()->GetValue();
        // The sign is chosen by comparison because converting the difference to an integer would
        // turn 0.5 into 0 and make unequal numbers look equal.
        return difference < 0 ? -1 : difference > 0 ? 1 : 0;
    });
    EXPECT_EQ(Compact(array), QStringLiteral("[3.0,2.0,1.0,1.0]"));
}

TEST(PersistentStorageTest, FilesAreWrittenWithoutAndReadWithByteOrderMark)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tree.json"));
    const TRef<IPersistentStorage> tree = Parse(R"({"name":"Caf\u00e9","list":[1]})");
    tree->Save(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read without text mode, so the line ends are compared as stored: CR LF, two spaces per
    // level, no line end after the last bracket and no mark before the first.
    EXPECT_EQ(file.readAll(), QByteArray("{\r\n  \"name\": \"Caf\\u00E9\",\r\n  \"list\": [\r\n    1.0\r\n  ]\r\n}"));
    file.close();
    EXPECT_TRUE(LoadPersistentStorageFromFile(path)->Equals(*tree));

    const QString withMark = folder.filePath(QStringLiteral("mark.json"));
    QFile marked(withMark);
    ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
    // Starts with the UTF-8 byte order mark and holds the accented letter as the two raw bytes C3
    // A9. It must load as the same tree as the escaped form.
    marked.write("\xEF\xBB\xBF{\"name\":\"Caf\xC3\xA9\",\"list\":[1]}");
    marked.close();
    EXPECT_TRUE(LoadPersistentStorageFromFile(withMark)->Equals(*tree));

    const QString missing = folder.filePath(QStringLiteral("missing.json"));
    try {
        LoadPersistentStorageFromFile(missing);
        ADD_FAILURE() << "loaded a missing file";
    } catch (const EFOpenError& e) {
        // The exact wording may vary, but the message must name the path that failed.
        EXPECT_TRUE(e.Message().contains(missing)) << e.what();
    }
    // The parent folders do not exist, and Save is expected to raise instead of creating them.
    const QString unwritable = folder.filePath(QStringLiteral("no/such/folder/tree.json"));
    try {
        tree->Save(unwritable);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(unwritable)) << e.what();
    }
}

TEST(PersistentStorageTest, StreamsCarryIndentedUtf8)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    SavePersistentStorageToStream(*Parse("[\"\u00e9\"]"), buffer);
    EXPECT_EQ(buffer.data(), QByteArray("[\r\n  \"\\u00E9\"\r\n]"));
    // Saving left the position at the end, where loading would find nothing to read.
    buffer.seek(0);
    EXPECT_EQ(Compact(LoadPersistentStorageFromStream(buffer)), QStringLiteral("[\"\\u00E9\"]"));

    // Never opened, so reading and writing must both raise instead of yielding an empty tree or
    // losing the data silently.
    QBuffer closed;
    EXPECT_THROW(LoadPersistentStorageFromStream(closed), EInOutError);
    EXPECT_THROW(SavePersistentStorageToStream(*Parse("1"), closed), EInOutError);
}

} // namespace

namespace {

// Enough nodes for many of the parser's blocks.
QString ManyRecords(int iCount)
{
    // The first record gets no comma. Both uses of %2 take the number, so record 7 has the id 7
    // and the name "n7".
    QString text = QStringLiteral("[");
    for (int i = 0; i < iCount; ++i)
        text += QStringLiteral("%1{\"id\":%2,\"name\":\"n%2\",\"tags\":[true,null,\"t\"]}").arg(i ? "," : "").arg(i);
    return text + QLatin1Char(']');
}

TEST(PersistentStorageTest, ParsedNodesLiveOnWithoutTheirTree)
{
    // Declared outside the block below, so these three are still held when the array of records
    // goes out of scope.
    TRef<IPersistentObject> kept;
    TRef<IPersistentArray> keptTags;
    TRef<IPersistentStorage> keptName;
    {
        const TRef<IPersistentArray> records = JSONToPersistentStorage(ManyRecords(3000))->AsArray();
        kept = records->GetItem(1500)->AsObject();
        keptTags = records->GetItem(2999)->AsObject()->FindArrayOrEmpty(QStringLiteral("tags"));
        keptName = records->GetItem(0)->AsObject()->GetValue(QStringLiteral("name"));
    }
    // Kept nodes and their containers grow and change after the parse.
    for (int i = 0; i < 100; ++i) {
        kept->SetNumber(QStringLiteral("extra%1").arg(i), i);
        keptTags->AddNumber(i);
    }
    kept->DeleteValue(QStringLiteral("id"));
    // Three parsed entries plus 100 added minus the deleted "id" make 102; the tags grow from 3 to
    // 103.
    EXPECT_EQ(kept->GetCount(), 102);
    EXPECT_EQ(kept->FindString(QStringLiteral("name"), {}), QStringLiteral("n1500"));
    EXPECT_EQ(keptTags->GetCount(), 103);
    EXPECT_EQ(Compact(keptName), QStringLiteral("\"n0\""));
    EXPECT_EQ(Compact(kept->Clone()), Compact(kept));
}

TEST(PersistentStorageTest, ParsedTreesAreMadeAndFreedOnAnyThread)
{
    // Each thread parses with its own blocks and frees trees another thread made.
    const QString text = ManyRecords(2000);
    const TRef<IPersistentStorage> expected = JSONToPersistentStorage(text);
    std::vector<TRef<IPersistentStorage>> made(8);
    std::vector<std::thread> threads;
    // Each thread writes its own slot, so the vector needs no lock; t is captured by value because
    // the loop goes on changing it.
    for (size_t t = 0; t < made.size(); ++t)
        threads.emplace_back([&, t] { made[t] = JSONToPersistentStorage(text); });
    for (std::thread& thread : threads)
        thread.join();
    // The threads are joined by now, which they must be before they are destroyed; the vector is
    // then filled again.
    threads.clear();
    for (const TRef<IPersistentStorage>& tree : made)
        EXPECT_TRUE(tree->Equals(*expected));
    for (size_t t = 0; t < made.size(); ++t)
        threads.emplace_back([&, t] {
            const TRef<IPersistentStorage> own = JSONToPersistentStorage(text);
            // Thread t frees the tree in the next slot, and thread 7 wraps round to slot 0. Every
            // slot is thus reset by one thread, while the others are still parsing or comparing.
            made[(t + 1) % made.size()].Reset();
            EXPECT_TRUE(own->Equals(*expected));
        });
    for (std::thread& thread : threads)
        thread.join();
}

TEST(PersistentStorageTest, AFailedParseFreesWhatItMade)
{
    // The sanitizer build finds what such a parse would leak or free twice.
    QString text = ManyRecords(500);
    // Without the closing bracket the error comes at the very end, after all 500 records have been
    // built.
    text.chop(1);
    ExpectRaises<EJSONError>([&] { JSONToPersistentStorage(text); }, QStringLiteral("Unexpected JSON value class"));
    QBuffer buffer;
    // The stream version fails differently: after the added comma a value is expected, but the
    // bracket follows. QBuffer takes new data only while closed, so this comes before open.
    buffer.setData(text.toUtf8() + ",]");
    buffer.open(QIODevice::ReadOnly);
    ExpectRaises<EJSONError>([&] { LoadPersistentStorageFromStream(buffer); },
                             QStringLiteral("Unexpected JSON value class"));
}

} // namespace
