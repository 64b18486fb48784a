/*
 * Edits a library's import settings in a dialog: DoLoad copies the object's values into the
 * controls and DoSave writes them back. The combo boxes and the task list hold enum values by
 * position, so a row number is cast straight to its enum and back. fStorages runs parallel to the
 * storage combo box; StorageChanged derives the current location from it, and the folder button
 * and SelectSubfolder depend on that location. Encoder settings are edited on a clone, which
 * DoSave assigns back. Typed and picked subfolders each have their own check.
 */
#include "DB/GUI/Forms/Admin/DBImportSettingsConfigForm.h"

#include "DB/DBImportSettings.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PathTools.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/Windows/FormContext.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBImportSettingsConfigForm, [](TClassInfoBuilder<TDBImportSettingsConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBImportSettings::InterfaceID()));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Item n stands for ordinal n. DoLoad and DoSave cast between index and enum and rely on this, so
// sorting or filtering the items would store wrong values.
template <class E>
void FillCombo(QComboBox* iCombo)
{
    iCombo->clear();
    iCombo->addItems(EnumTable(EnumTypeInfo<E>()).Captions({}));
}

// An empty path stays empty, because a lone slash would turn an unknown location into the file
// system root. Otherwise "D:/Music" becomes "D:/Music/", so SelectSubfolder can append the
// subfolder text directly.
QString WithTrailingSeparator(const QString& iPath)
{
    if (iPath.isEmpty() || iPath.endsWith(u'/') || iPath.endsWith(u'\\'))
        return iPath;
    return iPath + u'/';
}

// Both paths are cleaned, which resolves "..", and end in a slash before the prefix test. So
// "D:/MusicOld/" is not inside "D:/Music/", while the storage folder itself counts as inside.
bool IsInside(const QString& iPath, const QString& iRoot)
{
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(iPath)) + u'/';
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(iRoot)) + u'/';
    return path.startsWith(root, Qt::CaseInsensitive);
}

} // namespace

// This default ignores the root it is given and lets the user browse anywhere, which is why
// SelectSubfolder checks the choice afterwards. The hook is static: a replacement applies to every
// instance until it is set back.
std::function<QString(QWidget*, const QString&, const QString&)> TDBImportSettingsConfigForm::ChooseFolder =
    [](QWidget* iParent, const QString&, const QString& iStart) {
        return QFileDialog::getExistingDirectory(iParent, Tr("Select target directory"), iStart);
    };

std::function<bool(TDBImportSettingsConfigForm&, IFileEncoderSettings*)>
    TDBImportSettingsConfigForm::EditEncoderSettings =
        [](TDBImportSettingsConfigForm& iForm, IFileEncoderSettings* iSettings) {
            return TBaseConfigForm::AutoRunForExistingObject(&iForm, iForm.Instance(), iSettings, iForm.Context());
        };

std::function<void(QWidget*, const QString&)> TDBImportSettingsConfigForm::ShowError =
    [](QWidget* iParent, const QString& iMessage) { QMessageBox::warning(iParent, Tr("Import Settings"), iMessage); };

