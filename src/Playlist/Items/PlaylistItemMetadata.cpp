#include "Playlist/Items/PlaylistItemMetadata.h"

#include "Playlist/PlaylistEnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Interface.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/Playlist.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Equal within the relative resolution of a double, as the update object
// compares its float fields.
bool SameDuration(double iA, double iB)
{
    constexpr double cResolution = 1e-15;
    const double tolerance = std::max(std::min(std::abs(iA), std::abs(iB)) * cResolution, cResolution);
    return std::abs(iA - iB) <= tolerance;
}

void RegisterEnumerations()
{
    RegisterPlaylistEnumerationTables();
    RegisterEnum<TPlaylistItemFlag>(QStringLiteral("pif"));
}

} // namespace

// ---- TPersistentPlaylistItemMetadata ----

KV_DEFINE_CLASS(TPersistentPlaylistItemMetadata, [](TClassInfoBuilder<TPersistentPlaylistItemMetadata>& b) {
    b.Field("fUniqueID", &TPersistentPlaylistItemMetadata::fUniqueID,
            PersistentStringAttribute(QStringLiteral("ID"), QString(), true, pidMetadata, cdMDGeneral));
    // No value's key is empty, so the state is always written.
    b.Field("fState", &TPersistentPlaylistItemMetadata::fState,
            PersistentEnumAttribute(QStringLiteral("State"), QString(), true, pidMetadata, cdMDState));
    b.Field("fFlags", &TPersistentPlaylistItemMetadata::fFlags,
            PersistentEnumSetAttribute(QStringLiteral("Flags"), QStringLiteral("Flag"), QString(), false, pidMetadata,
                                       cdMDFlags));
})

TPersistentPlaylistItemMetadata::TPersistentPlaylistItemMetadata(IInstanceData* iInstance, TSerializableList* iOwner)
    : TSerializableListMetadata(iInstance, iOwner)
{
}

TPersistentPlaylistItemMetadata::TPersistentPlaylistItemMetadata(IInstanceData* iInstance)
    : TPersistentPlaylistItemMetadata(iInstance, nullptr)
{
}

TPersistentPlaylistItemMetadata::~TPersistentPlaylistItemMetadata() = default;

QString TPersistentPlaylistItemMetadata::GetUniqueID() const
{
    return LockedRead(fUniqueID);
}

void TPersistentPlaylistItemMetadata::SetUniqueID(const QString& iValue)
{
    LockedWrite(fUniqueID, iValue, cdMDGeneral);
}

TPlaylistItemState TPersistentPlaylistItemMetadata::GetState() const
{
    return LockedRead(fState);
}

void TPersistentPlaylistItemMetadata::SetState(TPlaylistItemState iValue)
{
    LockedWrite(fState, iValue, cdMDState);
}

TPlaylistItemFlags TPersistentPlaylistItemMetadata::GetFlags() const
{
    return LockedRead(fFlags);
}

void TPersistentPlaylistItemMetadata::SetFlags(TPlaylistItemFlags iValue)
{
    LockedWrite(fFlags, iValue, cdMDFlags);
}

// ---- TPlaylistItemMetadata ----

KV_DEFINE_CLASS(TPlaylistItemMetadata, [](TClassInfoBuilder<TPlaylistItemMetadata>&) {})

TPlaylistItemMetadata::TPlaylistItemMetadata(IInstanceData* iInstance, TSerializableList* iOwner)
    : TPersistentPlaylistItemMetadata(iInstance, iOwner)
    , fTimesOwner(dynamic_cast<const TPlaylist*>(iOwner))
{
    fStartTimes.fill(cNoStartTime);
}

TPlaylistItemMetadata::TPlaylistItemMetadata(IInstanceData* iInstance)
    : TPlaylistItemMetadata(iInstance, nullptr)
{
}

TPlaylistItemMetadata::~TPlaylistItemMetadata() = default;

void TPlaylistItemMetadata::MakeTimesCurrent() const
{
    if (fTimesOwner)
        fTimesOwner->MakeTimesCurrent();
}

void TPlaylistItemMetadata::NoteTimesWrite() const
{
    if (fTimesOwner)
        fTimesOwner->NoteMetadataTimesWrite(this);
}

bool TPlaylistItemMetadata::AttachOwner(TSerializableList* iOwner)
{
    if (!TPersistentPlaylistItemMetadata::AttachOwner(iOwner))
        return false;
    RunInRead([&] { fTimesOwner = dynamic_cast<const TPlaylist*>(iOwner); });
    return true;
}

void TPlaylistItemMetadata::ReleaseOwner()
{
    // Nothing noted: a metadata is released as it leaves the list (or the
    // list goes), and its entry with it; the owner may be half destroyed.
    RunInRead([&] { fTimesOwner = nullptr; });
    TPersistentPlaylistItemMetadata::ReleaseOwner();
}

TPlaylistItemStatusFlags TPlaylistItemMetadata::GetStatusFlags() const
{
    return RunInRead([&] {
        MakeTimesCurrent();
        return fStatusFlags;
    });
}

// The setters of calculated values bring the times up to date first, so a
// value set from outside after an edit is not written over by the
// calculation that edit asked for.
void TPlaylistItemMetadata::SetStatusFlags(TPlaylistItemStatusFlags iValue)
{
    RunInUpdate([&] {
        MakeTimesCurrent();
        if (fStatusFlags != iValue)
            NoteTimesWrite();
        LockedWrite(fStatusFlags, iValue, 0);
    });
}

