/*
 * Edits which device each audio routing node uses, on working copies of the audio module's
 * playback and record routings. BuildRoutings fills the copies from the live routings, the tree
 * views show them, and the toolbar's load, select and repair change only them. ApplyConfig hands
 * the edited assignments to the live routings and SaveConfig writes them to the configuration, as
 * two independent steps. Code that changes a copy must then reload the resolve results of its tree
 * and call UpdateActions, which keeps the action states and the tab icons current.
 */
#include "modules/BassAudio/Forms/AudioRoutingConfigPageForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/Exceptions.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceListIntf.h"
#include "modules/BassAudio/Forms/AudioRoutingTreeView.h"
#include "modules/BassAudio/Forms/SelectAudioDeviceForm.h"
#include "modules/BassAudio/Routing/AudioRouting.h"
#include "modules/BassAudio/Routing/ItemTypeRoutingModule.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// These names serve twice: as sections of the exported files and, below "devices", in the
// configuration. Changing one would cut off assignments already stored under it. The tab captions
// are separate, translated texts.
const QString cPlayback = QStringLiteral("Playback");
const QString cRecording = QStringLiteral("Recording");
const QString cRoutable = QStringLiteral("RoutableItemTypes");

// Turns one section into the name/value list that SetAssignment takes, with node IDs as names and
// devices as values; WriteAssignment is the way back.
TRef<IStrings> SectionAsStrings(const TAutoSaveMemIniFile& iFile, const QString& iSection)
{
    auto result = MakeRef<TStringsAdapter>();
    for (const auto& [key, value] : iFile.ReadSectionValues(iSection))
        result->AddValue(key, value);
    return result;
}

void WriteAssignment(TAutoSaveMemIniFile& ioFile, const QString& iSection, const IStrings* iAssignment)
{
    for (int i = 0; i < iAssignment->GetCount(); ++i)
        ioFile.WriteString(iSection, iAssignment->GetName(i), iAssignment->GetValueFromIndex(i));
}

} // namespace

