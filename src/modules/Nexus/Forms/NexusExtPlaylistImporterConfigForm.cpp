/*
 * Lets the user choose whether a playlist importer uses one of the Nexus module's connections or
 * settings of its own. Row 0 of the drop-down means the importer's own settings, and row n means
 * fConnections[n - 1]; loading, saving and the button state all depend on this offset. A listed
 * connection is remembered by URL and station ID, and DoLoad looks it up again by that pair. The
 * importer's own settings are edited on a clone that DoLoad creates and DoSave assigns back. The
 * check boxes and the keyword go through property links instead.
 */
#include "modules/Nexus/Forms/NexusExtPlaylistImporterConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/NexusConnectionChooser.h"
#include "modules/Nexus/NexusExtPlaylistImporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The five controls linked here are matched to the importer's properties by name and so are absent
// from DoLoad and DoSave.
KV_DEFINE_CLASS(TNexusExtPlaylistImporterConfigForm, [](TClassInfoBuilder<TNexusExtPlaylistImporterConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(INexusExtPlaylistImporter::InterfaceID()));
    using F = TNexusExtPlaylistImporterConfigForm;
    b.Field("cbSplitBlocks", &F::cbSplitBlocks, LinkToAttribute(QStringLiteral("SplitBlocks"), QString(), 0));
    b.Field("edSplitBlocksKeyword", &F::edSplitBlocksKeyword,
            LinkToAttribute(QStringLiteral("SplitBlocksKeyword"), QString(), 0));
    b.Field("cbErrorOnUnscheduled", &F::cbErrorOnUnscheduled,
            LinkToAttribute(QStringLiteral("ErrorOnUnscheduled"), QString(), 0));
    b.Field("cbFilterLognotes", &F::cbFilterLognotes, LinkToAttribute(QStringLiteral("FilterLognotes"), QString(), 0));
    b.Field("cbFilterNoExport", &F::cbFilterNoExport, LinkToAttribute(QStringLiteral("FilterNoExport"), QString(), 0));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TNexusExtPlaylistImporterConfigForm::TNexusExtPlaylistImporterConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("MusicMaster Nexus"));
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main);
    auto* connection = new QGroupBox(Tr("Nexus API"), main);
    auto* connectionRow = new QHBoxLayout(connection);
    cbConnection = new QComboBox(connection);
    btnConfigure = new QPushButton(Tr("Configure..."), connection);
    connectionRow->addWidget(cbConnection, 1);
    connectionRow->addWidget(btnConfigure);
    layout->addWidget(connection);
    auto* blocks = new QGroupBox(Tr("Blocks"), main);
    auto* blockForm = new QFormLayout(blocks);
    cbSplitBlocks = new QCheckBox(Tr("Split blocks at log notes"), blocks);
    blockForm->addRow(cbSplitBlocks);
    edSplitBlocksKeyword = new QLineEdit(blocks);
    blockForm->addRow(Tr("Log note keyword:"), edSplitBlocksKeyword);
    cbErrorOnUnscheduled = new QCheckBox(Tr("Blocks with unscheduled positions cannot be imported"), blocks);
    blockForm->addRow(cbErrorOnUnscheduled);
    layout->addWidget(blocks);
    auto* filters = new QGroupBox(Tr("Filters"), main);
    auto* filterLayout = new QVBoxLayout(filters);
    cbFilterLognotes = new QCheckBox(Tr("Skip log notes"), filters);
    cbFilterNoExport = new QCheckBox(Tr("Skip elements not to be exported"), filters);
    filterLayout->addWidget(cbFilterLognotes);
    filterLayout->addWidget(cbFilterNoExport);
    layout->addWidget(filters);
    layout->addStretch();

    // Must stay the first entry, since row 0 is what the other methods take as "no listed
    // connection".
    cbConnection->addItem(Tr("Configure here"));
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    // The module is optional here: if it is not found, the drop-down keeps its single entry and
    // the importer can still be configured locally.
    const TRef<INexusModule> module = modules ? modules->Find<INexusModule>(false) : TRef<INexusModule>();
    if (module) {
        const TRef<INexusBackendSettingsList> list = module->GetBackends();
        for (int i = 0; i < list->GetCount(); ++i) {
            const TRef<INexusBackendSettings> settings = list->GetItem(i);
            // Clones keep the rows stable while the dialog is open, whatever happens to the
            // module's connections meanwhile. Each append is paired with one addItem, which keeps
            // the offset of one between the two lists.
            fConnections.append(QueryForced<INexusBackendSettings>(settings->Clone().Get()));
            cbConnection->addItem(NexusConnectionChoiceCaption(settings.Get()));
        }
    }
    connect(cbConnection, &QComboBox::currentIndexChanged, this, [this] { UpdateConfigureButton(); });
    connect(btnConfigure, &QPushButton::clicked, this, [this] { ConfigureHere(); });
    // The signal was connected after the entries were added, so the button's first state has to be
    // set explicitly.
    UpdateConfigureButton();
}

