/*
 * Builds the aircheck recorder's settings dialog and moves values between its controls and the
 * recorder object. The values travel by two routes: folder, name format and cue sheet switch are
 * linked by property name in the class registration, while input, separation, item types and
 * encoder settings are copied by hand in DoLoad and DoSave. The encoder settings are edited in an
 * object the form holds itself, so a changed format reaches the recorder only in DoSave. The
 * separation text goes through the same strict parser when it is validated and when it is saved.
 */
#include "modules/Encoder/Recorders/AircheckRecorderToolWindowConfig.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/Encoder/Recorders/AircheckRecorderToolWindow.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace RecorderForms;

namespace {

// The separation as a whole number; raises EConvertError otherwise.
int StrictSeparation(const QString& iText)
{
    // toInt clears ok for empty text, for fractions and for numbers too large for an int. " 12 "
    // gives 12, while "", "2.5" and "99999999999" raise the error.
    bool ok = false;
    const int value = iText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(Translated("'%1' is not a valid integer value").arg(iText));
    return value;
}

}  // namespace

KV_DEFINE_CLASS(TAircheckRecorderToolWindowConfigForm, [](TClassInfoBuilder<TAircheckRecorderToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAircheckRecorderToolWindow::InterfaceID()));
    using F = TAircheckRecorderToolWindowConfigForm;
    // The strings name properties of the recorder object. These three controls have no lines in
    // DoLoad or DoSave, so a new control needs either a link like these or its own copying in both
    // methods.
    b.Field("edFolder", &F::edFolder, LinkToAttribute(QStringLiteral("DefaultFolder"), QString(), 0));
    b.Field("edFilenameFormat", &F::edFilenameFormat, LinkToAttribute(QStringLiteral("FilenameFormat"), QString(), 0));
    b.Field("cbCueSheet", &F::cbCueSheet, LinkToAttribute(QStringLiteral("CueSheetEnabled"), QString(), 0));
})

TAircheckRecorderToolWindowConfigForm::TAircheckRecorderToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                             IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
    , fEncoderSettings(MakeInstanceObject<TBassFileEncoderSettings>(iInstance))
{
    setWindowTitle(Translated("Configure Aircheck Recorder"));
    // The widgets made below get a Qt parent, which deletes them. The raw pointers kept as fields
    // are for access only and must not be deleted by hand.
    QWidget* main = CreateStandardPanels();
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    fTabs = new QTabWidget(main);
    mainLayout->addWidget(fTabs);

    auto* general = new QWidget(fTabs);
    auto* generalLayout = new QVBoxLayout(general);
    auto* format = new QGroupBox(Translated("File Format"), general);
    auto* formatLayout = new QHBoxLayout(format);
    lblFormat = new QLabel(format);
    btnChangeFormat = new QPushButton(Translated("Change..."), format);
    formatLayout->addWidget(lblFormat, 1);
    formatLayout->addWidget(btnChangeFormat);
    generalLayout->addWidget(format);

    auto* audio = new QGroupBox(Translated("Audio Settings"), general);
    auto* audioLayout = new QFormLayout(audio);
    // The order of the entries matters: DoSave turns the position in this list into the input
    // number, so the first entry has to be input 1.
    cbInput = NewInputCombo("Aircheck Input %1", audio);
    audioLayout->addRow(Translated("Audio input:"), cbInput);
    auto* separation = new QWidget(audio);
    auto* separationLayout = new QHBoxLayout(separation);
    separationLayout->setContentsMargins(0, 0, 0, 0);
    edSeparation = new QLineEdit(QStringLiteral("0"), separation);
    separationLayout->addWidget(edSeparation);
    separationLayout->addWidget(new QLabel(Translated("seconds of silence between two recordings"), separation), 1);
    audioLayout->addRow(Translated("Separation:"), separation);
    generalLayout->addWidget(audio);

    auto* filename = new QGroupBox(Translated("Filename"), general);
    auto* filenameLayout = new QFormLayout(filename);
    auto* folder = new QWidget(filename);
    auto* folderLayout = new QHBoxLayout(folder);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    edFolder = new QLineEdit(folder);
    auto* folderButton = new QPushButton(QStringLiteral("..."), folder);
    folderLayout->addWidget(edFolder, 1);
    folderLayout->addWidget(folderButton);
    filenameLayout->addRow(Translated("Output folder:"), folder);
    edFilenameFormat = new QLineEdit(filename);
    filenameLayout->addRow(Translated("Filename format:"), edFilenameFormat);
    filenameLayout->addRow(new QLabel(Translated("(extension will be added automatically)"), filename));
    generalLayout->addWidget(filename);
    generalLayout->addStretch();
    fTabs->addTab(general, Translated("General"));

    // Nothing else in this form assigns cbCueSheet and lbItemTypes, so the page has to be added
    // here, before loading or saving uses them.
    AddCueSheetPage(iInstance, fTabs, cbCueSheet, lbItemTypes);

    // The dialog works on the form's own encoder settings. The summary is refreshed only after the
    // dialog was accepted; the recorder still has its old format at that point.
    connect(btnChangeFormat, &QPushButton::clicked, this, [this] {
        if (AutoRunForExistingObject(this, Instance(), static_cast<IFileEncoderSettings*>(fEncoderSettings.Get()),
                                     nullptr))
            FormatChanged();
    });
    connect(folderButton, &QPushButton::clicked, this, [this] {
        // Browsing starts at the folder now in the edit field. Cancelling returns an empty string,
        // and the check then keeps what was typed before.
        const QString chosen = QFileDialog::getExistingDirectory(this, Translated("Select directory"), edFolder->text());
        if (!chosen.isEmpty())
            edFolder->setText(chosen);
    });
}

