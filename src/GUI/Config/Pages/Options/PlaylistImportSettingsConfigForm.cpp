/*
 * Edits an IPlaylistImportSettings object in a dialog: DoLoad copies the settings into the
 * controls and DoSave copies them back. The source and format boxes are filled from the classes
 * registered with the factory, each with a parallel list of class IDs, so a box index links what
 * is shown to what is stored. The enum boxes use the index itself as the enum value. Choosing an
 * external source instead of File disables the file groups and enables a nested dialog for that
 * importer, whose configuration is held in fExtConfig until saving.
 */
#include "GUI/Config/Pages/Options/PlaylistImportSettingsConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/ItemTypeComboBox.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Adds one box entry and one ID per registered class. Box and list must be equally long on entry,
// or index i of the box no longer belongs to oIDs[i]. Without a factory both stay as they were.
void FillClasses(IInstanceData* iInstance, const QUuid& iInterface, QComboBox* iBox, QStringList& oIDs)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        return;
    for (const TRef<IFactoryClass>& cls : factory->GetClasses(iInterface)) {
        iBox->addItem(cls->GetClassDescription());
        oIDs.append(cls->GetClassID());
    }
}

QComboBox* SplitModeBox(QWidget* iParent)
{
    auto* box = new QComboBox(iParent);
    // DoLoad and DoSave cast between index and enum value, which needs the captions in enum order
    // from 0.
    box->addItems(TEnum<TPlaylistSplitMode>::GetCaptions());
    return box;
}

} // namespace

KV_DEFINE_CLASS(TPlaylistImportSettingsConfigForm, [](TClassInfoBuilder<TPlaylistImportSettingsConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IPlaylistImportSettings::InterfaceID()));
})

TPlaylistImportSettingsConfigForm::TPlaylistImportSettingsConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(PageText("Configure Playlist Import"));
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main);

    auto* sourceRow = new QHBoxLayout;
    fSource = new QComboBox(main);
    fSource->addItem(PageText("File"));
    // File takes index 0 with an empty ID, so the first external importer, appended next, is 1 in
    // both box and list.
    fSourceIDs.append(QString());
    FillClasses(iInstance, IExtPlaylistImporter::InterfaceID(), fSource, fSourceIDs);
    fConfigure = new QPushButton(PageText("Configure..."), main);
    sourceRow->addWidget(fSource, 1);
    sourceRow->addWidget(fConfigure);
    auto* sourceForm = new QFormLayout;
    sourceForm->addRow(PageText("Import source:"), sourceRow);
    layout->addLayout(sourceForm);

    fFileGroup = new QGroupBox(PageText("File Style and Format"), main);
    auto* fileForm = new QFormLayout(fFileGroup);
    fStyle = new QComboBox(fFileGroup);
    fStyle->addItems(TEnum<TPlaylistImportStyle>::GetCaptions());
    fileForm->addRow(PageText("File style:"), fStyle);
    fFormat = new QComboBox(fFileGroup);
    FillClasses(iInstance, IPlaylistImporter::InterfaceID(), fFormat, fFormatIDs);
    fileForm->addRow(PageText("File format:"), fFormat);
    // Takes the member pointers by reference and sets them while building the row. fFileGroup must
    // exist by now, as it is the parent of both controls.
    auto splitRow = [this](QComboBox*& oBox, QLineEdit*& oParameter) {
        auto* row = new QHBoxLayout;
        oBox = SplitModeBox(fFileGroup);
        oParameter = new QLineEdit(fFileGroup);
        row->addWidget(oBox, 1);
        row->addWidget(oParameter, 1);
        return row;
    };
    fileForm->addRow(PageText("Split hour by:"), splitRow(fHourSplit, fHourParameter));
    fileForm->addRow(PageText("Split block by:"), splitRow(fBlockSplit, fBlockParameter));
    layout->addWidget(fFileGroup);

    fLocationGroup = new QGroupBox(PageText("File Location"), main);
    auto* locationForm = new QFormLayout(fLocationGroup);
    fSourceFolder = new TPathEdit(fLocationGroup, TPathEdit::pkFolder, PageText("Source folder"));
    locationForm->addRow(PageText("Source folder:"), fSourceFolder);
    fFilenameFormat = new QLineEdit(fLocationGroup);
    locationForm->addRow(PageText("Filename format:"), fFilenameFormat);
    layout->addWidget(fLocationGroup);

    auto* audioGroup = new QGroupBox(PageText("Audio Files"), main);
    auto* audioForm = new QFormLayout(audioGroup);
    fAudioFolder = new TPathEdit(audioGroup, TPathEdit::pkFolder, PageText("Audio file folder"));
    audioForm->addRow(PageText("Default folder:"), fAudioFolder);
    fAudioExtension = new QLineEdit(audioGroup);
    audioForm->addRow(PageText("Default extension:"), fAudioExtension);
    fItemType = new QComboBox(audioGroup);
    // The entries must come in TPlaylistItemType order, as the index is cast to that type on
    // saving.
    FillItemTypeComboBox(fItemType);
    audioForm->addRow(PageText("Default item type:"), fItemType);
    layout->addWidget(audioGroup);

    fTasksGroup = new QGroupBox(PageText("Import Tasks for Unknown Files"), main);
    auto* tasksLayout = new QVBoxLayout(fTasksGroup);
    fTasks = new TOptionCheckList(fTasksGroup);
    fTasks->SetMembersOf<TFileImportTasks>();
    tasksLayout->addWidget(fTasks);
    layout->addWidget(fTasksGroup, 1);

    connect(fSource, &QComboBox::currentIndexChanged, this, [this] { UpdateGroups(); });
    connect(fConfigure, &QPushButton::clicked, this, [this] { ConfigureExternal(); });
    // ConfigureExternal runs the dialog through this member and takes over the importer's
    // configuration only when it returns true.
    RunImporterDialog = [this](IInterface* iImporter) {
        return TBaseConfigForm::AutoRunForNewObject(this, Instance(), iImporter, Context());
    };
    // File became current when it was added, before the signal was connected, so the first state
    // has to be set here.
    UpdateGroups();
}

