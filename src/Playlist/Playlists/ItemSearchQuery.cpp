/*
 * Decides which playlist items a stored search finds, and describes the search as text. A query
 * joins keywords with an advanced filter, and the filter hands each property of the item to a
 * component of its own; an item has to pass them all. Components left blank let items pass,
 * whereas a query that is blank as a whole finds nothing, so the query tests for that before it
 * matches. The filter and its parts share one lock, passed down from the owner, and the methods
 * starting with "Do" expect to run inside the caller's RunInRead.
 */
#include "Playlist/Playlists/ItemSearchQuery.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QString Quoted(const QString& iText)
{
    return QLatin1Char('"') + iText + QLatin1Char('"');
}

char16_t FoldAscii(char16_t iChar)
{
    return iChar >= u'A' && iChar <= u'Z' ? char16_t(iChar - u'A' + u'a') : iChar;
}

// Exact comparison: only A to Z are folded; negative, zero or positive.
int CompareExact(QStringView iA, QStringView iB)
{
    // The common length is compared first, and only then does the shorter text sort first: "ab"
    // comes before "ABC", and "abc" before "ABD". Letters are compared in lower case by code unit,
    // so the underscore sorts before every letter, and "Ä" and "ä" stay different.
    const qsizetype length = std::min(iA.size(), iB.size());
    for (qsizetype index = 0; index < length; ++index) {
        const char16_t a = FoldAscii(iA[index].unicode());
        const char16_t b = FoldAscii(iB[index].unicode());
        if (a != b)
            return a < b ? -1 : 1;
    }
    return iA.size() == iB.size() ? 0 : (iA.size() < iB.size() ? -1 : 1);
}

bool SameExact(QStringView iA, QStringView iB)
{
    return iA.size() == iB.size() && CompareExact(iA, iB) == 0;
}

bool StartsExact(QStringView iText, QStringView iStart)
{
    // The length test comes first because left would return a shorter text unchanged. "The
    // Beatles" starts with "the"; an empty start fits every text.
    return iText.size() >= iStart.size() && SameExact(iText.left(iStart.size()), iStart);
}

// Containment folds case by the user's locale.
bool ContainsFolded(const QString& iText, const QString& iPart)
{
    const QLocale locale;
    // Both sides are upper-cased by the same locale, so a result can differ between machines set
    // to different languages, which the exact comparisons avoid. An empty part is contained in
    // every text.
    return locale.toUpper(iText).contains(locale.toUpper(iPart));
}

bool TextConditionHolds(TItemSearchTextCondition iCondition, const QString& iValue, const QString& iText)
{
    // The negative conditions are not plain opposites of the positive ones: an empty value fails
    // them as well. An item without an artist is therefore found neither by "equals X" nor by
    // "does not equal X".
    switch (iCondition) {
    case istcEquals:
        return SameExact(iValue, iText);
    case istcStartsWith:
        return StartsExact(iValue, iText);
    case istcContains:
        return ContainsFolded(iValue, iText);
    case istcDoesNotEqual:
        return !iValue.isEmpty() && !SameExact(iValue, iText);
    case istcDoesNotStartWith:
        return !iValue.isEmpty() && !StartsExact(iValue, iText);
    case istcDoesNotContain:
        return !iValue.isEmpty() && !ContainsFolded(iValue, iText);
    }
    return false;
}

// The text conditions an attribute condition shares, by position.
bool AsTextCondition(TItemSearchAttributeCondition iCondition, TItemSearchTextCondition& oCondition)
{
    switch (iCondition) {
    case isacEquals: oCondition = istcEquals; return true;
    case isacStartsWith: oCondition = istcStartsWith; return true;
    case isacContains: oCondition = istcContains; return true;
    case isacDoesNotEqual: oCondition = istcDoesNotEqual; return true;
    case isacDoesNotStartWith: oCondition = istcDoesNotStartWith; return true;
    case isacDoesNotContain: oCondition = istcDoesNotContain; return true;
    // The range and list conditions end here with oCondition untouched; DoMatches then evaluates
    // them itself.
    default: return false;
    }
}

