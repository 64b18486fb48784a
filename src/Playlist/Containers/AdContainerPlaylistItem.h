#pragma once

// Advertising containers: a container holding one advertising block
// together with the block's address (the database and station whose
// scheduler built it, the slot and the block number), so the block can be
// rebuilt later from the current campaigns. TAdContainerPlaylistItem holds
// the block in its inner playlist, TAdRegionContainerPlaylistItem per
// region. Both are failsafe: an item that cannot be opened is left out.

#include "Playlist/Containers/ContainerPlaylistItem.h"
#include "Playlist/Containers/RegionContainerPlaylistItem.h"

// The address fields of both kinds are stored as attributes of the item
// element; every change of one marks all change bits.
class TAdContainerPlaylistItem : public TContainerPlaylistItem, public virtual IAdContainerPlaylistItem
{
    KV_CLASS(TAdContainerPlaylistItem, TContainerPlaylistItem)

public:
    using TContainerPlaylistItem::TContainerPlaylistItem;

    QString GetAdDatabase() const override { return LockedRead(fAdDatabase); }
    void SetAdDatabase(const QString& iValue) override { LockedWrite(fAdDatabase, iValue, cAllChanges); }
    QString GetAdStation() const override { return LockedRead(fAdStation); }
    void SetAdStation(const QString& iValue) override { LockedWrite(fAdStation, iValue, cAllChanges); }
    TDateTime GetAdSlot() const override { return LockedRead(fAdSlot); }
    void SetAdSlot(TDateTime iValue) override;
    qint32 GetAdBlock() const override { return LockedRead(fAdBlock); }
    void SetAdBlock(qint32 iValue) override { LockedWrite(fAdBlock, iValue, cAllChanges); }
    QString GetRegionMapping() const override { return LockedRead(fRegionMapping); }
    void SetRegionMapping(const QString& iValue) override { LockedWrite(fRegionMapping, iValue, cAllChanges); }

protected:
    ~TAdContainerPlaylistItem() override;

    // Titled "Advertising", of type advertising, failsafe.
    void SetDefaults() override;

private:
    QString fAdDatabase;
    QString fAdStation;
    TDateTime fAdSlot;
    qint32 fAdBlock = 0;
    QString fRegionMapping;
};

class TAdRegionContainerPlaylistItem : public TRegionContainerPlaylistItem,
                                       public virtual IAdRegionContainerPlaylistItem
{
    KV_CLASS(TAdRegionContainerPlaylistItem, TRegionContainerPlaylistItem)

public:
    using TRegionContainerPlaylistItem::TRegionContainerPlaylistItem;

    QString GetAdDatabase() const override { return LockedRead(fAdDatabase); }
    void SetAdDatabase(const QString& iValue) override { LockedWrite(fAdDatabase, iValue, cAllChanges); }
    QString GetAdStation() const override { return LockedRead(fAdStation); }
    void SetAdStation(const QString& iValue) override { LockedWrite(fAdStation, iValue, cAllChanges); }
    TDateTime GetAdSlot() const override { return LockedRead(fAdSlot); }
    void SetAdSlot(TDateTime iValue) override;
    qint32 GetAdBlock() const override { return LockedRead(fAdBlock); }
    void SetAdBlock(qint32 iValue) override { LockedWrite(fAdBlock, iValue, cAllChanges); }
    QString GetRegionMapping() const override { return LockedRead(fRegionMapping); }
    void SetRegionMapping(const QString& iValue) override { LockedWrite(fRegionMapping, iValue, cAllChanges); }

protected:
    ~TAdRegionContainerPlaylistItem() override;

    void SetDefaults() override;

private:
    QString fAdDatabase;
    QString fAdStation;
    TDateTime fAdSlot;
    qint32 fAdBlock = 0;
    QString fRegionMapping;
};
