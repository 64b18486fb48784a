/*
 * Gives enumerations a table of keys, IDs, captions and descriptions, and converts single values
 * and sets through it. RegisterEnumType builds the table from the type description and its
 * attributes and stores it in one registry for the process, where FindEnumTable and EnumTable look
 * it up. Sets travel as 32-bit masks, bit n standing for ordinal n, and are stored as text, arrays
 * of IDs or XML nodes. A type must be registered before EnumTable is asked for it;
 * GetEnumKeyPrefixed and TryEnumValueFromKey also accept an unregistered type and then use no
 * prefix.
 */
#include "Foundation/EnumHelpers.h"

#include <QCoreApplication>
#include <QSet>

#include <memory>
#include <shared_mutex>
#include <unordered_map>

namespace {

// Through the user-interface translation catalogue of the process.
QString Translated(const QString& iText)
{
    // An empty text stays empty without a lookup; Caption relies on this to tell that no custom
    // caption is given.
    if (iText.isEmpty())
        return iText;
    return QCoreApplication::translate("Kestrova", iText.toUtf8().constData());
}

// Sets the field of the n-th entry from the n-th attribute of class A.
template <class A>
void ApplyByPosition(const TAttributeList& iAttributes, QList<TEnumAttributeInfoItem>& ioItems,
                     QString TEnumAttributeInfoItem::*iField)
{
    // Attributes are matched by their order alone. Surplus ones are ignored, and entries without
    // one keep the value they had.
    qsizetype position = 0;
    for (const A* attribute : iAttributes.All<A>()) {
        if (position >= ioItems.size())
            return;
        ioItems[position].*iField = attribute->Value();
        ++position;
    }
}

quint32 MaskOfCount(int iCount)
{
    // Shifting a 32-bit number by 32 is undefined in C++, so a full mask is given directly. A
    // count of 3 gives 8 - 1 = 7.
    return iCount >= 32 ? 0xFFFFFFFFu : (quint32(1) << iCount) - 1;
}

// Ordinals of 32 and above have no bit.
quint32 BitOf(int iOrdinal)
{
    // A negative ordinal gives 0 as well, so the -1 of a failed lookup adds nothing to a mask.
    return iOrdinal >= 0 && iOrdinal < 32 ? quint32(1) << iOrdinal : 0;
}

// Runs in ascending order of the ordinals, which fixes the order of the lists made from a mask.
template <class F>
void ForEachMember(quint32 iMask, F&& iAction)
{
    for (int ordinal = 0; ordinal < 32; ++ordinal) {
        if (iMask & BitOf(ordinal))
            iAction(ordinal);
    }
}

// The registered tables by type description. Descriptions are function-local
// statics, so their addresses identify the types for the process's life.
class TEnumRegistry
{
public:
    static TEnumRegistry& Instance()
    {
        // A function-local static is set up on first use, once even with several threads, so
        // registration during start-up does not depend on the order of other statics.
        static TEnumRegistry registry;
        return registry;
    }

    const TEnumTable& Register(const TEnumTypeInfo& iType, TAttributeList iAttributes)
    {
        // Built outside the lock: a duplicate key raises before anything is stored.
        auto table = std::make_unique<const TEnumTable>(iType, std::move(iAttributes));
        std::unique_lock lock(fLock);
        // An entry already present is left as it is and the new table is dropped when the
        // exception leaves.
        auto [position, added] = fTables.try_emplace(&iType, std::move(table));
        if (!added)
            throw EListError(QStringLiteral("Enumeration %1 has its tables already").arg(iType.TypeName));
        // The map owns the table through a pointer, so this reference stays good when later
        // registrations rehash the map.
        return *position->second;
    }

    const TEnumTable* Find(const TEnumTypeInfo& iType) const
    {
        // The pointer is used after the lock is released. That holds because tables are const and
        // no method here removes or replaces one.
        std::shared_lock lock(fLock);
        const auto position = fTables.find(&iType);
        return position == fTables.end() ? nullptr : position->second.get();
    }

private:
    mutable std::shared_mutex fLock;
    std::unordered_map<const TEnumTypeInfo*, std::unique_ptr<const TEnumTable>> fTables;
};

[[noreturn]] void RaiseNotAnEnumeration()
{
    throw EAssertionFailed(QStringLiteral("Is not an enumeration"));
}

[[noreturn]] void RaiseOutOfBounds()
{
    throw EArgumentOutOfRangeException(QStringLiteral("Value out of bounds"));
}

QString PrefixOf(const TEnumTypeInfo& iType)
{
    // An unregistered type gives an empty prefix instead of raising, so its keys are its full
    // names.
    const TEnumTable* table = FindEnumTable(iType);
    return table ? table->Info().Prefix : QString();
}

} // namespace

