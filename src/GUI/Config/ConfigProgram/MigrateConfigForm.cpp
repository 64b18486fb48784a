/*
 * Finds older configuration folders, lets the user choose one and copies its files into the
 * current root. CheckConfigMigration decides whether the dialog opens at all and feeds it the list
 * from FindOlderConfigurations. In the dialog, the version list and the browse button both only
 * fill the folder edit, and ImportClicked works from that edit's text. It then runs in a fixed
 * order: confirm, collect the relative entries, copy them, report, accept. Leaving that sequence
 * early keeps the dialog open.
 */
#include "GUI/Config/ConfigProgram/MigrateConfigForm.h"

#include "GUI/Config/ConfigProgram/ConfigImportEntries.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Callers append relative paths to the result or cut by its length, so it must end in exactly the
// separator that they expect.
QString WithDelimiter(QString iPath)
{
    iPath.replace(u'\\', u'/');
    if (!iPath.endsWith(u'/'))
        iPath += u'/';
    return iPath;
}

} // namespace

QList<QPair<QString, QString>> FindOlderConfigurations(const QString& iVersionsFolder, const QString& iRootFolder)
{
    // Only the start is anchored: "8.2", "7.x" and "8.2 beta" match, while "8" alone does not.
    static const QRegularExpression version(QStringLiteral("^\\d+\\.(\\d+|x)"));
    QList<QPair<QString, QString>> result;
    // cleanPath drops a trailing slash and WithDelimiter puts it back, so "C:/Data/8.X" and
    // "c:/data/8.x/" both become "c:/data/8.x/". The entries are compared by absolute path, so
    // iRootFolder has to be absolute to be recognised.
    const QString root = WithDelimiter(QDir::cleanPath(iRootFolder)).toLower();
    const QDir folder(iVersionsFolder);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!version.match(entry.fileName()).hasMatch())
            continue;
        const QString path = entry.absoluteFilePath();
        if (WithDelimiter(QDir::cleanPath(path)).toLower() == root)
            continue;
        result.append({entry.fileName(), path});
    }
    return result;
}

QStringList CollectConfigMigrationFiles(const QString& iSourceFolder, QStringList* oRefused)
{
    static const QRegularExpression playlist(QStringLiteral("^standard\\d+.kvp"));
    static const QRegularExpression events(QStringLiteral("^standard\\d+.kve"));
    const QString source = WithDelimiter(iSourceFolder);
    QStringList result;
    const TRef<IStrings> files = FindFiles(source + QStringLiteral("*.*"), true);
    for (int i = 0; i < files->GetCount(); ++i) {
        // Cuts the prefix by length: with source "D:/old/", "D:/old/config/a.ini" becomes
        // "config/a.ini". This relies on FindFiles returning names that begin with source as
        // spelled here.
        const QString relative = files->GetItem(i).mid(source.size());
        // Everything below "config/" is taken at any depth. The other tests look at the start of
        // the whole relative path, so "standard12.kvp" counts but "sub/standard12.kvp" does not.
        if (relative.startsWith(QLatin1String("config/")) || relative == QLatin1String("standard.kvt") ||
            playlist.match(relative).hasMatch() || events.match(relative).hasMatch())
            result.append(relative);
    }
    QStringList refused;
    // These names come from the ini text and not from the file search, so a database that is named
    // but absent is still listed and only comes to light when it is copied.
    result.append(LocalDatabaseEntries(source + QStringLiteral("config/database.ini"), &refused));
    for (const QString& entry : refused)
        qWarning().noquote() << QStringLiteral("Configuration import: refused to copy %1").arg(entry);
    if (oRefused)
        oRefused->append(refused);
    return result;
}

bool CopyConfigMigrationFiles(const QString& iSource, const QString& iTarget, const QStringList& iEntries,
                              const std::function<TModalResult(const QString& iText)>& iAsk)
{
    const QString source = WithDelimiter(iSource);
    const QString target = WithDelimiter(iTarget);
    for (const QString& entry : iEntries) {
        // Checked again because this function accepts a list from any caller. A refused entry is
        // passed over without a question and does not change the result.
        if (!IsSafeRelativeEntry(entry))
            continue;
        const QString from = source + entry;
        const QString to = target + entry;
        // Only a retry goes round again; success and ignore both leave this loop and move on to
        // the next entry.
        for (;;) {
            try {
                // mkpath also succeeds when the folder already exists. Its failure is raised as an
                // exception so that it reaches the same question as a failed copy.
                if (!QDir().mkpath(QFileInfo(to).absolutePath()))
                    throw EInOutError(QStringLiteral("Cannot create folder %1").arg(QFileInfo(to).absolutePath()));
                CopyFileOrRaise(from, to, true);
                break;
            } catch (const Exception& e) {
                const TModalResult answer =
                    iAsk(Translated("Error copying %1 to %2: %3").arg(from, to, e.Message()));
                if (answer == mrRetry)
                    continue;
                if (answer == mrIgnore)
                    break;
                // Any answer other than retry or ignore counts as abort, and the remaining entries
                // are not tried.
                return false;
            }
        }
    }
    return true;
}

