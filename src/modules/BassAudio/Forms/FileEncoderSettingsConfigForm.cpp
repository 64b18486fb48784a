/*
 * Edits a file encoder's settings in a dialog: DoLoad copies them from the object into the
 * controls, and DoSave writes them back, tidying the extension and MIME type. FormatChanged ties
 * the chosen format to the fields that apply to it. The rows of both combo boxes double as enum
 * values, so their captions have to follow the enums' order from 0.
 */
#include "modules/BassAudio/Forms/FileEncoderSettingsConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TBassFileEncoderSettingsConfigForm, [](TClassInfoBuilder<TBassFileEncoderSettingsConfigForm>& b) {
    // The form is registered for IBassFileEncoderSettings, but loading and saving go through
    // IFileEncoderSettings, so an object edited here has to offer both.
    b.Attribute(SupportsObjectAttribute(IBassFileEncoderSettings::InterfaceID()));
})

TBassFileEncoderSettingsConfigForm::TBassFileEncoderSettingsConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Configure Output File Format"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    cbFormat = new QComboBox(this);
    cbFormat->addItems(TEnum<TEncoderFileFormat>::GetCaptions());
    form->addRow(Tr("Format:"), cbFormat);
    edBitrate = new QSpinBox(this);
    // The range also acts on loaded values: a bitrate of 640 shows as 512, and DoSave then stores
    // 512.
    edBitrate->setRange(8, 512);
    edBitrate->setSuffix(QStringLiteral(" kbps"));
    form->addRow(Tr("Bitrate:"), edBitrate);
    cbMode = new QComboBox(this);
    cbMode->addItems(TEnum<TEncoderStereoMode>::GetCaptions());
    form->addRow(Tr("Mode:"), cbMode);
    edOptions = new QLineEdit(this);
    form->addRow(Tr("Encoder options:"), edOptions);
    edExtension = new QLineEdit(this);
    form->addRow(Tr("File extension:"), edExtension);
    form->addRow(QString(), new QLabel(Tr("required for custom format, empty = default"), this));
    edMimeType = new QLineEdit(this);
    form->addRow(Tr("MIME type:"), edMimeType);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    QObject::connect(cbFormat, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    // The captions were added before the signal was connected, so the first row's selection went
    // unnoticed and the fields need this call to get their starting state.
    FormatChanged();
}

void TBassFileEncoderSettingsConfigForm::FormatChanged()
{
    const int format = cbFormat->currentIndex();
    // Relies on the enum keeping the formats with a bitrate together between effMP3 and effOpus;
    // one added outside that span would have its bitrate field disabled. The custom format takes
    // encoder options but no bitrate.
    const bool compressed = format >= int(effMP3) && format <= int(effOpus);
    edBitrate->setEnabled(compressed);
    edOptions->setEnabled(compressed || format == int(effCustom));
}

TBassFileEncoderSettingsConfigForm::~TBassFileEncoderSettingsConfigForm() = default;

void TBassFileEncoderSettingsConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IFileEncoderSettings> settings = QueryForced<IFileEncoderSettings>(iObject);
    cbFormat->setCurrentIndex(int(settings->GetAudioFormat()));
    edBitrate->setValue(settings->GetBitrate());
    cbMode->setCurrentIndex(int(settings->GetMode()));
    edOptions->setText(settings->GetEncoderOptions());
    edExtension->setText(settings->GetFileExtension());
    edMimeType->setText(settings->GetMimeType());
    // Setting the combo box to the row it already shows sends no signal, so the enabled state is
    // refreshed explicitly.
    FormatChanged();
}

void TBassFileEncoderSettingsConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IFileEncoderSettings> settings = QueryForced<IFileEncoderSettings>(iObject);
    // currentIndex is -1 when nothing is selected; qMax turns that into the first enum value
    // instead of casting -1.
    settings->SetAudioFormat(TEncoderFileFormat(qMax(0, cbFormat->currentIndex())));
    // Disabled fields are saved too, so a bitrate survives a spell with a format that does not use
    // it.
    settings->SetBitrate(edBitrate->value());
    settings->SetMode(TEncoderStereoMode(qMax(0, cbMode->currentIndex())));
    settings->SetEncoderOptions(edOptions->text());
    // An extension is a name part, never a path.
    QString extension = edExtension->text().trimmed();
    // Strips leading dots only: ".tar.gz" becomes "tar.gz".
    while (extension.startsWith(u'.'))
        extension.remove(0, 1);
    // Removes every separator and joins what is left, so "a/b" is stored as "ab".
    extension.remove(u'/');
    extension.remove(u'\\');
    settings->SetFileExtension(extension);
    settings->SetMimeType(edMimeType->text().trimmed());
}
