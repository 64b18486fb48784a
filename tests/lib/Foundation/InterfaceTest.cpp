/*
 * Checks when counted objects are destroyed and whether asking an object for another interface
 * gives the right answer. Small classes report their destruction through a flag, or record what
 * queries answer while they are being built and torn down. Because answers are remembered between
 * queries, the later tests repeat theirs over several rounds and over many classes, with
 * dynamic_cast or the object's own text as the measure.
 */
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace {

class IGreeter : public virtual IInterface
{
    KV_INTERFACE_ID("{6B0F1D52-2C1B-4C4B-9E0A-6A41B1D0C001}")
public:
    virtual QString Greet() const = 0;
};

class ICounter : public virtual IInterface
{
    KV_INTERFACE_ID("{6B0F1D52-2C1B-4C4B-9E0A-6A41B1D0C002}")
public:
    virtual int Next() = 0;
};

// No class here implements it, so a query for it has to come back empty or raise.
class IUnimplemented : public virtual IInterface
{
};

class TGreeterCounter : public TRefCounted, public IGreeter, public ICounter
{
public:
    // The flag is borrowed and written by the destructor, so it must outlive the object.
    explicit TGreeterCounter(bool* oDestroyed) : fDestroyed(oDestroyed) {}
    QString Greet() const override { return QStringLiteral("hello"); }
    int Next() override { return ++fValue; }

protected:
    // Protected, so outside code can neither delete the object nor put it on the stack; it goes
    // with its last reference.
    ~TGreeterCounter() override { *fDestroyed = true; }

private:
    bool* fDestroyed;
    int fValue = 0;
};

TEST(InterfaceTest, LastReleaseThroughAnyInterfaceDestroys)
{
    bool destroyed = false;
    TRef<IGreeter> greeter = MakeRef<TGreeterCounter>(&destroyed);
    TRef<ICounter> counter = Query<ICounter>(greeter);
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Next(), 1);
    // The query took a reference of its own, so the object outlives the one it was made through.
    greeter.Reset();
    EXPECT_FALSE(destroyed);
    counter.Reset();
    EXPECT_TRUE(destroyed);
}

TEST(InterfaceTest, QueryAnswersEmptyOrRaises)
{
    bool destroyed = false;
    TRef<IGreeter> greeter = MakeRef<TGreeterCounter>(&destroyed);
    EXPECT_FALSE(Supports<IUnimplemented>(greeter));
    EXPECT_TRUE(Supports<ICounter>(greeter));
    try {
        QueryForced<IUnimplemented>(greeter);
        FAIL() << "no exception";
    } catch (const EIntfCastError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Interface not supported"));
    }
    EXPECT_NE(IGreeter::InterfaceID(), ICounter::InterfaceID());
}

// Takes a reference to itself while it goes, as a careless destructor might.
class TSelfReferencingInDestructor : public TRefCounted
{
protected:
    // When self goes, the count drops to zero a second time. Without a guard that would start
    // another deletion from within the first.
    ~TSelfReferencingInDestructor() override { const TRef<TSelfReferencingInDestructor> self(this); }
};

TEST(InterfaceTest, RawPointersNeedAnExplicitReference)
{
    // `TRef<T> r = new T` would count the new object twice; it does not compile.
    static_assert(!std::is_convertible_v<TGreeterCounter*, TRef<TGreeterCounter>>);
    static_assert(std::is_constructible_v<TRef<TGreeterCounter>, TGreeterCounter*>);
    static_assert(std::is_convertible_v<std::nullptr_t, TRef<TGreeterCounter>>);

    bool destroyed = false;
    auto* raw = new TGreeterCounter(&destroyed);
    // A new object already carries one reference, which Adopt takes over without adding another.
    // The borrowed reference below adds its own and gives it back: the count goes 1, 2, 1, and the
    // reset brings it to 0.
    TRef<IGreeter> adopted = TRef<IGreeter>::Adopt(raw);
    {
        const TRef<IGreeter> borrowed(raw);
    }
    EXPECT_FALSE(destroyed);
    adopted.Reset();
    EXPECT_TRUE(destroyed);
}

TEST(InterfaceDeathTest, ReferenceTakenInADestructorAsserts)
{
#ifdef QT_NO_DEBUG
    // Without assertions the reference is harmless: it cannot free the object twice.
    MakeRef<TSelfReferencingInDestructor>().Reset();
#else
    // This style runs the test binary anew for the dying child instead of going on in a forked
    // copy, which is the safer way if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MakeRef<TSelfReferencingInDestructor>().Reset(), "being destroyed");
#endif
}

// ---- remembered queries ----

class IPart : public virtual IInterface
{
public:
    // Gives the address of the object that answers, so a test can tell whether a query reached the
    // right place.
    virtual const void* PartSelf() const = 0;
};

class IExtra : public virtual IInterface
{
public:
    virtual const void* ExtraSelf() const = 0;
};

