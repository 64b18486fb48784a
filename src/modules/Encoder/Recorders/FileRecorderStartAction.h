#pragma once

// TFileRecorderStartAction ("FileRecorderStart", "Start recording"): starts
// a file recorder task with the action's task settings (stored under
// "TaskConfig"). The task clones them, so later edits of the action leave
// running tasks as they are. Raises "Module not found" without the file
// recorder module.

#include "Actions/BaseAction.h"
#include "modules/Encoder/Recorders/FileRecorderTaskConfig.h"

class IFileRecorderStartAction : public virtual IAction
{
    KV_INTERFACE_ID("{9A3F6C52-1E7B-4D08-A4C9-5B2E8D1F6A37}")
public:
    // Shares the action's lock; changed in place.
    virtual TRef<IFileRecorderTaskConfig> GetTaskConfig() const = 0;

protected:
    ~IFileRecorderStartAction() override = default;
};

class TFileRecorderStartAction : public TBaseAction, public virtual IFileRecorderStartAction
{
    KV_CLASS(TFileRecorderStartAction, TBaseAction)

public:
    explicit TFileRecorderStartAction(IInstanceData* iInstance);

    // "Start recording (<Filename setting>)".
    QString GetCaption() const override;
    TRef<IFileRecorderTaskConfig> GetTaskConfig() const override { return fTaskConfig; }

protected:
    ~TFileRecorderStartAction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    TRef<IFileRecorderTaskConfig> fTaskConfig;
};
