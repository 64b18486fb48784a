/*
 * Checks how a module list creates, initialises, finds and finalises modules. The test modules
 * append each step to one global journal, so the order across modules can be compared as a single
 * list of strings. Loading runs in phases: all modules are created, then all pass
 * InitializeClasses, then Initialize, and then ModulesLoaded goes to those that handle it;
 * finalising runs backwards. A global fail point makes one module throw in a chosen phase, which
 * shows how far the others got and what is still finalised.
 */
#include "Classes/Objects/ModuleList.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Objects/ModuleRegistry.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Classes/Fakes/JournalModule.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

namespace {

// What the modules of a test did, in order.
QStringList gJournal;

// Where TFailingModule raises.
enum class EFailPoint
{
    None,
    Constructor,
    InitializeClasses,
    Initialize,
};
// Global because the list creates modules from their classes with only the instance as argument,
// so a test has no other way to hand the setting over.
EFailPoint gFailPoint = EFailPoint::None;

class TModuleA : public TJournalModule
{
    KV_CLASS(TModuleA, TJournalModule)

public:
    explicit TModuleA(IInstanceData* iInstance) : TJournalModule(iInstance, QStringLiteral("A"), gJournal) {}
};
KV_DEFINE_CLASS(TModuleA, [](TClassInfoBuilder<TModuleA>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Alpha")));
})

// Looks over what every module set up, once all are initialised.
class TModuleB : public TJournalModule, public virtual IModulesLoadedHandler
{
    KV_CLASS(TModuleB, TJournalModule)

public:
    explicit TModuleB(IInstanceData* iInstance) : TJournalModule(iInstance, QStringLiteral("B"), gJournal) {}
    // The only handler of this kind here, so the journal holds one such entry, and it must follow
    // the last "Initialize".
    void ModulesLoaded() override { gJournal.append(QStringLiteral("ModulesLoaded B")); }
};
KV_DEFINE_CLASS(TModuleB, [](TClassInfoBuilder<TModuleB>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Beta")));
})

class TModuleBActions : public TJournalModule
{
    KV_CLASS(TModuleBActions, TJournalModule)

public:
    explicit TModuleBActions(IInstanceData* iInstance) : TJournalModule(iInstance, QStringLiteral("BActions"), gJournal) {}
};
KV_DEFINE_CLASS(TModuleBActions, [](TClassInfoBuilder<TModuleBActions>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BetaActions")));
})

// A module interface other parts look the module up by.
class ISampleService : public virtual IInterface
{
    KV_INTERFACE_ID("{0E4B7C19-63D2-4A8F-B5E1-2C9D7F3A6B50}")
protected:
    // Protected, so nobody can delete a module through this interface; its life is governed by
    // references.
    ~ISampleService() override = default;
};

// The only module with ISampleService, so a lookup by that interface can give no other.
class TModuleC : public TJournalModule, public virtual ISampleService
{
    KV_CLASS(TModuleC, TJournalModule)

public:
    explicit TModuleC(IInstanceData* iInstance) : TJournalModule(iInstance, QStringLiteral("C"), gJournal) {}
};
KV_DEFINE_CLASS(TModuleC, [](TClassInfoBuilder<TModuleC>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Gamma")));
})

class TFailingModule : public TJournalModule
{
    KV_CLASS(TFailingModule, TJournalModule)

public:
    explicit TFailingModule(IInstanceData* iInstance) : TJournalModule(iInstance, QStringLiteral("F"), gJournal)
    {
        // The base constructor has already written "Create F" by now. A throw here means the
        // object never comes into being, so it cannot be listed or finalised.
        FailAt(EFailPoint::Constructor);
    }

    void InitializeClasses() override
    {
        // The inherited step runs first, so the journal shows that the phase was entered even when
        // it then fails.
        TJournalModule::InitializeClasses();
        FailAt(EFailPoint::InitializeClasses);
    }
    void Initialize() override
    {
        TJournalModule::Initialize();
        FailAt(EFailPoint::Initialize);
    }

private:
    // Does nothing unless the running test has chosen exactly this point, so the module can also
    // pass through its earlier phases.
    static void FailAt(EFailPoint iPoint)
    {
        if (gFailPoint == iPoint)
            throw EMessage(QStringLiteral("Module F failed"));
    }
};
KV_DEFINE_CLASS(TFailingModule, [](TClassInfoBuilder<TFailingModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Failing")));
})

class ModuleListTest : public ::testing::Test
{
protected:
    // Both globals outlive the fixture, so leftovers from an earlier test have to be cleared.
    void SetUp() override
    {
        gJournal.clear();
        gFailPoint = EFailPoint::None;
    }

    QStringList LoggedMessages() const
    {
        QStringList messages;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
            // Checks the category on the way. EXPECT is needed because ASSERT works only in
            // functions returning void.
            EXPECT_EQ(entry.Category, lcStatus);
            messages.append(entry.Message);
        }
        return messages;
    }

    TFakeInstanceData fInstance;
    // Declared after the instance and therefore released before it.
    const TRef<TModuleList> fModules = MakeRef<TModuleList>();
};

