/*
 * Collects a target and the copy options for cloning the given database, then runs the clone when
 * the dialog is accepted. The widgets hold all the input: Parameters() turns them into one
 * TDBCloneParameters, and accept() asks, checks the file name, passes that record to RunClone()
 * and reports the outcome. A failure travels as an Exception from RunClone() to accept(), which
 * keeps the dialog open. The hooks fAsk, fRunClone and fShowMessage, when set, take the place of
 * the question, the clone and the message box, so the flow can run without a user.
 */
#include "DB/GUI/Forms/Admin/DBAdminDumpForm.h"

#include "DB/DBClone.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"
#include "GUI/Windows/ProgressForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Looks the text up under one fixed translation context instead of the class name. A changed
// context or source text no longer matches its translation, and the source text is then shown as
// it stands.
QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Starts at 30 days before today, so a dialog opened on 31 March offers 1 March. The date takes
// effect only once the limit box beside it is ticked.
QDateEdit* NewLimitDate(QWidget* iParent)
{
    auto* date = new QDateEdit(QDate::currentDate().addDays(-30), iParent);
    date->setCalendarPopup(true);
    return date;
}

} // namespace

// Builds the widgets, sets the defaults and connects the signals last, so that setting up cannot
// trigger the handlers that tick boxes. Each widget has the dialog or a group box as parent and is
// deleted with it.
TDBAdminDumpForm::TDBAdminDumpForm(QWidget* iOwner, IDBAccess* iDBAccess, IInstanceData* iInstance)
    : QDialog(iOwner)
    , fDBAccess(iDBAccess)
    , fInstance(iInstance)
{
    setWindowTitle(Tr("Clone Database"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WrappedNote(Tr("This dialog allows you to copy over the contents of this database to a new "
                                     "database, which can either be a local database file, or an empty SQL database."),
                                  this));

    auto* target = new QGroupBox(Tr("Target"), this);
    auto* targetLayout = new QGridLayout(target);
    // Both radio buttons share the group box as parent, which makes them exclusive: checking this
    // one unchecks the SQL choice. Parameters() therefore needs to test just one of them.
    rbLocalFile = new QRadioButton(Tr("Local database file (SQLite):"), target);
    targetLayout->addWidget(rbLocalFile, 0, 0, 1, 2);
    edFileName = new QLineEdit(target);
    auto* browse = new QPushButton(QStringLiteral("..."), target);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(browse);
    targetLayout->addLayout(fileRow, 1, 0, 1, 2);
    rbSQLDatabase = new QRadioButton(Tr("SQL database"), target);
    targetLayout->addWidget(rbSQLDatabase, 2, 0, 1, 2);
    auto* server = new QFormLayout;
    edHost = new QLineEdit(target);
    edDatabase = new QLineEdit(target);
    edUser = new QLineEdit(target);
    edPassword = new QLineEdit(target);
    edPassword->setEchoMode(QLineEdit::Password);
    cbType = new QComboBox(target);
    // The row index doubles as the TDBSQLServerType value, both for the preselection below and in
    // Parameters(), so the captions must stay in enum order and the combo unsorted.
    cbType->addItems(TEnum<TDBSQLServerType>::GetCaptions());
    edOptions = new QLineEdit(target);
    server->addRow(Tr("Hostname:"), edHost);
    server->addRow(Tr("Database:"), edDatabase);
    server->addRow(Tr("User:"), edUser);
    server->addRow(Tr("Password:"), edPassword);
    server->addRow(Tr("Type:"), cbType);
    server->addRow(Tr("Options:"), edOptions);
    targetLayout->addLayout(server, 3, 0, 1, 2);
    layout->addWidget(target);

    auto* options = new QGroupBox(Tr("Options"), this);
    auto* optionsLayout = new QGridLayout(options);
    cbIncludePlaylists = new QCheckBox(Tr("Include playlists"), options);
    cbPlaylistLimit = new QCheckBox(Tr("But not older than"), options);
    dtPlaylistLimit = NewLimitDate(options);
    cbIncludeHistory = new QCheckBox(Tr("Include playback history"), options);
    cbHistoryLimit = new QCheckBox(Tr("But not older than"), options);
    dtHistoryLimit = NewLimitDate(options);
    cbIncludeIcons = new QCheckBox(Tr("Include icons"), options);
    cbChangeID = new QCheckBox(Tr("Change Database ID to"), options);
    // A new ID is already filled in, but it is passed on only if the box is ticked.
    edNewID = new QLineEdit(CreateGUIDString(), options);
    btNewID = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QString(), options);
    btNewID->setToolTip(Tr("Reset"));
    optionsLayout->addWidget(cbIncludePlaylists, 0, 0);
    optionsLayout->addWidget(cbPlaylistLimit, 0, 1);
    optionsLayout->addWidget(dtPlaylistLimit, 0, 2);
    optionsLayout->addWidget(cbIncludeHistory, 1, 0);
    optionsLayout->addWidget(cbHistoryLimit, 1, 1);
    optionsLayout->addWidget(dtHistoryLimit, 1, 2);
    optionsLayout->addWidget(cbIncludeIcons, 2, 0);
    optionsLayout->addWidget(cbChangeID, 3, 0);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(edNewID, 1);
    idRow->addWidget(btNewID);
    optionsLayout->addLayout(idRow, 3, 1, 1, 2);
    layout->addWidget(options);
    AddOKCancelButtons(this, layout);

    rbLocalFile->setChecked(true);
    for (QCheckBox* include : {cbIncludePlaylists, cbIncludeHistory, cbIncludeIcons})
        include->setChecked(true);
    cbType->setCurrentIndex(stPG);

    connect(browse, &QPushButton::clicked, this, [this] { BrowseFile(); });
    // textEdited fires for typing and not for setText(), so code that fills these edits has to set
    // the matching button or box itself, as BrowseFile() and the reset button do.
    connect(edFileName, &QLineEdit::textEdited, this, [this] { rbLocalFile->setChecked(true); });
    connect(dtPlaylistLimit, &QDateEdit::dateChanged, this, [this] { cbPlaylistLimit->setChecked(true); });
    connect(dtHistoryLimit, &QDateEdit::dateChanged, this, [this] { cbHistoryLimit->setChecked(true); });
    connect(edNewID, &QLineEdit::textEdited, this, [this] { cbChangeID->setChecked(true); });
    connect(btNewID, &QPushButton::clicked, this, [this] {
        edNewID->setText(CreateGUIDString());
        cbChangeID->setChecked(true);
    });
}