// Defaulted here and not in the header, which only forward-declares TBassFileEncoderSettings;
// releasing fEncoderSettings needs the complete type.
TAircheckRecorderToolWindowConfigForm::~TAircheckRecorderToolWindowConfigForm() = default;

void TAircheckRecorderToolWindowConfigForm::FormatChanged()
{
    // Reads the form's own settings, not the recorder's, so the label also shows a format that has
    // not been saved yet.
    lblFormat->setText(fEncoderSettings->GetSummary());
}

void TAircheckRecorderToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IAircheckRecorderToolWindow> config = QueryForced<IAircheckRecorderToolWindow>(iObject);
    SelectInput(cbInput, config->GetInputNumber());
    edSeparation->setText(QString::number(config->GetSeparation()));
    CheckItemTypes(lbItemTypes, config->GetCueSheetItemTypes());
    // Copies the recorder's format into the form's own object instead of sharing it. If the
    // recorder's settings are not serializable, the form keeps the settings it has. FormatChanged
    // has to follow the copy, or the label would describe the old values.
    if (const TRef<ISerializable> settings = Query<ISerializable>(config->GetEncoderSettings().Get()))
        fEncoderSettings->Assign(settings.Get());
    FormatChanged();
}

void TAircheckRecorderToolWindowConfigForm::ValidateInput(QString& oMessage, QWidget*& oControl)
{
    // Only the check counts here; the parsed number is dropped and DoSave parses again. A failure
    // becomes a message plus the control it belongs to, and with a valid number both outputs stay
    // untouched.
    try {
        StrictSeparation(edSeparation->text());
    } catch (const Exception& e) {
        oMessage = e.Message();
        oControl = edSeparation;
    }
}

void TAircheckRecorderToolWindowConfigForm::DoSave(IInterface* iObject)
{
    // Parsed before anything is written: with "abc" the error leaves this method while the
    // recorder still has its old values throughout.
    const int separation = StrictSeparation(edSeparation->text());
    TBaseConfigForm::DoSave(iObject);
    const TRef<IAircheckRecorderToolWindow> config = QueryForced<IAircheckRecorderToolWindow>(iObject);
    // Combo positions count from 0 and input numbers from 1, so the third entry, index 2, is saved
    // as input 3.
    config->SetInputNumber(cbInput->currentIndex() + 1);
    config->SetSeparation(separation);
    config->SetCueSheetItemTypes(CheckedItemTypes(lbItemTypes));
    // Writes into the settings object the recorder already has instead of giving it a new one.
    // This is the step that makes a format chosen with "Change..." take effect.
    if (const TRef<ISerializable> settings = Query<ISerializable>(config->GetEncoderSettings().Get()))
        settings->Assign(static_cast<ISerializable*>(fEncoderSettings.Get()));
}