// The entries of a ";" list, trimmed, blank ones left out.
QStringList ListEntries(const QString& iValue)
{
    // "rock; ;pop" gives "rock" and "pop". A semicolon always separates, so an entry cannot
    // contain one.
    QStringList result;
    for (const QString& entry : iValue.split(QLatin1Char(';'))) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

void AppendPart(QStringList& ioParts, const QString& iText)
{
    if (!iText.isEmpty())
        ioParts.append(iText);
}

void AppendLabelled(QStringList& ioParts, const char* iLabel, const QString& iText)
{
    // A component that is blank describes itself as an empty text, and dropping it here keeps its
    // label out of the description too.
    if (!iText.isEmpty())
        ioParts.append(Tr(iLabel) + QStringLiteral(": ") + iText);
}

const QString cPartsSeparator = QStringLiteral("; ");

bool KeywordFound(IPlaylistItem& iItem, const QString& iKeyword)
{
    // The item type is searched by its stored key, not its translated caption, so a keyword such
    // as "music" finds every item of type pitMusic in any interface language.
    const QString fields[] = {iItem.GetTitle(),      iItem.GetArtist(),     iItem.GetComment(),
                              iItem.GetEndType(),    iItem.GetDatabaseID(), iItem.GetExternalID(),
                              TEnum<TPlaylistItemType>::ToKey(iItem.GetItemType())};
    for (const QString& field : fields)
        if (ContainsFolded(field, iKeyword))
            return true;
    // Only file items have a file name to search, and the whole name counts, including any folders
    // in it.
    if (iItem.IsFile()) {
        if (const TRef<IFilePlaylistItem> file = iItem.AsFile(); file && ContainsFolded(file->GetFilename(), iKeyword))
            return true;
    }
    const TRef<IStrings> attributes = iItem.GetAttributes();
    if (!attributes)
        return false;
    // Names count as well as values: a keyword "mood" finds every item that has an attribute
    // called Mood, whatever its value.
    for (int index = 0; index < attributes->GetCount(); ++index)
        if (ContainsFolded(attributes->GetName(index), iKeyword)
            || ContainsFolded(attributes->GetValueFromIndex(index), iKeyword))
            return true;
    return false;
}

template <class T>
TRef<T> NewPart(IInstanceData* iInstance)
{
    // Parts are created in the owner's instance, so the whole query belongs to the same one.
    return MakeInstanceObject<T>(iInstance);
}

} // namespace

// ---- TItemSearchComponent ----

KV_DEFINE_CLASS(TItemSearchComponent, [](TClassInfoBuilder<TItemSearchComponent>& b) {
    b.Implements<IItemSearchComponent>();
    b.Attribute(PersistencyUseClassNameAttribute(false));
})

TItemSearchComponent::TItemSearchComponent(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
{
}

TItemSearchComponent::~TItemSearchComponent() = default;

// ---- TItemSearchTextFieldConfig ----

KV_DEFINE_CLASS(TItemSearchTextFieldConfig, [](TClassInfoBuilder<TItemSearchTextFieldConfig>& b) {
    b.Implements<IItemSearchTextFieldConfig>();
    // The node and field names given in these class definitions are the stored form of a query;
    // renaming one makes queries stored earlier unreadable in that place.
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("TextField")));
    b.Field("fCondition", &TItemSearchTextFieldConfig::fCondition,
            PersistentEnumAttribute(QStringLiteral("Condition"), QStringLiteral("Equals")));
    b.Field("fValue", &TItemSearchTextFieldConfig::fValue,
            PersistentStringAttribute(QStringLiteral("Value"), QString()));
})

TItemSearchTextFieldConfig::TItemSearchTextFieldConfig(IInstanceData* iInstance)
    : TItemSearchComponent(iInstance)
{
}

TItemSearchTextFieldConfig::~TItemSearchTextFieldConfig() = default;

TItemSearchTextCondition TItemSearchTextFieldConfig::GetCondition() const
{
    return LockedRead(fCondition);
}

void TItemSearchTextFieldConfig::SetCondition(TItemSearchTextCondition iValue)
{
    LockedWrite(fCondition, iValue);
}

QString TItemSearchTextFieldConfig::GetValue() const
{
    return LockedRead(fValue);
}

void TItemSearchTextFieldConfig::SetValue(const QString& iValue)
{
    LockedWrite(fValue, iValue);
}

bool TItemSearchTextFieldConfig::IsEmpty() const
{
    // A value of blanks alone counts as no condition, the same test that lets every text pass in
    // Matches.
    return RunInRead([&] { return fValue.trimmed().isEmpty(); });
}

bool TItemSearchTextFieldConfig::Matches(const QString& iValue) const
{
    // Trimming decides only whether there is a condition at all. The comparison uses the value as
    // it was entered, so "Abba " with its trailing blank does not equal "Abba". Condition and
    // value are read in one RunInRead so that they belong together.
    return RunInRead([&] { return fValue.trimmed().isEmpty() || TextConditionHolds(fCondition, iValue, fValue); });
}

QString TItemSearchTextFieldConfig::ToString() const
{
    return RunInRead([&] {
        if (fValue.isEmpty())
            return QString();
        return TEnum<TItemSearchTextCondition>::ToCaption(fCondition) + QLatin1Char(' ') + Quoted(fValue);
    });
}

void TItemSearchTextFieldConfig::DoClear()
{
    // The fields are set directly instead of through the setters, and a single MarkChanged then
    // reports the whole reset.
    fCondition = istcEquals;
    fValue.clear();
    MarkChanged(cAllChanges);
}

// ---- TItemSearchTimeValueFieldConfig ----

