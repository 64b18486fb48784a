#pragma once

// TAutoMixRuleList: the automix rules of the instance (sections "Rule%d" of
// the configuration category "automix") or of a database. The first enabled
// rule that applies to a transition decides it.

#include "Classes/Config/ConfigObjectList.h"
#include "Playout/AutoMixRuleIntf.h"

class IPlaylistItem;

class IAutoMixRuleList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{6DFBFF75-6EDA-4732-A7AC-F2F5AEA0601D}")
public:
    // Under the read lock; raises EArgumentOutOfRangeException outside the list.
    virtual TRef<IAutoMixRule> GetItem(int iIndex) const = 0;
    // Tries the enabled rules in list order, under the read lock, and stops
    // at the first that applies; false when none did.
    virtual bool Execute(IPlaylistItem* iItem1, IPlaylistItem* iItem2) = 0;

protected:
    ~IAutoMixRuleList() override = default;
};

class TAutoMixRuleList : public TConfigObjectList, public virtual IAutoMixRuleList
{
    KV_CLASS(TAutoMixRuleList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    TRef<IAutoMixRule> GetItem(int iIndex) const override;
    bool Execute(IPlaylistItem* iItem1, IPlaylistItem* iItem2) override;

protected:
    ~TAutoMixRuleList() override = default;

    // Every item is an automix rule: another one raises EIntfCastError before it is stored.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};
