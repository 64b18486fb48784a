/*
 * Fills a settings page from the instance's configuration at the end of the constructor and writes
 * the controls back in SaveConfig. ReadConfig and SaveConfig share category, section and key names
 * as well as the fallbacks for the two waveform levels, so a change to one has to be mirrored in
 * the other. Two free functions turn stored or typed values into usable ones: one clamps a monitor
 * number to the entries of a box, the other parses a level text. Without an instance or
 * configuration the controls keep the state the constructor gave them and nothing is written.
 */
#include "GUI/Config/Pages/GUIConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/LocalSettings.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString cGUI = QStringLiteral("gui");
const QString cMainWindow = QStringLiteral("MainWindow");
const QString cGeneral = QStringLiteral("General");
const QString cPeakAnalyzer = QStringLiteral("PeakAnalyzer");
constexpr TMainFormOptions cDefaultMainFormOptions{mfoRememberPosition, mfoStatusBar, mfoCloseConfirmation,
                                                   mfoReduceRDPFlicker};


} // namespace

KV_DEFINE_CLASS(TGUIConfigPageForm, [](TClassInfoBuilder<TGUIConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("GUI\\General")));
})

int MonitorEntryOf(int iStored, int iEntries)
{
    // An empty box has no entry to select, and -1 is Qt's index for no selection. Leaving here
    // also keeps qBound from getting an upper limit below its lower one.
    if (iEntries <= 0)
        return -1;
    // With 3 entries (Default and two monitors) a stored 5 becomes 2 and a stored -4 becomes 0.
    return qBound(0, iStored, iEntries - 1);
}

int WaveformLevelOf(const QString& iText, int iDefault)
{
    bool ok = false;
    // Only a whole number counts: " -18 " gives -18, while "-18.5" and an empty text give
    // iDefault.
    const int value = iText.trimmed().toInt(&ok);
    return ok ? value : iDefault;
}

QStringList TGUIConfigPageForm::TranslatedLanguages(const QString& iFolder)
{
    QStringList result;
    // QDir takes an empty path for the current directory, which would offer whatever catalogues
    // happen to lie there.
    if (iFolder.isEmpty())
        return result;
    const QString prefix = QStringLiteral("Kestrova_");
    for (const QString& file : QDir(iFolder).entryList({prefix + QStringLiteral("*.qm")}, QDir::Files, QDir::Name)) {
        // Drops the prefix and the three characters of ".qm": "Kestrova_de.qm" has 14 characters
        // and the prefix 9, so mid(9, 2) leaves "de".
        const QString language = file.mid(prefix.size(), file.size() - prefix.size() - 3);
        // The constructor adds "en" itself, so a catalogue for it must not add a second entry.
        // QDir's name filter ignores case by default, so on a case-sensitive file system two files
        // can yield the same language; the contains check keeps one.
        if (!language.isEmpty() && language != QStringLiteral("en") && !result.contains(language))
            result.append(language);
    }
    return result;
}