TEnumAttributeInfo TEnumAttributeInfo::Create(const TEnumTypeInfo& iType, const TAttributeList& iAttributes)
{
    TEnumAttributeInfo info;
    info.MinValue = 0;
    // Ordinals run from 0 without gaps, so an ordinal is also the position in Names and ItemInfo.
    info.MaxValue = iType.Count() - 1;
    if (const auto* prefix = iAttributes.Find<EnumPrefixAttribute>())
        info.Prefix = prefix->Value();
    info.ItemInfo.reserve(iType.Count());
    for (const QString& name : iType.Names) {
        // Cut by length alone: a name need not start with the prefix.
        const QString key = name.mid(info.Prefix.size());
        // The key is the starting value for the ID, caption and description too; the attributes
        // applied below replace it where they are given. With the prefix "ab" the name "abRed"
        // starts with "Red" throughout.
        info.ItemInfo.append({key, key, key, key});
    }
    ApplyByPosition<EnumIDAttribute>(iAttributes, info.ItemInfo, &TEnumAttributeInfoItem::ID);
    ApplyByPosition<EnumCaptionAttribute>(iAttributes, info.ItemInfo, &TEnumAttributeInfoItem::Caption);
    ApplyByPosition<EnumDescriptionAttribute>(iAttributes, info.ItemInfo, &TEnumAttributeInfoItem::Description);
    return info;
}

// iAttributes has been moved from by the time fInfo is built, so fInfo reads fAttributes. Members
// are initialised in the order the class declares them, so fAttributes has to be declared before
// fInfo.
TEnumTable::TEnumTable(const TEnumTypeInfo& iType, TAttributeList iAttributes)
    : fType(iType)
    , fAttributes(std::move(iAttributes))
    , fInfo(TEnumAttributeInfo::Create(iType, fAttributes))
    , fAllMask(MaskOfCount(Count()))
{
    fKeyMap.reserve(Count());
    fIDMap.reserve(Count());
    // Lookups lead from a text back to one ordinal, so two values must not share a key or an ID.
    // Captions and descriptions may repeat, as nothing is looked up by them.
    const auto addUnique = [this](QHash<QString, int>& ioMap, const QString& iText, int iOrdinal, const char* iWhat) {
        const auto present = ioMap.constFind(iText);
        if (present == ioMap.constEnd()) {
            ioMap.insert(iText, iOrdinal);
            return;
        }
        throw EListError(QStringLiteral("Enumeration %1: %2 and %3 have the same %4 \"%5\"")
                             .arg(fType.TypeName, fType.NameOf(present.value()), fType.NameOf(iOrdinal),
                                  QLatin1String(iWhat), iText));
    };
    for (int ordinal = 0; ordinal < Count(); ++ordinal) {
        addUnique(fKeyMap, fInfo.ItemInfo.at(ordinal).Key, ordinal, "key");
        addUnique(fIDMap, fInfo.ItemInfo.at(ordinal).ID, ordinal, "ID");
    }
}

const TEnumAttributeInfoItem& TEnumTable::Item(int iOrdinal) const
{
    // Checked here so that callers get an exception naming the type instead of an index outside
    // the list.
    if (!HasOrdinal(iOrdinal)) {
        throw EArgumentOutOfRangeException(
            QStringLiteral("Enumeration %1 has no value of ordinal %2").arg(fType.TypeName).arg(iOrdinal));
    }
    return fInfo.ItemInfo.at(iOrdinal - fInfo.MinValue);
}

int TEnumTable::OrdinalOfKey(const QString& iKey) const
{
    // Compares exactly, including case, unlike TryEnumValueFromKey. An unknown key gives -1.
    return fKeyMap.value(iKey, -1);
}

int TEnumTable::OrdinalOfID(const QString& iID) const
{
    return fIDMap.value(iID, -1);
}

