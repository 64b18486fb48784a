/*
 * Adds cue positions, tempo, pitch, cue data and volume envelopes to a playable item and works out
 * its effective timing from them. A stored position of 0 means not set and a negative one counts
 * back from the end; GetEffectiveCuePositionsEx resolves both, and the end, duration, preroll and
 * fade calculations build on its result. The cue data and both envelopes share the item's lock,
 * and changes of the cue data and the main envelope come back through callbacks that mark the item
 * changed. Positions are saved and loaded by hand here, the other fields by their declarations.
 */
#include "Playlist/Items/CueablePlaylistItem.h"

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/CueData/CueData.h"
#include "Playlist/Items/Envelope.h"

#include <algorithm>
#include <cmath>

namespace {

const QString cMarkersKey = QStringLiteral("Markers");
const QString cSnapshotMarkersKey = QStringLiteral("SnapshotMarkers");

// The type indexes fixed-size arrays, so the accessors that take one from a caller check it here
// first.
void CheckCueType(TCuePositionType iType)
{
    if (static_cast<int>(iType) >= cCuePositionCount)
        throw EArgumentOutOfRangeException(QStringLiteral("Cue position type out of range (%1)").arg(int(iType)));
}

TCuePositionType CueType(int iIndex)
{
    return static_cast<TCuePositionType>(iIndex);
}

// An unknown key leaves oIndex as it was.
bool TryCueTypeFromKey(const QString& iKey, int& oIndex)
{
    TCuePositionType type;
    if (!TEnum<TCuePositionType>::TryFromKey(iKey, type))
        return false;
    oIndex = type;
    return true;
}

// These stay set however far back from the end they reach.
bool StaysSetWhenNegative(int iType)
{
    return iType == ptStartNext || iType == ptFadeOut || iType == ptFadeEnd || iType == ptCueOut;
}

void SaveMarkersToXML(ISXMLNode* iNode, const QString& iKey, const TCuePositions& iPositions)
{
    const TRef<ISXMLDocument> document = iNode->GetOwnerDocument();
    const TRef<ISXMLNode> markers = document->CreateElement(iKey);
    // The element is attached only when it holds something, so an item without positions writes no
    // empty element. A position left out reads back as 0, because the loader clears the array
    // first.
    bool any = false;
    for (int type = 0; type < cCuePositionCount; ++type) {
        if (iPositions[type] == 0.0)
            continue;
        const TRef<ISXMLNode> marker = document->CreateElement(QStringLiteral("Marker"));
        marker->SetAttribute(QStringLiteral("Type"), TEnum<TCuePositionType>::ToKey(CueType(type)));
        marker->SetAttribute(QStringLiteral("Position"), FloatToStr3Dot(iPositions[type]));
        markers->AppendChild(marker.Get());
        any = true;
    }
    if (any)
        iNode->AppendChild(markers.Get());
}

// Every child with a known "Type", whatever its name.
void LoadMarkersFromXML(ISXMLNode* iMarkers, TCuePositions& ioPositions, const QString& iOnlyNamed = QString(),
                        const QString& iOnlyClass = QString())
{
    const TRef<ISXMLNodeList> children = iMarkers->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
        const TRef<ISXMLNode> marker = children->GetItem(i);
        if (!iOnlyNamed.isEmpty() && marker->GetNodeName() != iOnlyNamed)
            continue;
        if (!iOnlyClass.isEmpty() && marker->GetAttribute(QStringLiteral("Class")) != iOnlyClass)
            continue;
        int type = 0;
        // Entries with an unknown type are skipped, and of two entries with the same type the
        // later one wins.
        if (TryCueTypeFromKey(marker->GetAttribute(QStringLiteral("Type")), type))
            ioPositions[type] = ParseTimeValue(marker->GetAttribute(QStringLiteral("Position")), 0.0);
    }
}

void SaveMarkersToJSON(IPersistentObject* iObject, const QString& iKey, const TCuePositions& iPositions)
{
    // Here the type's key is the property name itself, so a type cannot occur twice as it can in
    // XML.
    TRef<IPersistentObject> markers = CreatePersistentObject();
    for (int type = 0; type < cCuePositionCount; ++type) {
        if (iPositions[type] != 0.0)
            markers->SetNumber(TEnum<TCuePositionType>::ToKey(CueType(type)), iPositions[type]);
    }
    if (markers->GetCount() > 0)
        iObject->SetObject(iKey, markers);
}

