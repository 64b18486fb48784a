#pragma once

// TConfigObjectList: the serializable list of configuration objects of many
// classes (remotes, log outputs, databases, DSP plugins, encoder
// connections ...). It switches its items on and off together and moves
// them to and from the configuration as one section per item, each section
// starting with "Type=" and the item's class ID.
//
// A normal list owns its items: they share its lock, start when they join an
// active list and stop before they leave it. A passive list (the plain
// constructor, and every empty copy made for slices and clones) neither owns
// nor switches them, so it can hold items that belong to another list.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/CustomAttribute.h"

#include <QString>

// Fixes the section prefix of a list class and its descendants.
class SectionPrefixAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class IConfigObjectList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{3E9B6C41-8D27-4A5F-B1E0-5C4D2F7A8E93}")
public:
    virtual bool GetActive() const = 0;
    // Gives every item the state, in order (a passive list too); setting the
    // state the list has does nothing.
    virtual void SetActive(bool iValue) = 0;
    // One section per item, in order.
    virtual TRef<IConfigValuesList> GetConfig() const = 0;
    // Replaces the items by objects made from the sections by their "Type";
    // a section that cannot be made into an item is logged and left out.
    virtual void SetConfig(const IConfigValuesList* iConfig) = 0;
    // The element name less its final "s" ("Remotes" gives "Remote"), "Item"
    // when it has none, unless the class declares SectionPrefixAttribute.
    virtual QString GetSectionPrefix() const = 0;

protected:
    ~IConfigObjectList() override = default;
};

class TConfigObjectList : public TSerializableList, public virtual IConfigObjectList
{
    KV_CLASS(TConfigObjectList, TSerializableList)

public:
    // A passive list.
    explicit TConfigObjectList(IInstanceData* iInstance);
    // A normal list; as a rule it owns its items.
    TConfigObjectList(IInstanceData* iInstance, bool iOwnsObjects);

    bool GetActive() const override;
    void SetActive(bool iValue) override;
    TRef<IConfigValuesList> GetConfig() const override;
    void SetConfig(const IConfigValuesList* iConfig) override;
    QString GetSectionPrefix() const override;

    // Under the read lock; raises EArgumentOutOfRangeException outside the list.
    TRef<IConfigObject> GetItem(int iIndex) const;

    bool IsPassive() const { return fPassive; }

protected:
    ~TConfigObjectList() override;

    // Every item is a configuration object: another one raises EIntfCastError before it is stored.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // A non-passive list gives the item its state.
    void ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // A non-passive list stops the item.
    void BeforeDelete(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    const bool fPassive;
    bool fActive = false;
};