KV_DEFINE_CLASS(TItemSearchTimeValueFieldConfig, [](TClassInfoBuilder<TItemSearchTimeValueFieldConfig>& b) {
    b.Implements<IItemSearchTimeValueFieldConfig>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("TimeValueField")));
    // The stored default 0 is also the mark for "no limit" in IsEmpty, Matches and ToString, so
    // the three rely on it staying 0.
    b.Field("fMinValue", &TItemSearchTimeValueFieldConfig::fMinValue,
            PersistentTimeValueAttribute(QStringLiteral("MinValue"), 0.0));
    b.Field("fMaxValue", &TItemSearchTimeValueFieldConfig::fMaxValue,
            PersistentTimeValueAttribute(QStringLiteral("MaxValue"), 0.0));
})

TItemSearchTimeValueFieldConfig::TItemSearchTimeValueFieldConfig(IInstanceData* iInstance)
    : TItemSearchComponent(iInstance)
{
}

TItemSearchTimeValueFieldConfig::~TItemSearchTimeValueFieldConfig() = default;

double TItemSearchTimeValueFieldConfig::GetMinValue() const
{
    return LockedRead(fMinValue);
}

void TItemSearchTimeValueFieldConfig::SetMinValue(double iValue)
{
    LockedWrite(fMinValue, iValue);
}

double TItemSearchTimeValueFieldConfig::GetMaxValue() const
{
    return LockedRead(fMaxValue);
}

void TItemSearchTimeValueFieldConfig::SetMaxValue(double iValue)
{
    LockedWrite(fMaxValue, iValue);
}

bool TItemSearchTimeValueFieldConfig::IsEmpty() const
{
    return RunInRead([&] { return fMinValue == 0 && fMaxValue == 0; });
}

bool TItemSearchTimeValueFieldConfig::Matches(double iValue) const
{
    // Each limit is inclusive and drops out when it is 0. With minimum 180 and maximum 0, a value
    // of 200 passes and 179.9 fails; with 180 and 240, 240 still passes. A minimum above a set
    // maximum lets nothing pass.
    return RunInRead(
        [&] { return (fMinValue == 0 || iValue >= fMinValue) && (fMaxValue == 0 || iValue <= fMaxValue); });
}

QString TItemSearchTimeValueFieldConfig::ToString() const
{
    return RunInRead([&] {
        // The three cases must be tested in this order: once both limits are known not to be 0
        // together, a single 0 tells which side is open.
        if (fMinValue == 0 && fMaxValue == 0)
            return QString();
        if (fMinValue == 0)
            return QStringLiteral("<= ") + FloatToStr3Dot(fMaxValue);
        if (fMaxValue == 0)
            return QStringLiteral(">= ") + FloatToStr3Dot(fMinValue);
        return Tr("between %1 and %2").arg(FloatToStr3Dot(fMinValue), FloatToStr3Dot(fMaxValue));
    });
}

void TItemSearchTimeValueFieldConfig::DoClear()
{
    fMinValue = 0;
    fMaxValue = 0;
    MarkChanged(cAllChanges);
}

// ---- TItemSearchPlaylistItemTypesFilter ----

KV_DEFINE_CLASS(TItemSearchPlaylistItemTypesFilter, [](TClassInfoBuilder<TItemSearchPlaylistItemTypesFilter>& b) {
    b.Implements<IItemSearchPlaylistItemTypesFilter>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("PlaylistItemTypesFilter")));
    // The default key and the value set in DoClear both mean "one of"; change them together.
    b.Field("fCondition", &TItemSearchPlaylistItemTypesFilter::fCondition,
            PersistentEnumAttribute(QStringLiteral("Condition"), QStringLiteral("OneOf")));
    b.Field("fItemTypes", &TItemSearchPlaylistItemTypesFilter::fItemTypes,
            PersistentEnumSetAttribute(QStringLiteral("ItemTypes"), QStringLiteral("ItemType"), QString()));
})

TItemSearchPlaylistItemTypesFilter::TItemSearchPlaylistItemTypesFilter(IInstanceData* iInstance)
    : TItemSearchComponent(iInstance)
{
}

TItemSearchPlaylistItemTypesFilter::~TItemSearchPlaylistItemTypesFilter() = default;

TPlaylistItemTypes TItemSearchPlaylistItemTypesFilter::GetItemTypes() const
{
    return LockedRead(fItemTypes);
}

void TItemSearchPlaylistItemTypesFilter::SetItemTypes(TPlaylistItemTypes iValue)
{
    LockedWrite(fItemTypes, iValue);
}

TItemSearchEnumSetCondition TItemSearchPlaylistItemTypesFilter::GetCondition() const
{
    return LockedRead(fCondition);
}

void TItemSearchPlaylistItemTypesFilter::SetCondition(TItemSearchEnumSetCondition iValue)
{
    LockedWrite(fCondition, iValue);
}

