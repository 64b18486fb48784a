/*
 * Holds the data common to playlist items and the default behaviour that playable, cueable and
 * container kinds override. Public methods take the item's lock through LockedRead, LockedWrite,
 * RunInRead or RunInUpdate and then call protected Do... hooks, which rely on that lock being
 * held. Storage is driven by the fields registered in the class definition, with hand-written code
 * around it for the fixed time, the lists made on first use and older XML forms. Attributes and
 * action lists stay null until something asks for them, so each load and copy path creates them
 * before the generic code fills them.
 */
#include "Playlist/Items/PlaylistItem.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Lists/StringListEx.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/Mutex.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Playlists/Playlist.h"

#include <QCoreApplication>
#include <QList>

#include <cmath>

namespace {

// These names are shared by the XML form and the IPersistentObject form, so changing one alters
// both and makes stored items lose that entry.
const QString cFixTimeKey = QStringLiteral("FixTime");
const QString cFixTimeFrameKey = QStringLiteral("FixTimeFrame");
const QString cAttributesKey = QStringLiteral("Attributes");
const QString cStartActionsKey = QStringLiteral("StartActions");
const QString cStopActionsKey = QStringLiteral("StopActions");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The item's own lock, whichever mutex it currently uses (a list may lend
// it its own), for the attribute adapter.
// The item's lock as the mutex of an adapter over its attributes. The
// adapters handed out hold the item through it (iOwner), so they stay valid
// however long they are kept; the item's own adapter holds nothing, or the
// two would keep each other.
class TObjectLockMutex final : public TRefCounted, public IMutex
{
public:
    TObjectLockMutex(TObjectLock& iLock, TRef<IInterface> iOwner) : fLock(iLock), fOwner(std::move(iOwner)) {}

    void Lock() override { fLock.Lock(); }
    bool LockWithTimeout(quint32 iTimeout) override { return fLock.LockWithTimeout(iTimeout); }
    bool TryLock() override { return fLock.TryLock(); }
    void Unlock() override { fLock.Unlock(); }

private:
    ~TObjectLockMutex() override = default;

    // A plain reference, valid only while the item lives. With an empty fOwner nothing here
    // ensures that, which suits just the adapter the item itself holds and releases in its
    // destructor.
    TObjectLock& fLock;
    const TRef<IInterface> fOwner;
};

// Both save paths ask this before writing the fixed time, so an item with timNormal or timExcluded
// stores none, even when fFixTime has been set.
bool HasFixTime(TTiming iTiming)
{
    return iTiming == timHard || iTiming == timSoft;
}

// "hh:nn:ss", else the locale's time forms older files hold; 0 when neither.
TDateTime ParseFixTime(const QString& iText)
{
    TDateTime value;
    if (TryISOToTime(iText, value))
        return value;
    return StrToTimeSigned(iText, TDateTime());
}

// Raises when the instance or its factory is missing instead of handing back null, so a
// misconfigured item fails at the first use of its actions and not at some later dereference.
TRef<IActionList> CreateActionList(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Playlist items need an instance with a factory"));
    return factory->CreateActionList();
}

} // namespace

// Must keep throwing: base methods with a return value, such as GetFadeDuration, end in this call
// and have no return statement. The same holds for RaiseNotCueable.
void RaiseNotPlayable()
{
    throw EMessage(QStringLiteral("Item is not playable"));
}

void RaiseNotCueable()
{
    throw EMessage(QStringLiteral("Item is not cueable"));
}

// ---- TPlaylistItemClassConfig ----

KV_DEFINE_CLASS(TPlaylistItemClassConfig, [](TClassInfoBuilder<TPlaylistItemClassConfig>&) {})

TPlaylistItemClassConfig::TPlaylistItemClassConfig(TClass iClass)
    : TSerializableObjectClassConfig(iClass)
{
}

// Runs for one attribute at a time and lets the base see it first. If a class carries more than
// one category attribute, the last one handled wins.
void TPlaylistItemClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    if (const auto* category = AttributeAs<ItemCategoryAttribute>(iAttribute))
        fItemCategory = category->Value();
}

// ---- TPlaylistItem ----

