#pragma once

// The file recorder: TFileRecorderModule ("FileRecorder") keeps the list
// of the instance's recording tasks, adds the eight record inputs
// "FileRecorder_Input1" .. "FileRecorder_Input8" to the record routing and
// announces the level source "FileRecorder_recent" (the task created
// last); it provides the file recorder window. Its hidden companion
// TFileRecorderActionsModule provides the start and stop actions, their
// forms and the task settings form.

#include "Classes/Objects/Module.h"
#include "modules/Encoder/Recorders/FileRecorderTaskList.h"

class IFileRecorderModule : public virtual IModule
{
    KV_INTERFACE_ID("{0B7C4E29-D815-4A63-9F2E-3C6A1D8B5E74}")
public:
    // Null before Initialize and after Finalize.
    virtual TRef<IFileRecorderTaskList> GetTasks() const = 0;

protected:
    ~IFileRecorderModule() override = default;
};

class TFileRecorderModule : public TModule, public virtual IFileRecorderModule
{
    KV_CLASS(TFileRecorderModule, TModule)

public:
    static constexpr int cInputCount = 8;

    explicit TFileRecorderModule(IInstanceData* iInstance);
    void Initialize() override;
    // Releases the list; tasks nobody else holds stop and complete their files.
    void Finalize() override;
    TRef<IFileRecorderTaskList> GetTasks() const override { return LockedRead(fTasks); }

protected:
    ~TFileRecorderModule() override;

private:
    TRef<IFileRecorderTaskList> fTasks;
};

class TFileRecorderActionsModule : public TModule
{
    KV_CLASS(TFileRecorderActionsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TFileRecorderActionsModule() override;
};

// The module's task list; raises EMessage "Module not found" when the file
// recorder module is not loaded.
TRef<IFileRecorderTaskList> GetFileRecorderTasks(IInstanceData* iInstance);
