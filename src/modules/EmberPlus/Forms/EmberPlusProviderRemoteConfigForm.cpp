/*
 * Adds one check box to the inherited TCP server form. The class definition ties the form to
 * objects that support IEmberPlusProviderRemote and binds the box to their ReadOnly attribute,
 * while the constructor builds the box below whatever the base form has already put on the
 * connection tab.
 */
#include "modules/EmberPlus/Forms/EmberPlusProviderRemoteConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/EmberPlus/EmberPlusProviderRemote.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TEmberPlusProviderRemoteConfigForm, [](TClassInfoBuilder<TEmberPlusProviderRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IEmberPlusProviderRemote::InterfaceID()));
    b.Field("fReadOnlyCheck", &TEmberPlusProviderRemoteConfigForm::fReadOnlyCheck,
            LinkToAttribute(QStringLiteral("ReadOnly"), QString(), 0));
})

TEmberPlusProviderRemoteConfigForm::TEmberPlusProviderRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseTCPServerRemoteConfigForm(iOwner, iContext, iInstance)
{
    // The static cast checks nothing, so the base constructor must already have given the tab a
    // QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(ConnectionTab()->layout());
    auto* settings = new QGroupBox(QCoreApplication::translate("Kestrova", "Settings"), ConnectionTab());
    fReadOnlyCheck = new QCheckBox(QCoreApplication::translate("Kestrova", "Read-only access"), settings);
    (new QVBoxLayout(settings))->addWidget(fReadOnlyCheck);
    layout->addWidget(settings);
    layout->addStretch();
}

TEmberPlusProviderRemoteConfigForm::~TEmberPlusProviderRemoteConfigForm() = default;
