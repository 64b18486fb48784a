#pragma once

// The cartwall's stored model: triggers, their list, items and the item
// list. Every getter reads under the object's lock; every setter changes
// inside an update and announces its change bits (cciGeometry, cciIndex,
// cciOptions for what the players follow; bit 1 for the rest).
//
// An item's trigger list shares the item's lock and owns its triggers,
// whose action lists share the triggers' lock. A page's item list does not
// own its items, so an item keeps its own lock on a page.

#include "Cartwall/CartwallItemIntf.h"
#include "Classes/Persistence/SerializableObject.h"

class IFactory;

class TCartwallTrigger : public TSerializableObject, public virtual ICartwallTrigger
{
    KV_CLASS(TCartwallTrigger, TSerializableObject)

public:
    explicit TCartwallTrigger(IInstanceData* iInstance);

    TCartwallTriggerCondition GetCondition() const override;
    void SetCondition(TCartwallTriggerCondition iValue) override;
    TCartwallTriggerAction GetAction() const override;
    void SetAction(TCartwallTriggerAction iValue) override;
    QString GetOtherItem() const override;
    void SetOtherItem(const QString& iValue) override;
    TRef<IActionList> GetAdditionalActions() const override;

protected:
    ~TCartwallTrigger() override;

    // The action list follows the trigger's lock.
    void SetMutex(TRef<IMutex> iMutex) override;

private:
    TCartwallTriggerCondition fCondition = tcOnStart;
    TCartwallTriggerAction fAction = taStartItem;
    QString fOtherItem;
    TRef<IActionList> fAdditionalActions;
};

class TCartwallTriggerList : public TSerializableList, public virtual ICartwallTriggerList
{
    KV_CLASS(TCartwallTriggerList, TSerializableList)

public:
    // Owns its triggers.
    explicit TCartwallTriggerList(IInstanceData* iInstance);

    TRef<ICartwallTrigger> GetItem(int iIndex) const override;

protected:
    ~TCartwallTriggerList() override = default;

    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};

class TBaseCartwallItem : public TSerializableObject, public virtual ICartwallItem
{
    KV_CLASS(TBaseCartwallItem, TSerializableObject)

public:
    explicit TBaseCartwallItem(IInstanceData* iInstance);

    int GetIndex() const override;
    void SetIndex(int iValue) override;
    QString GetID() const override;
    void SetID(const QString& iValue) override;
    int GetLeft() const override;
    void SetLeft(int iValue) override;
    int GetTop() const override;
    void SetTop(int iValue) override;
    int GetWidth() const override;
    void SetWidth(int iValue) override;
    int GetHeight() const override;
    void SetHeight(int iValue) override;
    TCartwallRect GetRect() const override;
    void SetRect(const TCartwallRect& iValue) override;
    TCartwallItemOptions GetOptions() const override;
    void SetOptions(TCartwallItemOptions iValue) override;
    TRef<ICartwallTriggerList> GetTriggers() const override;
    QString GetCaption() const override;
    bool GetSelected() const override;
    void SetSelected(bool iValue) override;

protected:
    ~TBaseCartwallItem() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // The trigger list follows the item's lock.
    void SetMutex(TRef<IMutex> iMutex) override;

    // Under the lock, inside an update.
    virtual void DoSetOptions(TCartwallItemOptions iValue);
    // "?" here.
    virtual QString DoGetCaption() const;

private:
    int fIndex = 0;
    QString fID;
    qint32 fLeft = 0;
    qint32 fTop = 0;
    qint32 fWidth = 1;
    qint32 fHeight = 1;
    TCartwallItemOptions fOptions;
    TRef<ICartwallTriggerList> fTriggers;
    bool fSelected = false;
};

class TAudioCartwallItem : public TBaseCartwallItem, public virtual IAudioCartwallItem
{
    KV_CLASS(TAudioCartwallItem, TBaseCartwallItem)

public:
    // The reader fills an item made without a playlist item.
    explicit TAudioCartwallItem(IInstanceData* iInstance, TRef<IPlaylistItem> iPlaylistItem = {});

    TRef<IPlaylistItem> GetPlaylistItem() const override;

protected:
    ~TAudioCartwallItem() override;

    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    QString DoGetCaption() const override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

private:
    void HoldPlaylistItem(TRef<IPlaylistItem> iItem);

    TRef<IPlaylistItem> fPlaylistItem;
};

class TCartwallItemList : public TSerializableList, public virtual ICartwallItemList
{
    KV_CLASS(TCartwallItemList, TSerializableList)

public:
    TCartwallItemList(IInstanceData* iInstance, bool iOwnsObjects);

    TRef<ICartwallItem> GetItem(int iIndex) const override;
    int IndexOfUniqueID(const QString& iID) const override;
    TRef<ICartwallItem> FindByUniqueID(const QString& iID) const override;
    TRef<ICartwallItem> FindByIndex(int iIndex) const override;
    TRef<ICartwallItemList> GetOtherItems(ICartwallItem* iItem) const override;

protected:
    ~TCartwallItemList() override = default;

    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // Without locking.
    ICartwallItem* CartwallItemAt(int iIndex) const;
};

// Lists the item and trigger classes with iFactory, as the cartwall module does.
void ProvideCartwallItemClasses(IFactory* iFactory);
