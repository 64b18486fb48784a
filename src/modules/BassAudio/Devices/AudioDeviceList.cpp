/*
 * Keeps the logical devices of one direction in an ordered list with two hashes beside it, by ID
 * and by display name, and answers lookups from these inside RunInRead or RunInUpdate. Add and
 * DeleteByDeviceClass change list and hashes in one update and finish with DevicesChanged, which
 * picks the default device anew, empties the lookup cache and advances the generation. The history
 * is read once in the constructor; Lookup uses it to match an ID that is no longer listed, and
 * SaveHistory writes names to the configuration for a list created later.
 */
#include "AudioDeviceList.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

namespace {

const QString cHistoryCategory = QStringLiteral("devicehistory");

} // namespace

// Lookup and SaveHistory both pass IDs through here, so the key read is the key written: "a=b" is
// stored and looked for as "a_b".
QString EscapeHistoryKey(const QString& iID)
{
    QString key = iID;
    return key.replace(QLatin1Char('='), QLatin1Char('_'));
}

// ---- TAudioDeviceList ----

KV_DEFINE_CLASS(TAudioDeviceList, [](TClassInfoBuilder<TAudioDeviceList>&) {})

TAudioDeviceList::TAudioDeviceList(IInstanceData* iInstance, TAudioDeviceType iType)
    : TUpdateObject(iInstance), fDeviceType(iType), fHistory(MakeRef<TStringsAdapter>())
{
    // Without a configuration or a stored section the history stays empty, and Lookup can then
    // match by exact ID only.
    if (IConfiguration* config = iInstance->GetConfig()) {
        if (const TRef<IConfigValues> values = config->ReadSectionValues(cHistoryCategory, DeviceTypeKey()))
            fHistory->Assign(values.Get());
    }
}

TAudioDeviceList::~TAudioDeviceList() = default;

// The constructor reads and SaveHistory writes under this one section name, so changing it cuts a
// list off from names already saved.
QString TAudioDeviceList::DeviceTypeKey() const
{
    return fDeviceType == adtPlayback ? QStringLiteral("Playback") : QStringLiteral("Recording");
}

int TAudioDeviceList::GetCount() const
{
    return RunInRead([&] { return int(fDevices.size()); });
}

int TAudioDeviceList::IndexOfID(const QString& iID) const
{
    return RunInRead([&] {
        for (int i = 0; i < fDevices.size(); ++i) {
            if (fDevices[i]->GetID() == iID)
                return i;
        }
        return -1;
    });
}

// oDevice is left as it was when the ID is absent; FindByID relies on this and passes in a null
// reference.
bool TAudioDeviceList::TryFindByID(const QString& iID, TRef<IAudioDevice>& oDevice) const
{
    return RunInRead([&] {
        const auto it = fIDMap.constFind(iID);
        if (it == fIDMap.cend())
            return false;
        oDevice = it.value();
        return true;
    });
}

bool TAudioDeviceList::TryFindByDisplayName(const QString& iDisplayName, TRef<IAudioDevice>& oDevice) const
{
    return RunInRead([&] {
        const auto it = fDisplayNameMap.constFind(iDisplayName);
        if (it == fDisplayNameMap.cend())
            return false;
        oDevice = it.value();
        return true;
    });
}

TRef<IAudioDevice> TAudioDeviceList::FindByID(const QString& iID) const
{
    TRef<IAudioDevice> device;
    TryFindByID(iID, device);
    return device;
}

TRef<IAudioDevice> TAudioDeviceList::FindByDisplayName(const QString& iDisplayName) const
{
    TRef<IAudioDevice> device;
    TryFindByDisplayName(iDisplayName, device);
    return device;
}

// Runs as an update although it only answers a question, because it fills fLookupCache.
TAudioDeviceLookupResult TAudioDeviceList::Lookup(const QString& iID)
{
    TAudioDeviceLookupResult result;
    RunInUpdate([&] {
        const auto cached = fLookupCache.constFind(iID);
        if (cached != fLookupCache.cend()) {
            result = cached.value();
            return;
        }
        // An exact ID wins over the history, so a listed device is never reported as fuzzy.
        if (const auto it = fIDMap.constFind(iID); it != fIDMap.cend()) {
            result = {true, false, iID, it.value()->GetDisplayName()};
        } else {
            // Say "A1" was saved as "Speakers" and is gone, while "B2" is now called "Speakers":
            // the result is found, fuzzy, device "B2". An empty saved name is not looked up, or it
            // could match a device that has an empty display name.
            const QString savedName = fHistory->GetValue(EscapeHistoryKey(iID));
            const auto named = savedName.isEmpty() ? fDisplayNameMap.cend() : fDisplayNameMap.constFind(savedName);
            if (named != fDisplayNameMap.cend())
                result = {true, true, named.value()->GetID(), named.value()->GetDisplayName()};
        }
        // A miss is cached too. That stays correct because DevicesChanged clears the cache
        // whenever a device is added.
        fLookupCache.insert(iID, result);
    });
    return result;
}

TRef<IAudioDevice> TAudioDeviceList::GetAudioDevice(int iIndex) const
{
    return RunInRead([&] {
        if (iIndex < 0 || iIndex >= fDevices.size())
            throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
        return fDevices[iIndex];
    });
}

