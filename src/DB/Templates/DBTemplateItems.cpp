/*
 * Implements the item kinds that an hour template can hold, from random picks out of a folder to
 * fixed time markers and containers mapped per region. Each class registers its interface, IDs and
 * persistent fields through KV_DEFINE_CLASS; a field registered there is covered by the base
 * class's generic saving and loading. State that needs more than that, such as the ordered
 * attribute conditions and the region table, is handled by overriding the save, load and assign
 * methods. Public accessors go through LockedRead, LockedWrite or RunInRead, while the override
 * methods touch the fields directly. The SetDefaults overrides call their base first and then set
 * what differs for the kind. DBTemplateItemClasses at the end lists the concrete kinds.
 */
#include "DB/Templates/DBTemplateItems.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// A stored folder value, not a label: it goes into fFolder as it stands and is not passed through
// Tr.
const QString cUnsortedFolder = QStringLiteral("unsorted");
// These keys name elements and attributes in saved documents and are shared by the writing and
// reading methods below. Changing one makes data saved under the old key unreadable here.
const QString cAttributesKey = QStringLiteral("Attributes");
const QString cMappingKey = QStringLiteral("Mapping");
const QString cCategoryMappingKey = QStringLiteral("CategoryMapping");
const QString cRegionKey = QStringLiteral("Region");
const QString cSubPlaylistKey = QStringLiteral("SubPlaylist");
const QString cCategoryKey = QStringLiteral("Category");

// Looks the text up when called, so the result depends on the translators installed at that
// moment. Without a match Qt returns the source text itself.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Prefers the string list of the instance's factory, and falls back to a plain TStringsAdapter
// when there is no instance or no factory. A class that needs only string lists can therefore be
// built without an instance.
TRef<IStrings> NewStrings(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    return factory ? factory->CreateStrings() : TRef<IStrings>(MakeRef<TStringsAdapter>());
}

// A decimal attribute, or iDefault when it is missing or no number.
qint32 IntAttribute(ISXMLNode* iNode, const QString& iName, qint32 iDefault)
{
    if (!iNode->HasAttribute(iName))
        return iDefault;
    bool ok = false;
    // Surrounding blanks are dropped, so " 12 " gives 12. A number too large for 32 bits, such as
    // 3000000000, also clears ok and yields iDefault instead of a wrapped value.
    const qint32 value = iNode->GetAttribute(iName).trimmed().toInt(&ok);
    return ok ? value : iDefault;
}

void CheckRegion(quint8 iRegion)
{
    // Regions count from 1 while the array behind them counts from 0, so region 0 would turn into
    // index -1.
    if (iRegion == 0)
        throw EArgumentOutOfRangeException(QStringLiteral("Region 0 is out of range (1..%1)").arg(cDBTemplateMaxRegion));
}

} // namespace

// ---- TBaseDBTemplateItem ----

KV_DEFINE_CLASS(TBaseDBTemplateItem, [](TClassInfoBuilder<TBaseDBTemplateItem>& b) {
    b.Implements<IDBTemplateItem>();
    b.FieldOrder(foBaseFirst);
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("DBTemplateItem")));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Hour template item")));
    // The texts "Normal" here and "Unknown" or "Silence" further down are enum keys, not display
    // names. They have to match the key definitions of their enums.
    b.Field("fTiming", &TBaseDBTemplateItem::fTiming,
            PersistentEnumAttribute(QStringLiteral("Timing"), QStringLiteral("Normal"), true));
    b.Field("fDuration", &TBaseDBTemplateItem::fDuration,
            PersistentTimeValueAttribute(QStringLiteral("Duration"), 0.0, true));
    b.Field("fInfinite", &TBaseDBTemplateItem::fInfinite,
            PersistentBooleanAttribute(QStringLiteral("Infinite"), false, true));
    b.Field("fExtraDuration", &TBaseDBTemplateItem::fExtraDuration,
            PersistentTimeValueAttribute(QStringLiteral("ExtraDuration"), 0.0, true));
    b.Field("fOpener", &TBaseDBTemplateItem::fOpener,
            PersistentStringAttribute(QStringLiteral("Opener"), QString(), true));
    b.Field("fCloser", &TBaseDBTemplateItem::fCloser,
            PersistentStringAttribute(QStringLiteral("Closer"), QString(), true));
    b.Field("fRegionContainerFillerItem", &TBaseDBTemplateItem::fRegionContainerFillerItem,
            PersistentStringAttribute(QStringLiteral("RegionContainerFillerItem"), QString()));
    b.Field("fRegionContainerFillerFolder", &TBaseDBTemplateItem::fRegionContainerFillerFolder,
            PersistentStringAttribute(QStringLiteral("RegionContainerFillerFolder"), QString()));
    b.Field("fOptions", &TBaseDBTemplateItem::fOptions,
            PersistentEnumSetAttribute(QStringLiteral("Options"), QStringLiteral("Option"), QString()));
    b.Field("fFixTime", &TBaseDBTemplateItem::fFixTime,
            PersistentTimeAttribute(QStringLiteral("FixTime"), TDateTime(), true));
    b.Field("fFixTimeFrame", &TBaseDBTemplateItem::fFixTimeFrame,
            PersistentIntegerAttribute(QStringLiteral("FixTimeFrame"), 0, true));
    b.Field("fHourRestrictions", &TBaseDBTemplateItem::fHourRestrictions,
            PersistentStringAttribute(QStringLiteral("HourRestrictions"), QString()));
    b.Field("fReplaceTitle", &TBaseDBTemplateItem::fReplaceTitle,
            PersistentStringAttribute(QStringLiteral("ReplaceTitle"), QString()));
})

