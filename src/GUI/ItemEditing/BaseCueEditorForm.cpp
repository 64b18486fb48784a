/*
 * Builds the cue editor and steers the PFL playback of one item. Toolbar buttons, the space key,
 * the two marker lists and text commands all end in the same few methods, which work on
 * fSourceControl and the fSource taken from it. The control is fetched from the host through
 * OnGetPFLSourceControl when first needed and dropped again by SetItem; until then a chosen
 * position waits in fCurrentPosition. State comes back two ways: messages of the observed control
 * redraw the buttons, and a timer refreshes the times. Failures are thrown as exceptions and shown
 * by RunGuarded at the outer entry points.
 */
#include "GUI/ItemEditing/BaseCueEditorForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PFLCommands.h"
#include "Foundation/PathTools.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Waveform/CueMarkerTreeView.h"
#include "GUI/Waveform/EditCueDataForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/SourceControlIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The builder callback is empty, so the form adds no entries of its own to its class info.
KV_DEFINE_CLASS(TBaseCueEditorForm, [](TClassInfoBuilder<TBaseCueEditorForm>&) {})

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// The options are read from the "gui" category, while the panel height, the one value this form
// writes, lives under "preferences".
const QString cGUICategory = QStringLiteral("gui");
const QString cPreferencesCategory = QStringLiteral("preferences");
const QString cSection = QStringLiteral("CueEditor");
const QString cTopPanelHeight = QStringLiteral("TopPanelHeight");
// Name of a dynamic Qt property on the buttons. UpdatePlaybackButtons stores there what it last
// drew, and IsDrawnActive reads it back.
const char* const cActiveProperty = "drawnActive";
// Sets as many low bits as there are cue kinds: a count of 5 would give 31, binary 11111. The
// shift is done in unsigned int, so the count must stay below that type's width.
const TCuePositionTypes cAllCueKinds = TCuePositionTypes::FromMask((1u << cCuePositionCount) - 1);

// A source control's update bracket, so its observers see one change.
class TSourceControlUpdate
{
public:
    // Holds a plain reference and no count, so the control has to outlive the bracket.
    explicit TSourceControlUpdate(ISourceControl& iControl) : fControl(iControl) { fControl.BeginUpdate(); }
    // Being in the destructor, the closing call also happens when a call inside the bracket
    // throws; otherwise the control would stay in its update state.
    ~TSourceControlUpdate() { fControl.EndUpdate(); }
    // A copy would close the same bracket a second time.
    TSourceControlUpdate(const TSourceControlUpdate&) = delete;
    TSourceControlUpdate& operator=(const TSourceControlUpdate&) = delete;

private:
    ISourceControl& fControl;
};

bool IsLocalFileItem(IPlaylistItem* iItem)
{
    // An item without the file interface yields an empty reference and so counts as not local.
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
    return file && ClassifyFileName(file->GetFilename()) == fnkLocal;
}

} // namespace

