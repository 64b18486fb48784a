/*
 * Shows two playlists, modified items and unidentified ones, in a single tree and asks whether and
 * how the unidentified ones are to be added. The tab bar has no pages of its own; switching a tab
 * only hands the tree the other playlist. The form itself adds nothing to the library: the choices
 * are there to be read through its getters. They are stored together with the column layout when
 * the dialog closes, or at the latest when it is destroyed.
 */
#include "DB/GUI/Forms/Exchange/DBImportPreviewForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/GUI/Forms/Exchange/PreviewTextPlaylistTreeView.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Controls/VTHeaderPopupMenu.h"
#include "GUI/ItemTypeComboBox.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBImportPreviewForm, [](TClassInfoBuilder<TDBImportPreviewForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("DBImportPreview")));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
// The column layout is shared by all databases, while the add options go to fPreferencesSection,
// which ends in the database ID.
const QString cColumnsSection = QStringLiteral("DBImportPreview");
const QString cColumnsPrefix = QStringLiteral("Tree");
const QString cAddNew = QStringLiteral("AddNew");
const QString cAddFolder = QStringLiteral("AddFolder");
const QString cAddType = QStringLiteral("AddType");

// These must match the order of the addTab calls in the constructor.
constexpr int cModifiedTab = 0;
constexpr int cUnidentifiedTab = 1;

int CountOf(IPlaylist* iPlaylist) { return iPlaylist ? iPlaylist->GetCount() : 0; }

} // namespace

