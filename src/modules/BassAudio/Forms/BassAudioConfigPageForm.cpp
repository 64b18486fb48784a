/*
 * Edits the general settings of the audio library and its module, and shows the versions of the
 * libraries and plugins in use. The constructor fills the controls from the running library and
 * module, with the clock source coming from the configuration. ApplyConfig sends the controls to
 * the library and the module. SaveConfig mostly writes what those two then report, not what the
 * controls show, so ApplyConfig has to run first for new values to be stored. The recording format
 * is edited on a clone and reaches the module in ApplyConfig.
 */
#include "modules/BassAudio/Forms/BassAudioConfigPageForm.h"

#include "AudioLayer/AlLibraryVersions.h"
#include "AudioLayer/AudioLayer.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cBass = QStringLiteral("bass");
const QString cGeneral = QStringLiteral("General");

QSpinBox* NewBox(QWidget* iParent, int iMin, int iMax, int iStep = 1)
{
    auto* box = new QSpinBox(iParent);
    box->setRange(iMin, iMax);
    box->setSingleStep(iStep);
    return box;
}

// A negative answer from the library counts as no value and gives iDefault. Larger values are
// capped to fit an int: 5000000000 becomes 2147483647.
int LibraryValue(TAlConfig iOption, int iDefault)
{
    const int64_t value = AlGetConfig(iOption);
    return value < 0 ? iDefault : int(std::min<int64_t>(value, std::numeric_limits<int>::max()));
}

QString VersionText(const QString& iName, quint32 iVersion)
{
    return QStringLiteral("%1 Version %2.%3.%4.%5")
        .arg(iName)
        .arg(iVersion >> 24)
        .arg((iVersion >> 16) & 0xFF)
        .arg((iVersion >> 8) & 0xFF)
        .arg(iVersion & 0xFF);
}

} // namespace

// One line for each library, then an empty line, then the plugins if there are any, each followed
// by an empty line. Without plugins the text ends after the first empty line, with no "Plugins:"
// heading.
QString AudioLibraryInfoText(const QStringList& iPlugins)
{
    QStringList lines;
    for (const TAlLibraryVersion& library : AlLibraryVersions())
        lines.append(VersionText(QString::fromStdString(library.Name), library.Version));
    lines.append(QString());
    if (!iPlugins.isEmpty()) {
        lines.append(Translated("Plugins:"));
        lines.append(QString());
        for (const QString& plugin : iPlugins) {
            lines.append(QStringLiteral("* %1").arg(plugin));
            lines.append(QString());
        }
    }
    return lines.join(u'\n');
}

