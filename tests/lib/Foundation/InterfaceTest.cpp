#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <gtest/gtest.h>

#include <type_traits>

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

class IUnimplemented : public virtual IInterface
{
};

class TGreeterCounter : public TRefCounted, public IGreeter, public ICounter
{
public:
    explicit TGreeterCounter(bool* oDestroyed) : fDestroyed(oDestroyed) {}
    QString Greet() const override { return QStringLiteral("hello"); }
    int Next() override { return ++fValue; }

protected:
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MakeRef<TSelfReferencingInDestructor>().Reset(), "being destroyed");
#endif
}

} // namespace
