/*
 * Registers, stores and copies a music template made of import settings, transition rules and a
 * fixed row of music blocks, each block a list of entries. The registration tables name the simple
 * fields for the base classes. The overrides add what those tables leave out: an entry's soft
 * attribute filters, and the template's settings, rules and blocks. Each override calls its base
 * first, then handles its own parts. Loading resets a part the document lacks, so nothing of the
 * former content survives a load. The template creates its parts once, in its constructor, shares
 * its lock with them and afterwards changes only their content.
 */
#include "DB/Templates/DBMusicTemplate.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/StringList.h"
#include "Playlist/Importers/PlaylistImportSettings.h"

#include <cmath>
#include <limits>

// The soft attribute filters are not registered here, so loading, saving, clearing and assigning
// them is done by hand in the overrides below. A new field of that sort needs a line in each of
// those overrides; a registered one does not.
KV_DEFINE_CLASS(TDBMusicBlockConfigItem, [](TClassInfoBuilder<TDBMusicBlockConfigItem>& b) {
    b.Implements<IDBMusicBlockConfigItem>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("BlockConfigItem")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(FactoryClassGUIDAttribute(IDBMusicBlockConfigItem::InterfaceID()));
    using C = TDBMusicBlockConfigItem;
    b.Field("fMode", &C::fMode, PersistentEnumAttribute(QStringLiteral("Mode"), QStringLiteral("Folder")));
    // The registered default is the empty string, while SetDefaults() gives a new entry
    // "unsorted". The two differ on purpose: an entry stored without a folder must not come back
    // with one.
    b.Field("fFolder", &C::fFolder, PersistentStringAttribute(QStringLiteral("Folder"), QString(), true));
    b.Field("fRecursive", &C::fRecursive, PersistentBooleanAttribute(QStringLiteral("Recursive"), false, true));
    b.Field("fItemType", &C::fItemType, PersistentEnumAttribute(QStringLiteral("ItemType"), QStringLiteral("Unknown"), true));
    b.Field("fAttributes", &C::fAttributes,
            PersistentStringsMapAttribute(QStringLiteral("Attributes"), QStringLiteral("Item"), QStringLiteral("Name"),
                                          QStringLiteral("Value"), false));
    b.Field("fItem", &C::fItem, PersistentStringAttribute(QStringLiteral("Item"), QString()));
    b.Field("fOpener", &C::fOpener, PersistentStringAttribute(QStringLiteral("Opener"), QString()));
    b.Field("fCloser", &C::fCloser, PersistentStringAttribute(QStringLiteral("Closer"), QString()));
    b.Field("fNoOverrun", &C::fNoOverrun, PersistentOnOffAttribute(QStringLiteral("NoOverrun"), false));
})

KV_DEFINE_CLASS(TDBMusicBlockConfig, [](TClassInfoBuilder<TDBMusicBlockConfig>& b) {
    b.Implements<IDBMusicBlockConfig>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("BlockConfig")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(ListGUIDAttribute(IDBMusicBlockConfig::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IDBMusicBlockConfigItem::InterfaceID()));
    using C = TDBMusicBlockConfig;
    b.Field("fSource", &C::fSource, PersistentEnumAttribute(QStringLiteral("Source"), QStringLiteral("Internal"), true));
    b.Field("fMode", &C::fMode, PersistentEnumAttribute(QStringLiteral("Mode"), QStringLiteral("ExactRepeat"), true));
})

KV_DEFINE_CLASS(TDBMusicTemplate, [](TClassInfoBuilder<TDBMusicTemplate>& b) {
    // Only the name and description are registered. The ID is left out and is not written by the
    // save methods below either, so a loaded template does not get its ID from the document.
    b.Implements<IDBMusicTemplate, IDBSchedulingTemplate>();
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Attribute(FactoryClassGUIDAttribute(IDBMusicTemplate::InterfaceID()));
    using C = TDBMusicTemplate;
    b.Field("fName", &C::fName, PersistentStringAttribute(QStringLiteral("Name"), QString(), true));
    b.Field("fDescription", &C::fDescription, PersistentStringAttribute(QStringLiteral("Description"), QString(), true));
})