// The signals are connected last: the first item added to an empty combo box becomes current by
// itself, and StorageChanged should not run for that. With a null fDBAccess the storage list stays
// empty.
TDBImportSettingsConfigForm::TDBImportSettingsConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
    , fDBAccess(TFormContext::ValueOf<IDBAccess>(iContext, QStringLiteral("DBAccess")))
{
    setWindowTitle(Tr("Import Settings"));
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main);

    auto* location = new QGroupBox(Tr("Physical Location"), main);
    auto* locationLayout = new QFormLayout(location);
    cbStorage = new QComboBox(location);
    edStorageSubfolder = new QLineEdit(location);
    btnStorageSubfolder = new QPushButton(QStringLiteral("..."), location);
    auto* subfolderRow = new QHBoxLayout();
    subfolderRow->addWidget(edStorageSubfolder, 1);
    subfolderRow->addWidget(btnStorageSubfolder);
    locationLayout->addRow(Tr("Copy into storage:"), cbStorage);
    locationLayout->addRow(Tr("Storage subfolder:"), subfolderRow);

    auto* transcoding = new QGroupBox(Tr("Transcoding"), main);
    auto* transcodingLayout = new QFormLayout(transcoding);
    cbTranscodeCondition = new QComboBox(transcoding);
    FillCombo<TTranscodeCondition>(cbTranscodeCondition);
    lblTargetFormat = new QLabel(transcoding);
    btnEditTargetFormat = new QPushButton(Tr("Edit..."), transcoding);
    auto* formatRow = new QHBoxLayout();
    formatRow->addWidget(lblTargetFormat, 1);
    formatRow->addWidget(btnEditTargetFormat);
    transcodingLayout->addRow(Tr("Transcode files?"), cbTranscodeCondition);
    transcodingLayout->addRow(Tr("Target format:"), formatRow);

    auto* settings = new QGroupBox(Tr("Settings"), main);
    auto* settingsLayout = new QFormLayout(settings);
    cbItemType = new QComboBox(settings);
    FillCombo<TPlaylistItemType>(cbItemType);
    cbOverwritePolicy = new QComboBox(settings);
    FillCombo<TDBOverwritePolicy>(cbOverwritePolicy);
    clbImportTasks = new QListWidget(settings);
    const TEnumTable& tasks = EnumTable(EnumTypeInfo<TFileImportTask>());
    // Rows are added in ordinal order, because DoLoad and DoSave turn the row number into a
    // TFileImportTask.
    for (int ordinal = 0; ordinal < tasks.Count(); ++ordinal) {
        auto* row = new QListWidgetItem(tasks.Caption(ordinal, {}), clbImportTasks);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // Qt draws the check box only once a check state is set; the flag alone does not show it.
        row->setCheckState(Qt::Unchecked);
    }
    settingsLayout->addRow(Tr("Set type to:"), cbItemType);
    settingsLayout->addRow(Tr("If target file exists:"), cbOverwritePolicy);
    settingsLayout->addRow(Tr("Import tasks:"), clbImportTasks);

    layout->addWidget(location);
    layout->addWidget(transcoding);
    layout->addWidget(settings);

    if (fDBAccess) {
        const TRef<IPersistentArray> storages =
            Query<IPersistentArray>(fDBAccess->ProcessRequest(QStringLiteral("GET"), QStringLiteral("/storages"),
                                                              nullptr, nullptr, nullptr));
        // The answer is null here when it is not an array; the list then stays empty.
        for (int i = 0; storages && i < storages->GetCount(); ++i) {
            const TRef<IPersistentObject> storage = Query<IPersistentObject>(storages->GetItem(i));
            if (!storage)
                continue;
            TDBStorageInfo info;
            info.ID = storage->FindString(QStringLiteral("ID"), QString());
            info.Name = storage->FindString(QStringLiteral("Name"), QString());
            // The list and the combo box grow together, so a skipped entry leaves no gap and the
            // combo index stays valid for fStorages.
            fStorages.append(info);
            cbStorage->addItem(info.Name);
        }
    }
    connect(cbStorage, &QComboBox::currentIndexChanged, this, [this] { StorageChanged(); });
    connect(btnStorageSubfolder, &QPushButton::clicked, this, [this] { SelectSubfolder(); });
    connect(btnEditTargetFormat, &QPushButton::clicked, this, [this] { EditTranscodeSettings(); });
}

TDBImportSettingsConfigForm::~TDBImportSettingsConfigForm() = default;

void TDBImportSettingsConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IDBImportSettings> settings = QueryForced<IDBImportSettings>(iObject);
    // An ID that is not in the list selects the first storage, and -1 means there are none. DoSave
    // stores whatever is selected then.
    int storage = fStorages.isEmpty() ? -1 : 0;
    for (int i = 0; i < fStorages.size(); ++i)
        if (fStorages[i].ID == settings->GetStorage())
            storage = i;
    {
        // Keeps StorageChanged from running halfway through the load. The call at the end does its
        // work, and is needed anyway because setting an unchanged index emits no signal.
        const QSignalBlocker blocker(cbStorage);
        cbStorage->setCurrentIndex(storage);
    }
    edStorageSubfolder->setText(settings->GetStorageSubfolder());
    cbItemType->setCurrentIndex(int(settings->GetItemType()));
    cbOverwritePolicy->setCurrentIndex(int(settings->GetOverwritePolicy()));
    cbTranscodeCondition->setCurrentIndex(int(settings->GetTranscodeCondition()));
    const TRef<IFileEncoderSettings> encoder = settings->GetTranscodeSettings();
    // The clone keeps edits away from the object until DoSave. An object without encoder settings
    // leaves this null, which disables the edit button and empties the summary.
    fTranscodeSettings = encoder ? QueryForced<IFileEncoderSettings>(encoder->Clone().Get()) : TRef<IFileEncoderSettings>();
    btnEditTargetFormat->setEnabled(bool(fTranscodeSettings));
    ShowSummary();
    const TFileImportTasks checked = settings->GetImportTasks();
    for (int row = 0; row < clbImportTasks->count(); ++row)
        clbImportTasks->item(row)->setCheckState(checked.Contains(TFileImportTask(row)) ? Qt::Checked
                                                                                        : Qt::Unchecked);
    StorageChanged();
}

void TDBImportSettingsConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IDBImportSettings> settings = QueryForced<IDBImportSettings>(iObject);
    const int storage = cbStorage->currentIndex();
    // With no valid selection the storage ID is stored as an empty string.
    settings->SetStorage(storage >= 0 && storage < fStorages.size() ? fStorages[storage].ID : QString());
    settings->SetStorageSubfolder(edStorageSubfolder->text());
    // A combo box without a selection reports -1; the lower bound turns that into ordinal 0
    // instead of an invalid enum value.
    settings->SetItemType(TPlaylistItemType(std::max(0, cbItemType->currentIndex())));
    settings->SetOverwritePolicy(TDBOverwritePolicy(std::max(0, cbOverwritePolicy->currentIndex())));
    settings->SetTranscodeCondition(TTranscodeCondition(std::max(0, cbTranscodeCondition->currentIndex())));
    // Copies the values into the encoder object that the settings already hold, so the working
    // copy stays separate and can be edited further after an Apply.
    if (const TRef<IFileEncoderSettings> encoder = settings->GetTranscodeSettings(); encoder && fTranscodeSettings)
        encoder->Assign(fTranscodeSettings.Get());
    // Built from an empty set, so tasks that were unticked are dropped.
    TFileImportTasks tasks;
    for (int row = 0; row < clbImportTasks->count(); ++row)
        if (clbImportTasks->item(row)->checkState() == Qt::Checked)
            tasks.Include(TFileImportTask(row));
    settings->SetImportTasks(tasks);
}

QString TDBImportSettingsConfigForm::CheckSubfolder(const QString& iSubfolder)
{
    // Either delimiter: the subfolder may come from a Windows installation.
    QString path = iSubfolder;
    path.replace(u'\\', u'/');
    // The colon test catches "C:Music" as well, which has a drive but is not an absolute path. An
    // empty subfolder passes all the tests and means the storage folder itself.
    if (QDir::isAbsolutePath(path) || path.startsWith(u'/') || (path.size() > 1 && path[1] == u':'))
        return Tr("The storage subfolder must be a path relative to the storage: \"%1\"").arg(iSubfolder);
    // Compares whole path parts: "Rock/../Pop" is refused although it would end up inside, while a
    // folder named "Live..2" is accepted.
    if (path.split(u'/').contains(QStringLiteral("..")))
        return Tr("The storage subfolder must not leave the storage (\"..\"): \"%1\"").arg(iSubfolder);
    return {};
}

// Leaves both outputs untouched when the subfolder is acceptable.
void TDBImportSettingsConfigForm::ValidateInput(QString& oMessage, QWidget*& oControl)
{
    const QString refusal = CheckSubfolder(edStorageSubfolder->text());
    if (!refusal.isEmpty()) {
        oMessage = refusal;
        oControl = edStorageSubfolder;
    }
}

void TDBImportSettingsConfigForm::StorageChanged()
{
    const int storage = cbStorage->currentIndex();
    // Cleared first, so the early return below cannot leave the location of the storage selected
    // before.
    fCurrentStorageLocation.clear();
    if (storage < 0 || storage >= fStorages.size() || !fDBAccess) {
        btnStorageSubfolder->setEnabled(false);
        return;
    }
    fCurrentStorageLocation = WithTrailingSeparator(fDBAccess->GetStorageLocation(fStorages[storage].ID));
    // The folder dialog is offered only for a location classified as local. For others the
    // subfolder can still be typed.
    btnStorageSubfolder->setEnabled(ClassifyFileName(fCurrentStorageLocation) == fnkLocal);
}

void TDBImportSettingsConfigForm::SelectSubfolder()
{
    // This method is public, so the button's state is checked here too; it implies a current,
    // local storage location.
    if (!btnStorageSubfolder->isEnabled())
        return;
    const QString chosen =
        ChooseFolder(this, fCurrentStorageLocation, fCurrentStorageLocation + edStorageSubfolder->text());
    if (chosen.isEmpty())
        return;
    if (!IsInside(chosen, fCurrentStorageLocation)) {
        ShowError(this, Tr("The folder \"%1\" is not inside the storage \"%2\".").arg(chosen, fCurrentStorageLocation));
        return;
    }
    // Normalised exactly as in IsInside, so the prefix length fits. Root "D:/Music/" has 9
    // characters; "D:/Music/Rock/Live/" gives "Rock/Live/" and, without the last slash,
    // "Rock/Live". Picking the storage folder itself gives an empty subfolder.
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(fCurrentStorageLocation)) + u'/';
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(chosen)) + u'/';
    QString relative = path.mid(root.size());
    if (relative.endsWith(u'/'))
        relative.chop(1);
    edStorageSubfolder->setText(relative);
}

void TDBImportSettingsConfigForm::EditTranscodeSettings()
{
    // The dialog works directly on the clone, so only the label needs refreshing after OK.
    if (fTranscodeSettings && EditEncoderSettings(*this, fTranscodeSettings.Get()))
        ShowSummary();
}

void TDBImportSettingsConfigForm::ShowSummary()
{
    lblTargetFormat->setText(fTranscodeSettings ? fTranscodeSettings->GetSummary() : QString());
}
