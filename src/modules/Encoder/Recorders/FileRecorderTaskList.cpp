/*
 * Keeps recording tasks in an observable list and lets callers clear out or stop several of them
 * at once. Insertion is where an item is checked to be a file recorder task, so the other methods
 * use the queried items without a null test. Reading and stopping run inside RunInRead, removal
 * inside RunInUpdate.
 */
#include "modules/Encoder/Recorders/FileRecorderTaskList.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TFileRecorderTaskList, [](TClassInfoBuilder<TFileRecorderTaskList>& b) {
    b.Implements<IFileRecorderTaskList>();
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ChangeMessageAttribute(MSG_FILERECORDERTASKLIST_CHANGE));
    b.Attribute(ReceivedItemChangeMessageAttribute(MSG_FILERECORDERTASK_CHANGE));
    b.Attribute(ForwardedItemChangeMessageAttribute(MSG_FILERECORDERTASKLIST_ITEMCHANGE));
})

TFileRecorderTaskList::TFileRecorderTaskList(IInstanceData* iInstance) : TObservableList(iInstance) {}

TFileRecorderTaskList::~TFileRecorderTaskList() = default;

TRef<IFileRecorderTask> TFileRecorderTaskList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IFileRecorderTask>(DoGetItem(iIndex)); });
}

void TFileRecorderTaskList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    // The base class's own checks come first. The result of the query after them is dropped, since
    // making the query is itself the check.
    TObservableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IFileRecorderTask>(iItem);
}

void TFileRecorderTaskList::DeleteInactiveItems()
{
    RunInUpdate([&] {
        // Runs from the end so that a removal shifts only indexes already visited: with recording,
        // finished, error it removes 2, then 1, and keeps 0.
        for (int index = ItemCount() - 1; index >= 0; --index)
            if (QueryForced<IFileRecorderTask>(ItemAt(index))->GetState() != tsRecording)
                Delete(index);
    });
}

void TFileRecorderTaskList::StopByRecordingID(const QString& iRecordingID)
{
    StopByRecordingIDAndInputNumber(iRecordingID, 0);
}

void TFileRecorderTaskList::StopByRecordingIDAndInputNumber(const QString& iRecordingID, int iInputNumber)
{
    RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            const TRef<IFileRecorderTask> task = QueryForced<IFileRecorderTask>(ItemAt(index));
            const TRef<IFileRecorderTaskConfig> config = task->GetConfig();
            // An empty ID skips this test as 0 skips the next, so an empty ID with input 0 stops
            // the whole list.
            if (!iRecordingID.isEmpty() && config->GetRecordingID() != iRecordingID)
                continue;
            if (iInputNumber != 0 && config->GetInputNumber() != iInputNumber)
                continue;
            task->Stop();
        }
    });
}
