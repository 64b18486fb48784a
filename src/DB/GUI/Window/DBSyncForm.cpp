/*
 * Builds the synchronize window and carries out its actions on two lists, new files on the left
 * and missing items on the right. The first show queues Scan, which fills both lists; from then on
 * the rows themselves are the working data, each carrying its ID, filename and error text in item
 * roles. Import, delete, join and repair read rows by index, call the database, and take out the
 * rows that succeeded, so what is left is what still needs work. Each selection change passes
 * through UpdateButtons, which sets the buttons and the two "Select all" boxes. The import
 * settings are read in the constructor and written back in the destructor.
 */
#include "DB/GUI/Window/DBSyncForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/GUI/Window/DBWindowTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBSyncForm, [](TClassInfoBuilder<TDBSyncForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
// A row's visible text is not enough to rebuild its item, since missing rows show the ID behind
// the name. AddRow stores the three parts under these roles and RowItem reads them back; both must
// use the same set.
constexpr int cIDRole = Qt::UserRole;
constexpr int cFilenameRole = Qt::UserRole + 1;
constexpr int cErrorRole = Qt::UserRole + 2;

// Returns the indices in ascending order. The callers rely on that when they walk the list
// backwards to remove rows, and ImportSelected also when it pairs records with rows.
QList<int> SelectedRows(const QListWidget* iList)
{
    QList<int> rows;
    for (int row = 0; row < iList->count(); ++row)
        if (iList->item(row)->isSelected())
            rows << row;
    return rows;
}

} // namespace