TGUIConfigPageForm::TGUIConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(PageText("Main Window"), this);
    auto* form = new QFormLayout(group);
    layout->addWidget(group);

    cbMonitor = new QComboBox(group);
    cbMonitor->addItem(PageText("Default"));
    // Default sits at index 0 and monitor i at index i, so the box index is itself the value
    // stored under "Monitor".
    const int screens = int(QGuiApplication::screens().size());
    for (int i = 1; i <= screens; ++i)
        cbMonitor->addItem(PageText("Maximize on monitor %1").arg(i));
    fIdentify = new QPushButton(PageText("Identify Monitors"), group);
    connect(fIdentify, &QPushButton::clicked, this, [] { IdentifyMonitors(); });
    auto* monitorRow = new QWidget(group);
    auto* monitorLayout = new QHBoxLayout(monitorRow);
    monitorLayout->setContentsMargins(0, 0, 0, 0);
    monitorLayout->addWidget(cbMonitor, 1);
    monitorLayout->addWidget(fIdentify);
    form->addRow(PageText("Window position:"), monitorRow);

    cbLocale = new QComboBox(group);
    // Being editable, the box can show and save a language that has no catalogue in the folder.
    cbLocale->setEditable(true);
    cbLocale->addItem(QStringLiteral("en"));
    cbLocale->addItems(TranslatedLanguages(GetLocalSettingPath(QStringLiteral("LocaleFolder"))));
    form->addRow(PageText("Show GUI in language:"), cbLocale);

    fUpdateInterval = new TUpDownEdit(group, 1, 32000);
    form->addRow(PageText("Global progress bar update interval:"), WithUnit(group, fUpdateInterval, PageText("ms")));

    edClockFormat = new QLineEdit(group);
    form->addRow(PageText("Clock time format:"), edClockFormat);

    edDefaultLevel = new QLineEdit(group);
    form->addRow(PageText("Default waveform level:"), WithUnit(group, edDefaultLevel, PageText("dBFS")));
    edSilenceLevel = new QLineEdit(group);
    form->addRow(PageText("Silence waveform level:"), WithUnit(group, edSilenceLevel, PageText("dBFS")));

    auto* options = new QGroupBox(PageText("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    fOptions = new TOptionCheckList(options);
    fOptions->SetMembersOf<TMainFormOptions>();
    optionsLayout->addWidget(fOptions);
    layout->addWidget(options, 1);

    // Comes last because ReadConfig uses the controls without null checks and clamps the stored
    // monitor by the number of entries already in the box.
    ReadConfig();
}

TGUIConfigPageForm::~TGUIConfigPageForm() = default;

void TGUIConfigPageForm::ReadConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // If monitor 3 is stored but one screen is connected, the box has 2 entries and entry 1 is
    // selected; a later save then stores 1.
    cbMonitor->setCurrentIndex(
        MonitorEntryOf(config->ReadInteger(cGUI, cMainWindow, QStringLiteral("Monitor"), 0), cbMonitor->count()));
    cbLocale->setCurrentText(config->ReadString(cGUI, cGeneral, QStringLiteral("Locale"), QString()));
    fUpdateInterval->SetPosition(
        config->ReadInteger(cGUI, QStringLiteral("ProgressBar"), QStringLiteral("UpdateInterval"), 100));
    edClockFormat->setText(config->ReadString(cGUI, cGeneral, QStringLiteral("ClockFormat"), QStringLiteral("tt")));
    // The check list works on a plain bit mask, so the option set is converted by Mask() here and
    // by FromMask() in SaveConfig.
    fOptions->SetMask(
        TEnumSetConfig<TMainFormOptions>::FromConfig(config, cGUI, cMainWindow, cDefaultMainFormOptions, {}, {})
            .Mask());
    edDefaultLevel->setText(
        QString::number(config->ReadInteger(QStringLiteral("Kestrova"), cPeakAnalyzer, QStringLiteral("DefaultLevel"), 0)));
    edSilenceLevel->setText(QString::number(
        config->ReadInteger(QStringLiteral("Kestrova"), cPeakAnalyzer, QStringLiteral("SilenceLevel"), -200)));
}

void TGUIConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // A box without a selection reports -1, which is stored as 0, the Default entry.
    config->WriteInteger(cGUI, cMainWindow, QStringLiteral("Monitor"), qMax(0, cbMonitor->currentIndex()));
    config->WriteString(cGUI, cGeneral, QStringLiteral("Locale"), cbLocale->currentText());
    config->WriteInteger(cGUI, QStringLiteral("ProgressBar"), QStringLiteral("UpdateInterval"),
                         fUpdateInterval->Position());
    config->WriteString(cGUI, cGeneral, QStringLiteral("ClockFormat"), edClockFormat->text());
    TEnumSetConfig<TMainFormOptions>::ToConfig(config, cGUI, cMainWindow,
                                               TMainFormOptions::FromMask(fOptions->Mask()), {}, {});
    // The fallbacks 0 and -200 match those in ReadConfig, so clearing a level field saves the
    // value a missing key would give.
    config->WriteInteger(QStringLiteral("Kestrova"), cPeakAnalyzer, QStringLiteral("DefaultLevel"),
                         WaveformLevelOf(edDefaultLevel->text(), 0));
    config->WriteInteger(QStringLiteral("Kestrova"), cPeakAnalyzer, QStringLiteral("SilenceLevel"),
                         WaveformLevelOf(edSilenceLevel->text(), -200));
}
