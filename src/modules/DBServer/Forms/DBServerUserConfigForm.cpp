/*
 * Shows a database user on two tabs and moves values between the fields and the user object. The
 * constructor creates the widgets once; DoLoad fills them and builds the embedded permissions
 * form, and DoSave writes the values back. Both query the object for IDBServerUser, and the
 * password travels only from the form to the user.
 */
#include "modules/DBServer/Forms/DBServerUserConfigForm.h"

#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/GUI/Forms/DBPermissionsConfigForm.h"
#include "modules/DBServer/DBServerUser.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QVBoxLayout>

// The attribute names the interface that DoLoad and DoSave demand of their object.
KV_DEFINE_CLASS(TDBServerUserConfigForm, [](TClassInfoBuilder<TDBServerUserConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBServerUser::InterfaceID()));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

TDBServerUserConfigForm::TDBServerUserConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Configure Database User"));
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main);
    fPages = new QTabWidget(main);
    layout->addWidget(fPages);

    auto* general = new QWidget(fPages);
    auto* generalLayout = new QVBoxLayout(general);
    auto* authentication = new QGroupBox(Tr("Authentication"), general);
    auto* fields = new QFormLayout(authentication);
    edLogin = new QLineEdit(authentication);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    fields->addRow(Tr("Username:"), edLogin);
    auto* passwordRow = new QHBoxLayout;
    edPassword = new QLineEdit(authentication);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    btnPasswordGenerate = new QPushButton(Tr("Generate random"), authentication);
    btnPasswordGenerate->setObjectName(QStringLiteral("btnPasswordGenerate"));
    passwordRow->addWidget(edPassword, 1);
    passwordRow->addWidget(btnPasswordGenerate);
    fields->addRow(Tr("New Password:"), passwordRow);
    generalLayout->addWidget(authentication);
    auto* description = new QGroupBox(Tr("Description"), general);
    edDescription = new QLineEdit(description);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    (new QVBoxLayout(description))->addWidget(edDescription);
    generalLayout->addWidget(description);
    generalLayout->addStretch();
    fPages->addTab(general, Tr("General"));

    // The page gets its layout now and its content later: DoLoad adds the permissions form to this
    // layout, so it must exist before the first load.
    fPermissionsPage = new QWidget(fPages);
    new QVBoxLayout(fPermissionsPage);
    fPages->addTab(fPermissionsPage, Tr("Permissions"));

    connect(btnPasswordGenerate, &QPushButton::clicked, this,
            [this] { edPassword->setText(GenerateRandomPassword()); });
}

// Members go before the base widget deletes its children, so the unique_ptr deletes the
// permissions form first and Qt takes it off its parent page; it is not deleted twice.
TDBServerUserConfigForm::~TDBServerUserConfigForm() = default;

// bounded() excludes its upper limit, so the text has eight digits without padding.
QString TDBServerUserConfigForm::GenerateRandomPassword()
{
    // The system's source: a generator seeded from the clock could be replayed.
    return QString::number(QRandomGenerator::system()->bounded(10000000, 100000000));
}

void TDBServerUserConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IDBServerUser> user = QueryForced<IDBServerUser>(iObject);
    // The form of an earlier load goes first, so the page never holds two.
    fPermissionsForm.reset();
    // The registry chooses forms by the class of program objects; the
    // permissions are a plain value object, so their form is made here.
    fPermissionsForm = std::make_unique<TDBPermissionsConfigForm>(fPermissionsPage, Context(), Instance());
    fPermissionsForm->Load(user->GetPermissions().Get());
    fPermissionsForm->SetEmbedded(true);
    fPermissionsPage->layout()->addWidget(fPermissionsForm.get());
    fPermissionsForm->show();
    edLogin->setText(user->GetLogin());
    // Removes what was typed or generated before this load; DoSave would otherwise set it as the
    // password of the user now shown.
    edPassword->clear();
    edDescription->setText(user->GetDescription());
}

void TDBServerUserConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IDBServerUser> user = QueryForced<IDBServerUser>(iObject);
    // Without an earlier load there is no permissions form, and the permissions stay as they are.
    if (fPermissionsForm)
        fPermissionsForm->Save(user->GetPermissions().Get());
    user->SetLogin(edLogin->text());
    // An empty field means no change, so an empty password cannot be set here.
    if (!edPassword->text().isEmpty())
        user->SetPassword(edPassword->text());
    user->SetDescription(edDescription->text());
}
