/*
 * Turns a bare duration into something playable: BuildSource makes a silence data object of that
 * length and has the instance's factory wrap it in an audio source. The other overrides call
 * TCueablePlaylistItem first and then add to its result.
 */
#include "Playlist/Items/SilencePlaylistItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/SilenceFileData.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TSilencePlaylistItem, [](TClassInfoBuilder<TSilencePlaylistItem>& b) {
    b.Implements<IDBAddablePlaylistItem, IAddablePlaylistItem, ISilencePlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Silence")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Silence")));
})

void TSilencePlaylistItem::SetDefaults()
{
    TCueablePlaylistItem::SetDefaults();
    fItemType = pitSilence;
}

TPlaylistItemCapabilities TSilencePlaylistItem::GetCapabilities() const
{
    TPlaylistItemCapabilities result = TCueablePlaylistItem::GetCapabilities();
    result.Include(picEditDuration);
    return result;
}

TRef<IStrings> TSilencePlaylistItem::DoConsistencyCheck() const
{
    TRef<IStrings> result = TCueablePlaylistItem::DoConsistencyCheck();
    // Joins whatever the base check reported. Exactly 0 is the one value tested here.
    if (fDuration == 0)
        result->Add(QCoreApplication::translate("Kestrova", "Duration should be greater than 0 seconds."));
    return result;
}

TRef<IAudioSource> TSilencePlaylistItem::BuildSource(TAudioPurpose)
{
    // The length is read at this call and the purpose is ignored, so each purpose gets the same
    // kind of source.
    const TRef<TSilenceFileData> data = MakeInstanceObject<TSilenceFileData>(Instance(), GetDuration());
    return Instance()->GetFactory()->CreateFileDataAudioSource(this, data.Get());
}