TNexusExtPlaylistImporterConfigForm::~TNexusExtPlaylistImporterConfigForm() = default;

void TNexusExtPlaylistImporterConfigForm::UpdateConfigureButton()
{
    // Enabled for row 0 and also for -1, no selection, which DoSave treats like row 0 as well.
    btnConfigure->setEnabled(cbConnection->currentIndex() <= 0);
}

void TNexusExtPlaylistImporterConfigForm::ConfigureHere(const std::function<bool(INexusBackendSettings*)>& iEditor)
{
    // The clone is null until DoLoad has run. The row is checked again because this method is
    // public in effect to callers other than the button.
    if (!fLocalSettings || cbConnection->currentIndex() > 0)
        return;
    // A given iEditor takes the place of the standard dialog. Both work directly on the clone, so
    // their results need no further handling here.
    if (iEditor)
        iEditor(fLocalSettings.Get());
    else
        TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fLocalSettings.Get(), nullptr);
}

void TNexusExtPlaylistImporterConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<INexusExtPlaylistImporter> importer = QueryForced<INexusExtPlaylistImporter>(iObject);
    // Cloned even when a listed connection is in use, so that switching to "Configure here" has
    // settings to edit.
    fLocalSettings = QueryForced<INexusBackendSettings>(importer->GetBackendSettings()->Clone().Get());
    const QString url = importer->GetBackendURL();
    const QString station = importer->GetBackendStation();
    int row = 0;
    // The test for row 0 stops the search at the first match: a hit at index 0 gives row 1.
    // Without a match row stays 0, "Configure here". URL and station must both agree, because
    // connections may share a server.
    for (int i = 0; i < fConnections.size() && row == 0; ++i)
        if (fConnections[i]->GetURL() == url && NexusStationIDOf(fConnections[i].Get()) == station)
            row = i + 1;
    cbConnection->setCurrentIndex(row);
    // currentIndexChanged is not sent when the row stays the same, so the button is updated here
    // in any case.
    UpdateConfigureButton();
}

void TNexusExtPlaylistImporterConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<INexusExtPlaylistImporter> importer = QueryForced<INexusExtPlaylistImporter>(iObject);
    const int row = cbConnection->currentIndex();
    // The upper bound keeps row - 1 inside fConnections; row 1 reads index 0.
    if (row > 0 && row <= fConnections.size()) {
        importer->SetBackendURL(fConnections[row - 1]->GetURL());
        importer->SetBackendStation(NexusStationIDOf(fConnections[row - 1].Get()));
        // Leaves the importer's own settings as they were; changes made to the clone are not
        // stored while a listed connection is selected.
        return;
    }
    // Both values are emptied so that the importer no longer points to a connection chosen
    // earlier, which the next DoLoad would otherwise select again.
    importer->SetBackendURL(QString());
    importer->SetBackendStation(QString());
    // Copies the edited clone into the settings object the importer already holds.
    if (fLocalSettings)
        importer->GetBackendSettings()->Assign(fLocalSettings.Get());
}
