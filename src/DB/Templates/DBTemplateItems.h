/*
 * Gives the hour-template interfaces their objects, as a class tree: the root holds the state
 * common to all entries, and the levels below add what a group of kinds shares. Most of the final
 * classes hold no data of their own and differ only in interface and starting values. Values
 * arrive through virtual hooks: SetDefaults for a new entry, the load methods and then AfterLoad
 * for a stored one. State that is an object or an array rather than a plain value needs code of
 * its own for creation, storage or locking, as the random, external and region container classes
 * show.
 */
#pragma once

// The kinds of hour-template items (DB/Templates/DBTemplateIntf.h): one base
// with the fields every entry has (timing, duration, opener and closer,
// options, fixed time, hour restrictions, replacement), intermediate bases
// for folder, random, music, placeholder and sub-playlist entries, and the
// kinds the factory makes by class ID ("Random", "MusicBlock", ...; older
// IDs of stored templates still load). The advertising kind is the
// advertising module's (modules/DBAdvertising/AdvertisingDBTemplateItem.h).
//
// Stored forms are the serializer's: an element "DBTemplateItem" with the
// "Class" attribute and every field that differs from its stored default, so
// an entry with nothing set is the bare element. A kind's creation values
// (a Random entry's folder "unsorted", the markers' fixed times) are set
// after the stored defaults and are written; a stored form that lacks a key
// gets the stored default, not the creation value.

#include "Classes/Persistence/SerializableObject.h"
#include "DB/Templates/DBTemplateIntf.h"

#include <array>

// Interfaces are inherited virtually here and in the kinds below, so an interface reached along
// several virtual paths is a single subobject, and an accessor implemented once in this class
// serves it for the derived kinds too.
class TBaseDBTemplateItem : public TSerializableObject, public virtual IDBTemplateItem
{
    // The second argument is the direct implementation base, as in the other classes here. Keep it
    // in step with the class head when a class gets a new base.
    KV_CLASS(TBaseDBTemplateItem, TSerializableObject)

public:
    // Kinds without an object to set up inherit this constructor with a using declaration. The
    // random base and the external kind declare their own, because each holds an object that has
    // to be there from the start.
    explicit TBaseDBTemplateItem(IInstanceData* iInstance);

    TTiming GetTiming() const override;
    void SetTiming(TTiming iValue) override;
    double GetDuration() const override;
    void SetDuration(double iValue) override;
    bool GetInfinite() const override;
    void SetInfinite(bool iValue) override;
    double GetExtraDuration() const override;
    void SetExtraDuration(double iValue) override;
    QString GetOpener() const override;
    void SetOpener(const QString& iValue) override;
    QString GetCloser() const override;
    void SetCloser(const QString& iValue) override;
    QString GetRegionContainerFillerItem() const override;
    void SetRegionContainerFillerItem(const QString& iValue) override;
    QString GetRegionContainerFillerFolder() const override;
    void SetRegionContainerFillerFolder(const QString& iValue) override;
    TDBTemplateItemOptions GetOptions() const override;
    void SetOptions(TDBTemplateItemOptions iValue) override;
    TDateTime GetFixTime() const override;
    void SetFixTime(TDateTime iValue) override;
    qint32 GetFixTimeFrame() const override;
    void SetFixTimeFrame(qint32 iValue) override;
    QString GetHourRestrictions() const override;
    void SetHourRestrictions(const QString& iValue) override;
    QString GetReplaceTitle() const override;
    void SetReplaceTitle(const QString& iValue) override;
    // None of the kinds below overrides this, so any difference between them has to come out of
    // the base implementation.
    TDBTemplateItemCapabilities GetCapabilities() const override;
    // Not overridden below either: a kind changes its text through DoGetSummary. That hook is
    // entered with the read lock already held, so an override can read fields directly and must
    // not change any.
    QString GetSummary() const override;

protected:
    // Protected here and in the kinds, so outside code can neither delete an item directly nor
    // create one as a local variable; items are held through TRef.
    ~TBaseDBTemplateItem() override;

    // Under the read lock: the translated class description.
    virtual QString DoGetSummary() const;

