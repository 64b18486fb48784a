/*
 * Lets the user adjust cue points and item offsets on a waveform, hear the result and undo it.
 * SetPlaylist fills fPlaylist and takes the first snapshots; after each operation the waveform
 * editor calls HandleAfterOperation, which moves the previous snapshot to the undo list. The
 * preview, fSource with fSourceControl, is built on first use by EnsurePreview and dropped by
 * StopPreview. The mode has to be set before a playlist with items. CloseForm empties the form but
 * keeps it for reuse, and RunMixEditor runs one shared window this way.
 */
#include "Playout/Forms/ItemEditing/MixEditorForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/Vocabularies.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TMixEditorForm, [](TClassInfoBuilder<TMixEditorForm>&) {})

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cSection = QStringLiteral("MixEditor");
const QString cRoutingID = QStringLiteral("MixEditor");
// In milliseconds: the time displays are refreshed ten times a second.
constexpr int cTimerInterval = 100;
// The change details of items and metadata that move the preview.
constexpr quint32 cItemChangeMask = 0x22002;
// The lowest seven bits are ignored: a change of 0x40 alone does not count, one of 0x80 does.
constexpr quint32 cMetadataChangeMask = ~quint32(0x7F);

bool AskConfirmation(const QString& iText) { return ConfirmYesNo(iText, false); }

// The colour with its HLS luminance (0 .. 240) lowered by iSteps.
TColor Darker(TColor iColor, int iSteps)
{
    QColor color = TColorToQColor(iColor).toHsl();
    // Converts steps of the 240 scale to Qt's 255 scale in whole numbers: 20 steps are 5100 / 240
    // = 21, so a lightness of 128 becomes 107. The lower limit keeps dark colours at 0 instead of
    // going negative.
    const int lightness = std::max(0, color.lightness() - iSteps * 255 / 240);
    color.setHsl(color.hslHue(), color.hslSaturation(), lightness);
    return QColorToTColor(color);
}

} // namespace

// ---- cue buttons ----

TALGraphicCueButton::TALGraphicCueButton(QWidget* iParent, TCuePositionType iType)
    : TALButton(iParent), fType(iType), fDragSource(this, static_cast<ICueMarkerDragSource*>(this))
{
}

// Called through the drag source interface when a drop target wants to know which cue point is
// being dragged.
bool TALGraphicCueButton::GetSelectedPositionType(TCuePositionType& oType)
{
    oType = fType;
    return true;
}

void TALGraphicCueButton::mousePressEvent(QMouseEvent* iEvent)
{
    // Only a left press can start a drag; a press of another button clears the flag.
    fPressed = iEvent->button() == Qt::LeftButton;
    fPressPosition = iEvent->position().toPoint();
    TALButton::mousePressEvent(iEvent);
}

