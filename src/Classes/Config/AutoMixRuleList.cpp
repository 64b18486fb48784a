/*
 * Keeps automix rules as a configuration list and runs them against a pair of playlist items.
 * Reading and running both happen inside RunInRead.
 */
#include "Classes/Config/AutoMixRuleList.h"

KV_DEFINE_CLASS(TAutoMixRuleList, [](TClassInfoBuilder<TAutoMixRuleList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("TransitionRules")));
    b.Attribute(ListGUIDAttribute(IAutoMixRuleList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IAutoMixRule::InterfaceID()));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("Rule")));
})

TRef<IAutoMixRule> TAutoMixRuleList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IAutoMixRule>(ItemAt(iIndex)); });
}

bool TAutoMixRuleList::Execute(IPlaylistItem* iItem1, IPlaylistItem* iItem2)
{
    return RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index) {
            const TRef<IAutoMixRule> rule = QueryForced<IAutoMixRule>(ItemAt(index));
            // A disabled rule is not executed at all. With A disabled, B returning false and C
            // returning true, B and C run and any rule after C does not.
            if (rule->GetEnabled() && rule->Execute(iItem1, iItem2))
                return true;
        }
        return false;
    });
}

void TAutoMixRuleList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // The result is dropped; the call is made only for the exception it raises.
    QueryForced<IAutoMixRule>(iItem);
}
