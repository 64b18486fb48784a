/*
 * Loads an external audio processing library from the application's plugins folder and runs it as
 * a DSP effect. The library is loaded once per process and its entry points are shared; each
 * plug-in creates its own library handle, plus an editor on request. DoAttach applies the preset
 * and installs TStereoToolEffect, which borrows the handle, so the effect has to be gone before
 * BeforeDestroy deletes it. In multiplex mode the library's output passes through a ring queue,
 * because its amount need not match the block.
 */
#include "modules/BassAudio/DSP/StereoToolDSPPlugin.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/DSP/DSPEffects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// control side
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cDefaultLibraries = QStringLiteral("libStereoTool_32.so/generic_stereo_tool.so");
// The output area handed to the library for multiplex samples.
constexpr size_t cTempFMBytes = 0x100000;
// Room of the multiplex queue beyond its start-up cushion.
constexpr size_t cFMQueueRoom = 4 * cTempFMBytes;

// Guards gEntryPoints and gLoaded. The table is not written again once gLoaded is set, so pointers
// to it can be used without the lock.
std::mutex gLibraryLock;
TStereoToolEntryPoints gEntryPoints;
bool gLoaded = false;

// Plain file names only: a name with a folder, a parent step or a Windows
// library is never opened.
// control side
QStringList LibraryFiles(IInstanceData* iInstance)
{
    // The built-in names apply without a configuration and also serve as the default of the
    // setting.
    QString names = cDefaultLibraries;
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr)
        names = config->ReadString(QStringLiteral("bass"), QStringLiteral("StereoTool"), QStringLiteral("Libraries"),
                                   cDefaultLibraries);
    QStringList result;
    // The slash separates names, so no part can contain one: "a.so/../b.dll" yields just "a.so".
    for (const QString& part : names.split(u'/', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty() || name.contains(u'\\') || name == QLatin1String("..") || name == QLatin1String(".") ||
            name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
            continue;
        result.append(name);
    }
    return result;
}

// control side
template <class T>
void Resolve(void* iModule, const char* iName, T& oEntry)
{
    // A symbol the library lacks becomes null, which is why the code below tests an entry before
    // calling it.
    oEntry = reinterpret_cast<T>(dlsym(iModule, iName));
}

// The library's processing on the worker's block.
class TStereoToolEffect final : public TDSPEffect
{
public:
    // control side
    TStereoToolEffect(int iRate, int iChannels, const TStereoToolEntryPoints& iLibrary, void* iHandle, bool iFM,
                      size_t iCushionBytes)
        : TDSPEffect(iRate, iChannels, 0)
        , fLibrary(iLibrary)
        , fHandle(iHandle)
        , fFM(iFM)
        , fTemp(iFM ? cTempFMBytes / sizeof(float) : 0)
        , fQueue(iFM ? iCushionBytes + cFMQueueRoom : 0)
        , fQueued(iFM ? iCushionBytes : 0)
    {
        // The cushion: zero bytes, already in the queue.
    }