namespace {

// Reading and writing use these same constants in both formats, so changing one makes documents
// already stored lose that part on loading. cBlock is used in XML only; in JSON the array position
// gives the block number.
const QString cSoftAttributeFilters = QStringLiteral("SoftAttributeFilters");
const QString cImportSettings = QStringLiteral("ImportSettings");
const QString cTransitionRules = QStringLiteral("TransitionRules");
const QString cBlockConfig = QStringLiteral("BlockConfig");
const QString cBlock = QStringLiteral("Block");

// An XML attribute as a 32-bit integer; missing or no such number: iDefault.
qint32 XMLInteger(ISXMLNode* iNode, const QString& iName, qint32 iDefault)
{
    // toInt() refuses fractions and numbers beyond 32 bits, so "3.5" and "3000000000" both give
    // iDefault, whereas JSONInteger() cuts the first to 3 and raises for the second. Spaces around
    // the number do no harm.
    bool isNumber = false;
    const qint32 value = iNode->GetAttribute(iName).trimmed().toInt(&isNumber);
    return isNumber ? value : iDefault;
}

// A JSON member as a 32-bit integer; a number beyond 32 bits raises.
qint32 JSONInteger(const IPersistentObject& iObject, const QString& iName, qint32 iDefault)
{
    // A missing member and an explicit null count as the same thing, and so does a value that is
    // neither number nor string: each gives iDefault.
    const TRef<IPersistentStorage> value = iObject.FindValue(iName);
    if (!value || value->GetType() == ptNull)
        return iDefault;
    double number = 0;
    if (value->GetType() == ptNumber) {
        number = value->AsNumber()->GetValue();
    } else if (value->GetType() == ptString) {
        // Numbers written as strings are accepted too. They are parsed as floating point, so " 12
        // " gives 12 and "1e3" gives 1000, while "abc" gives iDefault.
        bool isNumber = false;
        number = value->AsString()->GetValue().trimmed().toDouble(&isNumber);
        if (!isNumber)
            return iDefault;
    } else {
        return iDefault;
    }
    if (!std::isfinite(number) || number < std::numeric_limits<qint32>::min() ||
        number > std::numeric_limits<qint32>::max())
        throw EArgumentOutOfRangeException(QStringLiteral("%1 is out of range").arg(iName));
    // The cast cuts towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<qint32>(number);
}

// Returns a complete new list rather than adding to an old one, so a node without filters gives an
// empty list and the caller's assignment drops the former filters.
TSoftAttributeFilterArray FiltersFromXML(ISXMLNode* iNode)
{
    TSoftAttributeFilterArray filters;
    TSXMLChildElements children(iNode);
    // Should a node hold several groups, their filters are joined into one list, in the order in
    // which the groups are found.
    for (const TRef<ISXMLNode>& group : children.FindAll(cSoftAttributeFilters)) {
        TSXMLChildElements groupChildren(group.Get());
        for (const TRef<ISXMLNode>& element : groupChildren.FindAll(u"Filter")) {
            TSoftAttributeFilter filter;
            filter.Name = element->GetAttribute(QStringLiteral("Name"));
            filter.Priority = XMLInteger(element.Get(), QStringLiteral("Priority"), 0);
            filter.Penalty = XMLInteger(element.Get(), QStringLiteral("Penalty"), 0);
            TSXMLChildElements values(element.Get());
            for (const TRef<ISXMLNode>& valueElement : values.FindAll(u"FilterValue")) {
                TSoftAttributeFilterValue value;
                value.Value = valueElement->GetAttribute(QStringLiteral("Value"));
                value.Modifier = valueElement->GetAttribute(QStringLiteral("Modifier"));
                value.MaxCount = XMLInteger(valueElement.Get(), QStringLiteral("MaxCount"), 0);
                // A missing weight means 100, not 0 as for the other numbers. FiltersFromJSON()
                // has the same default, and the two must stay equal for both formats to read
                // alike.
                value.Weight = XMLInteger(valueElement.Get(), QStringLiteral("Weight"), 100);
                filter.Values.append(value);
            }
            filters.append(filter);
        }
    }
    return filters;
}

// Writes the numbers even when they equal the reader's defaults, so a stored filter does not
// depend on those defaults.
void FiltersToXML(ISXMLNode* iNode, const TSoftAttributeFilterArray& iFilters)
{
    if (iFilters.isEmpty())
        return;
    const TRef<ISXMLDocument> document = iNode->GetOwnerDocument();
    const TRef<ISXMLNode> group = document->CreateElement(cSoftAttributeFilters);
    for (const TSoftAttributeFilter& filter : iFilters) {
        const TRef<ISXMLNode> element = document->CreateElement(QStringLiteral("Filter"));
        element->SetAttribute(QStringLiteral("Name"), filter.Name);
        element->SetAttribute(QStringLiteral("Priority"), QString::number(filter.Priority));
        element->SetAttribute(QStringLiteral("Penalty"), QString::number(filter.Penalty));
        for (const TSoftAttributeFilterValue& value : filter.Values) {
            const TRef<ISXMLNode> valueElement = document->CreateElement(QStringLiteral("FilterValue"));
            valueElement->SetAttribute(QStringLiteral("Value"), value.Value);
            valueElement->SetAttribute(QStringLiteral("Modifier"), value.Modifier);
            valueElement->SetAttribute(QStringLiteral("MaxCount"), QString::number(value.MaxCount));
            valueElement->SetAttribute(QStringLiteral("Weight"), QString::number(value.Weight));
            element->AppendChild(valueElement.Get());
        }
        group->AppendChild(element.Get());
    }
    iNode->AppendChild(group.Get());
}

// The counterpart of FiltersFromXML(), with one difference: a number beyond 32 bits raises here,
// and the exception passes through to whoever is loading the entry.
TSoftAttributeFilterArray FiltersFromJSON(const IPersistentObject& iObject)
{
    TSoftAttributeFilterArray filters;
    TRef<IPersistentArray> array;
    if (!iObject.FindArray(cSoftAttributeFilters, array))
        return filters;
    for (int i = 0; i < array->GetCount(); ++i) {
        // The query gives null for an array element that is no object, for example a plain number.
        // Such elements are skipped and the rest are still read.
        const TRef<IPersistentObject> element = Query<IPersistentObject>(array->GetItem(i));
        if (!element)
            continue;
        TSoftAttributeFilter filter;
        filter.Name = element->FindString(QStringLiteral("Name"), QString());
        filter.Priority = JSONInteger(*element, QStringLiteral("Priority"), 0);
        filter.Penalty = JSONInteger(*element, QStringLiteral("Penalty"), 0);
        TRef<IPersistentArray> values;
        // A filter without "Values" is kept, with an empty value list.
        if (element->FindArray(QStringLiteral("Values"), values)) {
            for (int k = 0; k < values->GetCount(); ++k) {
                const TRef<IPersistentObject> valueObject = Query<IPersistentObject>(values->GetItem(k));
                if (!valueObject)
                    continue;
                TSoftAttributeFilterValue value;
                value.Value = valueObject->FindString(QStringLiteral("Value"), QString());
                value.Modifier = valueObject->FindString(QStringLiteral("Modifier"), QString());
                value.MaxCount = JSONInteger(*valueObject, QStringLiteral("MaxCount"), 0);
                value.Weight = JSONInteger(*valueObject, QStringLiteral("Weight"), 100);
                filter.Values.append(value);
            }
        }
        filters.append(filter);
    }
    return filters;
}

// An empty list leaves no member behind, which FiltersFromJSON() reads back as an empty list.
// "Values", by contrast, is created for each filter, even one that has no values.
void FiltersToJSON(IPersistentObject& ioObject, const TSoftAttributeFilterArray& iFilters)
{
    if (iFilters.isEmpty())
        return;
    const TRef<IPersistentArray> array = ioObject.CreateArray(cSoftAttributeFilters);
    for (const TSoftAttributeFilter& filter : iFilters) {
        const TRef<IPersistentObject> element = array->AddObject();
        element->SetString(QStringLiteral("Name"), filter.Name);
        element->SetNumber(QStringLiteral("Priority"), filter.Priority);
        element->SetNumber(QStringLiteral("Penalty"), filter.Penalty);
        const TRef<IPersistentArray> values = element->CreateArray(QStringLiteral("Values"));
        for (const TSoftAttributeFilterValue& value : filter.Values) {
            const TRef<IPersistentObject> valueObject = values->AddObject();
            valueObject->SetString(QStringLiteral("Value"), value.Value);
            valueObject->SetString(QStringLiteral("Modifier"), value.Modifier);
            valueObject->SetNumber(QStringLiteral("MaxCount"), value.MaxCount);
            valueObject->SetNumber(QStringLiteral("Weight"), value.Weight);
        }
    }
}

// The attribute conditions are kept in name order, as they are written.
void SortByName(IStrings& ioMap)
{
    // The comparison is case-sensitive and independent of the locale: it goes by character code,
    // so "Zeta" comes before "alpha". The stored order is therefore the same on every machine.
    ioMap.CustomSort([](const TStringList& iList, int iIndex1, int iIndex2) {
        return QString::compare(iList.GetName(iIndex1), iList.GetName(iIndex2));
    });
}

} // namespace

