/*
 * Keeps a process-wide registry of loaded libraries and ties each plug-in's start and stop to it.
 * AcquireWADSPPlugin initialises the host when needed, loads the library and records its handle;
 * ReleaseWADSPPlugin frees it and shuts the host down after the last one. DoAttach acquires and
 * then starts, and both DoDetach and a failed start give the handle back. With the default host
 * Load returns 0, so DoAttach already ends in the exception from AcquireWADSPPlugin and Start is
 * not reached.
 */
#include "modules/BassAudio/DSP/BassWADSPPlugin.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/BassErrors.h"

#include <QCoreApplication>

#include <mutex>
#include <vector>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QString CannotRun()
{
    return Tr("Winamp DSP plug-ins cannot run on this system.");
}

// Path is the lower-case form and serves only for comparison; the host is given the name as the
// caller wrote it.
struct TRegistryEntry
{
    QString Path;
    quint32 Handle = 0;
};

// Every member is read and written under Lock. Initialized is true from a successful Init until
// the matching Free.
struct TRegistry
{
    std::mutex Lock;
    std::vector<TRegistryEntry> Entries;
    TWADSPHost Host = DefaultWADSPHost();
    bool Initialized = false;
};

TRegistry& Registry()
{
    // Built on first use, which C++ makes thread-safe, so it does not depend on the order in which
    // other static objects are constructed.
    static TRegistry registry;
    return registry;
}

} // namespace

TWADSPHost DefaultWADSPHost()
{
    TWADSPHost host;
    host.Init = [] { return true; };
    host.Load = [](const QString&, QString& oError) -> quint32 {
        oError = CannotRun();
        return 0;
    };
    host.FreeDSP = [](quint32) { return true; };
    host.Free = [] {};
    host.Start = [](quint32, qint32, QString& oError) {
        oError = CannotRun();
        return false;
    };
    return host;
}

void SetWADSPHost(const TWADSPHost& iHost)
{
    TRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.Lock);
    // Only the functions change. Entries and Initialized stay, so a library loaded through the old
    // host is later freed through the new one.
    registry.Host = iHost;
}

quint32 AcquireWADSPPlugin(const QString& iFilename)
{
    TRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.Lock);
    const QString path = iFilename.toLower();
    // Checked before the host is touched, so a refusal changes nothing. "C:\DSP\A.dll" and
    // "c:\dsp\a.dll" count as the same library.
    for (const TRegistryEntry& entry : registry.Entries)
        if (entry.Path == path)
            throw EMessage(Tr("Plugin is already in use."));
    const bool wasEmpty = registry.Entries.empty();
    if (wasEmpty && !registry.Initialized) {
        if (!registry.Host.Init())
            throw EBassAudio(QStringLiteral("BASS_WADSP_Init: %1").arg(BassErrorToText(aleInit)));
        registry.Initialized = true;
    }
    QString error;
    const quint32 handle = registry.Host.Load(iFilename, error);
    // Nothing is recorded yet, so only the host may need undoing; it stays up while other
    // libraries are loaded.
    if (handle == 0) {
        // The host started for this load alone goes again.
        if (wasEmpty) {
            registry.Host.Free();
            registry.Initialized = false;
        }
        throw EBassAudio(QStringLiteral("BASS_WADSP_Load: %1").arg(error));
    }
    registry.Entries.push_back({path, handle});
    return handle;
}

void ReleaseWADSPPlugin(quint32 iHandle)
{
    TRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.Lock);
    auto found = registry.Entries.end();
    // Handle 0 matches no entry, so releasing it raises the same exception as an unknown handle.
    for (auto it = registry.Entries.begin(); it != registry.Entries.end(); ++it)
        if (it->Handle == iHandle && iHandle != 0)
            found = it;
    if (found == registry.Entries.end())
        throw EMessage(QStringLiteral("ReleaseWADSPPlugin: Invalid handle"));
    // The entry goes only after the host has freed the library; if the host refuses, the path
    // still counts as in use.
    if (!registry.Host.FreeDSP(iHandle))
        throw EBassAudio(QStringLiteral("BASS_WADSP_FreeDSP: %1").arg(BassErrorToText(aleHandle)));
    registry.Entries.erase(found);
    if (registry.Entries.empty() && registry.Initialized) {
        registry.Host.Free();
        registry.Initialized = false;
    }
}

int WADSPPluginCount()
{
    TRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.Lock);
    return int(registry.Entries.size());
}

bool IsWADSPHostInitialized()
{
    TRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.Lock);
    return registry.Initialized;
}

KV_DEFINE_CLASS(TBassWADSPPlugin, [](TClassInfoBuilder<TBassWADSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IBassWADSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("WinampDSP")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Winamp DSP Plugin")));
    b.Field("fFilename", &TBassWADSPPlugin::fFilename, PersistentStringAttribute(QStringLiteral("Filename"), QString()));
})

TBassWADSPPlugin::TBassWADSPPlugin(IInstanceData* iInstance)
    : TBaseBassDSPPlugin(iInstance)
{
}

TBassWADSPPlugin::~TBassWADSPPlugin() = default;

TDSPPluginCapabilities TBassWADSPPlugin::GetCapabilities() const
{
    return {pcHandleStream};
}

QString TBassWADSPPlugin::GetFilename() const
{
    return LockedRead(fFilename);
}

void TBassWADSPPlugin::SetFilename(const QString& iValue)
{
    LockedWrite(fFilename, iValue);
}

quint32 TBassWADSPPlugin::GetHandle() const
{
    return LockedRead(fHandle);
}

void TBassWADSPPlugin::DoAttach()
{
    TBaseBassDSPPlugin::DoAttach();
    // If this throws, fHandle is not assigned, so there is no handle to give back.
    fHandle = AcquireWADSPPlugin(fFilename);
    TWADSPHost host;
    {
        // The host is copied so that Start runs without the lock. ReleaseWADSPPlugin below takes
        // the same mutex, which is not recursive, so holding it until then would lock it twice on
        // one thread.
        TRegistry& registry = Registry();
        const std::lock_guard<std::mutex> lock(registry.Lock);
        host = registry.Host;
    }
    QString error;
    if (!host.Start(fHandle, fModule, error)) {
        // A failed start runs no DoDetach: the library goes here.
        const quint32 handle = fHandle;
        fHandle = 0;
        ReleaseWADSPPlugin(handle);
        throw EBassAudio(QStringLiteral("BASS_WADSP_Start: %1").arg(error));
    }
}

void TBassWADSPPlugin::DoDetach()
{
    // The handle is cleared before the release, so a repeated detach, or one after a release that
    // threw, does not release it again.
    if (fHandle != 0) {
        const quint32 handle = fHandle;
        fHandle = 0;
        ReleaseWADSPPlugin(handle);
    }
    TBaseBassDSPPlugin::DoDetach();
}

QString TBassWADSPPlugin::GetDefaultCaption() const
{
    // Paths chosen on Windows keep their backslashes.
    const qsizetype slash = qMax(fFilename.lastIndexOf(u'/'), fFilename.lastIndexOf(u'\\'));
    // Without a separator slash is -1 and the whole name is kept. For "C:\DSP\a.dll" it is 6, so
    // the text from index 7, "a.dll", is shown.
    return QStringLiteral("%1 (%2)").arg(Tr("Winamp DSP Plugin"), fFilename.mid(slash + 1));
}