KV_DEFINE_CLASS(TPlaylistItem, [](TClassInfoBuilder<TPlaylistItem>& b) {
    b.Implements<IPlaylistItem>();
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Playlist item")));
    b.Attribute(ClassConfigClassAttribute(ClassOf<TPlaylistItemClassConfig>()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("PlaylistItem")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ChangeMessageAttribute(MSG_PLAYLISTITEM_CHANGE));
    b.FieldOrder(foBaseFirst);
    b.Field("fTitle", &TPlaylistItem::fTitle,
            PersistentStringAttribute(QStringLiteral("Title"), QString(), false, pidTitle));
    b.Field("fArtist", &TPlaylistItem::fArtist,
            PersistentStringAttribute(QStringLiteral("Artist"), QString(), false, pidArtist));
    b.Field("fItemType", &TPlaylistItem::fItemType,
            PersistentEnumAttribute(QStringLiteral("Type"), QStringLiteral("Unknown"), false, pidItemType));
    b.Field("fDuration", &TPlaylistItem::fDuration,
            PersistentTimeValueAttribute(QStringLiteral("Duration"), 0.0, false, pidDuration));
    b.Field("fEndType", &TPlaylistItem::fEndType,
            PersistentStringAttribute(QStringLiteral("EndType"), QString(), false, pidEndType));
    b.Field("fComment", &TPlaylistItem::fComment,
            PersistentStringAttribute(QStringLiteral("Comment"), QString(), false, pidComment));
    b.Field("fDatabase", &TPlaylistItem::fDatabase,
            PersistentStringAttribute(QStringLiteral("Database"), QString(), false, pidDatabaseLink));
    b.Field("fDatabaseID", &TPlaylistItem::fDatabaseID,
            PersistentStringAttribute(QStringLiteral("DatabaseID"), QString(), false, pidDatabaseLink));
    b.Field("fExternalID", &TPlaylistItem::fExternalID,
            PersistentStringAttribute(QStringLiteral("ExternalID"), QString(), false, pidExternalID));
    b.Field("fTiming", &TPlaylistItem::fTiming,
            PersistentEnumAttribute(QStringLiteral("Timing"), QStringLiteral("Normal"), false, pidTiming));
    b.Field("fIconFilename", &TPlaylistItem::fIconFilename,
            PersistentStringAttribute(QStringLiteral("IconFilename"), QString(), false, pidIcon));
    b.Field("fIconData", &TPlaylistItem::fIconData, PersistentBytesAttribute(QStringLiteral("IconData"), pidIcon));
    // The persistence code works on the adapter, not on the string list behind it. The adapter is
    // null until AttributesOnFirstUse has run, so a load has to call that first or there is
    // nothing to fill.
    b.Field("fAttributesAdapter", &TPlaylistItem::fAttributesAdapter,
            PersistentStringsMapAttribute(cAttributesKey, QStringLiteral("Item"), QStringLiteral("Name"),
                                          QStringLiteral("Value"), false, pidAttributes));
    // Null until first use, like fStopActions; the load and assign routines create the list
    // beforehand when the stored data or the source has one.
    b.Field("fStartActions", &TPlaylistItem::fStartActions,
            PersistentSerializableAttribute(cStartActionsKey, 0, cAllChanges, true));
    b.Field("fStopActions", &TPlaylistItem::fStopActions,
            PersistentSerializableAttribute(cStopActionsKey, 0, cAllChanges, true));
    b.Field("fOptions", &TPlaylistItem::fOptions,
            PersistentEnumSetAttribute(QStringLiteral("Options"), QString(), QString(), false, pidOptions));
    b.Field("fCustomized", &TPlaylistItem::fCustomized,
            PersistentBooleanAttribute(QStringLiteral("Customized"), false, false, pidCustomizationFlag));
    b.Field("fColor", &TPlaylistItem::fColor, PersistentColorAttribute(QStringLiteral("Color"), clNone, false, pidColor));
    // Registered without a persistence attribute because whether it is stored depends on fTiming.
    // SaveFieldsToXML, LoadFieldsFromXML, SaveFields, LoadFields and AssignFields each handle it
    // by hand, so a change to its format has to be made in all of them.
    b.Field("fFixTime", &TPlaylistItem::fFixTime);
    b.Field("fFixTimeFrame", &TPlaylistItem::fFixTimeFrame, PersistentIntegerAttribute(cFixTimeFrameKey, 0));
    b.Field("fHasSnapshot", &TPlaylistItem::fHasSnapshot,
            PersistentBooleanAttribute(QStringLiteral("HasSnapshot"), false, false, pidSnapshot));
    b.Field("fAutoMixLocked", &TPlaylistItem::fAutoMixLocked,
            PersistentBooleanAttribute(QStringLiteral("AutoMixLocked"), false, false, pidSnapshot));
})

TPlaylistItem::TPlaylistItem(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
{
}

TPlaylistItem::~TPlaylistItem()
{
    // The callbacks on the attribute list capture this item as a raw pointer, so they are unhooked
    // before the members go. The adapter holds a raw pointer to the list and is released here,
    // while the list still exists.
    MarkDeleting();
    if (fAttributes) {
        fAttributes->SetOnChanging(nullptr);
        fAttributes->SetOnChange(nullptr);
    }
    fAttributesAdapter.Reset();
}

// Makes the list, its change callbacks and the item's own adapter together, so fAttributes and
// fAttributesAdapter are either both null or both set. The const_cast lets a const caller trigger
// creation; merely creating the empty list reports no change.
TUserDataStringList& TPlaylistItem::AttributesOnFirstUse() const
{
    return RunInRead([&]() -> TUserDataStringList& {
        if (fAttributes)
            return *fAttributes;
        auto* self = const_cast<TPlaylistItem*>(this);
        fAttributes = std::make_unique<TUserDataStringList>();
        fAttributes->SetCaseSensitive(true);
        // Setting a line to the text it has is no change of the item.
        fAttributes->SetOnChanging([self](TStringList& iList) { self->fAttributesBeforeChange = iList.GetText(); });
        fAttributes->SetOnChange([self](TStringList& iList) {
            if (iList.GetText() != self->fAttributesBeforeChange)
                self->RunInUpdate([&] { self->MarkChanged(cdPIItemData); });
        });
        fAttributesAdapter = MakeRef<TStringsAdapter>(
            fAttributes.get(), MakeRef<TObjectLockMutex>(self->ObjectLock(), TRef<IInterface>()));
        return *fAttributes;
    });
}

// ApplyClassConfig normally fills the cached pointer. In a build without assertions an item that
// missed that step looks its configuration up by class on each call, so the result is never a null
// dereference.
const TPlaylistItemClassConfig& TPlaylistItem::GetItemClassConfig() const
{
    Q_ASSERT_X(fItemClassConfig, "TPlaylistItem", "object not made by a creation function");
    return fItemClassConfig ? *fItemClassConfig : ::GetClassConfig<TPlaylistItemClassConfig>(&ClassInfo());
}

void TPlaylistItem::ApplyClassConfig(const TInstanceObjectClassConfig& iConfig)
{
    // Cached before the base runs, so a virtual method called from there, such as SetDefaults, can
    // already use GetItemClassConfig.
    fItemClassConfig = &::GetClassConfig<TPlaylistItemClassConfig>(iConfig.Class());
    TSerializableObject::ApplyClassConfig(iConfig);
}

void TPlaylistItem::SetDefaults()
{
    TSerializableObject::SetDefaults();
    // Needs the class configuration. A new item carries its class description as title until
    // SetTitle or a load replaces it.
    fTitle = GetItemClassConfig().Description();
}

// For NaN and infinities the old value stays and no change is reported. NaN differs even from
// itself, so a plain comparison would see a change at each write of it.
void TPlaylistItem::SetFiniteField(double& ioField, double iValue, quint32 iChanges)
{
    if (std::isfinite(iValue))
        LockedWrite(ioField, iValue, iChanges);
}

// ---- fields ----

QString TPlaylistItem::GetTitle() const
{
    return LockedRead(fTitle);
}

void TPlaylistItem::SetTitle(const QString& iValue)
{
    LockedWrite(fTitle, iValue, cdPIItemData);
}

QString TPlaylistItem::GetArtist() const
{
    return LockedRead(fArtist);
}

void TPlaylistItem::SetArtist(const QString& iValue)
{
    LockedWrite(fArtist, iValue, cdPIItemData);
}

QString TPlaylistItem::GetComment() const
{
    return LockedRead(fComment);
}

void TPlaylistItem::SetComment(const QString& iValue)
{
    LockedWrite(fComment, iValue, cdPIComment);
}

TPlaylistItemType TPlaylistItem::GetItemType() const
{
    return LockedRead(fItemType);
}

void TPlaylistItem::SetItemType(TPlaylistItemType iValue)
{
    LockedWrite(fItemType, iValue, cdPIItemType);
}

double TPlaylistItem::GetDuration() const
{
    return LockedRead(fDuration);
}

// Works to 0.001: writing 180.0004 over 180.0 counts as no change, so tiny differences between
// measurements do not mark the item as modified.
void TPlaylistItem::SetDuration(double iValue)
{
    // A NaN or an infinity would be stored and written as such.
    if (std::isfinite(iValue))
        SetFloatField(fDuration, cdPIDuration, iValue, 0.001);
}

QString TPlaylistItem::GetEndType() const
{
    return LockedRead(fEndType);
}

void TPlaylistItem::SetEndType(const QString& iValue)
{
    LockedWrite(fEndType, iValue, cdPIItemData);
}

TColor TPlaylistItem::GetColor() const
{
    return LockedRead(fColor);
}

void TPlaylistItem::SetColor(TColor iValue)
{
    LockedWrite(fColor, iValue, cdPIColor);
}

QString TPlaylistItem::GetDatabase() const
{
    return LockedRead(fDatabase);
}

void TPlaylistItem::SetDatabase(const QString& iValue)
{
    LockedWrite(fDatabase, iValue, cdPIItemData);
}

QString TPlaylistItem::GetDatabaseID() const
{
    return LockedRead(fDatabaseID);
}

void TPlaylistItem::SetDatabaseID(const QString& iValue)
{
    LockedWrite(fDatabaseID, iValue, cdPIItemData);
}

QString TPlaylistItem::GetExternalID() const
{
    return LockedRead(fExternalID);
}

void TPlaylistItem::SetExternalID(const QString& iValue)
{
    LockedWrite(fExternalID, iValue, cdPIItemData);
}

// Each call makes a new adapter over the same list, so a change made through one is seen through
// the others. Every adapter returned here holds a reference to the item, and the item lives at
// least as long as the caller keeps it.
TRef<IStrings> TPlaylistItem::GetAttributes()
{
    return MakeRef<TStringsAdapter>(
        &AttributesOnFirstUse(),
        MakeRef<TObjectLockMutex>(ObjectLock(), TRef<IInterface>(static_cast<IPlaylistItem*>(this))));
}

TPlaylistItemOptions TPlaylistItem::GetOptions() const
{
    return LockedRead(fOptions);
}

void TPlaylistItem::SetOptions(TPlaylistItemOptions iValue)
{
    LockedWrite(fOptions, iValue, cdPIItemData);
}

bool TPlaylistItem::GetCustomized() const
{
    return LockedRead(fCustomized);
}

void TPlaylistItem::SetCustomized(bool iValue)
{
    LockedWrite(fCustomized, iValue, cdPIOther);
}

TTiming TPlaylistItem::GetTiming() const
{
    return LockedRead(fTiming);
}

void TPlaylistItem::SetTiming(TTiming iValue)
{
    LockedWrite(fTiming, iValue, cdPIItemData);
}

TDateTime TPlaylistItem::GetFixTime() const
{
    return LockedRead(fFixTime);
}

// Leaves fTiming alone. On an item with timNormal the time is kept in memory, but neither save
// path writes it until SetTiming makes the timing hard or soft.
void TPlaylistItem::SetFixTime(TDateTime iValue)
{
    if (std::isfinite(iValue.Value()))
        LockedWrite(fFixTime, iValue, cAllChanges);
}

qint32 TPlaylistItem::GetFixTimeFrame() const
{
    return LockedRead(fFixTimeFrame);
}

void TPlaylistItem::SetFixTimeFrame(qint32 iValue)
{
    LockedWrite(fFixTimeFrame, iValue, cAllChanges);
}

QString TPlaylistItem::GetIconFilename() const
{
    return LockedRead(fIconFilename);
}

void TPlaylistItem::SetIconFilename(const QString& iValue)
{
    LockedWrite(fIconFilename, iValue, cdPIIcon);
}

QByteArray TPlaylistItem::GetIconData() const
{
    return LockedRead(fIconData);
}

void TPlaylistItem::SetIconData(const QByteArray& iValue)
{
    LockedWrite(fIconData, iValue, cdPIIcon);
}

bool TPlaylistItem::GetAutoMixLocked() const
{
    return LockedRead(fAutoMixLocked);
}

void TPlaylistItem::SetAutoMixLocked(bool iValue)
{
    LockedWrite(fAutoMixLocked, iValue, cAllChanges);
}

TRef<IActionList> TPlaylistItem::GetStartActions() const
{
    return ActionsOnFirstUse(fStartActions);
}

TRef<IActionList> TPlaylistItem::GetStopActions() const
{
    return ActionsOnFirstUse(fStopActions);
}

// Takes the field by reference, so one routine serves both the start and the stop list. The new
// list is stored in the item, later calls return the same one, and creating it reports no change.
// Raises when the instance has no factory.
TRef<IActionList> TPlaylistItem::ActionsOnFirstUse(TRef<IActionList>& ioList) const
{
    return RunInRead([&] {
        if (!ioList)
            ioList = CreateActionList(Instance());
        return ioList;
    });
}

// ---- timing: the base knows no cue positions ----

double TPlaylistItem::GetEffectivePlaybackDuration() const
{
    // Goes through the Ex form with an empty set, so a kind that overrides only the Ex form
    // changes both answers. GetEffectivePlaybackEnd works the same way.
    return GetEffectivePlaybackDurationEx({});
}

double TPlaylistItem::GetEffectivePlaybackDurationEx(TCuePositionTypes) const
{
    return GetDuration();
}

double TPlaylistItem::GetEffectivePlaybackEnd() const
{
    return GetEffectivePlaybackEndEx({});
}

double TPlaylistItem::GetEffectivePlaybackEndEx(TCuePositionTypes) const
{
    // Without cue positions playback starts at 0, so end and duration are the same number: a 30
    // second item ends at 30.
    return GetDuration();
}

double TPlaylistItem::GetEffectiveDisplayDuration() const
{
    return GetDuration();
}

double TPlaylistItem::GetEffectiveDisplayEnd() const
{
    return GetDuration();
}

double TPlaylistItem::GetEffectivePreroll() const
{
    return 0.0;
}

double TPlaylistItem::GetAudibleDuration() const
{
    return GetDuration();
}

// ---- kind ----

TPlaylistItemCapabilities TPlaylistItem::GetCapabilities() const
{
    // The empty set makes IsPlayable and IsCueable false. Derived kinds start from the inherited
    // set and include their own capabilities, so an override that skips the inherited call loses
    // those of its bases.
    return {};
}

TPlaylistItemCategory TPlaylistItem::GetItemCategory() const
{
    // The category comes from an attribute of the class, so it is the same for all items of one
    // class and cannot be set on a single item.
    return GetItemClassConfig().ItemCategory();
}

bool TPlaylistItem::IsPlayable() const
{
    return GetCapabilities().Contains(picPlayable);
}

bool TPlaylistItem::IsCueable() const
{
    return GetCapabilities().Contains(picCueable);
}

bool TPlaylistItem::IsFile() const
{
    return Supports<const IFilePlaylistItem>(this);
}

TRef<IFilePlaylistItem> TPlaylistItem::AsFile()
{
    return QueryForced<IFilePlaylistItem>(this);
}

bool TPlaylistItem::IsContentEmpty(bool iUseRegionMapping) const
{
    // DoIsContentEmpty runs inside the read, so an override may use the fields directly.
    return RunInRead([&] { return DoIsContentEmpty(iUseRegionMapping); });
}

bool TPlaylistItem::IsDynamicContent() const
{
    // The option alone is enough to make an item dynamic; the kind's own hook is asked only when
    // the option is not set.
    return RunInRead([&] { return fOptions.Contains(pioDynamicContent) || DoIsDynamicContent(); });
}

bool TPlaylistItem::UpdateDynamicContent()
{
    // The walk only collects the files, because its callback runs inside the item's read and
    // opening a source there would keep the lock for as long as the file takes to open. The
    // references keep the collected items alive even if a list drops one before its turn.
    QList<TRef<IPlaylistItem>> files;
    Traverse([&](IPlaylistItem* iItem) {
        if (iItem->IsFile())
            files.append(TRef<IPlaylistItem>(iItem));
    }, true);
    // Each file is read and changed through its own locks; one that cannot
    // be opened keeps its duration and the others are still checked.
    bool changed = false;
    for (const TRef<IPlaylistItem>& file : files) {
        try {
            const double duration = file->BuildSource(apUpdateDynamicContent)->GetDuration();
            if (duration != file->GetDuration()) {
                file->SetDuration(duration);
                changed = true;
            }
        } catch (const Exception&) {
        }
    }
    return changed;
}

TSetOfByte TPlaylistItem::GetRegions(quint8) const
{
    // No audio means no region; playable kinds override this.
    return {};
}

QString TPlaylistItem::GetSummary() const
{
    // The two-argument form of arg replaces both places in one pass, so a title that itself
    // contains "%1" or "%2" is shown as it is.
    return QStringLiteral("%1 (%2)").arg(GetItemClassConfig().Description(), GetTitle());
}

void TPlaylistItem::CheckMaxAge()
{
}

// ---- checks ----

QString TPlaylistItem::ErrorCheck()
{
    // The options are read once, so both tests see the same set. "Ignore" is tested first and wins
    // when both options are set. In either case no source is built, and an empty result means no
    // error.
    const TPlaylistItemOptions options = GetOptions();
    if (options.Contains(pioErrorCheckIgnore))
        return QString();
    if (options.Contains(pioErrorCheckError))
        return Tr("Item marked as erroneous in options");
    QString result;
    DoErrorCheck(result);
    return result;
}

void TPlaylistItem::DoErrorCheck(QString& oResult)
{
    oResult.clear();
    // Without this test the base BuildSource would raise "Item is not playable" and each item that
    // is not meant to play would be reported as faulty.
    if (!IsPlayable())
        return;
    // Building the source is the check; a cueable source also knows the
    // true length, which the item takes over unless told not to. The source
    // is built without the item's lock (opening a file can wait for a
    // download) and the length stored in a short update.
    try {
        const TRef<IAudioSource> source = BuildSource(apOnAir);
        if (source && source->IsCueable() && !GetOptions().Contains(pioDontUpdateDuration)) {
            const double duration = source->GetDuration();
            // This write does not pass through SetDuration, so the test for NaN and infinities is
            // repeated here. A length that fails it leaves the stored duration as it was and is
            // not reported as an error.
            if (std::isfinite(duration))
                RunInUpdate([&] { SetFloatFieldDefault(fDuration, duration, 0.001); });
        }
    } catch (const Exception& e) {
        oResult = e.Message();
    }
}

TRef<IStrings> TPlaylistItem::ConsistencyCheck() const
{
    return RunInRead([&] { return DoConsistencyCheck(); });
}

TRef<IStrings> TPlaylistItem::DoConsistencyCheck() const
{
    // An empty list, not null, stands for nothing to report, so callers can read the result
    // without a null check.
    return MakeRef<TStringsAdapter>();
}

// ---- walks and expansion ----

void TPlaylistItem::Traverse(const TItemCallback& iCallback, bool iIncludeCurrent)
{
    // An empty std::function would throw when called, so there is no walk without a callback.
    if (!iCallback)
        return;
    // The simple form visits all regions and calls back before an item's children, with no call
    // after them. List, index and path are dropped, so callers that need them use TraverseEx.
    TSetOfByte allRegions;
    allRegions.set();
    TraverseEx([&](IPlaylist*, int, IPlaylistItem* iItem, const TPlaylistItemPath&, int&) { iCallback(iItem); },
               TItemCallbackEx(), allRegions, iIncludeCurrent, TPlaylistItemPath());
}

// Calls back for this item, then for what lies below it, then for this item again. The callbacks
// run inside the item's read, so they should be short.
void TPlaylistItem::TraverseEx(const TItemCallbackEx& iBeforeCallback, const TItemCallbackEx& iAfterCallback,
                               const TSetOfByte& iRegions, bool iIncludeCurrent, const TPlaylistItemPath& iPath)
{
    RunInRead([&] {
        int step = 0;
        // This item was not reached through a list, hence the null list and index -1.
        if (iIncludeCurrent && iBeforeCallback)
            iBeforeCallback(nullptr, -1, this, iPath, step);
        // The path given for an item does not contain the item itself. Started at A with an empty
        // path, the callback for A gets an empty path and the walk below A gets the path [A].
        TPlaylistItemPath path = iPath;
        path.append(TRef<IPlaylistItem>(this));
        DoTraverse(iBeforeCallback, iAfterCallback, iRegions, path);
        if (iIncludeCurrent && iAfterCallback)
            iAfterCallback(nullptr, -1, this, iPath, step);
    });
}

// An item without children has nothing to walk, so Traverse with iIncludeCurrent false makes no
// calls at all. Container kinds override this.
void TPlaylistItem::DoTraverse(const TItemCallbackEx&, const TItemCallbackEx&, const TSetOfByte&,
                               const TPlaylistItemPath&)
{
}

// oChanged is only ever set to true, never cleared, so one variable can collect the result over
// several items; the caller has to start it at false.
void TPlaylistItem::ExpandVariables(TDateTime iTime, bool& oChanged)
{
    RunInUpdate([&] {
        // An item without the option also stops the walk below it, even if items inside it have
        // the option set.
        if (!fOptions.Contains(pioExpandVariables))
            return;
        bool changed = false;
        DoExpandVariables(iTime, changed);
        // The current item is left out of the walk; with it included, this method would call
        // itself without end.
        Traverse([&](IPlaylistItem* iItem) { iItem->ExpandVariables(iTime, changed); }, false);
        if (changed)
            oChanged = true;
    });
}

void TPlaylistItem::DoExpandVariables(TDateTime, bool&)
{
}

bool TPlaylistItem::DoIsContentEmpty(bool) const
{
    return false;
}

bool TPlaylistItem::DoIsDynamicContent() const
{
    return false;
}

// ---- snapshot ----

bool TPlaylistItem::HasSnapshot() const
{
    return LockedRead(fHasSnapshot);
}

void TPlaylistItem::CreateSnapshot(bool iForce)
{
    // An existing snapshot is kept unless iForce is set. With padding 1 at the first snapshot and
    // 2 now, a call without iForce keeps 1 as the saved value and a call with it saves 2.
    RunInUpdate([&] {
        if (fHasSnapshot && !iForce)
            return;
        DoCreateSnapshot();
        fHasSnapshot = true;
        MarkChanged(cAllChanges);
    });
}

void TPlaylistItem::DeleteSnapshot()
{
    // Drops the saved values and leaves the current ones as they are. Without a snapshot nothing
    // happens and no change is reported.
    RunInUpdate([&] {
        if (!fHasSnapshot)
            return;
        DoDeleteSnapshot();
        fHasSnapshot = false;
        MarkChanged(cAllChanges);
    });
}

void TPlaylistItem::RevertSnapshot()
{
    RunInUpdate([&] {
        if (!fHasSnapshot)
            return;
        // The hook restores the values first and then the flag is cleared, so a snapshot can be
        // reverted once; a second call finds none and returns.
        DoRevertSnapshot();
        fHasSnapshot = false;
        MarkChanged(cdOwner);
    });
}

// The three hooks run inside the caller's update, while fHasSnapshot still has its old value.
// Overrides call the inherited version as well, so each level of the class tree handles its own
// fields.
void TPlaylistItem::DoCreateSnapshot()
{
}

void TPlaylistItem::DoDeleteSnapshot()
{
}

void TPlaylistItem::DoRevertSnapshot()
{
}

// ---- what only playable or cueable items do ----

double TPlaylistItem::GetFadeDuration() const
{
    RaiseNotPlayable();
}

void TPlaylistItem::SetFadeDuration(double)
{
    RaiseNotPlayable();
}

double TPlaylistItem::GetAmplification() const
{
    RaiseNotPlayable();
}

void TPlaylistItem::SetAmplification(double)
{
    RaiseNotPlayable();
}

double TPlaylistItem::GetPadding() const
{
    // Answers 0 where the setter raises, so code that adds up paddings over mixed items needs no
    // test for playable ones. GetSnapshotPadding does the same.
    return 0.0;
}

void TPlaylistItem::SetPadding(double)
{
    RaiseNotPlayable();
}

TRef<IAudioSource> TPlaylistItem::BuildSource(TAudioPurpose)
{
    RaiseNotPlayable();
}

double TPlaylistItem::GetCuePosition(TCuePositionType) const
{
    RaiseNotCueable();
}

void TPlaylistItem::SetCuePosition(TCuePositionType, double)
{
    RaiseNotCueable();
}

double TPlaylistItem::GetEffectiveCuePosition(TCuePositionType) const
{
    RaiseNotCueable();
}

TCuePositions TPlaylistItem::GetEffectiveCuePositions() const
{
    RaiseNotCueable();
}

TRef<ICueData> TPlaylistItem::GetCueData()
{
    RaiseNotCueable();
}

double TPlaylistItem::GetPitch() const
{
    RaiseNotCueable();
}

void TPlaylistItem::SetPitch(double)
{
    RaiseNotCueable();
}

double TPlaylistItem::GetTempo() const
{
    RaiseNotCueable();
}

void TPlaylistItem::SetTempo(double)
{
    RaiseNotCueable();
}

double TPlaylistItem::GetFadeEnd() const
{
    RaiseNotCueable();
}

TRef<IEnvelope> TPlaylistItem::GetVolumeEnvelope()
{
    RaiseNotCueable();
}

TRef<IEnvelope> TPlaylistItem::GetEffectiveVolumeEnvelope() const
{
    RaiseNotCueable();
}

double TPlaylistItem::GetSnapshotCuePosition(TCuePositionType) const
{
    RaiseNotCueable();
}

double TPlaylistItem::GetSnapshotPadding() const
{
    return 0.0;
}

TRef<IEnvelope> TPlaylistItem::GetSnapshotVolumeEnvelope()
{
    RaiseNotCueable();
}

void TPlaylistItem::AutoSearchPosition(TCuePositionType iType)
{
    // Forwards to the set form, so a kind that supports the search needs to override only
    // AutoSearchPositions.
    AutoSearchPositions({iType});
}

void TPlaylistItem::AutoSearchPositions(TCuePositionTypes)
{
    throw EMessage(QStringLiteral("Item does not support auto cue"));
}

// ---- persistence ----

QString TPlaylistItem::GetFilteredXML(quint32 iFilter) const
{
    // The bits in iFilter name what to leave out, not what to write: with pidTiming set, the fixed
    // time is missing from the text.
    return RunInRead([&] {
        const TRef<ISXMLDocument> document = CreateXMLDoc();
        document->SetDocumentElement(SaveAsXML(document.Get(), iFilter).Get());
        return document->GetXML(false);
    });
}

TRef<ISXMLNode> TPlaylistItem::SaveAsXMLRenamed(ISXMLDocument* iDocument, const QString& iTagName,
                                                quint32 iFilter) const
{
    try {
        return TSerializableObject::SaveAsXMLRenamed(iDocument, iTagName, iFilter);
    } catch (const Exception& e) {
        // Adds the item to the message so the user can find it: "Cannot write" becomes "Cannot
        // write (Playlist item (News))" for a title of "News". The new exception is a plain
        // Exception, so callers cannot tell the original type any more.
        throw Exception(QStringLiteral("%1 (%2)").arg(e.Message(), GetSummary()));
    }
}

void TPlaylistItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TSerializableObject::SaveFieldsToXML(iNode, iFilter);
    // Runs after the generic fields and writes the time as an ISO text, which ParseFixTime tries
    // first when reading it back.
    if ((iFilter & pidTiming) == 0 && HasFixTime(fTiming))
        iNode->AddChild(cFixTimeKey, TimeToISO(fFixTime));
}

void TPlaylistItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    // Attributes, options and icon name are emptied up front, so values the item had before the
    // load do not survive when the element has no entry for them.
    if (fAttributes)
        fAttributes->Clear();
    fOptions = {};
    fIconFilename.clear();
    TSXMLChildElements children(iNode);
    // The nested lists made on first use are made for what the element holds.
    for (int index = 0; index < children.Count(); ++index) {
        // "UserData" is the older element for the attributes and needs the same list. An item
        // whose element has none of these names gets no new lists.
        if (children.IsNamed(index, cAttributesKey) || children.IsNamed(index, u"UserData"))
            AttributesOnFirstUse();
        else if (children.IsNamed(index, cStartActionsKey))
            ActionsOnFirstUse(fStartActions);
        else if (children.IsNamed(index, cStopActionsKey))
            ActionsOnFirstUse(fStopActions);
    }
    // What the base does, with the elements looked up once.
    ::LoadFieldsFromXML(children, AddressOf(*this), PersistentFields());

    // Older forms.
    bool firstArtist = true;
    // This second pass has to follow the generic load, because it corrects and extends what that
    // load has put into the fields.
    for (int index = 0; index < children.Count(); ++index) {
        if (children.IsNamed(index, u"Artist")) {
            // The generic load has already set fArtist, so the first element is passed over and
            // later ones are appended: elements "A" and "B" give "A, B".
            if (!firstArtist)
                fArtist += QStringLiteral(", ") + children.At(index)->GetNodeText();
            firstArtist = false;
        } else if (children.IsNamed(index, u"Options")) {
            const TRef<ISXMLNodeList> options = children.At(index)->GetChildNodes();
            for (int j = 0; j < options->GetCount(); ++j) {
                const QString option = options->GetItem(j)->GetNodeName();
                // Two timings were once stored as options. They are mapped to fTiming here and
                // replace whatever the "Timing" element gave.
                if (option == QLatin1String("NoBacktiming"))
                    fTiming = timExcluded;
                else if (option == QLatin1String("SoftFixedTime"))
                    fTiming = timSoft;
            }
        } else if (children.IsNamed(index, cFixTimeKey)) {
            fFixTime = ParseFixTime(children.At(index)->GetNodeText());
            // A fixed time on an item with normal timing means hard timing; soft and excluded
            // stay. The order of the elements does not matter: with "SoftFixedTime" first the
            // timing is already soft and is kept, with "FixTime" first it becomes hard and then
            // soft.
            if (fTiming == timNormal)
                fTiming = timHard;
        } else if (children.IsNamed(index, u"UserData")) {
            AttributesOnFirstUse().LoadFromXML(children.At(index).Get());
        } else if (children.IsNamed(index, u"Picture")) {
            const TRef<ISXMLNode> picture = children.At(index);
            const QString filename = picture->GetChildNodeText(QStringLiteral("Filename"), QString());
            QString extension = picture->GetChildNodeText(QStringLiteral("Extension"), QString());
            // The extension may be stored with or without its dot; ".png" and "png" both lead to
            // "unknown.png".
            if (extension.startsWith(u'.'))
                extension.remove(0, 1);
            const QString data = picture->GetChildNodeText(QStringLiteral("Data"), QString());
            // A file name wins over embedded data. The data is used only together with an
            // extension, because the made-up icon name is what carries the picture's type.
            if (!filename.isEmpty()) {
                fIconFilename = filename;
            } else if (!data.isEmpty() && !extension.isEmpty()) {
                fIconData = DecodeBase64Bytes(data);
                fIconFilename = QStringLiteral("unknown.") + extension;
            }
        }
    }
}

