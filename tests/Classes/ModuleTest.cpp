/*
 * Checks that a module answers from the attributes of its own class and not from those it
 * inherits. The small hierarchies below declare window classes and modules, and the fixture builds
 * each module over one fake instance and hands it out as IModule, so the tests see only the
 * interface.
 */
#include "Classes/Module.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/FormClassRegistry.h"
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
    // Ranks above both forms of the subclass, so if this attribute were inherited, its form would
    // show up in the list that the registration test compares.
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
    // The lower priority is declared first: the expected order, 10 before 5, then cannot come from
    // the order of declaration.
    b.Attribute(ProvidesFormAttribute(ClassOf<TLowForm>(), 5));
    b.Attribute(ProvidesFormAttribute(ClassOf<THighForm>(), 10));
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
    // The whole list is compared, so an extra form taken from the parent's attribute fails here
    // just as a missing one does.
    EXPECT_EQ(FormClassRegistry().GetClassesByClassType(ClassOf<TSampleForm>()),
              (QList<TClass>{ClassOf<THighForm>(), ClassOf<TLowForm>()}));
}

TEST_F(ModuleTest, TheBaseCommandListIsNewAndEmpty)
{
    const TRef<IModule> module = Create<TPlainModule>();
    const TRef<IStrings> first = module->GetCommandList();
    const TRef<IStrings> second = module->GetCommandList();
    EXPECT_EQ(first->GetCount(), 0);
    // Both lists are still referenced here, so different addresses prove two objects; a freed
    // first list could have lent its address to the second.
    EXPECT_NE(first.Get(), second.Get());
}

} // namespace
