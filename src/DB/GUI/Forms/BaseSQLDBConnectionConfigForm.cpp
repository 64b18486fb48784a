/*
 * Builds the upgrade, full-text, extra-option and maintenance controls on top of the inherited
 * pages and connects the buttons to the action methods. An action runs inside RunReported, where
 * MakeSetup takes the server type and connection string from the subclass and gives the setup
 * object callbacks that lead back to this form: questions, messages, the version label and the
 * upgrade button. The backend and the authentication client are made from the same edited values.
 * The constructor creates the controls before it connects their signals, and groups are placed
 * relative to the stretch that ends a page.
 */
#include "DB/GUI/Forms/BaseSQLDBConnectionConfigForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/SimpleAuthChangePasswordForm.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "DB/Schema/DBSchemaSetup.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TBaseSQLDBConnectionConfigForm, [](TClassInfoBuilder<TBaseSQLDBConnectionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISQLDBConnection::InterfaceID()));
    using F = TBaseSQLDBConnectionConfigForm;
    // LinkToAttribute ties an editor to the attribute of the given name. This class has no code of
    // its own that copies the two values between editor and object, so renaming an attribute means
    // changing the string here as well.
    b.Field("cbFTSMode", &F::cbFTSMode, LinkToAttribute(QStringLiteral("FTSMode"), QString(), 0));
    b.Field("edExtraConnectionOptions", &F::edExtraConnectionOptions,
            LinkToAttribute(QStringLiteral("ExtraConnectionOptions"), QString(), 0));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The stretch is the last layout item from the start and keeps the groups at the top of the page.
// AddGroup counts on it being there.
QWidget* Page(QWidget* iParent)
{
    auto* page = new QWidget(iParent);
    (new QVBoxLayout(page))->addStretch();
    return page;
}

QSpinBox* AgeEdit(QWidget* iParent)
{
    auto* spin = new QSpinBox(iParent);
    // The range comes before the value because a new QSpinBox ends at 99 and setValue would clamp
    // a larger default to that.
    spin->setRange(0, cMaxMaintenanceAgeDays);
    spin->setValue(cDefaultMaintenanceAgeDays);
    return spin;
}

// A maintenance group: its text, an optional age and "Perform now".
QGroupBox* TaskGroup(const QString& iTitle, const QString& iText, QSpinBox** oAge, QPushButton** oButton,
                     const QString& iButtonCaption, QWidget* iParent)
{
    auto* group = new QGroupBox(iTitle, iParent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(WrappedNote(iText, group));
    // A null oAge means a task without an age limit, and no row is made. oButton is written
    // unconditionally and must point to a variable.
    if (oAge) {
        auto* form = new QFormLayout;
        *oAge = AgeEdit(group);
        form->addRow(Tr("Maximum age (days):"), *oAge);
        layout->addLayout(form);
    }
    *oButton = new QPushButton(iButtonCaption, group);
    layout->addWidget(*oButton, 0, Qt::AlignLeft);
    return group;
}

} // namespace

