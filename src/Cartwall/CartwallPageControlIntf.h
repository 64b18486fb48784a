#pragma once

// A cartwall page: its items with one player per audio item, their
// numbering and placement on the grid, the NEXT sequence, selection,
// triggers, and the page file it was loaded from or saved to.

#include "Cartwall/CartPlayerControlIntf.h"
#include "Cartwall/CartwallItemIntf.h"

#include <QPoint>

class ICartwallControl;
class IPlaylist;
class IStrings;
class ISXMLNode;

class IActiveCartwallItemMetadata : public virtual ISerializableListMetadata
{
    KV_INTERFACE_ID("{80775472-5CC0-4A20-BBC1-AA5487A64985}")
public:
    // Null for items that are not audio items.
    virtual TRef<ICartPlayerControl> GetPlayerControl() const = 0;

protected:
    ~IActiveCartwallItemMetadata() override = default;
};

class IActiveCartwallItemList : public virtual ICartwallItemList
{
    KV_INTERFACE_ID("{A93F55A6-D2BC-4F44-B642-6F636E50BB17}")
public:
    virtual TRef<IActiveCartwallItemMetadata> GetMetadata(int iIndex) const = 0;

protected:
    ~IActiveCartwallItemList() override = default;
};

class ICartwallPageControl : public virtual ISerializable
{
    KV_INTERFACE_ID("{96953B3E-E4A8-418C-A0AB-B5692DB36F77}")
public:
    // Held without a reference count: the controller outlives its pages.
    virtual ICartwallControl* GetCartwallControl() const = 0;
    virtual QString GetCaption() const = 0;
    virtual void SetCaption(const QString& iValue) = 0;
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;
    virtual bool GetModified() const = 0;
    virtual void SetModified(bool iValue) = 0;
    virtual TRef<IActiveCartwallItemList> GetItems() const = 0;
    // A copy of the item IDs.
    virtual TRef<IStrings> GetSequence() const = 0;
    virtual void SetSequence(const IStrings* iValue) = 0;
    virtual TRef<ICartPlayerControl> GetPlayerControl(int iIndex) const = 0;
    // Null when the item is not on the page.
    virtual TRef<ICartPlayerControl> GetPlayerControlOfItem(ICartwallItem* iItem) const = 0;
    virtual TRef<ICartwallItem> GetCurrentItem() const = 0;
    virtual void GetCurrentItemEx(TRef<ICartwallItem>& oItem, qint64& oStartTickCount) const = 0;
    // iRect names the first and last column and row (inclusive).
    virtual bool PositionItem(ICartwallItem* iItem, const TCartwallRect& iRect) = 0;
    virtual TRef<ICartwallItem> GetItemAtPos(const QPoint& iCell) const = 0;
    virtual bool GetFirstFreeSpot(const QPoint& iFrom, QPoint& oCell) const = 0;
    virtual bool AddPlaylistItems(IPlaylist* iItems, const QPoint& iCell, bool iAllowReplaceForFirst) = 0;
    // Players that are playing (fading ones do not count).
    virtual int GetActiveItemCount() const = 0;
    virtual TRef<ICartwallItem> GetCurrentInSequence() const = 0;
    virtual TRef<ICartwallItem> GetNextInSequence() const = 0;
    virtual void StartNext() = 0;
    virtual void StopAll() = 0;
    virtual void FadeOutAll() = 0;
    virtual bool CanCloseItem(ICartwallItem* iItem) const = 0;
    virtual void SelectItem(ICartwallItem* iItem) = 0;
    virtual void UnselectItem(ICartwallItem* iItem) = 0;
    // Page files (".kcp") and cart sets of older releases (".kvc").
    virtual void LoadFromFile(const QString& iFilename) = 0;
    virtual void LoadFromV4XML(ISXMLNode* iNode) = 0;
    virtual void SaveToFile(const QString& iFilename) = 0;

protected:
    ~ICartwallPageControl() override = default;
};

class ICartwallPageControlList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{6463F61E-379F-4C2D-8D62-7FE479250290}")
public:
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<ICartwallPageControl> GetItem(int iIndex) const = 0;

protected:
    ~ICartwallPageControlList() override = default;
};
