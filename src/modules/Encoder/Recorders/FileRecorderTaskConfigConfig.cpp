/*
 * Builds the recording task's settings form and moves values between its controls and the
 * settings. Five controls are linked by name and handled by the base class; the input, duration,
 * format and item types need conversion, so DoLoad and DoSave handle them by hand. The encoder
 * settings are edited in a copy owned by the form and reach the task settings only in DoSave, so
 * closing the form without saving leaves them as they were.
 */
#include "modules/Encoder/Recorders/FileRecorderTaskConfigConfig.h"

#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/Encoder/Recorders/FileRecorderTaskConfig.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace RecorderForms;

namespace {

// The key has to match a persistent name registered by TFileRecorderTaskConfig.
LinkToAttribute Link(const char* iKey)
{
    return LinkToAttribute(QString::fromLatin1(iKey), QString(), 0);
}

// An edit with a button "..." after it.
QWidget* WithButton(QWidget* iParent, QLineEdit*& oEdit, QPushButton*& oButton)
{
    // The row belongs to iParent and owns both controls; the caller gets them through the
    // reference parameters to link or connect them. The margins are zero so that the edit lines up
    // with plain rows of the form.
    auto* row = new QWidget(iParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    oEdit = new QLineEdit(row);
    oButton = new QPushButton(QStringLiteral("..."), row);
    layout->addWidget(oEdit, 1);
    layout->addWidget(oButton);
    return row;
}

QWidget* WithNote(QWidget* iParent, QWidget* iControl, const char* iNote)
{
    auto* row = new QWidget(iParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The control arrives as a child of the group box and moves into the row, which then owns it.
    iControl->setParent(row);
    layout->addWidget(iControl);
    layout->addWidget(new QLabel(Translated(iNote), row), 1);
    return row;
}

}  // namespace

// Replaces the extension of the last path component, or appends one if it has none. "show.wav"
// with "mp3" gives "show.mp3". In "/rec/a.b/show" the last dot (6) lies before the last slash (8),
// so the result is "/rec/a.b/show.mp3". A leading dot is part of the name: ".hidden" becomes
// ".hidden.mp3".
QString ChangeFileExtension(const QString& iName, const QString& iExtension)
{
    const qsizetype slash = iName.lastIndexOf(u'/');
    const qsizetype dot = iName.lastIndexOf(u'.');
    const QString stem = dot > slash + 1 ? iName.left(dot) : iName;
    return stem + u'.' + iExtension;
}

KV_DEFINE_CLASS(TFileRecorderTaskConfigConfigForm, [](TClassInfoBuilder<TFileRecorderTaskConfigConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IFileRecorderTaskConfig::InterfaceID()));
    using F = TFileRecorderTaskConfigConfigForm;
    b.Field("edFilename", &F::edFilename, Link("Filename"));
    b.Field("edRecordingID", &F::edRecordingID, Link("RecordingID"));
    b.Field("edCopyFilename", &F::edCopyFilename, Link("CopyFilename"));
    b.Field("cbDeleteOriginal", &F::cbDeleteOriginal, Link("DeleteOriginalFile"));
    b.Field("cbCueSheet", &F::cbCueSheet, Link("CueSheetEnabled"));
})

TFileRecorderTaskConfigConfigForm::TFileRecorderTaskConfigConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
    , fEncoderSettings(MakeInstanceObject<TBassFileEncoderSettings>(iInstance))
{
    // Stays null without an audio module.
    if (const TRef<IBassAudioModule> engine = GetBassAudioModule(iInstance))
        fDefaultSettings = engine->GetDefaultFileEncoderSettings();
    QWidget* main = CreateStandardPanels();
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    fTabs = new QTabWidget(main);
    mainLayout->addWidget(fTabs);

    auto* general = new QWidget(fTabs);
    auto* generalLayout = new QVBoxLayout(general);
    auto* recording = new QGroupBox(Translated("Recording Settings"), general);
    auto* recordingLayout = new QFormLayout(recording);
    cbInput = NewInputCombo("File Recorder Input %1", recording);
    recordingLayout->addRow(Translated("Audio input:"), cbInput);
    QPushButton* filenameButton = nullptr;
    recordingLayout->addRow(Translated("Output filename:"), WithButton(recording, edFilename, filenameButton));
    edDuration = new QLineEdit(recording);
    recordingLayout->addRow(Translated("Duration (seconds):"),
                            WithNote(recording, edDuration, "(empty = unlimited/until stopped)"));
    edRecordingID = new QLineEdit(recording);
    recordingLayout->addRow(Translated("Recording ID:"), WithNote(recording, edRecordingID, "(optional)"));
    generalLayout->addWidget(recording);

    auto* format = new QGroupBox(Translated("File Format"), general);
    auto* formatLayout = new QVBoxLayout(format);
    rbDefaultFormat = new QRadioButton(Translated("Use default file format"), format);
    rbCustomFormat = new QRadioButton(Translated("Specify file format:"), format);
    formatLayout->addWidget(rbDefaultFormat);
    formatLayout->addWidget(rbCustomFormat);
    formatLayout->addWidget(WithButton(format, edFormatSummary, btnFormat));
    edFormatSummary->setReadOnly(true);
    generalLayout->addWidget(format);

    auto* after = new QGroupBox(Translated("After Recording"), general);
    auto* afterLayout = new QFormLayout(after);
    QPushButton* copyButton = nullptr;
    afterLayout->addRow(Translated("Save copy as:"), WithButton(after, edCopyFilename, copyButton));
    cbDeleteOriginal = new QCheckBox(Translated("Delete original file after copying"), after);
    afterLayout->addRow(cbDeleteOriginal);
    generalLayout->addWidget(after);
    generalLayout->addStretch();
    fTabs->addTab(general, Translated("General"));

    AddCueSheetPage(iInstance, fTabs, cbCueSheet, lbItemTypes);

    rbDefaultFormat->setChecked(true);
    // Qt emits clicked for the user's clicks but not for setChecked, so code that switches the
    // buttons itself has to call UpdateFormatDisplay afterwards.
    connect(rbDefaultFormat, &QRadioButton::clicked, this, [this] { UpdateFormatDisplay(); });
    connect(rbCustomFormat, &QRadioButton::clicked, this, [this] { UpdateFormatDisplay(); });
    connect(btnFormat, &QPushButton::clicked, this, [this] {
        // The dialog works on the form's copy. It can be opened while the default format is
        // selected; accepting it then switches to the custom format through FormatChanged.
        if (AutoRunForExistingObject(this, Instance(), static_cast<IFileEncoderSettings*>(fEncoderSettings.Get()),
                                     nullptr))
            FormatChanged();
    });
    connect(filenameButton, &QPushButton::clicked, this, [this] { BrowseFile(edFilename); });
    connect(copyButton, &QPushButton::clicked, this, [this] { BrowseFile(edCopyFilename); });
    UpdateFormatDisplay();
}