TDBSyncForm::TDBSyncForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IDBAccess* iDatabase,
                         const QString& iStorageID)
    : TBaseDBAccessForm(iOwner, iDatabase, iContext, iInstance)
    , fStorageID(iStorageID)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(Tr("Synchronize Storage"));
    fStorageDir = iDatabase->GetStorageLocation(iStorageID);
    // Join puts this directly in front of a relative filename, so a non-empty directory must end
    // in a slash. An empty location stays empty rather than turning into the root "/".
    if (!fStorageDir.isEmpty() && !fStorageDir.endsWith(u'/'))
        fStorageDir += u'/';
    // The section name holds both the database and the storage ID, so each storage of each
    // database keeps its own import settings.
    fPreferencesSection = QStringLiteral("DBSync %1 %2").arg(iDatabase->GetDatabaseID(), iStorageID);

    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    const TFileImportTasks defaultTasks = factory ? factory->GetDefaultImportTasks() : TFileImportTasks();
    fFileImportTasks = defaultTasks;
    TPlaylistItemType itemType = pitUnknown;
    bool preserve = false;
    fFolder = QStringLiteral("unsorted");
    if (config) {
        // The default tasks are used twice: as the text to read when nothing is stored, and as the
        // fallback passed to the parser. Without a configuration the values assigned above simply
        // stay.
        fFileImportTasks = TEnumSet<TFileImportTasks>::FromString(
            config->ReadString(cPreferences, fPreferencesSection, QStringLiteral("ImportTasks"),
                               TEnumSet<TFileImportTasks>::ToString(defaultTasks)),
            defaultTasks);
        itemType = TEnum<TPlaylistItemType>::FromKeyDef(
            config->ReadString(cPreferences, fPreferencesSection, QStringLiteral("ItemType"),
                               TEnum<TPlaylistItemType>::ToKey(pitUnknown)),
            pitUnknown);
        fFolder = config->ReadString(cPreferences, fPreferencesSection, QStringLiteral("DefaultFolder"), fFolder);
        preserve = config->ReadOnOff(cPreferences, fPreferencesSection, QStringLiteral("PreserveFolderStructure"), false);
    }
    fFoldersArray = iDatabase->GetFolders();
    fFolders = BuildFolderTree(fFoldersArray, true);

    auto* layout = new QVBoxLayout(this);
    auto* halves = new QHBoxLayout;
    layout->addLayout(halves, 1);

    auto* newBox = new QGroupBox(Tr("New Files"), this);
    auto* newLayout = new QVBoxLayout(newBox);
    fNewFiles = new QListWidget(newBox);
    fNewFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    newLayout->addWidget(fNewFiles, 1);
    fNewSelectAll = new QCheckBox(Tr("Select all"), newBox);
    fNewSelectAll->setTristate(true);
    newLayout->addWidget(fNewSelectAll);
    auto* options = new QGroupBox(Tr("Import Options"), newBox);
    auto* optionsLayout = new QGridLayout(options);
    optionsLayout->addWidget(new QLabel(Tr("Set type to:"), options), 0, 0);
    fItemType = new QComboBox(options);
    // Each entry carries its ordinal as item data. Selecting, saving and importing all go through
    // that data and not through the combo box index, so the entries could be reordered without
    // changing the meaning of a choice.
    for (int ordinal = 0; ordinal < TEnum<TPlaylistItemType>::GetKeys().size(); ++ordinal)
        fItemType->addItem(TEnum<TPlaylistItemType>::ToCaption(TEnum<TPlaylistItemType>::FromOrd(ordinal)), ordinal);
    fItemType->setCurrentIndex(fItemType->findData(TEnum<TPlaylistItemType>::ToOrd(itemType)));
    optionsLayout->addWidget(fItemType, 0, 1, 1, 2);
    optionsLayout->addWidget(new QLabel(Tr("Add to folder:"), options), 1, 0);
    fFolderName = new QLineEdit(options);
    fFolderName->setReadOnly(true);
    // fFolder holds the folder's ID, which is what gets stored and sent with an import; the line
    // edit only shows the name looked up in the tree.
    fFolderName->setText(fFolders->NameOfID(fFolder));
    optionsLayout->addWidget(fFolderName, 1, 1);
    auto* folderSelect = new QPushButton(QStringLiteral("..."), options);
    optionsLayout->addWidget(folderSelect, 1, 2);
    fPreserveFolderStructure = new QCheckBox(Tr("Preserve folder structure"), options);
    fPreserveFolderStructure->setChecked(preserve);
    optionsLayout->addWidget(fPreserveFolderStructure, 2, 0, 1, 3);
    optionsLayout->addWidget(new QLabel(Tr("Import Tasks:"), options), 3, 0);
    fImportTasks = new QPushButton(Tr("Select..."), options);
    // The task picker belongs to the import settings dialog, which is not
    // part of this program yet: the stored tasks are used as they are.
    fImportTasks->setEnabled(false);
    QStringList taskCaptions;
    for (int ordinal = 0; ordinal < TEnum<TFileImportTask>::GetKeys().size(); ++ordinal)
        if (fFileImportTasks.Contains(TEnum<TFileImportTask>::FromOrd(ordinal)))
            taskCaptions << TEnum<TFileImportTask>::ToCaption(TEnum<TFileImportTask>::FromOrd(ordinal));
    // The button is disabled but its tooltip still tells which tasks an import will run, one
    // caption per line.
    fImportTasks->setToolTip(taskCaptions.join(u'\n'));
    optionsLayout->addWidget(fImportTasks, 3, 1);
    newLayout->addWidget(options);
    fImport = new QPushButton(Tr("Import Selected Files"), newBox);
    newLayout->addWidget(fImport);
    halves->addWidget(newBox);

    auto* missingBox = new QGroupBox(Tr("Missing Files"), this);
    auto* missingLayout = new QVBoxLayout(missingBox);
    fMissingFiles = new QListWidget(missingBox);
    fMissingFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    missingLayout->addWidget(fMissingFiles, 1);
    fMissingSelectAll = new QCheckBox(Tr("Select all"), missingBox);
    fMissingSelectAll->setTristate(true);
    missingLayout->addWidget(fMissingSelectAll);
    fDelete = new QPushButton(Tr("Delete Selected Items"), missingBox);
    missingLayout->addWidget(fDelete);
    auto* fix = new QGroupBox(Tr("Fix Renamed File"), missingBox);
    auto* fixLayout = new QVBoxLayout(fix);
    auto* label = new QLabel(
        Tr("In the lists above, select the old and new file names of a moved/renamed file, then click the button "
           "below:"),
        fix);
    label->setWordWrap(true);
    fixLayout->addWidget(label);
    fJoin = new QPushButton(Tr("Join Selected Entries"), fix);
    fAutoRepair = new QPushButton(Tr("Auto-Repair"), fix);
    fixLayout->addWidget(fJoin);
    fixLayout->addWidget(fAutoRepair);
    missingLayout->addWidget(fix);
    halves->addWidget(missingBox);

    auto* status = new QHBoxLayout;
    fStatus0 = new QLabel(this);
    fStatus1 = new QLabel(this);
    fProgress = new QProgressBar(this);
    fProgress->hide();
    status->addWidget(fStatus0, 1);
    status->addWidget(fStatus1);
    status->addWidget(fProgress);
    layout->addLayout(status);

    // Wraps an action for a button click: errors go to Show by way of RunShowingErrors, and the
    // buttons are then brought in line with whatever rows are left. The action methods themselves
    // let errors out, so code that calls them directly has to handle them.
    const auto guarded = [this](void (TDBSyncForm::*iMethod)()) {
        return [this, iMethod] {
            RunShowingErrors([this, iMethod] { (this->*iMethod)(); }, [this](const QString& iText) { Show(iText); });
            UpdateButtons();
        };
    };
    connect(fImport, &QPushButton::clicked, this, guarded(&TDBSyncForm::ImportSelected));
    connect(fDelete, &QPushButton::clicked, this, guarded(&TDBSyncForm::DeleteSelectedMissing));
    connect(fJoin, &QPushButton::clicked, this, guarded(&TDBSyncForm::JoinSelected));
    connect(fAutoRepair, &QPushButton::clicked, this, guarded(&TDBSyncForm::AutoRepair));
    connect(folderSelect, &QPushButton::clicked, this, guarded(&TDBSyncForm::ChooseFolder));
    connect(fNewFiles, &QListWidget::itemSelectionChanged, this, &TDBSyncForm::UpdateButtons);
    connect(fMissingFiles, &QListWidget::itemSelectionChanged, this, &TDBSyncForm::UpdateButtons);
    connect(fNewFiles, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* iItem) { ShowNewFileError(fNewFiles->row(iItem)); });
    // Ties a "Select all" box to its list. A click on a tristate box moves it from unchecked to
    // partial, from partial to checked and from checked to unchecked. Partial is therefore treated
    // like checked: from an empty selection one click selects all rows, and the selection change
    // makes UpdateButtons set the box to checked.
    const auto selectAll = [this](QCheckBox* iBox, QListWidget* iList) {
        connect(iBox, &QCheckBox::stateChanged, this, [this, iBox, iList](int iState) {
            // Despite its name, the flag is true while the code itself is changing the boxes.
            // Without this return, UpdateButtons showing a partial state for 3 of 10 selected rows
            // would come back here and select all 10.
            if (fEnableControls)
                return;
            if (iState == Qt::Unchecked)
                iList->clearSelection();
            else
                iList->selectAll();
            Q_UNUSED(iBox);
        });
    };
    selectAll(fNewSelectAll, fNewFiles);
    selectAll(fMissingSelectAll, fMissingFiles);
    resize(900, 600);
    UpdateButtons();
}

