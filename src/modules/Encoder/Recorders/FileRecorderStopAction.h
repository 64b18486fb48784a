#pragma once

// TFileRecorderStopAction ("FileRecorderStop", "Stop recording"): stops
// every file recorder task with its RecordingID (empty: any) on its
// InputNumber (0: any input). Raises "Module not found" without the file
// recorder module.

#include "Actions/BaseAction.h"

class IFileRecorderStopAction : public virtual IAction
{
    KV_INTERFACE_ID("{E5C81A3D-6B29-4F74-8D1E-2A9C7F4B0D56}")
public:
    virtual QString GetRecordingID() const = 0;
    virtual void SetRecordingID(const QString& iValue) = 0;
    virtual qint32 GetInputNumber() const = 0;
    virtual void SetInputNumber(qint32 iValue) = 0;

protected:
    ~IFileRecorderStopAction() override = default;
};

class TFileRecorderStopAction : public TBaseAction, public virtual IFileRecorderStopAction
{
    KV_CLASS(TFileRecorderStopAction, TBaseAction)

public:
    using TBaseAction::TBaseAction;

    QString GetRecordingID() const override { return LockedRead(fRecordingID); }
    void SetRecordingID(const QString& iValue) override { LockedWrite(fRecordingID, iValue); }
    qint32 GetInputNumber() const override { return LockedRead(fInputNumber); }
    void SetInputNumber(qint32 iValue) override { LockedWrite(fInputNumber, iValue); }

protected:
    ~TFileRecorderStopAction() override;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    QString fRecordingID;
    qint32 fInputNumber = 0;
};
