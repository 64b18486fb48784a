/*
 * Turns each stored SAS action into one call on a console remote. The base classes hold the
 * persistent settings (source name, level, GPI number) and the conversions to the console's
 * ranges; a leaf adds its class ID and a DoExecute that finds the remote through Remote() and
 * hands it the settings. Setters store what they are given, so ranges are applied or checked at
 * execution. No DoExecute here uses its two parameters, the default playlist and the time offset.
 */
#include "modules/SAS/SASActions.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/SAS/BaseSASRemote.h"
#include "modules/SAS/SASRemoteIntf.h"

#include <algorithm>

namespace {

// Symmetric limits: -128 would fit a qint8 but is never sent.
constexpr int cMinLevel = -127;
constexpr int cMaxLevel = 127;
constexpr int cFadeStep = 40;

// The leaf classes call this; the bases don't and so get no class ID here. Both texts are read as
// Latin-1.
template <class T>
void Describe(TClassInfoBuilder<T>& b, const char* iID, const char* iDescription)
{
    b.Attribute(ClassIDAttribute(QString::fromLatin1(iID)));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("SAS")));
    b.Attribute(ClassDescriptionAttribute(QString::fromLatin1(iDescription)));
}

} // namespace

// ---- bases ----

KV_DEFINE_CLASS(TBaseSASAction, [](TClassInfoBuilder<TBaseSASAction>& b) { b.Implements<ISASAction>(); })

TRef<ISASRemote> TBaseSASAction::Remote() const
{
    // Looked up anew for each call, so an action keeps no reference to a remote between
    // executions.
    return FindRemote<ISASRemote>();
}

KV_DEFINE_CLASS(TBaseSASSourceAction, [](TClassInfoBuilder<TBaseSASSourceAction>& b) {
    b.Implements<ISASSourceAction>();
    b.Field("fSourceName", &TBaseSASSourceAction::fSourceName,
            PersistentStringAttribute(QStringLiteral("SourceName"), QString()));
})

QString TBaseSASSourceAction::GetSourceName() const
{
    return LockedRead(fSourceName);
}

void TBaseSASSourceAction::SetSourceName(const QString& iValue)
{
    LockedWrite(fSourceName, iValue);
}

KV_DEFINE_CLASS(TBaseSASSourceLevelAction, [](TClassInfoBuilder<TBaseSASSourceLevelAction>& b) {
    b.Implements<ISASSourceLevelAction>();
    // The default 0 repeats the initialiser of fLevel in the header; change both together.
    b.Field("fLevel", &TBaseSASSourceLevelAction::fLevel, PersistentIntegerAttribute(QStringLiteral("Level"), 0));
})

qint32 TBaseSASSourceLevelAction::GetLevel() const
{
    return LockedRead(fLevel);
}

void TBaseSASSourceLevelAction::SetLevel(qint32 iValue)
{
    LockedWrite(fLevel, iValue);
}

// Clamped at the time of sending, while GetLevel() still returns the stored number: 200 goes out
// as 127, where a bare cast would give -56.
qint8 TBaseSASSourceLevelAction::WireLevel() const
{
    // A stored level past a byte's range would wrap to the other sign.
    return qint8(std::clamp(LockedRead(fLevel), cMinLevel, cMaxLevel));
}

KV_DEFINE_CLASS(TBaseSASSetGPIAction, [](TClassInfoBuilder<TBaseSASSetGPIAction>& b) {
    b.Implements<ISASSetGPIAction>();
    // Default 1, as in the header: the lowest valid GPI, so a new action passes the range check in
    // SetGPI().
    b.Field("fNumber", &TBaseSASSetGPIAction::fNumber, PersistentIntegerAttribute(QStringLiteral("Number"), 1));
})

qint32 TBaseSASSetGPIAction::GetNumber() const
{
    return LockedRead(fNumber);
}

void TBaseSASSetGPIAction::SetNumber(qint32 iValue)
{
    LockedWrite(fNumber, iValue);
}

void TBaseSASSetGPIAction::SetGPI(quint8 iValue) const
{
    // One read serves both the check and the call, so a change in between can't slip past the
    // check.
    const qint32 number = LockedRead(fNumber);
    // Without this check, 261 would become GPI 5 in the cast below.
    if (number < 1 || number > SAS_MAX_GPI)
        throw EMessage(QStringLiteral("SAS: GPI number out of range (%1), 1 to %2").arg(number).arg(SAS_MAX_GPI));
    Remote()->SetGPI(quint8(number), iValue);
}

