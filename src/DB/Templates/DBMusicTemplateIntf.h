#pragma once

// Music templates say what each of the 16 music blocks of an hour delivers;
// transition rules say which element goes between two songs. A music
// template carries its own rules; a transition template holds rules alone.
//
// Getters read under the object's read lock; setters write inside one
// update and mark a change only when the value changes. A template's block
// configurations, rule list and their entries share the template's lock.

#include "Classes/Lists/SerializableList.h"
#include "DB/Templates/DBSchedulingTemplateIntf.h"
#include "DB/DBTypes.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QList>
#include <QString>

class IPlaylistImportSettings;
class IStrings;

struct TSoftAttributeFilterValue
{
    QString Value;
    QString Modifier;
    qint32 MaxCount = 0;
    qint32 Weight = 100;

    friend bool operator==(const TSoftAttributeFilterValue&, const TSoftAttributeFilterValue&) = default;
};
using TSoftAttributeFilterValueArray = QList<TSoftAttributeFilterValue>;

struct TSoftAttributeFilter
{
    QString Name;
    qint32 Priority = 0;
    qint32 Penalty = 0;
    TSoftAttributeFilterValueArray Values;

    friend bool operator==(const TSoftAttributeFilter&, const TSoftAttributeFilter&) = default;
};
using TSoftAttributeFilterArray = QList<TSoftAttributeFilter>;

// One entry of a music block: where its songs come from.
class IDBMusicBlockConfigItem : public virtual ISerializable
{
    KV_INTERFACE_ID("{1E7B59BE-AA7B-4DE5-842B-F305C462C62D}")
public:
    virtual TDBMusicBlockConfigItemMode GetMode() const = 0;
    virtual void SetMode(TDBMusicBlockConfigItemMode iValue) = 0;
    virtual QString GetFolder() const = 0;
    virtual void SetFolder(const QString& iValue) = 0;
    virtual bool GetRecursive() const = 0;
    virtual void SetRecursive(bool iValue) = 0;
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;
    // A copy of the name=value map.
    virtual TRef<IStrings> GetAttributes() const = 0;
    // Copies the map (null empties it) and marks every change.
    virtual void SetAttributes(const IStrings* iValue) = 0;
    virtual TSoftAttributeFilterArray GetSoftAttributeFilters() const = 0;
    // Replaces every filter and marks every change.
    virtual void SetSoftAttributeFilters(const TSoftAttributeFilterArray& iValue) = 0;
    virtual QString GetItem() const = 0;
    virtual void SetItem(const QString& iValue) = 0;
    virtual QString GetOpener() const = 0;
    virtual void SetOpener(const QString& iValue) = 0;
    virtual QString GetCloser() const = 0;
    virtual void SetCloser(const QString& iValue) = 0;
    virtual bool GetNoOverrun() const = 0;
    virtual void SetNoOverrun(bool iValue) = 0;

protected:
    ~IDBMusicBlockConfigItem() override = default;
};

// One music block: its entries and how they are taken in turn.
class IDBMusicBlockConfig : public virtual ISerializableList
{
    KV_INTERFACE_ID("{5A697F65-7573-4CF4-AE7E-0ABE11F603A0}")
public:
    virtual TDBMusicSource GetSource() const = 0;
    virtual void SetSource(TDBMusicSource iValue) = 0;
    virtual TDBMusicBlockMode GetMode() const = 0;
    virtual void SetMode(TDBMusicBlockMode iValue) = 0;
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IDBMusicBlockConfigItem> GetItem(int iIndex) const = 0;

protected:
    ~IDBMusicBlockConfig() override = default;
};

// When a transition element goes between two consecutive music items.
class IDBTransitionRule : public virtual ISerializable
{
    KV_INTERFACE_ID("{7A176F4A-20DB-41E6-8E3D-E96D0A6801CA}")
public:
    virtual qint32 GetMusicItemCount() const = 0;
    virtual void SetMusicItemCount(qint32 iValue) = 0;
    virtual qint32 GetMinAheadCount() const = 0;
    virtual void SetMinAheadCount(qint32 iValue) = 0;
    virtual QString GetItem1AttributeName() const = 0;
    virtual void SetItem1AttributeName(const QString& iValue) = 0;
    virtual QString GetItem1AttributeValue() const = 0;
    virtual void SetItem1AttributeValue(const QString& iValue) = 0;
    virtual QString GetItem2AttributeName() const = 0;
    virtual void SetItem2AttributeName(const QString& iValue) = 0;
    virtual QString GetItem2AttributeValue() const = 0;
    virtual void SetItem2AttributeValue(const QString& iValue) = 0;
    virtual QString GetFolder() const = 0;
    virtual void SetFolder(const QString& iValue) = 0;
    virtual bool GetRecursive() const = 0;
    virtual void SetRecursive(bool iValue) = 0;
    virtual bool GetMatchArtist() const = 0;
    virtual void SetMatchArtist(bool iValue) = 0;

protected:
    ~IDBTransitionRule() override = default;
};

class IDBTransitionRuleList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{4D227BD6-5BFE-4489-99FE-0046623029DF}")
public:
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IDBTransitionRule> GetItem(int iIndex) const = 0;

protected:
    ~IDBTransitionRuleList() override = default;
};

class IDBMusicTemplate : public virtual IDBSchedulingTemplate
{
    KV_INTERFACE_ID("{AFF178C3-250C-48E3-A9A7-ABCDB8E907B1}")
public:
    // The template's own objects, never replaced.
    virtual TRef<IPlaylistImportSettings> GetImportSettings() const = 0;
    virtual TRef<IDBTransitionRuleList> GetTransitionRules() const = 0;
    // Block 1..MAX_DB_PLAYLIST_BLOCK; another number raises EArgumentOutOfRangeException.
    virtual TRef<IDBMusicBlockConfig> GetBlockConfig(int iBlock) const = 0;

protected:
    ~IDBMusicTemplate() override = default;
};

class IDBTransitionTemplate : public virtual IDBSchedulingTemplate
{
    KV_INTERFACE_ID("{21E1D56C-3D96-4A92-B3CB-C5C8D5400750}")
public:
    // The template's own list, never replaced.
    virtual TRef<IDBTransitionRuleList> GetRules() const = 0;

protected:
    ~IDBTransitionTemplate() override = default;
};
