#include "DB/GUI/Forms/BaseConfigurableSQLDatabaseConfigForm.h"

#include "DB/SQL/SQLConnection.h"
#include "DB/SQL/SQLDatabase.h"
#include "Foundation/KestrovaAttributes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseConfigurableSQLDatabaseConfigForm,
                [](TClassInfoBuilder<TBaseConfigurableSQLDatabaseConfigForm>& b) {
    using F = TBaseConfigurableSQLDatabaseConfigForm;
    b.Attribute(SupportsObjectAttribute(IConfigurableSQLDatabase::InterfaceID()));
    b.Field("cbProtocol", &F::cbProtocol, LinkToAttribute(QStringLiteral("Protocol"), QString(), 0));
    b.Field("edHost", &F::edHost, LinkToAttribute(QStringLiteral("Host"), QString(), 0));
    b.Field("edDatabase", &F::edDatabase, LinkToAttribute(QStringLiteral("Database"), QString(), 0));
    b.Field("edUser", &F::edUser, LinkToAttribute(QStringLiteral("User"), QString(), 0));
    b.Field("edPassword", &F::edPassword, LinkToAttribute(QStringLiteral("Password"), QString(), 0));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TBaseConfigurableSQLDatabaseConfigForm::TBaseConfigurableSQLDatabaseConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                               IInstanceData* iInstance)
    : TBaseDatabaseConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Tr("Connection Parameters"), page);
    auto* form = new QFormLayout(group);
    cbProtocol = new QComboBox(group);
    cbProtocol->setEditable(true);
    cbProtocol->addItems(ListSQLDrivers());
    edHost = new QLineEdit(group);
    edDatabase = new QLineEdit(group);
    edUser = new QLineEdit(group);
    edPassword = new QLineEdit(group);
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(Tr("Protocol:"), cbProtocol);
    form->addRow(Tr("Host name:"), edHost);
    form->addRow(Tr("Database:"), edDatabase);
    form->addRow(Tr("User:"), edUser);
    form->addRow(Tr("Password:"), edPassword);
    pageLayout->addWidget(group);
    pageLayout->addStretch();
    AddPage(page, Tr("Database Connection"));
    Pages()->setCurrentIndex(0);
}

TBaseConfigurableSQLDatabaseConfigForm::~TBaseConfigurableSQLDatabaseConfigForm() = default;