// ---- TDBMusicBlockConfigItem ----

TDBMusicBlockConfigItem::TDBMusicBlockConfigItem(IInstanceData* iInstance)
    : TSerializableObject(iInstance), fAttributes(MakeRef<TStringsAdapter>())
{
}

TDBMusicBlockConfigItem::~TDBMusicBlockConfigItem() = default;

// The folder is set after the base call, so nothing the base does to the field can replace it.
void TDBMusicBlockConfigItem::SetDefaults()
{
    TSerializableObject::SetDefaults();
    fFolder = QStringLiteral("unsorted");
}

// Returns a copy made under the read lock. Changing the returned list does not change the entry;
// it has to be handed back through SetAttributes().
TRef<IStrings> TDBMusicBlockConfigItem::GetAttributes() const
{
    return RunInRead([&] { return TRef<IStrings>(TStringsAdapter::CreateCloned(fAttributes.Get())); });
}

// Replaces the whole list; null empties it. Clearing, filling and sorting happen in one update, so
// readers that take the lock do not see a half-filled or unsorted list.
void TDBMusicBlockConfigItem::SetAttributes(const IStrings* iValue)
{
    RunInUpdate([&] {
        fAttributes->Clear();
        if (iValue)
            for (int i = 0; i < iValue->GetCount(); ++i)
                fAttributes->Add(iValue->GetItem(i));
        SortByName(*fAttributes);
        MarkChanged(cAllChanges);
    });
}

