/*
 * Announces the aircheck classes and forms to the program and ties the recorder's lifetime to the
 * module's. Initialize creates the record inputs first and the recorder after them; Finalize
 * undoes this in reverse. Both reach the record routing through the audio engine module and cope
 * with its absence.
 */
#include "modules/Encoder/Recorders/AircheckRecorderModule.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/Encoder/Recorders/AircheckRecorder.h"
#include "modules/Encoder/Recorders/AircheckRecorderActions.h"
#include "modules/Encoder/Recorders/AircheckRecorderToolWindow.h"
#include "modules/Encoder/Recorders/AircheckRecorderToolWindowConfig.h"
#include "modules/Encoder/Recorders/BaseAircheckRecorderActionConfigForm.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TAircheckRecorderModule, [](TClassInfoBuilder<TAircheckRecorderModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AircheckRecorder")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Aircheck Recorder")));
    // The module lists the concrete actions, not their base. The one form for the base class is
    // listed further down.
    b.Attribute(ProvidesClassAttribute(ClassOf<TAircheckRecorderOpenAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAircheckRecorderResumeAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAircheckRecorderPauseAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAircheckRecorderCloseAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAircheckRecorderToolWindowConfigObject>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TAircheckRecorderToolWindowConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseAircheckRecorderActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TAircheckRecorderToolWindowForm>(), 0));
})

TAircheckRecorderModule::TAircheckRecorderModule(IInstanceData* iInstance) : TModule(iInstance) {}

TAircheckRecorderModule::~TAircheckRecorderModule() = default;

// May end early without a recorder, so GetRecorder() can return null on an initialized module.
void TAircheckRecorderModule::Initialize()
{
    TModule::Initialize();
    IModuleList* modules = Instance()->GetModules();
    // A missing module list, engine or routing each leads to a null routing, which the single test
    // below catches.
    const TRef<IBassAudioModule> engine = modules ? modules->Find<IBassAudioModule>(false) : TRef<IBassAudioModule>();
    const TRef<IRecordAudioRouting> routing = engine ? engine->GetRecordRouting() : TRef<IRecordAudioRouting>();
    if (!routing)
        return;
    const QString aircheck = QCoreApplication::translate("Kestrova", "Aircheck");
    // For n = 3 the node is named "Aircheck_Input3" and captioned "Aircheck\Aircheck Input 3"
    // before translation. The node name stays untranslated because Finalize finds the nodes by its
    // prefix.
    for (int n = 1; n <= TAircheckRecorder::cInputCount; ++n)
        routing->AddRecordNode(QStringLiteral("Aircheck_Input%1").arg(n), QString(), QStringLiteral("NOAUDIO"),
                               aircheck + u'\\' + QCoreApplication::translate("Kestrova", "Aircheck Input %1").arg(n), 6,
                               {});
    fRecorder = MakeInstanceObject<TAircheckRecorder>(Instance());
}

// The recorder is released before its input nodes go, so that a file still open is not cut off
// from its input while it is being completed.
void TAircheckRecorderModule::Finalize()
{
    // An open file is completed.
    fRecorder = nullptr;
    IModuleList* modules = Instance()->GetModules();
    const TRef<IBassAudioModule> engine = modules ? modules->Find<IBassAudioModule>(false) : TRef<IBassAudioModule>();
    // The routing is looked up again rather than kept, and may be gone by now. The prefix covers
    // all eight nodes and would also take any other node whose name starts the same way.
    if (const TRef<IRecordAudioRouting> routing = engine ? engine->GetRecordRouting() : TRef<IRecordAudioRouting>())
        routing->DeleteNodesByPrefix(QStringLiteral("Aircheck_Input"));
    TModule::Finalize();
}
