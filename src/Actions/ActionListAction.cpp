/*
 * Lets a whole action list act as a single step of another list, which allows nesting. The
 * constructor obtains the inner list from the instance's factory, and DoExecute runs it on the
 * calling thread, so the outer list continues only when the inner one has finished. The emergency
 * variant inherits all of this and differs only in its class definition and marker interface.
 */
#include "Actions/ActionListAction.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

namespace {

TRef<IActionList> NewActionList(IInstanceData* iInstance)
{
    IFactory* factory = iInstance->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Action list actions need the instance's factory"));
    return factory->CreateActionList();
}

} // namespace

KV_DEFINE_CLASS(TActionListAction, [](TClassInfoBuilder<TActionListAction>& b) {
    b.Implements<IActionListAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("ActionContainer")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Miscellaneous")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Work an action list")));
    b.Field("fActionList", &TActionListAction::fActionList,
            PersistentSerializableAttribute(QStringLiteral("Actions"), 0, cAllChanges, true));
})

KV_DEFINE_CLASS(TEmergencyActionListAction, [](TClassInfoBuilder<TEmergencyActionListAction>& b) {
    // TActionList::Execute tests for this interface to decide whether an action runs before or
    // after a failure.
    b.Implements<IEmergencyAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("EmergencyActionContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Emergency actions")));
})

TActionListAction::TActionListAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
    , fActionList(NewActionList(iInstance))
{
}

TActionListAction::~TActionListAction() = default;

TEmergencyActionListAction::~TEmergencyActionListAction() = default;

TRef<IActionList> TActionListAction::GetActionList() const
{
    return RunInRead([&] { return fActionList; });
}

void TActionListAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    // Offsets add up through the nesting: a caller's offset of 10 and an own offset of 5 run the
    // inner list at 15, and a further container inside it with offset 3 runs its list at 18.
    GetActionList()->Execute(iDefaultPlaylist, iTimeOffset + GetTimeOffset());
}