TBaseSQLDBConnectionConfigForm::TBaseSQLDBConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseDBConfigForm(iOwner, iContext, iInstance)
{
    tsUpgrade = Page(this);
    auto* schema = new QGroupBox(Tr("Database Schema"), tsUpgrade);
    auto* schemaForm = new QFormLayout(schema);
    // The required version is a constant of the program and is set once. The current version stays
    // empty until the setup reports one through ShowCurrentVersion.
    lbRequiredVersion = new QLabel(QString::number(cCurrentDBSchemaVersion), schema);
    schemaForm->addRow(Tr("Required version:"), lbRequiredVersion);
    lbCurrentVersion = new QLabel(schema);
    schemaForm->addRow(Tr("Current version:"), lbCurrentVersion);
    btnCheckSchema = new QPushButton(Tr("Check now"), schema);
    btnUpgrade = new QPushButton(Tr("Upgrade"), schema);
    // The two-widget form of addRow puts "Check now" in the label column and "Upgrade" beside it
    // in the field column.
    schemaForm->addRow(btnCheckSchema, btnUpgrade);
    AddGroup(tsUpgrade, schema);
    // TaskGroup runs as an argument and fills btnCheckIndices on the way, so the pointer is set
    // before the connects below use it.
    AddGroup(tsUpgrade, TaskGroup(Tr("Check Indices"),
                                  Tr("Ensure that all SQL indices are up to date for maximum performance."), nullptr,
                                  &btnCheckIndices, Tr("Perform now"), tsUpgrade));
    AddPage(tsUpgrade, Tr("Upgrade"));

    auto* fts = new QGroupBox(Tr("Full Text Search"), tsOptions);
    auto* ftsForm = new QFormLayout(fts);
    cbFTSMode = new QComboBox(fts);
    // The captions are added in the order of the enum table, and the rest of the form treats the
    // box's index as the TDBFTSMode value. Sorting or filtering the entries would break that.
    cbFTSMode->addItems(EnumTable(EnumTypeInfo<TDBFTSMode>()).Captions({}));
    ftsForm->addRow(Tr("Mode:"), cbFTSMode);
    btnSetupFTS = new QPushButton(Tr("Set up FTS Tables"), fts);
    ftsForm->addRow(QString(), btnSetupFTS);
    // The options page is inherited and gets its group at the end of its layout, not before a
    // stretch as AddGroup would place it. The page must have a QVBoxLayout, otherwise the cast
    // gives null.
    qobject_cast<QVBoxLayout*>(tsOptions->layout())->addWidget(fts);

    auto* extra = new QGroupBox(Tr("Extra SQL Connection Options"), this);
    edExtraConnectionOptions = new QLineEdit(extra);
    (new QVBoxLayout(extra))->addWidget(edExtraConnectionOptions);
    AddAdvancedGroup(extra);

    tsMaintenance = Page(this);
    AddGroup(tsMaintenance, WrappedNote(Tr("We strongly recommend that you make a backup of your database before peforming "
                                    "any of the above tasks."),
                                 tsMaintenance));
    AddGroup(tsMaintenance, TaskGroup(Tr("Delete old playlists"),
                                      Tr("Delete playlists older than the specified number of days."), &edPlaylistAge,
                                      &btnDeletePlaylists, Tr("Perform now"), tsMaintenance));
    AddGroup(tsMaintenance, TaskGroup(Tr("Clean up playback history"),
                                      Tr("Delete playback history older than the specified number of days."),
                                      &edHistoryAge, &btnCleanUpHistory, Tr("Perform now"), tsMaintenance));
    AddGroup(tsMaintenance,
             TaskGroup(Tr("Delete playlist item icons"), Tr("Delete the icons of all playlist items in the library."),
                       nullptr, &btnDeleteIcons, Tr("Perform now"), tsMaintenance));
    AddGroup(tsMaintenance, TaskGroup(Tr("Change Administrator Password"),
                                      Tr("Change the password for the built-in \"admin\" user."), nullptr,
                                      &btnChangePassword, Tr("Perform Now"), tsMaintenance));
    AddPage(tsMaintenance, Tr("Maintenance"));
    Pages()->setCurrentIndex(0);

    // With the form as context object the connections end when it is destroyed, so the captured
    // pointer is not used after that.
    connect(btnCheckSchema, &QPushButton::clicked, this, [this] { CheckSchema(); });
    connect(btnUpgrade, &QPushButton::clicked, this, [this] { UpgradeSchema(); });
    connect(btnCheckIndices, &QPushButton::clicked, this, [this] { CheckIndices(); });
    connect(btnSetupFTS, &QPushButton::clicked, this, [this] { SetupFullText(); });
    connect(btnDeletePlaylists, &QPushButton::clicked, this, [this] { DeleteOldPlaylists(); });
    connect(btnCleanUpHistory, &QPushButton::clicked, this, [this] { CleanUpHistory(); });
    connect(btnDeleteIcons, &QPushButton::clicked, this, [this] { DeletePlaylistItemIcons(); });
    connect(btnChangePassword, &QPushButton::clicked, this, [this] { ChangeAdminPassword(); });
    connect(cbFTSMode, &QComboBox::currentIndexChanged, this, [this] { UpdateFTSButton(); });
    // Filling the empty box moved its index from -1 to 0 before the signal was connected, so the
    // button's first state has to be set by hand.
    UpdateFTSButton();
}

