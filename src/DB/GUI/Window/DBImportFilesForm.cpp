/*
 * Runs an import from the list of files to the finished items. ImportFilesInteractive loads the
 * import settings, shows the form for the destination folder, then imports the tasks one by one
 * and writes each result back into its task. Form and function share one settings object: picking
 * another folder reloads it in place, and the import then uses what it holds. Tasks come from the
 * AddFile and AddItem methods, and their order is that of the file list, the progress items and
 * the import.
 */
#include "DB/GUI/Window/DBImportFilesForm.h"

#include "DB/DBAccess.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/GUI/Window/DBWindowTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Windows/ProgressForm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBImportFilesForm, [](TClassInfoBuilder<TDBImportFilesForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

// Item stays unset here, so the import gets the filename alone.
void TDBImportFileTaskList::AddFile(const QString& iFilename, const QString& iReplaceID)
{
    auto task = std::make_unique<TDBImportFileTask>();
    task->LocalFilename = iFilename;
    task->ReplaceID = iReplaceID;
    fTasks.push_back(std::move(task));
}

void TDBImportFileTaskList::AddFiles(const QStringList& iFilenames)
{
    for (const QString& name : iFilenames)
        AddFile(name, QString());
}

void TDBImportFileTaskList::AddItem(IPlaylistItem* iItem, const QString& iReplaceID)
{
    // Checked before a task is made, so an item of another kind leaves the list as it was.
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
    if (!file)
        throw EAssertionFailed(QStringLiteral("Only file items can be imported"));
    auto task = std::make_unique<TDBImportFileTask>();
    task->LocalFilename = file->GetFilename();
    task->Item = file;
    task->ReplaceID = iReplaceID;
    fTasks.push_back(std::move(task));
}

QStringList TDBImportFileTaskList::ToStrings() const
{
    QStringList names;
    // Bare names for the progress display, one per task and in task order: "/audio/news/a.wav"
    // gives "a.wav".
    for (const auto& task : fTasks)
        names << QFileInfo(task->LocalFilename).fileName();
    return names;
}

