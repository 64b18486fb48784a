#pragma once

// TFileRecorderTaskList: the file recorder's running and finished tasks.
// Not stored: it lives as long as the file recorder module. Its observers
// hear of additions and removals (MSG_FILERECORDERTASKLIST_CHANGE) and of
// every change of a task (MSG_FILERECORDERTASKLIST_ITEMCHANGE, forwarded
// from the task's MSG_FILERECORDERTASK_CHANGE).
//
// Stopping holds the list's read lock while each matching task stops under
// its own update lock (which includes copying its file), so the list's lock
// comes before a task's.

#include "Classes/Lists/ObservableList.h"
#include "modules/Encoder/Recorders/FileRecorderTask.h"

class IFileRecorderTaskList : public virtual IObservableList
{
    KV_INTERFACE_ID("{6F2D8B14-9C3A-4E57-B1D0-7A4E2C9F3B61}")
public:
    virtual TRef<IFileRecorderTask> GetItem(int iIndex) const = 0;
    // In one update: every task that is not recording goes, the others keep their order.
    virtual void DeleteInactiveItems() = 0;
    // StopByRecordingIDAndInputNumber with any input.
    virtual void StopByRecordingID(const QString& iRecordingID) = 0;
    // Stops every task whose RecordingID is iRecordingID (exact, case
    // sensitive; empty: any) and whose InputNumber is iInputNumber (0: any).
    virtual void StopByRecordingIDAndInputNumber(const QString& iRecordingID, int iInputNumber) = 0;

protected:
    ~IFileRecorderTaskList() override = default;
};

class TFileRecorderTaskList : public TObservableList, public virtual IFileRecorderTaskList
{
    KV_CLASS(TFileRecorderTaskList, TObservableList)

public:
    explicit TFileRecorderTaskList(IInstanceData* iInstance);

    TRef<IFileRecorderTask> GetItem(int iIndex) const override;
    void DeleteInactiveItems() override;
    void StopByRecordingID(const QString& iRecordingID) override;
    void StopByRecordingIDAndInputNumber(const QString& iRecordingID, int iInputNumber) override;

protected:
    ~TFileRecorderTaskList() override;
    // Every item is a file recorder task.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};
