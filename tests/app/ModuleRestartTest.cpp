// Every module of the program, started in a playout instance, finalises and
// starts again while the others run: what a module registers with them
// (routing nodes, devices, observers) goes when it finalises.

#include "KestrovaUnits.h"
#include "ProgramInstance.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ModuleRegistry.h"
#include "Foundation/Exceptions.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TRestartMainWindow : public TBaseMainWindow
{
    KV_CLASS(TRestartMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;

    void Run(const IStrings*) override {}
};
KV_DEFINE_CLASS(TRestartMainWindow, [](TClassInfoBuilder<TRestartMainWindow>& b) {
    b.Attribute(RunModeAttribute(rmPlayout));
})

TEST(ModuleRestartTest, EveryModuleStartsAgainAfterItFinalised)
{
    int argc = 1;
    char name[] = "kestrova";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TUnitTable units(KestrovaUnits({QStringLiteral("kestrova")}));
    units.Startup();
    FillProgramInstanceServices();
    RegisterProgramModules();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    CreateRootFolder(root.path());
    const std::unique_ptr<TBaseMainWindow> window =
        TBaseMainWindow::Create(ClassOf<TRestartMainWindow>(), root.path(), QString(), QString(), QString());
    IModuleList* modules = window->Instance()->GetModules();
    ASSERT_NE(modules, nullptr);
    const QList<TClass> classes = ModuleRegistry().Classes();
    ASSERT_EQ(modules->GetCount(), classes.size());
    // One module at a time, the others running, the last first: a module
    // restarts while those it builds on keep what it registered with them.
    for (int index = modules->GetCount() - 1; index >= 0; --index) {
        SCOPED_TRACE(TInstanceObject::GetClassConfig(classes.at(index)).ID().toStdString());
        const TRef<IModule> module = modules->GetItem(index);
        try {
            module->Finalize();
            module->Initialize();
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
}

} // namespace
