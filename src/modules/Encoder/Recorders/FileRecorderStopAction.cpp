/*
 * Registers the stop action with its two persistent settings and, when executed, passes both to
 * the instance's file recorder tasks, which pick the recordings to stop.
 */
#include "modules/Encoder/Recorders/FileRecorderStopAction.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/Recorders/FileRecorderModule.h"

KV_DEFINE_CLASS(TFileRecorderStopAction, [](TClassInfoBuilder<TFileRecorderStopAction>& b) {
    b.Implements<IFileRecorderStopAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("FileRecorderStop")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("File Recorder")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stop recording")));
    b.Field("fRecordingID", &TFileRecorderStopAction::fRecordingID,
            PersistentStringAttribute(QStringLiteral("RecordingID"), QString()));
    b.Field("fInputNumber", &TFileRecorderStopAction::fInputNumber,
            PersistentIntegerAttribute(QStringLiteral("InputNumber"), 0));
})

TFileRecorderStopAction::~TFileRecorderStopAction() = default;

// The playlist and time offset arguments are ignored: the stop takes effect when the action
// executes, not at an offset within it.
void TFileRecorderStopAction::DoExecute(int, double)
{
    GetFileRecorderTasks(Instance())->StopByRecordingIDAndInputNumber(GetRecordingID(), GetInputNumber());
}
