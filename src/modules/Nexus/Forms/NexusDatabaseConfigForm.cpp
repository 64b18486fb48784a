/*
 * Builds the tabs of the Nexus database dialog and moves values between its controls and an
 * INexusDatabase. Plain text settings travel through the property links of the class definition,
 * while everything that needs conversion is handled in DoLoad and DoSave. The chosen connection is
 * held as a URL and a station ID, and the advertising import as a clone, so neither reaches the
 * database before DoSave. Several lists rely on position: a row number is cast directly to an
 * option, a metadata source or a region. The page builders have to run before any signal is
 * connected or any value loaded, because they create the controls.
 */
#include "modules/Nexus/Forms/NexusDatabaseConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/UpdateObject.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Tools/SelectItemForm.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "modules/Nexus/NexusConnectionChooser.h"
#include "modules/Nexus/NexusDatabase.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// These seven edits are tied to the database's properties by name, which is why DoLoad and DoSave
// do not mention them. A new control needs either a link here or code in both methods.
KV_DEFINE_CLASS(TNexusDatabaseConfigForm, [](TClassInfoBuilder<TNexusDatabaseConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(INexusDatabase::InterfaceID()));
    using F = TNexusDatabaseConfigForm;
    b.Field("edMetadataDatabaseID", &F::edMetadataDatabaseID,
            LinkToAttribute(QStringLiteral("MetadataDatabaseID"), QString(), 0));
    b.Field("edMetadataDatabaseIDRegEx", &F::edMetadataDatabaseIDRegEx,
            LinkToAttribute(QStringLiteral("MetadataDatabaseIDRegEx"), QString(), 0));
    b.Field("edVersionAttribute", &F::edVersionAttribute,
            LinkToAttribute(QStringLiteral("VersionAttribute"), QString(), 0));
    b.Field("edDefaultVersion", &F::edDefaultVersion, LinkToAttribute(QStringLiteral("DefaultVersion"), QString(), 0));
    b.Field("edAdvertisingLogNotePrefix", &F::edAdvertisingLogNotePrefix,
            LinkToAttribute(QStringLiteral("AdvertisingLogNotePrefix"), QString(), 0));
    b.Field("edExternalContentLogNotePrefix", &F::edExternalContentLogNotePrefix,
            LinkToAttribute(QStringLiteral("ExternalContentLogNotePrefix"), QString(), 0));
    b.Field("edExternalContentDirectory", &F::edExternalContentDirectory,
            LinkToAttribute(QStringLiteral("ExternalContentDirectory"), QString(), 0));
})

namespace {

// Looks texts up in the shared translation context "Kestrova" rather than in one named after a
// class, so it also works in free functions.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The module's connections; none without the module.
QList<TRef<INexusBackendSettings>> ModuleConnections(IInstanceData* iInstance)
{
    // Stays empty for an instance without a module list; SelectNexusAPI then has no captions to
    // offer.
    QList<TRef<INexusBackendSettings>> connections;
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    if (!modules)
        return connections;
    const TRef<INexusBackendSettingsList> list = modules->Find<INexusModule>(true)->GetBackends();
    // Collects references of its own, so an index picked in the dialog still means the same
    // connection if the module's list changes while the dialog is open.
    for (int i = 0; i < list->GetCount(); ++i)
        connections.append(list->GetItem(i));
    return connections;
}

} // namespace

TNexusDatabaseConfigForm::TNexusDatabaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseDatabaseConfigForm(iOwner, iContext, iInstance)
{
    // The builders create the buttons connected below, so the pages must be added first.
    AddPage(BuildGeneralPage(), Tr("General"));
    AddPage(BuildLibraryPage(), Tr("Library"));
    AddPage(BuildContentPage(), Tr("Content"));
    AddPage(BuildColorsPage(), Tr("Colors"));
    Pages()->setCurrentIndex(0);
    // The lambda swallows the bool that clicked sends and lets iShow take its default, which an
    // ordinary connection to SelectNexusAPI could not do.
    connect(btnSelect, &QPushButton::clicked, this, [this] { SelectNexusAPI(); });
    connect(btnAdImport, &QPushButton::clicked, this, [this] { EditAdImport(); });
    connect(btnExternalContentDirectory, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, Tr("Folder:"), edExternalContentDirectory->text());
        // A cancelled folder dialog returns an empty string; the path already entered is kept in
        // that case.
        if (!chosen.isEmpty())
            edExternalContentDirectory->setText(chosen);
    });
}