TDBSyncForm::~TDBSyncForm()
{
    // The child widgets are still alive at this point, because the QWidget base destructor deletes
    // them after this body has run. WriteSettings needs that, as it reads the combo box and the
    // check box.
    WriteSettings();
    // Covers a window destroyed without an accepted close, for instance together with its owner.
    // fReleased makes sure OnRelease is called at most once, whichever way comes first.
    if (!fReleased && OnRelease) {
        fReleased = true;
        OnRelease(this);
    }
}

TDBAccess& TDBSyncForm::Access() const { return *QueryForced<TDBAccess>(DBAccess()); }

bool TDBSyncForm::Ask(const QString& iQuestion)
{
    if (AskYesNo)
        return AskYesNo(iQuestion);
    // No is the default button, and any result other than Yes counts as a refusal.
    return QMessageBox::question(this, windowTitle(), iQuestion, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TDBSyncForm::Show(const QString& iMessage)
{
    if (ShowMessage)
        ShowMessage(iMessage);
    else
        QMessageBox::information(this, windowTitle(), iMessage);
}

// The keys must match those read in the constructor. Without an instance or a configuration the
// settings are dropped silently.
void TDBSyncForm::WriteSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    config->WriteString(cPreferences, fPreferencesSection, QStringLiteral("ImportTasks"),
                        TEnumSet<TFileImportTasks>::ToString(fFileImportTasks));
    config->WriteString(cPreferences, fPreferencesSection, QStringLiteral("ItemType"),
                        TEnum<TPlaylistItemType>::ToKey(TEnum<TPlaylistItemType>::FromOrd(fItemType->currentData().toInt())));
    config->WriteString(cPreferences, fPreferencesSection, QStringLiteral("DefaultFolder"), fFolder);
    config->WriteOnOff(cPreferences, fPreferencesSection, QStringLiteral("PreserveFolderStructure"),
                       fPreserveFolderStructure->isChecked());
}

void TDBSyncForm::showEvent(QShowEvent* iEvent)
{
    TBaseDBAccessForm::showEvent(iEvent);
    if (!fFirstShow)
        return;
    fFirstShow = false;
    // Queued, so the show event is finished before the scan starts and blocks the thread. Since
    // the form is the context object, Qt drops the call if the form is destroyed first. Later
    // shows return above and keep the lists as they are.
    QMetaObject::invokeMethod(this, [this] { Scan(); }, Qt::QueuedConnection);
}

void TDBSyncForm::closeEvent(QCloseEvent* iEvent)
{
    TBaseDBAccessForm::closeEvent(iEvent);
    // The base class runs first and may refuse the close. Only an accepted one releases the
    // window, so OnRelease does not report a window that stays open.
    if (iEvent->isAccepted() && !fReleased && OnRelease) {
        fReleased = true;
        OnRelease(this);
    }
}

void TDBSyncForm::AddRow(QListWidget* iList, const TDBSyncItem& iItem, bool iMissing)
{
    // The two-argument arg() replaces both markers in one pass, so a filename that itself contains
    // "%2" is left intact.
    auto* row = new QListWidgetItem(iMissing ? QStringLiteral("%1 (%2)").arg(iItem.Filename, iItem.ID) : iItem.Filename);
    row->setData(cIDRole, iItem.ID);
    row->setData(cFilenameRole, iItem.Filename);
    row->setData(cErrorRole, iItem.ErrorMessage);
    if (!iItem.ErrorMessage.isEmpty())
        row->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    iList->addItem(row);
}

TDBSyncItem TDBSyncForm::RowItem(const QListWidget* iList, int iRow)
{
    const QListWidgetItem* row = iList->item(iRow);
    return TDBSyncItem{row->data(cIDRole).toString(), row->data(cFilenameRole).toString(),
                       row->data(cErrorRole).toString()};
}

// Replaces the contents of both lists, so row indices taken before a scan are void afterwards.
// Errors derived from std::exception do not leave this method: they empty both lists and appear in
// the status text, which keeps a half-filled result from being acted on.
void TDBSyncForm::Scan()
{
    TDBSyncItemArray newFiles;
    TDBSyncItemArray missingFiles;
    fNewFiles->clear();
    fMissingFiles->clear();
    try {
        {
            // The inner block ends the form's hold on the progress indicator before the rows are
            // added.
            const TRef<IProgressIndicator> progress =
                MakeRef<TProgressFormIndicator>(this, true, acAlways, Tr("Scanning..."), Context(), Instance());
            Access().ScanStorage(fStorageID, newFiles, missingFiles, progress.Get());
        }
        fEnableControls = true;
        for (const TDBSyncItem& item : std::as_const(newFiles))
            AddRow(fNewFiles, item, false);
        for (const TDBSyncItem& item : std::as_const(missingFiles))
            AddRow(fMissingFiles, item, true);
        // All rows start out selected, so import or delete right after a scan applies to the whole
        // list unless the user narrows it.
        fNewFiles->selectAll();
        fMissingFiles->selectAll();
        fEnableControls = false;
        fStatus0->setText(Tr("Scan complete, %1 files are new, %2 are missing.")
                              .arg(newFiles.size())
                              .arg(missingFiles.size()));
        fStatus1->clear();
    } catch (const std::exception& e) {
        fEnableControls = false;
        fNewFiles->clear();
        fMissingFiles->clear();
        fStatus0->setText(DBWindowErrorText(e));
    }
    UpdateButtons();
}

// Derives everything from the current selection and may be called at any time. It must follow each
// removal of rows, because the counts decide both the buttons and the boxes.
void TDBSyncForm::UpdateButtons()
{
    const int newSelected = int(SelectedRows(fNewFiles).size());
    const int missingSelected = int(SelectedRows(fMissingFiles).size());
    fImport->setEnabled(newSelected > 0);
    fDelete->setEnabled(missingSelected > 0);
    fJoin->setEnabled(newSelected == 1 && missingSelected == 1);
    fAutoRepair->setEnabled(newSelected > 0 && missingSelected > 0);
    fEnableControls = true;
    const auto boxState = [](int iSelected, int iCount) {
        // The zero test comes first so that an empty list, with 0 of 0 selected, shows unchecked
        // and not checked. With 10 rows, 3 selected gives partial and 10 gives checked.
        return iSelected == 0 ? Qt::Unchecked : iSelected == iCount ? Qt::Checked : Qt::PartiallyChecked;
    };
    fNewSelectAll->setCheckState(boxState(newSelected, fNewFiles->count()));
    fMissingSelectAll->setCheckState(boxState(missingSelected, fMissingFiles->count()));
    fEnableControls = false;
}

// Imports the selected rows as one batch. Successful rows disappear; failed ones stay with an icon
// and their message, ready to be looked at by double-click or tried again. The rows must not move
// while the batch runs, since the callback finds them by index.
void TDBSyncForm::ImportSelected()
{
    const QList<int> rows = SelectedRows(fNewFiles);
    if (rows.isEmpty())
        return;
    TDBSyncItemArray items;
    for (const int row : rows)
        items << RowItem(fNewFiles, row);
    TDBSyncSettings settings;
    settings.Folder = fFolder;
    settings.PreserveFolderStructure = fPreserveFolderStructure->isChecked();
    settings.ItemType = TEnum<TPlaylistItemType>::FromOrd(fItemType->currentData().toInt());
    settings.ImportTasks = fFileImportTasks;

    QElapsedTimer timer;
    timer.start();
    int successes = 0;
    int errors = 0;
    // The callback comes once per record in order, walking the rows in step;
    // rows are taken out from the end afterwards so the indices hold.
    int next = 0;
    QList<int> done;
    // Shared by the normal and the failing end, so the user also learns of single file errors when
    // the whole batch breaks off.
    const auto reportErrors = [&] {
        if (errors > 0)
            Show(Tr("%1 errors were found during import. Double-click a file which caused errors to see the error "
                    "message.")
                     .arg(errors));
    };
    try {
        const TRef<IProgressIndicator> progress =
            MakeRef<TProgressFormIndicator>(this, true, acNoErrors, Tr("Synchronizing..."), Context(), Instance());
        Access().AddStorageItemsWithCallback(
            fStorageID, items, progress.Get(),
            [&](TDBSyncItem& iItem) {
                // Guards the index in case more records are reported than were selected; the
                // surplus is ignored. With rows 1, 4 and 6 selected, the second callback belongs
                // to row 4. If that one fails, done ends as 1 and 6, and row 6 is removed before
                // row 1.
                if (next >= rows.size())
                    return;
                const int row = rows[next++];
                if (!iItem.ErrorMessage.isEmpty()) {
                    QListWidgetItem* listRow = fNewFiles->item(row);
                    listRow->setData(cErrorRole, iItem.ErrorMessage);
                    listRow->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
                    ++errors;
                } else {
                    done << row;
                    ++successes;
                }
            },
            settings);
    } catch (...) {
        // Files imported before the failure are already in the library. Leaving their rows would
        // offer them for import a second time, so they go before the error is passed on; rows not
        // reached stay.
        for (auto it = done.crbegin(); it != done.crend(); ++it)
            delete fNewFiles->takeItem(*it);
        reportErrors();
        throw;
    }
    for (auto it = done.crbegin(); it != done.crend(); ++it)
        delete fNewFiles->takeItem(*it);
    fNewFiles->viewport()->update();
    // elapsed() gives milliseconds, and the integer division cuts to whole seconds: 2900 becomes
    // 2. The progress indicator belongs to the try block and has been let go before this message
    // opens.
    Show(Tr("%1 files imported (%2 errors) in %3.").arg(successes).arg(errors).arg(FormatHMS(timer.elapsed() / 1000)));
    reportErrors();
}

void TDBSyncForm::ShowNewFileError(int iRow)
{
    // A row of -1 is what the list returns for an item it does not contain.
    if (iRow < 0)
        return;
    const TDBSyncItem item = RowItem(fNewFiles, iRow);
    if (!item.ErrorMessage.isEmpty())
        Show(item.Filename + QStringLiteral(": ") + item.ErrorMessage);
}

void TDBSyncForm::DeleteSelectedMissing()
{
    const QList<int> rows = SelectedRows(fMissingFiles);
    if (rows.isEmpty() || !Ask(Tr("Delete selected items? This cannot be undone.")))
        return;
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, true, acAlways, Tr("Deleting..."), Context(), Instance());
    const TRef<IProgressIndicatorAccess> access = progress->StartProgressWithCount(rows.size(), rmNumber);
    // From the end, so the rows before keep their indices; a failure ends the
    // run with the rows handled so far removed.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const TDBSyncItem item = RowItem(fMissingFiles, *it);
        const TRef<IProgressIndicator> sub = access->CreateProgressIndicator(item.Filename, false, acAlways);
        if (sub)
            sub->StartProgress();
        // The database call comes before the row is removed, so when it throws, the failed item is
        // still listed and selected.
        Access().DeletePlaylistItem(item.ID);
        delete fMissingFiles->takeItem(*it);
    }
}