void LoadMarkersFromJSON(const IPersistentObject* iObject, const QString& iKey, TCuePositions& ioPositions)
{
    TRef<IPersistentObject> markers;
    // Without the object the positions stay as the caller prepared them, which is why LoadFields
    // clears them first.
    if (!iObject->FindObject(iKey, markers))
        return;
    for (int type = 0; type < cCuePositionCount; ++type) {
        const double value = markers->FindNumber(TEnum<TCuePositionType>::ToKey(CueType(type)), 0.0);
        // Keeps the rule of SetCuePosition that no NaN or infinity gets into a position, since
        // loading writes the array directly.
        ioPositions[type] = std::isfinite(value) ? value : 0.0;
    }
}

} // namespace

KV_DEFINE_CLASS(TCueablePlaylistItem, [](TClassInfoBuilder<TCueablePlaylistItem>& b) {
    b.Field("fTempo", &TCueablePlaylistItem::fTempo, PersistentFloatAttribute(QStringLiteral("Tempo"), 0.0));
    b.Field("fPitch", &TCueablePlaylistItem::fPitch, PersistentFloatAttribute(QStringLiteral("Pitch"), 0.0));
    b.Field("fCueData", &TCueablePlaylistItem::fCueData,
            PersistentSerializableAttribute(QStringLiteral("CueData"), pidCueData, cAllChanges, true));
    b.Field("fVolumeEnvelope", &TCueablePlaylistItem::fVolumeEnvelope,
            PersistentSerializableAttribute(QStringLiteral("VolumeEnvelope"), 0, cAllChanges, true));
    b.Field("fSnapshotVolumeEnvelope", &TCueablePlaylistItem::fSnapshotVolumeEnvelope,
            PersistentSerializableAttribute(QStringLiteral("SnapshotVolumeEnvelope"), pidSnapshot, cAllChanges, true));
})

TCueablePlaylistItem::TCueablePlaylistItem(IInstanceData* iInstance)
    : TPlayablePlaylistItem(iInstance)
    , fCueData(MakeInstanceObject<TEmbeddedCueData>(iInstance, ObjectLock().Get(), [this] { CueDataChange(); }))
    , fVolumeEnvelope(MakeInstanceObject<TEnvelope>(iInstance, 0.0, 0.0, ObjectLock().Get()))
    , fSnapshotVolumeEnvelope(MakeInstanceObject<TEnvelope>(iInstance, 0.0, 0.0, ObjectLock().Get()))
{
    // Only the main envelope reports back. The snapshot envelope has no callback here, so a change
    // to it does not mark the item through this path.
    fVolumeEnvelope->SetOnSyncChange(
        [this](TInstanceObject*, TObjectID, TMessageType, quint32) { VolumeEnvelopeChange(); });
}

TCueablePlaylistItem::~TCueablePlaylistItem()
{
    // Marked first, so a change that still arrives finds IsDeleting set and starts no update on an
    // item that is going away. The callbacks are then detached because both hold a bare this
    // pointer, while the list and the envelope are reference-counted and can outlive the item in a
    // caller's hands.
    MarkDeleting();
    fCueData->ReleaseOwner();
    fVolumeEnvelope->SetOnSyncChange(nullptr);
}

void TCueablePlaylistItem::SetMutex(TRef<IMutex> iMutex)
{
    // The base call has to run first, so that ObjectLock returns the new lock below. All three
    // owned objects must move to it together with the item, or their callbacks would enter the
    // item's update while holding a different lock.
    TPlayablePlaylistItem::SetMutex(std::move(iMutex));
    const TRef<IMutex> lock = ObjectLock().Get();
    fCueData->SetSharedLock(lock);
    fVolumeEnvelope->SetSharedLock(lock);
    fSnapshotVolumeEnvelope->SetSharedLock(lock);
}

TPlaylistItemCapabilities TCueablePlaylistItem::GetCapabilities() const
{
    TPlaylistItemCapabilities result = TPlayablePlaylistItem::GetCapabilities();
    result.Include(picCueable);
    return result;
}

// ---- values ----

double TCueablePlaylistItem::GetTempo() const
{
    return LockedRead(fTempo);
}

void TCueablePlaylistItem::SetTempo(double iValue)
{
    SetFiniteField(fTempo, iValue, cdPITempo);
}

double TCueablePlaylistItem::GetPitch() const
{
    return LockedRead(fPitch);
}

void TCueablePlaylistItem::SetPitch(double iValue)
{
    SetFiniteField(fPitch, iValue, cdPIPitch);
}