KV_DEFINE_CLASS(TAudioRoutingConfigPageForm, [](TClassInfoBuilder<TAudioRoutingConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio Routing")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TAudioRoutingConfigPageForm::TAudioRoutingConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    // A missing instance or module list leaves fAudio null and so ends in the exception below. The
    // rest of the class can therefore use fAudio and Instance() without checking them.
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    if (modules) {
        // Optional, unlike the audio module: without it the page has no "Item Types" tab and
        // fItemTypes is never created.
        fItemTypeRouting = modules->Find<IItemTypeRoutingModule>(false);
        fAudio = modules->Find<IBassAudioModule>(false);
    }
    if (!fAudio)
        throw EMessage(QStringLiteral("Module not found"));
    // The dialogs sit behind callable members, so the click handlers depend only on the result. An
    // empty name means the user cancelled.
    ChooseLoadFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), Translated("Configuration files (*.ini)"));
    };
    ChooseSaveFile = [this] {
        QString name =
            QFileDialog::getSaveFileName(this, QString(), QString(), Translated("Configuration files (*.ini)"));
        // "routes" becomes "routes.ini", while "routes.txt" keeps its suffix. An empty name stays
        // empty, as SaveClicked reads it as a cancel.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".ini");
        return name;
    };
    ConfirmRepair = [](const QString& iText) { return ConfirmYesNo(iText, true); };
    // Returns false and leaves oDevice untouched on cancel. The result is separate from the ID, so
    // an accepted empty ID is still told apart from a cancel.
    ChooseDevice = [this](bool iRecord, const QStringList& iBlock, const QString& iPreselected, QString& oDevice) {
        std::unique_ptr<TBaseSelectAudioDeviceForm> dialog;
        if (iRecord)
            dialog = std::make_unique<TSelectRecordDeviceForm>(this, iBlock, iPreselected,
                                                               fAudio->GetRecordDevices().Get(), nullptr, Instance());
        else
            dialog = std::make_unique<TSelectPlaybackDeviceForm>(
                this, iBlock, iPreselected, fAudio->GetPlaybackDevices().Get(), nullptr, Instance());
        if (dialog->exec() != QDialog::Accepted)
            return false;
        oDevice = dialog->GetSelectedID();
        return true;
    };

    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    layout->addWidget(toolbar);
    connect(toolbar->addAction(Translated("Load")), &QAction::triggered, this, &TAudioRoutingConfigPageForm::LoadClicked);
    connect(toolbar->addAction(Translated("Save")), &QAction::triggered, this, &TAudioRoutingConfigPageForm::SaveClicked);
    fSelectAction = toolbar->addAction(Translated("Select..."));
    fRepairAction = toolbar->addAction(Translated("Repair"));
    connect(fSelectAction, &QAction::triggered, this, &TAudioRoutingConfigPageForm::SelectClicked);
    connect(fRepairAction, &QAction::triggered, this, &TAudioRoutingConfigPageForm::RepairClicked);
    fTabs = new QTabWidget(this);
    layout->addWidget(fTabs, 1);

    // Must run before the loop below, which passes the two routings to the tree views.
    BuildRoutings();
    // Builds both routing tabs with the same code; the pointers to the fields let the loop fill
    // fPlaybackTab, fPlaybackTree and their record counterparts.
    for (auto [tab, tree, routing, caption] :
         {std::tuple{&fPlaybackTab, &fPlaybackTree, fPlayback, "Playback"},
          std::tuple{&fRecordTab, &fRecordTree, fRecord, "Recording"}}) {
        *tab = new QWidget(fTabs);
        auto* tabLayout = new QVBoxLayout(*tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        *tree = new TAudioRoutingTreeView(*tab, routing);
        (*tree)->SetOnSelectDevice([this] { SelectClicked(); });
        // The select action depends on the focused node, so it is re-evaluated whenever the
        // current item changes.
        connect(*tree, &QTreeWidget::currentItemChanged, this, &TAudioRoutingConfigPageForm::UpdateActions);
        tabLayout->addWidget(*tree);
        fTabs->addTab(*tab, Translated(caption));
    }
    if (fItemTypeRouting) {
        auto* tab = new QWidget(fTabs);
        auto* tabLayout = new QVBoxLayout(tab);
        auto* text = new QLabel(
            Translated("For the item types selected here, separate routing notes will be created in the Playback "
                       "configuration, which allows you to route the output for items of that type to a separate "
                       "devices. Changes made here require a restart."),
            tab);
        text->setWordWrap(true);
        tabLayout->addWidget(text);
        fItemTypes = new TOptionCheckList(tab);
        fItemTypes->SetMembersOf<TPlaylistItemTypes>();
        // Ticks the stored item types, read from the same section and key that SaveConfig writes.
        // Without a configuration no mask is set.
        if (IConfiguration* config = Instance()->GetConfig())
            fItemTypes->SetMask(TEnumSetConfig<TPlaylistItemTypes>::FromConfig(config, QStringLiteral("Kestrova"),
                                                                               cRoutable, {}, {}, {})
                                    .Mask());
        tabLayout->addWidget(fItemTypes, 1);
        fTabs->addTab(tab, Translated("Item Types"));
    }
    // Connected only after the tabs are added, so adding them does not trigger an update on a
    // half-built page; the call below sets the first state.
    connect(fTabs, &QTabWidget::currentChanged, this, &TAudioRoutingConfigPageForm::UpdateActions);
    UpdateActions();
}

TAudioRoutingConfigPageForm::~TAudioRoutingConfigPageForm() = default;

IAudioRouting* TAudioRoutingConfigPageForm::PlaybackRouting() const { return fPlayback.Get(); }
IAudioRouting* TAudioRoutingConfigPageForm::RecordRouting() const { return fRecord.Get(); }

// Creates the working copies on the first call and refills the same objects on later ones, so the
// pointers held by the tree views stay valid. Testing fPlayback is enough, as both are created
// together. A live routing the module does not supply leaves its copy as it is.
void TAudioRoutingConfigPageForm::BuildRoutings()
{
    IInstanceData* instance = Instance();
    if (!fPlayback) {
        fPlayback = MakeInstanceObject<TPlaybackAudioRouting>(instance, fAudio->GetPlaybackDevices(), QStringList(),
                                                              TPlaylistItemTypes());
        fRecord = MakeInstanceObject<TRecordAudioRouting>(instance, fAudio->GetRecordDevices());
    }
    if (const TRef<IPlaybackAudioRouting> playback = fAudio->GetPlaybackRouting())
        fPlayback->Assign(playback.Get());
    if (const TRef<IRecordAudioRouting> record = fAudio->GetRecordRouting())
        fRecord->Assign(record.Get());
}