    TTiming fTiming = timNormal;
    // In seconds: a one-song entry starts with 210, which is 3 minutes 30.
    double fDuration = 0.0;
    // The two fill kinds turn this on in SetDefaults: a new music fill entry has false from this
    // initializer and ends up with true.
    bool fInfinite = false;
    double fExtraDuration = 0.0;
    QString fOpener;
    QString fCloser;
    QString fRegionContainerFillerItem;
    QString fRegionContainerFillerFolder;
    TDBTemplateItemOptions fOptions;
    // The hour markers use this as a position counted from the start of the hour, 00:00:00 for one
    // and 01:00:00 for the other.
    TDateTime fFixTime;
    qint32 fFixTimeFrame = 0;
    QString fHourRestrictions;
    QString fReplaceTitle;
};

// Base of both random kinds and of the most-recent kind, so a change to its starting folder
// reaches all three. A derived SetDefaults, such as the random fill's, has to call this one or the
// new entry loses that folder.
class TBaseFolderDBTemplateItem : public TBaseDBTemplateItem, public virtual IBaseFolderDBTemplateItem
{
    KV_CLASS(TBaseFolderDBTemplateItem, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    QString GetFolder() const override;
    void SetFolder(const QString& iValue) override;
    bool GetRecursive() const override;
    void SetRecursive(bool iValue) override;

protected:
    ~TBaseFolderDBTemplateItem() override = default;

    // The folder "unsorted".
    void SetDefaults() override;

    // Empty after construction; the starting folder comes from SetDefaults alone.
    QString fFolder;
    bool fRecursive = false;
};

// Adds an item type and a list of attribute conditions to the folder. The list is an object of its
// own, which is why this class has a constructor and save overrides where the folder base needs
// none.
class TBaseRandomDBTemplateItem : public TBaseFolderDBTemplateItem, public virtual IBaseRandomDBTemplateItem
{
    KV_CLASS(TBaseRandomDBTemplateItem, TBaseFolderDBTemplateItem)

public:
    explicit TBaseRandomDBTemplateItem(IInstanceData* iInstance);

    TPlaylistItemType GetItemType() const override;
    void SetItemType(TPlaylistItemType iValue) override;
    // There is no matching setter: callers reach the conditions through the list returned here.
    TRef<IStrings> GetAttributes() const override;

protected:
    ~TBaseRandomDBTemplateItem() override;

    // Also reads "Folder" and "Type" child elements, the form of older documents.
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    // The attribute conditions in name order.
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    // The counterpart of SaveFieldsToXML for the other stored form. A change to how conditions are
    // written belongs in both, or the two forms of the same entry drift apart.
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;