TBaseDBTemplateItem::TBaseDBTemplateItem(IInstanceData* iInstance) : TSerializableObject(iInstance) {}

TBaseDBTemplateItem::~TBaseDBTemplateItem() = default;

// The accessors below all follow one pattern: the lock is taken inside LockedRead or LockedWrite
// for this one field only. Two calls in a row are therefore not atomic; code that needs several
// fields to agree has to read them under one lock, as GetSummary does.
TTiming TBaseDBTemplateItem::GetTiming() const { return LockedRead(fTiming); }
void TBaseDBTemplateItem::SetTiming(TTiming iValue) { LockedWrite(fTiming, iValue); }
double TBaseDBTemplateItem::GetDuration() const { return LockedRead(fDuration); }
void TBaseDBTemplateItem::SetDuration(double iValue) { LockedWrite(fDuration, iValue); }
bool TBaseDBTemplateItem::GetInfinite() const { return LockedRead(fInfinite); }
void TBaseDBTemplateItem::SetInfinite(bool iValue) { LockedWrite(fInfinite, iValue); }
double TBaseDBTemplateItem::GetExtraDuration() const { return LockedRead(fExtraDuration); }
void TBaseDBTemplateItem::SetExtraDuration(double iValue) { LockedWrite(fExtraDuration, iValue); }
QString TBaseDBTemplateItem::GetOpener() const { return LockedRead(fOpener); }
void TBaseDBTemplateItem::SetOpener(const QString& iValue) { LockedWrite(fOpener, iValue); }
QString TBaseDBTemplateItem::GetCloser() const { return LockedRead(fCloser); }
void TBaseDBTemplateItem::SetCloser(const QString& iValue) { LockedWrite(fCloser, iValue); }
QString TBaseDBTemplateItem::GetRegionContainerFillerItem() const { return LockedRead(fRegionContainerFillerItem); }
void TBaseDBTemplateItem::SetRegionContainerFillerItem(const QString& iValue)
{
    LockedWrite(fRegionContainerFillerItem, iValue);
}
QString TBaseDBTemplateItem::GetRegionContainerFillerFolder() const
{
    return LockedRead(fRegionContainerFillerFolder);
}
void TBaseDBTemplateItem::SetRegionContainerFillerFolder(const QString& iValue)
{
    LockedWrite(fRegionContainerFillerFolder, iValue);
}
TDBTemplateItemOptions TBaseDBTemplateItem::GetOptions() const { return LockedRead(fOptions); }
void TBaseDBTemplateItem::SetOptions(TDBTemplateItemOptions iValue) { LockedWrite(fOptions, iValue); }
TDateTime TBaseDBTemplateItem::GetFixTime() const { return LockedRead(fFixTime); }
void TBaseDBTemplateItem::SetFixTime(TDateTime iValue) { LockedWrite(fFixTime, iValue); }
qint32 TBaseDBTemplateItem::GetFixTimeFrame() const { return LockedRead(fFixTimeFrame); }
void TBaseDBTemplateItem::SetFixTimeFrame(qint32 iValue) { LockedWrite(fFixTimeFrame, iValue); }
QString TBaseDBTemplateItem::GetHourRestrictions() const { return LockedRead(fHourRestrictions); }
void TBaseDBTemplateItem::SetHourRestrictions(const QString& iValue) { LockedWrite(fHourRestrictions, iValue); }
QString TBaseDBTemplateItem::GetReplaceTitle() const { return LockedRead(fReplaceTitle); }
void TBaseDBTemplateItem::SetReplaceTitle(const QString& iValue) { LockedWrite(fReplaceTitle, iValue); }

TDBTemplateItemCapabilities TBaseDBTemplateItem::GetCapabilities() const
{
    // A constant set that reads no field, hence no lock here.
    return {ticTiming, ticOpenerCloser};
}

// Runs DoGetSummary as a whole inside RunInRead, so an override may read several fields directly
// and see them in one consistent state. Kinds change their summary by overriding DoGetSummary, not
// this method.
QString TBaseDBTemplateItem::GetSummary() const
{
    return RunInRead([&] { return DoGetSummary(); });
}

QString TBaseDBTemplateItem::DoGetSummary() const
{
    // The class description is the lookup key here, so rewording a description also detaches it
    // from its translation. The temporary byte array lives until the end of the full expression,
    // which keeps the pointer from constData valid during the call.
    return QCoreApplication::translate("Kestrova", GetObjectClassDescription().toUtf8().constData());
}

// ---- TBaseFolderDBTemplateItem ----

KV_DEFINE_CLASS(TBaseFolderDBTemplateItem, [](TClassInfoBuilder<TBaseFolderDBTemplateItem>& b) {
    b.Implements<IBaseFolderDBTemplateItem>();
    b.Field("fFolder", &TBaseFolderDBTemplateItem::fFolder,
            PersistentStringAttribute(QStringLiteral("Folder"), QString(), true));
    b.Field("fRecursive", &TBaseFolderDBTemplateItem::fRecursive,
            PersistentBooleanAttribute(QStringLiteral("Recursive"), false, true));
})