double TCueablePlaylistItem::GetCuePosition(TCuePositionType iType) const
{
    CheckCueType(iType);
    return LockedRead(fCuePosition[iType]);
}

void TCueablePlaylistItem::SetCuePosition(TCuePositionType iType, double iValue)
{
    CheckCueType(iType);
    // A NaN or an infinity would be stored and written as such.
    if (std::isfinite(iValue))
        SetFloatField(fCuePosition[iType], cdPIPositionValue, iValue, 0.001);
}

double TCueablePlaylistItem::GetSnapshotCuePosition(TCuePositionType iType) const
{
    CheckCueType(iType);
    return LockedRead(fSnapshotCuePosition[iType]);
}

TRef<ICueData> TCueablePlaylistItem::GetCueData()
{
    // This is the live list: editing it changes the item through CueDataChange.
    return fCueData;
}

TRef<IEnvelope> TCueablePlaylistItem::GetVolumeEnvelope()
{
    return fVolumeEnvelope;
}

TRef<IEnvelope> TCueablePlaylistItem::GetSnapshotVolumeEnvelope()
{
    return fSnapshotVolumeEnvelope;
}

TRef<IEnvelope> TCueablePlaylistItem::GetEffectiveVolumeEnvelope() const
{
    // A copy, unlike the envelope from GetVolumeEnvelope, so a caller can work with it without
    // holding the lock or changing the item.
    return RunInRead([&] { return QueryForced<IEnvelope>(fVolumeEnvelope->Clone()); });
}

TItemTimingSettings TCueablePlaylistItem::GetTimingSettings() const
{
    return ReadItemTimingSettings(Instance());
}

// ---- effective timing ----

TCuePositions TCueablePlaylistItem::GetEffectiveCuePositionsEx(TCuePositionTypes iIgnoreCuePositions) const
{
    return RunInRead([&] {
        TCuePositions result = fCuePosition;
        // An ignored type counts as not set. With a duration of 200, a Fade Out of -5 becomes 195.
        // One of -250 would land before the start and is held at 0.001 instead of 0, because 0
        // would turn it into a position that is not set; a Cue In of -250 simply becomes 0.
        for (int type = 0; type < cCuePositionCount; ++type) {
            if (iIgnoreCuePositions.Contains(CueType(type)))
                result[type] = 0.0;
            else if (result[type] < 0.0)
                result[type] = std::max(StaysSetWhenNegative(type) ? 0.001 : 0.0, fDuration + result[type]);
        }
        return result;
    });
}

TCuePositions TCueablePlaylistItem::GetEffectiveCuePositions() const
{
    return GetEffectiveCuePositionsEx({});
}

double TCueablePlaylistItem::GetEffectiveCuePosition(TCuePositionType iType) const
{
    CheckCueType(iType);
    return GetEffectiveCuePositions()[iType];
}

double TCueablePlaylistItem::GetEffectivePlaybackEndEx(TCuePositionTypes iIgnoreCuePositions) const
{
    // The outer lock spans the nested calls, so the positions and the duration belong to the same
    // state of the item.
    return RunInRead([&] {
        double result = fDuration;
        const TCuePositions s = SanitizeCuePositions(GetEffectiveCuePositionsEx(iIgnoreCuePositions), fDuration);
        const double cueIn = s[ptCueIn];
        // Positions before Cue In are ignored. With a duration of 200, Cue In 10, Cue Out 190,
        // Start Next 180 and Fade Out 170 after sanitizing, the end goes from 200 to 190 and then
        // to 180; without Start Next it would be 170.
        if (s[ptCueOut] > 0.0 && s[ptCueOut] >= cueIn)
            result = std::min(result, s[ptCueOut]);
        // A set Start Next decides even when Fade Out lies earlier.
        if (s[ptStartNext] > 0.0 && s[ptStartNext] >= cueIn)
            result = std::min(result, s[ptStartNext]);
        else if (s[ptFadeOut] > 0.0 && s[ptFadeOut] >= cueIn)
            result = std::min(result, s[ptFadeOut]);
        return result;
    });
}

double TCueablePlaylistItem::GetEffectivePlaybackDurationEx(TCuePositionTypes iIgnoreCuePositions) const
{
    return RunInRead([&] {
        const TCuePositions p = GetEffectiveCuePositionsEx(iIgnoreCuePositions);
        // Playback starts at the later of Cue In and Preroll. With Cue In 10, Preroll 12 and an
        // end of 180 the duration is 168; a start behind the end gives 0.
        const double start = std::max(p[ptCueIn], p[ptPreroll]);
        return std::max(0.0, GetEffectivePlaybackEndEx(iIgnoreCuePositions) - start);
    });
}