    TPlaylistItemType fItemType = pitUnknown;
    TRef<IStrings> fAttributes;

private:
    // Gives the savers a fixed order, so that conditions entered as B, A and as A, B are stored
    // alike and an unchanged entry does not produce a different document.
    TRef<IStrings> SortedAttributes() const;
};

// Shared by the one-song, block and fill kinds, which all refer to a music block by number.
class TBaseMusicDBTemplateItem : public TBaseDBTemplateItem, public virtual IMusicDBTemplateItem
{
    KV_CLASS(TBaseMusicDBTemplateItem, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    qint32 GetBlock() const override;
    void SetBlock(qint32 iValue) override;

protected:
    ~TBaseMusicDBTemplateItem() override = default;

    // A stored block outside 1..16 is clamped into it.
    void AfterLoad() override;

    // Runs from 1 to 16. A loaded number is corrected once loading is complete: a stored 0 becomes
    // 1 and a stored 20 becomes 16, so an odd document still gives a usable entry.
    qint32 fBlock = 1;
};

// Carries the title, artist, type and colour shown for an entry that names no real element. The
// hour markers are built on it as well, so a field added here also appears in their stored form
// once it differs from its default.
class TBaseDummyDBTemplateItem : public TBaseDBTemplateItem, public virtual IBaseDummyDBTemplateItem
{
    KV_CLASS(TBaseDummyDBTemplateItem, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    QString GetItemTitle() const override;
    void SetItemTitle(const QString& iValue) override;
    QString GetItemArtist() const override;
    void SetItemArtist(const QString& iValue) override;
    TPlaylistItemType GetItemType() const override;
    void SetItemType(TPlaylistItemType iValue) override;
    TColor GetItemColor() const override;
    void SetItemColor(TColor iValue) override;

protected:
    ~TBaseDummyDBTemplateItem() override = default;

    QString fItemTitle;
    QString fItemArtist;
    TPlaylistItemType fItemType = pitUnknown;
    TColor fItemColor = cDBTemplateItemDefaultColor;
};

// Common part of the container, next and all kinds: which sub-playlist is meant, and for which
// station and hour.
class TBaseSubPlaylistDBTemplateItem : public TBaseDBTemplateItem, public virtual ISubPlaylistDBTemplateItem
{
    KV_CLASS(TBaseSubPlaylistDBTemplateItem, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    qint32 GetSubPlaylist() const override;
    void SetSubPlaylist(qint32 iValue) override;
    QString GetStation() const override;
    void SetStation(const QString& iValue) override;
    qint32 GetHourOffset() const override;
    void SetHourOffset(qint32 iValue) override;
    QString GetRegionMapping() const override;
    void SetRegionMapping(const QString& iValue) override;
    bool GetReset() const override;
    void SetReset(bool iValue) override;

protected:
    ~TBaseSubPlaylistDBTemplateItem() override = default;

    qint32 fSubPlaylist = 0;
    QString fStation;
    // Signed, so the field can hold -1 as well as 1.
    qint32 fHourOffset = 0;
    QString fRegionMapping;
    bool fReset = false;
};

// ---- the kinds ----

class TRandomDBTemplateItem final : public TBaseRandomDBTemplateItem, public virtual IRandomDBTemplateItem
{
    // Adds nothing to its base; the class is there to give the factory's "Random" ID a type and an
    // interface of its own.
    KV_CLASS(TRandomDBTemplateItem, TBaseRandomDBTemplateItem)

public:
    using TBaseRandomDBTemplateItem::TBaseRandomDBTemplateItem;

protected:
    ~TRandomDBTemplateItem() override = default;
};

// Has the same folder, type and conditions as the random kind. Only the interface and the starting
// values set it apart.
class TRandomFillDBTemplateItem final : public TBaseRandomDBTemplateItem, public virtual IRandomFillDBTemplateItem
{
    KV_CLASS(TRandomFillDBTemplateItem, TBaseRandomDBTemplateItem)

public:
    using TBaseRandomDBTemplateItem::TBaseRandomDBTemplateItem;

protected:
    ~TRandomFillDBTemplateItem() override = default;

    // Infinite.
    void SetDefaults() override;
};

// Sits directly on the folder base, so it has the starting folder of the random kinds but neither
// their item type nor their attribute conditions.
class TMostRecentDBTemplateItem final : public TBaseFolderDBTemplateItem, public virtual IMostRecentDBTemplateItem
{
    KV_CLASS(TMostRecentDBTemplateItem, TBaseFolderDBTemplateItem)

public:
    using TBaseFolderDBTemplateItem::TBaseFolderDBTemplateItem;

protected:
    ~TMostRecentDBTemplateItem() override = default;
};

class TSpecificDBTemplateItem final : public TBaseDBTemplateItem, public virtual ISpecificDBTemplateItem
{
    KV_CLASS(TSpecificDBTemplateItem, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    QString GetItem() const override;
    void SetItem(const QString& iValue) override;

protected:
    ~TSpecificDBTemplateItem() override = default;

private:
    // Text only: the entry holds no reference to the item object, so it does not keep that item
    // alive.
    QString fItem;
};

// Carries a whole playlist inside the entry instead of a rule for finding elements.
class TExternalDBTemplateItem final : public TBaseDBTemplateItem, public virtual IExternalDBTemplateItem
{
    KV_CLASS(TExternalDBTemplateItem, TBaseDBTemplateItem)

public:
    // The playlist is the factory's, under this item's lock.
    explicit TExternalDBTemplateItem(IInstanceData* iInstance);

    TRef<IPlaylist> GetItems() const override;

protected:
    ~TExternalDBTemplateItem() override;

