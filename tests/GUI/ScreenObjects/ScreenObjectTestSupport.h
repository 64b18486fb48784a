#pragma once

// What the screen objects' tests share: an instance with a configuration,
// the core GUI module (its skin manager), a factory that makes real action
// lists and knows the action and screen object classes, and the real
// remote controller, whose commands reach the windows as MSG_EXECUTE on
// the GUI thread.

#include "Actions/ActionClasses.h"
#include "Actions/ActionEnumerationTables.h"
#include "Actions/ActionList.h"
#include "Actions/ActionTestSupport.h"
#include "Actions/BackgroundActionLists.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Windows/BaseToolWindowForm.h"
#include "Remotes/Core/RemoteController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class ScreenObjectTest : public testing::Test
{
protected:
    ScreenObjectTest()
    {
        RegisterActionEnumerationTables();
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        Instance().SetConfig(fConfig.Get());
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&Instance(), std::move(constructors));
        Instance().SetFactory(fFactory.get());
        ProvideClass(fFactory.get(), ClassOf<TTestAction>(), 0);
        for (const TClass actionClass : ActionClasses())
            ProvideClass(fFactory.get(), actionClass, 0);
        for (const TClass objectClass : ScreenObjectClasses())
            ProvideClass(fFactory.get(), objectClass, 0);
        fModules = MakeRef<TModuleList>();
        Instance().SetModules(fModules.Get());
        fGUIModule = MakeInstanceObject<TCoreGUIModule>(&Instance());
        fModules->Add(fGUIModule.Get());
        fGUIModule->Initialize();
        fController = MakeInstanceObject<TRemoteController>(&Instance());
        Instance().SetRemoteController(fController.Get());
        Journal().Clear();
    }
    ~ScreenObjectTest() override
    {
        // The lists that buttons and commands started hold the instance
        // until their runs have ended.
        EXPECT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(30)));
        Instance().SetRemoteController(nullptr);
        fController = nullptr;
        fGUIModule->Finalize();
        Instance().SetModules(nullptr);
        fModules = nullptr;
        Instance().SetFactory(nullptr);
        Instance().SetConfig(nullptr);
    }

    TFakeInstanceData& Instance() { return fTest.Instance(); }

    template <class T>
    TRef<T> Make()
    {
        return MakeInstanceObject<T>(&Instance());
    }

    // The object's window, its configuration applied, active as the list
    // makes it.
    template <class F>
    std::unique_ptr<F> FormOf(IFormConfigObject& iObject)
    {
        TBaseConfigObjectForm* made = iObject.CreateFormInstance(nullptr, nullptr);
        auto* form = dynamic_cast<F*>(made);
        EXPECT_NE(form, nullptr) << (made ? made->ClassInfo().ClassName().toStdString() : "nothing made");
        if (!form)
            delete made;
        else
            form->SetActive(true);
        return std::unique_ptr<F>(form);
    }

    // The keys of a configuration in their order.
    static QStringList KeysOf(const IConfigObject& iObject)
    {
        QStringList keys;
        const TRef<IConfigValues> values = iObject.GetConfig();
        for (int i = 0; i < values->GetCount(); ++i)
            keys.append(values->GetName(i));
        return keys;
    }
    static QString ValueOf(const IConfigObject& iObject, const QString& iKey)
    {
        return iObject.GetConfig()->ReadString(iKey, QStringLiteral("<missing>"));
    }
    static void Read(IConfigObject& ioObject, const QStringList& iLines)
    {
        ioObject.SetConfig(MakeRef<TConfigStringList>(iLines).Get());
    }

    // A command through the remote controller, as a remote hands it on;
    // true once iDone holds (the window got it on the GUI thread).
    bool Command(const QString& iText, const std::function<bool()>& iDone)
    {
        fController->ExecuteCommand(iText);
        return ProcessEventsUntil(iDone);
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    std::unique_ptr<TFactory> fFactory;
    TRef<TModuleList> fModules;
    TRef<TCoreGUIModule> fGUIModule;
    TRef<TRemoteController> fController;
};
