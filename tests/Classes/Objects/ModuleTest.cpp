/*
 * Creates modules on a fake instance and checks what their class descriptions bring about: whether
 * a module is hidden, which forms it registers and which classes it adds to the factory. The
 * attributes are declared in the KV_DEFINE_CLASS blocks, and the tests see their effect through
 * IModule, the form registry and the factory. The provided class reaches the factory set on the
 * fixture's instance, so that test sets one before it calls InitializeClasses.
 */
#include "Classes/Objects/Module.h"

#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Persistence/FormClassRegistry.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/StringsAdapter.h"

#include <gtest/gtest.h>

namespace {

// Window classes only need a description to be registered.
class TSampleForm
{
    KV_ROOT_CLASS(TSampleForm)

public:
    virtual ~TSampleForm() = default;
};
KV_DEFINE_CLASS(TSampleForm, [](TClassInfoBuilder<TSampleForm>&) {})

class TLowForm : public TSampleForm
{
    KV_CLASS(TLowForm, TSampleForm)
};
KV_DEFINE_CLASS(TLowForm, [](TClassInfoBuilder<TLowForm>&) {})

class THighForm : public TSampleForm
{
    KV_CLASS(THighForm, TSampleForm)
};
KV_DEFINE_CLASS(THighForm, [](TClassInfoBuilder<THighForm>&) {})

class TInheritedForm : public TSampleForm
{
    KV_CLASS(TInheritedForm, TSampleForm)
};
KV_DEFINE_CLASS(TInheritedForm, [](TClassInfoBuilder<TInheritedForm>&) {})

class TPlainModule : public TModule
{
    KV_CLASS(TPlainModule, TModule)

public:
    using TModule::TModule;
};
KV_DEFINE_CLASS(TPlainModule, [](TClassInfoBuilder<TPlainModule>&) {})

class THiddenModule : public TModule
{
    KV_CLASS(THiddenModule, TModule)

public:
    using TModule::TModule;
};
KV_DEFINE_CLASS(THiddenModule, [](TClassInfoBuilder<THiddenModule>& b) {
    b.Attribute(HiddenModuleAttribute());
    // A form of its own kind: if the derived module registered it as well, the form test would
    // find a third class in the list.
    b.Attribute(ProvidesFormAttribute(ClassOf<TInheritedForm>(), 50));
})

// Neither the hidden mark nor the form of its parent are its own.
class TBelowHiddenModule : public THiddenModule
{
    KV_CLASS(TBelowHiddenModule, THiddenModule)

public:
    using THiddenModule::THiddenModule;
};
KV_DEFINE_CLASS(TBelowHiddenModule, [](TClassInfoBuilder<TBelowHiddenModule>& b) {
    // Declared with 5 before 10, while the test expects THighForm (10) ahead of TLowForm (5).
    // Declaration order alone would therefore fail the test.
    b.Attribute(ProvidesFormAttribute(ClassOf<TLowForm>(), 5));
    b.Attribute(ProvidesFormAttribute(ClassOf<THighForm>(), 10));
})

// A small class tree whose levels each add an interface.
class ISampleBase : public virtual IInterface
{
    KV_INTERFACE_ID("{0B7A1B52-6C55-4E7E-9E3C-1D1C3E0F5A01}")
};
class ISampleKind : public virtual IInterface
{
    KV_INTERFACE_ID("{0B7A1B52-6C55-4E7E-9E3C-1D1C3E0F5A02}")
};
class IUnlisted : public virtual IInterface
{
    KV_INTERFACE_ID("{0B7A1B52-6C55-4E7E-9E3C-1D1C3E0F5A03}")
};

class TSampleBase : public TUpdateObject, public virtual ISampleBase
{
    KV_CLASS(TSampleBase, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;
};
KV_DEFINE_CLASS(TSampleBase, [](TClassInfoBuilder<TSampleBase>& b) { b.Implements<ISampleBase>(); })

class TSampleKind : public TSampleBase, public virtual ISampleKind, public virtual IUnlisted
{
    KV_CLASS(TSampleKind, TSampleBase)

public:
    using TSampleBase::TSampleBase;
};
KV_DEFINE_CLASS(TSampleKind, [](TClassInfoBuilder<TSampleKind>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SampleKind")));
    // IUnlisted is a C++ base of this class but is not named here, so a factory lookup by its ID
    // has to come back empty.
    b.Implements<ISampleKind>();
})

class TProvidingModule : public TModule
{
    KV_CLASS(TProvidingModule, TModule)

public:
    using TModule::TModule;
};
KV_DEFINE_CLASS(TProvidingModule, [](TClassInfoBuilder<TProvidingModule>& b) {
    b.Attribute(ProvidesClassAttribute(ClassOf<TSampleKind>(), 7));
})

class ModuleTest : public ::testing::Test
{
protected:
    template <class T>
    TRef<IModule> Create()
    {
        return MakeInstanceObject<T>(&fInstance);
    }

    TFakeInstanceData fInstance;
};

TEST_F(ModuleTest, OnlyTheModulesOwnClassMakesItHidden)
{
    EXPECT_FALSE(Create<TPlainModule>()->IsHidden());
    EXPECT_TRUE(Create<THiddenModule>()->IsHidden());
    EXPECT_FALSE(Create<TBelowHiddenModule>()->IsHidden());
}

TEST_F(ModuleTest, InitializeClassesRegistersTheFormsOfTheOwnClass)
{
    Create<TBelowHiddenModule>()->InitializeClasses();
    EXPECT_EQ(FormClassRegistry().GetClassesByClassType(ClassOf<TSampleForm>()),
              (QList<TClass>{ClassOf<THighForm>(), ClassOf<TLowForm>()}));
}

TEST_F(ModuleTest, AProvidedClassIsFoundUnderEveryInterfaceItOrAnAncestorDeclares)
{
    TFactory factory(&fInstance, TFactoryConstructors());
    fInstance.SetFactory(&factory);
    Create<TProvidingModule>()->InitializeClasses();

    // TSampleKind declares ISampleKind itself and gets ISampleBase from the description of
    // TSampleBase, so one provided class must be found under both IDs.
    for (const QUuid& id : {ISampleKind::InterfaceID(), ISampleBase::InterfaceID()}) {
        const QList<TRef<IFactoryClass>> classes = factory.GetClasses(id);
        // An assertion that ends the test, because first() on an empty list is not allowed.
        ASSERT_EQ(classes.size(), 1);
        EXPECT_EQ(classes.first()->GetClassID(), QStringLiteral("SampleKind"));
    }
    EXPECT_TRUE(factory.GetClasses(IUnlisted::InterfaceID()).isEmpty()) << "only declared interfaces count";
    EXPECT_TRUE(Supports<ISampleKind>(factory.CreateObjectByClassID(ISampleBase::InterfaceID(), "SampleKind")));
    // The factory is a local of this test and is destroyed before the fixture's instance, which
    // must not keep a pointer to it.
    fInstance.SetFactory(nullptr);
}

TEST_F(ModuleTest, TheBaseCommandListIsNewAndEmpty)
{
    const TRef<IModule> module = Create<TPlainModule>();
    const TRef<IStrings> first = module->GetCommandList();
    const TRef<IStrings> second = module->GetCommandList();
    EXPECT_EQ(first->GetCount(), 0);
    // Both lists are still referenced here, so the second cannot have reused the address of the
    // first, and different pointers do mean different objects.
    EXPECT_NE(first.Get(), second.Get());
}

} // namespace
