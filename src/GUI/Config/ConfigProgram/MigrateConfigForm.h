#pragma once

// Import of an older version's configuration into a new root folder.
//
// Every version keeps its data in a root folder of its own below the
// versions folder ("<data>/Kestrova/8.x"). CheckConfigMigration offers,
// when the root has no main configuration file yet, the folders of older
// versions; TMigrateConfigForm lets the user pick one (or any folder) and
// copies its configuration files, the standard files at its top level and
// the local databases its database settings name below "$DATAFOLDER\".
//
// Copy entries come from files of the older folder, which may be edited by
// hand: an entry that is absolute or climbs out with ".." (either
// separator) is refused and logged, so nothing is written outside the root.
//
// GUI thread only.

#include "Foundation/MessageDialogEx.h"
#include "GUI/Config/ConfigProgram/ConfigImportEntries.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;

// The older versions below iVersionsFolder: (name, full path) of each
// entry whose name starts with a version number ("8.2", "7.x") and that is
// not iRootFolder itself (compared with a trailing delimiter, letter case
// ignored).
QList<QPair<QString, QString>> FindOlderConfigurations(const QString& iVersionsFolder, const QString& iRootFolder);

// The relative paths (with "/") to copy from iSourceFolder: the files
// below "config/", "standard.kvt", "standardN.kvp" and "standardN.kve" at
// the top, then the local databases named in config/database.ini. Entries
// refused as unsafe are added to oRefused.
QStringList CollectConfigMigrationFiles(const QString& iSourceFolder, QStringList* oRefused = nullptr);

// Copies every entry from iSource to iTarget (both folders), making the
// target folders; a failed copy asks iAsk (mrRetry, mrIgnore or mrAbort)
// with "Error copying %s to %s: %s". False when aborted; what was copied stays.
bool CopyConfigMigrationFiles(const QString& iSource, const QString& iTarget, const QStringList& iEntries,
                              const std::function<TModalResult(const QString& iText)>& iAsk);

// The versions folder of this machine: "<data>/Kestrova".
QString ConfigVersionsFolder();

// The start-up check: unless iForced, nothing happens when the root's
// "config/Kestrova.ini" exists or no older version is found; otherwise the
// dialog is shown modally. True when it imported.
bool CheckConfigMigration(const QString& iRootFolder, bool iForced);
bool CheckConfigMigration(const QString& iRootFolder, bool iForced, const QString& iVersionsFolder);

class TMigrateConfigForm : public QDialog
{
public:
    TMigrateConfigForm(QWidget* iOwner, const QList<QPair<QString, QString>>& iSources, const QString& iRootFolder);

    QTreeWidget* VersionList() const { return fVersions; }
    QLineEdit* UpgradeFolderEdit() const { return fUpgradeFolder; }
    QPushButton* ImportButton() const { return fImport; }
    QPushButton* SkipButton() const { return fSkip; }
    QPushButton* BrowseButton() const { return fBrowse; }

    // The questions and messages (tests answer them).
    std::function<bool(const QString& iText)> Confirm;
    std::function<void(const QString& iText)> Inform;
    std::function<TModalResult(const QString& iText)> AskCopyError;
    std::function<QString(const QString& iCaption, const QString& iStart)> ChooseFolder;

    // Import: asks, collects, copies; accepts the dialog once all is copied.
    void ImportClicked();

private:
    QString fRootFolder;
    QList<QPair<QString, QString>> fSources;
    QTreeWidget* fVersions = nullptr;
    QLineEdit* fUpgradeFolder = nullptr;
    QPushButton* fBrowse = nullptr;
    QPushButton* fImport = nullptr;
    QPushButton* fSkip = nullptr;
};
