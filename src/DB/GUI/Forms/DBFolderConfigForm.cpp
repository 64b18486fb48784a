/*
 * Builds the folder properties dialog, fills it from a configuration map and writes that same map
 * back on OK. The constructor reads the map into fConfig, creates the settings objects and the
 * pages, and runs LoadConfig last because it sets controls on several pages. Until OK, edits live
 * in the controls, the two item IDs and the settings objects; SaveToDatabase copies them into
 * fConfig and sends it. The page shown in fSmartFolderPages is itself the smart-folder state, so
 * switching it changes what is saved. EditDBFolderProperties owns the dialog while it runs and
 * reports the outcome.
 */
#include "DB/GUI/Forms/DBFolderConfigForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBImportSettings.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/DBSelectItemForm.h"
#include "DB/GUI/Forms/EditDBSchedulerSettingsForm.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Config/EditStandardAttributesForm.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBFolderConfigForm, [](TClassInfoBuilder<TDBFolderConfigForm>&) {})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cImportPrefix = QStringLiteral("Import");
const QString cRotationKey = QStringLiteral("AdvancedRotationNextIndex");

QString MessageOf(const std::exception& iError)
{
    return QString::fromUtf8(iError.what());
}

// Opens the item picker when the read-only edit is clicked.
class TClickFilter final : public QObject
{
public:
    TClickFilter(QObject* iParent, std::function<void()> iClicked)
        : QObject(iParent)
        , fClicked(std::move(iClicked))
    {
    }

protected:
    // A release of any mouse button counts as a click. The base call returns false, so the edit
    // still receives the event once fClicked has returned.
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::MouseButtonRelease)
            fClicked();
        return QObject::eventFilter(iWatched, iEvent);
    }

private:
    std::function<void()> fClicked;
};

} // namespace