// What a query through IInterface answered, beside the plain cast's answer.
struct TQueryRecord
{
    IPart* Queried = nullptr;
    IPart* Cast = nullptr;
    bool ExtraQueried = false;
    bool ExtraCast = false;
};

TQueryRecord RecordQueries(IInterface* iObject)
{
    TQueryRecord record;
    // The query's own cast: a destructor may take no reference.
    record.Queried = InterfaceQuery::Cast<IPart>(iObject);
    // While a constructor or destructor runs, dynamic_cast sees the object as the class whose
    // constructor or destructor that is. The queries have to agree with that.
    record.Cast = dynamic_cast<IPart*>(iObject);
    record.ExtraQueried = Supports<IExtra>(iObject);
    record.ExtraCast = dynamic_cast<IExtra*>(iObject) != nullptr;
    return record;
}

// Queries itself while it is made and while it goes: inside a larger
// object it then sits at another place, with its virtual bases elsewhere.
class TPart : public TRefCounted, public IPart
{
public:
    explicit TPart(std::vector<TQueryRecord>* oRecords) : fRecords(oRecords)
    {
        fRecords->push_back(RecordQueries(static_cast<IPart*>(this)));
    }
    const void* PartSelf() const override { return this; }

protected:
    // Runs after the destructor of a surrounding TWhole, whose IExtra can then no longer be
    // reached.
    ~TPart() override { fRecords->push_back(RecordQueries(static_cast<IPart*>(this))); }

private:
    std::vector<TQueryRecord>* fRecords;
};

// Being the first base of TWhole, its data pushes TPart away from the start, so an offset
// remembered from a lone TPart would be wrong there.
class TPadding : public virtual IInterface
{
public:
    double fPadding[3] = {};
};

class TWhole : public TPadding, public TPart, public IExtra
{
public:
    using TPart::TPart;
    const void* ExtraSelf() const override { return this; }

protected:
    ~TWhole() override = default;
};

TEST(InterfaceTest, RememberedQueriesFollowConstructionAndDestruction)
{
    std::vector<TQueryRecord> records;
    // Later rounds meet the answers remembered in earlier ones, for a lone TPart and for one
    // inside a TWhole in turn.
    for (int round = 0; round < 3; ++round) {
        MakeRef<TPart>(&records).Reset();
        const TRef<TWhole> whole = MakeRef<TWhole>(&records);
        // Complete: found, and at the same object as the cast finds it.
        const TRef<IInterface> asInterface(static_cast<IExtra*>(whole.Get()));
        EXPECT_EQ(Query<IPart>(asInterface)->PartSelf(), static_cast<const TPart*>(whole.Get()));
        EXPECT_EQ(Query<IExtra>(asInterface)->ExtraSelf(), whole.Get());
        EXPECT_EQ(Query<IPart>(asInterface).Get(), dynamic_cast<IPart*>(asInterface.Get()));
    }
    // Three rounds with two objects each, and two records per object, one from the constructor and
    // one from the destructor.
    ASSERT_EQ(records.size(), 12u);
    for (const TQueryRecord& record : records) {
        EXPECT_EQ(record.Queried, record.Cast);
        EXPECT_NE(record.Queried, nullptr);
        // A part being made or going is no whole yet (or any more).
        EXPECT_FALSE(record.ExtraQueried);
        EXPECT_EQ(record.ExtraQueried, record.ExtraCast);
    }
}

// Many classes, so remembered answers replace each other.
template <int N>
class TNumbered : public TRefCounted, public IGreeter
{
public:
    QString Greet() const override { return QString::number(N); }

protected:
    ~TNumbered() override = default;

private:
    // Sizes vary from 1 to 7 bytes with N: 0 gives 1, 6 gives 7, and 7 gives 1 again.
    char fPadding[1 + N % 7] = {};
};

// Makes one object of each class, so the element at index i is the one whose Greet() answers i.
template <int... N>
std::vector<TRef<IInterface>> MakeNumbered(std::integer_sequence<int, N...>)
{
    return {TRef<IInterface>(MakeRef<TNumbered<N>>())...};
}

TEST(InterfaceTest, RememberedQueriesStayRightForManyClasses)
{
    const std::vector<TRef<IInterface>> objects = MakeNumbered(std::make_integer_sequence<int, 300>());
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t index = 0; index < objects.size(); ++index) {
            const TRef<IGreeter> greeter = Query<IGreeter>(objects[index]);
            ASSERT_TRUE(greeter);
            // An answer remembered for another class would show up as a wrong number or a failed
            // query.
            EXPECT_EQ(greeter->Greet(), QString::number(index));
            EXPECT_FALSE(Supports<ICounter>(objects[index].Get()));
        }
    }
    const TRef<IInterface> none;
    // An empty reference and a null pointer are answered with empty and false, not with an
    // exception.
    EXPECT_FALSE(Query<IGreeter>(none));
    EXPECT_FALSE(Supports<IGreeter>(static_cast<IInterface*>(nullptr)));
}

} // namespace
