#pragma once

// TCartwallPageControl: the model of one cartwall page. It holds the
// page's items and, through its active item list, one cart player per
// audio item; it numbers the items, places new ones in free cells, moves
// items without overlap, runs the NEXT sequence, selection and triggers,
// knows the playing item that started last, and tracks whether the page
// differs from its last saved state. Page files (".kcp") and cart sets of
// older releases (".kvc") are read and written here too.
//
// Page, item list, list metadata and players lock one recursive mutex,
// handed down by the cartwall control, which shares it as well. Messages
// arrive on the shared "Audio" dispatch thread.

#include "Cartwall/CartwallItems.h"
#include "Cartwall/CartwallPageControlIntf.h"
#include "Classes/Persistence/SerializableObject.h"

#include <atomic>

class TCartwallPageControl;

// Change bits of a page.
inline constexpr quint32 ccpgItems = 0x1;
inline constexpr quint32 ccpgItemChange = 0x2;
inline constexpr quint32 ccpgPlayers = 0x4;

class TActiveCartwallItemMetadata : public TSerializableListMetadata, public virtual IActiveCartwallItemMetadata
{
    KV_CLASS(TActiveCartwallItemMetadata, TSerializableListMetadata)

public:
    TActiveCartwallItemMetadata(IInstanceData* iInstance, TSerializableList* iOwner,
                                TRef<ICartPlayerControl> iPlayerControl);

    TRef<ICartPlayerControl> GetPlayerControl() const override { return fPlayerControl; }

protected:
    ~TActiveCartwallItemMetadata() override = default;

private:
    TRef<ICartPlayerControl> fPlayerControl;
};

class TActiveCartwallItemList : public TCartwallItemList, public virtual IActiveCartwallItemList
{
    KV_CLASS(TActiveCartwallItemList, TCartwallItemList)

public:
    TActiveCartwallItemList(IInstanceData* iInstance, TCartwallPageControl* iPageControl);

    TRef<IActiveCartwallItemMetadata> GetMetadata(int iIndex) const override;
    // The page is going: its players and the list forget it.
    void PageGone();
    // The page's lock changed (it left or joined a list): the list and the players take it too.
    void FollowLock(TRef<IMutex> iMutex);
    // Without locking.
    ICartPlayerControl* PlayerAt(int iIndex) const;
    // Posts iMessage to the queue of every player of the list.
    void PostToPlayers(const TMessageRec& iMessage);

protected:
    ~TActiveCartwallItemList() override = default;

    // Gives an item without an ID, or with one another item has, a new GUID.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // Refuses an item whose player is playing or fading, so that neither a
    // CLOSE nor a LOAD into its cart cuts it on air; once the page is gone
    // every item may go.
    bool CanDelete(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    TRef<IInterface> CreateMetadata(IInterface* iItem) override;
    void ItemAdded(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    void ItemRemoved(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    TCartwallPageControl* fPageControl;
};

class TCartwallPageControl : public TSerializableObject, public virtual ICartwallPageControl
{
    KV_CLASS(TCartwallPageControl, TSerializableObject)

public:
    // Raises EMessage "Default constructor cannot be used": a page needs its cartwall.
    explicit TCartwallPageControl(IInstanceData* iInstance);
    TCartwallPageControl(IInstanceData* iInstance, TRef<IMutex> iMutex, ICartwallControl* iCartwallControl);

    ICartwallControl* GetCartwallControl() const override { return fCartwallControl; }
    QString GetCaption() const override;
    void SetCaption(const QString& iValue) override;
    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;
    bool GetModified() const override;
    void SetModified(bool iValue) override;
    TRef<IActiveCartwallItemList> GetItems() const override;
    TRef<IStrings> GetSequence() const override;
    void SetSequence(const IStrings* iValue) override;
    TRef<ICartPlayerControl> GetPlayerControl(int iIndex) const override;
    TRef<ICartPlayerControl> GetPlayerControlOfItem(ICartwallItem* iItem) const override;
    TRef<ICartwallItem> GetCurrentItem() const override;
    void GetCurrentItemEx(TRef<ICartwallItem>& oItem, qint64& oStartTickCount) const override;
    bool PositionItem(ICartwallItem* iItem, const TCartwallRect& iRect) override;
    TRef<ICartwallItem> GetItemAtPos(const QPoint& iCell) const override;
    bool GetFirstFreeSpot(const QPoint& iFrom, QPoint& oCell) const override;
    bool AddPlaylistItems(IPlaylist* iItems, const QPoint& iCell, bool iAllowReplaceForFirst) override;
    int GetActiveItemCount() const override;
    TRef<ICartwallItem> GetCurrentInSequence() const override;
    TRef<ICartwallItem> GetNextInSequence() const override;
    void StartNext() override;
    void StopAll() override;
    void FadeOutAll() override;
    bool CanCloseItem(ICartwallItem* iItem) const override;
    void SelectItem(ICartwallItem* iItem) override;
    void UnselectItem(ICartwallItem* iItem) override;
    void LoadFromFile(const QString& iFilename) override;
    void LoadFromV4XML(ISXMLNode* iNode) override;
    void SaveToFile(const QString& iFilename) override;

    // The controller is going: from now on the page has none.
    void CartwallControlGone();

    // The list's hooks: an item came or went (inside the list's update).
    void ItemsChanged(ICartPlayerControl* iAddedPlayer, ICartPlayerControl* iRemovedPlayer);

protected:
    ~TCartwallPageControl() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void CheckModified(bool& ioModified) override;
    // The item list and the players follow the page's lock.
    void SetMutex(TRef<IMutex> iMutex) override;
    // The update step: current item, sequence, numbering, modification.
    void IncrementUpdateState() override;
    void AfterLoad() override;

private:
    TActiveCartwallItemList* List() const { return fList; }
    void UpdateCurrentItem();
    void UpdateSequence();
    void UpdateNumbering();
    void FireTriggers(ICartwallItem* iItem, TCartwallTriggerCondition iCondition);
    ICartPlayerControl* PlayerOf(const ICartwallItem* iItem) const;
    bool CellFree(const QPoint& iCell) const;
    QSize GridSize() const;
    TCartwallNumbering Numbering() const;
    void RecordHash();
    // The hash of the stored form without what loads measure (durations).
    QString StoredFormHash() const;

    QString fCaption;
    TRef<IActiveCartwallItemList> fItems;
    TActiveCartwallItemList* fList = nullptr;
    TRef<IStrings> fSequence;
    QString fFilename;
    bool fModified = false;
    QString fHashBeforeModified;
    // Cleared when the page leaves the cartwall, without the lock.
    std::atomic<ICartwallControl*> fCartwallControl = nullptr;
    bool fCartwallControlChanged = false;
    quint32 fPendingChanges = 0;
    TRef<ICartwallItem> fCurrentItem;
    qint64 fCurrentItemStartTickCount = 0;
    TRef<ICartwallItem> fCurrentInSequence;
    TRef<ICartwallItem> fNextInSequence;
};

// Reads a page file, cart set or preset: a regular file of at most 64 MiB
// holding XML without a document type (no DTD, no entities). Raises
// EMessage otherwise and what the XML reader raises.
TRef<ISXMLDocument> LoadCartwallXMLFile(const QString& iFilename);