TFileRecorderTaskConfigConfigForm::~TFileRecorderTaskConfigConfigForm() = default;

// Gives the format the recording would use with the current choice, for the file dialog in
// BrowseFile. The pointer stays owned by the form, and it is null if the default is chosen and
// there is no audio module.
IFileEncoderSettings* TFileRecorderTaskConfigConfigForm::EffectiveSettings() const
{
    return rbCustomFormat->isChecked() ? static_cast<IFileEncoderSettings*>(fEncoderSettings.Get())
                                       : fDefaultSettings.Get();
}

void TFileRecorderTaskConfigConfigForm::UpdateFormatDisplay()
{
    // The summary is left blank for the default format, since fEncoderSettings is not what will be
    // used then.
    edFormatSummary->setText(rbCustomFormat->isChecked() ? fEncoderSettings->GetSummary() : QString());
}

void TFileRecorderTaskConfigConfigForm::FormatChanged()
{
    const QString extension = fEncoderSettings->GetEffectiveExtension();
    for (QLineEdit* edit : {edFilename, edCopyFilename})
        if (!edit->text().isEmpty())
            edit->setText(ChangeFileExtension(edit->text(), extension));
    rbCustomFormat->setChecked(true);
    UpdateFormatDisplay();
}

void TFileRecorderTaskConfigConfigForm::BrowseFile(QLineEdit* iEdit)
{
    const QString folder =
        GetDefaultDirectory(Instance() ? Instance()->GetConfig() : nullptr, ddFileRecorder, QString());
    const QString chosen = AskOutputFile(this, EffectiveSettings(), folder, iEdit->text());
    // An empty answer means that no file was chosen, so the previous name is kept.
    if (!chosen.isEmpty())
        iEdit->setText(chosen);
}

void TFileRecorderTaskConfigConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IFileRecorderTaskConfig> config = QueryForced<IFileRecorderTaskConfig>(iObject);
    SelectInput(cbInput, config->GetInputNumber());
    const qint32 duration = config->GetDuration();
    // Zero means unlimited and is shown as an empty edit, matching the note beside it; DoSave
    // turns the empty text back into 0.
    edDuration->setText(duration == 0 ? QString() : QString::number(duration));
    const bool custom = config->GetEncoderSettingsOverride();
    // Both calls are needed. Qt does not let the checked button of an exclusive pair be unchecked
    // directly, so going from custom to default takes effect only when the default button is
    // checked, which clears the other.
    rbCustomFormat->setChecked(custom);
    rbDefaultFormat->setChecked(!custom);
    // Copies the values instead of keeping the reference, because GetEncoderSettings returns the
    // live object of the task settings.
    if (const TRef<ISerializable> settings = Query<ISerializable>(config->GetEncoderSettings().Get()))
        fEncoderSettings->Assign(settings.Get());
    CheckItemTypes(lbItemTypes, config->GetCueSheetItemTypes());
    UpdateFormatDisplay();
}

void TFileRecorderTaskConfigConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IFileRecorderTaskConfig> config = QueryForced<IFileRecorderTaskConfig>(iObject);
    // Inputs count from 1 and combo positions from 0, so the third entry, index 2, is saved as
    // input 3.
    config->SetInputNumber(cbInput->currentIndex() + 1);
    bool ok = false;
    const int duration = edDuration->text().trimmed().toInt(&ok);
    // Text that is not a whole number, as well as a negative one, is saved as 0: "90" gives 90,
    // while "abc", "-5" and an empty edit give an unlimited recording.
    config->SetDuration(ok ? qMax(0, duration) : 0);
    config->SetEncoderSettingsOverride(rbCustomFormat->isChecked());
    // The interface has no setter for the encoder settings, so they are changed in place. This
    // happens with the default format too, so a custom format set up earlier is still there when
    // the user switches back to it.
    if (const TRef<ISerializable> settings = Query<ISerializable>(config->GetEncoderSettings().Get()))
        settings->Assign(static_cast<ISerializable*>(fEncoderSettings.Get()));
    config->SetCueSheetItemTypes(CheckedItemTypes(lbItemTypes));
}
