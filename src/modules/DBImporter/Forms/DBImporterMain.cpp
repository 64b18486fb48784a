/*
 * Shows the automatic importer's window and joins it to the monitor thread. The constructor loads
 * the folders and the log file name, then creates the monitor, whose hooks reach the window
 * through blocking calls onto the GUI thread. Both threads share the status rows under one mutex:
 * a refresh prunes them and resets the table model, which locks them again for each cell it shows.
 * Log lines go to the memo and, when a name is set, to a file. Closing saves the configuration,
 * and the destructor stops the monitor while the widgets still exist.
 */
#include "modules/DBImporter/Forms/DBImporterMain.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/DateTimeTools.h"
#include "DB/GUI/Forms/DBRunModeWindowTools.h"
#include "GUI/Windows/FormContext.h"
#include "modules/DBImporter/DBImporterFolderList.h"
#include "modules/DBImporter/Forms/EditDBImporterFolders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The constructor reads the log file name under these names and FlushConfig writes it there; if
// either changes, a name stored earlier is no longer found.
const QString cOptionsSection = QStringLiteral("Options");
const QString cLogfileKey = QStringLiteral("Logfile");

} // namespace

// TDBImporterStatusModel

TDBImporterStatusModel::TDBImporterStatusModel(TDBImporterStatus& iStatus, QObject* iParent)
    : QAbstractTableModel(iParent)
    , fStatus(iStatus)
{
}

// Answers the count taken at the last Reset, not the live one: the monitor changes the list
// between refreshes, and a view must not see another count without a model reset. A valid parent
// is a cell, which has no children in a table.
int TDBImporterStatusModel::rowCount(const QModelIndex& iParent) const
{
    return iParent.isValid() ? 0 : fCount;
}

int TDBImporterStatusModel::columnCount(const QModelIndex& iParent) const
{
    return iParent.isValid() ? 0 : 3;
}

QVariant TDBImporterStatusModel::data(const QModelIndex& iIndex, int iRole) const
{
    if (iRole != Qt::DisplayRole || !iIndex.isValid())
        return {};
    // Held until the return, because the row belongs to the list and the monitor may change or
    // remove it at any other time.
    const std::lock_guard lock(fStatus.Mutex);
    // The live list can be shorter than fCount, as the monitor forgets vanished files before it
    // asks for a refresh. With fCount 5 and three rows left, rows 3 and 4 come out empty instead
    // of being read past the end.
    if (iIndex.row() >= fStatus.Count())
        return {};
    const TImportInfo& row = fStatus.Row(iIndex.row());
    switch (iIndex.column()) {
    case 0: {
        const QDateTime time = row.TimeFound.ToQDateTime();
        const QLocale locale;
        return locale.toString(time.date(), QLocale::ShortFormat) + u' ' +
               locale.toString(time.time(), QLocale::LongFormat);
    }
    case 1:
        return row.Filename;
    case 2:
        return TDBImporterStatus::StatusText(row);
    default:
        return {};
    }
}