TDBAdminDumpForm::~TDBAdminDumpForm() = default;

void TDBAdminDumpForm::BrowseFile()
{
    QFileDialog dialog(this, Tr("Dump Database to Local Database File"), edFileName->text(),
                       Tr("Database Files") + QStringLiteral(" (*.kvdb)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the chosen name has no extension: "copy" becomes "copy.kvdb".
    dialog.setDefaultSuffix(QStringLiteral("kvdb"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        edFileName->setText(dialog.selectedFiles().constFirst());
        rbLocalFile->setChecked(true);
    }
}

// Reads the widgets afresh at each call and changes nothing. An unticked limit gives a default
// TDateTime, whatever date its edit shows.
TDBCloneParameters TDBAdminDumpForm::Parameters() const
{
    TDBCloneParameters parameters;
    if (rbLocalFile->isChecked()) {
        parameters.ServerType = stSQLite;
        parameters.Database = edFileName->text();
    } else {
        // A combo without a selection reports -1, which is raised to 0 and so selects the first
        // server type instead of an invalid enum value.
        parameters.ServerType = TDBSQLServerType(std::max(0, cbType->currentIndex()));
        parameters.Database = edDatabase->text();
    }
    parameters.Host = edHost->text();
    parameters.User = edUser->text();
    parameters.Password = edPassword->text();
    parameters.Options = edOptions->text();
    parameters.IncludeIcons = cbIncludeIcons->isChecked();
    parameters.IncludePlaylists = cbIncludePlaylists->isChecked();
    parameters.PlaylistLimit =
        cbPlaylistLimit->isChecked() ? TDateTime::FromDate(dtPlaylistLimit->date()) : TDateTime();
    parameters.IncludeHistory = cbIncludeHistory->isChecked();
    parameters.HistoryLimit = cbHistoryLimit->isChecked() ? TDateTime::FromDate(dtHistoryLimit->date()) : TDateTime();
    parameters.NewDatabaseID = cbChangeID->isChecked() ? edNewID->text() : QString();
    return parameters;
}

// Every early return skips QDialog::accept(), so a refusal, a missing file name or a failed clone
// leaves the dialog open with its input.
void TDBAdminDumpForm::accept()
{
    const QString question = Tr("This will override all data in the target database. Do you really want to continue?");
    // No is the default button, so pressing Enter by reflex does not start the overwrite.
    const bool yes = fAsk ? fAsk(question)
                          : QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                                  QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return;
    if (rbLocalFile->isChecked() && edFileName->text().isEmpty()) {
        ShowMessage(Tr("Please select an output file first."));
        return;
    }
    try {
        RunClone(Parameters());
    } catch (const Exception& error) {
        // The dialog stays open with what was typed; the target may hold a
        // partial copy (a local file is only replaced on success).
        ShowMessage(error.Message());
        return;
    }
    ShowMessage(Tr("Database cloned successfully."));
    QDialog::accept();
}

void TDBAdminDumpForm::RunClone(const TDBCloneParameters& iParameters)
{
    if (fRunClone) {
        fRunClone(fDBAccess.Get(), iParameters);
        return;
    }
    // Held in a local reference for the length of the clone. It is released on return and also
    // when an exception unwinds, in both cases before accept() shows its message.
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, false, acNever, Tr("Clone Database"), nullptr, fInstance);
    // Arguments go by position, and neighbours such as user, password and options share a type, so
    // a swapped pair would still compile.
    CloneDatabase(fDBAccess.Get(), iParameters.ServerType, iParameters.Host, QString(), iParameters.Database,
                  iParameters.User, iParameters.Password, iParameters.Options, iParameters.IncludeIcons,
                  iParameters.IncludePlaylists, iParameters.PlaylistLimit, iParameters.IncludeHistory,
                  iParameters.HistoryLimit, iParameters.NewDatabaseID, progress.Get());
}

void TDBAdminDumpForm::ShowMessage(const QString& iText)
{
    if (fShowMessage)
        fShowMessage(iText);
    else
        QMessageBox::information(this, windowTitle(), iText);
}
