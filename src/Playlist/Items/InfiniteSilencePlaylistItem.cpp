/*
 * Provides an item of endless silence and the source that plays it. The source produces no end of
 * its own here: a fade-out posts a delayed message, and DoProcessMessage calls EndOfFade when that
 * message still carries the current fade identifier.
 */
#include "Playlist/Items/InfiniteSilencePlaylistItem.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/KestrovaAttributes.h"

#include <QRandomGenerator>

#include <cmath>

KV_DEFINE_CLASS(TInfiniteSilencePlaylistItem, [](TClassInfoBuilder<TInfiniteSilencePlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, IInfiniteSilencePlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("InfiniteSilence")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Silence (infinite)")));
})

void TInfiniteSilencePlaylistItem::SetDefaults()
{
    TPlayablePlaylistItem::SetDefaults();
    fItemType = pitSilence;
}

TRef<IAudioSource> TInfiniteSilencePlaylistItem::BuildSource(TAudioPurpose)
{
    return MakeInstanceObject<TInfiniteSilenceAudioSource>(Instance(), TRef<IPlaylistItem>(this));
}

KV_DEFINE_CLASS(TInfiniteSilenceAudioSource, [](TClassInfoBuilder<TInfiniteSilenceAudioSource>&) {})

void TInfiniteSilenceAudioSource::DoStart()
{
    TBaseAudioSource::DoStart();
    // Drawn identifiers run from 0 to 2147483646, so a message left over from an earlier play
    // cannot match -1.
    fFadeID = -1;
}

void TInfiniteSilenceAudioSource::DoFadeOut(double iDuration)
{
    TBaseAudioSource::DoFadeOut(iDuration);
    fFadeID = static_cast<qint32>(QRandomGenerator::global()->bounded(2147483647));
    // Milliseconds, capped so the cast to qint32 fits: 2.5 s gives 2500, a negative length 0, and
    // the largest, 2147483 s, gives 2147483000.
    const double delay = std::trunc(qBound(0.0, iDuration, 2147483.0) * 1000.0);
    PostMessageDelayedEx(GetMessageHandle(), static_cast<qint32>(delay), MSG_BASS_ENDOFFADE, {QVariant(fFadeID)},
                         nullptr);
}

void TInfiniteSilenceAudioSource::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseAudioSource::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_BASS_ENDOFFADE && Playing() && iMessage.Data.value(0).toInt() == fFadeID)
        EndOfFade();
}
