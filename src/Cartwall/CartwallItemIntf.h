#pragma once

// The cartwall's model as its users see it: items (rectangles on a page's
// grid, each standing for one cart player), the triggers that tie an item's
// start, stop or START NEXT marker to another item of the same page, and
// the lists that hold them. Items are addressed by their unique ID (a GUID
// in registry text form); the number on the grid is derived, not stored.

#include "Cartwall/CartwallTypes.h"
#include "Classes/Lists/SerializableList.h"

#include <QPoint>
#include <QString>

class IActionList;
class IPlaylistItem;

// Change bits of an item that its player reacts to.
inline constexpr quint32 cciGeometry = 0x4;
inline constexpr quint32 cciIndex = 0x8;
inline constexpr quint32 cciOptions = 0x10;

// A half-open cell rectangle: Left..Right-1, Top..Bottom-1.
struct TCartwallRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool Contains(const QPoint& iCell) const
    {
        return iCell.x() >= Left && iCell.x() < Right && iCell.y() >= Top && iCell.y() < Bottom;
    }
    bool Intersects(const TCartwallRect& iOther) const
    {
        return Left < iOther.Right && iOther.Left < Right && Top < iOther.Bottom && iOther.Top < Bottom;
    }
    bool operator==(const TCartwallRect&) const = default;
};

class ICartwallTrigger : public virtual ISerializable
{
    KV_INTERFACE_ID("{4AA97192-197B-4AF6-A7F8-64A474A0C367}")
public:
    virtual TCartwallTriggerCondition GetCondition() const = 0;
    virtual void SetCondition(TCartwallTriggerCondition iValue) = 0;
    virtual TCartwallTriggerAction GetAction() const = 0;
    virtual void SetAction(TCartwallTriggerAction iValue) = 0;
    // The ID of the item on the same page the action targets.
    virtual QString GetOtherItem() const = 0;
    virtual void SetOtherItem(const QString& iValue) = 0;
    // Run after the action, whatever it is.
    virtual TRef<IActionList> GetAdditionalActions() const = 0;

protected:
    ~ICartwallTrigger() override = default;
};

class ICartwallTriggerList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{AFEDFE6A-5485-42B4-946B-5D2F975F0B34}")
public:
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<ICartwallTrigger> GetItem(int iIndex) const = 0;

protected:
    ~ICartwallTriggerList() override = default;
};

class ICartwallItem : public virtual ISerializable
{
    KV_INTERFACE_ID("{93F9ED57-C524-4BED-8022-DA1DB9BD9178}")
public:
    // The number on the grid, from 1; 0 = none.
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int iValue) = 0;
    virtual QString GetID() const = 0;
    virtual void SetID(const QString& iValue) = 0;
    // Column and row of the top-left cell, from 0.
    virtual int GetLeft() const = 0;
    virtual void SetLeft(int iValue) = 0;
    virtual int GetTop() const = 0;
    virtual void SetTop(int iValue) = 0;
    // In cells.
    virtual int GetWidth() const = 0;
    virtual void SetWidth(int iValue) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetHeight(int iValue) = 0;
    virtual TCartwallRect GetRect() const = 0;
    // Sets without comparing; announces every change bit.
    virtual void SetRect(const TCartwallRect& iValue) = 0;
    virtual TCartwallItemOptions GetOptions() const = 0;
    virtual void SetOptions(TCartwallItemOptions iValue) = 0;
    virtual TRef<ICartwallTriggerList> GetTriggers() const = 0;
    virtual QString GetCaption() const = 0;
    virtual bool GetSelected() const = 0;
    virtual void SetSelected(bool iValue) = 0;

protected:
    ~ICartwallItem() override = default;
};

class IAudioCartwallItem : public virtual ICartwallItem
{
    KV_INTERFACE_ID("{624C2B1F-ABA1-493A-A292-7ACCB73F6C2A}")
public:
    virtual TRef<IPlaylistItem> GetPlaylistItem() const = 0;

protected:
    ~IAudioCartwallItem() override = default;
};

class ICartwallItemList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{6F6C2C56-925A-4F08-887D-0ED671735A96}")
public:
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<ICartwallItem> GetItem(int iIndex) const = 0;
    // Exact, case-sensitive; -1 / null when no item has the ID.
    virtual int IndexOfUniqueID(const QString& iID) const = 0;
    virtual TRef<ICartwallItem> FindByUniqueID(const QString& iID) const = 0;
    // The first item in list order whose number is iIndex (a number, not a position).
    virtual TRef<ICartwallItem> FindByIndex(int iIndex) const = 0;
    // A new list that does not own its items: all but iItem (by identity), in order.
    virtual TRef<ICartwallItemList> GetOtherItems(ICartwallItem* iItem) const = 0;

protected:
    ~ICartwallItemList() override = default;
};
