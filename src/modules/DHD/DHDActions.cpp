/*
 * Carries out the remote actions that switch PFL, faders and logics on a DHD remote. The class
 * registrations tie stored setting names to fields; loading fills those fields, and the getters
 * and setters reach them through LockedRead and LockedWrite. On execution an action reads its
 * fields and makes one call on the remote that Remote() returns. The PFL and fader actions share a
 * base that folds a fixed fader and a fader channel into one 16-bit address, while the logic
 * action passes its own address and "all PFL off" needs none.
 */
#include "modules/DHD/DHDActions.h"

#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "modules/DHD/DHDRemoteIntf.h"

namespace {

const QString cChannelKey = QStringLiteral("Channel");
// 0x1000 is 4096, the offset that keeps fader channels apart from fixed faders in the same 16-bit
// address.
constexpr int cFaderChannelBase = 0x1000;

template <class T>
void Describe(TClassInfoBuilder<T>& b, const char* iID, const char* iOlderID, const char* iDescription)
{
    b.Attribute(ClassIDAttribute(QString::fromLatin1(iID)));
    b.Attribute(OtherClassIDAttribute(QString::fromLatin1(iOlderID)));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("DHD")));
    b.Attribute(ClassDescriptionAttribute(QString::fromLatin1(iDescription)));
}

} // namespace

// ---- bases ----

KV_DEFINE_CLASS(TBaseDHDAction, [](TClassInfoBuilder<TBaseDHDAction>& b) { b.Implements<IDHDAction>(); })

TRef<IDHDRemote> TBaseDHDAction::Remote() const
{
    return FindRemote<IDHDRemote>();
}

KV_DEFINE_CLASS(TBaseDHDChannelValueAction, [](TClassInfoBuilder<TBaseDHDChannelValueAction>& b) {
    b.Implements<IDHDChannelValueAction>();
    b.Field("fFader", &TBaseDHDChannelValueAction::fFader, PersistentIntegerAttribute(QStringLiteral("Fader"), 0));
    b.Field("fFaderChannel", &TBaseDHDChannelValueAction::fFaderChannel,
            PersistentIntegerAttribute(QStringLiteral("FaderChannel"), 0));
    b.Field("fValue", &TBaseDHDChannelValueAction::fValue, PersistentOnOffAttribute(QStringLiteral("Value"), false));
})

bool TBaseDHDChannelValueAction::GetValue() const
{
    return LockedRead(fValue);
}

void TBaseDHDChannelValueAction::SetValue(bool iValue)
{
    LockedWrite(fValue, iValue);
}

// A fader of 0 or below counts as not set and lets the fader channel decide. Fader 3 gives 2,
// whatever the channel is; fader 0 with channel 18 gives 18 + 4096 = 4114 (0x1012). The cast keeps
// the low 16 bits.
quint16 TBaseDHDChannelValueAction::ChannelWord(qint32 iFader, qint32 iFaderChannel)
{
    if (iFader > 0)
        return quint16(iFader - 1);
    return quint16(iFaderChannel + cFaderChannelBase);
}

quint16 TBaseDHDChannelValueAction::ChannelWord() const
{
    // Both fields are read inside one RunInRead call, because the address depends on the pair; two
    // separate locked reads could combine an old fader with a new channel.
    return RunInRead([&] { return ChannelWord(fFader, fFaderChannel); });
}

void TBaseDHDChannelValueAction::LoadFieldsFromXML(ISXMLNode* iNode)
{
    // The base loads first, so that a "Channel" node found below replaces the fader it has set.
    // With several such nodes the last readable one wins.
    TBaseDHDAction::LoadFieldsFromXML(iNode);
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        if (child->GetNodeName() != cChannelKey || !child->IsTextElement())
            continue;
        bool ok = false;
        const qint32 fader = child->GetNodeText().trimmed().toInt(&ok);
        // Text that is no integer leaves the fader as the base loaded it.
        if (ok)
            fFader = fader;
    }
}

void TBaseDHDChannelValueAction::LoadFields(const IPersistentObject* iObject)
{
    TBaseDHDAction::LoadFields(iObject);
    // The current fader is the fallback, so an unreadable "Channel" need not reset what the base
    // has just loaded.
    if (iObject && iObject->HasName(cChannelKey))
        fFader = qint32(iObject->FindInteger(cChannelKey, fFader));
}

// ---- leaves ----

KV_DEFINE_CLASS(TDHDSetPFLAction, [](TClassInfoBuilder<TDHDSetPFLAction>& b) {
    Describe(b, "DHDSetPFL", "RM4200DSetPFL", "Set PFL");
    b.Implements<IDHDSetPFLAction>();
    b.Field("fAutoMute", &TDHDSetPFLAction::fAutoMute, PersistentBooleanAttribute(QStringLiteral("AutoMute"), false));
})

bool TDHDSetPFLAction::GetAutoMute() const
{
    return LockedRead(fAutoMute);
}

void TDHDSetPFLAction::SetAutoMute(bool iValue)
{
    LockedWrite(fAutoMute, iValue);
}

void TDHDSetPFLAction::DoExecute(int, double)
{
    // The playlist and time offset play no part. The address, value and auto-mute flag are read
    // one after another, not as one snapshot.
    Remote()->SetPFL(ChannelWord(), GetValue(), GetAutoMute());
}

KV_DEFINE_CLASS(TDHDSetFaderOnAction, [](TClassInfoBuilder<TDHDSetFaderOnAction>& b) {
    Describe(b, "DHDSetFaderOn", "RM4200DSetFaderOn", "Set Fader On/Off");
    b.Implements<IDHDSetFaderOnAction>();
})

void TDHDSetFaderOnAction::DoExecute(int, double)
{
    Remote()->SetFaderOn(ChannelWord(), GetValue());
}

KV_DEFINE_CLASS(TDHDSetAllPFLOffAction, [](TClassInfoBuilder<TDHDSetAllPFLOffAction>& b) {
    Describe(b, "DHDSetAllPFLOff", "RM4200DSetAllPFLOff", "Set all PFL off");
    b.Implements<IDHDSetAllPFLOffAction>();
})

void TDHDSetAllPFLOffAction::DoExecute(int, double)
{
    Remote()->SetAllPFLOff();
}

KV_DEFINE_CLASS(TDHDSetLogicAction, [](TClassInfoBuilder<TDHDSetLogicAction>& b) {
    Describe(b, "DHDSetLogic", "RM4200DSetLogic", "Set Logic");
    b.Implements<IDHDSetLogicAction>();
    b.Field("fAddress", &TDHDSetLogicAction::fAddress, PersistentIntegerAttribute(QStringLiteral("Address"), 0));
    b.Field("fValue", &TDHDSetLogicAction::fValue, PersistentOnOffAttribute(QStringLiteral("Value"), false));
})

qint32 TDHDSetLogicAction::GetAddress() const
{
    return LockedRead(fAddress);
}

void TDHDSetLogicAction::SetAddress(qint32 iValue)
{
    LockedWrite(fAddress, iValue);
}

bool TDHDSetLogicAction::GetValue() const
{
    return LockedRead(fValue);
}

void TDHDSetLogicAction::SetValue(bool iValue)
{
    LockedWrite(fValue, iValue);
}

void TDHDSetLogicAction::DoExecute(int, double)
{
    // The address is stored with 32 bits, but the cast passes on only the low 16.
    Remote()->SetLogic(quint16(GetAddress()), GetValue());
}
