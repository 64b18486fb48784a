/*
 * Builds the settings page of a library kept in one SQLite file and runs the actions on that file.
 * The filename edit is the shared state: loading, opening and creating write it, while the
 * connection string, the upgrade, saving and the OK button read it. Opening takes over a file only
 * after its database ID was read; creating clears away old files first and then hands over to the
 * base class's initial setup. Both end up asking whether the path lies on a network file system,
 * which only leads to a message. Errors are thrown as exceptions inside RunReported, whose result
 * tells whether the work went through.
 */
#include "DB/GUI/Forms/LocalSQLDBConnectionConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Schema/DBSchemaSetup.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <sys/vfs.h>

// Ties the form to ILocalSQLDBConnection, the interface that DoLoad and DoSave demand from their
// object.
KV_DEFINE_CLASS(TLocalSQLDBConnectionConfigForm, [](TClassInfoBuilder<TLocalSQLDBConnectionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ILocalSQLDBConnection::InterfaceID()));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The mount type of the longest mount point holding iPath, from /proc/self/mounts.
QString MountType(const QString& iPath)
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return QString();
    QString best;
    QString type;
    // Each line is "device mountpoint type ...", so the fields used are 1 and 2. The empty piece
    // after the last newline has a single field and is skipped by the size test.
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        // Mount points escape blanks as \040.
        const QString point = QString::fromUtf8(fields[1]).replace(QStringLiteral("\\040"), QStringLiteral(" "));
        // The added slash keeps "/mnt/a" from claiming "/mnt/ab/x.kvdb". The root already ends in
        // a slash and is used as it is, since "//" would match nothing.
        const bool holds = iPath == point || iPath.startsWith(point.endsWith(u'/') ? point : point + u'/');
        // With >= the later of two mounts on the same point wins, which is the one that covers the
        // other. For "/mnt/nas/x", "/" is taken first and then replaced by the longer "/mnt/nas".
        if (holds && point.size() >= best.size()) {
            best = point;
            type = QString::fromUtf8(fields[2]);
        }
    }
    return type;
}

} // namespace

TLocalSQLDBConnectionConfigForm::TLocalSQLDBConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseSQLDBConnectionConfigForm(iOwner, iContext, iInstance)
{
    auto* file = new QGroupBox(Tr("Database File"), tsConnection);
    auto* fileLayout = new QVBoxLayout(file);
    auto* fileForm = new QFormLayout;
    edFilename = new QLineEdit(file);
    fileForm->addRow(Tr("Filename:"), edFilename);
    fileLayout->addLayout(fileForm);
    fileLayout->addWidget(WrappedNote(Tr("In local mode, all data is saved in a single file. You can either choose an existing "
                                  "database file or create a new one."),
                               file));
    auto* buttons = new QHBoxLayout;
    btnOpenExisting = new QPushButton(Tr("Open existing database..."), file);
    btnCreateNew = new QPushButton(Tr("Create new database..."), file);
    buttons->addWidget(btnOpenExisting);
    buttons->addWidget(btnCreateNew);
    buttons->addStretch();
    fileLayout->addLayout(buttons);
    auto* connectionLayout = qobject_cast<QVBoxLayout*>(tsConnection->layout());
    // The group goes above whatever the base class placed on the page. This relies on tsConnection
    // having a QVBoxLayout; for another kind of layout the cast yields null.
    connectionLayout->insertWidget(0, file);

    auto* performance = new QGroupBox(Tr("Performance"), this);
    auto* performanceForm = new QFormLayout(performance);
    cbSynchronousMode = new QComboBox(performance);
    // The blank first entry stands for "no mode set". DoLoad falls back to index 0, so it must
    // stay first.
    cbSynchronousMode->addItems({QString(), QStringLiteral("OFF"), QStringLiteral("NORMAL"), QStringLiteral("FULL")});
    performanceForm->addRow(Tr("Synchronous Mode:"), cbSynchronousMode);
    AddAdvancedGroup(performance);

    auto* vacuum = new QGroupBox(Tr("VACUUM"), tsMaintenance);
    auto* vacuumLayout = new QVBoxLayout(vacuum);
    vacuumLayout->addWidget(WrappedNote(Tr("Free up space occupied by deleted records."), vacuum));
    btnVacuum = new QPushButton(Tr("Perform now"), vacuum);
    vacuumLayout->addWidget(btnVacuum, 0, Qt::AlignLeft);
    AddGroup(tsMaintenance, vacuum);

    IsOnNetworkShare = &TLocalSQLDBConnectionConfigForm::IsOnNetworkFileSystem;
    connect(btnOpenExisting, &QPushButton::clicked, this, [this] { OpenExistingDatabase(); });
    connect(btnCreateNew, &QPushButton::clicked, this, [this] { CreateNewDatabase(); });
    connect(btnVacuum, &QPushButton::clicked, this, [this] { CompactDatabase(); });
    connect(edFilename, &QLineEdit::textChanged, this, [this] { UpdateOKButton(); });
}