TEST_F(ModuleListTest, ModulesLoadInRegistrationOrderAndFinalizeInReverse)
{
    TModuleRegistry registry;
    registry.RegisterModule(ClassOf<TModuleA>());
    // The second class is loaded directly after its main module, which puts "BetaActions" between
    // "Beta" and "Gamma".
    registry.RegisterModule(ClassOf<TModuleB>(), ClassOf<TModuleBActions>());
    registry.RegisterModule(ClassOf<TModuleC>());

    fModules->LoadModules(&fInstance, registry.Classes());
    EXPECT_EQ(LoggedMessages(), (QStringList{"Loading module Alpha...", "Loading module Beta...",
                                             "Loading module BetaActions...", "Loading module Gamma..."}));
    // Stops the test on a wrong count, as the access to index 3 below depends on it.
    ASSERT_EQ(fModules->GetCount(), 4);
    EXPECT_EQ(fModules->GetItem(3)->GetObjectClassID(), QStringLiteral("Gamma"));

    fModules->FinalizeModules();
    EXPECT_EQ(gJournal, (QStringList{
                            "Create A", "Create B", "Create BActions", "Create C",
                            "InitializeClasses A", "InitializeClasses B", "InitializeClasses BActions",
                            "InitializeClasses C",
                            "Initialize A", "Initialize B", "Initialize BActions", "Initialize C",
                            "ModulesLoaded B",
                            "Finalize C", "Finalize BActions", "Finalize B", "Finalize A",
                        }));
}

TEST_F(ModuleListTest, AFailingModuleEndsTheLoading)
{
    struct TRow
    {
        const char* Name;
        EFailPoint FailPoint;
        QStringList Journal;
        QStringList Logged;
    };
    // The loading message follows the creation of a module, so a failing constructor leaves only
    // "Alpha" logged, and Gamma is never created. In the later phases all three exist already, and
    // all three are finalised, even C, whose own initialising was never reached.
    const TRow rows[] = {
        {"in its constructor", EFailPoint::Constructor,
         {"Create A", "Create F", "Finalize A"},
         {"Loading module Alpha..."}},
        {"in InitializeClasses", EFailPoint::InitializeClasses,
         {"Create A", "Create F", "Create C", "InitializeClasses A", "InitializeClasses F", "Finalize C", "Finalize F",
          "Finalize A"},
         {"Loading module Alpha...", "Loading module Failing...", "Loading module Gamma..."}},
        {"in Initialize", EFailPoint::Initialize,
         {"Create A", "Create F", "Create C", "InitializeClasses A", "InitializeClasses F", "InitializeClasses C",
          "Initialize A", "Initialize F", "Finalize C", "Finalize F", "Finalize A"},
         {"Loading module Alpha...", "Loading module Failing...", "Loading module Gamma..."}},
    };
    // The failing module stands in the middle, so each row shows one module before it and one
    // after it.
    const QList<TClass> classes{ClassOf<TModuleA>(), ClassOf<TFailingModule>(), ClassOf<TModuleC>()};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        gJournal.clear();
        gFailPoint = row.FailPoint;
        // A fresh instance for each row, so that the log holds only this row's messages.
        TFakeInstanceData instance;
        const TRef<TModuleList> modules = MakeRef<TModuleList>();

        // Not caught: the start-up reports it. What was created stays listed
        // and is finalised with the instance.
        try {
            modules->LoadModules(&instance, classes);
            // Records the failure without leaving the test, so the modules are still finalised and
            // the remaining rows still run.
            ADD_FAILURE() << "the failure did not reach the caller";
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Module F failed"));
        }
        modules->FinalizeModules();

        EXPECT_EQ(gJournal, row.Journal);
        QStringList logged;
        for (const TFakeLogEntry& entry : instance.SystemLog().Entries())
            logged.append(entry.Message);
        EXPECT_EQ(logged, row.Logged);
    }
}

TEST_F(ModuleListTest, AFailingFinalizeDoesNotStopTheOthers)
{
    fModules->LoadModules(&fInstance, {ClassOf<TModuleA>(), ClassOf<TModuleC>()});
    // Drops the entries from loading, leaving only the finalising to compare.
    gJournal.clear();

    // Derives from TModule directly, so its creation writes nothing to the journal.
    class TFailingFinalize : public TModule
    {
    public:
        using TModule::TModule;
        void Finalize() override
        {
            gJournal.append(QStringLiteral("Finalize X"));
            throw EMessage(QStringLiteral("X could not stop"));
        }
    };
    // Added last and so finalised first; the throw comes while C and A are still waiting for their
    // turn.
    fModules->Add(MakeInstanceObject<TFailingFinalize>(&fInstance).Get());

    // The exception still reaches the caller, but only after the others are done, as the journal
    // below shows.
    EXPECT_THROW(fModules->FinalizeModules(), EMessage);
    EXPECT_EQ(gJournal, (QStringList{"Finalize X", "Finalize C", "Finalize A"}));
}

TEST_F(ModuleListTest, ModulesAreFoundByTheirInterface)
{
    // On an empty list the argument decides: false gives a null reference, true raises an
    // exception.
    EXPECT_FALSE(fModules->Find<ISampleService>(false));
    EXPECT_FALSE(fModules->Contains<ISampleService>());
    try {
        fModules->Find<ISampleService>(true);
        ADD_FAILURE() << "no exception";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Module not found"));
    }

    fModules->LoadModules(&fInstance, {ClassOf<TModuleA>(), ClassOf<TModuleC>()});
    const TRef<ISampleService> service = fModules->Find<ISampleService>(true);
    ASSERT_TRUE(service);
    // Both sides are compared as IModule, since pointers to different bases of one object may
    // differ. Index 1 is module C, the second class loaded.
    EXPECT_EQ(Query<IModule>(service).Get(), fModules->GetItem(1).Get());
    EXPECT_TRUE(fModules->Contains<ISampleService>());
    // Two modules are loaded, so 0 and 1 are valid; 2 is the first index past the end, and -1
    // checks the lower bound.
    EXPECT_THROW(fModules->GetItem(2), EListError);
    EXPECT_THROW(fModules->GetItem(-1), EListError);
    fModules->FinalizeModules();
}

} // namespace
