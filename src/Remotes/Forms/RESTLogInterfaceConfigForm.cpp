#include "Remotes/Forms/RESTLogInterfaceConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Forms/RESTServerControls.h"
#include "Remotes/REST/RESTLogInterface.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TRESTLogInterfaceConfigForm, [](TClassInfoBuilder<TRESTLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IRESTLogInterface::InterfaceID()));
    b.Field("fHostEdit", &TRESTLogInterfaceConfigForm::fHostEdit, LinkToAttribute(QStringLiteral("Host"), QString(), 0));
    b.Field("fPortEdit", &TRESTLogInterfaceConfigForm::fPortEdit, LinkToAttribute(QStringLiteral("Port"), QString(), 0));
    b.Field("fUseSSLCheck", &TRESTLogInterfaceConfigForm::fUseSSLCheck,
            LinkToAttribute(QStringLiteral("UseSSL"), QString(), 0));
    b.Field("fPathEdit", &TRESTLogInterfaceConfigForm::fPathEdit, LinkToAttribute(QStringLiteral("Path"), QString(), 0));
    b.Field("fUserEdit", &TRESTLogInterfaceConfigForm::fUserEdit, LinkToAttribute(QStringLiteral("User"), QString(), 0));
    b.Field("fPasswordEdit", &TRESTLogInterfaceConfigForm::fPasswordEdit,
            LinkToAttribute(QStringLiteral("Password"), QString(), 0));
    b.Field("fTokenEdit", &TRESTLogInterfaceConfigForm::fTokenEdit, LinkToAttribute(QStringLiteral("Token"), QString(), 0));
})

TRESTLogInterfaceConfigForm::TRESTLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseLogInterfaceConfigForm(iOwner, iContext, iInstance)
{
    auto* general = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(general);
    const TRESTServerControls controls = TRESTServerControls::Build(general, layout, this, iInstance);
    fHostEdit = controls.HostEdit;
    fPortEdit = controls.PortEdit;
    fUseSSLCheck = controls.UseSSLCheck;
    fPathEdit = controls.PathEdit;
    fUserEdit = controls.UserEdit;
    fPasswordEdit = controls.PasswordEdit;
    fTokenEdit = controls.TokenEdit;
    fSignInButton = controls.SignInButton;
    layout->addStretch();

    Tabs()->insertTab(0, general, Translated("General"));
    Tabs()->setCurrentIndex(0);
}

TRESTLogInterfaceConfigForm::~TRESTLogInterfaceConfigForm() = default;

QString TRESTLogInterfaceConfigForm::TokenURL(const QString& iHost, const QString& iPort, bool iUseSSL,
                                              const QString& iPath)
{
    return TRESTServerControls::TokenURL(iHost, iPort, iUseSSL, iPath);
}