KV_DEFINE_CLASS(TBassAudioConfigPageForm, [](TClassInfoBuilder<TBassAudioConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Audio Settings\\General")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TBassAudioConfigPageForm::TBassAudioConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    if (IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr)
        fModule = modules->Find<IBassAudioModule>(false);
    // The module can only have been found through iInstance, so past this point both are known to
    // be there. The code below and the other methods rely on that and use fModule without a test.
    if (!fModule)
        throw EMessage(QStringLiteral("Module not found"));

    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    auto* general = new QWidget(tabs);
    auto* form = new QFormLayout(general);
    // These ranges also limit what is loaded: QSpinBox moves a value outside its range to the
    // nearest end, and ApplyConfig sends what the box then holds.
    fUpdatePeriod = NewBox(general, 5, 100);
    fNetworkBuffer = NewBox(general, 0, 32000);
    fPreBuffer = NewBox(general, 0, 100);
    fConnectionTimeout = NewBox(general, 0, 100);
    fReadTimeout = NewBox(general, 0, 100);
    fAsyncBuffer = NewBox(general, 0, 16384);
    fRecordingPrebuffer = NewBox(general, 0, 10000, 1000);
    fSilenceThreshold = NewBox(general, -200, 0);
    fClockSource = new QComboBox(general);
    // The captions are added in the order of the enumeration, because the index is converted to
    // the enumeration value and back by plain casts.
    fClockSource->addItems(TEnum<TBassNoAudioClockSource>::GetCaptions());
    form->addRow(Translated("Update period (ms):"), fUpdatePeriod);
    form->addRow(Translated("Network buffer (ms):"), fNetworkBuffer);
    form->addRow(Translated("Network pre-buffer (%):"), fPreBuffer);
    form->addRow(Translated("Connection time-out (s):"), fConnectionTimeout);
    form->addRow(Translated("Read time-out (s):"), fReadTimeout);
    form->addRow(Translated("Asynchronous file buffer (kB):"), fAsyncBuffer);
    form->addRow(Translated("Recording pre-buffer (ms):"), fRecordingPrebuffer);
    form->addRow(Translated("Silence threshold (dBFS):"), fSilenceThreshold);
    form->addRow(Translated("No-audio clock:"), fClockSource);
    auto* formatRow = new QHBoxLayout;
    fFileFormat = new QLineEdit(general);
    fFileFormat->setReadOnly(true);
    fFileFormatButton = new QPushButton(QStringLiteral("..."), general);
    formatRow->addWidget(fFileFormat, 1);
    formatRow->addWidget(fFileFormatButton);
    form->addRow(Translated("Default recording format:"), formatRow);
    fOptions = new TOptionCheckList(general);
    fOptions->SetMembersOf<TBassOptions>();
    form->addRow(fOptions);
    tabs->addTab(general, Translated("General"));
    fInfo = new QPlainTextEdit(tabs);
    fInfo->setReadOnly(true);
    tabs->addTab(fInfo, Translated("Info"));

    // The second arguments are fallbacks in the library's own units, for options it reports no
    // value for.
    fUpdatePeriod->setValue(LibraryValue(alcUpdatePeriod, 10));
    fNetworkBuffer->setValue(LibraryValue(alcNetBuffer, 5000));
    fPreBuffer->setValue(LibraryValue(alcNetPrebuffer, 75));
    // The library counts time-outs in milliseconds, the box in seconds. 5000 is shown as 5; a part
    // of a second is cut off, so 7500 is shown as 7.
    fConnectionTimeout->setValue(LibraryValue(alcNetTimeout, 5000) / 1000);
    fReadTimeout->setValue(LibraryValue(alcNetReadTimeout, 0) / 1000);
    // Bytes to kB: 65536 >> 10 is 64, which ApplyConfig turns back into 65536.
    fAsyncBuffer->setValue(LibraryValue(alcAsyncFileBuffer, 65536) >> 10);
    IConfiguration* config = iInstance->GetConfig();
    const QString clock =
        config ? config->ReadString(cBass, QStringLiteral("NoAudio"), QStringLiteral("ClockSource"), {}) : QString();
    // An absent or unknown key falls back to bnacsGetTickCount64.
    fClockSource->setCurrentIndex(int(TEnum<TBassNoAudioClockSource>::FromKeyDef(clock, bnacsGetTickCount64)));
    fRecordingPrebuffer->setValue(fModule->GetDefaultRecordingPrebufferLength());
    fSilenceThreshold->setValue(fModule->GetSilenceDetectionThreshold());
    fOptions->SetMask(fModule->GetOptions().Mask());
    // The page keeps a clone, so changes made in the format dialog don't touch the module's
    // defaults before ApplyConfig. fFileFormat_ stays null when there are no defaults or they
    // can't be cloned.
    if (const TRef<IFileEncoderSettings> defaults = fModule->GetDefaultFileEncoderSettings()) {
        if (const TRef<ISerializable> clone = defaults->Clone())
            fFileFormat_ = Query<IFileEncoderSettings>(clone.Get());
    }
    if (fFileFormat_)
        fFileFormat->setText(fFileFormat_->GetSummary());
    // The dialog edits the clone in place. The summary is renewed when the dialog reports success;
    // without a clone the button does nothing.
    connect(fFileFormatButton, &QPushButton::clicked, this, [this] {
        if (fFileFormat_ && TBaseConfigForm::AutoRunForExistingObject(this, Instance(), fFileFormat_.Get(), nullptr))
            fFileFormat->setText(fFileFormat_->GetSummary());
    });
    QStringList plugins;
    // The module may return no list at all; the info text then leaves the plugins out.
    if (const TRef<IStrings> list = fModule->GetPlugins())
        for (int i = 0; i < list->GetCount(); ++i)
            plugins.append(list->GetItem(i));
    fInfo->setPlainText(AudioLibraryInfoText(plugins));
}

TBassAudioConfigPageForm::~TBassAudioConfigPageForm() = default;

// Converts back to the library's units: seconds to milliseconds and kB to bytes. The clock source
// isn't applied here; SaveConfig writes it straight from its box.
void TBassAudioConfigPageForm::ApplyConfig()
{
    AlSetConfig(alcUpdatePeriod, fUpdatePeriod->value());
    AlSetConfig(alcNetBuffer, fNetworkBuffer->value());
    AlSetConfig(alcNetPrebuffer, fPreBuffer->value());
    AlSetConfig(alcNetTimeout, int64_t(fConnectionTimeout->value()) * 1000);
    AlSetConfig(alcNetReadTimeout, int64_t(fReadTimeout->value()) * 1000);
    // Widened before multiplying, so the product is computed in 64 bits, as for the time-outs
    // above.
    AlSetConfig(alcAsyncFileBuffer, int64_t(fAsyncBuffer->value()) * 1024);
    fModule->SetDefaultRecordingPrebufferLength(fRecordingPrebuffer->value());
    fModule->SetSilenceDetectionThreshold(fSilenceThreshold->value());
    fModule->SetOptions(TBassOptions::FromMask(fOptions->Mask()));
    // Copies the edited settings into the module's existing object instead of replacing it, so
    // others holding that object see the new format.
    if (fFileFormat_)
        if (const TRef<IFileEncoderSettings> defaults = fModule->GetDefaultFileEncoderSettings())
            defaults->SetConfig(fFileFormat_->GetConfig().Get());
}

// Reads the values back from the library and the module, so a value the library adjusted is stored
// as adjusted. The boxes step in for options it reports no value for.
void TBassAudioConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    // Negative values are stored as 0, and larger ones are capped at the largest int.
    const auto write = [&](const char* iKey, int64_t iValue) {
        config->WriteInteger(cBass, cGeneral, QLatin1String(iKey),
                             int(std::clamp<int64_t>(iValue, 0, std::numeric_limits<int>::max())));
    };
    write("UpdatePeriod", LibraryValue(alcUpdatePeriod, fUpdatePeriod->value()));
    write("NetworkBuffer", LibraryValue(alcNetBuffer, fNetworkBuffer->value()));
    write("NetworkPreBuffer", LibraryValue(alcNetPrebuffer, fPreBuffer->value()));
    // Stored in the library's milliseconds, so the fallback from the box is multiplied: 5 seconds
    // become 5000.
    write("NetworkConnectionTimeout", LibraryValue(alcNetTimeout, fConnectionTimeout->value() * 1000));
    write("NetworkReadTimeout", LibraryValue(alcNetReadTimeout, fReadTimeout->value() * 1000));
    write("AsyncFileBuffer", LibraryValue(alcAsyncFileBuffer, fAsyncBuffer->value() * 1024));
    config->WriteInteger(cBass, cGeneral, QStringLiteral("DefaultRecordingPrebufferLength"),
                         fModule->GetDefaultRecordingPrebufferLength());
    // Must not go through write: the threshold runs from -200 to 0, and the clamp there would turn
    // -60 into 0.
    config->WriteInteger(cBass, cGeneral, QStringLiteral("SilenceDetectionThreshold"),
                         fModule->GetSilenceDetectionThreshold());
    // currentIndex() is -1 when nothing is selected; max turns that into the first entry before
    // the cast.
    config->WriteString(cBass, QStringLiteral("NoAudio"), QStringLiteral("ClockSource"),
                        TEnum<TBassNoAudioClockSource>::ToKey(
                            static_cast<TBassNoAudioClockSource>(std::max(0, fClockSource->currentIndex()))));
    // The options are written one by one under their keys, those switched off included, so an
    // option turned off replaces an earlier "on". The loop needs the enumeration to count up from
    // 0 without gaps.
    const TBassOptions options = fModule->GetOptions();
    for (int o = 0; o < TEnum<TBassOption>::Table().Count(); ++o) {
        const auto option = static_cast<TBassOption>(o);
        config->WriteOnOff(cBass, QStringLiteral("Options"), TEnum<TBassOption>::ToKey(option), options.Contains(option));
    }
    // Taken from the module, not from the clone, so a format that was edited but not applied isn't
    // stored.
    if (const TRef<IFileEncoderSettings> defaults = fModule->GetDefaultFileEncoderSettings())
        config->WriteSectionValues(cBass, QStringLiteral("DefaultFileFormat"), defaults->GetConfig().Get());
}
