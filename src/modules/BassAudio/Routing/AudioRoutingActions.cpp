/*
 * Implements the actions that give an audio routing node another device while the program runs.
 * The base class holds the node ID, the device ID and the save flag, and does all the work of
 * captions and execution. The playback and record classes only supply the routing, the device list
 * and the configuration section to work on. Executing changes the live routing first and then, if
 * asked to, the configuration.
 */
#include "modules/BassAudio/Routing/AudioRoutingActions.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TBaseAudioRoutingAction, [](TClassInfoBuilder<TBaseAudioRoutingAction>& b) {
    b.Implements<IBaseAudioRoutingAction>();
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Audio Routing")));
    // The quoted names are the keys the fields are persisted under, so renaming one cuts off the
    // values already saved.
    b.Field("fNodeID", &TBaseAudioRoutingAction::fNodeID, PersistentStringAttribute(QStringLiteral("NodeID"), QString()));
    b.Field("fDeviceID", &TBaseAudioRoutingAction::fDeviceID,
            PersistentStringAttribute(QStringLiteral("DeviceID"), QString()));
    b.Field("fSaveToConfig", &TBaseAudioRoutingAction::fSaveToConfig,
            PersistentBooleanAttribute(QStringLiteral("SaveToConfig"), false));
})

KV_DEFINE_CLASS(TPlaybackAudioRoutingAction, [](TClassInfoBuilder<TPlaybackAudioRoutingAction>& b) {
    b.Implements<IPlaybackAudioRoutingAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SetPlaybackRouting")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Set playback audio routing")));
})

KV_DEFINE_CLASS(TRecordAudioRoutingAction, [](TClassInfoBuilder<TRecordAudioRoutingAction>& b) {
    b.Implements<IRecordAudioRoutingAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SetRecordRouting")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Set recording audio routing")));
})

TBaseAudioRoutingAction::TBaseAudioRoutingAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TBaseAudioRoutingAction::~TBaseAudioRoutingAction() = default;

QString TBaseAudioRoutingAction::GetCaption() const
{
    const QString nodeID = GetNodeID();
    if (nodeID.isEmpty())
        return TBaseAction::GetCaption();
    const QString deviceID = GetDeviceID();
    // Both texts start as the raw IDs and are replaced only by successful lookups, so an exception
    // halfway keeps what was found until then.
    QString node = nodeID;
    QString device = deviceID.isEmpty() ? Tr("(Default)") : deviceID;
    // A caption is shown also where the audio engine is not running.
    try {
        TAudioRoutingNode found;
        // Node paths separate their levels with backslashes: "Main\Regions\Studio" is shown as
        // "Main → Regions → Studio".
        if (const TRef<IAudioRouting> routing = GetRouting(); routing && routing->TryGetNode(nodeID, found))
            node = found.ReadablePath.replace(u'\\', QStringLiteral(" → "));
        TRef<IAudioDevice> audioDevice;
        if (const TRef<IAudioDeviceList> devices = GetDevices();
            !deviceID.isEmpty() && devices && devices->TryFindByID(deviceID, audioDevice))
            device = audioDevice->GetDisplayName();
    } catch (const Exception&) {
    }
    return QStringLiteral("%1 (%2: %3)").arg(TBaseAction::GetCaption(), node, device);
}

QString TBaseAudioRoutingAction::GetNodeID() const
{
    // The properties are read and written under the object's lock, so they can be changed while
    // the action is in use on another thread.
    return LockedRead(fNodeID);
}

void TBaseAudioRoutingAction::SetNodeID(const QString& iValue)
{
    LockedWrite(fNodeID, iValue);
}

QString TBaseAudioRoutingAction::GetDeviceID() const
{
    return LockedRead(fDeviceID);
}

void TBaseAudioRoutingAction::SetDeviceID(const QString& iValue)
{
    LockedWrite(fDeviceID, iValue);
}

bool TBaseAudioRoutingAction::GetSaveToConfig() const
{
    return LockedRead(fSaveToConfig);
}

void TBaseAudioRoutingAction::SetSaveToConfig(bool iValue)
{
    LockedWrite(fSaveToConfig, iValue);
}

void TBaseAudioRoutingAction::DoExecute(int /*iDefaultPlaylist*/, double /*iTimeOffset*/)
{
    // Both IDs are copied once, so the routing and the configuration receive the same pair even if
    // a setter runs in between.
    const QString nodeID = GetNodeID();
    const QString deviceID = GetDeviceID();
    const TRef<IAudioRouting> routing = GetRouting();
    TAudioRoutingNode node;
    // SetSingleAssignment accepts any ID, so the check has to happen here. It comes before the
    // first change, which leaves the routing and the configuration untouched on failure.
    if (!routing->TryGetNode(nodeID, node))
        throw EMessage(QStringLiteral("Unknown audio routing node ID: %1").arg(nodeID));
    routing->SetSingleAssignment(nodeID, deviceID);
    if (!GetSaveToConfig())
        return;
    IConfiguration* config = Instance()->GetConfig();
    const QString category = QStringLiteral("devices");
    // Mirrors the routing, where an empty device also removes the entry. Deleting the key stores
    // no device at all, rather than an empty value.
    if (deviceID.isEmpty())
        config->DeleteKey(category, GetConfigSection(), nodeID);
    else
        config->WriteString(category, GetConfigSection(), nodeID, deviceID);
}

TRef<IAudioRouting> TPlaybackAudioRoutingAction::GetRouting() const
{
    // The routing and the device list of a class must be of the same kind, since the caption looks
    // up the device ID of this routing in that list.
    return GetBassAudioModule(Instance())->GetPlaybackRouting();
}

TRef<IAudioDeviceList> TPlaybackAudioRoutingAction::GetDevices() const
{
    return GetBassAudioModule(Instance())->GetPlaybackDevices();
}

QString TPlaybackAudioRoutingAction::GetConfigSection() const
{
    // Part of the stored format: with another name, assignments saved earlier would no longer be
    // found under this section.
    return QStringLiteral("Playback");
}

TRef<IAudioRouting> TRecordAudioRoutingAction::GetRouting() const
{
    return GetBassAudioModule(Instance())->GetRecordRouting();
}

TRef<IAudioDeviceList> TRecordAudioRoutingAction::GetDevices() const
{
    return GetBassAudioModule(Instance())->GetRecordDevices();
}

QString TRecordAudioRoutingAction::GetConfigSection() const
{
    // The section is called "Recording", although the class and its routing say "Record".
    return QStringLiteral("Recording");
}