bool TItemSearchPlaylistItemTypesFilter::IsEmpty() const
{
    return RunInRead([&] { return fItemTypes.IsEmpty(); });
}

bool TItemSearchPlaylistItemTypesFilter::Matches(TPlaylistItemType iItemType) const
{
    // Comparing the two truth values covers both conditions. With only pitMusic in the set, "one
    // of" accepts pitMusic and rejects pitNews, and the opposite condition does the reverse. An
    // empty set under "one of" rejects every type, which is why the filter asks IsEmpty before
    // calling this.
    return RunInRead([&] { return fItemTypes.Contains(iItemType) == (fCondition == isescOneOf); });
}

QString TItemSearchPlaylistItemTypesFilter::ToString() const
{
    return RunInRead([&] {
        if (fItemTypes.IsEmpty())
            return QString();
        return TEnum<TItemSearchEnumSetCondition>::ToCaption(fCondition) + QLatin1Char(' ')
               + TEnumSet<TPlaylistItemTypes>::GetCaptionsFiltered(fItemTypes).join(QStringLiteral(", "));
    });
}

void TItemSearchPlaylistItemTypesFilter::DoClear()
{
    fCondition = isescOneOf;
    fItemTypes = {};
    MarkChanged(cAllChanges);
}

// ---- TItemSearchAttributeConfig ----

KV_DEFINE_CLASS(TItemSearchAttributeConfig, [](TClassInfoBuilder<TItemSearchAttributeConfig>& b) {
    b.Implements<IItemSearchAttributeConfig>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Attribute")));
    b.Field("fAttribute", &TItemSearchAttributeConfig::fAttribute,
            PersistentStringAttribute(QStringLiteral("Attribute"), QString()));
    b.Field("fCondition", &TItemSearchAttributeConfig::fCondition,
            PersistentEnumAttribute(QStringLiteral("Condition"), QStringLiteral("Equals")));
    b.Field("fValue", &TItemSearchAttributeConfig::fValue,
            PersistentStringAttribute(QStringLiteral("Value"), QString()));
    b.Field("fMinValue", &TItemSearchAttributeConfig::fMinValue,
            PersistentStringAttribute(QStringLiteral("MinValue"), QString()));
    b.Field("fMaxValue", &TItemSearchAttributeConfig::fMaxValue,
            PersistentStringAttribute(QStringLiteral("MaxValue"), QString()));
})

TItemSearchAttributeConfig::TItemSearchAttributeConfig(IInstanceData* iInstance)
    : TItemSearchComponent(iInstance)
{
}

TItemSearchAttributeConfig::~TItemSearchAttributeConfig() = default;

QString TItemSearchAttributeConfig::GetAttribute() const
{
    return LockedRead(fAttribute);
}

void TItemSearchAttributeConfig::SetAttribute(const QString& iValue)
{
    LockedWrite(fAttribute, iValue);
}

TItemSearchAttributeCondition TItemSearchAttributeConfig::GetCondition() const
{
    return LockedRead(fCondition);
}

void TItemSearchAttributeConfig::SetCondition(TItemSearchAttributeCondition iValue)
{
    LockedWrite(fCondition, iValue);
}

QString TItemSearchAttributeConfig::GetValue() const
{
    return LockedRead(fValue);
}

void TItemSearchAttributeConfig::SetValue(const QString& iValue)
{
    LockedWrite(fValue, iValue);
}

QString TItemSearchAttributeConfig::GetMinValue() const
{
    return LockedRead(fMinValue);
}

void TItemSearchAttributeConfig::SetMinValue(const QString& iValue)
{
    LockedWrite(fMinValue, iValue);
}

QString TItemSearchAttributeConfig::GetMaxValue() const
{
    return LockedRead(fMaxValue);
}

void TItemSearchAttributeConfig::SetMaxValue(const QString& iValue)
{
    LockedWrite(fMaxValue, iValue);
}

bool TItemSearchAttributeConfig::DoIsEmpty() const
{
    if (fAttribute.isEmpty())
        return true;
    // Which fields count depends on the condition: a value left over from an earlier choice does
    // not make a range condition filled, nor do old limits count for a text condition. For the
    // list conditions a value such as " ; " has no entries and is blank too.
    switch (fCondition) {
    case isacInBetween:
    case isacNotInBetween:
        return fMinValue.isEmpty() && fMaxValue.isEmpty();
    case isacOneOf:
    case isacNoneOf:
        return ListEntries(fValue).isEmpty();
    default:
        return fValue.isEmpty();
    }
}

bool TItemSearchAttributeConfig::IsEmpty() const
{
    return RunInRead([&] { return DoIsEmpty(); });
}