QString TEnumTable::Caption(int iOrdinal, const QStringList& iCustomCaptions) const
{
    // Fetched first, so a wrong ordinal raises even when a custom caption list is given.
    const TEnumAttributeInfoItem& item = Item(iOrdinal);
    const qsizetype position = iOrdinal - fInfo.MinValue;
    // The custom list may be shorter than the enumeration or hold empty texts; those values fall
    // back to the table's caption.
    if (position < iCustomCaptions.size()) {
        const QString custom = Translated(iCustomCaptions.at(position));
        if (!custom.isEmpty())
            return custom;
    }
    return Translated(item.Caption);
}

QStringList TEnumTable::Keys() const
{
    QStringList result;
    result.reserve(Count());
    for (const TEnumAttributeInfoItem& item : fInfo.ItemInfo)
        result.append(item.Key);
    return result;
}

QStringList TEnumTable::IDs() const
{
    QStringList result;
    result.reserve(Count());
    for (const TEnumAttributeInfoItem& item : fInfo.ItemInfo)
        result.append(item.ID);
    return result;
}

QStringList TEnumTable::Captions(const QStringList& iCustomCaptions) const
{
    QStringList result;
    result.reserve(Count());
    // Goes by ordinal rather than over the items, because Caption chooses between custom and own
    // text for each value.
    for (int ordinal = fInfo.MinValue; ordinal <= fInfo.MaxValue; ++ordinal)
        result.append(Caption(ordinal, iCustomCaptions));
    return result;
}

QStringList TEnumTable::Descriptions() const
{
    QStringList result;
    result.reserve(Count());
    for (const TEnumAttributeInfoItem& item : fInfo.ItemInfo)
        result.append(item.Description);
    return result;
}

QStringList TEnumTable::KeysOf(quint32 iMask) const
{
    QStringList result;
    // Bits without a value are masked off first, since Item raises for an ordinal it does not
    // have.
    ForEachMember(iMask & fAllMask, [&](int iOrdinal) { result.append(Item(iOrdinal).Key); });
    return result;
}

QStringList TEnumTable::IDsOf(quint32 iMask) const
{
    QStringList result;
    ForEachMember(iMask & fAllMask, [&](int iOrdinal) { result.append(Item(iOrdinal).ID); });
    return result;
}

QStringList TEnumTable::CaptionsOf(quint32 iMask, const QStringList& iCustomCaptions) const
{
    QStringList result;
    ForEachMember(iMask & fAllMask, [&](int iOrdinal) { result.append(Caption(iOrdinal, iCustomCaptions)); });
    return result;
}

QString TEnumTable::SetToString(quint32 iMask) const
{
    // Stray bits are dropped before the comparisons, so they cannot hide a full or an empty set.
    // With the three IDs A, B and C, mask 5 gives "A,C", 7 gives "All", and 13 is cut to 5 and
    // gives "A,C".
    const quint32 members = iMask & fAllMask;
    if (members == 0)
        return QStringLiteral("-");
    if (members == fAllMask)
        return QStringLiteral("All");
    return IDsOf(members).join(u',');
}

quint32 TEnumTable::SetFromString(const QString& iText, quint32 iDefault) const
{
    // Empty text means nothing was stored and gives iDefault, while an empty set is stored as "-".
    if (iText.isEmpty())
        return iDefault;
    if (iText == QLatin1String("All"))
        return fAllMask;
    if (iText == QLatin1String("-"))
        return 0;
    quint32 result = 0;
    for (const QString& part : iText.split(u',')) {
        // An unknown ID gives ordinal -1 and so no bit: it is skipped and the others still count.
        // Parts are neither trimmed nor matched without case, so "A, C" yields only A.
        result |= BitOf(OrdinalOfID(part));
    }
    return result;
}

TRef<IPersistentArray> TEnumTable::SetToPersistentArray(quint32 iMask) const
{
    TRef<IPersistentArray> result = CreatePersistentArray();
    // Lists each ID, without the short forms "All" and "-" of the text; an empty set gives an
    // empty array.
    for (const QString& id : IDsOf(iMask))
        result->AddString(id);
    return result;
}