QVariant TDBImporterStatusModel::headerData(int iSection, Qt::Orientation iOrientation, int iRole) const
{
    if (iOrientation != Qt::Horizontal || iRole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(iSection, iOrientation, iRole);
    switch (iSection) {
    case 0:
        return Tr("Date/Time");
    case 1:
        return Tr("Filename");
    case 2:
        return Tr("Status");
    default:
        return {};
    }
}

void TDBImporterStatusModel::Reset()
{
    beginResetModel();
    {
        // The inner block frees the mutex before endResetModel, whose signal lets views query the
        // model at once; data locks the same mutex, which is not recursive.
        const std::lock_guard lock(fStatus.Mutex);
        fCount = fStatus.Count();
    }
    endResetModel();
}

// TDBImporterMainForm

TDBImporterMainForm::TDBImporterMainForm(IInstanceData* iInstance, IDBAccess* iDBAccess, bool iStartMonitor,
                                         QWidget* iParent)
    : QMainWindow(iParent)
    , fInstance(iInstance)
    , fDBAccess(iDBAccess)
    , fContext(MakeRef<TFormContext>())
    , fFolders(MakeInstanceObject<TDBImporterFolderList>(iInstance))
{
    setWindowTitle(QStringLiteral("KestrovaDB ") + Tr("Auto Importer"));
    // Has to precede BuildControls, which hands the context to the folder page.
    fContext->SetValue(QStringLiteral("DBAccess"), TRef<IInterface>(iDBAccess));
    fFolders->SetActive(true);
    BuildControls();

    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    const QString databaseID = fDBAccess ? fDBAccess->GetDatabaseID() : QString();
    if (config) {
        fFolders->ReadFromConfig(*config, databaseID);
        fEffectiveLogFilename = config->ReadString(cDBImporterCategory, cOptionsSection, cLogfileKey, QString());
    }
    fEditFoldersForm->SetList(fFolders.Get());
    // fLoading still holds back the textChanged handler here, so loading does not write the
    // configuration straight back.
    edLogFilename->setText(fEffectiveLogFilename);
    fLoading = false;

    // The monitor calls these hooks on its own thread, but widgets may be touched only on the GUI
    // thread. They use the memo, the model and the folder list, so all of these must exist before
    // Start.
    TDBImporterMonitorHooks hooks;
    hooks.Log = [this](const QString& iLine) { CallOnGUIThread([this, iLine] { AddLogLine(iLine); }); };
    hooks.Refresh = [this] { CallOnGUIThread([this] { RefreshStatus(); }); };
    // The folder list is the GUI thread's: the monitor clones it there.
    hooks.Folders = [this] {
        TRef<IDBImporterFolderList> clone;
        // Filling a local by reference works because the call blocks until the clone is made.
        CallOnGUIThread([this, &clone] { clone = Query<IDBImporterFolderList>(fFolders->CloneList().Get()); });
        return clone;
    };
    fMonitor = std::make_unique<TDBImporterMonitor>(fInstance, fDBAccess.Get(), fStatus, std::move(hooks));
    if (iStartMonitor)
        fMonitor->Start();
}

// The monitor goes first, since its hooks use the memo, the model and fStatus; only after that are
// the settings written for the last time.
TDBImporterMainForm::~TDBImporterMainForm()
{
    // The thread may wait in a call onto this thread: serve it while it stops.
    fMonitor->Stop([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
    FlushConfig();
    if (fTrayIcon)
        fTrayIcon->hide();
}

TDBImporterFolderList& TDBImporterMainForm::Folders() const
{
    return *fFolders;
}

void TDBImporterMainForm::BuildControls()
{
    resize(620, 420);
    pcMain = new QTabWidget(this);
    setCentralWidget(pcMain);

    vstStatus = new QTreeView(pcMain);
    vstStatus->setObjectName(QStringLiteral("vstStatus"));
    vstStatus->setRootIsDecorated(false);
    vstStatus->setUniformRowHeights(true);
    fStatusModel = new TDBImporterStatusModel(fStatus, vstStatus);
    vstStatus->setModel(fStatusModel);
    vstStatus->header()->resizeSection(0, 120);
    vstStatus->header()->resizeSection(1, 257);
    vstStatus->header()->resizeSection(2, 200);
    pcMain->addTab(vstStatus, Tr("Status"));

    auto* foldersPage = new QWidget(pcMain);
    auto* foldersLayout = new QVBoxLayout(foldersPage);
    fEditFoldersForm = new TEditDBImporterFoldersForm(foldersPage, fDBAccess.Get(), fContext.Get(), fInstance);
    foldersLayout->addWidget(fEditFoldersForm);
    pcMain->addTab(foldersPage, Tr("Monitored Folders"));

    auto* logPage = new QWidget(pcMain);
    auto* logLayout = new QVBoxLayout(logPage);
    memLog = new QPlainTextEdit(logPage);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setMaximumBlockCount(cDBImporterMaxLogLines);
    logLayout->addWidget(memLog);
    auto* fileGroup = new QGroupBox(Tr("Log file"), logPage);
    auto* fileRow = new QHBoxLayout(fileGroup);
    edLogFilename = new QLineEdit(fileGroup);
    edLogFilename->setObjectName(QStringLiteral("edLogFilename"));
    auto* btnSelectFile = new QPushButton(QStringLiteral("..."), fileGroup);
    btnSelectFile->setObjectName(QStringLiteral("btnSelectFile"));
    fileRow->addWidget(edLogFilename);
    fileRow->addWidget(btnSelectFile);
    logLayout->addWidget(fileGroup);
    pcMain->addTab(logPage, Tr("Log"));
    connect(edLogFilename, &QLineEdit::textChanged, this, [this] {
        if (!fLoading)
            FlushConfig();
    });
    // Typing stores each change at once, but log lines keep going to the old file until editing
    // ends. Otherwise lines arriving while "a.log" is typed could leave files named "a" and "a.l"
    // behind.
    connect(edLogFilename, &QLineEdit::editingFinished, this,
            [this] { fEffectiveLogFilename = edLogFilename->text(); });
    connect(btnSelectFile, &QPushButton::clicked, this, &TDBImporterMainForm::SelectLogFile);

    fTrayIcon = new QSystemTrayIcon(windowIcon(), this);
    auto* trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("mnuTrayIcon"));
    connect(trayMenu->addAction(Tr("Restore")), &QAction::triggered, this, &TDBImporterMainForm::RestoreWindow);
    // Goes through close, so closeEvent asks and saves just as for the window's own close button.
    connect(trayMenu->addAction(Tr("Exit")), &QAction::triggered, this, [this] { close(); });
    fTrayIcon->setContextMenu(trayMenu);
    // Only a plain click restores the window; the click that opens the menu reports another
    // reason.
    connect(fTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason iReason) {
        if (iReason == QSystemTrayIcon::Trigger)
            RestoreWindow();
    });
}

// Runs iCall on the window's thread and returns when it is done. A blocking queued call from that
// same thread would wait for itself, hence the direct call. From another thread the window's
// events must be processed meanwhile, or the caller waits on.
void TDBImporterMainForm::CallOnGUIThread(const std::function<void()>& iCall)
{
    if (QThread::currentThread() == thread()) {
        iCall();
        return;
    }
    QMetaObject::invokeMethod(this, [&iCall] { iCall(); }, Qt::BlockingQueuedConnection);
}

// Stores the text in the box, which during typing can be ahead of fEffectiveLogFilename. The
// folders go with the database's ID, the same one used for reading; the log file name does not
// depend on the database.
void TDBImporterMainForm::FlushConfig()
{
    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    if (!config)
        return;
    fFolders->WriteToConfig(*config, fDBAccess ? fDBAccess->GetDatabaseID() : QString());
    config->WriteString(cDBImporterCategory, cOptionsSection, cLogfileKey, edLogFilename->text());
}

// Must run on the GUI thread. The memo gets the line before the file is tried, so a line is shown
// even when it cannot be written. The file is opened and closed for each line, so a new name takes
// effect with the next one.
void TDBImporterMainForm::AddLogLine(const QString& iText, bool iMemoOnly)
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                         locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(": ") + iText;
    memLog->appendPlainText(line);
    memLog->verticalScrollBar()->setValue(memLog->verticalScrollBar()->maximum());
    if (iMemoOnly || fEffectiveLogFilename.isEmpty())
        return;
    const QString filename = ExpandVariables(fInstance, fEffectiveLogFilename);
    QFile file(filename);
    QString failure;
    // write may only fill the buffer, so flush is checked too: a full disk can first show there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        failure = file.errorString();
    else if (file.write((line + u'\n').toUtf8()) < 0 || !file.flush())
        failure = file.errorString();
    file.close();
    if (failure.isEmpty() && file.error() != QFileDevice::NoError)
        failure = file.errorString();
    // iMemoOnly ends the inner call after the memo. Without it the report would try the same
    // failing file again and recurse without end.
    if (!failure.isEmpty())
        AddLogLine(Tr("Error writing to log file %1: %2").arg(filename, failure), true);
}