bool TItemSearchAttributeConfig::DoMatches(const QString& iValue) const
{
    TItemSearchTextCondition textCondition = istcEquals;
    // Six of the conditions are the text conditions under other names, so they follow the same
    // rules, including that negative ones fail on an empty value.
    if (AsTextCondition(fCondition, textCondition))
        return TextConditionHolds(textCondition, iValue, fValue);
    // Limits are compared as text, not as numbers: "10" sorts before "9", while dates written as
    // 2024-05-01 fall in the right order. An empty limit is open on its side.
    const bool belowMin = !fMinValue.isEmpty() && CompareExact(iValue, fMinValue) < 0;
    const bool aboveMax = !fMaxValue.isEmpty() && CompareExact(iValue, fMaxValue) > 0;
    switch (fCondition) {
    case isacInBetween:
        return !belowMin && !aboveMax;
    case isacNotInBetween:
        // The value has to lie outside at least one limit. With limits "b" and "d", "a" and "e"
        // are found, "b" and "d" are not, and an empty value is never found.
        return !iValue.isEmpty() && (belowMin || aboveMax);
    case isacOneOf:
    case isacNoneOf: {
        bool found = false;
        for (const QString& entry : ListEntries(fValue))
            found = found || SameExact(iValue, entry);
        // With the list "rock; pop", the value "Pop" is found, so "one of" holds and "none of"
        // does not; "jazz" gives the reverse. An empty value satisfies neither.
        return !iValue.isEmpty() && found == (fCondition == isacOneOf);
    }
    default:
        return false;
    }
}

bool TItemSearchAttributeConfig::Matches(IPlaylistItem* iItem) const
{
    if (!iItem)
        return false;
    return RunInRead([&] {
        // This comes before the attribute lookup so that a blank condition also lets items pass
        // that have no attributes at all.
        if (DoIsEmpty())
            return true;
        const TRef<IStrings> attributes = iItem->GetAttributes();
        const int index = attributes ? attributes->IndexOfName(fAttribute) : -1;
        // An item without the attribute fails every filled condition, the negative ones included:
        // "Mood does not equal calm" finds only items that have a Mood.
        if (index < 0)
            return false;
        return DoMatches(attributes->GetValueFromIndex(index));
    });
}

QString TItemSearchAttributeConfig::ToString() const
{
    return RunInRead([&] {
        if (DoIsEmpty())
            return QString();
        const bool inBetween = fCondition == isacInBetween;
        if (inBetween || fCondition == isacNotInBetween) {
            if (!fMinValue.isEmpty() && !fMaxValue.isEmpty())
                return (inBetween ? Tr("%1 in between %2 and %3") : Tr("%1 is not between %2 and %3"))
                    .arg(fAttribute, Quoted(fMinValue), Quoted(fMaxValue));
            // With a single limit the text names the side that is found: a minimum of "b" reads as
            // greater or equal for the range and as lower for its opposite, in line with
            // DoMatches.
            if (!fMinValue.isEmpty())
                return (inBetween ? Tr("%1 is greater or equal than %2") : Tr("%1 is lower than %2"))
                    .arg(fAttribute, Quoted(fMinValue));
            return (inBetween ? Tr("%1 is lower or equal than %2") : Tr("%1 is greater than %2"))
                .arg(fAttribute, Quoted(fMaxValue));
        }
        return QStringLiteral("%1 %2 %3")
            .arg(fAttribute, TEnum<TItemSearchAttributeCondition>::ToCaption(fCondition), Quoted(fValue));
    });
}

void TItemSearchAttributeConfig::DoClear()
{
    fAttribute.clear();
    fCondition = isacEquals;
    fValue.clear();
    fMinValue.clear();
    fMaxValue.clear();
    MarkChanged(cAllChanges);
}

// ---- TItemSearchAttributeConfigList ----

KV_DEFINE_CLASS(TItemSearchAttributeConfigList, [](TClassInfoBuilder<TItemSearchAttributeConfigList>& b) {
    b.Implements<IItemSearchAttributeConfigList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Attributes")));
    b.Attribute(ListGUIDAttribute(IItemSearchAttributeConfigList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IItemSearchAttributeConfig::InterfaceID()));
})

TItemSearchAttributeConfigList::TItemSearchAttributeConfigList(IInstanceData* iInstance)
    : TSerializableList(iInstance, true)
{
    SetSerializeMetadata(false);
}

TItemSearchAttributeConfigList::~TItemSearchAttributeConfigList() = default;

TRef<IItemSearchAttributeConfig> TItemSearchAttributeConfigList::GetItem(int iIndex) const
{
    return QueryForced<IItemSearchAttributeConfig>(GetListItem(iIndex));
}

bool TItemSearchAttributeConfigList::Matches(IPlaylistItem* iItem) const
{
    if (!iItem)
        return false;
    return RunInRead([&] {
        // Every condition in the list has to hold, and the first that fails ends the search. An
        // empty list, or one of blank conditions only, lets every item pass.
        for (int index = 0; index < ItemCount(); ++index)
            if (!QueryForced<IItemSearchAttributeConfig>(ItemAt(index))->Matches(iItem))
                return false;
        return true;
    });
}