TDBImportFilesForm::TDBImportFilesForm(QWidget* iOwner, const QString& iDefaultFolder, bool iReplaceMode,
                                       IDBImportSettings* iImportSettings, const TDBImportFileTaskList& iList,
                                       const QString& iStation, IDBAccess* iDBAccess, IInterface* iContext,
                                       IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fStation(iStation)
    , fReplaceMode(iReplaceMode)
    , fSelectedFolder(iDefaultFolder)
    , fImportSettings(iImportSettings)
{
    setWindowTitle(Tr("Import Files"));
    // The database ID in the section name keeps the form's preferences apart for each database.
    fPreferencesSection = QStringLiteral("DBImportFiles %1").arg(iDBAccess->GetDatabaseID());
    // Has to be built before the folder name is looked up below; the folder picker later uses the
    // same tree.
    fFolders = BuildFolderTree(iDBAccess->GetFolders(), true);

    auto* layout = new QVBoxLayout(this);
    auto* filesBox = new QGroupBox(Tr("Files to import"), this);
    auto* filesLayout = new QVBoxLayout(filesBox);
    fFiles = new QListWidget(filesBox);
    for (int index = 0; index < iList.Count(); ++index)
        fFiles->addItem(iList[index].LocalFilename);
    filesLayout->addWidget(fFiles);
    layout->addWidget(filesBox, 1);

    auto* destination = new QGroupBox(Tr("Destination"), this);
    auto* destinationLayout = new QGridLayout(destination);
    destinationLayout->addWidget(new QLabel(Tr("Folder:"), destination), 0, 0);
    fFolderName = new QLineEdit(destination);
    fFolderName->setReadOnly(true);
    fFolderName->setText(fFolders->NameOfID(fSelectedFolder));
    destinationLayout->addWidget(fFolderName, 0, 1);
    fFolderSelect = new QPushButton(QStringLiteral("..."), destination);
    // In replace mode the folder is fixed to the one passed in.
    fFolderSelect->setEnabled(!fReplaceMode);
    destinationLayout->addWidget(fFolderSelect, 0, 2);
    fImportSettingsButton = new QPushButton(Tr("Advanced Settings..."), destination);
    // The import settings dialog is not part of this program yet; the
    // settings come from the folder, the station or the database default.
    fImportSettingsButton->setEnabled(false);
    destinationLayout->addWidget(fImportSettingsButton, 1, 1, 1, 2, Qt::AlignRight);
    layout->addWidget(destination);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* import = new QPushButton(Tr("Import"), this);
    import->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(import, &QPushButton::clicked, this, &TDBImportFilesForm::TryImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Opening the picker can throw, and an exception must not pass through Qt's signal handling,
    // so the error text goes to a message box.
    connect(fFolderSelect, &QPushButton::clicked, this, [this] {
        RunShowingErrors([this] { ChooseFolder(); },
                         [this](const QString& iText) { QMessageBox::warning(this, windowTitle(), iText); });
    });
    resize(600, 420);
}

TDBImportFilesForm::~TDBImportFilesForm() = default;

// Folder, shown name and settings change together, as the storage may differ from folder to
// folder. The constructor does not load the settings, so its caller has to do that for the default
// folder.
void TDBImportFilesForm::SetSelectedFolder(const QString& iFolder)
{
    fSelectedFolder = iFolder;
    fFolderName->setText(fFolders->NameOfID(fSelectedFolder));
    if (fImportSettings)
        fImportSettings->LoadForFolder(DBAccess(), fStation, fSelectedFolder);
}

void TDBImportFilesForm::ChooseFolder()
{
    TDBSelectFolderForm picker(this, Instance(), Context(), DBAccess(), fFolders.get(), fSelectedFolder, false);
    // Cancelling the picker keeps the folder and the settings loaded for it.
    if (picker.exec() == QDialog::Accepted)
        SetSelectedFolder(picker.SelectedFolder());
}

// Accepts only when the settings name a storage. Otherwise, and also without any settings, the
// form stays open and tells the user where to set one.
void TDBImportFilesForm::TryImport()
{
    if (fImportSettings && !fImportSettings->GetStorage().isEmpty()) {
        accept();
        return;
    }
    const QString message =
        Tr("Please select the destination storage from the Advanced Settings. To skip this step in the future, set "
           "up the default import options (in the database settings), or specific import settings for the "
           "destination folder (in the folder properties).");
    // A set ShowMessage takes the place of the modal box, so the form can run without one.
    if (ShowMessage)
        ShowMessage(message);
    else
        QMessageBox::information(this, windowTitle(), message);
}

// Returns true if at least one file was imported, false on cancel or when each one failed. Which
// files succeeded is told by WasImported and ResultItem of the tasks in ioList.
bool ImportFilesInteractive(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                            const QString& iDefaultFolder, bool iReplaceMode, TDBImportFileTaskList& ioList,
                            const QString& iStation, IDBAccess* iDBAccess, const TImportFilesInteractiveHooks& iHooks)
{
    const TRef<TDBImportSettings> settings = MakeInstanceObject<TDBImportSettings>(iInstance);
    // Loaded before the form exists, because TryImport tests the storage even if the user never
    // picks a folder.
    settings->LoadForFolder(iDBAccess, iStation, iDefaultFolder);
    QString folder;
    {
        // The block ends the form's life before the progress display starts, so the chosen folder
        // is copied out first.
        TDBImportFilesForm form(iOwner, iDefaultFolder, iReplaceMode, settings.Get(), ioList, iStation, iDBAccess,
                                iContext, iInstance);
        const bool accepted = iHooks.RunDialog ? iHooks.RunDialog(form) : form.exec() == QDialog::Accepted;
        if (!accepted)
            return false;
        folder = form.SelectedFolder();
    }
    // A RunDialog hook can report acceptance without going through TryImport, so the storage is
    // tested again before any file is touched.
    if (settings->GetStorage().isEmpty())
        throw EMessage(QCoreApplication::translate("Kestrova", "Error: Destination storage not specified"));

    TDBAccess& access = *QueryForced<TDBAccess>(iDBAccess);
    const QString title = QCoreApplication::translate("Kestrova", "Import Files");
    const TRef<IProgressIndicator> progress =
        iHooks.CreateProgress ? iHooks.CreateProgress(iOwner, title)
                              : TRef<IProgressIndicator>(MakeRef<TProgressFormIndicator>(iOwner, true, acNever, title,
                                                                                         iContext, iInstance));
    // The items are listed in task order, matching the loop below.
    const TRef<IProgressIndicatorAccess> run =
        progress->StartProgressWithItems(MakeRef<TStringsAdapter>(ioList.ToStrings()).Get());
    bool imported = false;
    for (int index = 0; index < ioList.Count(); ++index) {
        TDBImportFileTask& task = ioList[index];
        const TRef<IProgressIndicator> sub =
            run->CreateProgressIndicator(QFileInfo(task.LocalFilename).fileName(), false, acNoErrors);
        // A failure ends only its own file. If the second of three files fails, its error goes to
        // its own indicator, the first and third are still imported, and the result is true.
        try {
            task.ResultItem = access.ImportFile(task.LocalFilename, task.Item.Get(), iStation, folder, task.ReplaceID,
                                                settings.Get(), sub.Get());
            // Reached only if ImportFile did not throw, so a failed task keeps the value it had.
            task.WasImported = true;
            imported = true;
        } catch (const EAbort&) {
            // An abort ends the whole run instead of counting as one file's error. Tasks finished
            // before it keep their results in ioList, though the function returns no value.
            throw;
        } catch (const std::exception& e) {
            if (sub)
                sub->SetError(DBWindowErrorText(e));
        }
    }
    return imported;
}
