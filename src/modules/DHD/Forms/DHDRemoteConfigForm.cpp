#include "modules/DHD/Forms/DHDRemoteConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "modules/DHD/DHDRemote.h"
#include "modules/DHD/DHDRemoteIntf.h"
#include "modules/DHD/Forms/DHDPacketMonitor.h"
#include "modules/DHD/Forms/DHDToolboxImport.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QStringList MemoLines(const QPlainTextEdit* iMemo)
{
    QStringList lines = iMemo->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void ShowLines(QPlainTextEdit* iMemo, const QStringList& iLines)
{
    iMemo->setPlainText(iLines.join(QLatin1Char('\n')));
}

QPlainTextEdit* Memo(QWidget* iPage, QVBoxLayout* iLayout, const char* iCaption)
{
    auto* group = new QGroupBox(Translated(iCaption), iPage);
    auto* memo = new QPlainTextEdit(group);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(group))->addWidget(memo);
    iLayout->addWidget(group);
    return memo;
}

} // namespace

KV_DEFINE_CLASS(TDHDRemoteConfigForm, [](TClassInfoBuilder<TDHDRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDHDRemote::InterfaceID()));
})

TDHDRemoteConfigForm::TDHDRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure DHD Remote Control"));
    Choose = [this](const QString& iCaption, const QStringList& iItems) {
        bool ok = false;
        const QString item = QInputDialog::getItem(this, iCaption, iCaption, iItems, 0, false, &ok);
        return ok ? int(iItems.indexOf(item)) : -1;
    };
    ShowMessage = [this](const QString& iText) { QMessageBox::information(this, windowTitle(), iText); };
    AskForFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            Translated("Toolbox Ext. AudioID/LogicID Export (*.dpx);;"
                                                       "Toolbox XML Export (*.xp5);;Any file (*)"));
    };

    auto* general = new QWidget(MainTabs());
    auto* generalLayout = new QVBoxLayout(general);
    auto* link = new QGroupBox(general);
    auto* linkForm = new QFormLayout(link);
    fSerial = new QRadioButton(Translated("Serial Port:"), link);
    fSerialPort = new QComboBox(link);
    linkForm->addRow(fSerial, fSerialPort);
    fTCP = new QRadioButton(Translated("TCP/IP"), link);
    linkForm->addRow(fTCP);
    linkForm->addRow(Translated("Hostname or IP:"), fHostname = new QLineEdit(link));
    linkForm->addRow(Translated("Port:"), fPort = new QLineEdit(link));
    fPort->setValidator(new QIntValidator(0, 65535, fPort));
    generalLayout->addWidget(link);
    auto* console = new QFormLayout();
    fConsoleType = new QComboBox(general);
    fConsoleType->addItems(TEnum<TDHDConsoleType>::GetCaptions());
    console->addRow(Translated("Console/Core Type and Firmware Version"), fConsoleType);
    fLevelNotification = new QComboBox(general);
    fLevelNotification->addItems(TEnum<TDHDLevelNotification>::GetCaptions());
    console->addRow(Translated("Fader Level Notifications"), fLevelNotification);
    generalLayout->addLayout(console);
    generalLayout->addStretch();
    connect(fSerial, &QRadioButton::toggled, this, [this] { UpdateLinkControls(); });
    MainTabs()->insertTab(0, general, Translated("General"));

    auto* toolbox = new QWidget(MainTabs());
    auto* toolboxLayout = new QVBoxLayout(toolbox);
    auto* hint = new QLabel(Translated("Import the logic, audio and fader channel names of the console from an "
                                       "\"extended\" export of the Toolbox configuration software."),
                            toolbox);
    hint->setWordWrap(true);
    toolboxLayout->addWidget(hint);
    auto* import = new QPushButton(Translated("Import Toolbox Data"), toolbox);
    connect(import, &QPushButton::clicked, this, [this] {
        const QString filename = AskForFile();
        if (!filename.isEmpty())
            ImportToolboxFile(filename);
    });
    toolboxLayout->addWidget(import);
    fLogicIDs = Memo(toolbox, toolboxLayout, "Logic IDs");
    fAudioIDs = Memo(toolbox, toolboxLayout, "Audio IDs");
    fFaderChannels = Memo(toolbox, toolboxLayout, "Fader Channels");
    MainTabs()->insertTab(1, toolbox, Translated("Toolbox Import"));

    auto* monitor = new QWidget(MainTabs());
    fMonitor = new TDHDPacketMonitor(iInstance, monitor);
    (new QVBoxLayout(monitor))->addWidget(fMonitor);
    MainTabs()->addTab(monitor, Translated("Monitor"));
    MainTabs()->setCurrentIndex(0);
    fTCP->setChecked(true);
}

