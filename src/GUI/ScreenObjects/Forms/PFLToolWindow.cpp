/*
 * Plays dropped playlist items through one source control at a time and mirrors its state in a
 * slider, buttons and a time label. A drop becomes one item, then a source and a sink, then a
 * control that replaces the previous one. Buttons and slider act on that control, and a timer
 * polls it, because the display is read from the control and not remembered here. The slider
 * reports moves made by code as well as by the user, so fDontSeek marks the former and keeps them
 * from seeking.
 */
#include "GUI/ScreenObjects/Forms/PFLToolWindow.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "logging/SystemLogIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Playout/SourceControlIntf.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

QToolButton* NewButton(QWidget* iParent, const char* iHint, const QString& iText, bool iCheckable)
{
    auto* button = new QToolButton(iParent);
    button->setText(iText);
    button->setToolTip(Translated(iHint));
    button->setCheckable(iCheckable);
    return button;
}

// Clamped at zero, so a position slightly past the duration shows no time remaining instead of a
// negative one.
QString TimeText(double iSeconds) { return FormatDuration(QStringLiteral("hh:nn:ss"), true, std::max(0.0, iSeconds)); }

} // namespace

KV_DEFINE_CLASS(TPFLToolWindowConfigObject, [](TClassInfoBuilder<TPFLToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("PFLPlayer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("PFL Player")));
    b.Attribute(FormClassAttribute(ClassOf<TPFLToolWindowForm>()));
    b.Implements<IPFLToolWindow>();
})

TPFLToolWindowConfigObject::TPFLToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
}

TPFLToolWindowConfigObject::~TPFLToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TPFLToolWindowForm, [](TClassInfoBuilder<TPFLToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("PFL Player")));
})

TPFLToolWindowForm::TPFLToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                       IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(2, 2, 2, 2);
    fPositionBar = new QSlider(Qt::Horizontal, MainPanel());
    fPositionBar->setObjectName(QStringLiteral("tbPosition"));
    fPositionBar->setRange(0, cBarMaximum);
    fPositionBar->setPageStep(10);
    layout->addWidget(fPositionBar);
    auto* row = new QHBoxLayout();
    fPauseButton = NewButton(MainPanel(), "Pause playback", QStringLiteral("||"), true);
    fStartButton = NewButton(MainPanel(), "Start playback", QStringLiteral(">"), true);
    fEndButton = NewButton(MainPanel(), "Jump to the end of the item", QStringLiteral(">|"), false);
    fTimePanel = new QLabel(MainPanel());
    fTimePanel->setObjectName(QStringLiteral("pnlTime"));
    fTimePanel->setAlignment(Qt::AlignCenter);
    fCloseButton = NewButton(MainPanel(), "Close item", QStringLiteral("X"), false);
    row->addWidget(fPauseButton);
    row->addWidget(fStartButton);
    row->addWidget(fEndButton);
    row->addWidget(fTimePanel, 1);
    row->addWidget(fCloseButton);
    layout->addLayout(row);

    fTimer = new QTimer(this);
    fTimer->setInterval(100);
    connect(fTimer, &QTimer::timeout, this, [this] { Tick(); });
    // Runs for the life of the form, also while it is empty; a tick then only refreshes the
    // controls.
    fTimer->start();
    // The buttons show the state; a click asks for it, the timer shows it.
    connect(fStartButton, &QToolButton::clicked, this, [this] { StartPlayback(); });
    connect(fPauseButton, &QToolButton::clicked, this, [this] { PausePlayback(); });
    connect(fEndButton, &QToolButton::clicked, this, [this] { JumpToEnd(); });
    connect(fCloseButton, &QToolButton::clicked, this, [this] { CloseItem(); });
    connect(fPositionBar, &QSlider::valueChanged, this, [this](int iValue) { PositionBarChanged(iValue); });
    UpdateControls();
}

TPFLToolWindowForm::~TPFLToolWindowForm()
{
    // Its release ends the pre-listening and announces the stop.
    if (fPFLSourceControl)
        fPFLSourceControl->Stop();
}

void TPFLToolWindowForm::showEvent(QShowEvent* iEvent)
{
    TBaseToolWindowForm::showEvent(iEvent);
    // Shows after the first one return here, so the drop target is created once.
    if (!fFirstShow)
        return;
    fFirstShow = false;
    fDropTarget = new TPlaylistDropTarget(Instance(), this);
    fDropTarget->SetOnCanDrop([](QWidget*, const TPlaylistDropInfo& iInfo, bool& ioAccept) {
        ioAccept = CanDrop(iInfo.Items.Get());
    });
    fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) { HandleDrop(iInfo); });
}

// Looks at the first item alone: a playable item followed by an unplayable one is accepted. Serves
// both the drag feedback and Drop itself.
bool TPFLToolWindowForm::CanDrop(IPlaylist* iItems)
{
    if (!iItems || iItems->GetCount() < 1)
        return false;
    const TRef<IPlaylistItem> first = iItems->GetItem(0);
    return first && first->IsPlayable();
}

void TPFLToolWindowForm::HandleDrop(const TPlaylistDropInfo& iInfo)
{
    try {
        Drop(iInfo.Items.Get(), iInfo.Modifiers.testFlag(Qt::ShiftModifier));
    } catch (const Exception& error) {
        // A drop has no caller to raise to; the window stays as it was.
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("Error starting the PFL player: %1").arg(error.Message()));
    }
}

