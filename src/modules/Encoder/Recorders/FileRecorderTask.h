#pragma once

// TFileRecorderTask: one recording job of the file recorder. Created, it
// records the input of its settings into its file at once (a failure to
// start leaves it in tsError, logged); it ends by Stop, when its duration
// is reached or when the encoder fails, and then copies the file and
// deletes the original as its settings say. A cue sheet lists the items
// started meanwhile. Its level information "FileRecorder_recent" shows the
// levels of the task created last.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/SystemLogEntry.h"
#include "modules/Encoder/Recorders/FileRecorderTaskConfig.h"
#include "modules/Encoder/Recorders/FileRecorderTypes.h"
#include "modules/Encoder/Recorders/RecordingCueSheet.h"
#include "Playlist/Sources/BaseLevelInfo.h"

#include <mutex>

class IBassFileEncoderHandler;
class IBassRecordDevice;
class TFileRecorderTask;

class IFileRecorderTask : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{C4A19E63-7B2F-4D58-8E0A-5F3B1D6C9A27}")
public:
    virtual TFileRecorderTaskState GetState() const = 0;
    virtual TRef<IFileRecorderTaskConfig> GetConfig() const = 0;
    virtual TDateTime GetStartTime() const = 0;
    virtual QString GetFilename() const = 0;
    // Seconds recorded (fixed once the task stopped).
    virtual double GetActualDuration() const = 0;
    virtual TRef<ILevelInfo> GetLevelInfo() const = 0;
    virtual void Stop() = 0;

protected:
    ~IFileRecorderTask() override = default;
};

class TFileRecorderTaskLevelInfo : public TBaseLevelInfo
{
    KV_CLASS(TFileRecorderTaskLevelInfo, TBaseLevelInfo)

public:
    TFileRecorderTaskLevelInfo(IInstanceData* iInstance, TFileRecorderTask* iTask);
    TLevelState GetLevels() const override;
    void Detach();

protected:
    ~TFileRecorderTaskLevelInfo() override = default;

private:
    mutable std::mutex fLock;
    TFileRecorderTask* fTask;
};

class TFileRecorderTask : public TUpdateObject, public virtual IFileRecorderTask
{
    KV_CLASS(TFileRecorderTask, TUpdateObject)

public:
    TFileRecorderTask(IInstanceData* iInstance, IFileRecorderTaskConfig* iConfig);

    TFileRecorderTaskState GetState() const override { return LockedRead(fState); }
    TRef<IFileRecorderTaskConfig> GetConfig() const override { return fConfig; }
    TDateTime GetStartTime() const override { return fStartTime; }
    QString GetFilename() const override { return LockedRead(fFilename); }
    double GetActualDuration() const override;
    TRef<ILevelInfo> GetLevelInfo() const override;
    void Stop() override;

    // The levels of the input while recording, else none.
    TLevelState RecordingLevels() const;

protected:
    ~TFileRecorderTask() override;
    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // The device of the input's routing node (null when none).
    virtual TRef<IBassRecordDevice> ResolveRecordDevice() const;

private:
    void Start();
    void Log(TLogCategory iCategory, const QString& iText) const;

    TRef<TFileRecorderTaskLevelInfo> fLevelInfo;
    TFileRecorderTaskState fState = tsError;
    TRef<IFileRecorderTaskConfig> fConfig;
    TDateTime fStartTime;
    QString fFilename;
    QString fCopyFilename;
    // The name taken from the other tasks while recording.
    QString fClaimedName;
    TRef<IBassFileEncoderHandler> fHandler;
    double fFinalDuration = 0.0;
    TRecordingCueSheet fCueSheet;
    TRef<IObservable> fLogger;
};
