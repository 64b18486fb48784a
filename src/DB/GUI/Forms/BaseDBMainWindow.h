#pragma once

// TBaseDBMainWindow: the main-window base of the run modes that work on a
// library database without the playout. ConnectDatabase picks one enabled
// library connection and signs in to it: from the command-line flags
// "db" (a database ID, exact), "U"/"dbuser" and "P"/"dbpassword" (the
// password may come from "--dbpasswordfile" or $KESTROVA_DB_PASSWORD
// instead), from the only connection when it does not force the login, or
// through the login dialog, which stays open after a failed sign-in.
//
// TDBMainWindow: the stand-alone database GUI ("db"): signs in, then runs
// the database window, which a library above this one hands in
// (SetMainFormRunner) because the window needs the item editors.

#include "Classes/Instance/BaseMainWindow.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBOptionTypes.h"

#include <QList>

#include <functional>

class TBaseDBConnection;
class TDBLoginForm;
class TSimpleCmdLineParser;

// What ConnectDatabase meets, replaceable by tests.
struct TConnectDatabaseHooks
{
    // Default: the process-wide parser.
    const TSimpleCmdLineParser* Parser = nullptr;
    // Default: a message box.
    std::function<void(const QString& iMessage)> ShowMessage;
    // Runs the login dialog; default exec().
    std::function<int(TDBLoginForm& iForm)> ShowLogin;
};

// The enabled library connections of the instance in list order; with a
// non-empty iDatabaseID only those whose database ID equals it.
QList<TRef<TBaseDBConnection>> EnabledDBConnections(IInstanceData* iInstance, const QString& iDatabaseID);

class TBaseDBMainWindow : public TBaseMainWindow
{
    KV_CLASS(TBaseDBMainWindow, TBaseMainWindow)

public:
    using TBaseMainWindow::TBaseMainWindow;

    // True with a new access to the chosen connection; false when none
    // could be opened or the user cancelled. Both out values are cleared first.
    bool ConnectDatabase(IInstanceData* iInstance, TDBOption iLoginOption, TRef<IDBAccess>& oAccess,
                         TRef<IDBConnection>& oConnection) const;
    static bool ConnectDatabaseWith(const TConnectDatabaseHooks& iHooks, IInstanceData* iInstance,
                                    TDBOption iLoginOption, TRef<IDBAccess>& oAccess,
                                    TRef<IDBConnection>& oConnection);
};

class TDBMainWindow : public TBaseDBMainWindow
{
    KV_CLASS(TDBMainWindow, TBaseDBMainWindow)

public:
    using TBaseDBMainWindow::TBaseDBMainWindow;
    void Run(const IStrings* iParameters) override;

    // The running instance and access of the stand-alone GUI; null outside it.
    static IInstanceData* RunningInstance();
    static TRef<IDBAccess> RunningAccess();

    // Shows the database window on the access and runs the event loop until
    // it closes.
    using TMainFormRunner = std::function<void(IInstanceData* iInstance, IDBAccess* iAccess)>;
    static void SetMainFormRunner(TMainFormRunner iRunner);
};