// Marks the entry as changed on each call, even when the new filters equal the old ones.
void TDBMusicBlockConfigItem::SetSoftAttributeFilters(const TSoftAttributeFilterArray& iValue)
{
    RunInUpdate([&] {
        fSoftAttributeFilters = iValue;
        MarkChanged(cAllChanges);
    });
}

// The base call fills the attributes in document order, so they are sorted only afterwards. The
// filters are replaced outright, even when the node has none.
void TDBMusicBlockConfigItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    TSerializableObject::LoadFieldsFromXML(iNode);
    SortByName(*fAttributes);
    fSoftAttributeFilters = FiltersFromXML(iNode);
}

// iFilter goes to the base only; the soft attribute filters are written whatever its value.
void TDBMusicBlockConfigItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TSerializableObject::SaveFieldsToXML(iNode, iFilter);
    FiltersToXML(iNode, fSoftAttributeFilters);
}

// Same order as for XML. If a filter number is out of range, the exception leaves before the
// assignment, so the entry keeps its former filters although its registered fields have already
// been loaded.
void TDBMusicBlockConfigItem::LoadFields(const IPersistentObject* iObject)
{
    TSerializableObject::LoadFields(iObject);
    SortByName(*fAttributes);
    fSoftAttributeFilters = FiltersFromJSON(*iObject);
}

