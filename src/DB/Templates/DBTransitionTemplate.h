/*
 * Declares the data of a transition template: the template leads through GetRules to its list, and
 * the list through GetItem to the single rules. The classes only hold and store values; nothing
 * here applies a rule. Rule and template accessors go through LockedRead or LockedWrite, and the
 * list works under the template's lock, so reading the name and reading the list wait for the same
 * writer.
 */
#pragma once

// Transition rules, their list and the transition template
// (DBMusicTemplateIntf.h).
//
// XML: element "TDBTransitionTemplate" with the attributes Class, Name and
// Description and, when there are rules, a child "Rules" holding one
// "TransitionRule" element per rule. JSON: "Name", "Description", "Rules"
// (an object with "Items", left out without rules), then "Class".

#include "Classes/Lists/SerializableList.h"
#include "Classes/Persistence/SerializableObject.h"
#include "DB/Templates/DBMusicTemplateIntf.h"

// The setters apply no range, so code that evaluates a rule sees the counts exactly as they were
// entered or stored.
class TDBTransitionRule : public TSerializableObject, public virtual IDBTransitionRule
{
    KV_CLASS(TDBTransitionRule, TSerializableObject)

public:
    explicit TDBTransitionRule(IInstanceData* iInstance);

    qint32 GetMusicItemCount() const override { return LockedRead(fMusicItemCount); }
    void SetMusicItemCount(qint32 iValue) override { LockedWrite(fMusicItemCount, iValue); }
    qint32 GetMinAheadCount() const override { return LockedRead(fMinAheadCount); }
    void SetMinAheadCount(qint32 iValue) override { LockedWrite(fMinAheadCount, iValue); }
    // Each accessor locks for one field only. A name and its value read by two calls can therefore
    // come from before and after a change made in between.
    QString GetItem1AttributeName() const override { return LockedRead(fItem1AttributeName); }
    void SetItem1AttributeName(const QString& iValue) override { LockedWrite(fItem1AttributeName, iValue); }
    QString GetItem1AttributeValue() const override { return LockedRead(fItem1AttributeValue); }
    void SetItem1AttributeValue(const QString& iValue) override { LockedWrite(fItem1AttributeValue, iValue); }
    QString GetItem2AttributeName() const override { return LockedRead(fItem2AttributeName); }
    void SetItem2AttributeName(const QString& iValue) override { LockedWrite(fItem2AttributeName, iValue); }
    QString GetItem2AttributeValue() const override { return LockedRead(fItem2AttributeValue); }
    void SetItem2AttributeValue(const QString& iValue) override { LockedWrite(fItem2AttributeValue, iValue); }
    QString GetFolder() const override { return LockedRead(fFolder); }
    void SetFolder(const QString& iValue) override { LockedWrite(fFolder, iValue); }
    bool GetRecursive() const override { return LockedRead(fRecursive); }
    void SetRecursive(bool iValue) override { LockedWrite(fRecursive, iValue); }
    bool GetMatchArtist() const override { return LockedRead(fMatchArtist); }
    void SetMatchArtist(bool iValue) override { LockedWrite(fMatchArtist, iValue); }

protected:
    ~TDBTransitionRule() override;

    // A new rule takes its elements from "Unsorted"; a stored one without
    // Folder has none (and never applies).
    void SetDefaults() override;

private:
    // Matches the stored default in the class description; change the two together.
    qint32 fMusicItemCount = 1;
    qint32 fMinAheadCount = 0;
    QString fItem1AttributeName;
    QString fItem1AttributeValue;
    QString fItem2AttributeName;
    QString fItem2AttributeValue;
    QString fFolder;
    bool fRecursive = false;
    bool fMatchArtist = false;
};

// Narrows the general list to rules at both ends, on insertion and on retrieval; holding and
// storing the items is left to the base.
class TDBTransitionRuleList : public TSerializableList, public virtual IDBTransitionRuleList
{
    KV_CLASS(TDBTransitionRuleList, TSerializableList)

public:
    // Owns its rules.
    explicit TDBTransitionRuleList(IInstanceData* iInstance);

    TRef<IDBTransitionRule> GetItem(int iIndex) const override;

protected:
    ~TDBTransitionRuleList() override;

    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};

class TDBTransitionTemplate : public TSerializableObject, public virtual IDBTransitionTemplate
{
    KV_CLASS(TDBTransitionTemplate, TSerializableObject)

public:
    explicit TDBTransitionTemplate(IInstanceData* iInstance);

    QString GetID() const override { return LockedRead(fID); }
    void SetID(const QString& iValue) override { LockedWrite(fID, iValue); }
    QString GetName() const override { return LockedRead(fName); }
    void SetName(const QString& iValue) override { LockedWrite(fName, iValue); }
    QString GetDescription() const override { return LockedRead(fDescription); }
    void SetDescription(const QString& iValue) override { LockedWrite(fDescription, iValue); }
    // Hands out the list itself, and there is no setter: rules are added and removed through the
    // returned reference. The lock taken here covers only fetching that reference, and later calls
    // on the list lock for themselves.
    TRef<IDBTransitionRuleList> GetRules() const override { return LockedRead(fRules); }

protected:
    ~TDBTransitionTemplate() override;

    // The rules share the template's lock.
    void SetMutex(TRef<IMutex> iMutex) override;

private:
    // Not among the fields described to the serializer, so it is not part of the stored form.
    // After loading, the owner has to supply it through SetID.
    QString fID;
    QString fName;
    QString fDescription;
    // Created in the constructor, so GetRules has a list to return even for a template without
    // rules.
    TRef<IDBTransitionRuleList> fRules;
};
