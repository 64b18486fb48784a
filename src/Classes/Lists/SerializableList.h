#pragma once

// TSerializableList: the observable list of serializable program objects
// that stores itself, its items and their metadata as XML or as a value tree
// (JSON), clones itself, hashes its items and synchronises a range of itself
// with another list by content. An owning list is the owner of its items
// and lends them its lock, so one lock guards the list and everything in it.
//
// Stored forms: the list element holds the list's own fields, then one
// child element per item (the item's own element, with the metadata's fields
// written into it); as JSON the list's fields and an array "Items" of item
// objects with the metadata's members merged in. Loading creates each item
// through the instance's factory under the list's item interface by the
// item's "Class"; an item whose class the factory does not know is skipped
// and logged.
//
// TSerializableListMetadata is the base of the metadata objects such lists
// keep beside their items; it shares its list's lock and reports its changes
// straight to the list until it is released.

#include "Classes/Lists/ObservableList.h"
#include "Foundation/CustomAttribute.h"

#include <QString>
#include <QUuid>

class TSerializableList;

// The list class's interface and its item interface (the factory creates
// items under the latter when a list loads).
class ListGUIDAttribute : public TSingleAttribute<QUuid>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class ItemGUIDAttribute : public TSingleAttribute<QUuid>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TSerializableListClassConfig : public TObservableListClassConfig
{
    KV_CLASS(TSerializableListClassConfig, TObservableListClassConfig)

public:
    explicit TSerializableListClassConfig(TClass iClass);

    // Null unless the class declares one.
    const QUuid& ListGUID() const { return fListGUID; }
    const QUuid& ItemGUID() const { return fItemGUID; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QUuid fListGUID;
    QUuid fItemGUID;
};

class ISerializableListMetadata : public virtual ISerializable
{
    KV_INTERFACE_ID("{E2C84A1D-7F35-4B69-9D0E-6A1B3F8C5D27}")
public:
    // A free value for the list's user, never stored.
    virtual qint32 GetTag() const = 0;
    virtual void SetTag(qint32 iValue) = 0;
    // From now on changes are not reported to the list, and the lock is its own again.
    virtual void ReleaseOwner() = 0;

protected:
    ~ISerializableListMetadata() override = default;
};

class ISerializableList : public virtual IObservableList
{
    KV_INTERFACE_ID("{7A4F1C93-2E8B-4D60-B5A7-0C9E3D6F1B42}")
public:
    virtual TRef<ISerializable> GetSerializableListItem(int iIndex) const = 0;
    // Null when the entry has no list metadata.
    virtual TRef<ISerializableListMetadata> GetSerializableListMetadata(int iIndex) const = 0;
    // 32 lower-case hexadecimal digits of the MD5 of the item's compact JSON
    // (with its metadata merged in when iWithMetadata): items with the same
    // stored content have the same hash.
    virtual QString GetItemHash(int iIndex, quint32 iFilter, bool iWithMetadata) const = 0;
    // Replaces fields and items by clones of iValue's.
    virtual void Copy(const ISerializableList* iValue) = 0;
    // A deep copy.
    virtual TRef<ISerializableList> CloneList() const = 0;
    // The XML layer's errors propagate; the list is then unchanged.
    virtual void LoadFromFile(const QString& iFilename) = 0;
    // Indented, atomically.
    virtual void SaveToFile(const QString& iFilename) const = 0;
    // Makes the inclusive range iFromIndex..iToIndex equal by content to the
    // whole of iOtherList, keeping the items whose content is unchanged and
    // sharing the other list's items it inserts. An empty list, a range
    // outside it or a reversed one raise EAssertionFailed before anything changes.
    virtual void SyncPart(int iFromIndex, int iToIndex, const ISerializableList* iOtherList) = 0;
    virtual QUuid GetListGUID() const = 0;
    virtual QUuid GetItemGUID() const = 0;

protected:
    ~ISerializableList() override = default;
};

class TSerializableList : public TObservableList, public virtual ISerializableList
{
    KV_CLASS(TSerializableList, TObservableList)

public:
    // Neither owns its items nor stores their metadata (the factory's and
    // CreateEmpty's way); lists that need more override CreateEmpty.
    explicit TSerializableList(IInstanceData* iInstance);
    // Stores the metadata with the items.
    TSerializableList(IInstanceData* iInstance, bool iOwnsObjects);

