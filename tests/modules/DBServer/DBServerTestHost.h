#pragma once

// The test host of the database server: program instances of their own
// (the core, the audio engine for the file encoder, the database client
// and server modules) on temporary root folders, a library on SQLite or on
// the PostgreSQL of the DBServers fixture with a storage folder and three
// users, the server slot over it on free ports, and curl as the client.
//
// The library's connection answers "/probe" by telling what reached its
// back end (station, parameters, upload document, the remote mark), so the
// server's forwarding is seen from the far side.

#include "Classes/Instance/BaseMainWindow.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/Backend/SQLDBBackend.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "modules/DBServer/DBServerSlot.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// One program instance; the program's start-up (tables, dispatchers,
// modules) runs once per process.
class TTestProgram
{
public:
    TTestProgram();
    ~TTestProgram();
    TTestProgram(const TTestProgram&) = delete;
    TTestProgram& operator=(const TTestProgram&) = delete;

    IInstanceData* Instance() const;
    QString Root() const { return fRoot.path(); }

private:
    QTemporaryDir fRoot;
    std::unique_ptr<TBaseMainWindow> fWindow;
};

struct TCurlReply
{
    int ExitCode = -1;
    int Status = 0;
    // The last response's status line and its header lines by lower-case name.
    QString StatusLine;
    QHash<QByteArray, QByteArray> Headers;
    QByteArray Body;
    QByteArray Errors;

    QByteArray Header(const char* iName) const { return Headers.value(QByteArray(iName)); }
};

// curl -sS with the arguments; headers and body of the last response.
TCurlReply RunCurl(const QStringList& iArguments, int iTimeoutMs = 60000);

// A sine of iSeconds (44.1 kHz stereo WAV) made by sox.
bool MakeTone(const QString& iFilename, double iSeconds);

struct TTestUser
{
    QString Name;
    QString Password;
};

class TServedLibrary
{
public:
    // Manager with every general permission; manager without "delete
    // audio files"; read-only.
    static const TTestUser cManager;
    static const TTestUser cKeeper;
    static const TTestUser cReader;
    static const QString cAdminPassword;

    TServedLibrary(TTestProgram& iProgram, TSQLEngine iEngine);
    ~TServedLibrary();
    TServedLibrary(const TServedLibrary&) = delete;
    TServedLibrary& operator=(const TServedLibrary&) = delete;

    TTestLibraryDatabase& Library() { return *fLibrary; }
    TBaseSQLDBConnection& Connection() { return *fConnection; }
    TDBServerSlot& Slot() { return *fSlot; }
    IInstanceData* Instance() const { return fProgram.Instance(); }
    // Ends with "/".
    // A folder inside a private one, so the tests' "../" files stay out of the other engines' way.
    QString StorageFolder() const { return fStorage.path() + QStringLiteral("/storage/"); }
    QString DatabaseID() const { return fDatabaseID; }

    // Turns the slot on (after its settings are set) and off.
    void Start();
    void Stop();
    quint16 Port() const { return fSlot->GetListeningPort(); }
    QString URL(const QString& iPath) const;
    QStringList Log() const;

    // A file of the storage as a library item with the title; its ID.
    QString AddItem(const QString& iRelativeName, const QString& iTitle);
    // curl with "-u user:password" in front.
    TCurlReply CurlAs(const TTestUser& iUser, const QStringList& iArguments) const;

private:
    TTestProgram& fProgram;
    std::unique_ptr<TTestLibraryDatabase> fLibrary;
    QTemporaryDir fStorage;
    QString fDatabaseID;
    TRef<TBaseSQLDBConnection> fConnection;
    TRef<TDBServerSlot> fSlot;
};
