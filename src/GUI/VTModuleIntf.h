#pragma once

// The voice-tracking module: the settings of voice tracking and the count of
// open recorder windows. It broadcasts MSG_VT_START when the first recorder
// opens and MSG_VT_STOP when the last one closes.

#include "Classes/Objects/Module.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/VTTypes.h"

#include <QString>

class IFileDSPPluginList;
class IFileEncoderSettings;

class IVTModule : public virtual IModule
{
    KV_INTERFACE_ID("{1F6B9D3E-8C42-4A75-B0E1-9D7C2A5F3B68}")
public:
    // Getters read under the module's read lock; setters mark the module
    // changed only when the value differs.
    virtual TVTOptions GetOptions() const = 0;
    virtual void SetOptions(TVTOptions iValue) = 0;
    // The folder of encoded voice tracks, the data-folder prefix resolved.
    virtual QString GetOutputFolder() const = 0;
    virtual void SetOutputFolder(const QString& iValue) = 0;
    // The shared object: callers change it in place.
    virtual TRef<IFileEncoderSettings> GetFileEncoderSettings() const = 0;
    virtual TProgressBarOptions GetProgressBarOptions() const = 0;
    virtual void SetProgressBarOptions(TProgressBarOptions iValue) = 0;
    // The effect chain every new recording goes through (shared, changed in place).
    virtual TRef<IFileDSPPluginList> GetDefaultEffects() const = 0;
    // A recorder window opened / closed (GUI thread).
    virtual void VTStarted() = 0;
    virtual void VTStopped() = 0;
    // True while at least one recorder window is open.
    virtual bool IsStarted() const = 0;

protected:
    ~IVTModule() override = default;
};
