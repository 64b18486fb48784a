/*
 * Adds stored fade length, gain and padding to the base item, in place of base versions that raise
 * "Item is not playable" or answer 0. Getters read under the item's lock; setters go through
 * SetFiniteField. The snapshot hooks keep a second padding value beside the live one and are
 * called by the base's CreateSnapshot, DeleteSnapshot and RevertSnapshot inside an update, so they
 * write the fields directly.
 */
#include "Playlist/Items/PlayablePlaylistItem.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TPlayablePlaylistItem, [](TClassInfoBuilder<TPlayablePlaylistItem>& b) {
    b.Field("fFadeDuration", &TPlayablePlaylistItem::fFadeDuration,
            PersistentFloatAttribute(QStringLiteral("FadeDuration"), 0.0, false, pidFadeDuration));
    b.Field("fAmplification", &TPlayablePlaylistItem::fAmplification,
            PersistentFloatAttribute(QStringLiteral("Amplification"), 0.0, false, pidAmplification));
    b.Field("fPadding", &TPlayablePlaylistItem::fPadding,
            PersistentTimeValueAttribute(QStringLiteral("Padding"), 0.0, false, pidOther));
    b.Field("fSnapshotPadding", &TPlayablePlaylistItem::fSnapshotPadding,
            PersistentTimeValueAttribute(QStringLiteral("SnapshotPadding"), 0.0, false, pidSnapshot));
})

TPlaylistItemCapabilities TPlayablePlaylistItem::GetCapabilities() const
{
    TPlaylistItemCapabilities result = TPlaylistItem::GetCapabilities();
    result.Include(picPlayable);
    return result;
}

TSetOfByte TPlayablePlaylistItem::GetRegions(quint8 iDefault) const
{
    // The result has exactly one bit: iDefault 3 gives the set {3}, where the base gives an empty
    // set.
    TSetOfByte result;
    result.set(iDefault);
    return result;
}

double TPlayablePlaylistItem::GetFadeDuration() const
{
    return LockedRead(fFadeDuration);
}

void TPlayablePlaylistItem::SetFadeDuration(double iValue)
{
    SetFiniteField(fFadeDuration, iValue, cdPIItemData);
}

double TPlayablePlaylistItem::GetAmplification() const
{
    return LockedRead(fAmplification);
}

void TPlayablePlaylistItem::SetAmplification(double iValue)
{
    SetFiniteField(fAmplification, iValue, cdPIItemData);
}

double TPlayablePlaylistItem::GetPadding() const
{
    return LockedRead(fPadding);
}

void TPlayablePlaylistItem::SetPadding(double iValue)
{
    // Padding is reported as cdPIPositionValue, whereas fade length and gain are reported as
    // cdPIItemData.
    SetFiniteField(fPadding, iValue, cdPIPositionValue);
}

double TPlayablePlaylistItem::GetSnapshotPadding() const
{
    return LockedRead(fSnapshotPadding);
}

void TPlayablePlaylistItem::DoCreateSnapshot()
{
    TPlaylistItem::DoCreateSnapshot();
    fSnapshotPadding = fPadding;
}

void TPlayablePlaylistItem::DoDeleteSnapshot()
{
    TPlaylistItem::DoDeleteSnapshot();
    fSnapshotPadding = 0.0;
}

void TPlayablePlaylistItem::DoRevertSnapshot()
{
    TPlaylistItem::DoRevertSnapshot();
    // Padding 2.0 at the snapshot and 3.5 afterwards goes back to 2.0 here.
    fPadding = fSnapshotPadding;
}