TBaseSQLDBConnectionConfigForm::~TBaseSQLDBConnectionConfigForm() = default;

// Finds the page by position: it must be the last tab at the time of the call. A tab appended
// behind it would receive the advanced groups instead.
QWidget* TBaseSQLDBConnectionConfigForm::AdvancedPage() const
{
    return Pages()->widget(Pages()->count() - 1);
}

void TBaseSQLDBConnectionConfigForm::AddGroup(QWidget* iPage, QWidget* iGroup)
{
    auto* layout = qobject_cast<QVBoxLayout*>(iPage->layout());
    iGroup->setParent(iPage);
    // Inserts at the stretch's index, which pushes the stretch down. On a new page the count is 1
    // and the group goes to 0; the next one finds a count of 2 and goes to 1, so groups appear in
    // the order of the calls.
    layout->insertWidget(layout->count() - 1, iGroup);
}

void TBaseSQLDBConnectionConfigForm::AddAdvancedGroup(QWidget* iGroup)
{
    // The advanced page ends with a stretch as the pages of this form do.
    AddGroup(AdvancedPage(), iGroup);
}

void TBaseSQLDBConnectionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBConfigForm::DoLoad(iObject);
    // Comes after the inherited load so that the button follows the loaded mode, even if the box
    // was changed without its signal.
    UpdateFTSButton();
}

void TBaseSQLDBConnectionConfigForm::UpdateFTSButton()
{
    btnSetupFTS->setEnabled(cbFTSMode->currentIndex() == ftsmSQLNative);
}

TSQLDBBackendSettings TBaseSQLDBConnectionConfigForm::MakeBackendSettings() const
{
    TSQLDBBackendSettings settings;
    settings.ServerType = GetServerTypeFromSettings();
    settings.AuthData = GetAuthDataFromSettings();
    // qBound turns -1, the index of a box without a selection, into 0 and caps the index at
    // ftsmSQLNative before the cast to the enum.
    settings.FTSMode = TDBFTSMode(qBound(0, cbFTSMode->currentIndex(), int(ftsmSQLNative)));
    return settings;
}

TRef<ISQLConnection> TBaseSQLDBConnectionConfigForm::CreateSQLConnectionFromSettings() const
{
    // The leading :: selects the free function. An exception from the connection string passes
    // through to the caller.
    return ::CreateSQLConnection(GetConnectionStringFromSettings());
}

TRef<IDBBackend> TBaseSQLDBConnectionConfigForm::CreateBackendFromSettings()
{
    // The temporary returned by Create lives until the end of the whole expression, so the object
    // is still held while the interface reference is made from its raw pointer.
    return TRef<IDBBackend>(
        TSQLDBBackend::Create(Instance(), MakeBackendSettings(), CreateSQLConnectionFromSettings()).Get());
}

TRef<IDBAuthClient> TBaseSQLDBConnectionConfigForm::CreateAuthClientFromSettings()
{
    return TRef<IDBAuthClient>(
        MakeInstanceObject<TBaseSQLDBAuthClient>(Instance(), CreateSQLConnectionFromSettings()).Get());
}