    // render path
    void Process(float* ioSamples, uint32_t iFrames) noexcept override
    {
        // The block is processed in place, with interleaved samples and the worker's own channel
        // count.
        const qint32 channels = qint32(fChannels);
        if (!fFM) {
            fLibrary.Process(fHandle, ioSamples, qint32(iFrames), channels, qint32(fRate));
            return;
        }
        // ProcessFM reports through these two: whether it delivered multiplex output, and how many
        // samples of it.
        qint32 out = 0;
        qint32 count = qint32(iFrames);
        fLibrary.ProcessFM(fHandle, ioSamples, fTemp.data(), qint32(iFrames), channels, qint32(fRate), &out, &count);
        // Without multiplex output the queue is left alone and the block goes on as the call left
        // it.
        if (out != 1)
            return;
        // The count is in floats and is capped at the 262144 that fTemp holds, so a larger report
        // can't read past its end.
        if (count > 0)
            Push(reinterpret_cast<const quint8*>(fTemp.data()),
                 std::min(size_t(count), fTemp.size()) * sizeof(float));
        const size_t blockBytes = size_t(iFrames) * size_t(channels) * sizeof(float);
        auto* block = reinterpret_cast<quint8*>(ioSamples);
        // Cleared first, so whatever the queue can't fill is silence.
        std::memset(block, 0, blockBytes);
        if (fQueued == 0)
            return;
        // On a shortage the queued bytes go to the end of the block: with 3840 bytes wanted and
        // 1000 queued, 2840 zero bytes come first.
        const size_t take = std::min(fQueued, blockBytes);
        Pop(block + blockBytes - take, take);
    }

private:
    // What does not fit is dropped: the queue never grows on the render path.
    // render path
    void Push(const quint8* iData, size_t iBytes) noexcept
    {
        const size_t capacity = fQueue.size();
        // Limits the copy to the free room, so unread bytes are never overwritten; the newest data
        // is what gets lost.
        iBytes = std::min(iBytes, capacity - fQueued);
        // The write position is derived from fRead and fQueued. The capacity can't be zero here,
        // as the queue has its fixed room whenever fFM is set.
        size_t write = (fRead + fQueued) % capacity;
        for (size_t done = 0; done < iBytes;) {
            // Copies up to the physical end and then goes on at 0: with capacity 100 and write at
            // 90, 30 bytes go as 10 and 20.
            const size_t part = std::min(iBytes - done, capacity - write);
            std::memcpy(fQueue.data() + write, iData + done, part);
            done += part;
            write = (write + part) % capacity;
        }
        fQueued += iBytes;
    }

    // render path
    void Pop(quint8* oData, size_t iBytes) noexcept
    {
        // The caller asks for no more than fQueued; a larger request would wrap the unsigned count
        // below zero.
        const size_t capacity = fQueue.size();
        for (size_t done = 0; done < iBytes;) {
            const size_t part = std::min(iBytes - done, capacity - fRead);
            std::memcpy(oData + done, fQueue.data() + fRead, part);
            done += part;
            fRead = (fRead + part) % capacity;
        }
        fQueued -= iBytes;
    }

    const TStereoToolEntryPoints fLibrary;
    // Borrowed from the plug-in, which deletes it after processing has stopped.
    void* const fHandle;
    const bool fFM;
    // This buffer and the queue get their full size in the constructor, since Process must not
    // allocate.
    std::vector<float> fTemp;
    std::vector<quint8> fQueue;
    // fRead is the oldest byte and fQueued the number waiting. A cushion of 38400 bytes at 48000
    // Hz stereo float delays the output by 100 ms.
    size_t fRead = 0;
    size_t fQueued = 0;
};

} // namespace

// control side
QString StereoToolLibraryNames(IInstanceData* iInstance)
{
    return LibraryFiles(iInstance).join(u'/');
}

// control side
bool IsStereoToolLibraryLoaded()
{
    const std::lock_guard<std::mutex> lock(gLibraryLock);
    return gLoaded;
}

