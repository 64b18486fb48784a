/*
 * Keeps a MIDI rule in persistent fields, compares received bytes with it and, on a match, passes
 * its command text to the instance's remote controller. The accessors go through LockedRead and
 * LockedWrite, while Matches and ExecuteIfMatches read several fields inside one RunInRead. The
 * list asks for IMidiCommand both when an item is inserted and when it is fetched.
 */
#include "modules/WindowsMidi/MidiCommand.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteControllerIntf.h"

KV_DEFINE_CLASS(TMidiCommand, [](TClassInfoBuilder<TMidiCommand>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MidiCommand")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MIDI Command")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Command")));
    // The defaults given here and below agree with the member initialisers in the header; change
    // them together.
    b.Field("fStatus", &TMidiCommand::fStatus, PersistentIntegerAttribute(QStringLiteral("Status"), 0));
    b.Field("fData1", &TMidiCommand::fData1, PersistentIntegerAttribute(QStringLiteral("Data1"), 0));
    b.Field("fData2", &TMidiCommand::fData2, PersistentIntegerAttribute(QStringLiteral("Data2"), 0));
    b.Field("fData2Condition", &TMidiCommand::fData2Condition,
            PersistentEnumAttribute(QStringLiteral("Data2Condition"), QStringLiteral("Equals")));
    b.Field("fCommand", &TMidiCommand::fCommand, PersistentStringAttribute(QStringLiteral("Command"), QString()));
    b.Implements<IMidiCommand>();
})

KV_DEFINE_CLASS(TMidiCommandList, [](TClassInfoBuilder<TMidiCommandList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("MidiCommands")));
    b.Attribute(ListGUIDAttribute(IMidiCommandList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IMidiCommand::InterfaceID()));
    b.Implements<IMidiCommandList>();
})

TMidiCommand::TMidiCommand(IInstanceData* iInstance)
    : TConfigObject(iInstance)
{
}

TMidiCommand::~TMidiCommand() = default;

int TMidiCommand::GetStatus() const
{
    return LockedRead(fStatus);
}

void TMidiCommand::SetStatus(int iValue)
{
    LockedWrite(fStatus, iValue);
}

int TMidiCommand::GetData1() const
{
    return LockedRead(fData1);
}

void TMidiCommand::SetData1(int iValue)
{
    LockedWrite(fData1, iValue);
}

int TMidiCommand::GetData2() const
{
    return LockedRead(fData2);
}

void TMidiCommand::SetData2(int iValue)
{
    LockedWrite(fData2, iValue);
}

TDataCondition TMidiCommand::GetData2Condition() const
{
    return LockedRead(fData2Condition);
}

void TMidiCommand::SetData2Condition(TDataCondition iValue)
{
    LockedWrite(fData2Condition, iValue);
}

QString TMidiCommand::GetCommand() const
{
    return LockedRead(fCommand);
}

void TMidiCommand::SetCommand(const QString& iValue)
{
    LockedWrite(fCommand, iValue);
}

bool TMidiCommand::Matches(quint8 iStatus, quint8 iData1, quint8 iData2) const
{
    return RunInRead([&] {
        // The whole status byte is compared, channel included: a rule for 144 (note on, channel 1)
        // does not match 145. The setters check no range, and a stored status or data 1 outside 0
        // to 255 matches no message.
        if (iStatus != fStatus || iData1 != fData1)
            return false;
        const int value = iData2;
        // The received byte is on the left: with fData2 at 64, dcLess takes 0 to 63 and
        // dcGreaterOrEqual takes 64 and up.
        switch (fData2Condition) {
        case dcEquals:
            return value == fData2;
        case dcNotEquals:
            return value != fData2;
        case dcLess:
            return value < fData2;
        case dcLessOrEqual:
            return value <= fData2;
        case dcGreaterOrEqual:
            return value >= fData2;
        case dcGreater:
            return value > fData2;
        case dcAny:
            return true;
        }
        // Reached only by a condition outside the listed values, which matches nothing.
        return false;
    });
}

void TMidiCommand::ExecuteIfMatches(quint8 iStatus, quint8 iData1, quint8 iData2)
{
    RunInRead([&] {
        // Matches enters RunInRead again inside this one, so RunInRead has to allow nesting on the
        // same thread.
        if (!GetEnabled() || !Matches(iStatus, iData1, iData2))
            return;
        // Works on a copy, so the stored text keeps its placeholder for the next message.
        QString command = fCommand;
        // Replaces each occurrence with the decimal value: for 127, "Level $DATA2" becomes "Level
        // 127".
        command.replace(QStringLiteral("$DATA2"), QString::number(iData2));
        // Without a remote controller the match has no effect.
        if (IRemoteController* controller = Instance()->GetRemoteController())
            controller->ExecuteCommand(command);
    });
}

// ---- TMidiCommandList ----

TMidiCommandList::TMidiCommandList(IInstanceData* iInstance)
    : TConfigObjectList(iInstance)
{
}

TMidiCommandList::TMidiCommandList(IInstanceData* iInstance, bool iOwnsObjects)
    : TConfigObjectList(iInstance, iOwnsObjects)
{
}

TMidiCommandList::~TMidiCommandList() = default;

TRef<IMidiCommand> TMidiCommandList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IMidiCommand>(ItemAt(iIndex)); });
}

void TMidiCommandList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // The result is dropped: the query is there to refuse an item that is no IMidiCommand, after
    // the base class has made its own checks.
    QueryForced<IMidiCommand>(iItem);
}
