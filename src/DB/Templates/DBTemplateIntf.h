#pragma once

// Hour templates as the rest of the program sees them: the running order of
// one hour, an ordered list of template items, each saying what the
// playlist generator puts at its place and how it is timed. Every entry has
// a metadata object that the template's timing pass keeps current (start
// within the hour, effective length, the gap before a fixed-time group);
// nothing of that metadata is stored.
//
// Getters read under the object's read lock; setters change inside one
// update and mark the object's default change bits only when the value
// differs. The classes are DB/Templates/DBTemplate.h and
// DB/Templates/DBTemplateItems.h; the advertising kind lives with the
// advertising module (modules/DBAdvertising).

#include "Classes/Lists/SerializableList.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "DB/DBTypes.h"
#include "DB/Templates/DBSchedulingTemplateIntf.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Playlist/Containers/ContainerItemTypes.h"

#include <QString>
#include <QtGlobal>

class IPlaylist;
class IStrings;

// The colour value that means "the kind's own colour".
inline constexpr TColor cDBTemplateItemDefaultColor = 0x20000000;

// The highest music block a music template has, and the highest advertising
// block; stored block numbers are clamped into 1..these when loaded.
inline constexpr int cDBTemplateMaxMusicBlock = 16;
inline constexpr int cDBTemplateMaxAdBlock = 128;
// Regions of a region container entry: 1..255.
inline constexpr int cDBTemplateMaxRegion = 255;

class IDBTemplateItem : public virtual ISerializable
{
    KV_INTERFACE_ID("{6B2E8F41-93C7-4A05-B1D8-5E0F7C3A9D62}")
public:
    virtual TTiming GetTiming() const = 0;
    virtual void SetTiming(TTiming iValue) = 0;
    // Seconds: the estimated length the timing pass lays out.
    virtual double GetDuration() const = 0;
    virtual void SetDuration(double iValue) = 0;
    // The entry fills the time up to the next fixed-time entry.
    virtual bool GetInfinite() const = 0;
    virtual void SetInfinite(bool iValue) = 0;
    virtual double GetExtraDuration() const = 0;
    virtual void SetExtraDuration(double iValue) = 0;
    // Library item IDs; empty or "0" means none.
    virtual QString GetOpener() const = 0;
    virtual void SetOpener(const QString& iValue) = 0;
    virtual QString GetCloser() const = 0;
    virtual void SetCloser(const QString& iValue) = 0;
    virtual QString GetRegionContainerFillerItem() const = 0;
    virtual void SetRegionContainerFillerItem(const QString& iValue) = 0;
    virtual QString GetRegionContainerFillerFolder() const = 0;
    virtual void SetRegionContainerFillerFolder(const QString& iValue) = 0;
    virtual TDBTemplateItemOptions GetOptions() const = 0;
    virtual void SetOptions(TDBTemplateItemOptions iValue) = 0;
    // A fraction of a day from the top of the hour; negative: before it.
    virtual TDateTime GetFixTime() const = 0;
    virtual void SetFixTime(TDateTime iValue) = 0;
    // Whole seconds a soft fixed time may be delayed.
    virtual qint32 GetFixTimeFrame() const = 0;
    virtual void SetFixTimeFrame(qint32 iValue) = 0;
    // The 168-character hour grid text (empty: every hour).
    virtual QString GetHourRestrictions() const = 0;
    virtual void SetHourRestrictions(const QString& iValue) = 0;
    virtual QString GetReplaceTitle() const = 0;
    virtual void SetReplaceTitle(const QString& iValue) = 0;
    virtual TDBTemplateItemCapabilities GetCapabilities() const = 0;
    // The kind's translated description, or what the kind shows instead.
    virtual QString GetSummary() const = 0;

protected:
    ~IDBTemplateItem() override = default;
};

class IBaseFolderDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{0D4A7C92-5E1B-4F83-A6C9-2B7E8D1F4A30}")
public:
    // A library folder ID.
    virtual QString GetFolder() const = 0;
    virtual void SetFolder(const QString& iValue) = 0;
    // Subfolders too.
    virtual bool GetRecursive() const = 0;
    virtual void SetRecursive(bool iValue) = 0;

protected:
    ~IBaseFolderDBTemplateItem() override = default;
};

class IBaseRandomDBTemplateItem : public virtual IBaseFolderDBTemplateItem
{
    KV_INTERFACE_ID("{9E3B1A64-7C28-4D5F-8B02-C4F6A9E1D753}")
public:
    // pitUnknown: any type.
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;
    // The item's own name=value list of attribute conditions, edited in place.
    virtual TRef<IStrings> GetAttributes() const = 0;

protected:
    ~IBaseRandomDBTemplateItem() override = default;
};

