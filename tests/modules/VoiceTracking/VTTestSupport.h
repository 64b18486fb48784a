#pragma once

// What the voice-tracking tests share: the engine with a real factory and
// item classes, a configuration in the test folder, the command router and
// a recorder of what it announces, and the voice-tracking module.

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Remotes/Core/RemoteController.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/VoiceTracking/VTModule.h"

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

// Polls iCondition until it holds or 30 s have passed.
inline bool WaitFor(const std::function<bool()>& iCondition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class VTTestBase : public SourceTestBase
{
protected:
    void SetUp() override
    {
        // The run mode renames the application; temporary folders are
        // named after it, and a later test's need a name without blanks.
        fApplicationName = QCoreApplication::applicationName();
        RegisterBassAudioEnumerationTables();
        RegisterPlaylistItemEnumerations();
        SourceTestBase::SetUp();
        RegisterPlaylistStorageClasses(*fFactory);
        RegisterPlaylistItemClasses(*fFactory);
        fInstance.SetRootFolder(fFolder.path() + u'/');
        QDir().mkpath(Path(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        fRecorder.emplace(fInstance.Dispatcher());
        fController->AddObserver(fRecorder->Handle());
    }

    void TearDown() override
    {
        if (fVT) {
            fVT->Finalize();
            fVT = nullptr;
        }
        DropTestModules();
        fRecorder.reset();
        fInstance.SetRemoteController(nullptr);
        fController = nullptr;
        fInstance.SetConfig(nullptr);
        fConfig = nullptr;
        SourceTestBase::TearDown();
        QCoreApplication::setApplicationName(fApplicationName);
    }

    // The module, loaded and initialised like the program does.
    TRef<TVTModule> StartModule()
    {
        // A module started again replaces the one before (reading back
        // what the first one saved).
        DropTestModules();
        TRef<TVTModule> module = MakeInstanceObject<TVTModule>(&fInstance);
        fModules->Add(module.Get());
        module->Initialize();
        return module;
    }

    void UseModule() { fVT = StartModule(); }

    // A file item of the real item class, iSeconds long.
    TRef<IPlaylistItem> FileItem(const QString& iTitle, double iSeconds)
    {
        const TRef<IPlaylistItem> item =
            fFactory->CreateFilePlaylistItem(Path(iTitle + QStringLiteral(".wav")), {});
        item->SetTitle(iTitle);
        item->SetDuration(iSeconds);
        return item;
    }

    // A file item of a sox-made tone, iSeconds long.
    TRef<IPlaylistItem> Tone(const QString& iTitle, double iSeconds, int iFrequency = 440)
    {
        const TRef<IPlaylistItem> item =
            fFactory->CreateFilePlaylistItem(MakeTone(iTitle + QStringLiteral(".wav"), iSeconds, iFrequency, -6), {});
        item->SetTitle(iTitle);
        item->SetDuration(iSeconds);
        return item;
    }

    // The players' sinks are the engine's virtual mixers of their nodes,
    // as in the program.
    static void UseRoutingMixers(TFactoryConstructors& ioConstructors, int iActiveRegionCount = 1)
    {
        ioConstructors.VirtualMixer = [iActiveRegionCount](IInstanceData* iInstance,
                                                           const QString& iRoutingID) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TBassVirtualMixer>(iInstance, GetBassAudioModule(iInstance)->GetPlaybackRouting(),
                                                         iActiveRegionCount, iRoutingID);
        };
    }

    // Runs the GUI thread's events until iCondition holds; false after 30 s.
    template <class F>
    static bool ProcessUntil(F&& iCondition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!iCondition()) {
            if (timer.elapsed() > 30000)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // What the router announced, in order.
    QStringList Announced() const
    {
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(MSG_EXECUTE))
            result.append(message.Data.value(0).toString());
        return result;
    }

    TRef<TIniFileConfiguration> fConfig;
    TRef<TRemoteController> fController;
    std::optional<TPostRecorder> fRecorder;
    TRef<TVTModule> fVT;
    QString fApplicationName;
};
