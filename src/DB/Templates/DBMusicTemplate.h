#pragma once

// The music template and its music blocks (DBMusicTemplateIntf.h).
//
// XML: element "TDBMusicTemplate" with the attributes Name and Description;
// "ImportSettings" and "TransitionRules" when not empty; then one
// "BlockConfig" element for each of the 16 blocks, in block order, with the
// attribute Block (1..16). JSON: "Name", "Description", "ImportSettings" and
// "TransitionRules" when not empty, then "BlockConfig", an array of exactly
// 16 block objects. Reading takes at most the 16 blocks, whatever a document
// holds: a "BlockConfig" element whose Block is no number 1..16 is skipped,
// array elements past the 16th are ignored.
//
// A block entry writes its soft attribute filters as "SoftAttributeFilters"
// (XML: "Filter" elements with "FilterValue" children; JSON: an array of
// objects with "Values"), only when it has one.

#include "Classes/Lists/SerializableList.h"
#include "Classes/Persistence/SerializableObject.h"
#include "DB/Templates/DBMusicTemplateIntf.h"

#include <array>

class TDBTransitionRuleList;
class TPlaylistImportSettings;

class TDBMusicBlockConfigItem : public TSerializableObject, public virtual IDBMusicBlockConfigItem
{
    KV_CLASS(TDBMusicBlockConfigItem, TSerializableObject)

public:
    explicit TDBMusicBlockConfigItem(IInstanceData* iInstance);

    TDBMusicBlockConfigItemMode GetMode() const override { return LockedRead(fMode); }
    void SetMode(TDBMusicBlockConfigItemMode iValue) override { LockedWrite(fMode, iValue); }
    QString GetFolder() const override { return LockedRead(fFolder); }
    void SetFolder(const QString& iValue) override { LockedWrite(fFolder, iValue); }
    bool GetRecursive() const override { return LockedRead(fRecursive); }
    void SetRecursive(bool iValue) override { LockedWrite(fRecursive, iValue); }
    TPlaylistItemType GetItemType() const override { return LockedRead(fItemType); }
    void SetItemType(TPlaylistItemType iValue) override { LockedWrite(fItemType, iValue); }
    TRef<IStrings> GetAttributes() const override;
    void SetAttributes(const IStrings* iValue) override;
    TSoftAttributeFilterArray GetSoftAttributeFilters() const override { return LockedRead(fSoftAttributeFilters); }
    void SetSoftAttributeFilters(const TSoftAttributeFilterArray& iValue) override;
    QString GetItem() const override { return LockedRead(fItem); }
    void SetItem(const QString& iValue) override { LockedWrite(fItem, iValue); }
    QString GetOpener() const override { return LockedRead(fOpener); }
    void SetOpener(const QString& iValue) override { LockedWrite(fOpener, iValue); }
    QString GetCloser() const override { return LockedRead(fCloser); }
    void SetCloser(const QString& iValue) override { LockedWrite(fCloser, iValue); }
    bool GetNoOverrun() const override { return LockedRead(fNoOverrun); }
    void SetNoOverrun(bool iValue) override { LockedWrite(fNoOverrun, iValue); }

protected:
    ~TDBMusicBlockConfigItem() override;

    // A new entry picks from "unsorted"; a stored one without Folder has none.
    void SetDefaults() override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void DoClear() override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

private:
    TDBMusicBlockConfigItemMode fMode = imFolder;
    QString fFolder;
    bool fRecursive = false;
    TPlaylistItemType fItemType = pitUnknown;
    TRef<IStrings> fAttributes;
    TSoftAttributeFilterArray fSoftAttributeFilters;
    QString fItem;
    QString fOpener;
    QString fCloser;
    bool fNoOverrun = false;
};

class TDBMusicBlockConfig : public TSerializableList, public virtual IDBMusicBlockConfig
{
    KV_CLASS(TDBMusicBlockConfig, TSerializableList)

public:
    // Owns its entries.
    explicit TDBMusicBlockConfig(IInstanceData* iInstance);

    TDBMusicSource GetSource() const override { return LockedRead(fSource); }
    void SetSource(TDBMusicSource iValue) override { LockedWrite(fSource, iValue); }
    TDBMusicBlockMode GetMode() const override { return LockedRead(fMode); }
    void SetMode(TDBMusicBlockMode iValue) override { LockedWrite(fMode, iValue); }
    TRef<IDBMusicBlockConfigItem> GetItem(int iIndex) const override;

protected:
    ~TDBMusicBlockConfig() override;

    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    TDBMusicSource fSource = msInternal;
    TDBMusicBlockMode fMode = mbmExactRepeat;
};

class TDBMusicTemplate : public TSerializableObject, public virtual IDBMusicTemplate
{
    KV_CLASS(TDBMusicTemplate, TSerializableObject)

public:
    explicit TDBMusicTemplate(IInstanceData* iInstance);

    QString GetID() const override { return LockedRead(fID); }
    void SetID(const QString& iValue) override { LockedWrite(fID, iValue); }
    QString GetName() const override { return LockedRead(fName); }
    void SetName(const QString& iValue) override { LockedWrite(fName, iValue); }
    QString GetDescription() const override { return LockedRead(fDescription); }
    void SetDescription(const QString& iValue) override { LockedWrite(fDescription, iValue); }
    TRef<IPlaylistImportSettings> GetImportSettings() const override;
    TRef<IDBTransitionRuleList> GetTransitionRules() const override;
    TRef<IDBMusicBlockConfig> GetBlockConfig(int iBlock) const override;

protected:
    ~TDBMusicTemplate() override;

    // The blocks, the rules and the settings share the template's lock.
    void SetMutex(TRef<IMutex> iMutex) override;
    void LoadFieldsFromXML(ISXMLNode* iNode) override;
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    void LoadFields(const IPersistentObject* iObject) override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;
    void DoClear() override;
    void AssignFields(const ISerializable* iSource, bool iCopy) override;

private:
    // The blocks, the rules and the settings take the template's lock.
    void ShareLock();
    // The settings hold something other than their defaults.
    bool HasImportSettings() const;
    void ResetImportSettings();
    void ClearBlocks();

    QString fID;
    QString fName;
    QString fDescription;
    std::array<TRef<TDBMusicBlockConfig>, MAX_DB_PLAYLIST_BLOCK> fBlockConfig;
    TRef<TPlaylistImportSettings> fImportSettings;
    TRef<TDBTransitionRuleList> fTransitionRules;
};