// Keeps the old library item and points it at the new file, so the item retains its ID. Neither
// list is touched here: the caller removes the rows, and only after this has returned, because a
// throw means the pair is not joined.
void TDBSyncForm::Join(int iNewRow, int iMissingRow)
{
    const TDBSyncItem newFile = RowItem(fNewFiles, iNewRow);
    const TDBSyncItem missing = RowItem(fMissingFiles, iMissingRow);
    const TRef<IPlaylistItem> item = Access().CreatePlaylistItem(missing.ID, false);
    const TRef<IFilePlaylistItem> file = item ? item->AsFile() : TRef<IFilePlaylistItem>();
    // Covers both an item that could not be created and one that is not a file item. The error is
    // raised before anything is changed or written.
    if (!file)
        throw EMessage(Tr("Item %1 is no file item").arg(missing.ID));
    // The filename is relative to the storage and may hold backslashes. With the directory
    // "/music/", "new\a.mp3" becomes "/music/new/a.mp3". The temporary copy is needed because
    // replace() works in place and newFile is const.
    file->SetFilename(fStorageDir + QString(newFile.Filename).replace(u'\\', u'/'));
    Access().UpdatePlaylistItem(item.Get());
}

void TDBSyncForm::JoinSelected()
{
    const QList<int> newRows = SelectedRows(fNewFiles);
    const QList<int> missingRows = SelectedRows(fMissingFiles);
    // Checked again although the button is enabled only for one row on each side, since the method
    // is public and can be called without the button.
    if (newRows.size() != 1 || missingRows.size() != 1)
        return;
    Join(newRows.first(), missingRows.first());
    delete fNewFiles->takeItem(newRows.first());
    delete fMissingFiles->takeItem(missingRows.first());
}

