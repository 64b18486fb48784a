/*
 * Keeps a port and a pin pattern as persistent fields and, when executed, sends them as one line
 * to the Axia remote the action refers to. SetState stores the text as it is given; PinStates
 * brings it into the form of the line only on sending.
 */
#include "modules/Axia/LivewireSetGPIAction.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TBaseLivewireAction, [](TClassInfoBuilder<TBaseLivewireAction>& b) {
    b.Implements<ILivewireAction>();
})

TBaseLivewireAction::TBaseLivewireAction(IInstanceData* iInstance)
    : TBaseRemoteAction(iInstance)
{
}

TBaseLivewireAction::~TBaseLivewireAction() = default;

TRef<IAxiaRemote> TBaseLivewireAction::FindAxiaRemote() const
{
    return FindRemote<IAxiaRemote>();
}

KV_DEFINE_CLASS(TLivewireSetGPIAction, [](TClassInfoBuilder<TLivewireSetGPIAction>& b) {
    b.Implements<ILivewireSetGPIAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("LivewireSetGPI")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Livewire")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Set GPI")));
    // The defaults given here and for the state equal the member initialisers in the header;
    // change them together.
    b.Field("fPort", &TLivewireSetGPIAction::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 1));
    b.Field("fState", &TLivewireSetGPIAction::fState,
            PersistentStringAttribute(QStringLiteral("State"), QStringLiteral("xxxxx")));
})

TLivewireSetGPIAction::TLivewireSetGPIAction(IInstanceData* iInstance)
    : TBaseLivewireAction(iInstance)
{
}

TLivewireSetGPIAction::~TLivewireSetGPIAction() = default;

qint32 TLivewireSetGPIAction::GetPort() const
{
    return LockedRead(fPort);
}

void TLivewireSetGPIAction::SetPort(qint32 iValue)
{
    LockedWrite(fPort, iValue);
}

QString TLivewireSetGPIAction::GetState() const
{
    return LockedRead(fState);
}

void TLivewireSetGPIAction::SetState(const QString& iValue)
{
    LockedWrite(fState, iValue);
}

QString TLivewireSetGPIAction::GetCaption() const
{
    // One read section covers the base caption, port and state, so the text doesn't mix values
    // from before and after a change.
    return RunInRead(
        [&] { return QStringLiteral("%1 %2 %3").arg(TBaseLivewireAction::GetCaption()).arg(fPort).arg(fState); });
}

// "Hl", for example, is padded to "Hlxxx" and then becomes "Hxxxx", because a lower-case letter
// counts as unchanged.
QString TLivewireSetGPIAction::PinStates(const QString& iState)
{
    QString pins = iState.left(AXIA_MAX_PIN).leftJustified(AXIA_MAX_PIN, u'x');
    for (QChar& pin : pins)
        if (pin != u'H' && pin != u'L')
            pin = u'x';
    return pins;
}

void TLivewireSetGPIAction::DoExecute(int, double)
{
    // Raises when there is no such remote, so the result is used without a null test. Port 3 with
    // state "HL" sends "GPI 3 HLxxx".
    const TRef<IAxiaRemote> remote = FindAxiaRemote();
    remote->WriteLine(QStringLiteral("GPI %1 %2").arg(fPort).arg(PinStates(fState)));
}
