#include "Playout/PlayoutModule.h"

#include "Actions/ActionCommandIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallModuleIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playout/AutoMixRule.h"
#include "Playout/PlaybackControl.h"
#include "Playout/PlaylistReadRESTPlugin.h"
#include "Playout/PlayoutMainWindow.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "Remotes/REST/ItemLoggerRESTPlugin.h"
#include "logging/Database/DatabaseLogInterface.h"
#include "logging/EmailLogInterface.h"
#include "logging/FileLogInterface.h"
#include "logging/HTTPLogInterfaces.h"
#include "logging/LoggerIntf.h"
#include "logging/NowPlayingLogInterfaces.h"
#include "logging/StreamingLogInterfaces.h"
#include "logging/SystemLogIntf.h"
#include "logging/XMLLogInterface.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

void SetListActive(IInterface* iList, bool iValue)
{
    if (const TRef<IConfigObjectList> list = Query<IConfigObjectList>(iList))
        list->SetActive(iValue);
}

TRef<IInterface> LogInterfacesOf(IInstanceData* iInstance)
{
    const TRef<IItemLogger> logger = Query<IItemLogger>(iInstance->GetLogger());
    return logger ? TRef<IInterface>(logger->GetLogInterfaces()) : TRef<IInterface>();
}

} // namespace

TPlayoutConstructors& PlayoutConstructors()
{
    static TPlayoutConstructors constructors{
        [](IInstanceData* iInstance, int iIndex) -> TRef<IPlaybackControl> {
            return MakeInstanceObject<TPlaybackControl>(iInstance, iIndex);
        },
        // The cartwall module's controller, when the program has that module.
        [](IInstanceData* iInstance) -> TRef<ICartwallControl> {
            const IModuleList* modules = iInstance->GetModules();
            const TRef<ICartwallModule> cartwall = modules ? modules->Find<ICartwallModule>(false) : nullptr;
            return cartwall ? cartwall->CreateCartwallControl() : TRef<ICartwallControl>();
        }};
    return constructors;
}

KV_DEFINE_CLASS(TPlayoutModule, [](TClassInfoBuilder<TPlayoutModule>& b) {
    b.Implements<IPlayoutModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Playout")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playout")));
    b.Attribute(ProvidesMainWindowAttribute(QStringLiteral("playout"), ClassOf<TPlayoutMainWindow>(), 100));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRampOverlayAutoMixRule>(), 0));
    // The item log outputs, in the order the output menu lists them.
    b.Attribute(ProvidesClassAttribute(ClassOf<TFileLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TXMLLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TDatabaseLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<THTTPGetLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<THTTPPostLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<THTTPPostMultipartLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TShoutcastLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TIcecast2LogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEmailLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TTuneInLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRadioplayerLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRadioplayer2LogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TMediaBroadcastPADLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TPanedaAPILogInterface>(), 0));
    // Where the playout runs, its playlists can be read and the play log of
    // another instance can be fed in.
    b.Attribute(ProvidesClassAttribute(ClassOf<TPlaylistReadRESTPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TItemLoggerRESTPlugin>(), 0));
})

TPlayoutModule::~TPlayoutModule() = default;

void TPlayoutModule::Initialize()
{
    TModule::Initialize();
    UpdateAudioRoutingNodes(Instance()->GetPlayoutConfig());
}

void TPlayoutModule::Finalize()
{
    if (GetEngine())
        FinalizePlayout();
    TModule::Finalize();
}

void TPlayoutModule::UpdateAudioRoutingNodes(const TPlayoutConfig& iConfig)
{
    IModuleList* modules = Instance()->GetModules();
    const TRef<IBassAudioModule> audio = modules ? modules->Find<IBassAudioModule>(false) : TRef<IBassAudioModule>();
    const TRef<IPlaybackAudioRouting> routing = audio ? audio->GetPlaybackRouting() : TRef<IPlaybackAudioRouting>();
    if (routing)
        DeclarePlayerRoutingNodes(*routing, iConfig);
}

void TPlayoutModule::InitializePlayout()
{
    IInstanceData* instance = Instance();
    const TPlayoutConstructors& constructors = PlayoutConstructors();
    const TRef<TPlayoutEngine> engine =
        MakeInstanceObject<TPlayoutEngine>(instance, constructors.PlaybackControl, constructors.Cartwall, true);
    {
        std::lock_guard lock(fEngineLock);
        fEngine = engine;
    }
    SetListActive(LogInterfacesOf(instance).Get(), true);
    if (IRemoteController* controller = instance->GetRemoteController())
        controller->SetActive(true);
    // After the remotes: however long the event file takes, they answer.
    engine->LoadEventList();
    if (IActionCommandController* commands = instance->GetActionCommandController())
        commands->GetCommands()->SetActive(true);
    if (IDatabaseList* databases = instance->GetDatabases())
        databases->ConnectAllSync();
}

void TPlayoutModule::FinalizePlayout()
{
    IInstanceData* instance = Instance();
    SetListActive(LogInterfacesOf(instance).Get(), false);
    if (IRemoteController* controller = instance->GetRemoteController())
        controller->SetActive(false);
    if (IActionCommandController* commands = instance->GetActionCommandController())
        commands->GetCommands()->SetActive(false);
    SetListActive(instance->GetDatabases(), false);
    TRef<IPlayoutEngine> engine;
    {
        std::lock_guard lock(fEngineLock);
        engine = std::move(fEngine);
    }
    // The engine and what only it holds go here, outside the lock.
    engine.Reset();
    if (ISystemLog* log = instance->GetSystemLog())
        log->Log(lcStatus, Translated("Playout stopped"));
}

TRef<IPlayoutEngine> TPlayoutModule::GetEngine() const
{
    std::lock_guard lock(fEngineLock);
    return fEngine;
}