// Compares all rows of both lists, selected or not, and joins each pair the compare form returns.
// The two string lists are filled in row order, so an index in a match is also the row number in
// its list.
void TDBSyncForm::AutoRepair()
{
    QStringList left;
    QStringList right;
    for (int row = 0; row < fNewFiles->count(); ++row)
        left << RowItem(fNewFiles, row).Filename;
    for (int row = 0; row < fMissingFiles->count(); ++row)
        right << RowItem(fMissingFiles, row).Filename;
    TFilenameMatches matches;
    {
        // The compare form lives only in this block. Its matches are copied out first, and it is
        // gone before the progress indicator appears.
        TFuzzyCompareFilenamesForm compare(this, Instance(), Context(), left, right);
        const bool accepted = RunCompare ? RunCompare(compare) : compare.exec() == QDialog::Accepted;
        if (!accepted)
            return;
        matches = compare.Matches();
    }
    if (matches.isEmpty())
        return;
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, false, acAlways, Tr("Updating..."), Context(), Instance());
    const TRef<IProgressIndicatorAccess> access = progress->StartProgressWithCount(matches.size(), rmNumber);
    QList<int> newDone;
    QList<int> missingDone;
    // Rows are removed only after the loop, since taking one out earlier would shift the indices
    // of matches still to come. The matches need not be in row order, hence the sort: for rows 5,
    // 2 and 7 the removal runs 7, 5, 2, and no removal moves a row still to be taken.
    const auto removeDone = [&] {
        std::sort(newDone.begin(), newDone.end());
        std::sort(missingDone.begin(), missingDone.end());
        for (auto it = newDone.crbegin(); it != newDone.crend(); ++it)
            delete fNewFiles->takeItem(*it);
        for (auto it = missingDone.crbegin(); it != missingDone.crend(); ++it)
            delete fMissingFiles->takeItem(*it);
    };
    try {
        for (const auto& [newRow, missingRow] : std::as_const(matches)) {
            Join(newRow, missingRow);
            // Noted only after Join has returned, so a pair that fails stays in both lists.
            newDone << newRow;
            missingDone << missingRow;
            if (auto* simple = dynamic_cast<ISimpleProgressIndicatorAccess*>(access.Get()))
                simple->StepIt();
        }
    } catch (...) {
        // Pairs joined before the failure are already stored, so their rows go as well before the
        // error is passed on.
        removeDone();
        UpdateButtons();
        throw;
    }
    removeDone();
    UpdateButtons();
}

void TDBSyncForm::ChooseFolder()
{
    // The picker gets a plain pointer to the tree, which the form continues to own. Cancelling
    // leaves the folder as it was; a new choice applies to the next import and reaches the
    // configuration when the window is destroyed.
    TDBSelectFolderForm picker(this, Instance(), Context(), DBAccess(), fFolders.get(), fFolder, true);
    if (picker.exec() != QDialog::Accepted)
        return;
    fFolder = picker.SelectedFolder();
    fFolderName->setText(fFolders->NameOfID(fFolder));
}