TRef<IPersistentObject> TDBMusicBlockConfigItem::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TSerializableObject::SaveFields(iFilter);
    FiltersToJSON(*result, fSoftAttributeFilters);
    return result;
}

// The base cannot know the unregistered filters, so without this line a cleared entry would keep
// them.
void TDBMusicBlockConfigItem::DoClear()
{
    TSerializableObject::DoClear();
    fSoftAttributeFilters.clear();
}

// iSource must not be null. The filters are copied only from another object of this same class;
// with any other source they stay as they are.
void TDBMusicBlockConfigItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TSerializableObject::AssignFields(iSource, iCopy);
    SortByName(*fAttributes);
    // The lambda returns a copy taken under the source's read lock, so a thread changing the
    // source at that moment cannot disturb the assignment. An entry assigned to itself is left
    // out.
    if (const auto* source = dynamic_cast<const TDBMusicBlockConfigItem*>(iSource->GetImplementor());
        source && source != this)
        fSoftAttributeFilters = source->RunInRead([&] { return source->fSoftAttributeFilters; });
}

// ---- TDBMusicBlockConfig ----

TDBMusicBlockConfig::TDBMusicBlockConfig(IInstanceData* iInstance) : TSerializableList(iInstance, true) {}

TDBMusicBlockConfig::~TDBMusicBlockConfig() = default;

TRef<IDBMusicBlockConfigItem> TDBMusicBlockConfig::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IDBMusicBlockConfigItem>(DoGetSerializableListItem(iIndex)); });
}

// The query's result is dropped on purpose: the call is there to refuse an item that is no block
// entry. GetItem() relies on this when it converts whatever the list holds.
void TDBMusicBlockConfig::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<IDBMusicBlockConfigItem>(iItem);
}

// ---- TDBMusicTemplate ----