TNexusDatabaseConfigForm::~TNexusDatabaseConfigForm() = default;

QWidget* TNexusDatabaseConfigForm::BuildGeneralPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* api = new QGroupBox(Tr("Nexus API"), page);
    auto* apiRow = new QHBoxLayout(api);
    edNexusAPI = new QLineEdit(api);
    // The text is composed from two values for display, and saving uses those values instead of
    // the text, so typing here would have no effect.
    edNexusAPI->setReadOnly(true);
    btnSelect = new QPushButton(Tr("Select..."), api);
    apiRow->addWidget(edNexusAPI, 1);
    apiRow->addWidget(btnSelect);
    layout->addWidget(api);
    auto* options = new QGroupBox(Tr("Options"), page);
    auto* optionsLayout = new QVBoxLayout(options);
    lbOptions = new QListWidget(options);
    // Row i stands for TNexusOption(i) in DoLoad and DoSave. The list must therefore keep the
    // order of the enum, without sorting, gaps or extra rows.
    for (const QString& caption : EnumTable(EnumTypeInfo<TNexusOption>()).Captions({})) {
        auto* item = new QListWidgetItem(caption, lbOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box for an item once a check state has been set; the checkable flag
        // alone does not show one.
        item->setCheckState(Qt::Unchecked);
    }
    optionsLayout->addWidget(lbOptions);
    layout->addWidget(options);
    return page;
}

QWidget* TNexusDatabaseConfigForm::BuildLibraryPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* source = new QGroupBox(Tr("Song Metadata Source"), page);
    auto* sourceLayout = new QVBoxLayout(source);
    cbMetadataSource = new QComboBox(source);
    // As with the options, the row number is the enum value: DoLoad sets it as the current index
    // and DoSave casts it back.
    cbMetadataSource->addItems(EnumTable(EnumTypeInfo<TNexusMetadataSource>()).Captions({}));
    sourceLayout->addWidget(cbMetadataSource);
    layout->addWidget(source);
    auto* other = new QGroupBox(Tr("Other database"), page);
    auto* otherForm = new QFormLayout(other);
    // Left empty here and filled by DoLoad, because the entries depend on which database is being
    // edited.
    cbDatabase = new QComboBox(other);
    otherForm->addRow(Tr("Database:"), cbDatabase);
    edMetadataDatabaseID = new QLineEdit(other);
    edMetadataDatabaseID->setToolTip(Tr("Available variables: $SONGID, $DBID, $VERSION"));
    otherForm->addRow(Tr("ID pattern:"), edMetadataDatabaseID);
    otherForm->addRow(QString(), new QLabel(Tr("Available variables: $SONGID, $DBID, $VERSION"), other));
    edMetadataDatabaseIDRegEx = new QLineEdit(other);
    otherForm->addRow(Tr("DBID RegEx:"), edMetadataDatabaseIDRegEx);
    layout->addWidget(other);
    auto* versions = new QGroupBox(Tr("Versioning"), page);
    auto* versionForm = new QFormLayout(versions);
    edVersionAttribute = new QLineEdit(versions);
    versionForm->addRow(Tr("XML attribute:"), edVersionAttribute);
    edDefaultVersion = new QLineEdit(versions);
    versionForm->addRow(Tr("Default version:"), edDefaultVersion);
    layout->addWidget(versions);
    layout->addStretch();
    return page;
}