    // The playlist has to follow when the item's mutex is replaced. Otherwise it would go on using
    // the former lock while the item's fields are guarded by the new one, and a summary could read
    // titles during a change.
    void SetMutex(TRef<IMutex> iMutex) override;
    // The titles of the playlist's items, joined with ", ".
    QString DoGetSummary() const override;

private:
    // With items titled "Jingle" and "News" the summary reads "Jingle, News".
    TRef<IPlaylist> fItems;
};

class TMusicOneSongDBTemplateItem final : public TBaseMusicDBTemplateItem, public virtual IMusicOneSongDBTemplateItem
{
    KV_CLASS(TMusicOneSongDBTemplateItem, TBaseMusicDBTemplateItem)

public:
    using TBaseMusicDBTemplateItem::TBaseMusicDBTemplateItem;

protected:
    ~TMusicOneSongDBTemplateItem() override = default;

    // A song's 210 seconds.
    void SetDefaults() override;
};

// Has no SetDefaults of its own, so unlike its two neighbours it starts with neither a preset
// duration nor the infinite flag.
class TMusicBlockDBTemplateItem final : public TBaseMusicDBTemplateItem, public virtual IMusicBlockDBTemplateItem
{
    KV_CLASS(TMusicBlockDBTemplateItem, TBaseMusicDBTemplateItem)

public:
    using TBaseMusicDBTemplateItem::TBaseMusicDBTemplateItem;

protected:
    ~TMusicBlockDBTemplateItem() override = default;
};

// Combines the block number of the music base with the infinite flag that the random fill also
// starts with.
class TMusicFillDBTemplateItem final : public TBaseMusicDBTemplateItem, public virtual IMusicFillDBTemplateItem
{
    KV_CLASS(TMusicFillDBTemplateItem, TBaseMusicDBTemplateItem)

public:
    using TBaseMusicDBTemplateItem::TBaseMusicDBTemplateItem;

protected:
    ~TMusicFillDBTemplateItem() override = default;

    // Infinite.
    void SetDefaults() override;
};

// The plain placeholder: without a SetDefaults of its own it presets no title, timing or fixed
// time, which the two markers do.
class TDummyDBTemplateItem final : public TBaseDummyDBTemplateItem, public virtual IDummyDBTemplateItem
{
    KV_CLASS(TDummyDBTemplateItem, TBaseDummyDBTemplateItem)

public:
    using TBaseDummyDBTemplateItem::TBaseDummyDBTemplateItem;

protected:
    ~TDummyDBTemplateItem() override = default;
};

// A placeholder whose fields are preset. They remain ordinary fields, so a loaded marker takes
// what its stored form says, not these starting values.
class TStartOfHourDBTemplateItem final : public TBaseDummyDBTemplateItem, public virtual IStartOfHourDBTemplateItem
{
    KV_CLASS(TStartOfHourDBTemplateItem, TBaseDummyDBTemplateItem)

public:
    using TBaseDummyDBTemplateItem::TBaseDummyDBTemplateItem;

protected:
    ~TStartOfHourDBTemplateItem() override = default;

    // Hard at 00:00:00, titled "Start of hour", not floating.
    void SetDefaults() override;
};

// Its 01:00:00 is one full hour after the start marker's 00:00:00, the same moment at which the
// following hour begins.
class TEndOfHourDBTemplateItem final : public TBaseDummyDBTemplateItem, public virtual IEndOfHourDBTemplateItem
{
    KV_CLASS(TEndOfHourDBTemplateItem, TBaseDummyDBTemplateItem)

public:
    using TBaseDummyDBTemplateItem::TBaseDummyDBTemplateItem;

protected:
    ~TEndOfHourDBTemplateItem() override = default;