TDHDRemoteConfigForm::~TDHDRemoteConfigForm() = default;

void TDHDRemoteConfigForm::UpdateLinkControls()
{
    fSerialPort->setEnabled(fSerial->isChecked());
    fHostname->setEnabled(!fSerial->isChecked());
    fPort->setEnabled(!fSerial->isChecked());
}

void TDHDRemoteConfigForm::ImportToolboxFile(const QString& iFilename)
{
    TDHDToolboxFile file;
    try {
        file = TDHDToolboxFile::Read(iFilename);
    } catch (const Exception& error) {
        ShowMessage(error.Message());
        return;
    }
    const QStringList devices = file.Devices();
    if (devices.isEmpty()) {
        ShowMessage(Translated("This does not appear to be a valid *.dpx file."));
        return;
    }
    int device = 0;
    if (devices.size() > 1) {
        device = Choose(Translated("Select Device"), devices);
        if (device < 0 || device >= devices.size())
            return;
    }
    const QString name = devices[device];
    ShowLines(fLogicIDs, file.LogicIDs(name));
    ShowLines(fAudioIDs, file.AudioIDs(name));
    const QStringList mixers = file.Mixers(name);
    if (mixers.isEmpty()) {
        ShowMessage(Translated("No Fader Channel information found in *.dpx file. Please make sure you use the "
                               "\"extended\" export format in Toolbox."));
        fFaderChannels->clear();
        return;
    }
    int mixer = 0;
    if (mixers.size() > 1) {
        mixer = Choose(Translated("Select Mixer"), mixers);
        if (mixer < 0 || mixer >= mixers.size())
            return;
    }
    ShowLines(fFaderChannels, file.FaderChannels(name, mixers[mixer]));
}

void TDHDRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const TRef<IDHDRemote> remote = QueryForced<IDHDRemote>(iObject);
    fSerialPort->clear();
    if (ISerialPortManager* manager = Instance()->GetSerialPortManager())
        fSerialPort->addItems(manager->GetPortList()->ToStringArray());
    const int port = fSerialPort->findText(remote->GetSerialPort());
    fSerialPort->setCurrentIndex(port >= 0 ? port : (fSerialPort->count() > 0 ? 0 : -1));
    (remote->GetCommunicationMode() == cmSerial ? fSerial : fTCP)->setChecked(true);
    UpdateLinkControls();
    fHostname->setText(remote->GetHostname());
    fPort->setText(QString::number(remote->GetTCPPort()));
    fConsoleType->setCurrentIndex(int(remote->GetConsoleType()));
    fLevelNotification->setCurrentIndex(int(remote->GetLevelNotification()));
    ShowLines(fLogicIDs, remote->GetToolboxLogicIDs()->ToStringArray());
    ShowLines(fAudioIDs, remote->GetToolboxAudioIDs()->ToStringArray());
    ShowLines(fFaderChannels, remote->GetToolboxFaderChannels()->ToStringArray());
    fMonitor->Observe(remote.Get());
}

void TDHDRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    const TRef<IDHDRemote> remote = QueryForced<IDHDRemote>(iObject);
    remote->SetCommunicationMode(fSerial->isChecked() ? cmSerial : cmTCP);
    if (fSerialPort->currentIndex() >= 0)
        remote->SetSerialPort(fSerialPort->currentText());
    remote->SetHostname(fHostname->text().trimmed());
    remote->SetTCPPort(fPort->text().toInt());
    remote->SetConsoleType(TDHDConsoleType(std::max(0, fConsoleType->currentIndex())));
    remote->SetLevelNotification(TDHDLevelNotification(std::max(0, fLevelNotification->currentIndex())));
    if (auto* dhd = dynamic_cast<TDHDRemote*>(remote.Get()))
        dhd->SetToolboxLists(MemoLines(fLogicIDs), MemoLines(fAudioIDs), MemoLines(fFaderChannels));
}
