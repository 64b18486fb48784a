#pragma once

// TActionCommand: one user-defined command, a text and the action list it
// runs. Its caption is its command text. Stored as "TActionCommand" without
// a class attribute: "Enabled" ("off" when disabled), "Command", "Actions"
// (left out while empty).
//
// TActionCommandList: the commands in the user's order, stored as
// "TActionCommandList" without attributes. It does not own its commands.

#include "Actions/ActionCommandIntf.h"
#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"

#include <QString>

class TActionCommand final : public TConfigObject, public virtual IActionCommand
{
    KV_CLASS(TActionCommand, TConfigObject)

public:
    // The action list comes from the factory, empty.
    explicit TActionCommand(IInstanceData* iInstance);

    TRef<IActionList> GetActions() const override;
    QString GetCommand() const override;
    void SetCommand(const QString& iValue) override;

protected:
    ~TActionCommand() override;

    // The actions share the command's lock.
    void AfterConstruction() override;
    // The command text.
    QString GetDefaultCaption() const override;

    // Stored in the plain object form (fields that differ from their
    // defaults, the actions nested), not as a configuration section: the
    // file keeps the form other installations write.
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

private:
    QString fCommand;
    TRef<IActionList> fActions;
};

class TActionCommandList final : public TConfigObjectList, public virtual IActionCommandList
{
    KV_CLASS(TActionCommandList, TConfigObjectList)

public:
    // A passive list, as every empty copy is.
    explicit TActionCommandList(IInstanceData* iInstance);
    TActionCommandList(IInstanceData* iInstance, bool iOwnsObjects);

    TRef<IActionCommand> GetItem(int iIndex) const override;

protected:
    ~TActionCommandList() override;

    // Every item is an action command: another one raises EIntfCastError before it is stored.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};
