#include "Remotes/Forms/RESTActionConfigForms.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Forms/RESTServerControls.h"
#include "Remotes/REST/RESTActions.h"

#include <QCoreApplication>
#include <QGroupBox>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

LinkToAttribute Link(const char* iField)
{
    return LinkToAttribute(QString::fromLatin1(iField), QString(), 0);
}

} // namespace

// ---- TBaseRESTActionConfigForm ----

KV_DEFINE_CLASS(TBaseRESTActionConfigForm, [](TClassInfoBuilder<TBaseRESTActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRESTAction::InterfaceID()));
    b.Field("fHostEdit", &TBaseRESTActionConfigForm::fHostEdit, Link("Host"));
    b.Field("fPortEdit", &TBaseRESTActionConfigForm::fPortEdit, Link("Port"));
    b.Field("fUseSSLCheck", &TBaseRESTActionConfigForm::fUseSSLCheck, Link("UseSSL"));
    b.Field("fPathEdit", &TBaseRESTActionConfigForm::fPathEdit, Link("Path"));
    b.Field("fUserEdit", &TBaseRESTActionConfigForm::fUserEdit, Link("User"));
    b.Field("fPasswordEdit", &TBaseRESTActionConfigForm::fPasswordEdit, Link("Password"));
    b.Field("fTokenEdit", &TBaseRESTActionConfigForm::fTokenEdit, Link("Token"));
})

TBaseRESTActionConfigForm::TBaseRESTActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    fGeneralPage = new QWidget(Tabs());
    fGeneralLayout = new QVBoxLayout(fGeneralPage);
    const TRESTServerControls controls = TRESTServerControls::Build(fGeneralPage, fGeneralLayout, this, iInstance);
    fHostEdit = controls.HostEdit;
    fPortEdit = controls.PortEdit;
    fUseSSLCheck = controls.UseSSLCheck;
    fPathEdit = controls.PathEdit;
    fUserEdit = controls.UserEdit;
    fPasswordEdit = controls.PasswordEdit;
    fTokenEdit = controls.TokenEdit;
    fSignInButton = controls.SignInButton;
    AddPage(fGeneralPage, Translated("General"));
}

TBaseRESTActionConfigForm::~TBaseRESTActionConfigForm() = default;

QString TBaseRESTActionConfigForm::TokenURL() const
{
    return TRESTServerControls::TokenURL(fHostEdit->text(), fPortEdit->text(), fUseSSLCheck->isChecked(),
                                         fPathEdit->text());
}

// ---- TRESTExecuteCommandActionConfigForm ----

KV_DEFINE_CLASS(TRESTExecuteCommandActionConfigForm, [](TClassInfoBuilder<TRESTExecuteCommandActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRESTExecuteCommandAction::InterfaceID()));
    b.Field("fCommandCombo", &TRESTExecuteCommandActionConfigForm::fCommandCombo, Link("Command"));
})

TRESTExecuteCommandActionConfigForm::TRESTExecuteCommandActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseRESTActionConfigForm(iOwner, iContext, iInstance)
{
    auto* group = new QGroupBox(Translated("Command"), GeneralPage());
    auto* layout = new QVBoxLayout(group);
    fCommandCombo = new QComboBox(group);
    fCommandCombo->setEditable(true);
    fCommandCombo->setMaxVisibleItems(20);
    if (iInstance) {
        if (const TRef<IStrings> commands = iInstance->GetCommandList())
            fCommandCombo->addItems(commands->ToStringArray());
    }
    layout->addWidget(fCommandCombo);
    GeneralLayout()->addWidget(group);
    GeneralLayout()->addStretch();
}

TRESTExecuteCommandActionConfigForm::~TRESTExecuteCommandActionConfigForm() = default;
