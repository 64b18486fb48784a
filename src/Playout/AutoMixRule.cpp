/*
 * Execute filters a pair of items by type and hands a match to DoExecute, which does the mixing.
 * TRampOverlayAutoMixRule first works out how many seconds of item2's intro it may cover, then
 * compares that with item1's length. A longer item1 gets a start-next marker, so that only its
 * tail overlaps; a shorter one gets padding, so that it plays wholly inside the intro. In both
 * cases points in item2's volume envelope lower it under item1. Stored settings are in
 * milliseconds, the calculation in seconds.
 */
#include "Playout/AutoMixRule.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace {

// The shortest duck ramp: a zero fade would put two points on one position.
constexpr double cMinimumRamp = 0.001;

QString TypeCaptions(TPlaylistItemTypes iTypes)
{
    return EnumTable(EnumTypeInfo<TPlaylistItemType>()).CaptionsOf(iTypes.Mask(), {}).join(QStringLiteral(", "));
}

} // namespace

KV_DEFINE_CLASS(TBaseAutoMixRule, [](TClassInfoBuilder<TBaseAutoMixRule>& b) {
    b.Implements<IAutoMixRule>();
    b.Attribute(FactoryClassGUIDAttribute(IAutoMixRule::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("AutoMixRule")));
    b.Field("fItem1Types", &TBaseAutoMixRule::fItem1Types,
            PersistentEnumSetListAttribute(QStringLiteral("Item1Types"), QString()));
    b.Field("fItem2Types", &TBaseAutoMixRule::fItem2Types,
            PersistentEnumSetListAttribute(QStringLiteral("Item2Types"), QString()));
})

KV_DEFINE_CLASS(TBaseOverlayAutoMixRule, [](TClassInfoBuilder<TBaseOverlayAutoMixRule>& b) {
    b.Implements<IOverlayAutoMixRule>();
    // The defaults given here equal the field initialisers in the class; change both together, or
    // a new rule and a stored one without the attribute may differ.
    b.Field("fDuckLevel", &TBaseOverlayAutoMixRule::fDuckLevel,
            PersistentIntegerAttribute(QStringLiteral("DuckLevel"), -6));
    b.Field("fFadeDuration", &TBaseOverlayAutoMixRule::fFadeDuration,
            PersistentIntegerAttribute(QStringLiteral("FadeDuration"), 200));
    b.Field("fMargin", &TBaseOverlayAutoMixRule::fMargin, PersistentIntegerAttribute(QStringLiteral("Margin"), 0));
    b.Field("fCueMargin", &TBaseOverlayAutoMixRule::fCueMargin,
            PersistentIntegerAttribute(QStringLiteral("CueMargin"), 0));
    b.Field("fPlacement", &TBaseOverlayAutoMixRule::fPlacement,
            PersistentEnumAttribute(QStringLiteral("Placement"), QStringLiteral("End")));
})

KV_DEFINE_CLASS(TRampOverlayAutoMixRule, [](TClassInfoBuilder<TRampOverlayAutoMixRule>& b) {
    b.Implements<IRampOverlayAutoMixRule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("RampOverlay")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Ramp Overlay")));
    // Rules stored by older versions under their former name.
    b.Attribute(OtherClassIDAttribute(QStringLiteral("SweeperOverlay")));
})

// ---- TBaseAutoMixRule ----

TPlaylistItemTypes TBaseAutoMixRule::GetItem1Types() const
{
    return LockedRead(fItem1Types);
}

void TBaseAutoMixRule::SetItem1Types(TPlaylistItemTypes iValue)
{
    LockedWrite(fItem1Types, iValue);
}

TPlaylistItemTypes TBaseAutoMixRule::GetItem2Types() const
{
    return LockedRead(fItem2Types);
}

void TBaseAutoMixRule::SetItem2Types(TPlaylistItemTypes iValue)
{
    LockedWrite(fItem2Types, iValue);
}

bool TBaseAutoMixRule::Execute(IPlaylistItem* iItem1, IPlaylistItem* iItem2)
{
    // DoExecute runs inside this lock and so reads the fields directly, not through the getters.
    // The settings stay the same from the first calculation to the last envelope point.
    return RunInRead([&] {
        // The null checks come first because the type checks call the items. An empty type set
        // contains nothing, so a rule without types never applies.
        if (!iItem1 || !iItem2 || !fItem1Types.Contains(iItem1->GetItemType())
            || !fItem2Types.Contains(iItem2->GetItemType()))
            return false;
        return DoExecute(iItem1, iItem2);
    });
}

QString TBaseAutoMixRule::GetDefaultCaption() const
{
    return QStringLiteral("%1 (%2 -> %3)")
        .arg(GetObjectClassDescription(), TypeCaptions(fItem1Types), TypeCaptions(fItem2Types));
}

// ---- TBaseOverlayAutoMixRule ----

qint32 TBaseOverlayAutoMixRule::GetDuckLevel() const
{
    return LockedRead(fDuckLevel);
}

void TBaseOverlayAutoMixRule::SetDuckLevel(qint32 iValue)
{
    LockedWrite(fDuckLevel, iValue);
}

qint32 TBaseOverlayAutoMixRule::GetFadeDuration() const
{
    return LockedRead(fFadeDuration);
}

void TBaseOverlayAutoMixRule::SetFadeDuration(qint32 iValue)
{
    LockedWrite(fFadeDuration, iValue);
}

qint32 TBaseOverlayAutoMixRule::GetMargin() const
{
    return LockedRead(fMargin);
}

