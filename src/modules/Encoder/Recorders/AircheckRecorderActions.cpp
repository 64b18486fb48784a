/*
 * Registers the four aircheck actions with their IDs, captions and stored remote ID, and holds the
 * one execution path they share. Running an action builds its text command and passes it to the
 * instance's remote controller, so nothing here touches a recorder directly.
 */
#include "modules/Encoder/Recorders/AircheckRecorderActions.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteControllerIntf.h"

// The base carries the category and the stored field but no class ID; only the four concrete
// actions have one.
KV_DEFINE_CLASS(TBaseAircheckRecorderAction, [](TClassInfoBuilder<TBaseAircheckRecorderAction>& b) {
    b.Implements<IAircheckRecorderAction>();
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Aircheck Recorder")));
    // The default text also stands in the member's initialiser in the header; change both
    // together.
    b.Field("fRemoteID", &TBaseAircheckRecorderAction::fRemoteID,
            PersistentStringAttribute(QStringLiteral("RemoteID"), QStringLiteral("AIRCHECK")));
})

KV_DEFINE_CLASS(TAircheckRecorderOpenAction, [](TClassInfoBuilder<TAircheckRecorderOpenAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AircheckRecorderOpen")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Open output file")));
})

KV_DEFINE_CLASS(TAircheckRecorderResumeAction, [](TClassInfoBuilder<TAircheckRecorderResumeAction>& b) {
    // The ID says Resume while the word sent is ON. The two strings are independent.
    b.Attribute(ClassIDAttribute(QStringLiteral("AircheckRecorderResume")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Start/resume recording")));
})

KV_DEFINE_CLASS(TAircheckRecorderPauseAction, [](TClassInfoBuilder<TAircheckRecorderPauseAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AircheckRecorderPause")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Pause recording")));
})

KV_DEFINE_CLASS(TAircheckRecorderCloseAction, [](TClassInfoBuilder<TAircheckRecorderCloseAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AircheckRecorderClose")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Close output file")));
})

TBaseAircheckRecorderAction::~TBaseAircheckRecorderAction() = default;

// Both parameters are ignored. The remote ID is read at this moment, so a changed ID applies from
// the next run.
void TBaseAircheckRecorderAction::DoExecute(int, double)
{
    IRemoteController* controller = Instance()->GetRemoteController();
    if (!controller)
        throw EAssertionFailed(QStringLiteral("The instance has no remote controller"));
    controller->ExecuteCommand(Command());
}