TLocalSQLDBConnectionConfigForm::~TLocalSQLDBConnectionConfigForm() = default;

// Asks the kernel for the file system type through statfs, which needs an existing path. An
// unreadable path counts as local, so a failure here never raises the warning.
bool TLocalSQLDBConnectionConfigForm::IsOnNetworkFileSystem(const QString& iFilename)
{
    // A file not made yet: the nearest folder that exists.
    QString path = QFileInfo(iFilename).absoluteFilePath();
    // Climbs one folder at a time: for "/mnt/nas/new/lib.kvdb" with only "/mnt/nas" present, it
    // tests the file, then "/mnt/nas/new", and stops at "/mnt/nas". The test for "/" guarantees an
    // end.
    while (!path.isEmpty() && !QFileInfo::exists(path) && path != QStringLiteral("/"))
        path = QFileInfo(path).absolutePath();
    struct statfs info = {};
    if (path.isEmpty() || statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The cast lets values with the top bit set, such as 0xFF534D42, compare equal where f_type is
    // a signed 32-bit number.
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x5346414FUL: // AFS
    case 0x00C36400UL: // Ceph
    case 0x01021997UL: // 9P
        return true;
    // All FUSE file systems share this one number, so only the mount table can tell them apart. A
    // type such as "fuse.sshfs" contains "sshfs" and counts as network; "fuseblk" matches no name
    // and counts as local.
    case 0x65735546UL: { // FUSE: the mount's type tells a network one
        static const char* const networkTypes[] = {"sshfs", "smb", "cifs", "nfs", "davfs", "ftp", "s3fs", "rclone",
                                                   "gvfs"};
        // The mount table lists real paths, so symbolic links must be resolved before the prefix
        // comparison.
        const QString type = MountType(QFileInfo(path).canonicalFilePath());
        for (const char* name : networkTypes)
            if (type.contains(QLatin1String(name), Qt::CaseInsensitive))
                return true;
        return false;
    }
    default:
        return false;
    }
}

QString TLocalSQLDBConnectionConfigForm::GetConnectionStringFromSettings() const
{
    if (edFilename->text().isEmpty())
        throw EMessage(Tr("Please select a database file first."));
    // The page's own work always writes safely; the chosen mode is the saved connection's.
    return TLocalSQLDBConnection::GetConnectionString(edFilename->text(), QStringLiteral("FULL"),
                                                      ExtraConnectionOptionsEdit()->text());
}

TRef<ISQLConnection> TLocalSQLDBConnectionConfigForm::CreateSQLConnectionFromSettings() const
{
    // SQLite keeps this setting per connection and ignores a change inside a transaction, so it is
    // sent right after opening, before the caller can start one.
    const TRef<ISQLConnection> connection = TBaseSQLDBConnectionConfigForm::CreateSQLConnectionFromSettings();
    connection->PrepareStatement(QStringLiteral("PRAGMA foreign_keys=OFF"))->ExecuteUpdatePrepared();
    return connection;
}

void TLocalSQLDBConnectionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseSQLDBConnectionConfigForm::DoLoad(iObject);
    const TRef<ILocalSQLDBConnection> connection = QueryForced<ILocalSQLDBConnection>(iObject);
    edFilename->setText(connection->GetFilename());
    // findText is case-sensitive by default, hence toUpper: a stored "normal" becomes "NORMAL" and
    // selects index 2. A mode not in the list gives -1 and shows as the blank entry.
    const int mode = cbSynchronousMode->findText(connection->GetSynchronousMode().toUpper());
    cbSynchronousMode->setCurrentIndex(mode < 0 ? 0 : mode);
    // Setting the text signals only a real change. Loading an empty name into the still empty edit
    // emits nothing, so the button state has to be set here.
    UpdateOKButton();
}

void TLocalSQLDBConnectionConfigForm::DoSave(IInterface* iObject)
{
    TBaseSQLDBConnectionConfigForm::DoSave(iObject);
    const TRef<ILocalSQLDBConnection> connection = QueryForced<ILocalSQLDBConnection>(iObject);
    connection->SetFilename(edFilename->text());
    connection->SetSynchronousMode(cbSynchronousMode->currentText());
}