// The order matters. The skin has to exist before CreateControls, because AddToolbarButton draws
// with it; ReadOptions has to come before the marker lists, because the favourites list is given
// fFavoriteMarkers as its filter.
TBaseCueEditorForm::TBaseCueEditorForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fButtonSkin(std::make_unique<TALButtonSkin>(GetInstanceSkinManager(iInstance)))
{
    // Replaceable from outside, and RunGuarded accepts an empty function too, in which case errors
    // are swallowed.
    ShowError = [this](const QString& iMessage) { QMessageBox::warning(this, Translated("Error"), iMessage); };
    ReadOptions();
    CreateControls();

    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (config) {
        // Without a stored value the height falls back to fDesignedTopHeight, which CreateControls
        // has set. QSplitter shares out its real height in proportion to the two sizes, so 200 and
        // 600 give the top a quarter. The lower bound of 1 keeps the tabs from getting zero.
        const int height = config->ReadInteger(cPreferencesCategory, cSection, cTopPanelHeight, fDesignedTopHeight);
        fSplitter->setSizes({height, std::max(1, height * 3)});
    }

    // Both lists get the same handlers, so a marker acts alike on either tab. Only playing from a
    // position is guarded, since it is the one handler here that may have to fetch a source
    // control, which can throw.
    const auto wire = [this](TCueMarkerTreeView* iList) {
        iList->OnGetPosition = [this](QObject*) { return GetCurrentPosition(); };
        iList->OnSetPosition = [this](QObject*, double iValue) { HandleSetPosition(iValue); };
        iList->OnCueModeOn = [this](QObject*, double iValue) { HandleCueModeOn(iValue); };
        iList->OnSetLoopMode = [this](QObject*, bool iOn) { SetLoopMode(iOn); };
        iList->OnPlayFromPosition = [this](QObject*, double iValue) {
            RunGuarded([this, iValue] { HandlePlayFromPosition(iValue); });
        };
    };
    fFavoritesCueMarkerTreeView = new TCueMarkerTreeView(tsFavoriteMarkers, Instance(), fFavoriteMarkers);
    fAllCueMarkerTreeView = new TCueMarkerTreeView(tsAllMarkers, Instance(), cAllCueKinds);
    tsFavoriteMarkers->layout()->addWidget(fFavoritesCueMarkerTreeView);
    tsAllMarkers->layout()->addWidget(fAllCueMarkerTreeView);
    wire(fFavoritesCueMarkerTreeView);
    wire(fAllCueMarkerTreeView);
    // Commands press the all-markers list's buttons: the list makes its
    // rows when it is created, shown or not.

    fEditCueDataForm = new TEditCueDataForm(tsOther, Instance(), Context());
    tsOther->layout()->addWidget(fEditCueDataForm);
    fEditCueDataForm->show();

    // Without an instance there is nobody to ask and all three exports are offered. Rights decide
    // here, once, whether a button is visible; UpdateExportButtons decides for each item whether
    // it is enabled.
    const bool canTag = !Instance() || Instance()->UserCanPerformTask(utSaveToTag);
    const bool canKMD = !Instance() || Instance()->UserCanPerformTask(utSaveToKMD);
    const bool canDatabase = !Instance() || Instance()->UserCanPerformTask(utSaveToDatabase);
    btnExportTag->setVisible(canTag);
    btnExportKMD->setVisible(canKMD);
    btnExportDatabase->setVisible(canDatabase);

    // The tab is hidden, not removed, so tsFavoriteMarkers and its list stay valid for SetItem and
    // SelectCueMarker, which use them without a check.
    if (fFavoriteMarkers.IsEmpty()) {
        pcMain->setTabVisible(pcMain->indexOf(tsFavoriteMarkers), false);
        pcMain->setTabText(pcMain->indexOf(tsAllMarkers), Translated("Markers"));
        pcMain->setCurrentWidget(tsAllMarkers);
    }

    if (TMessageQueue* queue = MessageQueue(); queue && Instance())
        if (const TRef<IObservable> remotes = Query<IObservable>(Instance()->GetRemoteController()))
            queue->BeginObserve(remotes.Get());

    // Brings the form into its empty state. It has to be last, because it reaches into both marker
    // lists, the cue data form and the export buttons.
    SetItem(nullptr);
}

// Child widgets are deleted later, by the QWidget base, so the height can still be read and the
// buttons can still be redrawn here.
TBaseCueEditorForm::~TBaseCueEditorForm()
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->WriteInteger(cPreferencesCategory, cSection, cTopPanelHeight, pnlTop->height());
    // Ends the observation of the attached control, so the message queue does not go on observing
    // it on behalf of this form.
    SetSourceControl(nullptr);
}

// Qt does not support exceptions leaving an event handler, so actions that may throw are run
// through here. Only the application's own Exception is caught; other types pass through.
void TBaseCueEditorForm::RunGuarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const Exception& error) {
        if (ShowError)
            ShowError(error.Message());
    }
}

// Without a configuration the fields keep the values they were constructed with.
void TBaseCueEditorForm::ReadOptions()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    fOptions = config->ReadOnOff(cGUICategory, cSection, QStringLiteral("Stutter"), false)
                   ? TCueEditorOptions{ceoStutter}
                   : TCueEditorOptions();
    // An empty set of favourites makes the constructor hide the favourites tab.
    const QString favorites = config->ReadString(cGUICategory, cSection, QStringLiteral("FavoriteMarkers"), QString());
    fFavoriteMarkers = TEnumSet<TCuePositionTypes>::FromString(favorites, TCuePositionTypes());
}

