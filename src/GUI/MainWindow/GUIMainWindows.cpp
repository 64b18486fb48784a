/*
 * Runs the configuration program and the file tagger as main windows of their own. The
 * configuration path puts its checks in RunConfigMode, which reaches dialogs and the form only
 * through hooks that TConfigMainWindow::Run fills in. The tagger shows its form and stays in the
 * event loop until the application quits.
 */
#include "GUI/MainWindow/GUIMainWindows.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TerminationSignals.h"
#include "GUI/Config/ConfigProgram/ConfigForm.h"
#include "GUI/MainWindow/PasswordCheckForm.h"
#include "GUI/MainWindow/TagFilesForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLockFile>
#include <QMessageBox>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("TConfigMainWindow", iText); }

// Starts as RunConfigForm and can be replaced through SetConfigFormRunner; an empty runner makes
// Run show a message instead.
TConfigFormRunner& ConfigFormRunner()
{
    static TConfigFormRunner runner = RunConfigForm;
    return runner;
}

} // namespace

KV_DEFINE_CLASS(TConfigMainWindow, [](TClassInfoBuilder<TConfigMainWindow>&) {})
KV_DEFINE_CLASS(TTagMainWindow, [](TClassInfoBuilder<TTagMainWindow>&) {})

void SetConfigFormRunner(TConfigFormRunner iRunner) { ConfigFormRunner() = std::move(iRunner); }

// The file name is appended as it stands, so iRootFolder has to end with a path separator.
bool PlayoutRunningOn(const QString& iRootFolder)
{
    // The playout holds this lock while it runs; taking it for a moment
    // tells whether it does.
    QLockFile lock(iRootFolder + QStringLiteral("playout.lock"));
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Only a lock held elsewhere counts as running. Other errors, such as a folder that cannot be
    // written, give false.
    return lock.error() == QLockFile::LockFailedError;
}

// Returns false when the user declines the warning or cancels the password, true once the form has
// run. PlayoutRunning may be empty; the other hooks are called unchecked when their step is
// reached.
bool RunConfigMode(IInstanceData* iInstance, const TConfigModeHooks& iHooks)
{
    if (iHooks.PlayoutRunning && iHooks.PlayoutRunning() &&
        !iHooks.Ask(Tr("The playout process seems to be running. It is strongly recommended that you do not use this "
                       "configuration program while playout is running. Continue anyway?")))
        return false;
    // The permission is asked again after every login, so a login that succeeds without granting
    // it prompts once more. Cancelling the prompt is the way out.
    while (!iInstance->UserCanPerformTask(utConfig)) {
        QString password;
        if (!iHooks.PromptPassword(password))
            return false;
        try {
            iInstance->UserLogin(QString(), password);
        } catch (const Exception& e) {
            iHooks.ShowError(e.Message());
        }
    }
    iHooks.RunForm();
    return true;
}

void TConfigMainWindow::Run(const IStrings*)
{
    IInstanceData* instance = Instance();
    // A plain QCoreApplication cannot show widgets, so this stops before any dialog is created.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EMessage(QStringLiteral("The configuration program needs a display"));
    TConfigModeHooks hooks;
    hooks.PlayoutRunning = [instance] { return PlayoutRunningOn(instance->GetRootFolder()); };
    hooks.Ask = [](const QString& iQuestion) {
        return QMessageBox::question(nullptr, QStringLiteral("Kestrova"), iQuestion, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    hooks.PromptPassword = [](QString& oPassword) {
        TPasswordCheckForm form;
        if (form.exec() != QDialog::Accepted)
            return false;
        oPassword = form.GetPassword();
        return true;
    };
    hooks.ShowError = [](const QString& iMessage) { QMessageBox::warning(nullptr, QStringLiteral("Kestrova"), iMessage); };
    hooks.RunForm = [instance] {
        QCoreApplication::setApplicationName(QStringLiteral("Kestrova ") + Tr("Configuration"));
        if (const TConfigFormRunner& runner = ConfigFormRunner())
            runner(instance);
        else
            QMessageBox::information(nullptr, QStringLiteral("Kestrova"),
                                     Tr("The configuration program is not available in this version."));
    };
    RunConfigMode(instance, hooks);
}

void TTagMainWindow::Run(const IStrings*)
{
    IInstanceData* instance = Instance();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EMessage(QStringLiteral("The File Tagger needs a display"));
    if (IDatabaseList* databases = instance->GetDatabases())
        databases->ConnectAllSync();
    ApplyRemoteSessionBuffering();
    TTagFilesForm form(instance);
    // show does not block; form and watcher are locals that must outlive the event loop below.
    form.show();
    // The end of a session leaves through the event loop, so the window
    // keeps its panes and position as on a close.
    const TTerminationSignalWatcher terminationSignals([] { QApplication::quit(); });
    QApplication::exec();
}
