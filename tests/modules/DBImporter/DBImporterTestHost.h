#pragma once

// A program instance with the importer's modules, a SQLite library with a
// storage, a watched folder in a temporary directory and a monitor over them
// whose cycles the test runs on its own thread with short times.

#include "DB/DBImportSettings.h"
#include "modules/DBImporter/DBImporterFolder.h"
#include "modules/DBImporter/DBImporterFolderList.h"
#include "modules/DBImporter/DBImporterModule.h"
#include "modules/DBImporter/DBImporterMonitor.h"
#include "modules/DBImporter/Forms/DBImporterFormsModule.h"
#include "modules/DBServer/DBServerTestHost.h"

#include "Classes/Objects/ModuleRegistry.h"
#include "Playlist/Importers/PlaylistImportProModule.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

// The importer's modules join those of the test host's programs, with the
// playlist importers that make ".txt" and ".xml" playlist files, as in the program.
inline void RegisterImporterModules()
{
    static const bool done = [] {
        { TTestProgram first; }
        for (const TClass module : {ClassOf<TPlaylistImportProModule>(), ClassOf<TDBImporterModule>(),
                                    ClassOf<TDBImporterFormsModule>()})
            if (!ModuleRegistry().Classes().contains(module))
                ModuleRegistry().RegisterModule(module);
        return true;
    }();
    (void)done;
}

struct TImporterModules
{
    TImporterModules() { RegisterImporterModules(); }
};

class TImporterHost
{
public:
    static constexpr qint64 cSettleMs = 400;
    static constexpr qint64 cRetryMs = 1500;

    TImporterHost()
        : fServed(fProgram, seSQLite)
        , fAccess(fServed.Connection().CreateAccess(true))
        , fFolders(MakeInstanceObject<TDBImporterFolderList>(fProgram.Instance()))
    {
        fFolder = MakeInstanceObject<TDBImporterFolder>(fProgram.Instance());
        fFolder->SetFolder(fWatched.path());
        fFolder->SetImportTasks({fitDuration});
        fFolder->SetOptions({});
        fFolder->SetImportSettingsOverride(true);
        fFolder->GetImportSettings()->SetStorage(QStringLiteral("1"));
        fFolders->Add(fFolder.Get());
        TDBImporterMonitorHooks hooks;
        hooks.Log = [this](const QString& iLine) { fLog << iLine; };
        hooks.Refresh = [this] { ++fRefreshes; };
        hooks.Folders = [this] { return TRef<IDBImporterFolderList>(fFolders.Get()); };
        fMonitor = std::make_unique<TDBImporterMonitor>(fProgram.Instance(), fAccess.Get(), fStatus, hooks);
        fMonitor->SetTimings(cSettleMs, cRetryMs, 50);
    }

    IInstanceData* Instance() const { return fProgram.Instance(); }
    QString Watched(const QString& iName = QString()) const { return fWatched.filePath(iName); }
    TDBImporterFolder& Folder() { return *fFolder; }
    TDBImporterFolderList& Folders() { return *fFolders; }
    TDBImporterMonitor& Monitor() { return *fMonitor; }
    TDBImporterStatus& Status() { return fStatus; }
    TServedLibrary& Served() { return fServed; }
    IDBAccess* Access() const { return fAccess.Get(); }
    QStringList& Log() { return fLog; }

    // Log lines that contain iPart.
    QStringList LogWith(const QString& iPart) const { return fLog.filter(iPart); }

    // Runs cycles until iDone holds (true) or the time is up (false).
    template <class F>
    bool CycleUntil(F iDone, int iTimeoutMs = 30000)
    {
        QDeadlineTimer deadline(iTimeoutMs);
        while (!deadline.hasExpired()) {
            fMonitor->RunCycle();
            if (iDone())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The state of a file's row; -1 without one.
    int StateOf(const QString& iName)
    {
        const std::lock_guard lock(fStatus.Mutex);
        const TImportInfo* row = fStatus.Find(Watched(iName));
        return row ? int(row->State) : -1;
    }
    QString IDOf(const QString& iName)
    {
        const std::lock_guard lock(fStatus.Mutex);
        const TImportInfo* row = fStatus.Find(Watched(iName));
        return row ? row->ID : QString();
    }
    int RowCount()
    {
        const std::lock_guard lock(fStatus.Mutex);
        return fStatus.Count();
    }

    static void WriteFile(const QString& iFilename, const QByteArray& iData, bool iAppend = false)
    {
        QFile file(iFilename);
        ASSERT_TRUE(file.open(iAppend ? QIODevice::Append : QIODevice::WriteOnly));
        file.write(iData);
    }

private:
    TImporterModules fModules;
    TTestProgram fProgram;
    TServedLibrary fServed;
    TRef<IDBAccess> fAccess;
    QTemporaryDir fWatched;
    TRef<TDBImporterFolderList> fFolders;
    TRef<TDBImporterFolder> fFolder;
    TDBImporterStatus fStatus;
    std::unique_ptr<TDBImporterMonitor> fMonitor;
    QStringList fLog;
    int fRefreshes = 0;
};
