#pragma once

// TDBTemplate: an hour template (DB/Templates/DBTemplateIntf.h), the
// serializable list of its items. It owns its items and lends them its
// lock; each entry gets a TDBTemplateItemMetadata, which has no stored
// fields, so documents hold only the template's fields and its items:
// "DBTemplate" with Name, Description, PostprocessingScript and Options
// (Options="-" when no option is set), one "DBTemplateItem" per entry; as
// JSON the same keys and "Items". The ID is the database row's and never
// stored.
//
// The timing pass runs whenever an outermost update of the template ends
// with changes (loading, list edits, item changes the list forwards) and
// writes every entry's start, effective length and underrun, and the
// fixed-start and overflow flags, into the metadata; a metadata object that
// ends a pass changed announces change bit 64 once.
//
// Documents from outside (the library's xmldata, uploaded JSON) are read
// into fresh templates with ParseDBTemplateXML / ParseDBTemplateJSON: no
// document type, no entity declarations; an entry of a class the factory
// does not know is skipped with a warning in the system log.

#include "Classes/Lists/SerializableList.h"
#include "DB/Templates/DBTemplateIntf.h"

#include <array>

class IPersistentStorage;

class TDBTemplateItemMetadata final : public TSerializableListMetadata, public virtual IDBTemplateItemMetadata
{
    KV_CLASS(TDBTemplateItemMetadata, TSerializableListMetadata)

public:
    using TSerializableListMetadata::TSerializableListMetadata;

    // Stored under the lock without change bits; see DoEndUpdate.
    double GetCalculatedDuration(TDBTemplateItemDurationType iKind) const override;
    void SetCalculatedDuration(TDBTemplateItemDurationType iKind, double iValue) override;
    TDBTemplateItemStatusFlags GetStatusFlags() const override;
    void SetStatusFlags(TDBTemplateItemStatusFlags iValue) override;

protected:
    ~TDBTemplateItemMetadata() override = default;

    // Keeps the values as they were when the outermost update began.
    void DoBeginUpdate() override;
    // Adds change bit 64 when a value differs from that copy.
    void DoEndUpdate() override;

private:
    std::array<double, 3> fCalculatedDurations{};
    std::array<double, 3> fLastCalculatedDurations{};
    TDBTemplateItemStatusFlags fStatusFlags;
    TDBTemplateItemStatusFlags fLastStatusFlags;
};

class TDBTemplate final : public TSerializableList, public virtual IDBTemplate
{
    KV_CLASS(TDBTemplate, TSerializableList)

public:
    // Empty; owns its items.
    explicit TDBTemplate(IInstanceData* iInstance);

    QString GetID() const override;
    void SetID(const QString& iValue) override;
    QString GetName() const override;
    void SetName(const QString& iValue) override;
    QString GetDescription() const override;
    void SetDescription(const QString& iValue) override;
    QString GetPostprocessingScript() const override;
    void SetPostprocessingScript(const QString& iValue) override;
    TDBTemplateOptions GetOptions() const override;
    void SetOptions(TDBTemplateOptions iValue) override;
    TRef<IDBTemplateItem> GetItem(int iIndex) const override;
    TRef<IDBTemplateItemMetadata> GetMetadata(int iIndex) const override;

    // Without locking, for callers that hold it.
    IDBTemplateItem* InternalGetItem(int iIndex) const;
    IDBTemplateItemMetadata* InternalGetMetadata(int iIndex) const;

protected:
    ~TDBTemplate() override = default;

    // Only template items.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
    TRef<IInterface> CreateMetadata(IInterface* iItem) override;
    // Then the timing pass.
    void IncrementUpdateState() override;
    // Options are always written: "-" for none.
    void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const override;
    TRef<IPersistentObject> SaveFields(quint32 iFilter) const override;

private:
    void CalculateTiming();

    QString fID;
    QString fName;
    QString fDescription;
    QString fPostprocessingScript;
    TDBTemplateOptions fOptions;
};

// The document element of iXML loaded into a new template; a document type
// or entity declaration, text that is no XML or holds no element raise
// EMessage / EXMLDocError, and nothing is made.
TRef<IDBTemplate> ParseDBTemplateXML(IInstanceData* iInstance, const QString& iXML);
// A value-tree object (an uploaded document) loaded into a new template;
// anything else raises EIntfCastError.
TRef<IDBTemplate> ParseDBTemplateJSON(IInstanceData* iInstance, const IPersistentStorage* iDocument);

// The template classes the factory makes by class ID: the item kinds and
// TDBTemplate itself ("TDBTemplate", under IDBTemplate and ISerializableList).
QList<TClass> DBTemplateClasses();
// Provides DBTemplateClasses() to iFactory as the core module does.
class IFactory;
void RegisterDBTemplateClasses(IFactory& iFactory);