double TCueablePlaylistItem::GetEffectiveDisplayEnd() const
{
    return RunInRead([&] {
        const TCuePositions p = GetEffectiveCuePositionsEx({});
        const TGlobalOptions options = GetTimingSettings().Options;
        // Unlike the playback end, Start Next and Fade Out count here only when their option is
        // on, and then the earlier one wins. With a duration of 200, Cue Out 190, Start Next 180
        // and Fade Out 170, the result is 170 with both options, 180 with Start Next alone and 190
        // with neither.
        double result = p[ptCueOut] > 0.0 ? std::min(p[ptCueOut], fDuration) : fDuration;
        if (options.Contains(goStartNextEffectiveEnd) && p[ptStartNext] > 0.0)
            result = std::min(result, p[ptStartNext]);
        if (options.Contains(goFadeOutEffectiveEnd) && p[ptFadeOut] > 0.0)
            result = std::min(result, p[ptFadeOut]);
        return result;
    });
}

double TCueablePlaylistItem::GetEffectiveDisplayDuration() const
{
    // Measured from Cue In alone; Preroll does not shorten the displayed duration.
    return RunInRead(
        [&] { return std::max(0.0, GetEffectiveDisplayEnd() - GetEffectiveCuePositionsEx({})[ptCueIn]); });
}

double TCueablePlaylistItem::GetEffectivePreroll() const
{
    return RunInRead([&] {
        const TCuePositions p = GetEffectiveCuePositionsEx({});
        // A Preroll that is not set or lies before Cue In gives 0, not a negative length.
        return std::max(0.0, p[ptPreroll] - p[ptCueIn]);
    });
}

double TCueablePlaylistItem::GetFadeEnd() const
{
    return RunInRead([&] {
        const TItemTimingSettings settings = GetTimingSettings();
        // Collects the inputs only: the option, the default fade length, the item's own fade
        // length and its duration. GetEffectiveFadeEnd chooses among them.
        TFadeEndSettings fadeEnd;
        fadeEnd.FadeOutToCueOut = settings.Options.Contains(goFadeOutToCueOut);
        fadeEnd.DefaultFadeDuration = settings.DefaultFadeDuration;
        return GetEffectiveFadeEnd(fadeEnd, GetEffectiveCuePositionsEx({}), fFadeDuration, fDuration);
    });
}

double TCueablePlaylistItem::GetAudibleDuration() const
{
    // Runs to the end of the fade and not to the playback end, so it can include a stretch in
    // which the next item is already playing.
    return RunInRead([&] { return std::max(0.0, GetFadeEnd() - GetEffectiveCuePositionsEx({})[ptCueIn]); });
}

// ---- changes of the owned objects ----

void TCueablePlaylistItem::CueDataChange()
{
    // Called from the list's NotifyChange under the shared lock. However many markers changed, the
    // item reports its cue data as one changed value.
    if (!IsDeleting())
        RunInUpdate([&] { MarkChanged(cdPICueData); });
}

void TCueablePlaylistItem::VolumeEnvelopeChange()
{
    if (!IsDeleting())
        RunInUpdate([&] { MarkChanged(cdPIVolumeEnvelope); });
}

// ---- snapshot ----

void TCueablePlaylistItem::DoCreateSnapshot()
{
    TPlayablePlaylistItem::DoCreateSnapshot();
    // The snapshot covers the positions and the envelope; the cue data list is not copied here, so
    // reverting leaves it alone.
    fSnapshotCuePosition = fCuePosition;
    fSnapshotVolumeEnvelope->Assign(fVolumeEnvelope.Get());
}

void TCueablePlaylistItem::DoDeleteSnapshot()
{
    TPlayablePlaylistItem::DoDeleteSnapshot();
    // Zeros mean not set, so a save after this writes no snapshot positions.
    fSnapshotCuePosition.fill(0.0);
    fSnapshotVolumeEnvelope->Clear();
}

void TCueablePlaylistItem::DoRevertSnapshot()
{
    TPlayablePlaylistItem::DoRevertSnapshot();
    fCuePosition = fSnapshotCuePosition;
    // Assigned into the existing envelope rather than exchanged with the other one, so its lock,
    // its change callback and the references callers hold stay valid.
    fVolumeEnvelope->Assign(fSnapshotVolumeEnvelope.Get());
}

// ---- persistence ----