void TLocalSQLDBConnectionConfigForm::UpdateOKButton()
{
    // The page may be shown without an OK button, in which case there is nothing to switch.
    if (DialogOKButton())
        DialogOKButton()->setEnabled(!edFilename->text().isEmpty());
}

QString TLocalSQLDBConnectionConfigForm::PickFile(bool iSave, const QString& iTitle, const QString& iStart,
                                                  const QString& iFilter, const QString& iDefaultSuffix)
{
    // A callback set in Prompts() replaces the dialog entirely and must, like the dialog, return
    // an empty string for a cancelled choice.
    if (Prompts().PickFile)
        return Prompts().PickFile(iSave, iTitle, iStart, iFilter, iDefaultSuffix);
    QFileDialog dialog(this, iTitle, iStart, iFilter);
    // In save mode Qt's dialog itself asks before it accepts an existing name. That question
    // matters, since CreateNewDatabase deletes the chosen file without asking again.
    dialog.setAcceptMode(iSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(iSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(iDefaultSuffix);
    if (!iStart.isEmpty())
        dialog.selectFile(iStart);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

void TLocalSQLDBConnectionConfigForm::OpenExistingDatabase()
{
    const QString chosen = PickFile(false, Tr("Select Database File"), edFilename->text(),
                                    Tr("Database Files (*.kvdb);;Any file (*.*)"), QStringLiteral("db"));
    if (chosen.isEmpty())
        return;
    RunReported([&] {
        // Connects to the chosen file directly, because CreateSQLConnectionFromSettings would
        // still use the old name in the edit. The foreign key setting must therefore be repeated
        // here.
        const TRef<ISQLConnection> connection =
            TLocalSQLDBConnection::CreateConnection(chosen, QStringLiteral("FULL"), ExtraConnectionOptionsEdit()->text());
        connection->PrepareStatement(QStringLiteral("PRAGMA foreign_keys=OFF"))->ExecuteUpdatePrepared();
        const TRef<ISQLResultSet> rows =
            connection->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name='dbid'"))
                ->ExecuteQueryPrepared();
        if (!rows->First())
            throw EMessage(Tr("Database ID not found in config table."));
        // Both edits change only once the ID has been read. A file that cannot be opened or has no
        // ID throws earlier and leaves the page as it was.
        DatabaseIDEdit()->setText(rows->GetString(1));
        edFilename->setText(chosen);
        UpdateOKButton();
        CheckNetworkShare(chosen);
    });
}

void TLocalSQLDBConnectionConfigForm::CreateNewDatabase()
{
    // Without an instance the proposal falls back to the current directory.
    const QString proposed = QDir(Instance() ? Instance()->GetRootFolder() : QDir::currentPath())
                                 .filePath(QStringLiteral("database.kvdb"));
    const QString chosen = PickFile(true, Tr("Create New Database Instance"), proposed,
                                    Tr("Database Files (*.kvdb)"), QStringLiteral("kvdb"));
    if (chosen.isEmpty())
        return;
    // The connection string is built from this edit, so the new name has to be in it before
    // PerformInitialSetup runs.
    edFilename->setText(chosen);
    const bool removed = RunReported([&] {
        // The journal files go too: a stale write-ahead log would be
        // replayed into the new database.
        for (const QString& name : {chosen, chosen + QStringLiteral("-wal"), chosen + QStringLiteral("-shm"),
                                    chosen + QStringLiteral("-journal")})
            if (QFileInfo::exists(name) && !QFile::remove(name))
                throw EMessage(Tr("Cannot delete file \"%1\"").arg(name));
    });
    // Setup must not run on leftovers: if one of the files could not be deleted, the old tables or
    // journal might still be there.
    if (!removed)
        return;
    CheckNetworkShare(chosen);
    PerformInitialSetup();
}

void TLocalSQLDBConnectionConfigForm::CompactDatabase()
{
    RunReported([this] { MakeSetup().CompactDatabase(); });
}

bool TLocalSQLDBConnectionConfigForm::DoUpgrade(TDBSchemaSetup& ioSetup)
{
    return ioSetup.UpgradeLocalDatabase(edFilename->text());
}

void TLocalSQLDBConnectionConfigForm::CheckNetworkShare(const QString& iFilename)
{
    // An empty callback switches the check off; calling an empty std::function would throw.
    if (IsOnNetworkShare && IsOnNetworkShare(iFilename))
        ShowMessage(Tr("The database file appears to be located on a network share. This may lead to data "
                       "corruption. It is generally recommended to store the database file on the local hard "
                       "drive."));
}
