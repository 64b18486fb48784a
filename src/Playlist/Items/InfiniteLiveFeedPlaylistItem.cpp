/*
 * Describes a live input without a planned end, so it derives from the playable item and not from
 * the cueable one. Its four settings are stored under the same names and defaults as those of the
 * finite live feed. BuildSource copies them in one read and calls the same
 * BuildLiveFeedItemSource, with a duration of -1.0 in place of a real length.
 */
#include "Playlist/Items/InfiniteLiveFeedPlaylistItem.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/StreamItemSources.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TInfiniteLiveFeedPlaylistItem, [](TClassInfoBuilder<TInfiniteLiveFeedPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, ILiveFeedPlaylistItem, IInfiniteLiveFeedPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("InfiniteLiveFeed")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Live Feed (infinite)")));
    // The names and defaults match the finite live feed's registration and this class's header
    // initialisers; a default changed in one place has to be changed in the others.
    b.Field("fRecordDeviceIndex", &TInfiniteLiveFeedPlaylistItem::fRecordDeviceIndex,
            PersistentIntegerAttribute(QStringLiteral("RecordDeviceIndex"), 1, false));
    b.Field("fDelay", &TInfiniteLiveFeedPlaylistItem::fDelay, PersistentTimeValueAttribute(QStringLiteral("RecordDelay"), 0.0, false));
    b.Field("fFadeIn", &TInfiniteLiveFeedPlaylistItem::fFadeIn, PersistentIntegerAttribute(QStringLiteral("FadeIn"), 0, false));
    b.Field("fSilenceDetection", &TInfiniteLiveFeedPlaylistItem::fSilenceDetection,
            PersistentIntegerAttribute(QStringLiteral("SilenceDetection"), 0, false));
})

qint32 TInfiniteLiveFeedPlaylistItem::GetRecordDeviceIndex() const
{
    return LockedRead(fRecordDeviceIndex);
}

void TInfiniteLiveFeedPlaylistItem::SetRecordDeviceIndex(qint32 iValue)
{
    LockedWrite(fRecordDeviceIndex, iValue);
}

double TInfiniteLiveFeedPlaylistItem::GetDelay() const
{
    return LockedRead(fDelay);
}

void TInfiniteLiveFeedPlaylistItem::SetDelay(double iValue)
{
    LockedWrite(fDelay, iValue);
}

qint32 TInfiniteLiveFeedPlaylistItem::GetFadeIn() const
{
    return LockedRead(fFadeIn);
}

void TInfiniteLiveFeedPlaylistItem::SetFadeIn(qint32 iValue)
{
    LockedWrite(fFadeIn, iValue);
}

qint32 TInfiniteLiveFeedPlaylistItem::GetSilenceDetection() const
{
    return LockedRead(fSilenceDetection);
}

void TInfiniteLiveFeedPlaylistItem::SetSilenceDetection(qint32 iValue)
{
    LockedWrite(fSilenceDetection, iValue);
}

TRef<IAudioSource> TInfiniteLiveFeedPlaylistItem::BuildSource(TAudioPurpose)
{
    // One read, so a setter on another thread cannot mix old and new values.
    TLiveFeedSourceSettings settings;
    // Stays -1.0 up to the call below, because this item has no duration to read; the finite feed
    // overwrites the same start value with its own.
    double duration = -1.0;
    RunInRead([&] {
        // Filled by position, so the order here has to stay that of the struct's members.
        settings = {fRecordDeviceIndex, fDelay, fFadeIn, fSilenceDetection};
    });
    return BuildLiveFeedItemSource(Instance(), this, settings, duration);
}
