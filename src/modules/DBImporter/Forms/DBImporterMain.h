#pragma once

// The automatic importer's window: the status list of the files the
// monitor knows ("Status"), the page of the watched folders ("Monitored
// Folders") and the log ("Log": the newest 50 lines and the log file, which
// keeps every line). The folders of the connected database and the log
// file name live in category "dbimporter" and are written on every change
// of the log file name and when the window goes. Minimised, the window
// hides in the notification area. Closing asks "Exit Auto Importer?" and
// then for the exit password when one is set; the end of the session
// closes without either.

#include "DB/DBAccessIntf.h"
#include "DB/GUI/Forms/DBRunModeWindowTools.h"
#include "Foundation/Interface.h"
#include "modules/DBImporter/DBImporterMonitor.h"

#include <QAbstractTableModel>
#include <QMainWindow>

#include <functional>
#include <memory>

class IInstanceData;
class QLineEdit;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTabWidget;
class QTreeView;
class TDBImporterFolderList;
class TEditDBImporterFoldersForm;
class TFormContext;

inline constexpr int cDBImporterMaxLogLines = 50;

// What closing the window meets, replaceable by tests.
using TDBImporterCloseHooks = TDBRunModeCloseHooks;

class TDBImporterStatusModel : public QAbstractTableModel
{
public:
    TDBImporterStatusModel(TDBImporterStatus& iStatus, QObject* iParent);

    int rowCount(const QModelIndex& iParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& iParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& iIndex, int iRole) const override;
    QVariant headerData(int iSection, Qt::Orientation iOrientation, int iRole) const override;
    // Takes the status list's length (under its mutex).
    void Reset();

private:
    TDBImporterStatus& fStatus;
    int fCount = 0;
};

class TDBImporterMainForm : public QMainWindow
{
public:
    // With iStartMonitor false the monitor is made but not started (tests
    // run its cycles themselves).
    TDBImporterMainForm(IInstanceData* iInstance, IDBAccess* iDBAccess, bool iStartMonitor = true,
                        QWidget* iParent = nullptr);
    ~TDBImporterMainForm() override;

    void SetCloseHooks(TDBImporterCloseHooks iHooks) { fCloseHooks = std::move(iHooks); }
    void SetOnClosed(std::function<void()> iOnClosed) { fOnClosed = std::move(iOnClosed); }
    void EndSession();
    void RestoreWindow();

    // Writes the folders and the log file name.
    void FlushConfig();
    // Date and time, ": " and the text into the memo (the newest 50 lines)
    // and, unless iMemoOnly, appended to the log file.
    void AddLogLine(const QString& iText, bool iMemoOnly = false);
    // Prunes finished rows past 200 and repaints the list.
    void RefreshStatus();

    TDBImporterStatus& Status() { return fStatus; }
    TDBImporterMonitor& Monitor() { return *fMonitor; }
    TDBImporterFolderList& Folders() const;
    TEditDBImporterFoldersForm* FoldersPage() const { return fEditFoldersForm; }
    QPlainTextEdit* LogMemo() const { return memLog; }
    QLineEdit* LogFilenameEdit() const { return edLogFilename; }
    QTreeView* StatusView() const { return vstStatus; }
    TDBImporterStatusModel* StatusModel() const { return fStatusModel; }
    QSystemTrayIcon* TrayIcon() const { return fTrayIcon; }
    QTabWidget* Pages() const { return pcMain; }
    QString EffectiveLogFilename() const { return fEffectiveLogFilename; }

protected:
    void closeEvent(QCloseEvent* iEvent) override;
    void changeEvent(QEvent* iEvent) override;

private:
    void BuildControls();
    // A call from the monitor thread, made on this window's thread and waited for.
    void CallOnGUIThread(const std::function<void()>& iCall);
    void SelectLogFile();

    IInstanceData* const fInstance;
    const TRef<IDBAccess> fDBAccess;
    TRef<TFormContext> fContext;
    TRef<TDBImporterFolderList> fFolders;
    TDBImporterStatus fStatus;
    std::unique_ptr<TDBImporterMonitor> fMonitor;
    QString fEffectiveLogFilename;
    bool fSessionEnding = false;
    bool fLoading = true;
    TDBImporterCloseHooks fCloseHooks;
    std::function<void()> fOnClosed;

    QTabWidget* pcMain = nullptr;
    QTreeView* vstStatus = nullptr;
    TDBImporterStatusModel* fStatusModel = nullptr;
    TEditDBImporterFoldersForm* fEditFoldersForm = nullptr;
    QPlainTextEdit* memLog = nullptr;
    QLineEdit* edLogFilename = nullptr;
    QSystemTrayIcon* fTrayIcon = nullptr;
};