QWidget* TNexusDatabaseConfigForm::BuildContentPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* ads = new QGroupBox(Tr("Advertising"), page);
    auto* adForm = new QFormLayout(ads);
    edAdvertisingLogNotePrefix = new QLineEdit(ads);
    adForm->addRow(Tr("LogNote prefix:"), edAdvertisingLogNotePrefix);
    auto* importRow = new QHBoxLayout;
    lbAdImport = new QLabel(ads);
    btnAdImport = new QPushButton(QStringLiteral("..."), ads);
    importRow->addWidget(lbAdImport, 1);
    importRow->addWidget(btnAdImport);
    adForm->addRow(Tr("Import source:"), importRow);
    layout->addWidget(ads);
    auto* external = new QGroupBox(Tr("External Content"), page);
    auto* externalForm = new QFormLayout(external);
    edExternalContentLogNotePrefix = new QLineEdit(external);
    externalForm->addRow(Tr("LogNote prefix:"), edExternalContentLogNotePrefix);
    auto* folderRow = new QHBoxLayout;
    edExternalContentDirectory = new QLineEdit(external);
    btnExternalContentDirectory = new QPushButton(QStringLiteral("..."), external);
    folderRow->addWidget(edExternalContentDirectory, 1);
    folderRow->addWidget(btnExternalContentDirectory);
    externalForm->addRow(Tr("Folder:"), folderRow);
    layout->addWidget(external);
    auto* regions = new QGroupBox(Tr("Region Suffixes"), page);
    auto* regionLayout = new QVBoxLayout(regions);
    // The row count is fixed, so loading and saving can walk the same range without adding or
    // removing rows.
    tbRegions = new QTableWidget(TNexusDatabase::cRegionCount, 2, regions);
    tbRegions->setHorizontalHeaderLabels({Tr("Region"), Tr("Suffix")});
    tbRegions->verticalHeader()->hide();
    tbRegions->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < TNexusDatabase::cRegionCount; ++row) {
        // Regions are shown counting from 1, so row 0 reads "1". The number is a read-only label;
        // a suffix belongs to its region by row position.
        auto* region = new QTableWidgetItem(QString::number(row + 1));
        region->setFlags(region->flags() & ~Qt::ItemIsEditable);
        tbRegions->setItem(row, 0, region);
        // QTableWidget returns null for a cell without an item, and DoLoad and DoSave use
        // item(row, 1) directly, so each suffix cell gets an empty item now.
        tbRegions->setItem(row, 1, new QTableWidgetItem);
    }
    regionLayout->addWidget(tbRegions);
    layout->addWidget(regions, 1);
    return page;
}

QWidget* TNexusDatabaseConfigForm::BuildColorsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    edColors = new QPlainTextEdit(page);
    layout->addWidget(edColors);
    return page;
}

void TNexusDatabaseConfigForm::ShowNexusAPI()
{
    // An empty URL blanks the text even if a station is set. Passing both values to one arg call
    // replaces them in a single pass, so a "%2" inside the URL is not mistaken for the station's
    // placeholder.
    edNexusAPI->setText(fNexusURL.isEmpty() ? QString() : QStringLiteral("%1 - %2").arg(fNexusURL, fNexusStation));
}

void TNexusDatabaseConfigForm::SelectNexusAPI(const std::function<int(TSelectItemForm&)>& iShow)
{
    const QList<TRef<INexusBackendSettings>> connections = ModuleConnections(Instance());
    QStringList captions;
    // Captions are added in the order of the connections, so the chosen row can index the
    // connections directly.
    for (const TRef<INexusBackendSettings>& settings : connections)
        captions.append(NexusConnectionChoiceCaption(settings.Get()));
    int chosen = -1;
    // A cancelled dialog and an index outside the list both leave the previous URL and station
    // untouched.
    if (!SelectSingleItem(Tr("Select Nexus API"), captions, chosen, -1, this, iShow) || chosen < 0
        || chosen >= connections.size())
        return;
    // Keeps the URL and the ID of the default station instead of a reference to the connection.
    // They are the pair DoLoad reads and DoSave writes.
    fNexusURL = connections[chosen]->GetURL();
    fNexusStation = connections[chosen]->GetStationConfig(nstDefault).ID;
    ShowNexusAPI();
}

void TNexusDatabaseConfigForm::EditAdImport()
{
    // Does nothing when the database has no import settings. The dialog edits the clone in place,
    // and the summary is refreshed when the dialog reports success.
    if (fAdImport && TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fAdImport.Get(), nullptr))
        lbAdImport->setText(fAdImport->GetSummary());
}

