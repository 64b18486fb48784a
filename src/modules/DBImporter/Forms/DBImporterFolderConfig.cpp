/*
 * Runs the dialog that edits one watched folder. DoLoad fills the controls and takes working
 * copies of the library folder's ID and the import settings; the buttons change only these copies
 * and the controls, and DoSave writes everything back, so a dialog that is not saved leaves the
 * folder as it was. The path and the override box are tied to the folder by class attributes, the
 * rest is carried by hand. Both pickers are called through replaceable static functions.
 */
#include "modules/DBImporter/Forms/DBImporterFolderConfig.h"

#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Windows/FormContext.h"
#include "modules/DBImporter/DBImporterInterfaces.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The two linked controls have no code in DoLoad and DoSave. The names must match the folder's
// properties and are plain strings, so the compiler does not notice a renamed property.
KV_DEFINE_CLASS(TDBImporterFolderConfigForm, [](TClassInfoBuilder<TDBImporterFolderConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBImporterFolder::InterfaceID()));
    b.Field("edFolder", &TDBImporterFolderConfigForm::edFolder, LinkToAttribute(QStringLiteral("Folder"), QString(), 0));
    b.Field("cbImportSettingsOverride", &TDBImporterFolderConfigForm::cbImportSettingsOverride,
            LinkToAttribute(QStringLiteral("ImportSettingsOverride"), QString(), 0));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Row n stands for the enum value with ordinal n, and ReadCheckList relies on that, so the list
// must not be sorted, filtered or given extra rows. Clearing first keeps a second load from
// doubling the rows.
template <class E>
void FillCheckList(QListWidget* iList, const TSet<E>& iValues)
{
    iList->clear();
    const TEnumTable& table = EnumTable(EnumTypeInfo<E>());
    for (int ordinal = 0; ordinal < table.Count(); ++ordinal) {
        // Passing the list as parent appends the item and makes the list its owner.
        auto* row = new QListWidgetItem(table.Caption(ordinal, {}), iList);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(iValues.Contains(E(ordinal)) ? Qt::Checked : Qt::Unchecked);
    }
}

// Turns the row number straight back into the enum value: with rows 0 and 2 ticked the set holds
// E(0) and E(2). A list that was never filled gives the empty set.
template <class E>
TSet<E> ReadCheckList(const QListWidget* iList)
{
    TSet<E> values;
    for (int row = 0; row < iList->count(); ++row)
        if (iList->item(row)->checkState() == Qt::Checked)
            values.Include(E(row));
    return values;
}

} // namespace

std::function<QString(QWidget*, const QString&)> TDBImporterFolderConfigForm::ChooseDirectory =
    [](QWidget* iParent, const QString& iStart) {
        return QFileDialog::getExistingDirectory(iParent, Tr("Select directory"), iStart);
    };

// On Cancel oFolder is left untouched, so callers must look at the result before they use it.
std::function<bool(TDBImporterFolderConfigForm&, const QString&, QString&)>
    TDBImporterFolderConfigForm::ChooseDBFolder =
        [](TDBImporterFolderConfigForm& iForm, const QString& iCurrent, QString& oFolder) {
            TDBSelectFolderForm picker(&iForm, iForm.Instance(), iForm.Context(), iForm.Database(), iForm.Folders(),
                                       iCurrent, false);
            if (picker.exec() != QDialog::Accepted)
                return false;
            oFolder = picker.SelectedFolder();
            return true;
        };

