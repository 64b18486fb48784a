#pragma once

// The item search query model (Playlist/ItemSearchQueryIntf.h): the query,
// its advanced filter and the filter's parts.
//
// Text comparison: "exact" ignores only the case of A to Z; "contains"
// upper-cases both texts by the user's locale. No character of a condition
// text is special (no wildcards). An empty field text never meets a negative
// condition (does not equal, does not start with, does not contain).
//
// Stored forms: no class names; node names "TextField", "TimeValueField",
// "PlaylistItemTypesFilter", "Attribute", "Attributes", "AdvancedFilters"
// and "ItemSearchRequest"; fields equal to their defaults are left out.
// A new or cleared filter has its comment part set to "contains".
//
// Locking: the query's lock is shared by its filter and every part (and the
// attribute list's entries), so one lock guards the whole query. Matching
// reads the item under the item's own lock, inside the query's read lock.

#include "Classes/Lists/SerializableList.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QString>

class TItemSearchComponent : public TSerializableObject, public virtual IItemSearchComponent
{
    KV_CLASS(TItemSearchComponent, TSerializableObject)

public:
    explicit TItemSearchComponent(IInstanceData* iInstance);

protected:
    ~TItemSearchComponent() override;
};

class TItemSearchTextFieldConfig : public TItemSearchComponent, public virtual IItemSearchTextFieldConfig
{
    KV_CLASS(TItemSearchTextFieldConfig, TItemSearchComponent)

public:
    explicit TItemSearchTextFieldConfig(IInstanceData* iInstance);

    TItemSearchTextCondition GetCondition() const override;
    void SetCondition(TItemSearchTextCondition iValue) override;
    QString GetValue() const override;
    void SetValue(const QString& iValue) override;
    bool Matches(const QString& iValue) const override;
    QString ToString() const override;
    // The value is blank.
    bool IsEmpty() const override;

protected:
    ~TItemSearchTextFieldConfig() override;

    // Equals and no value.
    void DoClear() override;

private:
    TItemSearchTextCondition fCondition = istcEquals;
    QString fValue;
};

class TItemSearchTimeValueFieldConfig : public TItemSearchComponent, public virtual IItemSearchTimeValueFieldConfig
{
    KV_CLASS(TItemSearchTimeValueFieldConfig, TItemSearchComponent)

public:
    explicit TItemSearchTimeValueFieldConfig(IInstanceData* iInstance);

    double GetMinValue() const override;
    void SetMinValue(double iValue) override;
    double GetMaxValue() const override;
    void SetMaxValue(double iValue) override;
    bool Matches(double iValue) const override;
    QString ToString() const override;
    // Both bounds are 0.
    bool IsEmpty() const override;

protected:
    ~TItemSearchTimeValueFieldConfig() override;

    void DoClear() override;

private:
    double fMinValue = 0;
    double fMaxValue = 0;
};

class TItemSearchPlaylistItemTypesFilter : public TItemSearchComponent,
                                           public virtual IItemSearchPlaylistItemTypesFilter
{
    KV_CLASS(TItemSearchPlaylistItemTypesFilter, TItemSearchComponent)

public:
    explicit TItemSearchPlaylistItemTypesFilter(IInstanceData* iInstance);

    TPlaylistItemTypes GetItemTypes() const override;
    void SetItemTypes(TPlaylistItemTypes iValue) override;
    TItemSearchEnumSetCondition GetCondition() const override;
    void SetCondition(TItemSearchEnumSetCondition iValue) override;
    bool Matches(TPlaylistItemType iItemType) const override;
    QString ToString() const override;
    // No type selected.
    bool IsEmpty() const override;

protected:
    ~TItemSearchPlaylistItemTypesFilter() override;

    void DoClear() override;

private:
    TItemSearchEnumSetCondition fCondition = isescOneOf;
    TPlaylistItemTypes fItemTypes;
};

class TItemSearchAttributeConfig : public TItemSearchComponent, public virtual IItemSearchAttributeConfig
{
    KV_CLASS(TItemSearchAttributeConfig, TItemSearchComponent)

public:
    explicit TItemSearchAttributeConfig(IInstanceData* iInstance);

    QString GetAttribute() const override;
    void SetAttribute(const QString& iValue) override;
    TItemSearchAttributeCondition GetCondition() const override;
    void SetCondition(TItemSearchAttributeCondition iValue) override;
    QString GetValue() const override;
    void SetValue(const QString& iValue) override;
    QString GetMinValue() const override;
    void SetMinValue(const QString& iValue) override;
    QString GetMaxValue() const override;
    void SetMaxValue(const QString& iValue) override;
    bool Matches(IPlaylistItem* iItem) const override;
    QString ToString() const override;
    // No attribute name; or, by condition, no bound, no non-blank entry of
    // the ";" list, or no value.
    bool IsEmpty() const override;

protected:
    ~TItemSearchAttributeConfig() override;