TDBFolderConfigForm::TDBFolderConfigForm(QWidget* iOwner, const QString& iFolder, const QString& iStation,
                                         IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fFolder(iFolder)
    , fStation(iStation)
{
    setWindowTitle(Tr("Folder Properties"));
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    layout->addWidget(fPages, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    // The one read of the folder's configuration.
    const TRef<TConfigStringList> config = MakeRef<TConfigStringList>();
    // A failed request leaves the constructor by an exception before any page is built;
    // EditDBFolderProperties turns that into a message. Entries that no control stands for stay in
    // this map and go back with the PUT.
    config->LoadMap(fDBAccess
                        ->ProcessRequestForStation(QStringLiteral("GET"), QStringLiteral("/folders/%1/config").arg(fFolder),
                                                   fStation, nullptr, nullptr, nullptr)
                        .Get());
    fConfig = TRef<IConfigValues>(config.Get());
    // A missing or non-numeric entry gives 0, since toLongLong returns 0 when it cannot parse. The
    // value is kept to tell at save time whether the index was changed.
    fOldAdvancedRotationNextIndex = fConfig->ReadString(cRotationKey, QString()).toLongLong();

    fImportSettings = MakeInstanceObject<TDBImportSettings>(iInstance);
    fSmartFolderConfig = MakeInstanceObject<TDBSmartFolderConfig>(iInstance);
    fStandardAttributes = MakeInstanceObject<TStandardAttributeList>(iInstance, true);

    fPages->addTab(BuildGeneralPage(), Tr("General"));
    fStandardAttributesForm = new TEditStandardAttributesForm(this, iInstance, iContext);
    fStandardAttributesForm->SetList(fStandardAttributes.Get());
    fPages->addTab(fStandardAttributesForm, Tr("Standard Attributes"));
    fPages->addTab(BuildSmartFolderPage(), Tr("Smart Folder"));
    fPages->addTab(BuildSchedulerPage(), Tr("Scheduler"));
    // The pages must exist by now: checking an override box runs UpdateControls, which touches
    // controls of both the General and the Scheduler page.
    LoadConfig();
    setWindowTitle(windowTitle() + Tr(" (ID: %1)").arg(fFolder));
}

TDBFolderConfigForm::~TDBFolderConfigForm() = default;

QWidget* TDBFolderConfigForm::BuildGeneralPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* items = new QGroupBox(Tr("Opener and Closer"), page);
    auto* itemsLayout = new QFormLayout(items);
    // Sets up one item field. ioID is bound to the member fOpenerID or fCloserID, so the two
    // handlers may go on using the reference after this function returns; the edit is captured as
    // a copied pointer.
    const auto itemEdit = [&](QLineEdit*& oEdit, QString& ioID) {
        oEdit = new QLineEdit(items);
        oEdit->setReadOnly(true);
        oEdit->setPlaceholderText(Tr("Select..."));
        QLineEdit* edit = oEdit;
        edit->installEventFilter(new TClickFilter(edit, [this, edit, &ioID] {
            SelectItemForEdit(Instance(), Context(), fDBAccess.Get(), ioID, edit);
        }));
        connect(ItemEditClearAction(edit), &QAction::triggered, this,
                [this, edit, &ioID] { ClearItemEdit(fDBAccess.Get(), edit, ioID); });
    };
    itemEdit(edOpener, fOpenerID);
    itemEdit(edCloser, fCloserID);
    itemsLayout->addRow(Tr("Opener:"), edOpener);
    itemsLayout->addRow(Tr("Closer:"), edCloser);
    layout->addWidget(items);

    auto* import = new QGroupBox(Tr("File Import"), page);
    auto* importLayout = new QVBoxLayout(import);
    cbImportSettingsOverride = new QCheckBox(Tr("Override import settings for this folder"), import);
    btnEditStationImportSettings = new QPushButton(Tr("Edit..."), import);
    importLayout->addWidget(cbImportSettingsOverride);
    importLayout->addWidget(btnEditStationImportSettings, 0, Qt::AlignLeft);
    layout->addWidget(import);
    layout->addStretch();
    connect(cbImportSettingsOverride, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(btnEditStationImportSettings, &QPushButton::clicked, this, [this] {
        TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fImportSettings.Get(), Context());
    });
    return page;
}

QWidget* TDBFolderConfigForm::BuildSmartFolderPage()
{
    // The order of the two addWidget calls on this stack is fixed: index 0 is the regular page and
    // index 1 the smart page. IsSmartFolder, LoadConfig and the two switching methods rely on
    // these numbers.
    fSmartFolderPages = new QStackedWidget(this);
    auto* regular = new QWidget(fSmartFolderPages);
    auto* regularLayout = new QVBoxLayout(regular);
    regularLayout->addWidget(WrappedNote(Tr("The content of Smart Folders is automatically controlled through a search "
                                            "query. Items cannot be added or removed manually."),
                                         regular));
    auto* turn = new QPushButton(Tr("Turn this folder into a Smart Folder"), regular);
    regularLayout->addWidget(turn, 0, Qt::AlignLeft);
    regularLayout->addStretch();
    fSmartFolderPages->addWidget(regular);

    auto* smart = new QWidget(fSmartFolderPages);
    auto* smartLayout = new QVBoxLayout(smart);
    auto* group = new QGroupBox(Tr("Search Query"), smart);
    auto* groupLayout = new QVBoxLayout(group);
    mmQuery = new QPlainTextEdit(group);
    mmQuery->setReadOnly(true);
    auto* edit = new QPushButton(Tr("Edit..."), group);
    auto* disable = new QPushButton(Tr("Disable Smart Folder"), group);
    groupLayout->addWidget(mmQuery, 1);
    groupLayout->addWidget(edit, 0, Qt::AlignLeft);
    groupLayout->addWidget(disable, 0, Qt::AlignLeft);
    smartLayout->addWidget(group, 1);
    fSmartFolderPages->addWidget(smart);

    connect(turn, &QPushButton::clicked, this, [this] { TurnIntoSmartFolder(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditSearchQuery(); });
    connect(disable, &QPushButton::clicked, this, [this] { DisableSmartFolder(); });
    return fSmartFolderPages;
}

QWidget* TDBFolderConfigForm::BuildSchedulerPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    cbSchedulerSettingsOverride = new QCheckBox(Tr("Override default Mini Scheduler settings for this folder:"), page);
    fSchedulerSettingsForm = new TEditDBFolderSchedulerSettingsForm(page, fDBAccess.Get(), Context(), Instance());
    // Passes on the index the constructor read, so that SaveToDatabase can detect a change by
    // comparing the form's number with the loaded one.
    fSchedulerSettingsForm->SetAdvancedRotationNextIndex(fOldAdvancedRotationNextIndex);
    layout->addWidget(cbSchedulerSettingsOverride);
    layout->addWidget(fSchedulerSettingsForm, 1);
    connect(cbSchedulerSettingsOverride, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    return page;
}

// Moves the entries of fConfig into the IDs, the boxes and the settings objects, then shows them.
// The override boxes are set first because the scheduler step below asks one of them which
// settings to load.
void TDBFolderConfigForm::LoadConfig()
{
    fOpenerID = fConfig->ReadString(QStringLiteral("Opener"), QString());
    fCloserID = fConfig->ReadString(QStringLiteral("Closer"), QString());
    cbSchedulerSettingsOverride->setChecked(fConfig->ReadOnOff(QStringLiteral("SchedulerSettingsOverride"), false));
    cbImportSettingsOverride->setChecked(fConfig->ReadOnOff(QStringLiteral("ImportSettingsOverride"), false));
    fImportSettings->SetConfig(fConfig->ReadValues(cImportPrefix).Get());

    const QString attributes = fConfig->ReadString(QStringLiteral("StandardAttributes"), QString());
    if (!attributes.isEmpty()) {
        try {
            fStandardAttributes->Load(JSONToPersistentStorage(attributes).Get());
        } catch (const std::exception&) {
            // A list that does not read stays empty.
            fStandardAttributes->Clear();
        }
    }
    fStandardAttributesForm->SetList(fStandardAttributes.Get());

    fSmartFolderPages->setCurrentIndex(0);
    const QString smart = fConfig->ReadString(QStringLiteral("SmartFolderConfig"), QString());
    if (!smart.isEmpty()) {
        try {
            fSmartFolderConfig->Load(JSONToPersistentStorage(smart).Get());
            // Reached only when Load did not raise, so a failed read leaves the regular page
            // chosen above.
            fSmartFolderPages->setCurrentIndex(1);
        } catch (const std::exception&) {
            // A configuration that does not read shows the folder as regular.
            fSmartFolderConfig->Clear();
        }
    }
    ShowQuery();

    // The database-wide settings are the starting values of a folder without its own.
    TRef<IConfigValues> scheduler = fConfig;
    // With the override off, a second GET fetches the station's /config and the form starts from
    // those values; with it on, the folder's own map is used and this request is skipped. fConfig
    // keeps pointing at the folder's map either way, and that is the one saved.
    if (!cbSchedulerSettingsOverride->isChecked()) {
        const TRef<TConfigStringList> database = MakeRef<TConfigStringList>();
        database->LoadMap(fDBAccess
                              ->ProcessRequestForStation(QStringLiteral("GET"), QStringLiteral("/config"), fStation,
                                                         nullptr, nullptr, nullptr)
                              .Get());
        scheduler = TRef<IConfigValues>(database.Get());
    }
    fSchedulerSettingsForm->SetSettings(TDBSchedulerSettings::Load(scheduler.Get()));
    DisplayItemInEdit(fDBAccess.Get(), edOpener, fOpenerID);
    DisplayItemInEdit(fDBAccess.Get(), edCloser, fCloserID);
    // Needed although the boxes are connected to UpdateControls: toggled is emitted only on a
    // change, so a box that stays unchecked would leave its dependent control visible or enabled.
    UpdateControls();
}

void TDBFolderConfigForm::ShowQuery()
{
    const TRef<IItemSearchQuery> query = fSmartFolderConfig->GetSearchQuery();
    mmQuery->setPlainText(query ? query->ToString() : QString());
}

void TDBFolderConfigForm::UpdateControls()
{
    fSchedulerSettingsForm->setVisible(cbSchedulerSettingsOverride->isChecked());
    btnEditStationImportSettings->setEnabled(cbImportSettingsOverride->isChecked());
}

bool TDBFolderConfigForm::IsSmartFolder() const
{
    // No separate flag exists: the active page decides, and SaveToDatabase uses this answer to
    // choose between the query configuration and an empty entry.
    return fSmartFolderPages->currentIndex() == 1;
}

bool TDBFolderConfigForm::Ask(const QString& iQuestion)
{
    if (Confirm)
        return Confirm(iQuestion);
    QMessageBox box(QMessageBox::Question, windowTitle(), iQuestion, QMessageBox::Yes | QMessageBox::No, this);
    // Escape also answers No, since that is the box's single button with the No role. Pressing
    // Enter or Escape at once therefore keeps the folder as it is.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Switches the page and sets the flag; no request is sent before OK. The smart-folder
// configuration is left as it is, so a query disabled earlier in the same dialog comes back.
void TDBFolderConfigForm::TurnIntoSmartFolder()
{
    fSmartFolderPages->setCurrentIndex(1);
    fSmartFolderConfigChanged = true;
}

void TDBFolderConfigForm::DisableSmartFolder()
{
    if (!Ask(Tr("This will remove the search query, and turn this folder into a regular folder to which items are "
                "added manually. Do you want to continue?")))
        return;
    // The query stays in fSmartFolderConfig and in the memo for now. It leaves the folder's entry
    // at OK, when SaveToDatabase writes an empty string because the regular page is active.
    fSmartFolderPages->setCurrentIndex(0);
    fSmartFolderConfigChanged = true;
}

// The query object is edited in place, so no call puts it back into the configuration; ShowQuery
// asks for it again to refresh the memo. Cancelling leaves the memo and the changed flag alone.
void TDBFolderConfigForm::EditSearchQuery()
{
    const TRef<IItemSearchQuery> query = fSmartFolderConfig->GetSearchQuery();
    if (!query)
        return;
    const bool accepted = EditQuery ? EditQuery(query.Get())
                                    : TBaseConfigForm::AutoRunForExistingObject(this, Instance(), query.Get(), Context());
    if (!accepted)
        return;
    ShowQuery();
    fSmartFolderConfigChanged = true;
}

// Gathers the state of the pages into fConfig before the request goes out. fConfig is changed even
// when the request then fails; a second OK collects the current state again.
void TDBFolderConfigForm::SaveToDatabase()
{
    fConfig->WriteString(QStringLiteral("Opener"), fOpenerID);
    fConfig->WriteString(QStringLiteral("Closer"), fCloserID);
    fConfig->WriteOnOff(QStringLiteral("SchedulerSettingsOverride"), cbSchedulerSettingsOverride->isChecked());
    fConfig->WriteOnOff(QStringLiteral("ImportSettingsOverride"), cbImportSettingsOverride->isChecked());
    const TRef<IConfigValues> import = fImportSettings->GetConfig();
    // The prefix given to ReadValues on loading is put back on each name: a setting named Foo is
    // stored as ImportFoo.
    for (int i = 0; i < import->GetCount(); ++i)
        fConfig->WriteString(cImportPrefix + import->GetName(i), import->GetValueFromIndex(i));
    fConfig->WriteString(QStringLiteral("StandardAttributes"), fStandardAttributes->Save(0)->AsJSon(false, false));
    // An empty entry marks a regular folder: LoadConfig goes to the smart page only for a
    // non-empty text that loads.
    fConfig->WriteString(QStringLiteral("SmartFolderConfig"),
                         IsSmartFolder() ? fSmartFolderConfig->Save(0)->AsJSon(false, false) : QString());
    const qint64 rotation = fSchedulerSettingsForm->AdvancedRotationNextIndex();
    // Written only after a change: 5 loaded and still 5 skips the write, 5 turned into 7 writes
    // "7". A folder without the entry counts as 0, so an unchanged 0 adds nothing here.
    if (rotation != fOldAdvancedRotationNextIndex)
        fConfig->WriteString(cRotationKey, QString::number(rotation));
    fSchedulerSettingsForm->GetSettings().Save(fConfig.Get());

    // The one write: the whole map.
    const TRef<IPersistentObject> body = fConfig->SaveMap();
    fDBAccess->ProcessRequestForStation(QStringLiteral("PUT"), QStringLiteral("/folders/%1/config").arg(fFolder),
                                        fStation, nullptr, body.Get(), nullptr);
}

// The base accept ends exec, so it must come after the save. On an error the early return skips it
// and the input stays for another try.
void TDBFolderConfigForm::accept()
{
    try {
        SaveToDatabase();
    } catch (const std::exception& error) {
        if (ShowError)
            ShowError(MessageOf(error));
        else
            QMessageBox::critical(this, windowTitle(), MessageOf(error));
        return;
    }
    TBaseDBAccessForm::accept();
}

bool EditDBFolderProperties(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext, IDBAccess* iDBAccess,
                            const QString& iFolder, const QString& iStation, bool& oSmartFolderChanged,
                            bool& oIsSmartFolder)
{
    // Both results are set before anything can fail, so the caller reads false after a load error
    // or Cancel.
    oSmartFolderChanged = false;
    oIsSmartFolder = false;
    std::unique_ptr<TDBFolderConfigForm> form;
    try {
        // Construction performs the load and may raise, hence the try here; save errors are
        // handled inside accept while exec runs.
        form = std::make_unique<TDBFolderConfigForm>(iOwner, iFolder, iStation, iDBAccess, iContext, iInstance);
    } catch (const std::exception& error) {
        QMessageBox::critical(iOwner, Tr("Folder Properties"), MessageOf(error));
        return false;
    }
    const bool accepted = form->exec() == QDialog::Accepted;
    if (accepted) {
        oSmartFolderChanged = form->SmartFolderConfigChanged();
        oIsSmartFolder = form->IsSmartFolder();
    }
    return accepted;
}