    TRef<ISerializable> GetSerializableListItem(int iIndex) const override;
    TRef<ISerializableListMetadata> GetSerializableListMetadata(int iIndex) const override;
    QString GetItemHash(int iIndex, quint32 iFilter, bool iWithMetadata) const override;
    void Copy(const ISerializableList* iValue) override;
    TRef<ISerializableList> CloneList() const override;
    void LoadFromFile(const QString& iFilename) override;
    void SaveToFile(const QString& iFilename) const override;
    void SyncPart(int iFromIndex, int iToIndex, const ISerializableList* iOtherList) override;
    QUuid GetListGUID() const override;
    QUuid GetItemGUID() const override;

    // Called by the list's metadata: forwards the change at the end of the
    // list's current update.
    void MetadataChange(ISerializableListMetadata* iSender, quint32 iDetails);
    // Without locking; raise EArgumentOutOfRangeException outside the list.
    ISerializable* DoGetSerializableListItem(int iIndex) const;
    ISerializableListMetadata* DoGetSerializableListMetadata(int iIndex) const;

protected:
    // Items it owned and its metadata no longer know the list.
    ~TSerializableList() override;

    // After each item and its metadata have been read; nothing here.
    virtual void ItemLoaded(ISerializable* iItem, ISerializableListMetadata* iMetadata);

    // Every item is serializable: another one raises EIntfCastError before it is stored.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // The list's lock goes to every item it owns too.
    void SetMutex(TRef<IMutex> iMutex) override;
    void ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void BeforeDelete(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // A clone when iClone.
    TRef<IInterface> ItemForAssign(IInterface* iItem, bool iClone) override;
    void DetachMetadata(IInterface* iMetadata) override;
    // List metadata takes the field values of the caller's.
    void AssignMetadata(IInterface* iSource, IInterface* iTarget) override;
    // A clone when the list owns its items.
    TRef<IInterface> ItemFromOtherList(IInterface* iItem) override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void ApplyClassConfig(const TInstanceObjectClassConfig& iConfig) override;

    bool OwnsObjects() const { return fOwnsObjects; }
    // Whether the items are stored with their metadata; set by constructors.
    void SetSerializeMetadata(bool iValue) { fSerializeMetadata = iValue; }

    // An item of the class iClassID under the list's item interface, for
    // loading; null (logged) when the factory has none: the entry is skipped.
    virtual TRef<ISerializable> CreateItem(const QString& iClassID);

private:
    friend class TSerializableListMetadata;

    // A warning in the system log.
    void LogSkippedItem(const QString& iReason) const;
    TRef<IPersistentObject> SaveItem(int iIndex, quint32 iFilter, bool iWithMetadata) const;
    IInterface* AsOwner() const;

    const TSerializableListClassConfig* fSerializableListClassConfig = nullptr;
    bool fOwnsObjects = false;
    bool fSerializeMetadata = false;
};

class TSerializableListMetadata : public TSerializableObject, public virtual ISerializableListMetadata
{
    KV_CLASS(TSerializableListMetadata, TSerializableObject)

public:
    // Shares iOwner's lock and reports to it (none when null).
    TSerializableListMetadata(IInstanceData* iInstance, TSerializableList* iOwner);

    qint32 GetTag() const override;
    void SetTag(qint32 iValue) override;
    void ReleaseOwner() override;
    // Once released (no owner), another list may take this metadata as its
    // own entry's: shares iOwner's lock and reports to it from now on.
    // False (nothing changed) while it has an owner.
    virtual bool AttachOwner(TSerializableList* iOwner);

protected:
    ~TSerializableListMetadata() override;

    // Then reports the bits to the owner.
    void NotifyChange() override;

private:
    TSerializableList* fOwner;
    qint32 fTag = 0;
};