quint32 TEnumTable::SetFromPersistentArray(const IPersistentArray& iArray, quint32 iFilter) const
{
    // Collected first and then asked once per value, so order and duplicates in the array do not
    // matter. Entries that are not strings, and IDs the table does not know, have no effect.
    QSet<QString> stored;
    for (int index = 0; index < iArray.GetCount(); ++index) {
        const TRef<IPersistentStorage> item = iArray.GetItem(index);
        if (item->GetType() == ptString)
            stored.insert(item->AsString()->GetValue());
    }
    quint32 result = 0;
    // Only values in iFilter are looked for, so a stored ID outside it is left out.
    ForEachMember(iFilter & fAllMask, [&](int iOrdinal) {
        if (stored.contains(Item(iOrdinal).ID))
            result |= BitOf(iOrdinal);
    });
    return result;
}

void TEnumTable::SetToXML(ISXMLNode& iParent, const QString& iNodeName, quint32 iMask) const
{
    iParent.AddChild(iNodeName, SetToString(iMask));
}

quint32 TEnumTable::SetFromXML(const ISXMLNode& iParent, const QString& iNodeName, quint32 iDefault,
                               quint32 iFilter) const
{
    TRef<ISXMLNode> node;
    // The filter applies to the default too, so the result never holds a value outside iFilter,
    // whether the node is absent, empty or filled.
    if (!iParent.TrySelectNode(iNodeName, node))
        return iDefault & iFilter;
    return SetFromString(node->GetNodeText(), iDefault) & iFilter;
}

const TEnumTable& RegisterEnumType(const TEnumTypeInfo& iType, TAttributeList iAttributes)
{
    return TEnumRegistry::Instance().Register(iType, std::move(iAttributes));
}

const TEnumTable& RegisterEnumType(const TEnumTypeInfo& iType, const QString& iPrefix, const QStringList& iCaptions)
{
    // Captions are assigned by position, so a missing one in the middle would shift the rest. The
    // check runs only in builds with assertions on.
    Q_ASSERT_X(iCaptions.isEmpty() || iCaptions.size() == iType.Count(), "RegisterEnumType",
               "an enumeration with captions has one per value");
    TAttributeList attributes;
    // Without a prefix attribute the prefix stays empty and the full names become the keys.
    if (!iPrefix.isEmpty())
        attributes.Add(EnumPrefixAttribute(iPrefix));
    for (const QString& caption : iCaptions)
        attributes.Add(EnumCaptionAttribute(caption));
    return RegisterEnumType(iType, std::move(attributes));
}

const TEnumTable* FindEnumTable(const TEnumTypeInfo& iType)
{
    return TEnumRegistry::Instance().Find(iType);
}

const TEnumTable& EnumTable(const TEnumTypeInfo& iType)
{
    // For callers that cannot go on without a table; FindEnumTable returns null instead of
    // raising.
    if (const TEnumTable* table = FindEnumTable(iType))
        return *table;
    throw EAssertionFailed(
        QStringLiteral("Enumeration %1 has no tables: they are built at start-up").arg(iType.TypeName));
}

QString GetEnumKeyPrefixed(const TEnumTypeInfo* iType, int iOrdinal)
{
    if (!iType)
        RaiseNotAnEnumeration();
    if (iOrdinal < 0 || iOrdinal >= iType->Count())
        RaiseOutOfBounds();
    // Cuts by the prefix length as TEnumAttributeInfo::Create does, so a registered type gives the
    // same key as its table.
    return iType->NameOf(iOrdinal).mid(PrefixOf(*iType).size());
}

bool TryEnumValueFromKey(const TEnumTypeInfo* iType, const QString& iKey, int& oOrdinal)
{
    if (!iType)
        RaiseNotAnEnumeration();
    // The name is the prefix and the key, compared in two parts (no joined
    // text per lookup: files read a key per field and item).
    const QString prefix = PrefixOf(*iType);
    for (int ordinal = 0; ordinal < iType->Count(); ++ordinal) {
        const QStringView name = iType->Names.at(ordinal);
        // With equal lengths the two comparisons cover the whole name, so a longer name that
        // merely begins with the key is no match. Case is ignored in both parts.
        if (name.size() == prefix.size() + iKey.size()
            && name.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0
            && name.mid(prefix.size()).compare(iKey, Qt::CaseInsensitive) == 0) {
            // The lowest matching ordinal wins, and oOrdinal is left untouched when none matches.
            oOrdinal = ordinal;
            return true;
        }
    }
    return false;
}