// The splitter holds the top panel and the tabs, and the export row sits below it, so dragging the
// splitter does not change that row. The marker lists are not made here, since the constructor
// adds them to the tabs afterwards.
void TBaseCueEditorForm::CreateControls()
{
    setWindowTitle(Translated("Cue Editor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fSplitter = new QSplitter(Qt::Vertical, this);
    fSplitter->setObjectName(QStringLiteral("Splitter"));
    fSplitter->setChildrenCollapsible(false);
    layout->addWidget(fSplitter, 1);

    pnlTop = new QWidget(fSplitter);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* topLayout = new QVBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    pnlToolbar = new QWidget(pnlTop);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    auto* toolbarLayout = new QHBoxLayout(pnlToolbar);
    toolbarLayout->setContentsMargins(2, 2, 2, 2);
    topLayout->addWidget(pnlToolbar);
    topLayout->addStretch(1);
    fDesignedTopHeight = 200;

    btnPause = AddToolbarButton(QStringLiteral("btnPause"), Translated("Pause playback"));
    btnPlay = AddToolbarButton(QStringLiteral("btnPlay"), Translated("Start playback"));
    btnReset = AddToolbarButton(QStringLiteral("btnReset"), Translated("Play from beginning"));
    btnElapsed = AddToolbarButton(QStringLiteral("btnElapsed"), Translated("Elapsed Time"));
    btnRemain = AddToolbarButton(QStringLiteral("btnRemain"), Translated("Remaining Time"));
    btnEndMon = AddToolbarButton(QStringLiteral("btnEndMon"), Translated("END MON"));
    btnRamp = AddToolbarButton(QStringLiteral("btnRamp"), Translated("Ramp"));
    btnLoopMode = AddToolbarButton(QStringLiteral("btnLoopMode"), Translated("Loop"));
    // Five buttons have a fixed caption. The other three get theirs from UpdateTimeDisplay as
    // playback moves on.
    btnPause->SetFixedCaption(Translated("PAUSE"));
    btnPlay->SetFixedCaption(Translated("PLAY"));
    btnReset->SetFixedCaption(Translated("RESET"));
    btnEndMon->SetFixedCaption(Translated("END MON"));
    btnLoopMode->SetFixedCaption(Translated("LOOP"));
    for (TALGraphicButtonEx* time : {btnElapsed, btnRemain, btnRamp})
        time->setMinimumWidth(110);
    // These four actions can throw when the host provides no source control, hence the guard. The
    // loop button needs none, as SetLoopMode works without a control.
    connect(btnPause, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { Pause(); }); });
    connect(btnPlay, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { Play(); }); });
    connect(btnReset, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { PlayFromBeginning(); }); });
    connect(btnEndMon, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { EndMon(); }); });
    connect(btnLoopMode, &QAbstractButton::clicked, this, [this] { SetLoopMode(!fLoopMode); });

    pcMain = new QTabWidget(fSplitter);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    // Each sheet gets a layout at once, because the constructor adds its contents through layout()
    // without testing for null.
    const auto addTab = [this](const QString& iName, const QString& iCaption) {
        auto* sheet = new QWidget(pcMain);
        sheet->setObjectName(iName);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        pcMain->addTab(sheet, iCaption);
        return sheet;
    };
    tsFavoriteMarkers = addTab(QStringLiteral("tsFavoriteMarkers"), Translated("Favorites"));
    tsAllMarkers = addTab(QStringLiteral("tsAllMarkers"), Translated("All"));
    tsOther = addTab(QStringLiteral("tsOther"), Translated("Other"));
    // The tabs take the extra height when the window grows, while the top panel, with the default
    // factor of 0, keeps its own.
    fSplitter->setStretchFactor(1, 1);

    pnlExport = new QWidget(this);
    pnlExport->setObjectName(QStringLiteral("pnlExport"));
    auto* exportLayout = new QHBoxLayout(pnlExport);
    exportLayout->setContentsMargins(4, 2, 4, 2);
    exportLayout->addWidget(new QLabel(Translated("Export:"), pnlExport));
    const auto addExport = [this, exportLayout](const QString& iName, const QString& iCaption) {
        auto* button = new QPushButton(iCaption, pnlExport);
        button->setObjectName(iName);
        exportLayout->addWidget(button);
        return button;
    };
    btnExportTag = addExport(QStringLiteral("btnExportTag"), Translated("File Tag"));
    btnExportKMD = addExport(QStringLiteral("btnExportKMD"), Translated("KMD"));
    btnExportDatabase = addExport(QStringLiteral("btnExportDatabase"), Translated("Database"));
    exportLayout->addStretch(1);
    layout->addWidget(pnlExport);
    connect(btnExportTag, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportToFileTag(); }); });
    connect(btnExportKMD, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportToKMD(); }); });
    connect(btnExportDatabase, &QPushButton::clicked, this, [this] { RunGuarded([this] { ExportToDatabase(); }); });

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    // About ten refreshes a second, also while no source is attached; UpdateTimeDisplay then shows
    // the remembered position or nothing.
    timTimer->setInterval(100);
    connect(timTimer, &QTimer::timeout, this, [this] { UpdateTimeDisplay(); });
    timTimer->start();
}

