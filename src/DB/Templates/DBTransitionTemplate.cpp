/*
 * Describes the transition classes to the serializer and the factory, and implements their
 * defaults, item checks and lock sharing. The descriptions fix the stored keys and stored
 * defaults; SetDefaults then changes the one value in which a new rule differs. A template creates
 * its rule list in its constructor and hands it its own lock, then and again whenever the mutex is
 * replaced.
 */
#include "DB/Templates/DBTransitionTemplate.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TDBTransitionRule, [](TClassInfoBuilder<TDBTransitionRule>& b) {
    b.Implements<IDBTransitionRule>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("TransitionRule")));
    // No class name is stored with a rule, so its type has to be known from the interface: the
    // list names IDBTransitionRule as its item type, and the next attribute ties this class to
    // that interface.
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(FactoryClassGUIDAttribute(IDBTransitionRule::InterfaceID()));
    using C = TDBTransitionRule;
    // A rule stored without this key counts as 1. Raising the default to 2 would change the
    // meaning of such rules.
    b.Field("fMusicItemCount", &C::fMusicItemCount, PersistentIntegerAttribute(QStringLiteral("MusicItemCount"), 1, true));
    b.Field("fMinAheadCount", &C::fMinAheadCount, PersistentIntegerAttribute(QStringLiteral("MinAheadCount"), 0, true));
    b.Field("fItem1AttributeName", &C::fItem1AttributeName,
            PersistentStringAttribute(QStringLiteral("Item1AttributeName"), QString(), true));
    b.Field("fItem1AttributeValue", &C::fItem1AttributeValue,
            PersistentStringAttribute(QStringLiteral("Item1AttributeValue"), QString(), true));
    b.Field("fItem2AttributeName", &C::fItem2AttributeName,
            PersistentStringAttribute(QStringLiteral("Item2AttributeName"), QString(), true));
    b.Field("fItem2AttributeValue", &C::fItem2AttributeValue,
            PersistentStringAttribute(QStringLiteral("Item2AttributeValue"), QString(), true));
    // The stored default is empty although a new rule starts with "Unsorted". So "Unsorted" is
    // written out, while an emptied folder is left out and reads back empty.
    b.Field("fFolder", &C::fFolder, PersistentStringAttribute(QStringLiteral("Folder"), QString(), true));
    b.Field("fRecursive", &C::fRecursive, PersistentBooleanAttribute(QStringLiteral("Recursive"), false, true));
    b.Field("fMatchArtist", &C::fMatchArtist, PersistentBooleanAttribute(QStringLiteral("MatchArtist"), false, true));
})

KV_DEFINE_CLASS(TDBTransitionRuleList, [](TClassInfoBuilder<TDBTransitionRuleList>& b) {
    b.Implements<IDBTransitionRuleList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("TransitionRules")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(ListGUIDAttribute(IDBTransitionRuleList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IDBTransitionRule::InterfaceID()));
})

KV_DEFINE_CLASS(TDBTransitionTemplate, [](TClassInfoBuilder<TDBTransitionTemplate>& b) {
    b.Implements<IDBTransitionTemplate, IDBSchedulingTemplate>();
    b.Attribute(FactoryClassGUIDAttribute(IDBTransitionTemplate::InterfaceID()));
    using C = TDBTransitionTemplate;
    b.Field("fName", &C::fName, PersistentStringAttribute(QStringLiteral("Name"), QString(), true));
    b.Field("fDescription", &C::fDescription, PersistentStringAttribute(QStringLiteral("Description"), QString(), true));
    b.Field("fRules", &C::fRules, PersistentSerializableAttribute(QStringLiteral("Rules"), 0, cAllChanges, true));
})

// ---- TDBTransitionRule ----

TDBTransitionRule::TDBTransitionRule(IInstanceData* iInstance) : TSerializableObject(iInstance) {}

TDBTransitionRule::~TDBTransitionRule() = default;

void TDBTransitionRule::SetDefaults()
{
    // The base goes first, since it would otherwise put the stored default back over the folder.
    TSerializableObject::SetDefaults();
    fFolder = QStringLiteral("Unsorted");
}

// ---- TDBTransitionRuleList ----

TDBTransitionRuleList::TDBTransitionRuleList(IInstanceData* iInstance) : TSerializableList(iInstance, true) {}

TDBTransitionRuleList::~TDBTransitionRuleList() = default;

TRef<IDBTransitionRule> TDBTransitionRuleList::GetItem(int iIndex) const
{
    // Fetch and cast share one read lock, so the list cannot change between them.
    return RunInRead([&] { return QueryForced<IDBTransitionRule>(DoGetSerializableListItem(iIndex)); });
}

void TDBTransitionRuleList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    // Called only for its failure: an item without the rule interface is refused here, which is
    // what GetItem's cast relies on.
    QueryForced<IDBTransitionRule>(iItem);
}

// ---- TDBTransitionTemplate ----

TDBTransitionTemplate::TDBTransitionTemplate(IInstanceData* iInstance)
    : TSerializableObject(iInstance), fRules(MakeInstanceObject<TDBTransitionRuleList>(iInstance))
{
    fRules->SetSharedLock(ObjectLock().Share());
}

TDBTransitionTemplate::~TDBTransitionTemplate() = default;

void TDBTransitionTemplate::SetMutex(TRef<IMutex> iMutex)
{
    // This must come first: ObjectLock() below has to yield the new lock, and iMutex is moved
    // from.
    TSerializableObject::SetMutex(std::move(iMutex));
    if (fRules)
        fRules->SetSharedLock(ObjectLock().Share());
}