    // Hard at 01:00:00, titled "End of hour", not floating, daylight-saving aware.
    void SetDefaults() override;
};

class TSubPlaylistContainerDBTemplateItem final : public TBaseSubPlaylistDBTemplateItem,
                                                  public virtual ISubPlaylistContainerDBTemplateItem
{
    KV_CLASS(TSubPlaylistContainerDBTemplateItem, TBaseSubPlaylistDBTemplateItem)

public:
    using TBaseSubPlaylistDBTemplateItem::TBaseSubPlaylistDBTemplateItem;

    QString GetTitle() const override;
    void SetTitle(const QString& iValue) override;
    QString GetArtist() const override;
    void SetArtist(const QString& iValue) override;
    TPlaylistItemType GetItemType() const override;
    // Marks every change bit.
    void SetItemType(TPlaylistItemType iValue) override;

protected:
    ~TSubPlaylistContainerDBTemplateItem() override = default;

private:
    QString fTitle;
    QString fArtist;
    // Because the setter marks all change bits, a listener cannot tell from the bits alone that
    // only the type was changed.
    TPlaylistItemType fItemType = pitUnknown;
};

// This kind and the next have identical data. Code that expands a template has to tell them apart
// by class or interface, since no field says whether one element or all of them are meant.
class TNextFromSubPlaylistDBTemplateItem final : public TBaseSubPlaylistDBTemplateItem,
                                                 public virtual INextFromSubPlaylistDBTemplateItem
{
    KV_CLASS(TNextFromSubPlaylistDBTemplateItem, TBaseSubPlaylistDBTemplateItem)

public:
    using TBaseSubPlaylistDBTemplateItem::TBaseSubPlaylistDBTemplateItem;

protected:
    ~TNextFromSubPlaylistDBTemplateItem() override = default;
};

class TAllFromSubPlaylistDBTemplateItem final : public TBaseSubPlaylistDBTemplateItem,
                                                public virtual IAllFromSubPlaylistDBTemplateItem
{
    KV_CLASS(TAllFromSubPlaylistDBTemplateItem, TBaseSubPlaylistDBTemplateItem)

public:
    using TBaseSubPlaylistDBTemplateItem::TBaseSubPlaylistDBTemplateItem;

protected:
    ~TAllFromSubPlaylistDBTemplateItem() override = default;
};

class TIncludeDBTemplateItem final : public TBaseDBTemplateItem, public virtual IIncludeDBTemplateItem
{
    KV_CLASS(TIncludeDBTemplateItem, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    QString GetTemplateID() const override;
    void SetTemplateID(const QString& iValue) override;

protected:
    ~TIncludeDBTemplateItem() override = default;

private:
    // An ID, not a reference: the entry does not hold the included template, which has to be
    // looked up when it is needed.
    QString fTemplateID;
};

// Besides its fields, one sub-playlist number per region 1..255, stored as
// "Mapping" elements (XML) or a "Mapping" object keyed by region (JSON).
class TRegionContainerDBTemplateItem final : public TBaseDBTemplateItem, public virtual IRegionContainerDBTemplateItem
{
    KV_CLASS(TRegionContainerDBTemplateItem, TBaseDBTemplateItem)

public:
    using TBaseDBTemplateItem::TBaseDBTemplateItem;

    // Region 1 is at index 0 and region 255 at index 254. The parameter type also admits 0, which
    // has no slot in the array.
    qint32 GetSubPlaylist(quint8 iRegion) const override;
    void SetSubPlaylist(quint8 iRegion, qint32 iValue) override;
    QString GetTitle() const override;
    void SetTitle(const QString& iValue) override;
    QString GetArtist() const override;
    void SetArtist(const QString& iValue) override;
    TPlaylistItemType GetItemType() const override;
    void SetItemType(TPlaylistItemType iValue) override;
    TAutoFillMethod GetAutoFillMethod() const override;
    void SetAutoFillMethod(TAutoFillMethod iValue) override;
    QString GetFiller() const override;
    void SetFiller(const QString& iValue) override;

protected:
    ~TRegionContainerDBTemplateItem() override = default;

    // Silence as the auto-fill method; no region mapped.
    void SetDefaults() override;
    // The region numbers live in an array and not in single fields, so this override and the four
    // after it carry them by hand. A change to the mapping has to be made in all of them.
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    // Without this override an entry assigned from another would take over its plain fields but
    // keep its own region numbers.
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

private:
    QString fTitle;
    QString fArtist;
    TPlaylistItemType fItemType = pitUnknown;
    TAutoFillMethod fAutoFill = afmSilence;
    QString fFiller;
    // Region r at index r - 1.
    std::array<qint32, cDBTemplateMaxRegion> fSubPlaylists{};
};

// The kinds above in the order the template editor offers them; the
// library's module provides them.
QList<TClass> DBTemplateItemClasses();