TALGraphicButtonEx* TBaseCueEditorForm::AddToolbarButton(const QString& iName, const QString& iHint)
{
    auto* button = new TALGraphicButtonEx(pnlToolbar);
    button->setObjectName(iName);
    button->setToolTip(iHint);
    button->setMinimumSize(60, 36);
    // A focused button would take the space key as a click on itself. Without focus the key
    // reaches keyPressEvent and toggles playback.
    button->setFocusPolicy(Qt::NoFocus);
    fButtonSkin->HandleButton(*button, false);
    // The cast relies on CreateControls having given the toolbar a QHBoxLayout. Buttons appear in
    // the order of the calls.
    static_cast<QHBoxLayout*>(pnlToolbar->layout())->addWidget(button);
    return button;
}

// Null and a button not yet drawn by UpdatePlaybackButtons both give false, since an unset
// property converts to false.
bool TBaseCueEditorForm::IsDrawnActive(const TALGraphicButtonEx* iButton)
{
    return iButton && iButton->property(cActiveProperty).toBool();
}

// Passing null empties the form. A change of item drops the source control, so the next play asks
// the host for a new one. fCurrentPosition and fLoopMode are left alone; ReleaseFile is what
// clears the position.
void TBaseCueEditorForm::SetItem(IPlaylistItem* iItem)
{
    fItem = TRef<IPlaylistItem>(iItem);
    fFavoritesCueMarkerTreeView->SetItem(iItem);
    fAllCueMarkerTreeView->SetItem(iItem);
    fEditCueDataForm->SetList(iItem ? iItem->GetCueData().Get() : nullptr);

    const bool hasItem = iItem != nullptr;
    for (TALGraphicButtonEx* button : {btnPause, btnPlay, btnReset, btnEndMon})
        button->setEnabled(hasItem);
    // Must follow the loop above: it ends in UpdatePlaybackButtons, which disables btnPause again
    // until a control is attached.
    SetSourceControl(nullptr);

    setWindowTitle(hasItem ? fBaseCaption + QStringLiteral(" - ") + FormatTitleArtist(*iItem) : fBaseCaption);
    IDatabaseList* databases = Instance() && hasItem ? Instance()->GetDatabases() : nullptr;
    // Looked up before UpdateExportButtons, which reads fDatabase. Without an item, an instance or
    // a database list the reference is cleared.
    fDatabase = databases ? databases->FindByUniqueID(iItem->GetDatabase()) : TRef<IDatabase>();
    UpdateExportButtons();
}

// The export methods test the same conditions again, so a direct call for an unsuitable item does
// nothing even though no button was involved.
void TBaseCueEditorForm::UpdateExportButtons()
{
    const bool localFile = fItem && IsLocalFileItem(fItem.Get());
    btnExportTag->setEnabled(localFile);
    btnExportKMD->setEnabled(localFile);
    btnExportDatabase->setEnabled(fItem && fDatabase && fDatabase->GetCapabilities().Contains(dcUpdateItem));
}

// Builds the title by the same rule as SetItem, so the two have to be changed together.
void TBaseCueEditorForm::SetBaseCaption(const QString& iValue)
{
    fBaseCaption = iValue;
    setWindowTitle(fItem ? fBaseCaption + QStringLiteral(" - ") + FormatTitleArtist(*fItem) : fBaseCaption);
}

