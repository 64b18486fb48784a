#pragma once

// The Stereo Tool plug-in: a live chain's audio passes through the outside
// Stereo Tool processing library, which does all the sound processing. The
// library is loaded once per process, only from the "plugins" folder beside
// the executable, by the file names of the setting "bass" / "StereoTool" /
// "Libraries" (plain file names separated by "/", tried in order; default
// "libStereoTool_32.so/generic_stereo_tool.so"); names with a folder and
// Windows libraries are never opened. Without the library the plug-in
// still attaches and the audio passes unprocessed.
//
// A preset (a settings file, or a built-in preset) is loaded only at the
// first attach after the object was made. In FM mode the library's
// multiplex output replaces the audio: its samples queue in a ring made
// when processing starts (primed with "ProcessFMBufferSize" zero bytes,
// 0 to 16 MiB; a negative size counts as 0), and each block carries what the
// queue holds at its end, silence before. The render path allocates
// nothing and takes no lock.

#include "modules/BassAudio/DSP/BaseBassDSPPlugin.h"
#include "modules/BassAudio/DSP/StereoToolTypes.h"

#include <QString>
#include <QStringList>

class IStereoToolDSPPlugin : public virtual IDSPPlugin
{
    KV_INTERFACE_ID("{EF9B8F91-49B7-4CA7-807D-60FF8B57EECC}")
public:
    // The library's processing instance; null without the library.
    virtual void* GetHandle() const = 0;
    // The library's editor, made on first use; null without the library.
    virtual void* GetGUI() = 0;

protected:
    ~IStereoToolDSPPlugin() override = default;
};

// The library's entry points; an entry point it does not export is null.
struct TStereoToolEntryPoints
{
    using TCreate = void* (*)();
    using TDelete = void (*)(void*);
    using TProcess = void (*)(void*, float*, qint32, qint32, qint32);
    using TProcessFM = void (*)(void*, float*, float*, qint32, qint32, qint32, qint32*, qint32*);
    using TLoadPreset = quint8 (*)(void*, const char*, qint32);
    using TSetBuiltInPreset = quint8 (*)(void*, qint32);
    using TGetBuiltInPresetName = quint8 (*)(void*, qint32, qint32*, quint8*, char*);
    using TGUICreate = void* (*)(void*);
    using TGUIShow = void (*)(void*, void*);
    using TGUISetSize = void (*)(void*, qint32, qint32);
    using TGUIHide = void (*)(void*);
    using TGUIDelete = void (*)(void*);

    TCreate Create = nullptr;
    TDelete Delete = nullptr;
    TProcess Process = nullptr;
    TProcessFM ProcessFM = nullptr;
    TLoadPreset LoadPreset = nullptr;
    TSetBuiltInPreset SetBuiltInPreset = nullptr;
    TGetBuiltInPresetName GetBuiltInPresetName = nullptr;
    TGUICreate GUICreate = nullptr;
    TGUIShow GUIShow = nullptr;
    TGUISetSize GUISetSize = nullptr;
    TGUIHide GUIHide = nullptr;
    TGUIDelete GUIDelete = nullptr;
};

// The file names tried, as the error text shows them ("a/b").
QString StereoToolLibraryNames(IInstanceData* iInstance);
// Loads the library once (thread-safe); null when none of the files loads.
// Later calls after a failure try again.
const TStereoToolEntryPoints* LoadStereoToolLibrary(IInstanceData* iInstance);
bool IsStereoToolLibraryLoaded();

class TStereoToolDSPPlugin : public TBaseBassDSPPlugin,
                             public virtual IStreamDSPPlugin,
                             public virtual IStereoToolDSPPlugin
{
    KV_CLASS(TStereoToolDSPPlugin, TBaseBassDSPPlugin)

public:
    explicit TStereoToolDSPPlugin(IInstanceData* iInstance);

    // pcHandleStream only.
    TDSPPluginCapabilities GetCapabilities() const override;
    void* GetHandle() const override { return fHandle; }
    void* GetGUI() override;

    // The library's built-in presets: names with their indent levels.
    QList<QPair<QString, int>> GetBuiltInPresets() const;
    const TStereoToolEntryPoints* EntryPoints() const { return fLibrary; }

    // The most zero bytes the multiplex queue starts with.
    static constexpr qint32 cMaxFMBufferSize = 16 * 1024 * 1024;

protected:
    ~TStereoToolDSPPlugin() override;

    void BeforeDestroy() override;
    void DoAttach() override;
    void DoDetach() override;

private:
    const TStereoToolEntryPoints* fLibrary = nullptr;
    void* fHandle = nullptr;
    void* fGUI = nullptr;
    bool fLoadPreset = false;
    QString fPresetFilename;
    TStereoToolSettingsType fPresetFileSettings = stsAudio;
    qint32 fBuiltInPreset = 0;
    bool fProcessFM = false;
    qint32 fProcessFMBufferSize = 0;
    bool fFirstAttach = true;
};
