/*
 * Pairs a command text with the action list it triggers, and keeps such pairs in a typed list. A
 * command gets its action list from the instance's factory in the constructor and joins it to its
 * own lock in AfterConstruction, so text and actions are guarded together. Loading and saving
 * bypass the configuration-object layer and use the plain serializer with the fields declared in
 * the class definition. The list checks an item's type on insertion, which its typed getter relies
 * on when it casts.
 */
#include "Actions/ActionCommand.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

namespace {

TRef<IActionList> NewActionList(IInstanceData* iInstance)
{
    IFactory* factory = iInstance->GetFactory();
    // Throwing here ends the command's constructor, so the call below never follows a null factory
    // pointer.
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Action commands need the instance's factory"));
    return factory->CreateActionList();
}

} // namespace

KV_DEFINE_CLASS(TActionCommand, [](TClassInfoBuilder<TActionCommand>& b) {
    b.Implements<IActionCommand>();
    b.Attribute(FactoryClassGUIDAttribute(IActionCommand::InterfaceID()));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    // "Enabled" first, as the file has it.
    b.FieldOrder(foBaseFirst);
    b.Field("fCommand", &TActionCommand::fCommand, PersistentStringAttribute(QStringLiteral("Command"), QString()));
    b.Field("fActions", &TActionCommand::fActions,
            PersistentSerializableAttribute(QStringLiteral("Actions"), 0, cAllChanges, true));
})

KV_DEFINE_CLASS(TActionCommandList, [](TClassInfoBuilder<TActionCommandList>& b) {
    b.Implements<IActionCommandList>();
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(ListGUIDAttribute(IActionCommandList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IActionCommand::InterfaceID()));
})

TActionCommand::TActionCommand(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fActions(NewActionList(iInstance))
{
}

TActionCommand::~TActionCommand() = default;

void TActionCommand::AfterConstruction()
{
    TConfigObject::AfterConstruction();
    fActions->SetSharedLock(ObjectLock().Get());
}

TRef<IActionList> TActionCommand::GetActions() const
{
    // The reference is copied under the lock and used by the caller after its release; it still
    // points to the live list, so edits through it change this command.
    return RunInRead([&] { return fActions; });
}

QString TActionCommand::GetCommand() const
{
    return LockedRead(fCommand);
}

void TActionCommand::SetCommand(const QString& iValue)
{
    LockedWrite(fCommand, iValue);
}

QString TActionCommand::GetDefaultCaption() const
{
    return fCommand;
}

void TActionCommand::LoadFieldsFromXML(ISXMLNode* iNode)
{
    // This override and the four below have to name the same base, or a command would be written
    // in one form and read back in another.
    TSerializableObject::LoadFieldsFromXML(iNode);
}

void TActionCommand::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TSerializableObject::SaveFieldsToXML(iNode, iFilter);
}

void TActionCommand::LoadFields(const IPersistentObject* iObject)
{
    TSerializableObject::LoadFields(iObject);
}

TRef<IPersistentObject> TActionCommand::SaveFields(quint32 iFilter) const
{
    return TSerializableObject::SaveFields(iFilter);
}

void TActionCommand::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TSerializableObject::AssignFields(iSource, iCopy);
}

TActionCommandList::TActionCommandList(IInstanceData* iInstance)
    : TConfigObjectList(iInstance)
{
}

TActionCommandList::TActionCommandList(IInstanceData* iInstance, bool iOwnsObjects)
    : TConfigObjectList(iInstance, iOwnsObjects)
{
}

TActionCommandList::~TActionCommandList() = default;

TRef<IActionCommand> TActionCommandList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IActionCommand>(ItemAt(iIndex)); });
}

void TActionCommandList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // Called for its exception alone; the cast result is dropped.
    QueryForced<IActionCommand>(iItem);
}
