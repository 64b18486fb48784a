#pragma once

// Standard attributes: the free item attributes the system knows in
// advance, each with the kind of editor field that edits it and, for list
// kinds, the values to offer. The instance keeps one list, loaded at start-up
// from "StandardAttributes.xml" in the config folder (or converted from the
// older "Attributes" section of the "gui" configuration); the databases keep
// further lists that the attribute editor merges.

#include "Classes/Persistence/AttributeKind.h"
#include "Classes/Lists/SerializableList.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/StringsAdapter.h"

#include <QString>

class IInstanceData;

class IStandardAttribute : public virtual ISerializable
{
    KV_INTERFACE_ID("{5B0E7C21-93A4-4F6D-8E15-C2A7D94F3B68}")
public:
    virtual QString GetName() const = 0;
    virtual void SetName(const QString& iValue) = 0;
    virtual TAttributeKind GetKind() const = 0;
    virtual void SetKind(TAttributeKind iValue) = 0;
    // The attribute's own list, not a copy; changing its entries marks no
    // change on the attribute.
    virtual TRef<IStrings> GetValues() const = 0;

protected:
    ~IStandardAttribute() override = default;
};

class IStandardAttributeList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{A3D61F84-2C7E-4B95-9F08-61E4B2C7D5A9}")
public:
    // Under the read lock; raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IStandardAttribute> GetItem(int iIndex) const = 0;
    // A new plain string list of the names in list order.
    virtual TRef<IStrings> GetNames() const = 0;
    // The first attribute with exactly this name (case counts), or none.
    virtual TRef<IStandardAttribute> FindByName(const QString& iName) const = 0;
    // Adds copies of iOtherList's attributes whose names (case ignored) this
    // list does not have yet; of equal names in iOtherList the first counts.
    virtual void Merge(const IStandardAttributeList* iOtherList) = 0;

protected:
    ~IStandardAttributeList() override = default;
};

class TStandardAttribute : public TSerializableObject, public virtual IStandardAttribute
{
    KV_CLASS(TStandardAttribute, TSerializableObject)

public:
    explicit TStandardAttribute(IInstanceData* iInstance);

    QString GetName() const override;
    void SetName(const QString& iValue) override;
    TAttributeKind GetKind() const override;
    void SetKind(TAttributeKind iValue) override;
    TRef<IStrings> GetValues() const override;

protected:
    ~TStandardAttribute() override;

private:
    QString fName;
    TAttributeKind fKind = akSingleLine;
    TRef<IStrings> fValues;
};

class TStandardAttributeList : public TSerializableList, public virtual IStandardAttributeList
{
    KV_CLASS(TStandardAttributeList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    TRef<IStandardAttribute> GetItem(int iIndex) const override;
    TRef<IStrings> GetNames() const override;
    TRef<IStandardAttribute> FindByName(const QString& iName) const override;
    void Merge(const IStandardAttributeList* iOtherList) override;

protected:
    ~TStandardAttributeList() override;

    // Every item is a standard attribute: another one raises EIntfCastError before it is stored.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};

// The instance's start-up load: "StandardAttributes.xml" in the config
// folder when it exists (an error while reading keeps what was read),
// otherwise the older section "Attributes" of the configuration category
// "gui", one attribute per name=value line.
void LoadInstanceStandardAttributes(IInstanceData* iInstance, IStandardAttributeList* iList);
// Writes iList as the instance's "StandardAttributes.xml" (atomically: on a
// failure the file before stays); raises the writer's error.
void SaveInstanceStandardAttributes(IInstanceData* iInstance, const IStandardAttributeList* iList);
