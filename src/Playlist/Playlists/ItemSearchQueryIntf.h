#pragma once

// An item search: free-text keywords plus advanced conditions on an item's
// text fields, type, duration, ramp cue points and attributes, and a limit
// on the number of results. The same object matches items in memory, is
// translated into SQL by the database layer and is stored as XML or JSON
// ("ItemSearchRequest").
//
// A query owns its filter and the filter its parts; all of them use the
// query's one lock (read lock for getters, matching and texts, update lock
// for setters), so a query may be edited on one thread and matched on
// another. The getters of the filter hand out the parts themselves, to be
// edited in place. An empty part imposes nothing; an empty query matches
// nothing.

#include "Classes/Persistence/SerializableIntf.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/Interface.h"
#include "Playlist/Playlists/ItemSearchTypes.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>
#include <QtGlobal>

class IPlaylist;
class IPlaylistItem;

class IItemSearchComponent : public virtual ISerializable
{
    KV_INTERFACE_ID("{CB132010-1F20-4B80-919D-5A0FD3E1396E}")
protected:
    ~IItemSearchComponent() override = default;
};

class IItemSearchTextFieldConfig : public virtual IItemSearchComponent
{
    KV_INTERFACE_ID("{00DBE4F8-8F44-488E-ADC9-8DC9DF351418}")
public:
    virtual TItemSearchTextCondition GetCondition() const = 0;
    virtual void SetCondition(TItemSearchTextCondition iValue) = 0;
    virtual QString GetValue() const = 0;
    virtual void SetValue(const QString& iValue) = 0;
    // True for an empty part; an empty field never meets a negative condition.
    virtual bool Matches(const QString& iValue) const = 0;
    // The condition's caption and the quoted value; empty without a value.
    virtual QString ToString() const = 0;

protected:
    ~IItemSearchTextFieldConfig() override = default;
};

// Bounds in seconds; 0 is no bound.
class IItemSearchTimeValueFieldConfig : public virtual IItemSearchComponent
{
    KV_INTERFACE_ID("{F3FBBAC3-8C07-4D51-BEF9-B4D245015CB2}")
public:
    virtual double GetMinValue() const = 0;
    virtual void SetMinValue(double iValue) = 0;
    virtual double GetMaxValue() const = 0;
    virtual void SetMaxValue(double iValue) = 0;
    virtual bool Matches(double iValue) const = 0;
    virtual QString ToString() const = 0;

protected:
    ~IItemSearchTimeValueFieldConfig() override = default;
};

class IItemSearchPlaylistItemTypesFilter : public virtual IItemSearchComponent
{
    KV_INTERFACE_ID("{295964DB-0808-435B-9C3E-F0DEDDB0BEB8}")
public:
    virtual TPlaylistItemTypes GetItemTypes() const = 0;
    virtual void SetItemTypes(TPlaylistItemTypes iValue) = 0;
    virtual TItemSearchEnumSetCondition GetCondition() const = 0;
    virtual void SetCondition(TItemSearchEnumSetCondition iValue) = 0;
    virtual bool Matches(TPlaylistItemType iItemType) const = 0;
    virtual QString ToString() const = 0;

protected:
    ~IItemSearchPlaylistItemTypesFilter() override = default;
};

// A condition on one of an item's Name=Value attributes. Value holds the
// compared text (for OneOf and NoneOf a ";" list); MinValue and MaxValue the
// bounds of InBetween and NotInBetween, compared as text.
class IItemSearchAttributeConfig : public virtual IItemSearchComponent
{
    KV_INTERFACE_ID("{52B2D162-AFB2-474E-AB9E-09FEE2AF47A4}")
public:
    virtual QString GetAttribute() const = 0;
    virtual void SetAttribute(const QString& iValue) = 0;
    virtual TItemSearchAttributeCondition GetCondition() const = 0;
    virtual void SetCondition(TItemSearchAttributeCondition iValue) = 0;
    virtual QString GetValue() const = 0;
    virtual void SetValue(const QString& iValue) = 0;
    virtual QString GetMinValue() const = 0;
    virtual void SetMinValue(const QString& iValue) = 0;
    virtual QString GetMaxValue() const = 0;
    virtual void SetMaxValue(const QString& iValue) = 0;
    // False for no item and for an item without the attribute (unless the
    // part is empty, which matches every item).
    virtual bool Matches(IPlaylistItem* iItem) const = 0;
    virtual QString ToString() const = 0;

protected:
    ~IItemSearchAttributeConfig() override = default;
};

class IItemSearchAttributeConfigList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{419EA89B-5631-4DFD-A549-056D997E545B}")
public:
    virtual TRef<IItemSearchAttributeConfig> GetItem(int iIndex) const = 0;
    // Every entry matches (an empty list matches); false for no item.
    virtual bool Matches(IPlaylistItem* iItem) const = 0;
    virtual QString ToString() const = 0;

protected:
    ~IItemSearchAttributeConfigList() override = default;
};

class IItemSearchFilter : public virtual IItemSearchComponent
{
    KV_INTERFACE_ID("{6C1CBA43-EC05-45CB-B266-A36B8F486B51}")
public:
    virtual TRef<IItemSearchTextFieldConfig> GetTitle() const = 0;
    virtual TRef<IItemSearchTextFieldConfig> GetArtist() const = 0;
    virtual TRef<IItemSearchTextFieldConfig> GetComment() const = 0;
    virtual TRef<IItemSearchTextFieldConfig> GetEndType() const = 0;
    virtual TRef<IItemSearchTextFieldConfig> GetDatabaseID() const = 0;
    virtual TRef<IItemSearchTextFieldConfig> GetExternalID() const = 0;
    virtual TRef<IItemSearchPlaylistItemTypesFilter> GetItemTypes() const = 0;
    virtual TRef<IItemSearchTimeValueFieldConfig> GetDuration() const = 0;
    virtual TRef<IItemSearchTimeValueFieldConfig> GetRamp() const = 0;
    virtual TRef<IItemSearchAttributeConfigList> GetAttributes() const = 0;
    virtual bool Matches(IPlaylistItem* iItem) const = 0;
    virtual QString ToString() const = 0;

protected:
    ~IItemSearchFilter() override = default;
};

class IItemSearchQuery : public virtual IItemSearchComponent
{
    KV_INTERFACE_ID("{6BD76ACD-4F56-4F9D-B094-3934F1227F9B}")
public:
    virtual QString GetTerm() const = 0;
    virtual void SetTerm(const QString& iValue) = 0;
    // 0 or less: no limit.
    virtual qint32 GetLimit() const = 0;
    virtual void SetLimit(qint32 iValue) = 0;
    virtual TRef<IItemSearchFilter> GetAdvancedFilters() const = 0;
    virtual bool Matches(IPlaylistItem* iItem) const = 0;
    // A new playlist from the factory holding the matching items of iItems
    // themselves (not copies), in order, at most the limit; null for no list.
    virtual TRef<IPlaylist> FilterItems(IPlaylist* iItems) const = 0;
    // "(empty query)" when nothing is set.
    virtual QString ToString() const = 0;

protected:
    ~IItemSearchQuery() override = default;
};
