#pragma once

// What engine tests share: the shared dispatch threads, the audio layer at
// its own rate (mixers take only sources of their rate) and a started audio
// engine module on a fake instance.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "modules/BassAudio/BassAudioModule.h"

#include <gtest/gtest.h>

class EngineTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        AlInit();
        fInstance.SetSystemSampleRate(int(AlGetSampleRate()));
        fModules = MakeRef<TModuleList>();
        fInstance.SetModules(fModules.Get());
        fModule = MakeInstanceObject<TBassAudioModule>(&fInstance);
        fModules->Add(fModule.Get());
        fModule->Initialize();
    }

    void TearDown() override
    {
        fModule->Finalize();
        FinalizeSharedMessageDispatchers();
    }

    TFakeInstanceData fInstance;
    TRef<TModuleList> fModules;
    TRef<TBassAudioModule> fModule;
};