// Everything that can raise for lack of a factory, source or sink comes before CloseItem, so such
// a failure leaves the former item loaded.
void TPFLToolWindowForm::Drop(IPlaylist* iItems, bool iShift)
{
    if (!CanDrop(iItems))
        return;
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        throw EMessage(Translated("Unable to get PFL source control"));
    TRef<IPlaylistItem> item;
    // Shift wins over the item count: even a single item goes into a hook container, which is
    // given the dropped list itself and not clones.
    if (iShift) {
        item = factory->CreateHookContainer(iItems);
    } else if (iItems->GetCount() == 1) {
        item = Query<IPlaylistItem>(iItems->GetItem(0)->Clone());
    } else {
        const TRef<IContainerPlaylistItem> container = factory->CreateContainerPlaylistItem();
        const TRef<IPlaylist> inner = container->GetPlaylist();
        // Clones go in one by one in the dropped order, so the container does not take over the
        // source list's own items.
        for (int i = 0; i < iItems->GetCount(); ++i)
            inner->Add(Query<IPlaylistItem>(iItems->GetItem(i)->Clone()).Get());
        item = container;
    }
    // A missing item and an item without a PFL source both end as a null source, and so in the
    // same error below.
    const TRef<IAudioSource> source = item ? item->BuildSource(apPFL) : nullptr;
    const TRef<IAudioSink> sink = Query<IAudioSink>(factory->CreatePlaybackSink(cPFLScreenObjectRoutingID));
    if (!source || !sink)
        throw EMessage(Translated("Unable to get PFL source control"));
    const TRef<TExtPFLSourceControl> control = MakeInstanceObject<TExtPFLSourceControl>(Instance(), sink, source);
    // The new control starts before the old one is stopped. CloseItem must also come before the
    // assignment, or it would stop the new control; it resets the bar to zero on the way.
    control->Play();
    CloseItem();
    fPFLSourceControl = control;
    UpdateControls();
}

void TPFLToolWindowForm::StartPlayback()
{
    if (fPFLSourceControl)
        fPFLSourceControl->Play();
    // A click has already toggled the checkable button, so pressing Start during playback would
    // leave it unchecked; this restores the real state.
    UpdateControls();
}

void TPFLToolWindowForm::PausePlayback()
{
    if (fPFLSourceControl)
        fPFLSourceControl->Pause();
    UpdateControls();
}

void TPFLToolWindowForm::JumpToEnd()
{
    // A negative duration: the instance's End Mon time.
    if (fPFLSourceControl)
        fPFLSourceControl->EndMon(-1);
    UpdateControls();
}

// The member is cleared before Stop, so code that gets back here during the stop finds an empty
// window. The local reference keeps the control alive until Stop returns. Calling it while empty
// only refreshes the controls.
void TPFLToolWindowForm::CloseItem()
{
    const TRef<ISourceControl> control = fPFLSourceControl;
    fPFLSourceControl = nullptr;
    if (control)
        control->Stop();
    UpdateControls();
}

void TPFLToolWindowForm::PositionBarChanged(int iValue)
{
    if (fDontSeek || !fPFLSourceControl || !fPFLSourceControl->IsCueable())
        return;
    // Thousandths of the duration, cut to whole seconds: value 333 of a 200 second item gives 66.6
    // and seeks to 66. The extra step 1001 counts as 1000, the full duration.
    const double position = std::trunc(fPFLSourceControl->GetDuration() * std::min(iValue, 1000) / 1000.0);
    fPFLSourceControl->SetPosition(position);
    // Seeking also starts playback, so moving the bar on a paused item resumes it.
    fPFLSourceControl->Play();
}

void TPFLToolWindowForm::Tick()
{
    // Without this guard setValue would come back through PositionBarChanged, seeking to a whole
    // second and resuming a paused item on ticks that move the bar.
    fDontSeek = true;
    if (fPFLSourceControl && fPFLSourceControl->IsCueable()) {
        const double duration = fPFLSourceControl->GetDuration();
        const double position = fPFLSourceControl->GetPosition();
        // Rounded up: 50.1 of 200 seconds is 250.5 and shows as 251. A zero duration puts the bar
        // at 0 and avoids the division.
        fPositionBar->setValue(duration > 0 ? int(std::ceil(position / duration * 1000)) : 0);
        fTimePanel->setText(TimeText(position) + QStringLiteral(" / ") + TimeText(duration - position));
    }
    UpdateControls();
    fDontSeek = false;
}

// Handles three states: empty, loaded but not cueable, and cueable. In the last one the time text
// is left to Tick.
void TPFLToolWindowForm::UpdateControls()
{
    const bool loaded = fPFLSourceControl != nullptr;
    const bool cueable = loaded && fPFLSourceControl->IsCueable();
    const bool playing = loaded && fPFLSourceControl->IsPlaying();
    fStartButton->setEnabled(loaded);
    fPauseButton->setEnabled(loaded);
    fCloseButton->setEnabled(loaded);
    fPositionBar->setEnabled(cueable);
    fEndButton->setEnabled(cueable);
    // setChecked does not emit clicked, so showing the state triggers no command. A loaded item
    // that is not playing shows as paused, whatever the reason.
    fStartButton->setChecked(loaded && playing);
    fPauseButton->setChecked(loaded && !playing);
    if (!loaded) {
        // Saved and restored, not simply cleared, because Tick calls this with the guard already
        // set and clears it itself afterwards.
        const bool dontSeek = fDontSeek;
        fDontSeek = true;
        fPositionBar->setValue(0);
        fDontSeek = dontSeek;
        fTimePanel->setText(Translated("Drag item here"));
    } else if (!cueable) {
        fTimePanel->setText(QStringLiteral("---"));
    }
}