// False on the item types tab as well, so callers that take false for playback must rule that tab
// out themselves, as UpdateActions does.
bool TAudioRoutingConfigPageForm::RecordTabActive() const { return fTabs->currentWidget() == fRecordTab; }

// Passes on assignments only, not nodes. The item types are left out here: they are stored by
// SaveConfig and take effect after a restart.
void TAudioRoutingConfigPageForm::ApplyConfig()
{
    if (const TRef<IPlaybackAudioRouting> playback = fAudio->GetPlaybackRouting())
        playback->SetAssignment(fPlayback->GetAssignment().Get());
    if (const TRef<IRecordAudioRouting> record = fAudio->GetRecordRouting())
        record->SetAssignment(fRecord->GetAssignment().Get());
}

void TAudioRoutingConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    // Taken from the working copies rather than the live routings, so the result does not depend
    // on ApplyConfig having run before.
    config->WriteSectionValues(QStringLiteral("devices"), cPlayback, fPlayback->GetAssignment().Get());
    config->WriteSectionValues(QStringLiteral("devices"), cRecording, fRecord->GetAssignment().Get());
    // The check list exists only with the item type module; without it the stored selection stays
    // untouched.
    if (fItemTypeRouting && fItemTypes)
        TEnumSetConfig<TPlaylistItemTypes>::ToConfig(config, QStringLiteral("Kestrova"), cRoutable,
                                                     TPlaylistItemTypes::FromMask(fItemTypes->Mask()), {}, {});
    if (const TRef<IPlaybackDeviceList> devices = fAudio->GetPlaybackDevices())
        devices->SaveHistory();
    if (const TRef<IRecordDeviceList> devices = fAudio->GetRecordDevices())
        devices->SaveHistory();
}

// Takes over the current state of the live routings without losing edits that are not applied yet.
void TAudioRoutingConfigPageForm::ConfigChanged()
{
    // The edits have to be read before BuildRoutings, which assigns the live routings over the
    // copies, and are put back right after it.
    const TRef<IStrings> playback = fPlayback->GetAssignment();
    const TRef<IStrings> record = fRecord->GetAssignment();
    BuildRoutings();
    fPlayback->SetAssignment(playback.Get());
    fRecord->SetAssignment(record.Get());
    // The nodes themselves may differ now, so the trees are rebuilt before their resolve results
    // are refreshed. Elsewhere only assignments change and the second step is enough.
    fPlaybackTree->ReloadTree();
    fRecordTree->ReloadTree();
    fPlaybackTree->ReloadResolveResults();
    fRecordTree->ReloadResolveResults();
    UpdateActions();
}

void TAudioRoutingConfigPageForm::LoadClicked()
{
    const QString name = ChooseLoadFile();
    if (name.isEmpty())
        return;
    const TAutoSaveMemIniFile file(name);
    // Replaces the assignments of both copies, whichever tab is showing. The live routings and the
    // configuration do not change until ApplyConfig and SaveConfig run.
    fPlayback->SetAssignment(SectionAsStrings(file, cPlayback).Get());
    fRecord->SetAssignment(SectionAsStrings(file, cRecording).Get());
    fPlaybackTree->ReloadResolveResults();
    fRecordTree->ReloadResolveResults();
    UpdateActions();
}

void TAudioRoutingConfigPageForm::SaveClicked()
{
    const QString name = ChooseSaveFile();
    if (name.isEmpty())
        return;
    TAutoSaveMemIniFile file(name);
    // An existing file may hold assignments for nodes that have none now; without erasing, those
    // would stay and come back on the next load. Other sections are kept.
    file.EraseSection(cPlayback);
    file.EraseSection(cRecording);
    WriteAssignment(file, cPlayback, fPlayback->GetAssignment().Get());
    WriteAssignment(file, cRecording, fRecord->GetAssignment().Get());
    file.Save();
}

