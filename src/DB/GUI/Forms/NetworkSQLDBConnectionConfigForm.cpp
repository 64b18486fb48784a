/*
 * Builds the settings page of a library on an SQL server and adds a "Setup" tab to the base
 * class's pages. The input widgets are linked by name to properties of the connection object, so
 * the class has no load or save code of its own. For a test or the setup, the current widget
 * contents are turned into a connection string, whether or not they have been saved. The
 * connection test works in two stages, first connecting and then reading the schema version, and
 * words its message by the stage reached.
 */
#include "DB/GUI/Forms/NetworkSQLDBConnectionConfigForm.h"

#include "DB/DBSchemaVersion.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The attribute names INetworkSQLDBConnection as the interface an edited object must support. The
// links pair each widget with a property by its name in a string, which the compiler cannot check:
// renaming a property means changing the string here too.
KV_DEFINE_CLASS(TNetworkSQLDBConnectionConfigForm, [](TClassInfoBuilder<TNetworkSQLDBConnectionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(INetworkSQLDBConnection::InterfaceID()));
    using F = TNetworkSQLDBConnectionConfigForm;
    b.Field("cbServerType", &F::cbServerType, LinkToAttribute(QStringLiteral("ServerType"), QString(), 0));
    b.Field("edHost", &F::edHost, LinkToAttribute(QStringLiteral("Host"), QString(), 0));
    b.Field("edPort", &F::edPort, LinkToAttribute(QStringLiteral("Port"), QString(), 0));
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

TNetworkSQLDBConnectionConfigForm::TNetworkSQLDBConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseSQLDBConnectionConfigForm(iOwner, iContext, iInstance)
{
    auto* server = new QGroupBox(Tr("Server Connection"), tsConnection);
    auto* form = new QFormLayout(server);
    cbServerType = new QComboBox(server);
    // The index is the server type; SQLite is the local page's.
    const QStringList captions = EnumTable(EnumTypeInfo<TDBSQLServerType>()).Captions({});
    // The position in the box is cast back to the enum in GetServerTypeFromSettings. That works
    // only while stPG is zero and the values up to stOldMySQL have no gaps, so a new server type
    // must keep to this.
    for (int type = stPG; type <= stOldMySQL; ++type)
        cbServerType->addItem(captions.value(type));
    form->addRow(Tr("Server type:"), cbServerType);
    edHost = new QLineEdit(server);
    form->addRow(Tr("Host:"), edHost);
    auto* portRow = new QHBoxLayout;
    edPort = new QLineEdit(server);
    portRow->addWidget(edPort);
    portRow->addWidget(new QLabel(Tr("leave empty to use default"), server), 1);
    form->addRow(Tr("Port:"), portRow);
    edDatabase = new QLineEdit(server);
    form->addRow(Tr("Database:"), edDatabase);
    edUser = new QLineEdit(server);
    form->addRow(Tr("User:"), edUser);
    edPassword = new QLineEdit(server);
    // Only the display is masked; text() still returns the typed password, which the connection
    // string needs.
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(Tr("Password:"), edPassword);
    btnTestSQLConnection = new QPushButton(Tr("Test SQL Connection"), server);
    form->addRow(QString(), btnTestSQLConnection);
    // Puts the server group above the base class's own widgets, and relies on the page having a
    // QVBoxLayout.
    qobject_cast<QVBoxLayout*>(tsConnection->layout())->insertWidget(0, server);

    // The page is created with the dialog as its parent; inserting it as a tab hands it over to
    // the tab widget.
    tsSetup = new QWidget(this);
    auto* setupLayout = new QVBoxLayout(tsSetup);
    auto* initial = new QGroupBox(Tr("Initial Setup"), tsSetup);
    auto* initialLayout = new QVBoxLayout(initial);
    auto* note = new QLabel(Tr("Before you can use the database, it must be populated with the required table "
                               "structures. Press the button below to do this now."),
                            initial);
    note->setWordWrap(true);
    initialLayout->addWidget(note);
    btnInitialSetup = new QPushButton(Tr("Perform Initial Setup"), initial);
    initialLayout->addWidget(btnInitialSetup, 0, Qt::AlignLeft);
    setupLayout->addWidget(initial);
    setupLayout->addStretch();
    // After "Connection", before "Settings".
    Pages()->insertTab(1, tsSetup, Tr("Setup"));
    // The dialog opens on the connection page, whichever tab was current after the insertion.
    Pages()->setCurrentIndex(0);

    connect(btnTestSQLConnection, &QPushButton::clicked, this, [this] { TestSQLConnection(); });
    connect(btnInitialSetup, &QPushButton::clicked, this, [this] { PerformInitialSetup(); });
}

TNetworkSQLDBConnectionConfigForm::~TNetworkSQLDBConnectionConfigForm() = default;

// Clamps the index into the enum's range before the cast. With nothing selected the index is -1,
// which becomes stPG, so callers always get a network server type.
TDBSQLServerType TNetworkSQLDBConnectionConfigForm::GetServerTypeFromSettings() const
{
    return TDBSQLServerType(qBound(int(stPG), cbServerType->currentIndex(), int(stOldMySQL)));
}

// The port goes on as typed, without being parsed here; an empty one is passed along as empty,
// which the label next to the edit offers as the way to get the default.
QString TNetworkSQLDBConnectionConfigForm::GetConnectionStringFromSettings() const
{
    return TNetworkSQLDBConnection::GetConnectionString(GetServerTypeFromSettings(), edHost->text(), edPort->text(),
                                                        edDatabase->text(), edUser->text(), edPassword->text(),
                                                        ExtraConnectionOptionsEdit()->text());
}

void TNetworkSQLDBConnectionConfigForm::TestSQLConnection()
{
    RunReported([this] {
        // Connecting stays outside the inner try on purpose of the wording: a failure here goes to
        // RunReported, whereas the inner handler tells the user that the connection works.
        const TRef<ISQLConnection> connection = CreateSQLConnectionFromSettings();
        int version = 0;
        try {
            // Reading the version fails on a new database that has no config table yet. That is an
            // expected state, so it is answered with a hint to the Setup tab instead of being
            // passed on as an error.
            version = GetSchemaVersion(*connection);
        } catch (const Exception& error) {
            ShowMessage(Tr("SQL connection is working, but config table not found or inaccessible. If you are "
                           "creating a new database, please setup tables on the Setup tab. Error message: %1")
                            .arg(error.Message()));
            return;
        }
        // Any difference counts, so a schema newer than this program gets the same message as an
        // older one.
        ShowMessage(version == cCurrentDBSchemaVersion
                        ? Tr("SQL connection OK.")
                        : Tr("SQL connection is working, but the schema version does not match. Please follow the "
                             "instructions on the Upgrade tab."));
    });
}
