/*
 * Stores the settings of a recorder window and runs the window itself. Settings travel one way:
 * the configuration object loads and limits them, and ApplyTo copies them into the recorder that
 * the form owns. Clicks and text commands both end in that recorder, which alone holds the
 * recording state. The form keeps no copy of it: UpdateDisplay reads it back after each operation
 * and once a second from the timer.
 */
#include "modules/Encoder/Recorders/AircheckRecorderToolWindow.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Peakmeter.h"
#include "GUI/Tools/SVGCache.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using RecorderForms::Translated;

// ---- TAircheckRecorderToolWindowConfigObject ----

KV_DEFINE_CLASS(TAircheckRecorderToolWindowConfigObject, [](TClassInfoBuilder<TAircheckRecorderToolWindowConfigObject>& b) {
    b.Implements<IAircheckRecorderToolWindow>();
    b.Attribute(ClassIDAttribute(QStringLiteral("AircheckRecorder")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Aircheck Recorder")));
    using C = TAircheckRecorderToolWindowConfigObject;
    // The 1 is only the default; the range is enforced in SetInputNumber and DoSetConfig.
    b.Field("fInputNumber", &C::fInputNumber, PersistentIntegerAttribute(QStringLiteral("InputNumber"), 1));
    b.Field("fDefaultFolder", &C::fDefaultFolder, PersistentStringAttribute(QStringLiteral("DefaultFolder"), QString()));
    b.Field("fFilenameFormat", &C::fFilenameFormat,
            PersistentStringAttribute(QStringLiteral("FilenameFormat"), QStringLiteral("%Y%M%D-%h%m%s")));
    b.Field("fCueSheetEnabled", &C::fCueSheetEnabled, PersistentOnOffAttribute(QStringLiteral("CueSheetEnabled"), false));
    b.Field("fCueSheetItemTypes", &C::fCueSheetItemTypes,
            PersistentEnumSetListAttribute(QStringLiteral("CueSheetItemTypes"), QStringLiteral("All"), false, 0, 1));
    b.Field("fSeparation", &C::fSeparation, PersistentIntegerAttribute(QStringLiteral("Separation"), 0));
    b.Field("fRemoteID", &C::fRemoteID, PersistentStringAttribute(QStringLiteral("RemoteID"), QStringLiteral("AIRCHECK")));
})

TAircheckRecorderToolWindowConfigObject::TAircheckRecorderToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseConfigObject(iInstance)
    , fCueSheetItemTypes(TPlaylistItemTypes::FromMask(0xFFFFFFFFu))
    , fEncoderSettings(MakeInstanceObject<TBassFileEncoderSettings>(iInstance))
{
}

TAircheckRecorderToolWindowConfigObject::~TAircheckRecorderToolWindowConfigObject() = default;

// Out-of-range numbers move to the nearest input: 0 becomes 1 and 9 becomes 8.
void TAircheckRecorderToolWindowConfigObject::SetInputNumber(qint32 iValue)
{
    LockedWrite(fInputNumber, qBound(1, iValue, TAircheckRecorder::cInputCount));
}

TRef<IFileEncoderSettings> TAircheckRecorderToolWindowConfigObject::GetEncoderSettings() const
{
    return TRef<IFileEncoderSettings>(fEncoderSettings);
}

// The encoder's keys join those registered above in one section, so the two sets must not share a
// key name.
TRef<IConfigValues> TAircheckRecorderToolWindowConfigObject::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseConfigObject::DoGetConfig();
    config->AddStrings(fEncoderSettings->GetEmbeddedConfig().Get());
    return config;
}

void TAircheckRecorderToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseConfigObject::DoSetConfig(iConfig);
    // Loaded values do not pass through the setters, so their limits are applied again: a stored
    // input of 12 becomes 8, a separation of -5 becomes 0.
    fInputNumber = qBound(1, fInputNumber, TAircheckRecorder::cInputCount);
    fSeparation = qMax(0, fSeparation);
    // The encoder settings receive the whole section, the counterpart of the merge in DoGetConfig.
    fEncoderSettings->SetConfig(const_cast<IConfigValues*>(iConfig));
}

