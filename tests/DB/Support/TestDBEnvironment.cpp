/*
 * Ties each test class's interface, class ID and persistent fields to the class system, and turns
 * a rule list into plain names that a test can compare.
 */
#include "DB/Support/TestDBEnvironment.h"

#include "Classes/Config/AutoMixRuleList.h"

KV_DEFINE_CLASS(TTestDBAutoMixRule, [](TClassInfoBuilder<TTestDBAutoMixRule>& b) {
    b.Implements<IAutoMixRule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("TestRule")));
    b.Field("fName", &TTestDBAutoMixRule::fName, PersistentStringAttribute(QStringLiteral("Name"), QString()));
    b.Field("fApplies", &TTestDBAutoMixRule::fApplies, PersistentBooleanAttribute(QStringLiteral("Applies"), false));
})

KV_DEFINE_CLASS(TTestFileEncoderSettings, [](TClassInfoBuilder<TTestFileEncoderSettings>& b) {
    b.Implements<IFileEncoderSettings>();
    b.Attribute(ClassIDAttribute(QStringLiteral("TestEncoderSettings")));
    // The default repeats the member's initial value of 128 in the class; change both together.
    b.Field("fBitrate", &TTestFileEncoderSettings::fBitrate, PersistentIntegerAttribute(QStringLiteral("Bitrate"), 128));
})

QStringList RuleNames(const IAutoMixRuleList* iRules)
{
    QStringList names;
    for (int index = 0; index < iRules->GetCount(); ++index) {
        const TRef<IAutoMixRule> rule = iRules->GetItem(index);
        // A rule of another class shows up as "?" and isn't dropped, so result positions match
        // list positions.
        const auto* test = dynamic_cast<const TTestDBAutoMixRule*>(rule.Get());
        names.append(test ? test->GetName() : QStringLiteral("?"));
    }
    return names;
}
