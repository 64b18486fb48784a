#include "Actions/ActionTestSupport.h"

KV_DEFINE_CLASS(TTestAction, [](TClassInfoBuilder<TTestAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestAction")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Test action")));
    b.Field("fName", &TTestAction::fName, PersistentStringAttribute(QStringLiteral("Name"), QString()));
    b.Field("fFailCount", &TTestAction::fFailCount, PersistentIntegerAttribute(QStringLiteral("FailCount"), 0));
})

KV_DEFINE_CLASS(TTestEmergencyAction, [](TClassInfoBuilder<TTestEmergencyAction>& b) {
    b.Implements<IEmergencyAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("TestEmergency")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Test emergency action")));
})