// Compares object identity, not IDs. The counts are compared first, which keeps each index valid
// for both lists.
bool TAudioDeviceList::Equals(const IAudioDeviceList* iValue) const
{
    if (!iValue)
        return false;
    return RunInRead([&] {
        if (iValue->GetCount() != fDevices.size())
            return false;
        for (int i = 0; i < fDevices.size(); ++i) {
            if (iValue->GetAudioDevice(i).Get() != fDevices[i].Get())
                return false;
        }
        return true;
    });
}

int TAudioDeviceList::Add(IAudioDevice* iDevice)
{
    int index = -1;
    RunInUpdate([&] {
        const QString id = iDevice->GetID();
        // Checked before anything is added, so the list and its maps agree.
        if (fIDMap.contains(id))
            throw EListError(QStringLiteral("Duplicate device ID: %1").arg(id));
        // Taken before the append, so it is the new device's own index: 3 when three devices were
        // listed.
        index = int(fDevices.size());
        fDevices.append(TRef<IAudioDevice>(iDevice));
        if (id == QLatin1String("NOAUDIO"))
            fNoAudioDevice = TRef<IAudioDevice>(iDevice);
        fIDMap.insert(id, TRef<IAudioDevice>(iDevice));
        // Unlike IDs, display names may repeat; the insert replaces an earlier namesake's entry.
        fDisplayNameMap.insert(iDevice->GetDisplayName(), TRef<IAudioDevice>(iDevice));
        DevicesChanged();
    });
    return index;
}

void TAudioDeviceList::DeleteByDeviceClass(const QString& iClass)
{
    RunInUpdate([&] {
        for (qsizetype i = 0; i < fDevices.size();) {
            // A reference of its own keeps the device alive until it has left both maps and the
            // list.
            const TRef<IAudioDevice> device = fDevices[i];
            if (device->GetDeviceClass() != iClass) {
                ++i;
                continue;
            }
            fIDMap.remove(device->GetID());
            // Only the map entry that points at this very device: a namesake stays.
            const auto named = fDisplayNameMap.constFind(device->GetDisplayName());
            if (named != fDisplayNameMap.cend() && named.value().Get() == device.Get())
                fDisplayNameMap.remove(device->GetDisplayName());
            // The index does not advance here, since the next device moves into this place.
            fDevices.removeAt(i);
        }
        if (iClass == QLatin1String("NOAUDIO"))
            fNoAudioDevice = nullptr;
        DevicesChanged();
    });
}

// Must run inside the update that changed the devices, so that no reader sees a new list with an
// old default.
void TAudioDeviceList::DevicesChanged()
{
    fLookupCache.clear();
    ++fGeneration;
    // The no-audio device is only the fallback: a list of no-audio, X, Y gives X, and a list with
    // no-audio alone gives that. With nothing listed the default is null.
    fDefaultDevice = fNoAudioDevice;
    for (const TRef<IAudioDevice>& device : fDevices) {
        if (device.Get() != fNoAudioDevice.Get()) {
            fDefaultDevice = device;
            break;
        }
    }
    MarkChanged(1);
}

TRef<IAudioDevice> TAudioDeviceList::GetDefaultDevice() const
{
    return LockedRead(fDefaultDevice);
}

TRef<IAudioDevice> TAudioDeviceList::GetNoAudioDevice() const
{
    return LockedRead(fNoAudioDevice);
}

TRef<IStrings> TAudioDeviceList::GetHistory() const
{
    // Callers get a clone, so their edits cannot change what Lookup matches.
    return RunInRead([&] { return fHistory->Clone(); });
}

// Writes an entry for each device listed now and deletes none, so names of vanished devices stay
// stored. It has to run before the devices are removed, or there is nothing to write. fHistory
// itself is not updated.
void TAudioDeviceList::SaveHistory()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    RunInRead([&] {
        for (const TRef<IAudioDevice>& device : fDevices)
            config->WriteString(cHistoryCategory, DeviceTypeKey(), EscapeHistoryKey(device->GetID()),
                                device->GetDisplayName());
    });
}

quint64 TAudioDeviceList::GetGeneration() const
{
    return LockedRead(fGeneration);
}

// ---- TPlaybackDeviceList ----

KV_DEFINE_CLASS(TPlaybackDeviceList, [](TClassInfoBuilder<TPlaybackDeviceList>&) {})

TPlaybackDeviceList::TPlaybackDeviceList(IInstanceData* iInstance) : TAudioDeviceList(iInstance, adtPlayback) {}

// An index out of range raises in GetAudioDevice.
TRef<IPlaybackDevice> TPlaybackDeviceList::GetItem(int iIndex) const
{
    return Query<IPlaybackDevice>(GetAudioDevice(iIndex));
}

TRef<IPlaybackDevice> TPlaybackDeviceList::GetNoAudioPlaybackDevice() const
{
    return Query<IPlaybackDevice>(GetNoAudioDevice());
}

// ---- TRecordDeviceList ----

KV_DEFINE_CLASS(TRecordDeviceList, [](TClassInfoBuilder<TRecordDeviceList>&) {})

TRecordDeviceList::TRecordDeviceList(IInstanceData* iInstance) : TAudioDeviceList(iInstance, adtRecording) {}