// Null detaches. The old control is released from observation before the member is overwritten, as
// afterwards there would be nothing left to end it with.
void TBaseCueEditorForm::SetSourceControl(ISourceControl* iValue)
{
    TMessageQueue* queue = MessageQueue();
    if (fSourceControl && queue)
        if (const TRef<IObservable> old = Query<IObservable>(fSourceControl.Get()))
            queue->EndObserve(old.Get());
    fSourceControl = TRef<ISourceControl>(iValue);
    // The source is taken once per attachment, and all position calls of this form use this
    // reference. It may be null even with a control, which is why callers test it separately.
    fSource = fSourceControl ? fSourceControl->GetSource() : TRef<IAudioSource>();
    if (fSourceControl && queue)
        if (const TRef<IObservable> control = Query<IObservable>(fSourceControl.Get()))
            queue->BeginObserve(control.Get());
    UpdatePlaybackButtons();
}

// A negative value means that no position is chosen: StartPlay then does not seek and the time
// buttons go blank.
void TBaseCueEditorForm::ReleaseFile() { fCurrentPosition = -1.0; }

void TBaseCueEditorForm::SetExportButtons(bool iVisible) { pnlExport->setVisible(iVisible); }

// Asks isHidden and not isVisible, since the latter is also false while the form itself is not on
// screen.
bool TBaseCueEditorForm::ExportButtons() const { return !pnlExport->isHidden(); }

// After a normal return fSourceControl is set, and callers use it without a test. A missing
// callback and a null result end in the same exception.
void TBaseCueEditorForm::EnsureSourceControl()
{
    if (fSourceControl)
        return;
    if (!OnGetPFLSourceControl)
        throw EMessage(Translated("Unable to get PFL source control"));
    const TRef<ISourceControl> control = OnGetPFLSourceControl();
    if (!control)
        throw EMessage(Translated("Unable to get PFL source control"));
    // The host may have attached it already while handing it out.
    if (fSourceControl != control)
        SetSourceControl(control.Get());
}

void TBaseCueEditorForm::Play()
{
    if (!fItem)
        return;
    // Whether a control was attached decides before one is obtained: a
    // position chosen before the first play is where it starts.
    const bool attached = fSourceControl != nullptr;
    EnsureSourceControl();
    // Say 12.5 was chosen before the first play: playback starts there. On the next call a control
    // is attached, -1.0 is passed, and playback goes on from wherever the control stands.
    StartPlay(attached ? -1.0 : fCurrentPosition);
}

// Needs an attached control. The bracket makes leaving cue mode, seeking and playing one change
// for observers.
void TBaseCueEditorForm::StartPlay(double iStartPosition)
{
    const TSourceControlUpdate update(*fSourceControl);
    if (fSource)
        fSource->CueModeOff();
    // Zero is a real position and seeks to the start; only negative values skip the seek.
    if (iStartPosition >= 0.0)
        fSourceControl->SetPosition(iStartPosition);
    fSourceControl->Play();
}

void TBaseCueEditorForm::Pause()
{
    EnsureSourceControl();
    fSourceControl->Pause();
}

// Does not seek and does not look at fCurrentPosition; it relies on the control's own Stop and
// Play.
void TBaseCueEditorForm::PlayFromBeginning()
{
    EnsureSourceControl();
    fSourceControl->Stop();
    fSourceControl->Play();
}

void TBaseCueEditorForm::EndMon()
{
    EnsureSourceControl();
    if (fSource)
        fSource->CueModeOff();
    fSourceControl->EndMon(-1.0);
}

// Without a control the wish is only remembered and shown on the button. Otherwise the current
// options are read, changed in one place and written back, so the others survive.
void TBaseCueEditorForm::SetLoopMode(bool iOn)
{
    fLoopMode = iOn;
    if (fSourceControl) {
        TSourceControlOptions options = fSourceControl->GetOptions();
        if (iOn)
            options.Include(scoLoop);
        else
            options.Exclude(scoLoop);
        fSourceControl->SetOptions(options);
    }
    UpdatePlaybackButtons();
}

void TBaseCueEditorForm::KeyPressed(QChar iKey)
{
    if (iKey != u' ')
        return;
    // Only scsPlaying leads to a pause here. While fading, the space key calls Play, whereas the
    // PlayPause command pauses in both states.
    if (fSourceControl && fSourceControl->GetState() == scsPlaying)
        Pause();
    else
        Play();
}

