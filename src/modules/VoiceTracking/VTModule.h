#pragma once

// The voice-tracking module: options, output folder and file format of
// recorded voice tracks, progress-bar options and default effects of the
// recorder (configuration category "VoiceTracking"); the recorder's audio
// routing nodes; the count of open recorders with MSG_VT_START and
// MSG_VT_STOP; the "VT" command list; and the command prefixes "NOVT " and
// "ISVT ", which run the rest of a command only while no recorder / at
// least one recorder is open. The inner command keeps the sender's command
// policy: a prefix never lifts a remote's limits.

#include "Cartwall/CartwallModuleIntf.h"
#include "GUI/VTModuleIntf.h"

#include <QString>
#include <QStringList>

class IRemoteController;

inline const QString cVTCategory = QStringLiteral("VoiceTracking");

// The options of an empty "Options" section.
TVTOptions DefaultVTOptions();
// The recorder's commands, in the order of the command list.
QStringList VTCommandList();

class TVTModule : public TModule, public virtual IVTModule
{
    KV_CLASS(TVTModule, TModule)

public:
    explicit TVTModule(IInstanceData* iInstance);

    // Reads the settings, adds the routing nodes and observes the remote controller.
    void Initialize() override;
    void Finalize() override;
    TRef<IStrings> GetCommandList() override;

    TVTOptions GetOptions() const override;
    void SetOptions(TVTOptions iValue) override;
    QString GetOutputFolder() const override;
    void SetOutputFolder(const QString& iValue) override;
    TRef<IFileEncoderSettings> GetFileEncoderSettings() const override;
    TProgressBarOptions GetProgressBarOptions() const override;
    void SetProgressBarOptions(TProgressBarOptions iValue) override;
    TRef<IFileDSPPluginList> GetDefaultEffects() const override;
    void VTStarted() override;
    void VTStopped() override;
    bool IsStarted() const override;

    // Writes every setting to category "VoiceTracking".
    void SaveSettings();

protected:
    ~TVTModule() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void ReadSettings();
    void AddRoutingNodes();
    void RemoveRoutingNodes();
    void RunPrefixedCommand(const TMessageRec& iMessage);

    int fVTCount = 0;
    TVTOptions fOptions;
    QString fOutputFolder;
    TRef<IFileEncoderSettings> fFileEncoderSettings;
    TProgressBarOptions fProgressBarOptions;
    TRef<IFileDSPPluginList> fDefaultEffects;
    TRef<IRemoteController> fRemoteController;
};

// No behaviour of its own: loaded, it lets the recorder take over the cartwall.
class TVTCartwallModule : public TModule, public virtual IVTCartwallModule
{
    KV_CLASS(TVTCartwallModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TVTCartwallModule() override;
};