QString TItemSearchAttributeConfigList::ToString() const
{
    return RunInRead([&] {
        QStringList parts;
        for (int index = 0; index < ItemCount(); ++index)
            AppendPart(parts, QueryForced<IItemSearchAttributeConfig>(ItemAt(index))->ToString());
        return parts.join(cPartsSeparator);
    });
}

bool TItemSearchAttributeConfigList::IsEmpty() const
{
    return RunInRead([&] {
        // A list holding nothing but blank conditions counts as empty. Otherwise adding one blank
        // row would make a blank query count as filled, and it would then find every item.
        for (int index = 0; index < ItemCount(); ++index)
            if (!QueryForced<IItemSearchAttributeConfig>(ItemAt(index))->IsEmpty())
                return false;
        return true;
    });
}

TRef<IBaseList> TItemSearchAttributeConfigList::CreateEmpty() const
{
    // The new list is of this class and in the same instance, so it accepts the same entries.
    return MakeInstanceObject<TItemSearchAttributeConfigList>(Instance());
}

void TItemSearchAttributeConfigList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    // Keeps out entries of another kind, because GetItem, Matches, IsEmpty and ToString query each
    // entry for this interface without a check of their own.
    if (!Supports<IItemSearchAttributeConfig>(iItem))
        throw EIntfCastError(QStringLiteral("Interface not supported"));
}

TRef<ISerializable> TItemSearchAttributeConfigList::CreateItem(const QString& /*iClassID*/)
{
    // The list holds a single kind of entry, so the class ID given by the reader is not needed to
    // choose one.
    return MakeInstanceObject<TItemSearchAttributeConfig>(Instance());
}

// ---- TItemSearchFilter ----

KV_DEFINE_CLASS(TItemSearchFilter, [](TClassInfoBuilder<TItemSearchFilter>& b) {
    b.Implements<IItemSearchFilter>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("AdvancedFilters")));
    // Six fields use the same text component, so the names given here are what tells them apart in
    // the stored filter.
    b.Field("fTitle", &TItemSearchFilter::fTitle, PersistentSerializableAttribute(QStringLiteral("Title")));
    b.Field("fArtist", &TItemSearchFilter::fArtist, PersistentSerializableAttribute(QStringLiteral("Artist")));
    b.Field("fComment", &TItemSearchFilter::fComment, PersistentSerializableAttribute(QStringLiteral("Comment")));
    b.Field("fEndType", &TItemSearchFilter::fEndType, PersistentSerializableAttribute(QStringLiteral("EndType")));
    b.Field("fDatabaseID", &TItemSearchFilter::fDatabaseID,
            PersistentSerializableAttribute(QStringLiteral("DatabaseID")));
    b.Field("fExternalID", &TItemSearchFilter::fExternalID,
            PersistentSerializableAttribute(QStringLiteral("ExternalID")));
    b.Field("fItemTypes", &TItemSearchFilter::fItemTypes,
            PersistentSerializableAttribute(QStringLiteral("ItemTypes")));
    b.Field("fDuration", &TItemSearchFilter::fDuration, PersistentSerializableAttribute(QStringLiteral("Duration")));
    b.Field("fRamp", &TItemSearchFilter::fRamp, PersistentSerializableAttribute(QStringLiteral("Ramp")));
    b.Field("fAttributes", &TItemSearchFilter::fAttributes,
            PersistentSerializableAttribute(QStringLiteral("Attributes")));
})

TItemSearchFilter::TItemSearchFilter(IInstanceData* iInstance)
    : TItemSearchComponent(iInstance)
    , fTitle(NewPart<TItemSearchTextFieldConfig>(iInstance))
    , fArtist(NewPart<TItemSearchTextFieldConfig>(iInstance))
    , fComment(NewPart<TItemSearchTextFieldConfig>(iInstance))
    , fEndType(NewPart<TItemSearchTextFieldConfig>(iInstance))
    , fDatabaseID(NewPart<TItemSearchTextFieldConfig>(iInstance))
    , fExternalID(NewPart<TItemSearchTextFieldConfig>(iInstance))
    , fItemTypes(NewPart<TItemSearchPlaylistItemTypesFilter>(iInstance))
    , fDuration(NewPart<TItemSearchTimeValueFieldConfig>(iInstance))
    , fRamp(NewPart<TItemSearchTimeValueFieldConfig>(iInstance))
    , fAttributes(NewPart<TItemSearchAttributeConfigList>(iInstance))
{
    ShareLockWithParts();
    // A new text component starts with "equals", which rarely suits a long comment, so this one
    // field starts with "contains". DoClear repeats the setting.
    fComment->SetCondition(istcContains);
}

TItemSearchFilter::~TItemSearchFilter() = default;