TRef<IPersistentObject> TPlaylistItem::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TSerializableObject::SaveFields(iFilter);
    // With timing filtered out, neither the fixed time nor its frame is added below.
    if ((iFilter & pidTiming) != 0)
        return result;
    if (HasFixTime(fTiming))
        result->SetString(cFixTimeKey, TimeToISO(fFixTime));
    // The frame is added here only for soft timing and a value above 0; a hard item with a frame
    // of 60 adds none at this point.
    if (fTiming == timSoft && fFixTimeFrame > 0)
        result->SetNumber(cFixTimeFrameKey, fFixTimeFrame);
    return result;
}

void TPlaylistItem::LoadFields(const IPersistentObject* iObject)
{
    TRef<IPersistentObject> stored;
    // The lists have to exist before the base loads into them. Only those the stored object
    // contains are made, so a plain item stays without them.
    if (iObject->FindObject(cAttributesKey, stored))
        AttributesOnFirstUse();
    if (iObject->FindObject(cStartActionsKey, stored))
        ActionsOnFirstUse(fStartActions);
    if (iObject->FindObject(cStopActionsKey, stored))
        ActionsOnFirstUse(fStopActions);
    TSerializableObject::LoadFields(iObject);
    // A missing entry ends up as time 0. Unlike the XML load, a time found here does not turn
    // normal timing into hard timing.
    fFixTime = ParseFixTime(iObject->FindString(cFixTimeKey, QString()));
    fFixTimeFrame = static_cast<qint32>(iObject->FindInteger(cFixTimeFrameKey, 0));
}

void TPlaylistItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    // The generic copy fills the lists both objects hold. A source that never
    // made its list copies as an empty one.
    const auto* source = dynamic_cast<const TPlaylistItem*>(iSource ? iSource->GetImplementor() : nullptr);
    // These flags stay false when the source is null, of a class not derived from TPlaylistItem,
    // or this item itself. The list handling below is then skipped and only the generic copy and
    // the fixed time remain.
    bool sourceHasStart = false;
    bool sourceHasStop = false;
    bool sourceHasAttributes = false;
    if (source && source != this) {
        // Only the three flags are read in the source's own read. That read is over before lists
        // are created in this item, so creating them does not hold the source up.
        source->RunInRead([&] {
            sourceHasStart = static_cast<bool>(source->fStartActions);
            sourceHasStop = static_cast<bool>(source->fStopActions);
            sourceHasAttributes = static_cast<bool>(source->fAttributes);
        });
        if (sourceHasStart)
            ActionsOnFirstUse(fStartActions);
        if (sourceHasStop)
            ActionsOnFirstUse(fStopActions);
        if (sourceHasAttributes)
            AttributesOnFirstUse();
    }
    TSerializableObject::AssignFields(iSource, iCopy);
    if (source && source != this) {
        // The list is emptied by assigning a fresh empty one instead of being released, so a
        // caller that got it earlier from GetStartActions still holds the item's current list.
        if (!sourceHasStart && fStartActions)
            fStartActions->Assign(CreateActionList(Instance()).Get());
        if (!sourceHasStop && fStopActions)
            fStopActions->Assign(CreateActionList(Instance()).Get());
        // Cleared and not destroyed, because adapters handed out by GetAttributes point at this
        // very list object.
        if (!sourceHasAttributes && fAttributes)
            fAttributes->Clear();
    }
    // The fixed time has no persistence attribute, so the generic copy skips it.
    if (const TRef<const IPlaylistItem> source = Query<const IPlaylistItem>(iSource))
        fFixTime = source->GetFixTime();
}

// Tells the playlist that owns the item about each update as its state is raised, whichever field
// the update goes on to change. An item without an owner, or with one that is not a TPlaylist,
// tells nobody.
void TPlaylistItem::IncrementUpdateState()
{
    TSerializableObject::IncrementUpdateState();
    if (const TPlaylist* owner = InterfaceQuery::Cast<TPlaylist>(GetOwner()))
        owner->NoteItemTimingWrite(this);
}