    void DoClear() override;

private:
    bool DoIsEmpty() const;
    bool DoMatches(const QString& iValue) const;

    QString fAttribute;
    TItemSearchAttributeCondition fCondition = isacEquals;
    QString fValue;
    QString fMinValue;
    QString fMaxValue;
};

class TItemSearchAttributeConfigList : public TSerializableList, public virtual IItemSearchAttributeConfigList
{
    KV_CLASS(TItemSearchAttributeConfigList, TSerializableList)

public:
    // Owns its entries, which take its lock.
    explicit TItemSearchAttributeConfigList(IInstanceData* iInstance);

    TRef<IItemSearchAttributeConfig> GetItem(int iIndex) const override;
    bool Matches(IPlaylistItem* iItem) const override;
    // The entries' texts joined by "; ", empty ones left out.
    QString ToString() const override;
    // Every entry is empty.
    bool IsEmpty() const override;
    TRef<IBaseList> CreateEmpty() const override;

protected:
    ~TItemSearchAttributeConfigList() override;

    // Attribute conditions only.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    // Entries are stored without a class name.
    TRef<ISerializable> CreateItem(const QString& iClassID) override;
};

class TItemSearchFilter : public TItemSearchComponent, public virtual IItemSearchFilter
{
    KV_CLASS(TItemSearchFilter, TItemSearchComponent)

public:
    explicit TItemSearchFilter(IInstanceData* iInstance);

    TRef<IItemSearchTextFieldConfig> GetTitle() const override { return fTitle; }
    TRef<IItemSearchTextFieldConfig> GetArtist() const override { return fArtist; }
    TRef<IItemSearchTextFieldConfig> GetComment() const override { return fComment; }
    TRef<IItemSearchTextFieldConfig> GetEndType() const override { return fEndType; }
    TRef<IItemSearchTextFieldConfig> GetDatabaseID() const override { return fDatabaseID; }
    TRef<IItemSearchTextFieldConfig> GetExternalID() const override { return fExternalID; }
    TRef<IItemSearchPlaylistItemTypesFilter> GetItemTypes() const override { return fItemTypes; }
    TRef<IItemSearchTimeValueFieldConfig> GetDuration() const override { return fDuration; }
    TRef<IItemSearchTimeValueFieldConfig> GetRamp() const override { return fRamp; }
    TRef<IItemSearchAttributeConfigList> GetAttributes() const override { return fAttributes; }
    bool Matches(IPlaylistItem* iItem) const override;
    QString ToString() const override;
    // Every part is empty.
    bool IsEmpty() const override;

protected:
    ~TItemSearchFilter() override;

    // The parts take the filter's lock too.
    void SetMutex(TRef<IMutex> iMutex) override;
    // Clears every part, then sets the comment part to contains.
    void DoClear() override;

private:
    void ShareLockWithParts();

    TRef<IItemSearchTextFieldConfig> fTitle;
    TRef<IItemSearchTextFieldConfig> fArtist;
    TRef<IItemSearchTextFieldConfig> fComment;
    TRef<IItemSearchTextFieldConfig> fEndType;
    TRef<IItemSearchTextFieldConfig> fDatabaseID;
    TRef<IItemSearchTextFieldConfig> fExternalID;
    TRef<IItemSearchPlaylistItemTypesFilter> fItemTypes;
    TRef<IItemSearchTimeValueFieldConfig> fDuration;
    TRef<IItemSearchTimeValueFieldConfig> fRamp;
    TRef<IItemSearchAttributeConfigList> fAttributes;
};

class TItemSearchQuery : public TItemSearchComponent, public virtual IItemSearchQuery
{
    KV_CLASS(TItemSearchQuery, TItemSearchComponent)

public:
    explicit TItemSearchQuery(IInstanceData* iInstance);

    QString GetTerm() const override;
    void SetTerm(const QString& iValue) override;
    qint32 GetLimit() const override;
    void SetLimit(qint32 iValue) override;
    TRef<IItemSearchFilter> GetAdvancedFilters() const override { return fAdvancedFilters; }
    bool Matches(IPlaylistItem* iItem) const override;
    TRef<IPlaylist> FilterItems(IPlaylist* iItems) const override;
    QString ToString() const override;
    // A blank term and an empty filter (the limit does not count).
    bool IsEmpty() const override;

protected:
    ~TItemSearchQuery() override;

    void SetMutex(TRef<IMutex> iMutex) override;
    void DoClear() override;

private:
    bool DoIsEmpty() const;
    bool DoMatches(IPlaylistItem* iItem, const QStringList& iKeywords) const;

    QString fTerm;
    qint32 fLimit = 0;
    TRef<IItemSearchFilter> fAdvancedFilters;
};