TDBMusicTemplate::TDBMusicTemplate(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
    , fImportSettings(MakeInstanceObject<TPlaylistImportSettings>(iInstance))
    , fTransitionRules(MakeInstanceObject<TDBTransitionRuleList>(iInstance))
{
    // Each slot gets its block here and is never given another, so the other methods use the
    // blocks without testing for null.
    for (TRef<TDBMusicBlockConfig>& block : fBlockConfig)
        block = MakeInstanceObject<TDBMusicBlockConfig>(iInstance);
    // Comes last, because the lock can only be handed to parts that already exist.
    ShareLock();
}

// Defined here, where the types of the settings and the rules are complete; the header only
// declares their names.
TDBMusicTemplate::~TDBMusicTemplate() = default;

// The base must take the new mutex first, since ShareLock() passes on whatever lock the template
// holds then. Without the second call the parts would go on using the former lock.
void TDBMusicTemplate::SetMutex(TRef<IMutex> iMutex)
{
    TSerializableObject::SetMutex(std::move(iMutex));
    ShareLock();
}

// With a single lock for the template and its parts, a thread that holds it for one of them keeps
// other writers out of the rest as well.
void TDBMusicTemplate::ShareLock()
{
    const TRef<IMutex> lock = ObjectLock().Share();
    for (const TRef<TDBMusicBlockConfig>& block : fBlockConfig)
        if (block)
            block->SetSharedLock(lock);
    if (fTransitionRules)
        fTransitionRules->SetSharedLock(lock);
    if (fImportSettings)
        fImportSettings->SetSharedLock(lock);
}

// Returns the template's own object, not a copy as GetAttributes() does for an entry: changes made
// through it change the template. The same holds for the transition rules and the blocks.
TRef<IPlaylistImportSettings> TDBMusicTemplate::GetImportSettings() const
{
    return TRef<IPlaylistImportSettings>(fImportSettings.Get());
}

TRef<IDBTransitionRuleList> TDBMusicTemplate::GetTransitionRules() const
{
    return TRef<IDBTransitionRuleList>(fTransitionRules.Get());
}

TRef<IDBMusicBlockConfig> TDBMusicTemplate::GetBlockConfig(int iBlock) const
{
    // Callers count blocks from 1, the array from 0: block 1 is slot 0 and block 16 is slot 15,
    // while 0 and 17 raise.
    if (iBlock < 1 || iBlock > MAX_DB_PLAYLIST_BLOCK)
        throw EArgumentOutOfRangeException(QStringLiteral("Music block %1 is out of range").arg(iBlock));
    return TRef<IDBMusicBlockConfig>(fBlockConfig[iBlock - 1].Get());
}

// Compares with newly built settings instead of a list of default values, so a new setting is
// covered without a change here. Each call builds one such object.
bool TDBMusicTemplate::HasImportSettings() const
{
    return !fImportSettings->Equals(MakeInstanceObject<TPlaylistImportSettings>(Instance()).Get(), 0);
}

// Assigns defaults into the existing object instead of creating a new one, so references handed
// out by GetImportSettings() stay attached to the template and the shared lock is kept.
void TDBMusicTemplate::ResetImportSettings()
{
    fImportSettings->Assign(MakeInstanceObject<TPlaylistImportSettings>(Instance()).Get());
}

// Empties each block and puts source and mode back to the values a new block starts with. Both
// load methods depend on this for blocks that the document does not mention.
void TDBMusicTemplate::ClearBlocks()
{
    for (const TRef<TDBMusicBlockConfig>& block : fBlockConfig) {
        block->Clear();
        block->SetSource(msInternal);
        block->SetMode(mbmExactRepeat);
    }
}

void TDBMusicTemplate::LoadFieldsFromXML(ISXMLNode* iNode)
{
    TSerializableObject::LoadFieldsFromXML(iNode);
    TSXMLChildElements children(iNode);
    if (const TRef<ISXMLNode> settings = children.Find(cImportSettings))
        fImportSettings->LoadFromXML(settings.Get());
    else
        ResetImportSettings();
    if (const TRef<ISXMLNode> rules = children.Find(cTransitionRules))
        fTransitionRules->LoadFromXML(rules.Get());
    else
        fTransitionRules->Clear();
    // Must come before the loop, which touches only blocks that have an element. Without it, a
    // block missing from the document would keep its former entries.
    ClearBlocks();
    for (const TRef<ISXMLNode>& element : children.FindAll(cBlockConfig)) {
        bool isNumber = false;
        const int block = element->GetAttribute(cBlock).trimmed().toInt(&isNumber);
        // The Block attribute alone decides the slot, not the order of the elements: Block="3" is
        // loaded into slot 2 wherever it stands. When a number occurs twice, the later element is
        // loaded into the same slot after the earlier one.
        if (!isNumber || block < 1 || block > MAX_DB_PLAYLIST_BLOCK)
            continue;
        fBlockConfig[block - 1]->LoadFromXML(element.Get());
    }
}

void TDBMusicTemplate::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TSerializableObject::SaveFieldsToXML(iNode, iFilter);
    const TRef<ISXMLDocument> document = iNode->GetOwnerDocument();
    // Settings at their defaults are not written; loading resets them when the element is missing,
    // so the result is the same. They are saved under cImportSettings because that is the name
    // loading searches for.
    if (HasImportSettings())
        iNode->AppendChild(fImportSettings->SaveAsXMLRenamed(document.Get(), cImportSettings, iFilter).Get());
    if (!fTransitionRules->IsEmpty())
        iNode->AppendChild(fTransitionRules->SaveAsXML(document.Get(), iFilter).Get());
    // Empty blocks are written too, each with its number, counted from 1 as in GetBlockConfig().
    for (int block = 1; block <= MAX_DB_PLAYLIST_BLOCK; ++block) {
        const TRef<ISXMLNode> element = fBlockConfig[block - 1]->SaveAsXML(document.Get(), iFilter);
        element->SetAttribute(cBlock, QString::number(block));
        iNode->AppendChild(element.Get());
    }
}

