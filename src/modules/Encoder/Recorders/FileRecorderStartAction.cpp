/*
 * Starts a file recording from settings stored with the action. One configuration object, made in
 * the constructor, is saved as "TaskConfig", handed out for editing in place and used as the
 * pattern for each new task.
 */
#include "modules/Encoder/Recorders/FileRecorderStartAction.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/Recorders/FileRecorderModule.h"
#include "modules/Encoder/Recorders/FileRecorderTask.h"

KV_DEFINE_CLASS(TFileRecorderStartAction, [](TClassInfoBuilder<TFileRecorderStartAction>& b) {
    b.Implements<IFileRecorderStartAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("FileRecorderStart")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("File Recorder")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Start recording")));
    b.Field("fTaskConfig", &TFileRecorderStartAction::fTaskConfig,
            PersistentSerializableAttribute(QStringLiteral("TaskConfig")));
})

TFileRecorderStartAction::TFileRecorderStartAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
    , fTaskConfig(MakeInstanceObject<TFileRecorderTaskConfig>(iInstance))
{
    // Puts the configuration under the action's own lock, so one lock covers both objects.
    fTaskConfig->SetSharedLock(ObjectLock().Get());
}

TFileRecorderStartAction::~TFileRecorderStartAction() = default;

QString TFileRecorderStartAction::GetCaption() const
{
    // Both values are filled in by a single arg call, so a filename that itself contains "%1" or
    // "%2" is shown as it is and not replaced again.
    return QStringLiteral("%1 (%2)").arg(TBaseAction::GetCaption(), fTaskConfig->GetFilename());
}

void TFileRecorderStartAction::DoExecute(int, double)
{
    // The list first: a recording that no list holds could not be stopped.
    const TRef<IFileRecorderTaskList> tasks = GetFileRecorderTasks(Instance());
    // Each execution makes a new task, so running the action twice adds two entries to the list.
    // Both parameters of the method are ignored.
    const TRef<TFileRecorderTask> task = MakeInstanceObject<TFileRecorderTask>(Instance(), fTaskConfig.Get());
    tasks->Add(static_cast<IFileRecorderTask*>(task.Get()));
}