TPlaylistImportSettingsConfigForm::~TPlaylistImportSettingsConfigForm() = default;

void TPlaylistImportSettingsConfigForm::UpdateGroups()
{
    // No selection (-1) counts as File. The audio group is not switched below, so its defaults
    // stay editable for either source.
    const bool file = fSource->currentIndex() <= 0;
    for (QGroupBox* group : {fFileGroup, fLocationGroup, fTasksGroup})
        group->setEnabled(file);
    fConfigure->setEnabled(!file);
}

void TPlaylistImportSettingsConfigForm::ConfigureExternal()
{
    const int index = fSource->currentIndex();
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (index <= 0 || !factory)
        return;
    // The importer is created anew for each call and only carries the configuration through the
    // dialog; the settings store the class ID and the configuration, not this object.
    const TRef<IExtPlaylistImporter> importer = Query<IExtPlaylistImporter>(
        factory->CreateObjectByClassID(IExtPlaylistImporter::InterfaceID(), fSourceIDs.value(index)));
    if (!importer)
        return;
    // The importer gets a clone, so edits in a cancelled dialog do not reach fExtConfig.
    if (fExtConfig)
        importer->SetConfig(fExtConfig->CloneValues().Get());
    if (RunImporterDialog(importer.Get()))
        fExtConfig = importer->GetConfig();
}

void TPlaylistImportSettingsConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IPlaylistImportSettings> settings = Query<IPlaylistImportSettings>(iObject);
    if (!settings)
        return;
    // An unregistered ID gives -1, which qMax raises to 0, so File is shown. With File and the IDs
    // "A" and "B", "B" selects 2 and "C" selects 0.
    fSource->setCurrentIndex(qMax(0, fSourceIDs.indexOf(settings->GetExtSource())));
    fExtConfig = settings->GetExtConfig();
    // A format that is no longer registered shows (and saves) the first.
    fFormat->setCurrentIndex(fFormatIDs.isEmpty() ? -1 : qMax(0, fFormatIDs.indexOf(settings->GetFileFormat())));
    fStyle->setCurrentIndex(int(settings->GetImportStyle()));
    fHourSplit->setCurrentIndex(int(settings->GetHourSplitMode()));
    fHourParameter->setText(settings->GetHourSplitParameter());
    fBlockSplit->setCurrentIndex(int(settings->GetBlockSplitMode()));
    fBlockParameter->setText(settings->GetBlockSplitParameter());
    fSourceFolder->SetText(settings->GetSourceFolder());
    fFilenameFormat->setText(settings->GetFilenameFormat());
    fAudioFolder->SetText(settings->GetAudioFileFolder());
    fAudioExtension->setText(settings->GetAudioFileExtension());
    fItemType->setCurrentIndex(int(settings->GetDefaultItemType()));
    fTasks->SetMask(settings->GetFileImportTasks().Mask());
    // If the source index did not change above, no signal was sent, so the groups are updated here
    // in any case.
    UpdateGroups();
}

void TPlaylistImportSettingsConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IPlaylistImportSettings> settings = Query<IPlaylistImportSettings>(iObject);
    if (!settings)
        return;
    settings->SetExtSource(fSourceIDs.value(qMax(0, fSource->currentIndex())));
    settings->SetExtConfig(fExtConfig.Get());
    // With no registered format the index is -1, and the format in the settings is left alone.
    if (fFormat->currentIndex() >= 0)
        settings->SetFileFormat(fFormatIDs.value(fFormat->currentIndex()));
    // A box without a selection gives -1, which qMax turns into the first enum value instead of
    // casting it. The same holds for the enum boxes below.
    settings->SetImportStyle(TPlaylistImportStyle(qMax(0, fStyle->currentIndex())));
    settings->SetHourSplitMode(TPlaylistSplitMode(qMax(0, fHourSplit->currentIndex())));
    settings->SetHourSplitParameter(fHourParameter->text());
    settings->SetBlockSplitMode(TPlaylistSplitMode(qMax(0, fBlockSplit->currentIndex())));
    settings->SetBlockSplitParameter(fBlockParameter->text());
    settings->SetSourceFolder(fSourceFolder->Text());
    settings->SetFilenameFormat(fFilenameFormat->text());
    settings->SetAudioFileFolder(fAudioFolder->Text());
    settings->SetAudioFileExtension(fAudioExtension->text());
    settings->SetDefaultItemType(TPlaylistItemType(qMax(0, fItemType->currentIndex())));
    settings->SetFileImportTasks(TFileImportTasks::FromMask(fTasks->Mask()));
}