void TNexusDatabaseConfigForm::DoLoad(IInterface* iObject)
{
    // The base class loads the common settings first; the rest fills the controls that have no
    // property link.
    TBaseDatabaseConfigForm::DoLoad(iObject);
    const TRef<INexusDatabase> database = QueryForced<INexusDatabase>(iObject);
    fNexusURL = database->GetNexusURL();
    fNexusStation = database->GetNexusStation();
    ShowNexusAPI();
    const TNexusOptions options = database->GetOptions();
    for (int i = 0; i < lbOptions->count(); ++i)
        lbOptions->item(i)->setCheckState(options.Contains(TNexusOption(i)) ? Qt::Checked : Qt::Unchecked);
    cbMetadataSource->setCurrentIndex(database->GetMetadataSource());

    // Clearing first keeps a second load from listing the databases twice.
    cbDatabase->clear();
    // Carries an empty ID as its data, so choosing this row saves an empty metadata database ID.
    cbDatabase->addItem(Tr("(First active connection)"), QString());
    if (IDatabaseList* databases = Instance() ? Instance()->GetDatabases() : nullptr) {
        // The lock is optional: a list that does not offer IUpdateObject is read without one.
        // Where it exists, it spans the whole loop, so the count and the items belong together.
        const TRef<IUpdateObject> lock = Query<IUpdateObject>(databases);
        if (lock)
            lock->BeginRead();
        try {
            // Converted to the IDatabase interface so that it can be compared by pointer with the
            // entries of the list.
            const IDatabase* edited = database.Get();
            for (int i = 0; i < databases->GetCount(); ++i) {
                const TRef<IDatabase> other = databases->GetItem(i);
                if (other.Get() != edited)
                    cbDatabase->addItem(other->GetCaption(), other->GetUniqueID());
            }
        } catch (...) {
            // The read lock has no guard object, so it has to be released by hand before the
            // exception travels on; otherwise it would stay held.
            if (lock)
                lock->EndRead();
            throw;
        }
        if (lock)
            lock->EndRead();
    }
    // findData gives -1 for an ID that is not in the list, such as that of a removed database. Row
    // 0 is selected then, and saving stores an empty ID.
    const int row = cbDatabase->findData(database->GetMetadataDatabase());
    cbDatabase->setCurrentIndex(row < 0 ? 0 : row);

    const TRef<IPlaylistImportSettings> adImport = database->GetAdImportSettings();
    // A database without import settings leaves the clone null, which empties the summary and
    // disables the button.
    fAdImport = adImport ? QueryForced<IPlaylistImportSettings>(adImport->Clone().Get()) : TRef<IPlaylistImportSettings>();
    lbAdImport->setText(fAdImport ? fAdImport->GetSummary() : QString());
    btnAdImport->setEnabled(static_cast<bool>(fAdImport));

    const QStringList suffixes = database->GetRegionSuffixes();
    // Rows beyond the stored suffixes are blanked, which also removes text from an earlier load.
    // With two suffixes stored, rows 0 and 1 are filled and the others become empty.
    for (int row = 0; row < TNexusDatabase::cRegionCount; ++row)
        tbRegions->item(row, 1)->setText(row < suffixes.size() ? suffixes[row] : QString());
    QStringList colors;
    const TRef<IStrings> stored = database->GetColors();
    // A null colour list ends the loop at once and leaves the edit empty.
    for (int i = 0; stored && i < stored->GetCount(); ++i)
        colors.append(stored->GetItem(i));
    edColors->setPlainText(colors.join(u'\n'));
}

void TNexusDatabaseConfigForm::DoSave(IInterface* iObject)
{
    TBaseDatabaseConfigForm::DoSave(iObject);
    const TRef<INexusDatabase> database = QueryForced<INexusDatabase>(iObject);
    database->SetNexusURL(fNexusURL);
    database->SetNexusStation(fNexusStation);
    // Reads the ID kept as the row's data, not the caption, which is meant for display.
    database->SetMetadataDatabase(cbDatabase->currentData().toString());
    // Built from scratch, so an option that is no longer ticked disappears from the stored set.
    TNexusOptions options;
    for (int i = 0; i < lbOptions->count(); ++i)
        if (lbOptions->item(i)->checkState() == Qt::Checked)
            options.Include(TNexusOption(i));
    database->SetOptions(options);
    // A combo box without a selection reports -1, which is raised to 0 so that the cast gets the
    // first source instead of a negative value.
    database->SetMetadataSource(TNexusMetadataSource(qMax(0, cbMetadataSource->currentIndex())));
    // Copies the values into the settings object the database already has instead of replacing it,
    // so both sides must exist.
    if (fAdImport && database->GetAdImportSettings())
        database->GetAdImportSettings()->Assign(fAdImport.Get());
    // The list is changed through the returned reference, with no setter call afterwards; a null
    // list is skipped.
    if (const TRef<IStrings> colors = database->GetColors()) {
        colors->Clear();
        // Each line becomes one entry: "red ", an empty line and "blue" are stored as "red" and
        // "blue".
        for (const QString& line : edColors->toPlainText().split(u'\n', Qt::SkipEmptyParts))
            colors->Add(line.trimmed());
    }
    QStringList suffixes;
    // Blank cells are added too, because position identifies the region: a suffix for region 3
    // must stay at index 2 even if regions 1 and 2 have none.
    for (int row = 0; row < TNexusDatabase::cRegionCount; ++row)
        suffixes.append(tbRegions->item(row, 1)->text());
    database->SetRegionSuffixes(suffixes);
}
