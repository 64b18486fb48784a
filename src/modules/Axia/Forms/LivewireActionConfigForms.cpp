/*
 * Edits the Set GPI action. The port travels through a declared link between the spin box and the
 * action's "Port", while the pin states are converted by hand: DoLoad spreads one string over five
 * combo boxes and DoSave joins them again.
 */
#include "modules/Axia/Forms/LivewireActionConfigForms.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Axia/AxiaRemoteIntf.h"
#include "modules/Axia/LivewireSetGPIAction.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// "x" has to stay at index 0, since DoLoad falls back to that index for a character it doesn't
// find.
const QStringList cPinChoices{QStringLiteral("x"), QStringLiteral("H"), QStringLiteral("L")};

} // namespace

KV_DEFINE_CLASS(TBaseLivewireActionConfigForm, [](TClassInfoBuilder<TBaseLivewireActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ILivewireAction::InterfaceID()));
})

TBaseLivewireActionConfigForm::TBaseLivewireActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseRemoteActionConfigForm(iOwner, iContext, iInstance, RemotesOfKind<IAxiaRemote>())
{
}

TBaseLivewireActionConfigForm::~TBaseLivewireActionConfigForm() = default;

KV_DEFINE_CLASS(TLivewireSetGPIActionConfigForm, [](TClassInfoBuilder<TLivewireSetGPIActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ILivewireSetGPIAction::InterfaceID()));
    // Because of this link, DoLoad and DoSave below handle only the pin states.
    b.Field("fPortEdit", &TLivewireSetGPIActionConfigForm::fPortEdit,
            LinkToAttribute(QStringLiteral("Port"), QString(), 0));
})

TLivewireSetGPIActionConfigForm::TLivewireSetGPIActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseLivewireActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout();
    fPortEdit = new QSpinBox(page);
    fPortEdit->setRange(1, 128);
    form->addRow(Translated("Port:"), fPortEdit);
    auto* pins = new QHBoxLayout();
    // The loop variable is a reference to the pointer, so the new boxes land in fPins itself, pin
    // 1 at index 0.
    for (QComboBox*& pin : fPins) {
        pin = new QComboBox(page);
        pin->addItems(cPinChoices);
        pins->addWidget(pin);
    }
    form->addRow(Translated("New State:"), pins);
    layout->addLayout(form);
    layout->addStretch();
    AddPage(page, Translated("Parameters"));
}

TLivewireSetGPIActionConfigForm::~TLivewireSetGPIActionConfigForm() = default;

void TLivewireSetGPIActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseLivewireActionConfigForm::DoLoad(iObject);
    // Cutting and padding give exactly five characters, so at(pin) below stays in range: "HL"
    // becomes "HLxxx" and "HLHLHL" becomes "HLHLH".
    const QString state = QueryForced<ILivewireSetGPIAction>(iObject)->GetState().left(5).leftJustified(5, u'x');
    for (int pin = 0; pin < 5; ++pin) {
        // The search is case-sensitive: a stored "h" isn't found, gives -1 and is shown as "x",
        // which the next save then stores.
        const int choice = int(cPinChoices.indexOf(QString(state.at(pin))));
        fPins[std::size_t(pin)]->setCurrentIndex(choice < 0 ? 0 : choice);
    }
}

void TLivewireSetGPIActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseLivewireActionConfigForm::DoSave(iObject);
    // Each box has one of the one-character choices selected, so the string has five characters in
    // pin order.
    QString state;
    for (const QComboBox* pin : fPins)
        state += pin->currentText();
    QueryForced<ILivewireSetGPIAction>(iObject)->SetState(state);
}
