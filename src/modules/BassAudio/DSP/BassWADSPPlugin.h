#pragma once

// The Winamp DSP plug-in: one Winamp DSP plug-in (a library the user
// chooses) on the audio of a live chain; the program stores only the
// library's path. Winamp DSP plug-ins are Windows libraries and cannot run
// on this system: the plug-in keeps its setting, its form and the
// process-wide registry of loaded plug-ins, but starting it fails with
// "Winamp DSP plug-ins cannot run on this system.", which the chain logs;
// the audio then passes untouched. A library is never opened.
//
// The registry makes sure one library runs only once at a time (paths
// compared in lower case) and that the host is initialised while at least
// one is loaded; it is guarded by its own mutex.

#include "modules/BassAudio/DSP/BaseBassDSPPlugin.h"

#include <QString>

#include <functional>

class IBassWADSPPlugin : public virtual IDSPPlugin
{
    KV_INTERFACE_ID("{988755BD-A1A9-4323-96EE-EA52C976254C}")
public:
    virtual QString GetFilename() const = 0;
    // A running plug-in restarts with the new library.
    virtual void SetFilename(const QString& iValue) = 0;
    // The loaded library's handle; 0 when none.
    virtual quint32 GetHandle() const = 0;

protected:
    ~IBassWADSPPlugin() override = default;
};

// The host calls the registry and the plug-in make. The defaults stand for
// a host that does not exist here: Init succeeds, Load and Start fail with
// "Winamp DSP plug-ins cannot run on this system."; tests put their own in.
struct TWADSPHost
{
    std::function<bool()> Init;
    // 0 on failure, with the reason in oError.
    std::function<quint32(const QString& iPath, QString& oError)> Load;
    std::function<bool(quint32 iHandle)> FreeDSP;
    std::function<void()> Free;
    // Starts the library's module on a worker stream; false with oError.
    std::function<bool(quint32 iHandle, qint32 iModule, QString& oError)> Start;
};
void SetWADSPHost(const TWADSPHost& iHost);
TWADSPHost DefaultWADSPHost();

// Raise "Plugin is already in use.", "BASS_WADSP_Init: %s", "BASS_WADSP_Load: %s".
quint32 AcquireWADSPPlugin(const QString& iFilename);
// Raises "ReleaseWADSPPlugin: Invalid handle" and "BASS_WADSP_FreeDSP: %s".
void ReleaseWADSPPlugin(quint32 iHandle);
// Libraries in the registry, and whether the host is initialised.
int WADSPPluginCount();
bool IsWADSPHostInitialized();

class TBassWADSPPlugin : public TBaseBassDSPPlugin,
                         public virtual IStreamDSPPlugin,
                         public virtual IBassWADSPPlugin
{
    KV_CLASS(TBassWADSPPlugin, TBaseBassDSPPlugin)

public:
    explicit TBassWADSPPlugin(IInstanceData* iInstance);

    // pcHandleStream only.
    TDSPPluginCapabilities GetCapabilities() const override;
    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;
    quint32 GetHandle() const override;

protected:
    ~TBassWADSPPlugin() override;

    void DoAttach() override;
    void DoDetach() override;
    // "Winamp DSP Plugin (file.dll)".
    QString GetDefaultCaption() const override;

private:
    QString fFilename;
    qint32 fModule = 0;
    quint32 fHandle = 0;
};