void TCueablePlaylistItem::SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const
{
    TPlayablePlaylistItem::SaveFieldsToXML(iNode, iFilter);
    // A bit set in the filter leaves that part out.
    if ((iFilter & pidCueMarkers) == 0)
        SaveMarkersToXML(iNode, cMarkersKey, fCuePosition);
    if ((iFilter & pidSnapshot) == 0)
        SaveMarkersToXML(iNode, cSnapshotMarkersKey, fSnapshotCuePosition);
}

void TCueablePlaylistItem::LoadFieldsFromXML(ISXMLNode* iNode)
{
    // Has to come before the base call, which reads the declared fields: clearing afterwards would
    // wipe the envelope just loaded.
    fVolumeEnvelope->Clear();
    TPlayablePlaylistItem::LoadFieldsFromXML(iNode);
    // Positions of 0 are never written, so whatever the node does not mention must end up as 0 and
    // not keep its previous value.
    fCuePosition.fill(0.0);
    fSnapshotCuePosition.fill(0.0);
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    // Children are taken in document order, and the forms write into the same array. If a node
    // holds a position in more than one form, the last one read stays.
    for (int i = 0; i < children->GetCount(); ++i) {
        const TRef<ISXMLNode> child = children->GetItem(i);
        const QString name = child->GetNodeName();
        if (name == cMarkersKey) {
            LoadMarkersFromXML(child.Get(), fCuePosition);
        } else if (name == cSnapshotMarkersKey) {
            LoadMarkersFromXML(child.Get(), fSnapshotCuePosition);
        } else if (name == QLatin1String("CueData")) {
            // Older files kept the positions among the cue data entries.
            LoadMarkersFromXML(child.Get(), fCuePosition, QStringLiteral("CueDataItem"), QStringLiteral("Marker"));
        } else {
            // The oldest form: one element per position, named by its type.
            int type = 0;
            // "Ramp" is accepted as another name for "Ramp1". Children that name no cue position
            // belong to other fields and are skipped.
            if (!TryCueTypeFromKey(name == QLatin1String("Ramp") ? QStringLiteral("Ramp1") : name, type))
                continue;
            const TRef<ISXMLNodeList> values = child->GetChildNodes();
            for (int j = 0; j < values->GetCount(); ++j) {
                // The position is the text of the "Value" child; other children are ignored.
                if (values->GetItem(j)->GetNodeName() == QLatin1String("Value"))
                    fCuePosition[type] = ParseTimeValue(values->GetItem(j)->GetNodeText(), 0.0);
            }
        }
    }
}

TRef<IPersistentObject> TCueablePlaylistItem::SaveFields(quint32 iFilter) const
{
    TRef<IPersistentObject> result = TPlayablePlaylistItem::SaveFields(iFilter);
    // Uses the same filter bits as the XML form, so both leave out the same parts.
    if ((iFilter & pidCueMarkers) == 0)
        SaveMarkersToJSON(result.Get(), cMarkersKey, fCuePosition);
    if ((iFilter & pidSnapshot) == 0)
        SaveMarkersToJSON(result.Get(), cSnapshotMarkersKey, fSnapshotCuePosition);
    return result;
}

void TCueablePlaylistItem::LoadFields(const IPersistentObject* iObject)
{
    TPlayablePlaylistItem::LoadFields(iObject);
    // Cleared after the base has loaded and before the markers are read, because a missing object
    // leaves the arrays untouched.
    fCuePosition.fill(0.0);
    fSnapshotCuePosition.fill(0.0);
    LoadMarkersFromJSON(iObject, cMarkersKey, fCuePosition);
    LoadMarkersFromJSON(iObject, cSnapshotMarkersKey, fSnapshotCuePosition);
}

void TCueablePlaylistItem::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TPlayablePlaylistItem::AssignFields(iSource, iCopy);
    const TRef<const IPlaylistItem> source = QueryForced<const IPlaylistItem>(iSource);
    // A source without cue positions leaves this item's own ones in place, and assigning an item
    // to itself has nothing to copy.
    if (!source->IsCueable() || source.Get() == static_cast<const IPlaylistItem*>(this))
        return;
    for (int type = 0; type < cCuePositionCount; ++type) {
        // Read through the interface, because the source may be another class that is cueable. The
        // stored values are taken and not the effective ones, so a negative position still counts
        // from the end of this item.
        fCuePosition[type] = source->GetCuePosition(CueType(type));
        fSnapshotCuePosition[type] = source->GetSnapshotCuePosition(CueType(type));
    }
}
