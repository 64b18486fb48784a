/*
 * Implements the rules that turn a received Ember+ value into remote commands. A remote offers
 * each changed value to its rules through ExecuteIfMatches, which tests it with Matches, lets
 * FillEmberPlusCommand build the command texts and gives them to the instance's remote controller
 * one by one. The rule's fields are shared between threads, so access to them goes through the
 * locked read and write helpers.
 */
#include "modules/EmberPlus/EmberPlusCommand.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/CommandSplitter.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QLocale>

KV_DEFINE_CLASS(TEmberPlusCommand, [](TClassInfoBuilder<TEmberPlusCommand>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EmberPlusCommand")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Ember+ Command")));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Ember+ Command")));
    b.Attribute(FactoryClassGUIDAttribute(IEmberPlusCommand::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Command")));
    using C = TEmberPlusCommand;
    b.Field("fParameter", &C::fParameter, PersistentStringAttribute(QStringLiteral("Parameter"), QString()));
    // "Equals" here and the member's initial dcEquals name the same condition; change them
    // together.
    b.Field("fValueCondition", &C::fValueCondition,
            PersistentEnumAttribute(QStringLiteral("ValueCondition"), QStringLiteral("Equals")));
    b.Field("fValue", &C::fValue, PersistentStringAttribute(QStringLiteral("Value"), QString()));
    b.Field("fCommand", &C::fCommand, PersistentStringAttribute(QStringLiteral("Command"), QString()));
    b.Implements<IEmberPlusCommand>();
})

KV_DEFINE_CLASS(TEmberPlusCommandList, [](TClassInfoBuilder<TEmberPlusCommandList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("EmberPlusCommands")));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("Command")));
    b.Attribute(ListGUIDAttribute(IEmberPlusCommandList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IEmberPlusCommand::InterfaceID()));
    b.Implements<IEmberPlusCommandList>();
})

namespace {

// As the locale reads numbers, at single precision; text that is no number
// counts as 0.
float ConditionNumber(const QString& iText)
{
    bool ok = false;
    // The default locale decides on the decimal separator: under a German one "1,5" reads as 1.5.
    const double value = QLocale().toDouble(iText.trimmed(), &ok);
    // Narrowing to float makes close numbers equal: 16777217 becomes 16777216, so it does not pass
    // "greater than 16777216".
    return ok ? float(value) : 0.0f;
}

// One command as the remote controller takes it: as it stands without ";",
// else in double quotes (inner ones doubled), which the controller's
// splitter keeps whole.
QString AsSingleCommand(const QString& iCommand)
{
    if (!iCommand.contains(QLatin1Char(';')))
        return iCommand;
    // The inner quotes are doubled before the outer pair is added, or the outer pair would be
    // doubled as well. The command a;"b" becomes "a;""b""".
    QString quoted = iCommand;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QStringList FillEmberPlusCommand(const QString& iCommand, const QString& iValue)
{
    QStringList result;
    // Splitting comes before filling in. With the command A $VALUE;B and the value 1;2 the result
    // has two entries, "A 1;2" in quotes and B; filling in first would have made three.
    for (QString command : SplitCommands(iCommand)) {
        command.replace(QLatin1String("$VALUE"), iValue);
        result.append(AsSingleCommand(command));
    }
    return result;
}

TEmberPlusCommand::TEmberPlusCommand(IInstanceData* iInstance)
    : TConfigObject(iInstance)
{
}

TEmberPlusCommand::~TEmberPlusCommand() = default;

bool TEmberPlusCommand::Matches(const QString& iParameter, const QString& iValue) const
{
    // One read covers all three fields, so the test cannot mix an old condition with a new value.
    return RunInRead([&] {
        if (iParameter != fParameter)
            return false;
        switch (fValueCondition) {
        case dcEquals:
            // Equality compares the texts, not the numbers: "1" and "1.0" are not equal here,
            // though "1.0" passes both dcLessOrEqual and dcGreaterOrEqual against "1".
            return iValue == fValue;
        case dcNotEquals:
            return iValue != fValue;
        case dcLess:
            // Text that is no number takes part as 0, so "abc" passes "less than 5".
            return ConditionNumber(iValue) < ConditionNumber(fValue);
        case dcLessOrEqual:
            return ConditionNumber(iValue) <= ConditionNumber(fValue);
        case dcGreaterOrEqual:
            return ConditionNumber(iValue) >= ConditionNumber(fValue);
        case dcGreater:
            return ConditionNumber(iValue) > ConditionNumber(fValue);
        case dcAny:
            return true;
        }
        // Reached only by a condition that is none of the cases above; such a rule does not match.
        return false;
    });
}

void TEmberPlusCommand::ExecuteIfMatches(const QString& iParameter, const QString& iValue)
{
    // The texts are built inside the read and run after it, so the controller is not called from
    // within this read and a command may itself change the rule. Matches enters RunInRead again,
    // so nested reads must stay possible.
    const QStringList commands = RunInRead([&] {
        if (!GetEnabled() || !Matches(iParameter, iValue))
            return QStringList();
        return FillEmberPlusCommand(fCommand, iValue);
    });
    IRemoteController* controller = Instance()->GetRemoteController();
    // Without a controller the commands of a matching rule are dropped without an error.
    if (!controller)
        return;
    for (const QString& command : commands)
        controller->ExecuteCommand(command);
}

QString TEmberPlusCommand::GetParameter() const
{
    return LockedRead(fParameter);
}

void TEmberPlusCommand::SetParameter(const QString& iValue)
{
    LockedWrite(fParameter, iValue);
}

TDataCondition TEmberPlusCommand::GetValueCondition() const
{
    return LockedRead(fValueCondition);
}

void TEmberPlusCommand::SetValueCondition(TDataCondition iValue)
{
    LockedWrite(fValueCondition, iValue);
}

QString TEmberPlusCommand::GetValue() const
{
    return LockedRead(fValue);
}

void TEmberPlusCommand::SetValue(const QString& iValue)
{
    LockedWrite(fValue, iValue);
}

QString TEmberPlusCommand::GetCommand() const
{
    return LockedRead(fCommand);
}

void TEmberPlusCommand::SetCommand(const QString& iValue)
{
    LockedWrite(fCommand, iValue);
}

// ---- TEmberPlusCommandList ----

TEmberPlusCommandList::TEmberPlusCommandList(IInstanceData* iInstance)
    : TConfigObjectList(iInstance)
{
}

TEmberPlusCommandList::TEmberPlusCommandList(IInstanceData* iInstance, bool iOwnsObjects)
    : TConfigObjectList(iInstance, iOwnsObjects)
{
}

TEmberPlusCommandList::~TEmberPlusCommandList() = default;

TRef<IEmberPlusCommand> TEmberPlusCommandList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IEmberPlusCommand>(ItemAt(iIndex)); });
}

void TEmberPlusCommandList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // Called only for its failure on an item that is no rule; the result is not needed. GetItem
    // relies on this check when it asks for the same interface.
    QueryForced<IEmberPlusCommand>(iItem);
}
