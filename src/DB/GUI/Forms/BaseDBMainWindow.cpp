#include "DB/GUI/Forms/BaseDBMainWindow.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/BaseDBConnection.h"
#include "DB/DatabaseIntf.h"
#include "DB/GUI/Forms/DBLoginForm.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SimpleCmdLineParser.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

KV_DEFINE_CLASS(TBaseDBMainWindow, [](TClassInfoBuilder<TBaseDBMainWindow>&) {})
KV_DEFINE_CLASS(TDBMainWindow, [](TClassInfoBuilder<TDBMainWindow>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

struct TRunningDBGUI
{
    IInstanceData* Instance = nullptr;
    TRef<IDBAccess> Access;
};

TDBMainWindow::TMainFormRunner& MainFormRunner()
{
    static TDBMainWindow::TMainFormRunner runner;
    return runner;
}

TRunningDBGUI& RunningDBGUI()
{
    static TRunningDBGUI running;
    return running;
}

bool PersistentFor(const TBaseDBConnection& iConnection)
{
    return iConnection.GetOptions().Contains(dboPersistentSQLConnection);
}

} // namespace

QList<TRef<TBaseDBConnection>> EnabledDBConnections(IInstanceData* iInstance, const QString& iDatabaseID)
{
    QList<TRef<TBaseDBConnection>> candidates;
    IDatabaseList* databases = iInstance ? iInstance->GetDatabases() : nullptr;
    if (!databases)
        return candidates;
    for (int index = 0; index < databases->GetCount(); ++index) {
        const TRef<IDatabase> database = databases->GetItem(index);
        if (!database || !database->GetEnabled() || !Query<IDBConnection>(database.Get()))
            continue;
        auto* connection = dynamic_cast<TBaseDBConnection*>(database.Get());
        if (!connection || (!iDatabaseID.isEmpty() && connection->GetDatabaseID() != iDatabaseID))
            continue;
        candidates << TRef<TBaseDBConnection>(connection);
    }
    return candidates;
}

bool TBaseDBMainWindow::ConnectDatabase(IInstanceData* iInstance, TDBOption iLoginOption, TRef<IDBAccess>& oAccess,
                                        TRef<IDBConnection>& oConnection) const
{
    return ConnectDatabaseWith(TConnectDatabaseHooks(), iInstance, iLoginOption, oAccess, oConnection);
}

bool TBaseDBMainWindow::ConnectDatabaseWith(const TConnectDatabaseHooks& iHooks, IInstanceData* iInstance,
                                            TDBOption iLoginOption, TRef<IDBAccess>& oAccess,
                                            TRef<IDBConnection>& oConnection)
{
    oAccess.Reset();
    oConnection.Reset();
    const TSimpleCmdLineParser& parser = iHooks.Parser ? *iHooks.Parser : CmdLineParser();
    const auto showMessage = [&](const QString& iMessage) {
        if (iHooks.ShowMessage)
            iHooks.ShowMessage(iMessage);
        else
            QMessageBox::information(nullptr, QCoreApplication::applicationName(), iMessage);
    };
    const QString databaseID = parser.GetFlagValue(QStringLiteral("db"), QStringLiteral("db"));
    const QString user = parser.GetFlagValue(QStringLiteral("U"), QStringLiteral("dbuser"));
    const QString password = GetDatabasePasswordSetting(parser);

    const QList<TRef<TBaseDBConnection>> candidates = EnabledDBConnections(iInstance, databaseID);
    if (candidates.isEmpty()) {
        showMessage(Tr("No database connections found."));
        return false;
    }
    const auto open = [&](const TRef<TBaseDBConnection>& iConnection, const TDBAuthData& iAuthData, bool iPersistent) {
        oAccess = iConnection->CreateAccessWithAuthentication(iAuthData, iPersistent);
        oConnection = TRef<IDBConnection>(iConnection.Get());
    };

    if (!user.isEmpty() && !password.isEmpty()) {
        try {
            open(candidates.first(), TDBAuthData::NewCredentials(user, password), PersistentFor(*candidates.first()));
            return true;
        } catch (const Exception& e) {
            showMessage(e.Message());
            return false;
        }
    }
    if (candidates.size() == 1 && !candidates.first()->GetOptions().Contains(iLoginOption)) {
        try {
            open(candidates.first(), candidates.first()->GetDefaultAuthData(), PersistentFor(*candidates.first()));
            return true;
        } catch (const Exception& e) {
            showMessage(e.Message());
            return false;
        }
    }

    TDBLoginForm form(nullptr, iLoginOption, candidates, iInstance);
    form.setWindowIcon(QApplication::windowIcon());
    for (;;) {
        const int result = iHooks.ShowLogin ? iHooks.ShowLogin(form) : form.exec();
        if (result != QDialog::Accepted)
            return false;
        const int index = form.GetSelectedIndex();
        if (index < 0 || index >= candidates.size())
            continue;
        try {
            // The access made here never asks for a persistent back end.
            open(candidates[index], TDBAuthData::NewCredentials(form.GetUser(), form.GetPassword()), false);
            return true;
        } catch (const Exception& e) {
            showMessage(Tr("Connection to database failed: %1").arg(e.Message()));
        }
    }
}

void TDBMainWindow::SetMainFormRunner(TMainFormRunner iRunner) { MainFormRunner() = std::move(iRunner); }

IInstanceData* TDBMainWindow::RunningInstance() { return RunningDBGUI().Instance; }
TRef<IDBAccess> TDBMainWindow::RunningAccess() { return RunningDBGUI().Access; }

void TDBMainWindow::Run(const IStrings*)
{
    IInstanceData* instance = Instance();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EMessage(QStringLiteral("The database window needs a display"));
    QCoreApplication::setApplicationName(QStringLiteral("KestrovaDB"));
    TRunningDBGUI& running = RunningDBGUI();
    running.Instance = instance;
    IRemoteController* remotes = instance->GetRemoteController();
    if (remotes && instance->GetOptions().Contains(goRemotesForTagging))
        remotes->SetActive(true);
    ApplyRemoteSessionBuffering();

    TRef<IDBConnection> connection;
    if (!ConnectDatabase(instance, dboManagementLogin, running.Access, connection)) {
        running = TRunningDBGUI();
        if (remotes)
            remotes->SetActive(false);
        return;
    }
    auto* baseConnection = dynamic_cast<TBaseDBConnection*>(connection.Get());
    if (baseConnection)
        baseConnection->SetCurrentAccess(running.Access);
    if (const TMainFormRunner& runner = MainFormRunner())
        runner(instance, running.Access.Get());
    else
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), Tr("The database window is not available."));
    if (baseConnection) {
        baseConnection->SetCurrentAccess({});
        baseConnection->SetActive(false);
    }
    if (remotes)
        remotes->SetActive(false);
    running = TRunningDBGUI();
}