QString ConfigVersionsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrova");
}

bool CheckConfigMigration(const QString& iRootFolder, bool iForced)
{
    return CheckConfigMigration(iRootFolder, iForced, ConfigVersionsFolder());
}

bool CheckConfigMigration(const QString& iRootFolder, bool iForced, const QString& iVersionsFolder)
{
    // iForced bypasses this check and the one for an empty source list, so the dialog can open
    // with no versions to pick; the user then types or browses to a folder.
    if (!iForced && QFileInfo::exists(WithDelimiter(iRootFolder) + QStringLiteral("config/Kestrova.ini")))
        return false;
    const QList<QPair<QString, QString>> sources = FindOlderConfigurations(iVersionsFolder, iRootFolder);
    if (sources.isEmpty() && !iForced)
        return false;
    TMigrateConfigForm form(nullptr, sources, iRootFolder);
    // Accepted is reached only through the end of ImportClicked; Skip rejects the dialog and gives
    // false.
    return form.exec() == QDialog::Accepted;
}

TMigrateConfigForm::TMigrateConfigForm(QWidget* iOwner, const QList<QPair<QString, QString>>& iSources,
                                       const QString& iRootFolder)
    : QDialog(iOwner), fRootFolder(iRootFolder), fSources(iSources)
{
    // No is the default button, so pressing Enter by reflex does not overwrite the current
    // configuration.
    Confirm = [this](const QString& iText) {
        return QMessageBox::question(this, windowTitle(), iText, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    Inform = [this](const QString& iText) { QMessageBox::information(this, windowTitle(), iText); };
    AskCopyError = [](const QString& iText) { return AskAbortRetryIgnore(iText); };
    ChooseFolder = [this](const QString& iCaption, const QString& iStart) {
        return QFileDialog::getExistingDirectory(this, iCaption, iStart);
    };
    setWindowTitle(Translated("Import Configuration"));
    auto* layout = new QVBoxLayout(this);
    for (const char* text :
         {"If you have an older version of the software installed, you can import the existing configuration into "
          "this new version.",
          "Please select the source version from the list below, or click the button to manually choose a source "
          "configuration folder."}) {
        auto* label = new QLabel(Translated(text), this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    fVersions = new QTreeWidget(this);
    fVersions->setRootIsDecorated(false);
    fVersions->setSelectionBehavior(QAbstractItemView::SelectRows);
    fVersions->setHeaderLabels({Translated("Version"), Translated("Data Folder")});
    for (const auto& source : fSources)
        new QTreeWidgetItem(fVersions, {source.first, source.second});
    layout->addWidget(fVersions, 1);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(Translated("Upgrade source:"), this));
    fUpgradeFolder = new QLineEdit(this);
    folderRow->addWidget(fUpgradeFolder, 1);
    fBrowse = new QPushButton(QStringLiteral("..."), this);
    folderRow->addWidget(fBrowse);
    layout->addLayout(folderRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    fImport = new QPushButton(Translated("Import"), this);
    fImport->setDefault(true);
    // The edit starts out empty and textChanged has not fired yet, so the button's first state has
    // to be set by hand.
    fImport->setEnabled(false);
    fSkip = new QPushButton(Translated("Skip"), this);
    buttons->addWidget(fImport);
    buttons->addWidget(fSkip);
    layout->addLayout(buttons);

    connect(fVersions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* iItem) {
        // The current item is null when the list loses its current row; the edit then keeps its
        // text. Column 1 holds the full path.
        if (iItem)
            fUpgradeFolder->setText(iItem->text(1));
    });
    connect(fVersions, &QTreeWidget::itemDoubleClicked, this, [this] { ImportClicked(); });
    connect(fUpgradeFolder, &QLineEdit::textChanged, this,
            [this](const QString& iText) { fImport->setEnabled(!iText.isEmpty()); });
    connect(fBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = ChooseFolder(Translated("Source folder"), fUpgradeFolder->text());
        // An empty result means that the folder dialog was cancelled, and the typed folder stays.
        if (!folder.isEmpty())
            fUpgradeFolder->setText(folder);
    });
    connect(fImport, &QPushButton::clicked, this, &TMigrateConfigForm::ImportClicked);
    connect(fSkip, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
}

void TMigrateConfigForm::ImportClicked()
{
    const QString sourceText = fUpgradeFolder->text();
    // A double-click in the list comes here without passing through the Import button, so its
    // disabled state is no protection against an empty folder.
    if (sourceText.isEmpty())
        return;
    if (!Confirm(Translated("Are you sure that you want to import the configuration from %1? This will overwrite "
                            "the current configuration.")
                     .arg(sourceText)))
        return;
    const QStringList entries = CollectConfigMigrationFiles(sourceText);
    if (entries.isEmpty()) {
        Inform(Translated("Did not find any configuration files in the source folder."));
        return;
    }
    // After an abort the dialog stays open, so the user can import again or choose another source.
    if (!CopyConfigMigrationFiles(sourceText, fRootFolder, entries, AskCopyError))
        return;
    Inform(Translated("Configuration imported successfully.") + QStringLiteral("\r\r") + entries.join(u'\n'));
    accept();
}
