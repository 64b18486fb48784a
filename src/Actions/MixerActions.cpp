/*
 * Describes the mixer actions to the class registry and carries them out. The base class holds the
 * three numbers that address a line and does all the work at execution; the derived kinds differ
 * only in what MutesLine answers. The properties go through LockedRead and LockedWrite, and
 * DoExecute uses the same getters.
 */
#include "Actions/MixerActions.h"

#include "Actions/MixerDevices.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TBaseMixerAction, [](TClassInfoBuilder<TBaseMixerAction>& b) {
    b.Implements<IBaseMixerAction>();
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Mixer")));
    // A new action has 0 in all three fields, which addresses the first source of the first
    // destination; the destination's own line needs source -1.
    b.Field("fDevice", &TBaseMixerAction::fDevice, PersistentIntegerAttribute(QStringLiteral("Device"), 0));
    b.Field("fDestination", &TBaseMixerAction::fDestination,
            PersistentIntegerAttribute(QStringLiteral("Destination"), 0));
    b.Field("fSource", &TBaseMixerAction::fSource, PersistentIntegerAttribute(QStringLiteral("Source"), 0));
})

KV_DEFINE_CLASS(TMuteMixerAction, [](TClassInfoBuilder<TMuteMixerAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MuteMixer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Mute mixer channel")));
})

KV_DEFINE_CLASS(TUnmuteMixerAction, [](TClassInfoBuilder<TUnmuteMixerAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("UnmuteMixer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Unmute mixer channel")));
})

TBaseMixerAction::TBaseMixerAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TBaseMixerAction::~TBaseMixerAction() = default;

qint32 TBaseMixerAction::GetDevice() const
{
    return LockedRead(fDevice);
}

void TBaseMixerAction::SetDevice(qint32 iValue)
{
    LockedWrite(fDevice, iValue);
}

qint32 TBaseMixerAction::GetDestination() const
{
    return LockedRead(fDestination);
}

void TBaseMixerAction::SetDestination(qint32 iValue)
{
    LockedWrite(fDestination, iValue);
}

qint32 TBaseMixerAction::GetSource() const
{
    return LockedRead(fSource);
}

void TBaseMixerAction::SetSource(qint32 iValue)
{
    LockedWrite(fSource, iValue);
}

void TBaseMixerAction::DoExecute(int /*iDefaultPlaylist*/, double /*iTimeOffset*/)
{
    // The numbers are resolved to a line only now, so a setter accepts values that no mixer has,
    // and the error appears when the action runs.
    MixerDevices().SetMute(GetDevice(), GetDestination(), GetSource(), MutesLine());
}