QString TBaseFolderDBTemplateItem::GetFolder() const { return LockedRead(fFolder); }
void TBaseFolderDBTemplateItem::SetFolder(const QString& iValue) { LockedWrite(fFolder, iValue); }
bool TBaseFolderDBTemplateItem::GetRecursive() const { return LockedRead(fRecursive); }
void TBaseFolderDBTemplateItem::SetRecursive(bool iValue) { LockedWrite(fRecursive, iValue); }

// Base values are set first, so that the assignment below is not overwritten by them. The other
// SetDefaults overrides keep the same order.
void TBaseFolderDBTemplateItem::SetDefaults()
{
    TBaseDBTemplateItem::SetDefaults();
    // This differs from the empty string registered as the default of the Folder field: an item
    // that went through SetDefaults points to "unsorted", not to an empty folder name.
    fFolder = cUnsortedFolder;
}

// ---- TBaseRandomDBTemplateItem ----

KV_DEFINE_CLASS(TBaseRandomDBTemplateItem, [](TClassInfoBuilder<TBaseRandomDBTemplateItem>& b) {
    b.Implements<IBaseRandomDBTemplateItem>();
    b.Field("fItemType", &TBaseRandomDBTemplateItem::fItemType,
            PersistentEnumAttribute(QStringLiteral("ItemType"), QStringLiteral("Unknown"), true));
    // Registered under cAttributesKey because both save methods below find this field by that key
    // in order to replace its output with a sorted one.
    b.Field("fAttributes", &TBaseRandomDBTemplateItem::fAttributes,
            PersistentStringsMapAttribute(cAttributesKey, QStringLiteral("Item"), QStringLiteral("Name"),
                                          QStringLiteral("Value"), false));
})

TBaseRandomDBTemplateItem::TBaseRandomDBTemplateItem(IInstanceData* iInstance)
    : TBaseFolderDBTemplateItem(iInstance)
    , fAttributes(NewStrings(iInstance))
{
}

TBaseRandomDBTemplateItem::~TBaseRandomDBTemplateItem() = default;

TPlaylistItemType TBaseRandomDBTemplateItem::GetItemType() const { return LockedRead(fItemType); }
void TBaseRandomDBTemplateItem::SetItemType(TPlaylistItemType iValue) { LockedWrite(fItemType, iValue); }
// Hands out the item's own list, not a clone as SortedAttributes does. The lock covers only the
// reading of the reference, not what the caller does with the list afterwards.
TRef<IStrings> TBaseRandomDBTemplateItem::GetAttributes() const { return LockedRead(fAttributes); }

// Works on a clone because sorting fAttributes itself would reorder the live list as a side effect
// of saving, which is a const operation.
TRef<IStrings> TBaseRandomDBTemplateItem::SortedAttributes() const
{
    const TRef<IStrings> sorted = fAttributes->Clone();
    sorted->SetSorted(true);
    return sorted;
}

// Does not call the inherited method. It fetches the whole field list through PersistentFields,
// writes everything but the conditions with the generic function and then appends the conditions
// itself. Special XML output added to a base class's override would have to be repeated here.
void TBaseRandomDBTemplateItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    // The attribute conditions are this class's last field: written here,
    // in name order, whatever order they were added in.
    TFieldInfoList fields = PersistentFields();
    // Without this removal the generic writer would also write the conditions, giving a second
    // Attributes element in the order they were added.
    fields.removeIf([](const TFieldInfo& iField) { return iField.Attribute->Key() == cAttributesKey; });
    ::SaveFieldsToXML(iNode, AddressOf(*this), fields, iFilter);
    const TRef<IStrings> sorted = SortedAttributes();
    // The loop only looks for a first entry with a name; it does not write entry by entry. With no
    // entries, or none that has a name, no Attributes element is written at all. With an unnamed
    // entry at index 0 and a named one at index 1, index 0 is skipped and index 1 triggers the one
    // write.
    for (int index = 0; index < sorted->GetCount(); ++index) {
        if (sorted->GetName(index).isEmpty())
            continue;
        // The node is created by the owner document of iNode so that it can be appended there. The
        // temporary reference holds it until AppendChild has returned.
        iNode->AppendChild(sorted
                               ->SaveMapAsXML(iNode->GetOwnerDocument().Get(), cAttributesKey, QStringLiteral("Item"),
                                              QStringLiteral("Name"), QStringLiteral("Value"), false)
                               .Get());
        // SaveMapAsXML has already put the whole map into one element, so going on would append
        // the same element again for each further named entry.
        break;
    }
}

// Lets the base class save all fields first and then swaps the conditions for a copy in name
// order, so equal conditions are saved alike whatever order they were added in.
TRef<IPersistentObject> TBaseRandomDBTemplateItem::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TBaseFolderDBTemplateItem::SaveFields(iFilter);
    // The value is replaced only if the base class has written one. If it left the conditions out,
    // for instance because of iFilter, they stay out.
    if (result->HasName(cAttributesKey))
        result->SetValue(cAttributesKey, TRef<IPersistentStorage>(SortedAttributes()->SaveMap().Get()));
    return result;
}

// After the regular load, child elements named Folder and Type are read as a further source for
// the folder and item type. They must come second, because they override what the base class
// loaded; where they are missing, the loaded values stay.
void TBaseRandomDBTemplateItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    TBaseFolderDBTemplateItem::LoadFieldsFromXML(iNode);
    TSXMLChildElements children(iNode);
    // If there are several such elements, the last one wins. The text is taken as it is, blanks
    // included, while the type below is trimmed before the lookup.
    for (const TRef<ISXMLNode>& folder : children.FindAll(u"Folder"))
        fFolder = folder->GetNodeText();
    // A text that is no key of TPlaylistItemType gives pitUnknown, which also replaces an item
    // type loaded by the base class.
    for (const TRef<ISXMLNode>& type : children.FindAll(u"Type"))
        fItemType = TEnum<TPlaylistItemType>::FromKeyDef(type->GetNodeText().trimmed(), pitUnknown);
}