void TDBImporterMainForm::RefreshStatus()
{
    {
        // The lock must end with this block, as Reset takes the same mutex. With 203 rows listed,
        // the three earliest finished ones are removed; waiting rows stay even if the list remains
        // too long.
        const std::lock_guard lock(fStatus.Mutex);
        fStatus.Prune();
    }
    fStatusModel->Reset();
    vstStatus->viewport()->update();
}

void TDBImporterMainForm::SelectLogFile()
{
    const QString chosen = QFileDialog::getOpenFileName(this, Tr("Select File"), edLogFilename->text(),
                                                        Tr("All Files") + QStringLiteral(" (*)"), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
    // Set by hand because setText emits textChanged but not editingFinished.
    fEffectiveLogFilename = chosen;
    edLogFilename->setText(chosen);
    FlushConfig();
}

// Closes without the question in closeEvent; saving and fOnClosed still follow.
void TDBImporterMainForm::EndSession()
{
    fSessionEnding = true;
    close();
}

void TDBImporterMainForm::RestoreWindow()
{
    fTrayIcon->hide();
    // Comes before raise and activateWindow, which can bring only a visible window to the front.
    showNormal();
    raise();
    activateWindow();
}

// A refusal ignores the event and leaves the window, the monitor and the tray icon as they are.
// Otherwise the settings are stored before fOnClosed runs, so its receiver finds them written. The
// monitor is not stopped here but in the destructor.
void TDBImporterMainForm::closeEvent(QCloseEvent* iEvent)
{
    if (!fSessionEnding && !ConfirmRunModeWindowClose(this, fInstance, Tr("Exit Auto Importer?"), fCloseHooks)) {
        iEvent->ignore();
        return;
    }
    FlushConfig();
    fTrayIcon->hide();
    iEvent->accept();
    if (fOnClosed)
        fOnClosed();
}

// Called for all kinds of changes, not just minimising, so the helper is given the event itself.
void TDBImporterMainForm::changeEvent(QEvent* iEvent)
{
    QMainWindow::changeEvent(iEvent);
    HideMinimisedInTray(this, fTrayIcon, iEvent);
}
