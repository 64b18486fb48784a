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
    KV_INTERFACE_ID("{2B5A493D-54D3-4D13-A8DB-E6734665DC85}")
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
    KV_INTERFACE_ID("{B60EE030-E19B-40F7-BE55-DE600163E86D}")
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
    KV_INTERFACE_ID("{187C21EF-0364-4DBC-BED7-12AB6F52940E}")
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
    KV_INTERFACE_ID("{D62C99A5-C504-4F49-A4D9-8286CCDDBF5F}")
protected:
    ~IRandomDBTemplateItem() override = default;
};

class IRandomFillDBTemplateItem : public virtual IBaseRandomDBTemplateItem
{
    KV_INTERFACE_ID("{4E9C2D5A-8985-4D43-A8FF-5E2E158A3F66}")
protected:
    ~IRandomFillDBTemplateItem() override = default;
};

class IMostRecentDBTemplateItem : public virtual IBaseFolderDBTemplateItem
{
    KV_INTERFACE_ID("{30A3A557-CE9E-4A0C-B7E6-885AFD9E13BE}")
protected:
    ~IMostRecentDBTemplateItem() override = default;
};

class ISpecificDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{687210A9-C4EF-4289-AD4C-C34ACF9124A2}")
public:
    // A library item ID.
    virtual QString GetItem() const = 0;
    virtual void SetItem(const QString& iValue) = 0;

protected:
    ~ISpecificDBTemplateItem() override = default;
};

class IExternalDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{8D33C087-9AE7-4752-9FDB-360C656AAA22}")
public:
    // The item's own playlist, sharing its lock; edited in place.
    virtual TRef<IPlaylist> GetItems() const = 0;

protected:
    ~IExternalDBTemplateItem() override = default;
};

// The music slot kinds name a block (1..16) of the hour's music template.
class IMusicDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{5DAB8D86-672A-48FE-A53E-03AF62531A49}")
public:
    virtual qint32 GetBlock() const = 0;
    virtual void SetBlock(qint32 iValue) = 0;

protected:
    ~IMusicDBTemplateItem() override = default;
};

class IMusicOneSongDBTemplateItem : public virtual IMusicDBTemplateItem
{
    KV_INTERFACE_ID("{18B3AD16-EE2C-47D5-A280-A0D193D8564B}")
protected:
    ~IMusicOneSongDBTemplateItem() override = default;
};

class IMusicBlockDBTemplateItem : public virtual IMusicDBTemplateItem
{
    KV_INTERFACE_ID("{3A1CB561-6F02-4E37-AE18-23E042EA3857}")
protected:
    ~IMusicBlockDBTemplateItem() override = default;
};

class IMusicFillDBTemplateItem : public virtual IMusicDBTemplateItem
{
    KV_INTERFACE_ID("{4C07A023-A537-485F-AD95-C16D0E65BC5E}")
protected:
    ~IMusicFillDBTemplateItem() override = default;
};

// A placeholder: the generator makes a dummy item with these values.
class IBaseDummyDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{DCF4C919-E78F-4ECC-8AFE-CFDE33B3F259}")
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
    KV_INTERFACE_ID("{2FE35BF3-3CFD-42CD-A990-C656D8189F90}")
protected:
    ~IDummyDBTemplateItem() override = default;
};

class IStartOfHourDBTemplateItem : public virtual IBaseDummyDBTemplateItem
{
    KV_INTERFACE_ID("{A254A81E-A2CC-4021-B94C-913014843C2E}")
protected:
    ~IStartOfHourDBTemplateItem() override = default;
};

class IEndOfHourDBTemplateItem : public virtual IBaseDummyDBTemplateItem
{
    KV_INTERFACE_ID("{8E50AF66-2AEE-466B-A3D9-4227538FEB49}")
protected:
    ~IEndOfHourDBTemplateItem() override = default;
};

class ISubPlaylistDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{489FD56C-491B-4296-A73B-8A143D9A8814}")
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
    KV_INTERFACE_ID("{440AEC9E-D5F3-4A12-BD83-ECE89318A497}")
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
    KV_INTERFACE_ID("{A3348881-A712-4AD2-954A-1673CD6D6125}")
protected:
    ~INextFromSubPlaylistDBTemplateItem() override = default;
};

class IAllFromSubPlaylistDBTemplateItem : public virtual ISubPlaylistDBTemplateItem
{
    KV_INTERFACE_ID("{D7344281-EBA5-4A4D-B2B9-5CFB1DE05BAA}")
protected:
    ~IAllFromSubPlaylistDBTemplateItem() override = default;
};

class IIncludeDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{7BDDD516-90C6-4448-9320-95A15F28A22E}")
public:
    // An hour template ID.
    virtual QString GetTemplateID() const = 0;
    virtual void SetTemplateID(const QString& iValue) = 0;

protected:
    ~IIncludeDBTemplateItem() override = default;
};

class IRegionContainerDBTemplateItem : public virtual IDBTemplateItem
{
    KV_INTERFACE_ID("{A53CD70A-5381-45AB-96FF-F9BEA074E328}")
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
    KV_INTERFACE_ID("{FAB6C1DA-4244-4921-817A-B13F772DE9E8}")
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
    KV_INTERFACE_ID("{B97B4DA1-FC7E-4408-B02E-88FACDBC4B23}")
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

// A list of hour templates, as a library hands them out.
class IDBTemplateList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{9B1272FD-1727-4507-873D-6BE8723454C0}")
public:
    // An index outside 0..Count-1 raises EArgumentOutOfRangeException.
    virtual TRef<IDBTemplate> GetItem(int iIndex) const = 0;

protected:
    ~IDBTemplateList() override = default;
};