// ---- TBaseMusicDBTemplateItem ----

KV_DEFINE_CLASS(TBaseMusicDBTemplateItem, [](TClassInfoBuilder<TBaseMusicDBTemplateItem>& b) {
    b.Implements<IMusicDBTemplateItem>();
    b.Field("fBlock", &TBaseMusicDBTemplateItem::fBlock, PersistentIntegerAttribute(QStringLiteral("Block"), 1, true));
})

qint32 TBaseMusicDBTemplateItem::GetBlock() const { return LockedRead(fBlock); }
void TBaseMusicDBTemplateItem::SetBlock(qint32 iValue) { LockedWrite(fBlock, iValue); }

// Brings a loaded block number into the range 1 to cDBTemplateMaxMusicBlock, so a document cannot
// leave the item outside it: 0 or -3 becomes 1, and anything above the limit becomes the limit.
void TBaseMusicDBTemplateItem::AfterLoad()
{
    TBaseDBTemplateItem::AfterLoad();
    // std::clamp deduces one type from all three arguments, so the limit constant has to keep the
    // same integer type as fBlock.
    fBlock = std::clamp(fBlock, 1, cDBTemplateMaxMusicBlock);
}

// ---- TBaseDummyDBTemplateItem ----

KV_DEFINE_CLASS(TBaseDummyDBTemplateItem, [](TClassInfoBuilder<TBaseDummyDBTemplateItem>& b) {
    b.Implements<IBaseDummyDBTemplateItem>();
    b.Field("fItemTitle", &TBaseDummyDBTemplateItem::fItemTitle,
            PersistentStringAttribute(QStringLiteral("ItemTitle"), QString(), true));
    b.Field("fItemArtist", &TBaseDummyDBTemplateItem::fItemArtist,
            PersistentStringAttribute(QStringLiteral("ItemArtist"), QString(), true));
    b.Field("fItemType", &TBaseDummyDBTemplateItem::fItemType,
            PersistentEnumAttribute(QStringLiteral("ItemType"), QStringLiteral("Unknown"), true));
    b.Field("fItemColor", &TBaseDummyDBTemplateItem::fItemColor,
            PersistentColorAttribute(QStringLiteral("ItemColor"), cDBTemplateItemDefaultColor, true));
})

QString TBaseDummyDBTemplateItem::GetItemTitle() const { return LockedRead(fItemTitle); }
void TBaseDummyDBTemplateItem::SetItemTitle(const QString& iValue) { LockedWrite(fItemTitle, iValue); }
QString TBaseDummyDBTemplateItem::GetItemArtist() const { return LockedRead(fItemArtist); }
void TBaseDummyDBTemplateItem::SetItemArtist(const QString& iValue) { LockedWrite(fItemArtist, iValue); }
TPlaylistItemType TBaseDummyDBTemplateItem::GetItemType() const { return LockedRead(fItemType); }
void TBaseDummyDBTemplateItem::SetItemType(TPlaylistItemType iValue) { LockedWrite(fItemType, iValue); }
TColor TBaseDummyDBTemplateItem::GetItemColor() const { return LockedRead(fItemColor); }
void TBaseDummyDBTemplateItem::SetItemColor(TColor iValue) { LockedWrite(fItemColor, iValue); }

// ---- TBaseSubPlaylistDBTemplateItem ----

KV_DEFINE_CLASS(TBaseSubPlaylistDBTemplateItem, [](TClassInfoBuilder<TBaseSubPlaylistDBTemplateItem>& b) {
    b.Implements<ISubPlaylistDBTemplateItem>();
    b.Field("fSubPlaylist", &TBaseSubPlaylistDBTemplateItem::fSubPlaylist,
            PersistentIntegerAttribute(QStringLiteral("SubPlaylist"), 0, true));
    b.Field("fStation", &TBaseSubPlaylistDBTemplateItem::fStation,
            PersistentStringAttribute(QStringLiteral("Station"), QString(), true));
    b.Field("fHourOffset", &TBaseSubPlaylistDBTemplateItem::fHourOffset,
            PersistentIntegerAttribute(QStringLiteral("HourOffset"), 0, true));
    // Kept as one string that is neither parsed nor checked here, unlike the region container
    // below, which holds its mapping as numbers in an array.
    b.Field("fRegionMapping", &TBaseSubPlaylistDBTemplateItem::fRegionMapping,
            PersistentStringAttribute(QStringLiteral("RegionMapping"), QString(), true));
    b.Field("fReset", &TBaseSubPlaylistDBTemplateItem::fReset,
            PersistentBooleanAttribute(QStringLiteral("Reset"), false, true));
})