// The callbacks and the connection factory capture this form, so the returned setup must not
// outlive it. It is made anew for an action and then dropped.
TDBSchemaSetup TBaseSQLDBConnectionConfigForm::MakeSetup()
{
    TDBSetupCallbacks callbacks;
    callbacks.Confirm = [this](const QString& iQuestion, bool iYesIsDefault) { return Confirm(iQuestion, iYesIsDefault); };
    callbacks.ShowMessage = [this](const QString& iMessage) { ShowMessage(iMessage); };
    callbacks.ShowCurrentVersion = [this](const QString& iText) {
        lbCurrentVersion->setText(iText);
        // The setup runs inside a click handler, and the update requested by setText would wait
        // for the event loop. repaint shows the version at once.
        lbCurrentVersion->repaint();
    };
    callbacks.EnableUpgrade = [this](bool iEnabled) { btnUpgrade->setEnabled(iEnabled); };
    callbacks.AskAdminPasswords = [this](QString& oOld, QString& oNew) {
        TSimpleAuthChangePasswordForm form(this);
        // A set ShowChangePassword replaces the modal dialog. Anything but Accepted returns false
        // and leaves both output strings untouched.
        if ((ShowChangePassword ? ShowChangePassword(form) : form.exec()) != QDialog::Accepted)
            return false;
        oOld = form.GetOldPassword();
        oNew = form.GetNewPassword();
        return true;
    };
    // Made once here, so a missing file is reported before any question.
    GetConnectionStringFromSettings();
    // The setup receives a factory instead of an open connection, so a connection is made when the
    // setup asks for it. The server type, in contrast, is fixed here.
    return TDBSchemaSetup(GetServerTypeFromSettings(), [this] { return CreateSQLConnectionFromSettings(); },
                          std::move(callbacks));
}

bool TBaseSQLDBConnectionConfigForm::DoUpgrade(TDBSchemaSetup& ioSetup)
{
    return ioSetup.Upgrade();
}

void TBaseSQLDBConnectionConfigForm::CheckSchema()
{
    // MakeSetup is called inside the reported function because it raises when the edited values
    // give no connection string. Outside it, that error would escape from the click handler. The
    // other actions follow the same pattern.
    RunReported([this] { MakeSetup().CheckSchema(); });
}

void TBaseSQLDBConnectionConfigForm::UpgradeSchema()
{
    RunReported([this] {
        // The setup needs a name here, as DoUpgrade takes a non-const reference that a temporary
        // cannot bind to. Going through the virtual DoUpgrade lets a subclass add steps around the
        // upgrade.
        TDBSchemaSetup setup = MakeSetup();
        DoUpgrade(setup);
    });
}

void TBaseSQLDBConnectionConfigForm::CheckIndices()
{
    RunReported([this] { MakeSetup().CheckIndices(); });
}

void TBaseSQLDBConnectionConfigForm::SetupFullText()
{
    RunReported([this] { MakeSetup().SetupFullText(); });
}

void TBaseSQLDBConnectionConfigForm::DeleteOldPlaylists()
{
    // The age is read when the action runs, so the number shown at the click counts.
    RunReported([this] { MakeSetup().DeleteOldPlaylists(edPlaylistAge->value()); });
}

void TBaseSQLDBConnectionConfigForm::CleanUpHistory()
{
    RunReported([this] { MakeSetup().CleanUpHistory(edHistoryAge->value()); });
}

void TBaseSQLDBConnectionConfigForm::DeletePlaylistItemIcons()
{
    RunReported([this] { MakeSetup().DeletePlaylistItemIcons(); });
}

void TBaseSQLDBConnectionConfigForm::ChangeAdminPassword()
{
    RunReported([this] { MakeSetup().ChangeAdminPassword(); });
}

bool TBaseSQLDBConnectionConfigForm::PerformInitialSetup()
{
    // The ID field is written after the setup has returned. If the setup raises, setText is not
    // reached and the field keeps its text.
    return RunReported([this] { DatabaseIDEdit()->setText(MakeSetup().PerformInitialSetup()); });
}