void TALGraphicCueButton::mouseMoveEvent(QMouseEvent* iEvent)
{
    // The distance is the sum of both directions, so 6 pixels right and 5 down count as 11. Until
    // it reaches the system's drag distance the move stays an ordinary button move, and a click
    // still works.
    if (!fDraggable || !fPressed || !(iEvent->buttons() & Qt::LeftButton) ||
        (iEvent->position().toPoint() - fPressPosition).manhattanLength() < QApplication::startDragDistance()) {
        TALButton::mouseMoveEvent(iEvent);
        return;
    }
    // Reset before the drag starts, because exec() runs its own event loop and the button does not
    // get the mouse release. Without setDown(false) it would stay drawn as pressed.
    fPressed = false;
    setDown(false);
    // In this process only: the editor asks this button for the kind.
    auto* data = new QMimeData;
    data->setData(DragSourceFormat(), DragSourceBlock(fDragSource.Token()));
    data->setText(TEnum<TCuePositionType>::ToKey(fType));
    // The drag object takes over the mime data, and Qt deletes the drag object itself afterwards.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

// ---- the form ----

TMixEditorForm::TMixEditorForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    // Replaceable question for Cancel. If it is emptied, Cancel does nothing.
    Confirm = AskConfirmation;
    setWindowTitle(Translated("Mix Editor"));
    resize(839, 472);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlWaveform = new QWidget(this);
    pnlWaveform->setObjectName(QStringLiteral("pnlWaveform"));
    auto* waveformLayout = new QVBoxLayout(pnlWaveform);
    waveformLayout->setContentsMargins(0, 0, 0, 0);
    gpCuePositions = new QWidget(this);
    gpCuePositions->setObjectName(QStringLiteral("gpCuePositions"));
    gpCuePositions->setFixedHeight(27);
    auto* grid = new QGridLayout(gpCuePositions);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    pnlToolbar = new QWidget(this);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    pnlToolbar->setFixedHeight(35);
    layout->addWidget(pnlWaveform, 1);
    layout->addWidget(gpCuePositions);
    layout->addWidget(pnlToolbar);

    fToolbar = std::make_unique<TALButtonToolbarController<TMixEditorToolbarButton>>(pnlToolbar,
                                                                                     TRef<ISkinManager>(SkinManager()));
    fToolbar->SetOnButtonClick([this](QObject* iSender, TMixEditorToolbarButton iValue, Qt::KeyboardModifiers iShift) {
        ToolbarButtonClick(iSender, iValue, iShift);
    });

    // One button per cue position type, placed in the column and array slot of the type's number.
    // The equal stretch gives the columns the same share of the width.
    for (int i = 0; i < cCuePositionCount; ++i) {
        const auto type = TCuePositionType(i);
        auto* button = new TALGraphicCueButton(gpCuePositions, type);
        button->setObjectName(QStringLiteral("CueButton") + TEnum<TCuePositionType>::ToKey(type));
        button->setContentsMargins(1, 0, 1, 0);
        grid->addWidget(button, 0, i);
        grid->setColumnStretch(i, 1);
        connect(button, &QAbstractButton::clicked, this, [this, type] { CueButtonClicked(type); });
        fCueButton[std::size_t(i)] = button;
    }

    fWaveformEditor = new TMultiWaveformEditor(pnlWaveform, Instance());
    fWaveformEditor->setObjectName(QStringLiteral("WaveformEditor"));
    waveformLayout->addWidget(fWaveformEditor);
    fWaveformEditor->SetMode(fMode);
    fWaveformEditor->OnChange = [this](QObject*) { UpdateCueButtons(); };
    fWaveformEditor->OnOpenPlaylist = [this](QObject*, IPlaylist* iPlaylist) {
        // SetPlaylist can throw; the error is shown here so that it does not pass back through the
        // waveform editor that made the call.
        try {
            SetPlaylist(iPlaylist);
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
    };
    // Without a preview the play position counts as 0.
    fWaveformEditor->OnGetPosition = [this](QObject*) { return fSourceControl ? fSourceControl->GetPosition() : 0.0; };
    fWaveformEditor->OnSetPosition = [this](QObject*, double iValue) {
        try {
            PlayFrom(iValue);
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
    };
    fWaveformEditor->OnAfterOperation = [this](QObject*) { HandleAfterOperation(); };
    fWaveformEditor->OnReloadSource = [this](QObject*) { HandleReloadSource(); };
    fWaveformEditor->ZoomOutFull();
    LoadSkin();
    UpdateCueButtons();
    UpdateToolbarState();
    UpdateTimes();
    // The message queue, the instance and an observable remote controller are each optional; the
    // form works without them.
    if (TMessageQueue* queue = MessageQueue(); queue && Instance())
        if (const TRef<IObservable> remotes = Query<IObservable>(Instance()->GetRemoteController()))
            queue->BeginObserve(remotes.Get());
    timTimer.start(cTimerInterval, this);
}

TMixEditorForm::~TMixEditorForm()
{
    timTimer.stop();
    // Only a window of its own has a position worth keeping; a form placed inside a parent leaves
    // that to the parent.
    if (!parentWidget() && Instance())
        SaveFormPosition(Instance(), cSection, *this);
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->WriteInteger(QStringLiteral("preferences"), cSection, QStringLiteral("VerticalZoom"),
                             fWaveformEditor->GetVerticalZoom());
    StopPreview();
    Observe(fPlaylist.Get(), false);
    // The waveform editor is a child widget and is destroyed after this form's own members, so the
    // list is taken from it while fPlaylist still exists.
    fWaveformEditor->SetPlaylist(nullptr);
}

// Turns observation of an object on or off. Each Observe(..., true) in this form needs its
// counterpart with false before the reference is dropped, as SetPlaylist, SetMode and the
// destructor do.
void TMixEditorForm::Observe(IInterface* iObject, bool iOn)
{
    TMessageQueue* queue = MessageQueue();
    const TRef<IObservable> observable = Query<IObservable>(iObject);
    if (!queue || !observable)
        return;
    if (iOn)
        queue->BeginObserve(observable.Get());
    else
        queue->EndObserve(observable.Get());
}

void TMixEditorForm::ShowError(const QString& iMessage)
{
    // A hidden form opens no message box, which would wait for an answer; it writes the text to
    // the log instead.
    if (isVisible())
        QMessageBox::warning(this, windowTitle(), iMessage);
    else
        qWarning("Mix Editor: %s", qPrintable(iMessage));
}

void TMixEditorForm::LoadSkin()
{
    // The order matters: defaults first, then the colours of the two time displays, and last the
    // active skin's own section, so that its values are applied on top.
    fToolbar->LoadDefaultSkin();
    const bool dark = SkinManager() && SkinManager()->GetMode() == smDark;
    for (const TMixEditorToolbarButton button : {tbElapsed, tbTotal}) {
        TALButtonSkinStateConfig& inactive = fToolbar->GetSkin(button).GetStateConfig(bsInactive);
        if (dark) {
            inactive.Color = TColorConfig(QColorToTColor(QColor(38, 50, 56)));
            inactive.Font.Color = TColorConfig(QColorToTColor(Qt::white));
        } else {
            inactive.Color = TColorConfig(QColorToTColor(Qt::white));
        }
    }
    if (ISkinManager* skins = SkinManager()) {
        if (const TRef<IConfigValues> values = skins->GetSectionValues(QStringLiteral("MixEditorToolbar")))
            fToolbar->LoadSkin(*values);
        fWaveformEditor->LoadSkin(skins);
    }
    fToolbar->RepaintButtons();
}

void TMixEditorForm::RestorePosition()
{
    if (!parentWidget() && Instance())
        RestoreFormPosition(Instance(), cSection, *this, false);
    // Counterpart of the write in the destructor; with no stored value the zoom is 0.
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        fWaveformEditor->SetVerticalZoom(
            config->ReadInteger(QStringLiteral("preferences"), cSection, QStringLiteral("VerticalZoom"), 0));
}

void TMixEditorForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    SendFormMessage(MSG_MIXEDITOR_SHOW);
}

void TMixEditorForm::hideEvent(QHideEvent* iEvent)
{
    TBaseInstanceForm::hideEvent(iEvent);
    // Hiding by any route ends the preview, so nothing goes on playing from a window that is not
    // visible.
    StopPreview();
    SendFormMessage(MSG_MIXEDITOR_HIDE);
}

// The single way out for OK, Cancel, done() and the window's close button. It stops the preview,
// releases the playlist and then ends or hides the dialog.
void TMixEditorForm::CloseForm(int iResult)
{
    // A second call made while the playlist is being released returns at once.
    if (fClosing)
        return;
    fClosing = true;
    StopPreview();
    // Stored here too because the non-modal branch only hides the form and would otherwise lose
    // the result.
    setResult(iResult);
    // The items go back to their owners; the form stays for the next use.
    try {
        SetPlaylist(nullptr);
    } catch (const Exception&) {
    }
    fClosing = false;
    // A modal dialog has to go through QDialog::done to end exec(). The base version is named
    // explicitly, since this class's done() leads back to CloseForm.
    if (isModal())
        QDialog::done(iResult);
    else
        hide();
}

void TMixEditorForm::closeEvent(QCloseEvent* iEvent)
{
    // Qt must not close the window itself; CloseForm hides it and passes on the result set so far.
    iEvent->ignore();
    CloseForm(result());
}

void TMixEditorForm::done(int iResult) { CloseForm(iResult); }

void TMixEditorForm::keyPressEvent(QKeyEvent* iEvent)
{
    if (iEvent->key() == Qt::Key_Space) {
        try {
            // Space switches between pause and play, and the first press builds the preview.
            const bool playing = fSourceControl && fSourceControl->GetState() == scsPlaying;
            ToolbarButtonClick(this, playing ? tbPause : tbPlay, iEvent->modifiers());
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
        iEvent->accept();
        return;
    }
    // Escape goes through Cancel and its question.
    if (iEvent->key() == Qt::Key_Escape && !fEmbeddedMode) {
        ToolbarButtonClick(this, tbCancel, iEvent->modifiers());
        iEvent->accept();
        return;
    }
    TBaseInstanceForm::keyPressEvent(iEvent);
}

// Changes the editing mode. It throws while a list with items is loaded, because the waveform
// editor would then show items taken in under the other mode.
void TMixEditorForm::SetMode(TWaveformEditorMode iValue)
{
    // An emptied playlist (after closing) counts as none: the form is reused.
    if (fPlaylist && fPlaylist->GetCount() > 0)
        throw EAssertionFailed(QStringLiteral("The mix editor's mode is set before its playlist"));
    // What is left here is an empty list, which is released so that the new mode starts with none.
    if (fPlaylist) {
        Observe(fPlaylist.Get(), false);
        fWaveformEditor->SetPlaylist(nullptr);
        fPlaylist.Reset();
    }
    fMode = iValue;
    fWaveformEditor->SetMode(iValue);
}

void TMixEditorForm::SetEmbeddedMode(bool iValue)
{
    fEmbeddedMode = iValue;
    // An embedded form has no dialog to accept or reject, so both buttons disappear.
    fToolbar->SetVisible(tbOK, !iValue);
    fToolbar->SetVisible(tbCancel, !iValue);
}

// Loads a list, or empties the form when given null. A multi playlist is edited directly; the
// entries of any other list are put into a new one. History and preview of the former list are
// dropped in either case.
void TMixEditorForm::SetPlaylist(IPlaylist* iValue)
{
    // True only for a multi playlist given again, because a plain list is held as a new list
    // object. Its undo history stays.
    if (iValue && iValue == fPlaylist.Get()) {
        UpdateToolbarState();
        return;
    }
    Observe(fPlaylist.Get(), false);
    TRef<IPlaylist> list;
    if (iValue) {
        if (Query<IMultiPlaylist>(iValue)) {
            list = TRef<IPlaylist>(iValue);
        } else {
            list = Instance()->GetFactory()->CreatePlaylist();
            QList<TRef<IInterface>> items;
            QList<TRef<IInterface>> metadata;
            iValue->GetEntries(items, metadata);
            // Items that cannot be cued are left out, so positions may differ from the given list:
            // with the second of three items skipped, the third gets index 1.
            for (const TRef<IInterface>& entry : items)
                if (const TRef<IPlaylistItem> item = Query<IPlaylistItem>(entry); item && item->IsCueable())
                    list->Add(item.Get());
        }
    }
    StopPreview();
    // All state is cleared before the waveform editor gets the new list. If that call throws, the
    // form is left with no playlist rather than with parts of two.
    fPlaylist.Reset();
    fOriginalPlaylist.Reset();
    fLastState.Reset();
    fUndoList.clear();
    fRedoList.clear();
    try {
        fWaveformEditor->SetPlaylist(list.Get());
    } catch (...) {
        UpdateCueButtons();
        UpdateToolbarState();
        throw;
    }
    fPlaylist = list;
    if (fPlaylist) {
        // Two separate snapshots: the original stays untouched for Cancel, while the last state
        // moves on with each operation.
        fOriginalPlaylist = CloneState();
        fLastState = CloneState();
    }
    fWaveformEditor->ZoomOutFull();
    Observe(fPlaylist.Get(), true);
    UpdateCueButtons();
    UpdateToolbarState();
}

// ---- undo and redo ----

TRef<IPlaylist> TMixEditorForm::CloneState() const
{
    // Undo depends on the clone having items of its own; later edits would otherwise change the
    // stored states as well.
    return fPlaylist ? QueryForced<IPlaylist>(fPlaylist->Clone()) : TRef<IPlaylist>();
}

// Runs when an edit has already changed the items, so the state to return to is the earlier
// fLastState and not the present one. After edits from A to B to C the undo list holds A and B,
// and fLastState is C.
void TMixEditorForm::HandleAfterOperation()
{
    // A new edit starts another branch, so the undone states no longer fit.
    fRedoList.clear();
    if (fLastState)
        fUndoList.push_back(fLastState);
    fLastState = CloneState();
    UpdateCueButtons();
    UpdateToolbarState();
}

// Copies a stored state back into the existing items instead of exchanging them, so whoever else
// holds these items sees the restored values.
void TMixEditorForm::RestoreState(IPlaylist* iState)
{
    if (!fPlaylist || !iState)
        return;
    // Items are matched by position, so both lists must have the same length.
    if (iState->GetCount() != fPlaylist->GetCount())
        throw EAssertionFailed(QStringLiteral("A mix editor state has another number of items"));
    const TRef<IPlaylist> list = fPlaylist;
    // Detached during the copying, so that the waveform editor does not work on half-restored
    // items; it gets the list back below.
    fWaveformEditor->SetPlaylist(nullptr);
    for (int i = 0; i < list->GetCount(); ++i)
        list->GetItem(i)->Assign(iState->GetItem(i).Get());
    // In a multi playlist the offsets are kept in metadata beside the items, so assigning the
    // items does not bring them back.
    if (const TRef<IMultiPlaylist> multi = Query<IMultiPlaylist>(list)) {
        const TRef<IMultiPlaylist> stored = Query<IMultiPlaylist>(iState);
        for (int i = 0; stored && i < list->GetCount(); ++i)
            if (const TRef<IMultiPlaylistItemMetadata> metadata = multi->GetMultiPlaylistMetadata(i))
                if (const TRef<IMultiPlaylistItemMetadata> from = stored->GetMultiPlaylistMetadata(i))
                    metadata->SetOffset(from->GetOffset());
    }
    fWaveformEditor->SetPlaylist(list.Get());
    // The running preview was built from the state before, so it is built again and goes on at the
    // same position.
    HandleReloadSource();
    UpdateCueButtons();
}

void TMixEditorForm::Undo()
{
    if (fUndoList.empty() || !fPlaylist)
        return;
    // With A and B on the undo list and C showing, this puts C on the redo list, restores B and
    // leaves A to undo.
    fRedoList.push_back(CloneState());
    // This reference keeps the state alive once it is removed from the list.
    const TRef<IPlaylist> state = fUndoList.back();
    fUndoList.pop_back();
    RestoreState(state.Get());
    // The next edit pushes fLastState, so it has to match what is showing now.
    fLastState = CloneState();
    UpdateToolbarState();
}

void TMixEditorForm::Redo()
{
    if (fRedoList.empty() || !fPlaylist)
        return;
    // Mirror of Undo: the present state goes to the undo list before the undone one is restored.
    // HandleAfterOperation is not used, as it would clear the redo list.
    fUndoList.push_back(CloneState());
    const TRef<IPlaylist> state = fRedoList.back();
    fRedoList.pop_back();
    RestoreState(state.Get());
    fLastState = CloneState();
    UpdateToolbarState();
}

// ---- preview ----

TRef<IMultiPlaylist> TMixEditorForm::BuildPreviewPlaylist() const
{
    // In multi playlist mode the edited list itself is returned, not a copy.
    if (const TRef<IMultiPlaylist> multi = Query<IMultiPlaylist>(fPlaylist); multi && fMode == wemMultiPlaylist)
        return multi;
    const TRef<IMultiPlaylist> preview = Instance()->GetFactory()->CreateMultiPlaylist();
    // A plain playlist is wrapped in a new multi playlist at offset 0, so the preview code has one
    // kind of list to deal with.
    preview->AddPlaylist(fPlaylist.Get(), 0.0, true, 0, 0, 0.0, nullptr);
    return preview;
}

// Builds the preview unless there is one already: the list goes into a multi-track container,
// whose PFL source is joined to a playback sink by the source control. Without a playlist it
// returns quietly, so callers test fSourceControl afterwards.
void TMixEditorForm::EnsurePreview()
{
    if (!fPlaylist || fSourceControl)
        return;
    try {
        IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
        if (!factory)
            throw EMessage(Translated("Unable to get PFL source control"));
        const TRef<IMultiTrackContainerPlaylistItem> container = QueryForced<IMultiTrackContainerPlaylistItem>(
            factory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("MultiTrackContainer")));
        container->GetPlaylist()->AddMultiPlaylist(BuildPreviewPlaylist().Get(), 0.0, false, 0, 0, nullptr);
        const TRef<IAudioSource> source = container->BuildSource(apPFL);
        const TRef<IAudioSink> sink = Query<IAudioSink>(factory->CreatePlaybackSink(cRoutingID));
        if (!source || !sink)
            throw EMessage(Translated("Unable to get PFL source control"));
        // This second view of the source finds transitions and item offsets. It may be empty, so
        // its users test it apart from fSourceControl.
        fSource = Query<IMultiAudioSource>(source);
        fSourceControl = MakeInstanceObject<TExtPFLSourceControl>(Instance(), sink, source);
    } catch (...) {
        // Clears whatever was already set, so that the next attempt starts from nothing.
        StopPreview();
        throw;
    }
}

void TMixEditorForm::StopPreview()
{
    fSource.Reset();
    // The field is emptied before Stop(), so anything that looks at the form during the stop finds
    // no preview. Calling this without a preview does nothing.
    if (const TRef<ISourceControl> control = fSourceControl) {
        fSourceControl.Reset();
        control->Stop();
    }
}

void TMixEditorForm::PlayFrom(double iPosition)
{
    EnsurePreview();
    if (!fSourceControl)
        return;
    // Positions before the start are raised to 0.
    fSourceControl->SetPosition(std::max(0.0, iPosition));
    fSourceControl->Play();
}

void TMixEditorForm::HandleReloadSource()
{
    // State and position are read before StopPreview discards them. A paused preview is not
    // rebuilt here; the next play does that.
    const bool playing = fSourceControl && fSourceControl->GetState() == scsPlaying;
    const double position = fSourceControl ? fSourceControl->GetPosition() : 0.0;
    StopPreview();
    if (playing)
        PlayFrom(position);
}

// ---- toolbar ----

void TMixEditorForm::ToolbarButtonClick(QObject*, TMixEditorToolbarButton iValue, Qt::KeyboardModifiers)
{
    // Toolbar clicks, keys and remote commands all arrive here. Errors from building the preview
    // are passed on, so callers that handle them do so themselves.
    switch (iValue) {
    case tbPause:
        if (fSourceControl)
            fSourceControl->Pause();
        break;
    case tbPlay:
        EnsurePreview();
        if (fSourceControl)
            fSourceControl->Play();
        break;
    case tbJumpPrevious:
    case tbJumpNext: {
        EnsurePreview();
        // Needs both the control for the position and the multi source for the transitions.
        if (!fSourceControl || !fSource)
            break;
        const double from = fSourceControl->GetPosition();
        // The preview starts fJumpBefore seconds before the transition.
        const double target = iValue == tbJumpPrevious ? fSource->FindPreviousOffset(from, fJumpBefore)
                                                       : fSource->FindNextOffset(from, fJumpBefore);
        PlayFrom(std::max(0.0, target));
        break;
    }
    case tbZoomIn:
        fWaveformEditor->ZoomIn(-1);
        break;
    case tbZoomOut:
        fWaveformEditor->ZoomOut(-1);
        break;
    case tbZoomOutFull:
        fWaveformEditor->ZoomOutFull();
        break;
    case tbUndo:
        Undo();
        break;
    case tbRedo:
        Redo();
        break;
    case tbOK: {
        StopPreview();
        // Only an edit marks the items.
        if (fSetCustomizedFlag && !fUndoList.empty() && fPlaylist)
            for (int i = 0; i < fPlaylist->GetCount(); ++i)
                fPlaylist->GetItem(i)->SetCustomized(true);
        // Comes last, because CloseForm releases the playlist and clears the undo list that the
        // marking above reads. If every edit was undone, that list is empty and no item is marked.
        CloseForm(QDialog::Accepted);
        break;
    }
    case tbCancel:
        if (!fPlaylist || !Confirm || !Confirm(Translated("Discard all changes?")))
            break;
        // Stopped first, so that the reload inside RestoreState finds nothing playing and does not
        // start the preview again.
        StopPreview();
        // Has to run before CloseForm, which releases both the original state and the items it is
        // copied to.
        RestoreState(fOriginalPlaylist.Get());
        StopPreview();
        CloseForm(QDialog::Rejected);
        break;
    case tbElapsed:
    case tbTotal:
        break;
    }
}

void TMixEditorForm::UpdateToolbarState()
{
    // An empty list counts like none: playback and zoom are disabled, while undo and redo follow
    // their own lists.
    const bool items = fPlaylist && fPlaylist->GetCount() > 0;
    for (const TMixEditorToolbarButton button :
         {tbPause, tbPlay, tbJumpPrevious, tbJumpNext, tbZoomIn, tbZoomOut, tbZoomOutFull})
        fToolbar->SetEnabled(button, items);
    fToolbar->SetEnabled(tbUndo, !fUndoList.empty());
    fToolbar->SetEnabled(tbRedo, !fRedoList.empty());
}

void TMixEditorForm::UpdateTimes()
{
    const QString format = QStringLiteral("hh:nn:ss.zzz");
    // The elapsed time falls back to zero whenever the preview is dropped.
    if (TALGraphicButtonEx* elapsed = fToolbar->GetButton(tbElapsed))
        elapsed->SetDynamicCaption(fSourceControl ? FormatDuration(format, false, fSourceControl->GetPosition())
                                                  : QStringLiteral("00:00:00.000"));
    // The duration is read again at each tick, so an edit that shortens the mix shows without a
    // call of its own.
    if (TALGraphicButtonEx* total = fToolbar->GetButton(tbTotal))
        total->SetDynamicCaption(fPlaylist ? FormatDuration(format, false, fPlaylist->GetEffectiveDuration())
                                           : QStringLiteral("--:--:--.---"));
}

void TMixEditorForm::timerEvent(QTimerEvent* iEvent)
{
    // Other timers belong to the base class.
    if (iEvent->timerId() == timTimer.timerId()) {
        UpdateTimes();
        return;
    }
    TBaseInstanceForm::timerEvent(iEvent);
}

// ---- cue buttons ----

void TMixEditorForm::UpdateCueButtons()
{
    const int index = fWaveformEditor->GetItemIndex();
    // Stays null when nothing is selected or the index lies outside the loaded waveforms; the
    // buttons are then blank and disabled.
    const TWaveformInfo* info =
        index >= 0 && index < int(fWaveformEditor->Info().size()) ? fWaveformEditor->Info()[std::size_t(index)].get()
                                                                  : nullptr;
    for (TALGraphicCueButton* button : fCueButton) {
        const TCuePositionType type = button->PositionType();
        const QString caption = TEnum<TCuePositionType>::ToCaption(type);
        const TColor color = CuePositionGroupColor(CuePositionTypeToGroup(type));
        // The skin is built from defaults for each button on each call, so nothing of an earlier
        // state remains.
        TALButtonSkin skin{TRef<ISkinManager>(SkinManager())};
        skin.LoadDefaults();
        for (const TButtonState state : {bsInactive, bsActive, bsDisabled, bsDisabledActive}) {
            TALButtonSkinStateConfig& config = skin.GetStateConfig(state);
            config.Font.Size = state == bsInactive ? 8 : 10;
            if (state == bsActive)
                config.Font.Style = fsBold;
        }
        skin.GetStateConfig(bsActive).Color = TColorConfig(color);
        // A point not yet set gets a darker shade of its group's colour, a set one the full
        // colour.
        skin.GetStateConfig(bsInactive).Color = TColorConfig(Darker(color, 20));
        if (!info) {
            button->setText(QString());
            button->setToolTip(Translated("No item selected"));
            button->setEnabled(false);
            button->SetDraggable(false);
            skin.HandleButton(*button, false);
            continue;
        }
        const double value = info->Item->GetCuePosition(type);
        button->setEnabled(true);
        // A set point shows its time and can be clicked to listen; one not set shows its name and
        // can be dragged onto the waveform.
        if (value > 0.0) {
            button->setText(FormatDuration(QStringLiteral("hh:n!n:ss"), false, value));
            button->setToolTip(
                Translated("%1: %2").arg(caption, FormatDuration(QStringLiteral("hh:n!n:ss.zzz"), false, value)));
            button->SetDraggable(false);
        } else {
            // A point stored from the end shows as not set, as does 0.
            button->setText(caption);
            button->setToolTip(Translated("%1: drag to set").arg(caption));
            button->SetDraggable(true);
        }
        skin.HandleButton(*button, value > 0.0);
    }
}

void TMixEditorForm::CueButtonClicked(TCuePositionType iType)
{
    const int index = fWaveformEditor->GetItemIndex();
    if (index < 0 || index >= int(fWaveformEditor->Info().size()))
        return;
    const TWaveformInfo& info = *fWaveformEditor->Info()[std::size_t(index)];
    const double value = info.Item->GetCuePosition(iType);
    // Points not set have nothing to play; their buttons serve for dragging.
    if (value <= 0.0)
        return;
    try {
        EnsurePreview();
        if (!fSource)
            return;
        // Converts a position in the item to one in the mix, where the item begins with its cue
        // in. With an offset of 100, a cue in of 2 and a point at 12, playback starts at 110. A
        // point before the cue in of the first item would give a negative value, which PlayFrom
        // raises to 0.
        PlayFrom(fSource->GetItemOffset(index) + value - info.Item->GetCuePosition(ptCueIn));
    } catch (const Exception& error) {
        ShowError(error.Message());
    }
}

void TMixEditorForm::ZoomToFirstMixPoint()
{
    // A first transition needs at least two items.
    if (!fPlaylist || fPlaylist->GetCount() <= 1)
        return;
    double range = 20.0;
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        range = config->ReadFloat(QStringLiteral("gui"), cSection, QStringLiteral("AutoZoomRange"), 20.0);
    // Centres the view on the end of the first item. With a range of 20, an end at 180 and a total
    // of 400, the view starts at 170 and spans 20. With an end at 5 and a total of 12, it starts
    // at 0 and spans 12.
    const double left = std::max(0.0, fPlaylist->GetItem(0)->GetEffectivePlaybackEnd() - range / 2.0);
    const double span = std::min(range, fPlaylist->GetEffectiveDuration() - left);
    fWaveformEditor->ZoomTo(left, span);
}

// ---- messages and commands ----

bool TMixEditorForm::ExecuteCommand(const QString& iCommand)
{
    struct TCommand
    {
        const char* Text;
        TMixEditorToolbarButton Button;
    };
    static const TCommand cCommands[] = {
        {"MIXEDITOR ZOOM IN", tbZoomIn},   {"MIXEDITOR ZOOM OUT", tbZoomOut}, {"MIXEDITOR ZOOM OUT FULL", tbZoomOutFull},
        {"MIXEDITOR PLAY", tbPlay},        {"MIXEDITOR PAUSE", tbPause},      {"MIXEDITOR PREVIOUS", tbJumpPrevious},
        {"MIXEDITOR NEXT", tbJumpNext},    {"MIXEDITOR UNDO", tbUndo},        {"MIXEDITOR REDO", tbRedo},
        {"MIXEDITOR CLOSE", tbOK},         {"MIXEDITOR CANCEL", tbCancel},
    };
    // The text must match in full, including case. CLOSE acts as OK, and CANCEL asks its question
    // like the button. Unknown text returns false and changes nothing.
    for (const TCommand& command : cCommands)
        if (iCommand == QLatin1String(command.Text)) {
            ToolbarButtonClick(this, command.Button, Qt::NoModifier);
            return true;
        }
    return false;
}

void TMixEditorForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseInstanceForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty()) {
        // Only a form in use answers: a hidden one has no items.
        if (!fPlaylist || !isVisible())
            return;
        try {
            ExecuteCommand(iMessage.Data.value(0).toString());
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
        return;
    }
    if (!fPlaylist)
        return;
    // One relevant change in the message is enough; the update below then runs once for all of
    // them.
    bool changed = false;
    if (iMessage.MessageType == MSG_PLAYLIST_ITEMCHANGE) {
        if (const TRef<IObjectsChangeMessagePayload> payload = Query<IObjectsChangeMessagePayload>(iMessage.ExtData))
            for (const TObjectChanges& change : payload->GetChanges())
                changed = changed || (change.ChangedDetails & cItemChangeMask) != 0;
    } else if (iMessage.MessageType == MSG_PLAYLIST_METADATACHANGE) {
        if (const TRef<IObjectsChangeMessagePayload> payload = Query<IObjectsChangeMessagePayload>(iMessage.ExtData))
            for (const TObjectChanges& change : payload->GetChanges())
                changed = changed || (change.ChangedDetails & cMetadataChangeMask) != 0;
    }
    if (!changed)
        return;
    // The buttons are refreshed even without a preview, since they show the items' own values.
    UpdateCueButtons();
    if (fSource) {
        try {
            // An existing preview is brought up to date in place instead of being stopped and
            // rebuilt.
            fSource->SyncPlaylist(BuildPreviewPlaylist().Get());
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
    }
}

// ---- the shared window ----

namespace {

QPointer<TMixEditorForm>& SharedMixEditor()
{
    // The pointer becomes null by itself when the form is deleted, so a stale window is never
    // reused.
    static QPointer<TMixEditorForm> form;
    return form;
}

} // namespace

// Edits a list in the shared window and returns true only when it is closed with OK. Errors from
// loading the list reach the caller.
bool RunMixEditor(QWidget* iOwner, IInstanceData* iInstance, IPlaylist* iItems, bool iMarkCustomized)
{
    if (!iItems)
        return false;
    QPointer<TMixEditorForm>& form = SharedMixEditor();
    // The form is tied to the instance it was created with, so another instance needs a new one.
    // Releasing it empties the pointer, and the next test creates the replacement.
    if (form && form->Instance() != iInstance)
        ReleaseSharedMixEditor();
    if (!form)
        form = new TMixEditorForm(nullptr, nullptr, iInstance);
    // The window is already in use: it is brought to the front and the new items are not loaded.
    if (form->isVisible()) {
        form->raise();
        form->activateWindow();
        return false;
    }
    if (iOwner)
        form->setWindowModality(Qt::ApplicationModal);
    // Mode, flag, playlist and zoom follow in this order: SetMode refuses a loaded list, and the
    // zoom needs the items.
    form->SetMode(wemPlaylist);
    form->SetSetCustomizedFlag(iMarkCustomized);
    form->SetPlaylist(iItems);
    form->ZoomToFirstMixPoint();
    form->setModal(true);
    // By the time exec() returns, CloseForm has already released the playlist.
    return form->exec() == QDialog::Accepted;
}

// The form has no parent to delete it, so this must be called to free it. Without a form it does
// nothing, and a later RunMixEditor creates a new one.
void ReleaseSharedMixEditor() { delete SharedMixEditor().data(); }