TDBImportPreviewForm::TDBImportPreviewForm(QWidget* iOwner, IPlaylist* iPlaylistNew, IPlaylist* iPlaylistModified,
                                           IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fPlaylistModified(iPlaylistModified)
    , fPlaylistNew(iPlaylistNew)
    , fPreferencesSection(QStringLiteral("DBImportPreview %1").arg(iDBAccess->GetDatabaseID()))
{
    setWindowTitle(Tr("Import Preview"));
    // Needed before ReadSettings, since SetFolder looks the folder's name up in this tree.
    fFolders = BuildFolderTree(iDBAccess->GetFolders(), true);

    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabBar(this);
    fTabs->addTab(Tr("Modified Items") + QStringLiteral(" (%1)").arg(CountOf(iPlaylistModified)));
    fTabs->addTab(Tr("Unidentified Items") + QStringLiteral(" (%1)").arg(CountOf(iPlaylistNew)));
    layout->addWidget(fTabs);
    fTreeView = new TPreviewTextPlaylistTreeView(this, iInstance);
    AttachHeaderPopupMenu(fTreeView);
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr)
        LoadTreeColumns(*config, cPreferences, cColumnsSection, *fTreeView->header(), cColumnsPrefix);
    layout->addWidget(fTreeView, 1);

    auto* options = new QGridLayout;
    fAddNew = new QCheckBox(Tr("Add unidentified item as new items to Library"), this);
    options->addWidget(fAddNew, 0, 0, 1, 3);
    options->addWidget(new QLabel(Tr("Add to folder:"), this), 1, 0);
    fFolderName = new QLineEdit(this);
    fFolderName->setReadOnly(true);
    options->addWidget(fFolderName, 1, 1);
    fFolderButton = new QPushButton(QStringLiteral("..."), this);
    options->addWidget(fFolderButton, 1, 2);
    options->addWidget(new QLabel(Tr("Set type:"), this), 2, 0);
    fType = new QComboBox(this);
    FillItemTypeComboBox(fType);
    options->addWidget(fType, 2, 1, 1, 2);
    options->setColumnStretch(1, 1);
    layout->addLayout(options);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    fOK = new QPushButton(Tr("OK"), this);
    fOK->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    buttons->addWidget(fOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Both accept and reject end in done, which is overridden here, so Cancel stores the settings
    // too.
    connect(fOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fTabs, &QTabBar::currentChanged, this, [this](int iIndex) { ShowTab(iIndex); });
    connect(fAddNew, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(fFolderButton, &QPushButton::clicked, this, [this] { ChooseFolder(); });

    ReadSettings();
    // Starts on the unidentified items only when there are no modified ones to show: 0 modified
    // and 5 new start there, 3 and 5 or 0 and 0 start on the modified tab.
    const int firstTab = CountOf(iPlaylistModified) == 0 && CountOf(iPlaylistNew) > 0 ? cUnidentifiedTab : cModifiedTab;
    fTabs->setCurrentIndex(firstTab);
    // The bar already stands at tab 0, so selecting 0 signals nothing and the tree would stay
    // empty. UpdateControls follows for the same reason: a stored "off" leaves the new check box
    // unchanged, no toggled signal comes, and the folder button and type combo would stay enabled.
    ShowTab(firstTab);
    UpdateControls();
    resize(800, 560);
}

TDBImportPreviewForm::~TDBImportPreviewForm()
{
    // The child widgets are still alive in this body, and WriteSettings reads them. The tree then
    // drops its playlist before the form's own references go.
    WriteSettings();
    fTreeView->SetPlaylist(nullptr);
}

bool TDBImportPreviewForm::GetAddNew() const
{
    return fAddNew->isChecked();
}

TPlaylistItemType TDBImportPreviewForm::GetAddType() const
{
    // The combo's position is taken as the type's ordinal, so the entries must be in the enum's
    // order; ReadSettings relies on the same in reverse. An index that is no ordinal gives
    // pitUnknown.
    TPlaylistItemType type = pitUnknown;
    return TEnum<TPlaylistItemType>::TryFromOrd(fType->currentIndex(), type) ? type : pitUnknown;
}

void TDBImportPreviewForm::SetFolder(const QString& iFolderID)
{
    // The ID is what gets stored and what the picker is given; the read-only field shows only the
    // name.
    fFolder = iFolderID;
    fFolderName->setText(fFolders->NameOfID(iFolderID));
}

void TDBImportPreviewForm::done(int iResult)
{
    WriteSettings();
    TBaseDBAccessForm::done(iResult);
}

void TDBImportPreviewForm::ShowTab(int iIndex)
{
    fTreeView->SetPlaylist(iIndex == cUnidentifiedTab ? fPlaylistNew.Get() : fPlaylistModified.Get());
}

void TDBImportPreviewForm::UpdateControls()
{
    // Disabled controls keep their values, so folder and type are still stored and are there again
    // when the box is ticked.
    const bool on = fAddNew->isChecked();
    fFolderButton->setEnabled(on);
    fType->setEnabled(on);
}

void TDBImportPreviewForm::ChooseFolder()
{
    TDBSelectFolderForm picker(this, Instance(), Context(), DBAccess(), fFolders.get(), fFolder, true);
    // RunFolderPicker, if set, replaces the modal loop. Cancel leaves the folder as it was.
    if ((RunFolderPicker ? RunFolderPicker(picker) : picker.exec()) == QDialog::Accepted)
        SetFolder(picker.SelectedFolder());
}

void TDBImportPreviewForm::ReadSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config) {
        fAddNew->setChecked(true);
        SetFolder(QString());
        return;
    }
    fAddNew->setChecked(config->ReadOnOff(cPreferences, fPreferencesSection, cAddNew, true));
    SetFolder(config->ReadString(cPreferences, fPreferencesSection, cAddFolder, QString()));
    const TPlaylistItemType type = TEnum<TPlaylistItemType>::FromKeyDef(
        config->ReadString(cPreferences, fPreferencesSection, cAddType, QStringLiteral("Unknown")), pitUnknown);
    fType->setCurrentIndex(TEnum<TPlaylistItemType>::ToOrd(type));
}

void TDBImportPreviewForm::WriteSettings()
{
    // Once, whether the dialog was closed or only destroyed.
    if (fSettingsWritten)
        return;
    // Set before the configuration is looked at, so the destructor's call after done does nothing,
    // and changes made after the first done are not stored.
    fSettingsWritten = true;
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    config->WriteOnOff(cPreferences, fPreferencesSection, cAddNew, GetAddNew());
    config->WriteString(cPreferences, fPreferencesSection, cAddFolder, fFolder);
    config->WriteString(cPreferences, fPreferencesSection, cAddType, TEnum<TPlaylistItemType>::ToKey(GetAddType()));
    SaveTreeColumns(*config, cPreferences, cColumnsSection, *fTreeView->header(), cColumnsPrefix);
    config->Flush();
}