qint32 TBaseSubPlaylistDBTemplateItem::GetSubPlaylist() const { return LockedRead(fSubPlaylist); }
void TBaseSubPlaylistDBTemplateItem::SetSubPlaylist(qint32 iValue) { LockedWrite(fSubPlaylist, iValue); }
QString TBaseSubPlaylistDBTemplateItem::GetStation() const { return LockedRead(fStation); }
void TBaseSubPlaylistDBTemplateItem::SetStation(const QString& iValue) { LockedWrite(fStation, iValue); }
qint32 TBaseSubPlaylistDBTemplateItem::GetHourOffset() const { return LockedRead(fHourOffset); }
void TBaseSubPlaylistDBTemplateItem::SetHourOffset(qint32 iValue) { LockedWrite(fHourOffset, iValue); }
QString TBaseSubPlaylistDBTemplateItem::GetRegionMapping() const { return LockedRead(fRegionMapping); }
void TBaseSubPlaylistDBTemplateItem::SetRegionMapping(const QString& iValue) { LockedWrite(fRegionMapping, iValue); }
bool TBaseSubPlaylistDBTemplateItem::GetReset() const { return LockedRead(fReset); }
void TBaseSubPlaylistDBTemplateItem::SetReset(bool iValue) { LockedWrite(fReset, iValue); }

// ---- folder kinds ----

KV_DEFINE_CLASS(TRandomDBTemplateItem, [](TClassInfoBuilder<TRandomDBTemplateItem>& b) {
    b.Implements<IRandomDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Random")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Random item from folder")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemRandom")));
})

KV_DEFINE_CLASS(TRandomFillDBTemplateItem, [](TClassInfoBuilder<TRandomFillDBTemplateItem>& b) {
    b.Implements<IRandomFillDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("RandomFill")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Fill with random items")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemRandom")));
})

void TRandomFillDBTemplateItem::SetDefaults()
{
    TBaseRandomDBTemplateItem::SetDefaults();
    // The registered default of Infinite is false, so a fill item differs from the other random
    // kinds in this one value.
    fInfinite = true;
}

KV_DEFINE_CLASS(TMostRecentDBTemplateItem, [](TClassInfoBuilder<TMostRecentDBTemplateItem>& b) {
    b.Implements<IMostRecentDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("MostRecent")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Most recently added item")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemRandom")));
})

// ---- TSpecificDBTemplateItem ----

KV_DEFINE_CLASS(TSpecificDBTemplateItem, [](TClassInfoBuilder<TSpecificDBTemplateItem>& b) {
    b.Implements<ISpecificDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Specific")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Specific item")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemFixed")));
    b.Field("fItem", &TSpecificDBTemplateItem::fItem, PersistentStringAttribute(QStringLiteral("Item"), QString(), true));
})

QString TSpecificDBTemplateItem::GetItem() const { return LockedRead(fItem); }
void TSpecificDBTemplateItem::SetItem(const QString& iValue) { LockedWrite(fItem, iValue); }

// ---- TExternalDBTemplateItem ----

KV_DEFINE_CLASS(TExternalDBTemplateItem, [](TClassInfoBuilder<TExternalDBTemplateItem>& b) {
    b.Implements<IExternalDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("External")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("External items")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemFixed")));
    // The playlist is registered as a nested serializable object, so its content is saved along
    // with this item under Items.
    b.Field("fItems", &TExternalDBTemplateItem::fItems,
            PersistentSerializableAttribute(QStringLiteral("Items"), 0, cAllChanges, true));
})

namespace {

// Unlike NewStrings this has no fallback. A missing instance, a missing factory and a factory that
// returns nothing all end in the exception, so a constructed external item starts out with a
// playlist.
TRef<IPlaylist> NewPlaylist(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    TRef<IPlaylist> result = factory ? factory->CreatePlaylist() : TRef<IPlaylist>();
    if (!result)
        throw EAssertionFailed(QStringLiteral("An external template item needs the factory's playlists"));
    return result;
}

} // namespace

TExternalDBTemplateItem::TExternalDBTemplateItem(IInstanceData* iInstance)
    : TBaseDBTemplateItem(iInstance)
    , fItems(NewPlaylist(iInstance))
{
    // The playlist shares the lock of its owner, so one lock guards both the item and its content.
    // This is done in the body, when the base class that provides ObjectLock is fully constructed.
    fItems->SetSharedLock(ObjectLock().Get());
}

TExternalDBTemplateItem::~TExternalDBTemplateItem() = default;

// Returns the live playlist, not a copy: changes made through it change this template item. It
// stays guarded by the shared lock set up in the constructor.
TRef<IPlaylist> TExternalDBTemplateItem::GetItems() const
{
    return LockedRead(fItems);
}

void TExternalDBTemplateItem::SetMutex(TRef<IMutex> iMutex)
{
    // The base class has to take the new mutex first, since ObjectLock below must already return
    // the new lock. The other way round the playlist would stay on the old lock while the item
    // uses the new one. After the move iMutex must not be used again.
    TBaseDBTemplateItem::SetMutex(std::move(iMutex));
    if (fItems)
        fItems->SetSharedLock(ObjectLock().Get());
}

// Replaces the class description by the titles of the contained items: two items titled A and B
// give "A, B". It reads fItems directly because GetSummary already runs it inside RunInRead.
QString TExternalDBTemplateItem::DoGetSummary() const
{
    const TRef<IStrings> titles = NewStrings(Instance());
    // Reading the count once is enough, since the playlist shares this item's lock and cannot be
    // changed by other threads during the loop.
    const int count = fItems->GetCount();
    for (int index = 0; index < count; ++index)
        titles->Add(fItems->GetItem(index)->GetTitle());
    return titles->Join(QStringLiteral(", "));
}

// ---- music kinds ----

KV_DEFINE_CLASS(TMusicOneSongDBTemplateItem, [](TClassInfoBuilder<TMusicOneSongDBTemplateItem>& b) {
    b.Implements<IMusicOneSongDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("MusicOneSong")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Music (one song)")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemMusic")));
})