void TItemSearchFilter::ShareLockWithParts()
{
    const TRef<IMutex> lock = ObjectLock().Get();
    // With one lock for all parts, a match or description sees the filter as a whole and not half
    // of a change. A new part has to be added here and also in IsEmpty, Matches, ToString and
    // DoClear.
    for (IUpdateObject* part : std::initializer_list<IUpdateObject*>{
             fTitle.Get(), fArtist.Get(), fComment.Get(), fEndType.Get(), fDatabaseID.Get(), fExternalID.Get(),
             fItemTypes.Get(), fDuration.Get(), fRamp.Get(), fAttributes.Get()})
        part->SetSharedLock(lock);
}

void TItemSearchFilter::SetMutex(TRef<IMutex> iMutex)
{
    TItemSearchComponent::SetMutex(std::move(iMutex));
    // The parts still hold the lock shared with them earlier, so they have to be given the new one
    // after the base class has taken it over.
    ShareLockWithParts();
}

bool TItemSearchFilter::IsEmpty() const
{
    return RunInRead([&] {
        return fTitle->IsEmpty() && fArtist->IsEmpty() && fComment->IsEmpty() && fEndType->IsEmpty()
               && fDatabaseID->IsEmpty() && fExternalID->IsEmpty() && fItemTypes->IsEmpty() && fDuration->IsEmpty()
               && fRamp->IsEmpty() && fAttributes->IsEmpty();
    });
}

bool TItemSearchFilter::Matches(IPlaylistItem* iItem) const
{
    if (!iItem)
        return false;
    return RunInRead([&] {
        if (!fTitle->Matches(iItem->GetTitle()) || !fArtist->Matches(iItem->GetArtist())
            || !fComment->Matches(iItem->GetComment()) || !fEndType->Matches(iItem->GetEndType())
            || !fDatabaseID->Matches(iItem->GetDatabaseID()) || !fExternalID->Matches(iItem->GetExternalID()))
            return false;
        // The blank test is needed here, unlike for the text fields and the duration: an empty set
        // of types would reject every item instead of letting it pass.
        if (!fItemTypes->IsEmpty() && !fItemTypes->Matches(iItem->GetItemType()))
            return false;
        if (!fDuration->Matches(iItem->GetDuration()))
            return false;
        // Only a filled ramp range demands an item with cue positions; without this test every
        // item that is not cueable would drop out of all searches.
        if (!fRamp->IsEmpty()) {
            if (!iItem->IsCueable())
                return false;
            bool inRange = false;
            for (const TCuePositionType ramp : {ptRamp1, ptRamp2, ptRamp3}) {
                const double position = iItem->GetEffectiveCuePosition(ramp);
                // One ramp inside the range is enough. A position of 0 counts as no ramp and is
                // left out, because it would otherwise satisfy any range that has only a maximum.
                // With a maximum of 15 and ramps at 0, 12 and 20, the 12 makes the item pass.
                inRange = inRange || (position != 0 && fRamp->Matches(position));
            }
            if (!inRange)
                return false;
        }
        return fAttributes->Matches(iItem);
    });
}

QString TItemSearchFilter::ToString() const
{
    return RunInRead([&] {
        QStringList parts;
        AppendLabelled(parts, "Title", fTitle->ToString());
        AppendLabelled(parts, "Artist", fArtist->ToString());
        AppendLabelled(parts, "Comment", fComment->ToString());
        AppendLabelled(parts, "End Type", fEndType->ToString());
        AppendLabelled(parts, "Database ID", fDatabaseID->ToString());
        AppendLabelled(parts, "External ID", fExternalID->ToString());
        AppendLabelled(parts, "Item Types", fItemTypes->ToString());
        AppendLabelled(parts, "Duration", fDuration->ToString());
        AppendLabelled(parts, "Ramp", fRamp->ToString());
        AppendLabelled(parts, "Attributes", fAttributes->ToString());
        return parts.join(cPartsSeparator);
    });
}

void TItemSearchFilter::DoClear()
{
    for (ISerializable* part : std::initializer_list<ISerializable*>{
             fTitle.Get(), fArtist.Get(), fComment.Get(), fEndType.Get(), fDatabaseID.Get(), fExternalID.Get(),
             fItemTypes.Get(), fDuration.Get(), fRamp.Get(), fAttributes.Get()})
        part->Clear();
    // Has to follow the loop, since clearing the part has just set its condition back to "equals".
    fComment->SetCondition(istcContains);
    MarkChanged(cAllChanges);
}

// ---- TItemSearchQuery ----

KV_DEFINE_CLASS(TItemSearchQuery, [](TClassInfoBuilder<TItemSearchQuery>& b) {
    b.Implements<IItemSearchQuery>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("ItemSearchRequest")));
    b.Field("fTerm", &TItemSearchQuery::fTerm, PersistentStringAttribute(QStringLiteral("Term"), QString()));
    b.Field("fLimit", &TItemSearchQuery::fLimit, PersistentIntegerAttribute(QStringLiteral("Limit"), 0));
    b.Field("fAdvancedFilters", &TItemSearchQuery::fAdvancedFilters,
            PersistentSerializableAttribute(QStringLiteral("AdvancedFilters")));
})