void TDBMusicTemplate::LoadFields(const IPersistentObject* iObject)
{
    TSerializableObject::LoadFields(iObject);
    TRef<IPersistentObject> settings;
    if (iObject->FindObject(cImportSettings, settings))
        fImportSettings->Load(settings.Get());
    else
        ResetImportSettings();
    TRef<IPersistentObject> rules;
    if (iObject->FindObject(cTransitionRules, rules))
        fTransitionRules->Load(rules.Get());
    else
        fTransitionRules->Clear();
    // Runs before the search for the array, so a document without one leaves every block empty and
    // at its defaults, not as it was.
    ClearBlocks();
    TRef<IPersistentArray> blocks;
    if (!iObject->FindArray(cBlockConfig, blocks))
        return;
    // The position is the block number less one. With 3 elements, blocks 1 to 3 are loaded and 4
    // to 16 stay cleared; with 20, the last four are ignored.
    const int count = std::min(blocks->GetCount(), MAX_DB_PLAYLIST_BLOCK);
    for (int index = 0; index < count; ++index)
        fBlockConfig[index]->Load(blocks->GetItem(index).Get());
}

TRef<IPersistentObject> TDBMusicTemplate::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TSerializableObject::SaveFields(iFilter);
    if (HasImportSettings())
        result->SetObject(cImportSettings, fImportSettings->Save(iFilter));
    if (!fTransitionRules->IsEmpty())
        result->SetObject(cTransitionRules, fTransitionRules->Save(iFilter));
    // No block may be left out, not even an empty one: a gap would move the following blocks to
    // lower numbers on loading.
    const TRef<IPersistentArray> blocks = result->CreateArray(cBlockConfig);
    for (const TRef<TDBMusicBlockConfig>& block : fBlockConfig)
        blocks->Add(block->Save(iFilter));
    return result;
}

// Clears the content of the parts but keeps the objects, so references held by callers remain
// valid.
void TDBMusicTemplate::DoClear()
{
    TSerializableObject::DoClear();
    ResetImportSettings();
    fTransitionRules->Clear();
    ClearBlocks();
}

void TDBMusicTemplate::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TSerializableObject::AssignFields(iSource, iCopy);
    // The source is reached through its interface, so any implementation of a music template will
    // do. Query takes a non-const pointer, hence the cast; the source is only read here.
    const TRef<IDBMusicTemplate> source = Query<IDBMusicTemplate>(const_cast<ISerializable*>(iSource));
    // Both sides are compared as the same interface type, since pointers to different bases of one
    // object may differ. A source that is no music template contributes only what the base call
    // took over.
    if (!source || source.Get() == static_cast<IDBMusicTemplate*>(this))
        return;
    // Passes the caller's choice between copying and plain assigning on to each part.
    const auto assign = [iCopy](ISerializable* iTarget, const ISerializable* iFrom) {
        if (iCopy)
            iTarget->AssignCopy(iFrom);
        else
            iTarget->Assign(iFrom);
    };
    // The content is assigned into this template's own parts. Taking over the references instead
    // would leave two templates editing the same settings, rules and blocks.
    assign(fImportSettings.Get(), source->GetImportSettings().Get());
    assign(fTransitionRules.Get(), source->GetTransitionRules().Get());
    for (int block = 1; block <= MAX_DB_PLAYLIST_BLOCK; ++block)
        assign(fBlockConfig[block - 1].Get(), source->GetBlockConfig(block).Get());
}