void TMusicOneSongDBTemplateItem::SetDefaults()
{
    TBaseMusicDBTemplateItem::SetDefaults();
    // The registered default of Duration is 0.0, so a new one-song item starts with a planned
    // length instead of none.
    fDuration = 210.0;
}

KV_DEFINE_CLASS(TMusicBlockDBTemplateItem, [](TClassInfoBuilder<TMusicBlockDBTemplateItem>& b) {
    b.Implements<IMusicBlockDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("MusicBlock")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Music block")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemMusic")));
})

KV_DEFINE_CLASS(TMusicFillDBTemplateItem, [](TClassInfoBuilder<TMusicFillDBTemplateItem>& b) {
    b.Implements<IMusicFillDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("MusicFill")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Fill with music")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemMusic")));
})

void TMusicFillDBTemplateItem::SetDefaults()
{
    TBaseMusicDBTemplateItem::SetDefaults();
    // As with the random fill item, only this flag departs from the defaults of the base class.
    fInfinite = true;
}

// ---- placeholder kinds ----

KV_DEFINE_CLASS(TDummyDBTemplateItem, [](TClassInfoBuilder<TDummyDBTemplateItem>& b) {
    b.Implements<IDummyDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Dummy")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Dummy")));
})

KV_DEFINE_CLASS(TStartOfHourDBTemplateItem, [](TClassInfoBuilder<TStartOfHourDBTemplateItem>& b) {
    b.Implements<IStartOfHourDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("StartOfHour")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Start of hour marker")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemMarker")));
})

void TStartOfHourDBTemplateItem::SetDefaults()
{
    TBaseDummyDBTemplateItem::SetDefaults();
    // The title is translated once and then stored as ordinary text. It stays in the language that
    // was active at this moment and can be edited like any other title.
    fItemTitle = Tr("Start of hour");
    fTiming = timHard;
    fFixTime = TDateTime();
    // Assigns the whole set, so options that a base class may have set are dropped and not merged.
    fOptions = {tioPreventFloat};
}

KV_DEFINE_CLASS(TEndOfHourDBTemplateItem, [](TClassInfoBuilder<TEndOfHourDBTemplateItem>& b) {
    b.Implements<IEndOfHourDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("EndOfHour")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("End of hour marker")));
    b.Attribute(ClassColorAttribute(QStringLiteral("TemplateItemMarker")));
})

void TEndOfHourDBTemplateItem::SetDefaults()
{
    TBaseDummyDBTemplateItem::SetDefaults();
    fItemTitle = Tr("End of hour");
    fTiming = timHard;
    // TDateTime counts in days, so 1.0 / 24.0, about 0.0417, is one hour: the marker sits at the
    // end of the hour, 60 minutes after the start marker with its default time.
    fFixTime = TDateTime(1.0 / 24.0);
    // Compared with the start marker, this one also carries tioAutoDST.
    fOptions = {tioPreventFloat, tioAutoDST};
}

// ---- sub-playlist kinds ----

KV_DEFINE_CLASS(TSubPlaylistContainerDBTemplateItem, [](TClassInfoBuilder<TSubPlaylistContainerDBTemplateItem>& b) {
    b.Implements<ISubPlaylistContainerDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SubPlaylistContainer")));
    // A second ID for the same class, in the category wording that the region container also
    // accepts when it loads XML. The two other sub-playlist kinds below carry such an ID as well.
    b.Attribute(OtherClassIDAttribute(QStringLiteral("CategoryContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Sub-playlist as container")));
    b.Field("fTitle", &TSubPlaylistContainerDBTemplateItem::fTitle,
            PersistentStringAttribute(QStringLiteral("Title"), QString(), true));
    b.Field("fArtist", &TSubPlaylistContainerDBTemplateItem::fArtist,
            PersistentStringAttribute(QStringLiteral("Artist"), QString(), true));
    b.Field("fItemType", &TSubPlaylistContainerDBTemplateItem::fItemType,
            PersistentEnumAttribute(QStringLiteral("ItemType"), QStringLiteral("Unknown"), true));
})

QString TSubPlaylistContainerDBTemplateItem::GetTitle() const { return LockedRead(fTitle); }
void TSubPlaylistContainerDBTemplateItem::SetTitle(const QString& iValue) { LockedWrite(fTitle, iValue); }
QString TSubPlaylistContainerDBTemplateItem::GetArtist() const { return LockedRead(fArtist); }
void TSubPlaylistContainerDBTemplateItem::SetArtist(const QString& iValue) { LockedWrite(fArtist, iValue); }
TPlaylistItemType TSubPlaylistContainerDBTemplateItem::GetItemType() const { return LockedRead(fItemType); }
void TSubPlaylistContainerDBTemplateItem::SetItemType(TPlaylistItemType iValue)
{
    // Passes cAllChanges explicitly, where the other setters leave this argument to the default of
    // LockedWrite. Bringing the line into line with its neighbours would change what is reported
    // for a new item type.
    LockedWrite(fItemType, iValue, cAllChanges);
}

KV_DEFINE_CLASS(TNextFromSubPlaylistDBTemplateItem, [](TClassInfoBuilder<TNextFromSubPlaylistDBTemplateItem>& b) {
    b.Implements<INextFromSubPlaylistDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NextFromSubPlaylist")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("NextFromCategory")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Next from sub-playlist")));
})

