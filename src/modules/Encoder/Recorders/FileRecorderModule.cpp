/*
 * Carries the file recorder through its life cycle and gives other code access to its recordings.
 * Initialize creates the task list and registers a level source and the record inputs with the
 * audio engine; Finalize removes the inputs, detaches the list and stops what is still recording.
 * The helper window and the start action reach the list through GetFileRecorderTasks. Without an
 * audio engine only the registration is skipped, and the list exists all the same.
 */
#include "modules/Encoder/Recorders/FileRecorderModule.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/Encoder/Recorders/FileRecorderHelperWindow.h"
#include "modules/Encoder/Recorders/FileRecorderStartAction.h"
#include "modules/Encoder/Recorders/FileRecorderStartActionConfigForm.h"
#include "modules/Encoder/Recorders/FileRecorderStopAction.h"
#include "modules/Encoder/Recorders/FileRecorderStopActionConfigForm.h"
#include "modules/Encoder/Recorders/FileRecorderTaskConfigConfig.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    // The context is fixed, so translations for these texts must be filed under "Kestrova". A text
    // without a translation comes back unchanged.
    return QCoreApplication::translate("Kestrova", iText);
}

}  // namespace

KV_DEFINE_CLASS(TFileRecorderModule, [](TClassInfoBuilder<TFileRecorderModule>& b) {
    b.Implements<IFileRecorderModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("FileRecorder")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("File Recorder")));
    b.Attribute(ProvidesFormAttribute(ClassOf<TFileRecorderHelperWindowForm>(), 0));
})

TFileRecorderModule::TFileRecorderModule(IInstanceData* iInstance) : TModule(iInstance) {}

TFileRecorderModule::~TFileRecorderModule() = default;

void TFileRecorderModule::Initialize()
{
    TModule::Initialize();
    // May be null; the conditional expressions below then yield empty references, and the steps
    // that depend on the engine are skipped.
    const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance());
    const QString recorder = Tr("File Recorder");
    if (const TRef<ILevelDistributor> levels = engine ? engine->GetLevelDistributor() : TRef<ILevelDistributor>())
        levels->AnnounceLevelSource(QStringLiteral("FileRecorder_recent"),
                                    recorder + QStringLiteral(" - ") + Tr("most recent recording"));
    // Set before the routing is checked, so the early return below still leaves a usable list
    // behind.
    LockedWrite(fTasks, TRef<IFileRecorderTaskList>(MakeInstanceObject<TFileRecorderTaskList>(Instance())));
    const TRef<IRecordAudioRouting> routing = engine ? engine->GetRecordRouting() : TRef<IRecordAudioRouting>();
    if (!routing)
        return;
    // Inputs count from 1. For n = 3 the node is "FileRecorder_Input3" and its untranslated
    // display path is "File Recorder\File Recorder Input 3". The node names must keep the prefix
    // that Finalize deletes by.
    for (int n = 1; n <= cInputCount; ++n)
        routing->AddRecordNode(QStringLiteral("FileRecorder_Input%1").arg(n), QString(), QStringLiteral("NOAUDIO"),
                               recorder + u'\\' + Tr("File Recorder Input %1").arg(n), 6, {});
}

void TFileRecorderModule::Finalize()
{
    // Deleting by prefix needs no count, so it still fits if cInputCount changes. It also means
    // that no unrelated record node may start with this prefix.
    if (const TRef<IBassAudioModule> engine = GetBassAudioModule(Instance()))
        if (const TRef<IRecordAudioRouting> routing = engine->GetRecordRouting())
            routing->DeleteNodesByPrefix(QStringLiteral("FileRecorder_Input"));
    TModule::Finalize();
    TRef<IFileRecorderTaskList> tasks;
    // The update only moves the reference into the local variable; the stopping happens after it
    // has ended. From here on GetTasks returns null and GetFileRecorderTasks raises its error, so
    // new callers can no longer reach the list while its recordings are being stopped.
    RunInUpdate([&] { std::swap(tasks, fTasks); });
    // Running recordings stop and complete their files now, not whenever
    // the last view lets go of them.
    if (tasks)
        tasks->StopByRecordingIDAndInputNumber(QString(), 0);
}

KV_DEFINE_CLASS(TFileRecorderActionsModule, [](TClassInfoBuilder<TFileRecorderActionsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FileRecorderActions")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("File Recorder Actions")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TFileRecorderStartAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TFileRecorderStopAction>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TFileRecorderStartActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TFileRecorderStopActionConfigForm>(), 0));
    // The helper window's Add and the start action's form both ask for a form that fits a task
    // configuration, which is why the settings form is registered besides the two action forms.
    b.Attribute(ProvidesFormAttribute(ClassOf<TFileRecorderTaskConfigConfigForm>(), 0));
})

TFileRecorderActionsModule::~TFileRecorderActionsModule() = default;

TRef<IFileRecorderTaskList> GetFileRecorderTasks(IInstanceData* iInstance)
{
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    // The module can be present and still have no list, before Initialize or after Finalize. That
    // case gets the same error as a missing module, so callers never receive null.
    const TRef<IFileRecorderTaskList> tasks = modules->Find<IFileRecorderModule>(true)->GetTasks();
    if (!tasks)
        throw EMessage(QStringLiteral("Module not found"));
    return tasks;
}