void TBaseCueEditorForm::keyPressEvent(QKeyEvent* iEvent)
{
    if (iEvent->key() == Qt::Key_Space) {
        RunGuarded([this] { KeyPressed(u' '); });
        // Accepted even if the action failed, so a parent widget does not handle the same key
        // press again.
        iEvent->accept();
        return;
    }
    TBaseInstanceForm::keyPressEvent(iEvent);
}

void TBaseCueEditorForm::UpdatePlaybackButtons()
{
    const TSourceControlState state = fSourceControl ? fSourceControl->GetState() : scsStopped;
    const auto draw = [this](TALGraphicButtonEx* iButton, bool iActive) {
        iButton->setProperty(cActiveProperty, iActive);
        fButtonSkin->HandleButton(*iButton, iActive);
    };
    // Play is lit while fading too. Pause is also lit when nothing is attached, and at the end of
    // the file; with a control that is merely stopped neither is lit.
    draw(btnPlay, fSourceControl && (state == scsPlaying || state == scsFading));
    draw(btnPause, !fSourceControl || state == scsPaused || state == scsEOF);
    draw(btnLoopMode, fLoopMode);
    for (TALGraphicButtonEx* time : {btnElapsed, btnRemain, btnRamp})
        draw(time, false);
    // Pause needs both an item and a control, so this overrides what SetItem enabled.
    btnPause->setEnabled(fItem && fSourceControl);
}

double TBaseCueEditorForm::GetCurrentPosition() const
{
    return fSource ? fSource->GetPosition() : fCurrentPosition;
}

// The position goes either to the source or into fCurrentPosition, not both. The remembered one is
// used by the first play after a control is obtained.
void TBaseCueEditorForm::SetCurrentPosition(double iPosition)
{
    if (fSource)
        fSource->SetPosition(iPosition);
    else
        fCurrentPosition = iPosition;
    UpdateTimeDisplay();
}

void TBaseCueEditorForm::HandleSetPosition(double iPosition) { SetCurrentPosition(iPosition); }

void TBaseCueEditorForm::HandlePlayFromPosition(double iPosition)
{
    // Fetching the control first lets the position reach its source. The other way round it would
    // only be remembered, and the Play below does not look at fCurrentPosition.
    EnsureSourceControl();
    SetCurrentPosition(iPosition);
    if (fSource)
        fSource->CueModeOff();
    fSourceControl->Play();
}

void TBaseCueEditorForm::HandleCueModeOn(double iPosition)
{
    // Cue mode needs the stutter option and a source. It does not fetch a control, so moving a
    // marker before the first play makes no sound.
    if (fOptions.Contains(ceoStutter) && fSource)
        fSource->CueModeOn(iPosition);
}

void TBaseCueEditorForm::SelectCueMarker(TCuePositionType iType)
{
    // The favourites list holds only the kinds of its filter, so it is asked just for those; the
    // full list covers all kinds.
    if (fFavoritesCueMarkerTreeView->Filter().Contains(iType))
        fFavoritesCueMarkerTreeView->SelectPositionType(iType);
    fAllCueMarkerTreeView->SelectPositionType(iType);
}

void TBaseCueEditorForm::UpdateTimeDisplay()
{
    const double position = GetCurrentPosition();
    QString elapsed;
    QString remain;
    QString ramp;
    // Without an item or with a negative position the three texts stay empty, which clears the
    // buttons. At position 50 of a 200 second item the remaining time is made from 150.
    if (fItem && position >= 0.0) {
        const QString format = QStringLiteral("hh:nn:ss.zzz");
        elapsed = FormatDuration(format, false, position);
        remain = FormatDuration(format, false, fItem->GetDuration() - position);
        FormatCueCountdowns(*fItem, false, QStringLiteral("ss"), ramp, QStringLiteral(" "), position);
    }
    btnElapsed->SetDynamicCaption(elapsed);
    btnRemain->SetDynamicCaption(remain);
    btnRamp->SetDynamicCaption(ramp);
}

void TBaseCueEditorForm::ExportToFileTag()
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(fItem.Get());
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!file || !IsLocalFileItem(fItem.Get()) || !factory)
        return;
    const TRef<IMetadataHandler> handler = factory->CreateMetadataHandler(file.Get());
    // Unlike the silent return above, this case is reported, because the item is a local file and
    // the button was enabled for it.
    if (!handler)
        throw EMessage(Translated("Writing file tag not supported for this file type or location."));
    handler->WriteCustomTag();
}