void TBaseOverlayAutoMixRule::SetMargin(qint32 iValue)
{
    LockedWrite(fMargin, iValue);
}

qint32 TBaseOverlayAutoMixRule::GetCueMargin() const
{
    return LockedRead(fCueMargin);
}

void TBaseOverlayAutoMixRule::SetCueMargin(qint32 iValue)
{
    LockedWrite(fCueMargin, iValue);
}

TAutoMixPlacement TBaseOverlayAutoMixRule::GetPlacement() const
{
    return LockedRead(fPlacement);
}

void TBaseOverlayAutoMixRule::SetPlacement(TAutoMixPlacement iValue)
{
    LockedWrite(fPlacement, iValue);
}

// ---- TRampOverlayAutoMixRule ----

bool TRampOverlayAutoMixRule::DoExecute(IPlaylistItem* iItem1, IPlaylistItem* iItem2)
{
    if (!iItem1->IsCueable() || !iItem2->IsCueable())
        return false;
    // Measured with the start-next marker the item has now, before the reset below.
    const double duration1 = iItem1->GetEffectivePlaybackDurationEx({ptStartNext});
    const TCuePositions positions2 = iItem2->GetEffectiveCuePositions();
    const double cueIn2 = positions2[ptCueIn];
    // The latest of the three ramp markers counts, measured from cue-in: markers at 5, 8 and 12 s
    // with cue-in at 2 s give a ramp of 10 s. Markers before cue-in give 0 and the rule does not
    // apply.
    const double ramp = std::max(
        std::max({positions2[ptRamp1], positions2[ptRamp2], positions2[ptRamp3]}) - cueIn2, 0.0);
    // A margin of 500 ms leaves 9.5 of those 10 s.
    const double usable = ramp - fMargin / 1000.0;
    if (usable <= 0)
        return false;

    // Every refusal lies above this point, so a pair that returns false is left unchanged. Both
    // snapshots must precede the first change.
    iItem1->CreateSnapshot(false);
    iItem2->CreateSnapshot(false);
    // Clears the earlier marker and padding, so that the playback end read below does not depend
    // on them and only one of the two is set again.
    iItem1->SetCuePosition(ptStartNext, 0);
    iItem1->SetPadding(0);

    const double fade = fFadeDuration / 1000.0;
    const double rampTime = fade > cMinimumRamp ? fade : cMinimumRamp;
    const TRef<IEnvelope> envelope2 = iItem2->GetVolumeEnvelope();
    const double duck = fDuckLevel;
    // With 30 s of item1 and 9.5 s usable, a playback end at 30 s in a file of 32 s stores 30 - 32
    // - 9.5 = -11.5.
    if (duration1 > usable) {
        // Item2 starts `usable` seconds before item1's effective end; the
        // stored position is negative, counted back from item1's end.
        iItem1->SetCuePosition(ptStartNext, iItem1->GetEffectivePlaybackEnd() - iItem1->GetDuration() - usable);
        // The ramp back up must fit into the overlap; otherwise, or without an envelope, the
        // marker still moves but item2 is not ducked.
        if (fDuckLevel != 0 && usable > fade && envelope2) {
            // Item2 is ducked from its very start, since item1 is already playing. With cue-in at
            // 2 s, 9.5 s usable and a 200 ms fade, the level holds until 11.3 s and is back at 0
            // dB at 11.5 s.
            envelope2->AddPoint(0, duck, QString());
            envelope2->AddPoint(cueIn2 + usable - rampTime, duck, QString());
            envelope2->AddPoint(cueIn2 + usable, 0, QString());
        }
        return true;
    }

    // Item1 fits into the ramp: it plays over item2, `offset` seconds after item2 starts.
    const double room = usable - duration1;
    // The extra millisecond keeps the margin above zero, and the cap at room keeps item1 from
    // running past the usable ramp.
    const double margin = std::min(fCueMargin / 1000.0 + 0.001, room);
    double offset = room;
    // For 6 s of item1 in 9.5 s, room is 3.5 s; a cue margin of 500 ms then gives an offset of
    // 0.501 s at the beginning, 2.0005 s in the middle, 3.5 s at the end, or a random value from
    // 0.501 up to 3.5 s.
    switch (fPlacement) {
    case ampBeginning:
        offset = margin;
        break;
    case ampMiddle:
        offset = (margin + room) / 2;
        break;
    case ampRandom:
        offset = margin + QRandomGenerator::global()->generateDouble() * (room - margin);
        break;
    case ampEnd:
        offset = room;
        break;
    }
    // The padding is at least 1 ms, even when item1 fills the whole usable ramp and the offset is
    // 0.
    iItem1->SetPadding(offset >= 0.001 ? offset : 0.001);
    if (fDuckLevel != 0 && envelope2) {
        // Here item2 is heard alone first, so the envelope starts at 0 dB. With cue-in at 2 s,
        // offset 3.5 s, 6 s of item1 and a 200 ms fade, it falls from 5.5 to 5.7 s, holds the duck
        // level until 11.3 s and is back at 11.5 s. The positions count from item2's start, hence
        // cueIn2 in each sum.
        envelope2->AddPoint(0, 0, QString());
        envelope2->AddPoint(cueIn2 + offset, 0, QString());
        envelope2->AddPoint(cueIn2 + offset + rampTime, duck, QString());
        envelope2->AddPoint(cueIn2 + offset + duration1 - rampTime, duck, QString());
        envelope2->AddPoint(cueIn2 + offset + duration1, 0, QString());
    }
    return true;
}