TItemSearchQuery::TItemSearchQuery(IInstanceData* iInstance)
    : TItemSearchComponent(iInstance)
    , fAdvancedFilters(NewPart<TItemSearchFilter>(iInstance))
{
    // The filter takes over the query's lock, so the term, the limit and the filter are guarded
    // together; SetMutex repeats this for a new lock.
    fAdvancedFilters->SetSharedLock(ObjectLock().Get());
}

TItemSearchQuery::~TItemSearchQuery() = default;

void TItemSearchQuery::SetMutex(TRef<IMutex> iMutex)
{
    TItemSearchComponent::SetMutex(std::move(iMutex));
    fAdvancedFilters->SetSharedLock(ObjectLock().Get());
}

QString TItemSearchQuery::GetTerm() const
{
    return LockedRead(fTerm);
}

void TItemSearchQuery::SetTerm(const QString& iValue)
{
    LockedWrite(fTerm, iValue);
}

qint32 TItemSearchQuery::GetLimit() const
{
    return LockedRead(fLimit);
}

void TItemSearchQuery::SetLimit(qint32 iValue)
{
    LockedWrite(fLimit, iValue);
}

bool TItemSearchQuery::DoIsEmpty() const
{
    // The limit is left out on purpose of the test: it only shortens a result, so a query with
    // nothing but a limit is still blank and finds nothing.
    return fTerm.trimmed().isEmpty() && fAdvancedFilters->IsEmpty();
}

bool TItemSearchQuery::IsEmpty() const
{
    return RunInRead([&] { return DoIsEmpty(); });
}

bool TItemSearchQuery::DoMatches(IPlaylistItem* iItem, const QStringList& iKeywords) const
{
    // Each keyword has to be found somewhere in the item, but not all in the same field: one may
    // be in the title and the next in the artist. Without keywords the filter alone decides, and a
    // blank filter accepts everything, so callers test DoIsEmpty first.
    for (const QString& keyword : iKeywords)
        if (!KeywordFound(*iItem, keyword))
            return false;
    return fAdvancedFilters->Matches(iItem);
}

bool TItemSearchQuery::Matches(IPlaylistItem* iItem) const
{
    if (!iItem)
        return false;
    // A blank query matches no item, the opposite of a blank component.
    return RunInRead([&] { return !DoIsEmpty() && DoMatches(iItem, SplitQuotedArgs(fTerm)); });
}

TRef<IPlaylist> TItemSearchQuery::FilterItems(IPlaylist* iItems) const
{
    if (!iItems)
        return nullptr;
    // The result playlist comes from the instance's factory, so a query created without an
    // instance can still be edited and matched against single items, but not used here. A null
    // list is answered with null before that is checked.
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Item searches need an instance with a factory"));
    const TRef<IPlaylist> result = factory->CreatePlaylist();
    RunInRead([&] {
        if (DoIsEmpty())
            return;
        // The term is split once for the whole run instead of once per item as in Matches.
        const QStringList keywords = SplitQuotedArgs(fTerm);
        // Held over the whole loop, so the count and the indexes stay valid while items are read.
        // The query's own read is entered first and the playlist's second.
        const TReadScope<IPlaylist> read(*iItems);
        for (int index = 0; index < iItems->GetCount(); ++index) {
            // Tested before the next item is looked at, so a limit of 2 ends the loop right after
            // the second hit, and the result holds the first hits in playlist order. 0 or less
            // means no limit. The return leaves only the lambda; the items found so far are still
            // handed back.
            if (fLimit > 0 && result->GetCount() >= fLimit)
                return;
            const TRef<IPlaylistItem> item = iItems->GetItem(index);
            if (item && DoMatches(item.Get(), keywords))
                result->Add(item.Get());
        }
    });
    return result;
}

QString TItemSearchQuery::ToString() const
{
    return RunInRead([&] {
        QStringList parts;
        if (!fTerm.isEmpty())
            parts.append(Tr("Keywords") + QStringLiteral(": ") + Quoted(fTerm));
        if (!fAdvancedFilters->IsEmpty())
            AppendPart(parts, fAdvancedFilters->ToString());
        if (fLimit > 0)
            parts.append(Tr("Limit") + QStringLiteral(": ") + QString::number(fLimit));
        // Unlike the components, the query never describes itself as an empty text, so a caller
        // always has something to show.
        if (parts.isEmpty())
            return Tr("(empty query)");
        return parts.join(cPartsSeparator);
    });
}

void TItemSearchQuery::DoClear()
{
    fTerm.clear();
    fLimit = 0;
    // The filter is cleared in place and not replaced, so it keeps the lock shared with it.
    fAdvancedFilters->Clear();
    MarkChanged(cAllChanges);
}
