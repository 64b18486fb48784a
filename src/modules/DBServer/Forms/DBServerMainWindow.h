#pragma once

// The "dbserver" run mode: picks one enabled SQL library connection (the
// "db" flag narrows them to one database ID, several are offered in
// "Select Database"), and serves it in the server window. One window per
// root folder and database: a second start for the same pair asks the
// running one, over a local socket only this user may reach, to come to
// the front and ends; another database gets a window of its own.

#include "DB/GUI/Forms/BaseDBMainWindow.h"

#include <QStringList>

#include <functional>

// What the run meets before the window, replaceable by tests.
struct TDBServerRunHooks
{
    // Default: the process-wide parser.
    const TSimpleCmdLineParser* Parser = nullptr;
    std::function<void(const QString& iMessage)> ShowMessage;
    // "Select Database" over the captions; false on Cancel.
    std::function<bool(const QStringList& iCaptions, int& oIndex)> SelectDatabase;
};

// The enabled SQL connections (local or network, no server clients) with
// database ID iDatabaseID when it is not empty.
QList<TRef<TBaseDBConnection>> DBServerCandidates(IInstanceData* iInstance, const QString& iDatabaseID);
// "DBServer " + the lower-case hexadecimal MD5 of the root folder in upper
// case without trailing delimiter, a blank and the database ID.
QString DBServerSingleInstanceName(const QString& iRootFolder, const QString& iDatabaseID);
// The local socket of that name in the user's runtime folder.
QString DBServerSingleInstanceSocket(const QString& iRootFolder, const QString& iDatabaseID);

class TDBServerMainWindow : public TBaseDBMainWindow
{
    KV_CLASS(TDBServerMainWindow, TBaseDBMainWindow)

public:
    using TBaseDBMainWindow::TBaseDBMainWindow;
    void Run(const IStrings* iParameters) override;

    // The connection the run serves; null when it ends before the window.
    static TRef<TBaseDBConnection> ChooseConnection(IInstanceData* iInstance, const TDBServerRunHooks& iHooks);
};