class IRandomDBTemplateItem : public virtual IBaseRandomDBTemplateItem
{
    KV_INTERFACE_ID("{4F81C2D7-A35E-4B96-9D10-7E2A5C8B3F46}")
protected:
    ~IRandomDBTemplateItem() override = default;
};

class IRandomFillDBTemplateItem : public virtual IBaseRandomDBTemplateItem
{
    KV_INTERFACE_ID("{B27D5E19-64A3-4C8F-A1E7-3D9B0F6C2A58}")
protected:
    ~IRandomFillDBTemplateItem() override = default;
};

class IMostRecentDBTemplateItem : public virtual IBaseFolderDBTemplateItem
{
    KV_INTERFACE_ID("{E6A3F08B-2D71-4E5C-B94A-8C1F7D3E6B20}")
protected:
    ~IMostRecentDBTemplateItem() override = default;
};

class ISpecificDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{3C9F6B2E-8A14-4D07-9E53-B1A7C4F0D289}")
public:
    // A library item ID.
    virtual QString GetItem() const = 0;
    virtual void SetItem(const QString& iValue) = 0;

protected:
    ~ISpecificDBTemplateItem() override = default;
};

class IExternalDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{71D4B8E3-0C5A-4F92-86B1-E9A2D7C3F514}")
public:
    // The item's own playlist, sharing its lock; edited in place.
    virtual TRef<IPlaylist> GetItems() const = 0;

protected:
    ~IExternalDBTemplateItem() override = default;
};

// The music slot kinds name a block (1..16) of the hour's music template.
class IMusicDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{A8E50C3F-91B7-4D26-B3F8-6D4C2E1A7B95}")
public:
    virtual qint32 GetBlock() const = 0;
    virtual void SetBlock(qint32 iValue) = 0;

protected:
    ~IMusicDBTemplateItem() override = default;
};

class IMusicOneSongDBTemplateItem : public virtual IMusicDBTemplateItem
{
    KV_INTERFACE_ID("{5D2C7A91-E4F6-4B38-8C05-A7B1E3D9F062}")
protected:
    ~IMusicOneSongDBTemplateItem() override = default;
};

class IMusicBlockDBTemplateItem : public virtual IMusicDBTemplateItem
{
    KV_INTERFACE_ID("{C3B96E27-1F8A-4D54-A2E0-9B7D5C4F1A83}")
protected:
    ~IMusicBlockDBTemplateItem() override = default;
};

class IMusicFillDBTemplateItem : public virtual IMusicDBTemplateItem
{
    KV_INTERFACE_ID("{8F1E4D6A-B72C-4059-9A3E-D5C0B8F2E147}")
protected:
    ~IMusicFillDBTemplateItem() override = default;
};

// A placeholder: the generator makes a dummy item with these values.
class IBaseDummyDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{2A7F9C05-D3E8-4B61-B4C2-81E6F0A5D937}")
public:
    virtual QString GetItemTitle() const = 0;
    virtual void SetItemTitle(const QString& iValue) = 0;
    virtual QString GetItemArtist() const = 0;
    virtual void SetItemArtist(const QString& iValue) = 0;
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;
    virtual TColor GetItemColor() const = 0;
    virtual void SetItemColor(TColor iValue) = 0;

protected:
    ~IBaseDummyDBTemplateItem() override = default;
};

class IDummyDBTemplateItem : public virtual IBaseDummyDBTemplateItem
{
    KV_INTERFACE_ID("{D94E1B7C-6A25-4F03-8E9B-C2F7A0D3B516}")
protected:
    ~IDummyDBTemplateItem() override = default;
};

class IStartOfHourDBTemplateItem : public virtual IBaseDummyDBTemplateItem
{
    KV_INTERFACE_ID("{61C8A3F4-0E9D-4B72-A5B6-F3D1E8C2A049}")
protected:
    ~IStartOfHourDBTemplateItem() override = default;
};

class IEndOfHourDBTemplateItem : public virtual IBaseDummyDBTemplateItem
{
    KV_INTERFACE_ID("{F0B7D2E9-3C46-4A15-9D8F-5A2E6B1C7D38}")
protected:
    ~IEndOfHourDBTemplateItem() override = default;
};

class ISubPlaylistDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{47E2C9A1-B5F3-4D80-A6E4-0C9B3D7F2E15}")
public:
    virtual qint32 GetSubPlaylist() const = 0;
    virtual void SetSubPlaylist(qint32 iValue) = 0;
    // Empty: the station being generated.
    virtual QString GetStation() const = 0;
    virtual void SetStation(const QString& iValue) = 0;
    virtual qint32 GetHourOffset() const = 0;
    virtual void SetHourOffset(qint32 iValue) = 0;
    virtual QString GetRegionMapping() const = 0;
    virtual void SetRegionMapping(const QString& iValue) = 0;
    virtual bool GetReset() const = 0;
    virtual void SetReset(bool iValue) = 0;