KV_DEFINE_CLASS(TAllFromSubPlaylistDBTemplateItem, [](TClassInfoBuilder<TAllFromSubPlaylistDBTemplateItem>& b) {
    b.Implements<IAllFromSubPlaylistDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AllFromSubPlaylist")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("AllFromCategory")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("All from sub-playlist")));
})

// ---- TIncludeDBTemplateItem ----

KV_DEFINE_CLASS(TIncludeDBTemplateItem, [](TClassInfoBuilder<TIncludeDBTemplateItem>& b) {
    b.Implements<IIncludeDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Include")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Include hour template")));
    // Holds just the ID of the other template. It is not resolved or checked when it is set or
    // loaded here.
    b.Field("fTemplateID", &TIncludeDBTemplateItem::fTemplateID,
            PersistentStringAttribute(QStringLiteral("TemplateID"), QString(), true));
})

QString TIncludeDBTemplateItem::GetTemplateID() const { return LockedRead(fTemplateID); }
void TIncludeDBTemplateItem::SetTemplateID(const QString& iValue) { LockedWrite(fTemplateID, iValue); }

// ---- TRegionContainerDBTemplateItem ----

KV_DEFINE_CLASS(TRegionContainerDBTemplateItem, [](TClassInfoBuilder<TRegionContainerDBTemplateItem>& b) {
    // The region table fSubPlaylists has no Field entry in this list, so the generic code does not
    // know about it. The overrides of SetDefaults and of the save, load and assign methods below
    // handle it by hand, and any change to the table has to be made in all of them.
    b.Implements<IRegionContainerDBTemplateItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("RegionContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Region Container")));
    b.Field("fTitle", &TRegionContainerDBTemplateItem::fTitle,
            PersistentStringAttribute(QStringLiteral("Title"), QString(), true));
    b.Field("fArtist", &TRegionContainerDBTemplateItem::fArtist,
            PersistentStringAttribute(QStringLiteral("Artist"), QString(), true));
    b.Field("fItemType", &TRegionContainerDBTemplateItem::fItemType,
            PersistentEnumAttribute(QStringLiteral("ItemType"), QStringLiteral("Unknown"), true));
    b.Field("fAutoFill", &TRegionContainerDBTemplateItem::fAutoFill,
            PersistentEnumAttribute(QStringLiteral("AutoFill"), QStringLiteral("Silence")));
    b.Field("fFiller", &TRegionContainerDBTemplateItem::fFiller,
            PersistentStringAttribute(QStringLiteral("Filler"), QString()));
})

qint32 TRegionContainerDBTemplateItem::GetSubPlaylist(quint8 iRegion) const
{
    // Checked before the index is formed. Region 1 is stored at index 0, region 4 at index 3.
    CheckRegion(iRegion);
    return RunInRead([&] { return fSubPlaylists[iRegion - 1]; });
}

// Setting 0 removes the mapping of a region: the save methods treat 0 as not mapped and leave it
// out.
void TRegionContainerDBTemplateItem::SetSubPlaylist(quint8 iRegion, qint32 iValue)
{
    CheckRegion(iRegion);
    LockedWrite(fSubPlaylists[iRegion - 1], iValue);
}

QString TRegionContainerDBTemplateItem::GetTitle() const { return LockedRead(fTitle); }
void TRegionContainerDBTemplateItem::SetTitle(const QString& iValue) { LockedWrite(fTitle, iValue); }
QString TRegionContainerDBTemplateItem::GetArtist() const { return LockedRead(fArtist); }
void TRegionContainerDBTemplateItem::SetArtist(const QString& iValue) { LockedWrite(fArtist, iValue); }
TPlaylistItemType TRegionContainerDBTemplateItem::GetItemType() const { return LockedRead(fItemType); }
void TRegionContainerDBTemplateItem::SetItemType(TPlaylistItemType iValue) { LockedWrite(fItemType, iValue); }
TAutoFillMethod TRegionContainerDBTemplateItem::GetAutoFillMethod() const { return LockedRead(fAutoFill); }
void TRegionContainerDBTemplateItem::SetAutoFillMethod(TAutoFillMethod iValue) { LockedWrite(fAutoFill, iValue); }
QString TRegionContainerDBTemplateItem::GetFiller() const { return LockedRead(fFiller); }
void TRegionContainerDBTemplateItem::SetFiller(const QString& iValue) { LockedWrite(fFiller, iValue); }

void TRegionContainerDBTemplateItem::SetDefaults()
{
    TBaseDBTemplateItem::SetDefaults();
    fAutoFill = afmSilence;
    // 0 stands for a region without a sub-playlist.
    fSubPlaylists.fill(0);
}

// Writes the registered fields first and then appends one Mapping element per mapped region, in
// rising region order. With region 1 on sub-playlist 3 and region 4 on 7, two elements follow:
// Region 1 with SubPlaylist 3, and Region 4 with SubPlaylist 7.
void TRegionContainerDBTemplateItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TBaseDBTemplateItem::SaveFieldsToXML(iNode, iFilter);
    const TRef<ISXMLDocument> document = iNode->GetOwnerDocument();
    for (int region = 1; region <= cDBTemplateMaxRegion; ++region) {
        const qint32 subPlaylist = fSubPlaylists[region - 1];
        // Nothing is lost by skipping these, because LoadFieldsFromXML resets the table to 0
        // before it reads the elements.
        if (subPlaylist == 0)
            continue;
        const TRef<ISXMLNode> mapping = document->CreateElement(cMappingKey);
        mapping->SetAttribute(cRegionKey, QString::number(region));
        mapping->SetAttribute(cSubPlaylistKey, QString::number(subPlaylist));
        iNode->AppendChild(mapping.Get());
    }
}

void TRegionContainerDBTemplateItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    TBaseDBTemplateItem::LoadFieldsFromXML(iNode);
    // The document lists only mapped regions, so without this reset a region missing there would
    // keep the value it had before loading.
    fSubPlaylists.fill(0);
    TSXMLChildElements children(iNode);
    QList<TRef<ISXMLNode>> mappings = children.FindAll(cMappingKey);
    // Element name and value attribute change together: Mapping goes with SubPlaylist,
    // CategoryMapping with Category. The Region attribute is the same in both forms.
    QString valueKey = cSubPlaylistKey;
    // The category form is read only if there is no Mapping element at all. If a document has
    // both, the CategoryMapping elements are ignored and not merged.
    if (mappings.isEmpty()) {
        // Documents of older versions mapped regions to categories.
        mappings = children.FindAll(cCategoryMappingKey);
        valueKey = cCategoryKey;
    }
    for (const TRef<ISXMLNode>& mapping : mappings) {
        // A missing or unreadable region counts as 1, and the clamp moves 0 or negative numbers to
        // 1 and too large ones to the highest region. This keeps region - 1 inside the array
        // whatever the document says.
        const int region = std::clamp(IntAttribute(mapping.Get(), cRegionKey, 1), 1, cDBTemplateMaxRegion);
        // If two elements name the same region, or are clamped to the same one, the later one
        // wins. A missing or unreadable value gives 0, which also clears an earlier mapping of
        // that region.
        fSubPlaylists[region - 1] = IntAttribute(mapping.Get(), valueKey, 0);
    }
}

TRef<IPersistentObject> TRegionContainerDBTemplateItem::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TBaseDBTemplateItem::SaveFields(iFilter);
    // The Mapping object is created even if no region is mapped; it is then empty, and LoadFields
    // reads it as all zeros.
    const TRef<IPersistentObject> mapping = result->CreateObject(cMappingKey);
    for (int region = 1; region <= cDBTemplateMaxRegion; ++region) {
        // The region number itself is the name of the value: region 4 on sub-playlist 7 is stored
        // as "4" with the number 7.
        if (fSubPlaylists[region - 1] != 0)
            mapping->SetNumber(QString::number(region), fSubPlaylists[region - 1]);
    }
    return result;
}

void TRegionContainerDBTemplateItem::LoadFields(const IPersistentObject* iObject)
{
    TBaseDBTemplateItem::LoadFields(iObject);
    // Has to come before the lookup, because the method returns early when there is no Mapping
    // object. All regions are then unmapped instead of keeping old values.
    fSubPlaylists.fill(0);
    TRef<IPersistentObject> mapping;
    if (!iObject->FindObject(cMappingKey, mapping))
        return;
    for (int region = 1; region <= cDBTemplateMaxRegion; ++region) {
        // Only the names "1" up to the highest region are asked for, so other entries are ignored
        // and a missing one gives 0.
        const qint64 value = mapping->FindInteger(QString::number(region), 0);
        // Limits the 64-bit number before narrowing it: 5000000000 becomes 2147483647 instead of
        // wrapping round. The XML path differs here, since IntAttribute turns such a value into 0.
        fSubPlaylists[region - 1] = qint32(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
    }
}

void TRegionContainerDBTemplateItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    // Copies the registered fields; the table has to be copied separately below because it is not
    // one of them.
    TBaseDBTemplateItem::AssignFields(iSource, iCopy);
    // The cast only serves to call Query with a non-const pointer. The source is merely read
    // afterwards, through GetSubPlaylist.
    const TRef<IRegionContainerDBTemplateItem> source = Query<IRegionContainerDBTemplateItem>(const_cast<ISerializable*>(iSource));
    // A source of another kind has no region table. The fields assigned by the base class are kept
    // and this item's own table stays as it was.
    if (!source)
        return;
    for (int region = 1; region <= cDBTemplateMaxRegion; ++region)
        fSubPlaylists[region - 1] = source->GetSubPlaylist(quint8(region));
}

// ---- the kinds ----

QList<TClass> DBTemplateItemClasses()
{
    // Holds the classes that register a ClassID; the TBase classes are left out because they only
    // carry shared fields and behaviour. A new kind has to be added by hand, since registering it
    // with KV_DEFINE_CLASS does not extend this list.
    return {ClassOf<TRandomDBTemplateItem>(),
            ClassOf<TRandomFillDBTemplateItem>(),
            ClassOf<TMostRecentDBTemplateItem>(),
            ClassOf<TSpecificDBTemplateItem>(),
            ClassOf<TExternalDBTemplateItem>(),
            ClassOf<TMusicOneSongDBTemplateItem>(),
            ClassOf<TMusicBlockDBTemplateItem>(),
            ClassOf<TMusicFillDBTemplateItem>(),
            ClassOf<TDummyDBTemplateItem>(),
            ClassOf<TStartOfHourDBTemplateItem>(),
            ClassOf<TEndOfHourDBTemplateItem>(),
            ClassOf<TSubPlaylistContainerDBTemplateItem>(),
            ClassOf<TNextFromSubPlaylistDBTemplateItem>(),
            ClassOf<TAllFromSubPlaylistDBTemplateItem>(),
            ClassOf<TIncludeDBTemplateItem>(),
            ClassOf<TRegionContainerDBTemplateItem>()};
}