void TBaseCueEditorForm::ExportToKMD()
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(fItem.Get());
    if (file && IsLocalFileItem(fItem.Get()))
        file->SaveKMD();
}

void TBaseCueEditorForm::ExportToDatabase()
{
    if (fItem && fDatabase && fDatabase->GetCapabilities().Contains(dcUpdateItem))
        fDatabase->SavePlaylistItem(fItem.Get());
}

// The result says whether the text was a PFL command, not whether it had an effect: a Jump with
// nothing attached still returns true. Errors leave as exceptions, which DoProcessMessage catches
// through RunGuarded.
bool TBaseCueEditorForm::ExecuteCommand(const QString& iCommand)
{
    const TPFLCommand command = ParsePFLCommand(iCommand);
    switch (command.Action) {
    case TPFLCommandAction::NotPFL:
        return false;
    case TPFLCommandAction::Nothing:
        break;
    case TPFLCommandAction::Play: {
        // The host is asked even without an item.
        const bool attached = fSourceControl != nullptr;
        EnsureSourceControl();
        if (fItem)
            StartPlay(attached ? -1.0 : fCurrentPosition);
        break;
    }
    case TPFLCommandAction::Pause:
        Pause();
        break;
    case TPFLCommandAction::PlayPause: {
        const TSourceControlState state = fSourceControl ? fSourceControl->GetState() : scsStopped;
        if (fSourceControl && (state == scsPlaying || state == scsFading))
            Pause();
        else
            Play();
        break;
    }
    case TPFLCommandAction::Reset:
        EnsureSourceControl();
        // Reset goes to the source itself and does not start playback.
        if (fSource)
            fSource->Reset();
        break;
    case TPFLCommandAction::EndMon:
        EndMon();
        break;
    case TPFLCommandAction::Select:
    case TPFLCommandAction::Set:
    case TPFLCommandAction::Plus:
    case TPFLCommandAction::Minus:
    case TPFLCommandAction::Test:
    case TPFLCommandAction::Delete: {
        // The marker is selected first because the button pressed below works on the list's
        // selection. Select has no entry in the table, so for it the work ends here.
        SelectCueMarker(command.Kind);
        static const std::pair<TPFLCommandAction, TCueButtonType> cButtons[] = {
            {TPFLCommandAction::Set, btSet},   {TPFLCommandAction::Plus, btPlus},   {TPFLCommandAction::Minus, btMinus},
            {TPFLCommandAction::Test, btTest}, {TPFLCommandAction::Delete, btClear}};
        for (const auto& [action, button] : cButtons)
            if (command.Action == action)
                fAllCueMarkerTreeView->ExecuteButton(button, Qt::NoModifier);
        break;
    }
    case TPFLCommandAction::Jump:
        // A jump does not fetch a control, and one that cannot be cued is left alone. From
        // position 10.0, -1500 milliseconds lead to 8.5; playback then starts even if it was
        // paused.
        if (fSourceControl && fSourceControl->IsCueable()) {
            fSourceControl->SetPosition(fSourceControl->GetPosition() + double(command.Milliseconds) / 1000.0);
            fSourceControl->Play();
        }
        break;
    }
    return true;
}

void TBaseCueEditorForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseInstanceForm::DoProcessMessage(iMessage);
    // A command ends the handling here, whatever ExecuteCommand returned. One without data falls
    // through to the sender test.
    if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty()) {
        const QString command = iMessage.Data.value(0).toString();
        RunGuarded([this, &command] { ExecuteCommand(command); });
        return;
    }
    // Messages arrive from other senders too, so the ID is compared before the buttons are
    // redrawn.
    if (fSourceControl && iMessage.Sender == fSourceControl->GetObjectID())
        UpdatePlaybackButtons();
}

void TBaseCueEditorForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    // The object ID in the data tells receivers which editor was shown. Qt can also deliver show
    // and hide events when a window is restored or minimised, so the pair may be sent repeatedly.
    SendFormMessageWithData(MSG_CUEEDITOR_SHOW, {QVariant::fromValue(GetObjectID())});
}

void TBaseCueEditorForm::hideEvent(QHideEvent* iEvent)
{
    TBaseInstanceForm::hideEvent(iEvent);
    SendFormMessageWithData(MSG_CUEEDITOR_HIDE, {QVariant::fromValue(GetObjectID())});
}
