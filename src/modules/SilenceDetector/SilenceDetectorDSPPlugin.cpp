/*
 * Runs one action list when a stream falls silent and another when sound returns. Attaching
 * installs a watch effect built from the current settings; PollEffect collects the transitions it
 * has recorded and posts each one to the plug-in itself, and DoProcessMessage starts the matching
 * list. Both lists share the plug-in's object lock, so they must be given the new one when that
 * lock is replaced.
 */
#include "modules/SilenceDetector/SilenceDetectorDSPPlugin.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/DSP/DSPEffects.h"
#include "modules/SilenceDetector/SilenceDetectorModule.h"

// The defaults -20 and 10.0 repeat the member initialisers in the header, so a change to one
// belongs in both places. The lists have no default here; the constructor creates them.
KV_DEFINE_CLASS(TSilenceDetectorDSPPlugin, [](TClassInfoBuilder<TSilenceDetectorDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, ISilenceDetectorDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SilenceDetector")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Silence Detector")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Field("fThreshold", &TSilenceDetectorDSPPlugin::fThreshold,
            PersistentIntegerAttribute(QStringLiteral("Threshold"), -20));
    b.Field("fDuration", &TSilenceDetectorDSPPlugin::fDuration,
            PersistentTimeValueAttribute(QStringLiteral("Duration"), 10.0));
    b.Field("fSilenceActions", &TSilenceDetectorDSPPlugin::fSilenceActions,
            PersistentSerializableAttribute(QStringLiteral("SilenceActions")));
    b.Field("fRecoveryActions", &TSilenceDetectorDSPPlugin::fRecoveryActions,
            PersistentSerializableAttribute(QStringLiteral("RecoveryActions")));
})

TSilenceDetectorDSPPlugin::TSilenceDetectorDSPPlugin(IInstanceData* iInstance)
    : TBaseBassDSPPlugin(iInstance)
{
    // Without a factory both lists stay null and the check below throws, which is why
    // DoProcessMessage can use them untested.
    if (IFactory* factory = iInstance->GetFactory()) {
        fSilenceActions = factory->CreateActionList();
        fRecoveryActions = factory->CreateActionList();
    }
    if (!fSilenceActions || !fRecoveryActions)
        throw EAssertionFailed(QStringLiteral("The silence detector needs the factory's action lists"));
    fSilenceActions->SetSharedLock(ObjectLock().Get());
    fRecoveryActions->SetSharedLock(ObjectLock().Get());
}

TSilenceDetectorDSPPlugin::~TSilenceDetectorDSPPlugin() = default;

// The base call comes first so that ObjectLock() already yields the new lock when the lists
// receive it.
void TSilenceDetectorDSPPlugin::SetMutex(TRef<IMutex> iMutex)
{
    TBaseBassDSPPlugin::SetMutex(iMutex);
    if (fSilenceActions)
        fSilenceActions->SetSharedLock(ObjectLock().Get());
    if (fRecoveryActions)
        fRecoveryActions->SetSharedLock(ObjectLock().Get());
}

TDSPPluginCapabilities TSilenceDetectorDSPPlugin::GetCapabilities() const
{
    return {pcHandleStream};
}

qint32 TSilenceDetectorDSPPlugin::GetThreshold() const
{
    return LockedRead(fThreshold);
}

void TSilenceDetectorDSPPlugin::SetThreshold(qint32 iValue)
{
    LockedWrite(fThreshold, iValue);
}

double TSilenceDetectorDSPPlugin::GetDuration() const
{
    return LockedRead(fDuration);
}

void TSilenceDetectorDSPPlugin::SetDuration(double iValue)
{
    LockedWrite(fDuration, iValue);
}

// Hands out the plug-in's own list, not a copy, so a caller's edits change what the next alarm
// runs. The configuration form clones it for that reason.
TRef<IActionList> TSilenceDetectorDSPPlugin::GetSilenceActions() const
{
    return fSilenceActions;
}

TRef<IActionList> TSilenceDetectorDSPPlugin::GetRecoveryActions() const
{
    return fRecoveryActions;
}

void TSilenceDetectorDSPPlugin::DoAttach()
{
    TBaseBassDSPPlugin::DoAttach();
    const IModuleList* modules = Instance()->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    // Called only for the exception it raises when the module is absent; the result is dropped.
    // Standing before SetEffect, it leaves no effect installed on failure.
    modules->Find<ISilenceDetectorModule>(true);
    SetEffect(std::make_unique<TSilenceWatchEffect>(WorkerRate(), WorkerChannels(), float(fThreshold), fDuration,
                                                    WorkerPosition()));
}

void TSilenceDetectorDSPPlugin::DoDetach()
{
    RemoveEffect();
    TBaseBassDSPPlugin::DoDetach();
}

void TSilenceDetectorDSPPlugin::PollEffect(TDSPEffect* iEffect)
{
    // The only effect this plug-in ever sets.
    auto* watch = static_cast<TSilenceWatchEffect*>(iEffect);
    if (!watch)
        return;
    // True stands for the start of silence, false for recovery. Posting in the order taken keeps
    // an alarm ahead of the recovery that ended it.
    for (const bool alarm : watch->TakeEvents()) {
        Instance()->GetMessageDispatcher()->PostMessage(GetMessageHandle(), GetObjectID(),
                                                        alarm ? MSG_SILENCE_ALARM : MSG_SILENCE_OK, {QVariant(0)},
                                                        nullptr);
    }
}

void TSilenceDetectorDSPPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseBassDSPPlugin::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_SILENCE_ALARM)
        fSilenceActions->ExecuteAsync(0, 0.0);
    else if (iMessage.MessageType == MSG_SILENCE_OK)
        fRecoveryActions->ExecuteAsync(0, 0.0);
}