protected:
    ~ISubPlaylistDBTemplateItem() override = default;
};

class ISubPlaylistContainerDBTemplateItem : public virtual ISubPlaylistDBTemplateItem
{
    KV_INTERFACE_ID("{B85A0F3D-2E7C-4169-8D4B-E1F6C9A2B370}")
public:
    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& iValue) = 0;
    virtual QString GetArtist() const = 0;
    virtual void SetArtist(const QString& iValue) = 0;
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;

protected:
    ~ISubPlaylistContainerDBTemplateItem() override = default;
};

class INextFromSubPlaylistDBTemplateItem : public virtual ISubPlaylistDBTemplateItem
{
    KV_INTERFACE_ID("{0E6D3B8A-F1C9-4A27-B5E3-7D2A9C4F6B81}")
protected:
    ~INextFromSubPlaylistDBTemplateItem() override = default;
};

class IAllFromSubPlaylistDBTemplateItem : public virtual ISubPlaylistDBTemplateItem
{
    KV_INTERFACE_ID("{93F7B1C4-6D2E-4E58-A0B9-C5E8D3F1A726}")
protected:
    ~IAllFromSubPlaylistDBTemplateItem() override = default;
};

class IIncludeDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{C6A4E2F8-9B13-4D75-8E2C-A3F0B7D5E491}")
public:
    // An hour template ID.
    virtual QString GetTemplateID() const = 0;
    virtual void SetTemplateID(const QString& iValue) = 0;

protected:
    ~IIncludeDBTemplateItem() override = default;
};

class IRegionContainerDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{5B9E3A7D-C2F4-4816-97A5-D0E3B6C1F842}")
public:
    // The sub-playlist of a region 1..255; region 0 raises
    // EArgumentOutOfRangeException and changes nothing.
    virtual qint32 GetSubPlaylist(quint8 iRegion) const = 0;
    virtual void SetSubPlaylist(quint8 iRegion, qint32 iValue) = 0;
    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& iValue) = 0;
    virtual QString GetArtist() const = 0;
    virtual void SetArtist(const QString& iValue) = 0;
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;
    virtual TAutoFillMethod GetAutoFillMethod() const = 0;
    virtual void SetAutoFillMethod(TAutoFillMethod iValue) = 0;
    // A library item ID.
    virtual QString GetFiller() const = 0;
    virtual void SetFiller(const QString& iValue) = 0;

protected:
    ~IRegionContainerDBTemplateItem() override = default;
};

// Made by the advertising module (modules/DBAdvertising).
class IAdvertisingDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{E2D81F5B-7A3C-4B09-A6D4-9F1C3E8B5A27}")
public:
    // The station's advertising block, 1..128.
    virtual qint32 GetBlock() const = 0;
    virtual void SetBlock(qint32 iValue) = 0;

protected:
    ~IAdvertisingDBTemplateItem() override = default;
};

// ---- the template ----

class IDBTemplateItemMetadata : public virtual ISerializable
{
    KV_INTERFACE_ID("{8A6C0E2F-D4B1-4793-B5F8-2E9D7A3C1B64}")
public:
    // Seconds; an offset of -1 marks an entry that does not get to play.
    virtual double GetCalculatedDuration(TDBTemplateItemDurationType iKind) const = 0;
    virtual void SetCalculatedDuration(TDBTemplateItemDurationType iKind, double iValue) = 0;
    virtual TDBTemplateItemStatusFlags GetStatusFlags() const = 0;
    virtual void SetStatusFlags(TDBTemplateItemStatusFlags iValue) = 0;

protected:
    ~IDBTemplateItemMetadata() override = default;
};

// ID (the database row's, never stored in the document), name and
// description come from IDBSchedulingTemplate.
class IDBTemplate : public virtual ISerializableList, public virtual IDBSchedulingTemplate
{
    KV_INTERFACE_ID("{F4E9B3A7-1C62-4D8E-9B05-6A3D2C7E1F98}")
public:
    // Run by the generator over the finished playlist when not empty.
    virtual QString GetPostprocessingScript() const = 0;
    virtual void SetPostprocessingScript(const QString& iValue) = 0;
    virtual TDBTemplateOptions GetOptions() const = 0;
    virtual void SetOptions(TDBTemplateOptions iValue) = 0;
    // An index outside 0..Count-1 raises EArgumentOutOfRangeException.
    virtual TRef<IDBTemplateItem> GetItem(int iIndex) const = 0;
    virtual TRef<IDBTemplateItemMetadata> GetMetadata(int iIndex) const = 0;

protected:
    ~IDBTemplate() override = default;
};