// One read lock spans all the copies, so the recorder gets settings that belong together even if
// another thread is changing them.
void TAircheckRecorderToolWindowConfigObject::ApplyTo(TAircheckRecorder& iRecorder) const
{
    RunInRead([&] {
        iRecorder.SetInputNumber(fInputNumber);
        iRecorder.SetDefaultFolder(fDefaultFolder);
        iRecorder.SetFilenameFormat(fFilenameFormat);
        iRecorder.SetCueSheetEnabled(fCueSheetEnabled);
        iRecorder.SetCueSheetItemTypes(fCueSheetItemTypes);
        iRecorder.SetSeparation(fSeparation);
        iRecorder.SetRemoteID(fRemoteID);
        // The format is copied into the recorder's own settings object. Later edits here reach the
        // recorder only with another ApplyTo.
        if (const TRef<ISerializable> target = Query<ISerializable>(iRecorder.GetEncoderSettings().Get()))
            target->Assign(static_cast<const ISerializable*>(fEncoderSettings.Get()));
    });
}

// ---- TAircheckRecorderToolWindowForm ----

KV_DEFINE_CLASS(TAircheckRecorderToolWindowForm, [](TClassInfoBuilder<TAircheckRecorderToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Aircheck Recorder")));
})

TAircheckRecorderToolWindowForm::TAircheckRecorderToolWindowForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fRecorder(MakeInstanceObject<TAircheckRecorder>(iInstance))
{
    setWindowTitle(Translated("Aircheck Recorder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fToolBar = new QToolBar(this);
    fToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    fToolBar->setIconSize(QSize(16, 16));
    layout->addWidget(fToolBar);
    TSVGCache& images = TSVGCache::Instance();
    // The table index is cast to the enumerator, so the values must run from 0 without gaps. A new
    // enumerator gets its button here by itself, but needs its own case in ButtonClicked and its
    // state in UpdateDisplay.
    for (int value = 0; value < TEnum<TAircheckRecorderToolbarButton>::Table().Count(); ++value) {
        const auto button = static_cast<TAircheckRecorderToolbarButton>(value);
        const QString key = TEnum<TAircheckRecorderToolbarButton>::ToKey(button).toLower();
        // "aircheckrecorder\record" ...; the caption is the hint.
        const QIcon icon = images.Contains(QStringLiteral("aircheckrecorder"), key)
                               ? QIcon(QPixmap::fromImage(images.GetImage(QStringLiteral("aircheckrecorder"), key, false, 16)))
                               : QIcon();
        QAction* action = fToolBar->addAction(icon, TEnum<TAircheckRecorderToolbarButton>::ToCaption(button));
        action->setToolTip(action->text());
        // Record and Pause stay pressed to show the state; Open and Close are plain push buttons.
        action->setCheckable(button == artbRecord || button == artbPause);
        // The buttons share the tool bar's width.
        if (auto* tool = qobject_cast<QToolButton*>(fToolBar->widgetForAction(action)))
            tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(action, &QAction::triggered, this, [this, button] { ButtonClicked(button); });
        fButtons.insert(button, action);
    }
    fFilenamePanel = new QLabel(this);
    layout->addWidget(fFilenamePanel);
    fMeter = new TPeakmeter(this, iInstance);
    fMeter->SetMuted(true);
    layout->addWidget(fMeter, 1);
    fTimer = new QTimer(this);
    fTimer->setInterval(1000);
    connect(fTimer, &QTimer::timeout, this, [this] { UpdateDisplay(); });
    fTimer->start();
    // Must come last, since it uses the buttons, the label and the meter.
    UpdateDisplay();
}

// The recorder is paused before it is closed, and without silence, so that no gap is added to the
// end of the file. An exception must not leave a destructor, as that would end the program.
TAircheckRecorderToolWindowForm::~TAircheckRecorderToolWindowForm()
{
    fTimer->stop();
    try {
        fRecorder->PauseRecording(false);
        fRecorder->CloseRecording();
    } catch (const Exception&) {
        // The recorder logged it; the window goes anyway.
    }
    // The meter is a child widget and outlives the fRecorder member, so it lets go of the level
    // source here.
    fMeter->SetLevelInfo(TRef<ILevelInfo>());
}

// A null pointer or another implementation of the interface leaves the recorder's settings
// unchanged.
void TAircheckRecorderToolWindowForm::ApplyConfig(const IAircheckRecorderToolWindow* iConfig)
{
    if (const auto* config = dynamic_cast<const TAircheckRecorderToolWindowConfigObject*>(iConfig))
        config->ApplyTo(*fRecorder);
}

void TAircheckRecorderToolWindowForm::SetupMixerAndRecording(const QString& iFilename)
{
    fRecorder->Open(iFilename);
    UpdateDisplay();
}

void TAircheckRecorderToolWindowForm::SetupMixerAndRecordingInteractive()
{
    // Tested before the dialog, so nobody is asked for a file while one is already open.
    if (fRecorder->GetState() != asNotInitialized)
        return;
    const QString proposed = fRecorder->DefaultFilename();
    // Created before the dialog so that it can start in that folder. The folder remains if the
    // user cancels.
    QDir().mkpath(QFileInfo(proposed).absolutePath());
    const QString chosen = RecorderForms::AskOutputFile(this, fRecorder->GetEncoderSettings().Get(),
                                                        QFileInfo(proposed).absolutePath(), proposed);
    // An empty name means that no file was chosen, and nothing is opened.
    if (!chosen.isEmpty())
        SetupMixerAndRecording(chosen);
}

void TAircheckRecorderToolWindowForm::StartRecording()
{
    fRecorder->StartRecording();
    UpdateDisplay();
}

void TAircheckRecorderToolWindowForm::PauseRecording(bool iSilence)
{
    fRecorder->PauseRecording(iSilence);
    UpdateDisplay();
}

void TAircheckRecorderToolWindowForm::CloseRecording()
{
    fRecorder->CloseRecording();
    UpdateDisplay();
}

// Unlike a button click, an error raised here goes on to the caller, and the display is then not
// refreshed.
void TAircheckRecorderToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    fRecorder->ExecuteCommand(iCommand);
    UpdateDisplay();
}

// Errors are shown here because an exception must not pass through Qt's signal delivery.
void TAircheckRecorderToolWindowForm::ButtonClicked(TAircheckRecorderToolbarButton iButton)
{
    try {
        switch (iButton) {
        case artbRecord:
            StartRecording();
            break;
        case artbPause:
            // The button asks for the gap of silence, unlike the destructor.
            PauseRecording(true);
            break;
        case artbOpen:
            SetupMixerAndRecordingInteractive();
            break;
        case artbClose:
            CloseRecording();
            break;
        }
    } catch (const Exception& e) {
        ShowError(e);
    }
    // Also needed after an error: a click has already toggled a checkable button, and this sets it
    // back to the recorder's real state.
    UpdateDisplay();
}

void TAircheckRecorderToolWindowForm::ShowError(const Exception& iError)
{
    QMessageBox::critical(this, windowTitle(), iError.Message());
}

void TAircheckRecorderToolWindowForm::UpdateDisplay()
{
    // Read once, so that all the buttons agree even if a remote command changes the state
    // meanwhile.
    const TAircheckState state = fRecorder->GetState();
    fButtons.value(artbRecord)->setEnabled(state == asPaused);
    fButtons.value(artbRecord)->setChecked(state == asActive);
    fButtons.value(artbPause)->setEnabled(state == asActive);
    fButtons.value(artbPause)->setChecked(state == asPaused);
    fButtons.value(artbOpen)->setEnabled(state == asNotInitialized);
    // Close is offered only while paused, so a running recording takes two clicks: Pause, then
    // Close.
    fButtons.value(artbClose)->setEnabled(state == asPaused);
    fMeter->SetMuted(state != asActive);
    const TRef<ILevelInfo> levels = fRecorder->GetLevelInfo();
    // Handed over only when the source differs, so the meter is not given the same source again
    // every second.
    if (levels.Get() != fMeter->LevelInfo())
        fMeter->SetLevelInfo(levels);
    if (state == asNotInitialized) {
        fFilenamePanel->clear();
        return;
    }
    // Both values are filled in by a single arg call, so a file named "show%1.mp3" keeps its "%1".
    // Two chained calls could replace it.
    fFilenamePanel->setText(QStringLiteral("(%1) %2").arg(
        FormatDuration(QStringLiteral("hh:n!n:ss"), true, fRecorder->GetRecordedTime()),
        QFileInfo(fRecorder->GetFilename()).fileName()));
}