// control side
const TStereoToolEntryPoints* LoadStereoToolLibrary(IInstanceData* iInstance)
{
    // Held for the whole search, so two plug-ins made at once can't both load a library and fill
    // the table.
    const std::lock_guard<std::mutex> lock(gLibraryLock);
    if (gLoaded)
        return &gEntryPoints;
    const QString folder = QCoreApplication::applicationDirPath();
    // Without an absolute folder the search would depend on the current directory.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return nullptr;
    for (const QString& name : LibraryFiles(iInstance)) {
        const QString path = QDir(folder).filePath(QStringLiteral("plugins/") + name);
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        // A full path keeps dlopen from searching the system's library folders. RTLD_NOW binds all
        // functions here, so a library with unresolved ones fails now and not in the middle of
        // processing; RTLD_LOCAL keeps its symbols from other libraries.
        void* module = dlopen(QFile::encodeName(info.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            continue;
        TStereoToolEntryPoints& e = gEntryPoints;
        Resolve(module, "stereoTool_Create", e.Create);
        Resolve(module, "stereoTool_Delete", e.Delete);
        Resolve(module, "stereoTool_Process", e.Process);
        Resolve(module, "stereoTool_ProcessFM", e.ProcessFM);
        Resolve(module, "stereoTool_LoadPreset", e.LoadPreset);
        Resolve(module, "stereoTool_SetBuiltInPreset", e.SetBuiltInPreset);
        Resolve(module, "stereoTool_GetBuiltInPresetName", e.GetBuiltInPresetName);
        Resolve(module, "stereoTool_GUI_Create", e.GUICreate);
        Resolve(module, "stereoTool_GUI_Show", e.GUIShow);
        Resolve(module, "stereoTool_GUI_SetSize", e.GUISetSize);
        Resolve(module, "stereoTool_GUI_Hide", e.GUIHide);
        Resolve(module, "stereoTool_GUI_Delete", e.GUIDelete);
        // Never unloaded: instances and editors of it may live to the end.
        gLoaded = true;
        return &gEntryPoints;
    }
    // A failure is not remembered: the next plug-in searches again, so a library added meanwhile
    // is found.
    return nullptr;
}

// control side
KV_DEFINE_CLASS(TStereoToolDSPPlugin, [](TClassInfoBuilder<TStereoToolDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IStereoToolDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("StereoTool")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stereo Tool")));
    // The settings below are kept under the given names; by default no preset is loaded and
    // multiplex processing is off.
    b.Field("fLoadPreset", &TStereoToolDSPPlugin::fLoadPreset,
            PersistentOnOffAttribute(QStringLiteral("LoadPreset"), false));
    b.Field("fPresetFilename", &TStereoToolDSPPlugin::fPresetFilename,
            PersistentStringAttribute(QStringLiteral("PresetFilename"), QString()));
    b.Field("fPresetFileSettings", &TStereoToolDSPPlugin::fPresetFileSettings,
            PersistentEnumAttribute(QStringLiteral("PresetFileSettings"), QStringLiteral("Audio")));
    b.Field("fBuiltInPreset", &TStereoToolDSPPlugin::fBuiltInPreset,
            PersistentIntegerAttribute(QStringLiteral("BuiltInPreset"), 0));
    b.Field("fProcessFM", &TStereoToolDSPPlugin::fProcessFM, PersistentOnOffAttribute(QStringLiteral("ProcessFM"), false));
    b.Field("fProcessFMBufferSize", &TStereoToolDSPPlugin::fProcessFMBufferSize,
            PersistentIntegerAttribute(QStringLiteral("ProcessFMBufferSize"), 0));
})

// control side
TStereoToolDSPPlugin::TStereoToolDSPPlugin(IInstanceData* iInstance)
    : TBaseBassDSPPlugin(iInstance)
{
    // A missing library does not stop construction: fHandle stays null and the methods below then
    // skip the library's work.
    fLibrary = LoadStereoToolLibrary(iInstance);
    if (fLibrary && fLibrary->Create)
        fHandle = fLibrary->Create();
    if (!fHandle) {
        if (ISystemLog* log = iInstance->GetSystemLog())
            log->Log(lcWarning, Tr("Error loading %1").arg(StereoToolLibraryNames(iInstance)));
    }
    fFirstAttach = true;
}

TStereoToolDSPPlugin::~TStereoToolDSPPlugin() = default;

// control side
void TStereoToolDSPPlugin::BeforeDestroy()
{
    // Processing stops first; the library's objects go after it.
    TBaseBassDSPPlugin::BeforeDestroy();
    // The editor was made from the handle, so it goes first. A set fGUI or fHandle implies that
    // fLibrary is set.
    if (fGUI && fLibrary->GUIDelete)
        fLibrary->GUIDelete(fGUI);
    fGUI = nullptr;
    if (fHandle && fLibrary->Delete)
        fLibrary->Delete(fHandle);
    fHandle = nullptr;
}

// control side
TDSPPluginCapabilities TStereoToolDSPPlugin::GetCapabilities() const
{
    return {pcHandleStream};
}

// control side
void* TStereoToolDSPPlugin::GetGUI()
{
    // Stays null when there is no handle or the library offers no editor.
    void* result = nullptr;
    // control side
    RunInUpdate([&] {
        if (!fHandle)
            return;
        // Made at the first request and kept, so later calls return the same editor.
        if (!fGUI && fLibrary->GUICreate)
            fGUI = fLibrary->GUICreate(fHandle);
        result = fGUI;
    });
    return result;
}

// control side
QList<QPair<QString, int>> TStereoToolDSPPlugin::GetBuiltInPresets() const
{
    QList<QPair<QString, int>> result;
    if (!fHandle || !fLibrary->GetBuiltInPresetName)
        return result;
    // The library's own count is unknown: a bound keeps a faulty one from looping.
    for (qint32 index = 0; index < 10000; ++index) {
        // Set afresh for each preset, so nothing is carried over from the one before.
        qint32 indent = 0;
        quint8 flag = 0;
        char name[1024] = {};
        if (!fLibrary->GetBuiltInPresetName(fHandle, index, &indent, &flag, name))
            break;
        // Ends the text even if the library filled all 1024 bytes.
        name[sizeof(name) - 1] = 0;
        result.append({QString::fromLocal8Bit(name), indent});
    }
    return result;
}

// control side
void TStereoToolDSPPlugin::DoAttach()
{
    TBaseBassDSPPlugin::DoAttach();
    // The handle outlives a detach, so loading once is enough; a repeat would overwrite what was
    // changed in it since.
    if (fHandle && fLoadPreset && fFirstAttach) {
        bool loaded = true;
        // A file name takes precedence; the built-in number counts only when the name is empty.
        if (!fPresetFilename.isEmpty()) {
            const qint32 code = 10384 + qint32(fPresetFileSettings);
            loaded = fLibrary->LoadPreset &&
                     fLibrary->LoadPreset(fHandle, fPresetFilename.toLocal8Bit().constData(), code) != 0;
        } else if (fLibrary->SetBuiltInPreset) {
            loaded = fLibrary->SetBuiltInPreset(fHandle, fBuiltInPreset) != 0;
        }
        // A failed preset is only logged, and processing still starts.
        if (!loaded) {
            if (ISystemLog* log = Instance()->GetSystemLog())
                log->Log(lcWarning, Tr("Error loading Stereo Tool preset, returned false."));
        }
    }
    AlSetConfig(alcFloatDsp, 1);
    // Each mode needs its own entry point; without it no effect is installed.
    if (fHandle && (fProcessFM ? fLibrary->ProcessFM != nullptr : fLibrary->Process != nullptr)) {
        // A negative size becomes 0 and a large one is capped, which bounds both the added delay
        // and the queue's memory.
        const size_t cushion = size_t(qBound(0, fProcessFMBufferSize, cMaxFMBufferSize));
        // The effect copies mode and cushion, so it keeps them until a new one is made at the next
        // attach.
        SetEffect(std::make_unique<TStereoToolEffect>(WorkerRate(), WorkerChannels(), *fLibrary, fHandle, fProcessFM,
                                                      cushion));
    }
    // Cleared even after a failed preset, so the load is not tried again at later attaches.
    fFirstAttach = false;
}

// control side
void TStereoToolDSPPlugin::DoDetach()
{
    // The queue goes with the effect.
    RemoveEffect();
    // Comes after the effect is removed, the reverse of the order in DoAttach.
    TBaseBassDSPPlugin::DoDetach();
}