TDBImporterFolderConfigForm::TDBImporterFolderConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
    , fDatabase(TFormContext::ValueOf<IDBAccess>(iContext, QStringLiteral("DBAccess")))
{
    // Without a database in the context there is no tree, and the dialog then shows the folder's
    // bare ID in place of its name.
    if (fDatabase)
        fFolders = BuildFolderTree(fDatabase->GetFolders(), false);
    setWindowTitle(Tr("Monitored Folder"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* general = new QWidget(tabs);
    auto* generalLayout = new QVBoxLayout(general);

    auto* folderGroup = new QGroupBox(Tr("Monitored Folder"), general);
    auto* folderRow = new QHBoxLayout(folderGroup);
    edFolder = new QLineEdit(folderGroup);
    auto* btnFolderSelect = new QPushButton(QStringLiteral("..."), folderGroup);
    btnFolderSelect->setObjectName(QStringLiteral("btnFolderSelect"));
    folderRow->addWidget(edFolder);
    folderRow->addWidget(btnFolderSelect);

    auto* importGroup = new QGroupBox(Tr("Import Options"), general);
    auto* importLayout = new QVBoxLayout(importGroup);
    auto* dbFolderRow = new QHBoxLayout();
    dbFolderRow->addWidget(new QLabel(Tr("Add to folder:"), importGroup));
    edDBFolder = new QLineEdit(importGroup);
    // Read-only because the box shows a name while fDBFolder holds the ID that is saved; typed
    // text could not be turned back into an ID here.
    edDBFolder->setReadOnly(true);
    auto* btnDBFolderSelect = new QPushButton(QStringLiteral("..."), importGroup);
    btnDBFolderSelect->setObjectName(QStringLiteral("btnDBFolderSelect"));
    dbFolderRow->addWidget(edDBFolder);
    dbFolderRow->addWidget(btnDBFolderSelect);
    importLayout->addLayout(dbFolderRow);
    importLayout->addWidget(new QLabel(Tr("Import tasks:"), importGroup));
    clbImportTasks = new QListWidget(importGroup);
    importLayout->addWidget(clbImportTasks);
    cbImportSettingsOverride = new QCheckBox(Tr("Override import settings"), importGroup);
    importLayout->addWidget(cbImportSettingsOverride);
    btnEditImportSettings = new QPushButton(Tr("Edit..."), importGroup);
    importLayout->addWidget(btnEditImportSettings);

    auto* optionsGroup = new QGroupBox(Tr("Options"), general);
    clbOptions = new QListWidget(optionsGroup);
    (new QVBoxLayout(optionsGroup))->addWidget(clbOptions);

    generalLayout->addWidget(folderGroup);
    generalLayout->addWidget(importGroup);
    generalLayout->addWidget(optionsGroup);
    tabs->addTab(general, Tr("General"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connect(btnFolderSelect, &QPushButton::clicked, this, &TDBImporterFolderConfigForm::SelectFolder);
    connect(btnDBFolderSelect, &QPushButton::clicked, this, &TDBImporterFolderConfigForm::SelectDBFolder);
    // clicked fires for the user's clicks only, not when code sets the box, which is why DoLoad
    // calls UpdateEnabled itself.
    connect(cbImportSettingsOverride, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
    // Edits the working copy, so even changes confirmed in that inner dialog reach the folder only
    // through DoSave.
    connect(btnEditImportSettings, &QPushButton::clicked, this, [this] {
        if (fImportSettings && TBaseConfigForm::FindFormClass(fImportSettings.Get()))
            TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fImportSettings.Get(), Context());
    });
}

// Defined here because destroying fFolders needs the complete TDBFolderTreeNode, which the header
// only declares.
TDBImporterFolderConfigForm::~TDBImporterFolderConfigForm() = default;

// Runs before the dialog is shown, so the directory dialog gets the parent widget as its owner. An
// empty choice returns false before anything is set on the object.
bool TDBImporterFolderConfigForm::PreConfigureObject(IInstanceData*, IInterface*, IInterface* iObject)
{
    const TRef<IDBImporterFolder> folder = QueryForced<IDBImporterFolder>(iObject);
    const QString chosen = ChooseDirectory(parentWidget(), QString());
    if (chosen.isEmpty())
        return false;
    folder->SetFolder(chosen);
    return true;
}

void TDBImporterFolderConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IDBImporterFolder> folder = QueryForced<IDBImporterFolder>(iObject);
    fDBFolder = folder->GetDBFolder();
    FillCheckList(clbImportTasks, folder->GetImportTasks());
    FillCheckList(clbOptions, folder->GetOptions());
    // A clone, so that the edit button cannot change the folder's own settings before the dialog
    // is saved.
    fImportSettings = QueryForced<IDBImportSettings>(folder->GetImportSettings()->Clone().Get());
    edDBFolder->setText(fFolders ? fFolders->NameOfID(fDBFolder) : fDBFolder);
    // Comes last because it reads both the override box and fImportSettings, which the steps above
    // have to set first.
    UpdateEnabled();
}

// Needs a preceding DoLoad: the check lists and fDBFolder overwrite the folder's values whether or
// not the user touched them, so unfilled lists would clear its tasks and options.
void TDBImporterFolderConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IDBImporterFolder> folder = QueryForced<IDBImporterFolder>(iObject);
    folder->SetDBFolder(fDBFolder);
    // Kept whatever the override box says: it is only not used while off.
    if (fImportSettings)
        folder->GetImportSettings()->Assign(fImportSettings.Get());
    folder->SetImportTasks(ReadCheckList<TFileImportTask>(clbImportTasks));
    folder->SetOptions(ReadCheckList<TDBImporterFolderOption>(clbOptions));
}

// Starts from the path now in the box, saved or not; Cancel keeps that text.
void TDBImporterFolderConfigForm::SelectFolder()
{
    const QString chosen = ChooseDirectory(this, edFolder->text());
    if (!chosen.isEmpty())
        edFolder->setText(chosen);
}

void TDBImporterFolderConfigForm::SelectDBFolder()
{
    QString chosen;
    if (!ChooseDBFolder(*this, fDBFolder, chosen))
        return;
    // The ID and the shown name are changed together, as DoSave reads only the ID.
    fDBFolder = chosen;
    edDBFolder->setText(fFolders ? fFolders->NameOfID(fDBFolder) : fDBFolder);
}

// To be called after each change of the override box or of fImportSettings. The order of the tests
// matters: the form lookup is reached only with a settings object present.
void TDBImporterFolderConfigForm::UpdateEnabled()
{
    // Without a registered dialog for the import settings the button stays off.
    btnEditImportSettings->setEnabled(cbImportSettingsOverride->isChecked() && fImportSettings &&
                                      TBaseConfigForm::FindFormClass(fImportSettings.Get()));
}