// Runs from the toolbar and also from the tree view's own device request, so it checks for a
// focused node itself instead of relying on the action being disabled.
void TAudioRoutingConfigPageForm::SelectClicked()
{
    const bool record = RecordTabActive();
    TAudioRoutingTreeView* tree = record ? fRecordTree : fPlaybackTree;
    IAudioRouting* routing = record ? fRecord.Get() : fPlayback.Get();
    TAudioRoutingNode node;
    if (!tree->GetFocusedRoutingNode(node) || node.NodeID.isEmpty())
        return;
    const TAudioRoutingResolveResult resolved = routing->Resolve(node.NodeID);
    // A device that is only inherited is not preselected, since it is not this node's own
    // assignment. If a parent has device X and the node has none, the chooser opens with an empty
    // preselection.
    const QString preselected = resolved.IsInherited ? QString() : resolved.DeviceLookupResult.Device;
    QString device;
    if (!ChooseDevice(record, node.BlockClasses, preselected, device))
        return;
    routing->SetSingleAssignment(node.NodeID, device);
    tree->ReloadResolveResults();
    UpdateActions();
}

// Turns each fuzzy match of the active routing into a fixed assignment to the device it currently
// resolves to, after showing the user the whole list.
void TAudioRoutingConfigPageForm::RepairClicked()
{
    const bool record = RecordTabActive();
    IAudioRouting* routing = record ? fRecord.Get() : fPlayback.Get();
    // The list is fetched once and used for both the question and the assignments, so exactly what
    // was confirmed gets written, even though each assignment may alter what counts as fuzzy.
    const QList<TAudioRoutingNodeAndResolveResult> fuzzy = routing->GetFuzzyNodes();
    if (fuzzy.isEmpty())
        return;
    QStringList lines;
    for (const TAudioRoutingNodeAndResolveResult& entry : fuzzy)
        lines.append(QStringLiteral("%1: %2").arg(entry.Node.ReadablePath, entry.Result.DeviceLookupResult.DeviceCaption));
    if (!ConfirmRepair(Translated("Repair configuration by setting the following assignments?") +
                       QStringLiteral("\r\r") + lines.join(QStringLiteral("\r"))))
        return;
    // Brackets the assignments as one update where the routing supports it; otherwise they are
    // made one by one.
    const TRef<IUpdateObject> update = Query<IUpdateObject>(routing);
    if (update)
        update->BeginUpdate();
    try {
        for (const TAudioRoutingNodeAndResolveResult& entry : fuzzy)
            routing->SetSingleAssignment(entry.Node.NodeID, entry.Result.DeviceLookupResult.Device);
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the error path too, or the routing would stay in its
        // update state. Assignments made before the exception are not rolled back.
        if (update)
            update->EndUpdate();
        throw;
    }
    if (update)
        update->EndUpdate();
    (record ? fRecordTree : fPlaybackTree)->ReloadResolveResults();
    UpdateActions();
}

// Recomputes everything that depends on the active tab, the focused node or the assignments, so it
// can be called after any change and in any order.
void TAudioRoutingConfigPageForm::UpdateActions()
{
    const bool record = RecordTabActive();
    // On the item types tab this is false and disables both actions, although tree and routing
    // below then point to playback.
    const bool routingTab = record || fTabs->currentWidget() == fPlaybackTab;
    TAudioRoutingTreeView* tree = record ? fRecordTree : fPlaybackTree;
    IAudioRouting* routing = record ? fRecord.Get() : fPlayback.Get();
    // The tree is tested because the signals connected in the constructor can arrive before both
    // trees exist.
    fSelectAction->setEnabled(routingTab && tree && !tree->GetFocusedRoutingNodeID().isEmpty());
    fRepairAction->setEnabled(routingTab && routing && routing->GetFuzzyNodeCount() > 0);
    // Both tabs get their icon whichever is active, so a problem on the hidden one shows as well.
    for (auto [tab, view, r] : {std::tuple{fPlaybackTab, fPlaybackTree, fPlayback.Get()},
                                std::tuple{fRecordTab, fRecordTree, fRecord.Get()}}) {
        if (!tab || !r)
            continue;
        // Starts empty, so a tab whose problems are solved loses its icon. Invalid nodes outrank
        // fuzzy ones: one invalid and three fuzzy nodes give the critical icon, three fuzzy ones
        // alone the warning.
        QIcon icon;
        if (r->GetInvalidNodeCount() > 0)
            icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        else if (r->GetFuzzyNodeCount() > 0)
            icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        fTabs->setTabIcon(fTabs->indexOf(tab), icon);
    }
}
