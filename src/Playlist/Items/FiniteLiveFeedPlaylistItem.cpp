/*
 * Describes a live input that plays for a set time: the record device to use, its delay, fade-in
 * and silence detection, and the duration inherited from the cueable item. The class registration
 * ties the four own fields to their stored names, while the getters and setters go through the
 * item's lock one field at a time. BuildSource copies the settings and the duration in a single
 * read and hands the copies to BuildLiveFeedItemSource.
 */
#include "Playlist/Items/FiniteLiveFeedPlaylistItem.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/StreamItemSources.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TFiniteLiveFeedPlaylistItem, [](TClassInfoBuilder<TFiniteLiveFeedPlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, ILiveFeedPlaylistItem, IFiniteLiveFeedPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("LiveFeed")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Live Feed")));
    // The 1 here and the initialiser of fRecordDeviceIndex in the header state the same default,
    // so change them together.
    b.Field("fRecordDeviceIndex", &TFiniteLiveFeedPlaylistItem::fRecordDeviceIndex,
            PersistentIntegerAttribute(QStringLiteral("RecordDeviceIndex"), 1, false));
    // Stored as RecordDelay, which differs from the member's name; saved items carry the quoted
    // name, so a renamed member must keep it.
    b.Field("fDelay", &TFiniteLiveFeedPlaylistItem::fDelay, PersistentTimeValueAttribute(QStringLiteral("RecordDelay"), 0.0, false));
    b.Field("fFadeIn", &TFiniteLiveFeedPlaylistItem::fFadeIn, PersistentIntegerAttribute(QStringLiteral("FadeIn"), 0, false));
    b.Field("fSilenceDetection", &TFiniteLiveFeedPlaylistItem::fSilenceDetection,
            PersistentIntegerAttribute(QStringLiteral("SilenceDetection"), 0, false));
})

qint32 TFiniteLiveFeedPlaylistItem::GetRecordDeviceIndex() const
{
    return LockedRead(fRecordDeviceIndex);
}

void TFiniteLiveFeedPlaylistItem::SetRecordDeviceIndex(qint32 iValue)
{
    LockedWrite(fRecordDeviceIndex, iValue);
}

double TFiniteLiveFeedPlaylistItem::GetDelay() const
{
    return LockedRead(fDelay);
}

void TFiniteLiveFeedPlaylistItem::SetDelay(double iValue)
{
    LockedWrite(fDelay, iValue);
}

qint32 TFiniteLiveFeedPlaylistItem::GetFadeIn() const
{
    return LockedRead(fFadeIn);
}

void TFiniteLiveFeedPlaylistItem::SetFadeIn(qint32 iValue)
{
    LockedWrite(fFadeIn, iValue);
}

qint32 TFiniteLiveFeedPlaylistItem::GetSilenceDetection() const
{
    return LockedRead(fSilenceDetection);
}

void TFiniteLiveFeedPlaylistItem::SetSilenceDetection(qint32 iValue)
{
    LockedWrite(fSilenceDetection, iValue);
}

TPlaylistItemCapabilities TFiniteLiveFeedPlaylistItem::GetCapabilities() const
{
    TPlaylistItemCapabilities result = TCueablePlaylistItem::GetCapabilities();
    result.Include(picEditDuration);
    return result;
}

TRef<IStrings> TFiniteLiveFeedPlaylistItem::DoConsistencyCheck() const
{
    // The base class's findings are kept, and the duration check only adds to them.
    TRef<IStrings> result = TCueablePlaylistItem::DoConsistencyCheck();
    if (fDuration == 0)
        result->Add(QCoreApplication::translate("Kestrova", "Duration should be greater than 0 seconds."));
    return result;
}

TRef<IAudioSource> TFiniteLiveFeedPlaylistItem::BuildSource(TAudioPurpose)
{
    // One read, so a setter on another thread cannot mix old and new values.
    TLiveFeedSourceSettings settings;
    double duration = -1.0;
    RunInRead([&] {
        // The values must follow the member order of TLiveFeedSourceSettings: fade-in and silence
        // detection are both qint32, so swapping them would still compile.
        settings = {fRecordDeviceIndex, fDelay, fFadeIn, fSilenceDetection};
        duration = fDuration;
    });
    return BuildLiveFeedItemSource(Instance(), this, settings, duration);
}