TDateTime TPlaylistItemMetadata::GetStartTime(TStartTimeType iType) const
{
    return RunInRead([&] {
        // The others (when it started, really and as expected) are set by the playout.
        if (iType == sttCalculated || iType == sttSinceLastBreak)
            MakeTimesCurrent();
        return fStartTimes.at(iType);
    });
}

void TPlaylistItemMetadata::SetStartTime(TStartTimeType iType, TDateTime iValue)
{
    RunInUpdate([&] {
        if (iType == sttCalculated || iType == sttSinceLastBreak)
            MakeTimesCurrent();
        if (fStartTimes.at(iType) != iValue)
            NoteTimesWrite();
        LockedWrite(fStartTimes.at(iType), iValue, 0);
    });
}

double TPlaylistItemMetadata::GetCalculatedDuration(TCalculatedDurationType iType) const
{
    return RunInRead([&] {
        MakeTimesCurrent();
        return fCalculatedDurations.at(iType);
    });
}

void TPlaylistItemMetadata::SetCalculatedDuration(TCalculatedDurationType iType, double iValue)
{
    RunInUpdate([&] {
        MakeTimesCurrent();
        if (fCalculatedDurations.at(iType) != iValue)
            NoteTimesWrite();
        LockedWrite(fCalculatedDurations.at(iType), iValue, 0);
    });
}

void TPlaylistItemMetadata::SetState(TPlaylistItemState iValue)
{
    RunInUpdate([&] {
        if (DoGetState() != iValue)
            NoteTimesWrite();
        TPersistentPlaylistItemMetadata::SetState(iValue);
    });
}

bool TPlaylistItemMetadata::DoWriteCalculated(const TPlaylist* iOwner, bool iKindReceivers,
                                              const TCalculatedItemTimes& iRead, const TCalculatedItemTimes& iTimes,
                                              const TPlaylistItemStatusFlags* iFlags, bool& oStatusChanged)
{
    if (!iOwner || fTimesOwner != iOwner || (iKindReceivers && ChangeMessage() != MSG_NONE) || HasOwnChangeReceivers())
        return false;
    // As the setters would: only what differs from what the run read.
    const TPlaylistItemStatusFlags flags = fStatusFlags;
    const TCalculatedDurations durations = fCalculatedDurations;
    if (iFlags)
        fStatusFlags = *iFlags;
    if (iRead.Calculated != iTimes.Calculated)
        fStartTimes[size_t(sttCalculated)] = iTimes.Calculated;
    if (iRead.SinceLastBreak != iTimes.SinceLastBreak)
        fStartTimes[size_t(sttSinceLastBreak)] = iTimes.SinceLastBreak;
    if (iRead.Remaining != iTimes.Remaining)
        fCalculatedDurations[size_t(cdtRemaining)] = iTimes.Remaining;
    if (iRead.Underrun != iTimes.Underrun)
        fCalculatedDurations[size_t(cdtUnderrun)] = iTimes.Underrun;
    if (iRead.Offset != iTimes.Offset)
        fCalculatedDurations[size_t(cdtOffset)] = iTimes.Offset;
    oStatusChanged = fStatusFlags != flags
        || !std::equal(fCalculatedDurations.begin(), fCalculatedDurations.end(), durations.begin(), SameDuration);
    if (oStatusChanged)
        IncrementUpdateState();
    return true;
}

void TPlaylistItemMetadata::DoBeginUpdate()
{
    TPersistentPlaylistItemMetadata::DoBeginUpdate();
    fLastStatusFlags = fStatusFlags;
    fLastCalculatedDurations = fCalculatedDurations;
    fLastStartTimes = fStartTimes;
    fLastState = DoGetState();
}

// Start times are not compared: the time calculation moves them on every run
// while the clock runs, and the playlist announces each run itself; a
// message per item and run would flood every view.
void TPlaylistItemMetadata::DoEndUpdate()
{
    TPersistentPlaylistItemMetadata::DoEndUpdate();
    const bool durationsChanged = !std::equal(fCalculatedDurations.begin(), fCalculatedDurations.end(),
                                              fLastCalculatedDurations.begin(), SameDuration);
    if (fStatusFlags != fLastStatusFlags || durationsChanged)
        MarkChanged(cdMDStatus);
    // Whatever wrote them (a load, an assignment, a setter): compared exactly.
    if (fStatusFlags != fLastStatusFlags || fStartTimes != fLastStartTimes || DoGetState() != fLastState
        || fCalculatedDurations != fLastCalculatedDurations)
        NoteTimesWrite();
}

void TPlaylistItemMetadata::AssignFields(const ISerializable* iSource, bool iCopy)
{
    TPersistentPlaylistItemMetadata::AssignFields(iSource, iCopy);
    NoteTimesWrite();
    if (const TRef<const IPlaylistItemMetadata> source = Query<const IPlaylistItemMetadata>(iSource))
        fStartTimes[sttStarted] = source->GetStartTime(sttStarted);
}

void RegisterPlaylistItemMetadataEnumerations()
{
    // A registration that raised is not marked done: later calls raise too.
    static const bool registered = (RegisterEnumerations(), true);
    Q_UNUSED(registered);
}