// ---- leaves ----

KV_DEFINE_CLASS(TSASSetFaderLevelAction, [](TClassInfoBuilder<TSASSetFaderLevelAction>& b) {
    Describe(b, "SASSetFaderLevel", "Set fader level");
    b.Implements<ISASSetFaderLevelAction>();
    b.Field("fFadeTime", &TSASSetFaderLevelAction::fFadeTime,
            PersistentIntegerAttribute(QStringLiteral("FadeTime"), 0));
})

qint32 TSASSetFaderLevelAction::GetFadeTime() const
{
    return LockedRead(fFadeTime);
}

void TSASSetFaderLevelAction::SetFadeTime(qint32 iValue)
{
    LockedWrite(fFadeTime, iValue);
}

// Integer division drops the remainder: 1000 ms gives 25 steps, 39 ms gives 0, 10200 ms and more
// give 255. A negative time counts as 0.
quint16 TSASSetFaderLevelAction::FadeSteps(qint32 iFadeTime)
{
    return quint16(std::clamp(iFadeTime / cFadeStep, 0, TBaseSASRemote::cMaxFadeSteps));
}

void TSASSetFaderLevelAction::DoExecute(int, double)
{
    Remote()->SetFaderLevel(GetSourceName(), WireLevel(), FadeSteps(GetFadeTime()));
}

KV_DEFINE_CLASS(TSASSetFaderInputGainAction, [](TClassInfoBuilder<TSASSetFaderInputGainAction>& b) {
    Describe(b, "SASSetFaderInputGain", "Set fader input gain");
    b.Implements<ISASSetFaderInputGainAction>();
})

void TSASSetFaderInputGainAction::DoExecute(int, double)
{
    // Input gain shares the level's range and clamping but has no fade.
    Remote()->SetFaderInputGain(GetSourceName(), WireLevel());
}

KV_DEFINE_CLASS(TSASSetPFLOnAction, [](TClassInfoBuilder<TSASSetPFLOnAction>& b) {
    Describe(b, "SASSetPFLOn", "Turn on PFL");
    b.Implements<ISASSetPFLOnAction>();
})

void TSASSetPFLOnAction::DoExecute(int, double)
{
    // PFL is prelisten 1 here; the protocol has separate commands for prelisten 2.
    Remote()->SetPrelisten1On(GetSourceName());
}

KV_DEFINE_CLASS(TSASSetPFLOffAction, [](TClassInfoBuilder<TSASSetPFLOffAction>& b) {
    Describe(b, "SASSetPFLOff", "Turn off PFL");
    b.Implements<ISASSetPFLOffAction>();
})

void TSASSetPFLOffAction::DoExecute(int, double)
{
    Remote()->SetPrelisten1Off(GetSourceName());
}

KV_DEFINE_CLASS(TSASSetFaderStartOnAction, [](TClassInfoBuilder<TSASSetFaderStartOnAction>& b) {
    Describe(b, "SASSetFaderStartOn", "Turn on fader start button light");
    b.Implements<ISASSetFaderStartOnAction>();
})

void TSASSetFaderStartOnAction::DoExecute(int, double)
{
    // The light's state goes as a number, 1 for on; TSASSetFaderStartOffAction passes 0.
    Remote()->SetFaderStart(GetSourceName(), 1);
}

KV_DEFINE_CLASS(TSASSetFaderStartOffAction, [](TClassInfoBuilder<TSASSetFaderStartOffAction>& b) {
    Describe(b, "SASSetFaderStartOff", "Turn off fader start button light");
    b.Implements<ISASSetFaderStartOffAction>();
})

void TSASSetFaderStartOffAction::DoExecute(int, double)
{
    Remote()->SetFaderStart(GetSourceName(), 0);
}

KV_DEFINE_CLASS(TSASSetGPIOnAction, [](TClassInfoBuilder<TSASSetGPIOnAction>& b) {
    Describe(b, "SASSetGPIOn", "Turn on GPI");
    b.Implements<ISASSetGPIOnAction>();
})

void TSASSetGPIOnAction::DoExecute(int, double)
{
    SetGPI(1);
}

KV_DEFINE_CLASS(TSASSetGPIOffAction, [](TClassInfoBuilder<TSASSetGPIOffAction>& b) {
    Describe(b, "SASSetGPIOff", "Turn off GPI");
    b.Implements<ISASSetGPIOffAction>();
})

void TSASSetGPIOffAction::DoExecute(int, double)
{
    SetGPI(0);
}
