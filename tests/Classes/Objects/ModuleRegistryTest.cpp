/*
 * Checks that a module registry lists a module class directly followed by its optional actions
 * class, and that it refuses null and classes outside the module hierarchy. The empty module
 * classes below only supply distinct class descriptions; the tests pass those around and create no
 * module.
 */
#include "Classes/Objects/ModuleRegistry.h"

#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"

#include <gtest/gtest.h>

namespace {

class TFirstModule : public TModule
{
    KV_CLASS(TFirstModule, TModule)

public:
    using TModule::TModule;
};
KV_DEFINE_CLASS(TFirstModule, [](TClassInfoBuilder<TFirstModule>&) {})

class TSecondModule : public TModule
{
    KV_CLASS(TSecondModule, TModule)

public:
    using TModule::TModule;
};
KV_DEFINE_CLASS(TSecondModule, [](TClassInfoBuilder<TSecondModule>&) {})

class TSecondActionsModule : public TModule
{
    KV_CLASS(TSecondActionsModule, TModule)

public:
    using TModule::TModule;
};
KV_DEFINE_CLASS(TSecondActionsModule, [](TClassInfoBuilder<TSecondActionsModule>&) {})

TEST(ModuleRegistryTest, AnActionsModuleFollowsItsModule)
{
    TModuleRegistry registry;
    registry.RegisterModule(ClassOf<TFirstModule>());
    registry.RegisterModule(ClassOf<TSecondModule>(), ClassOf<TSecondActionsModule>());
    EXPECT_EQ(registry.Classes(),
              (QList<TClass>{ClassOf<TFirstModule>(), ClassOf<TSecondModule>(), ClassOf<TSecondActionsModule>()}));
}

TEST(ModuleRegistryTest, OnlyModuleClassesAreAccepted)
{
    TModuleRegistry registry;
    EXPECT_THROW(registry.RegisterModule(ClassOf<TUpdateObject>()), EAssertionFailed);
    EXPECT_THROW(registry.RegisterModule(nullptr), EAssertionFailed);
    // The first class alone would be accepted, so both arguments have to be checked before either
    // is stored. The final check for an empty list fails if half of the pair stays behind.
    EXPECT_THROW(registry.RegisterModule(ClassOf<TFirstModule>(), ClassOf<TUpdateObject>()), EAssertionFailed);
    EXPECT_TRUE(registry.Classes().isEmpty());
}

} // namespace
