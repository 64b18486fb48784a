/*
 * Reads one TComPortConfig per port of the serial port manager and shows one at a time in a single
 * panel shared by the tabs. fPorts holds the working values: ShowPort copies the selected entry
 * into the controls, and StorePort copies the controls back on each edit, so changing tabs loses
 * nothing. fFilling keeps the two from feeding each other. SaveConfig writes from fPorts, not from
 * the panel. The free functions turn texts into bounded buffer sizes and stop bits, for stored
 * values and typed ones alike.
 */
#include "GUI/Config/Pages/SerialPortsConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QString cSerial = QStringLiteral("serial");

// A stored value not in the list selects the first entry.
void SelectText(QComboBox* iBox, const QString& iText)
{
    // findText gives -1 for a missing text, and setCurrentIndex(-1) would leave the box with
    // nothing selected.
    const int index = iBox->findText(iText);
    iBox->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

KV_DEFINE_CLASS(TSerialPortsConfigPageForm, [](TClassInfoBuilder<TSerialPortsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Serial Ports")));
})

qint32 SerialBufferSizeOf(const QString& iText)
{
    bool ok = false;
    // Parsed as 64 bits and bounded before the cast to qint32, so a large number can't wrap:
    // "5000000000" gives 1048576, "10" gives 64. A number too long even for 64 bits fails to parse
    // and gives 10240, as an empty text does.
    const qlonglong value = iText.trimmed().toLongLong(&ok);
    return qint32(qBound(qlonglong(cMinSerialBufferSize), ok ? value : 10240LL, qlonglong(cMaxSerialBufferSize)));
}

double StopBitsOf(const QString& iText)
{
    if (iText == QStringLiteral("1.5"))
        return 1.5;
    if (iText == QStringLiteral("2"))
        return 2;
    return 1;
}

QString StopBitsText(double iStopBits)
{
    // Comparing doubles with == works here because 1, 1.5 and 2 have exact binary forms.
    if (iStopBits == 1.5)
        return QStringLiteral("1.5");
    if (iStopBits == 2)
        return QStringLiteral("2");
    return QStringLiteral("1");
}

TSerialPortsConfigPageForm::TSerialPortsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    tcComPorts = new QTabBar(this);
    layout->addWidget(tcComPorts);
    fPortPanel = new QWidget(this);
    auto* form = new QFormLayout(fPortPanel);
    layout->addWidget(fPortPanel);
    fBaudRate = new QComboBox(fPortPanel);
    // Rates outside the list can be typed; StorePort checks what was entered.
    fBaudRate->setEditable(true);
    fBaudRate->addItems({QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
                         QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
                         QStringLiteral("115200")});
    form->addRow(PageText("Baud rate:"), fBaudRate);
    fByteSize = new QComboBox(fPortPanel);
    fByteSize->addItems({QStringLiteral("7"), QStringLiteral("8")});
    form->addRow(PageText("Byte size:"), fByteSize);
    fParity = new QComboBox(fPortPanel);
    fParity->addItems({QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("O"), QStringLiteral("M"),
                       QStringLiteral("S")});
    form->addRow(PageText("Parity:"), fParity);
    fStopBits = new QComboBox(fPortPanel);
    // The order must match cStopBits in StorePort, which goes by index.
    fStopBits->addItems({QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    form->addRow(PageText("Stop bits:"), fStopBits);
    fRxBuffer = new QLineEdit(fPortPanel);
    form->addRow(PageText("Receive Buffer:"), fRxBuffer);
    fTxBuffer = new QLineEdit(fPortPanel);
    form->addRow(PageText("Transmit Buffer:"), fTxBuffer);
    fShowAllPorts = new QCheckBox(PageText("Show all ports (requires restart)"), this);
    layout->addWidget(fShowAllPorts);
    layout->addStretch(1);

    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    ISerialPortManager* manager = iInstance ? iInstance->GetSerialPortManager() : nullptr;
    // Ports are read only when both are there; otherwise fPorts stays empty and the tabs and panel
    // are hidden below.
    if (config && manager) {
        const TRef<IStrings> names = manager->GetPortList();
        for (int i = 0; i < names->GetCount(); ++i) {
            TComPortConfig port;
            port.Name = names->GetItem(i);
            // The number is taken from the fourth character on: "COM12" gives 12.
            port.fPort = quint8(port.Name.mid(3).toInt());
            port.BaudRate = config->ReadInteger(cSerial, port.Name, QStringLiteral("BaudRate"), 9600);
            port.ByteSize = quint8(config->ReadInteger(cSerial, port.Name, QStringLiteral("ByteSize"), 8));
            const QString parity = config->ReadString(cSerial, port.Name, QStringLiteral("Parity"), QStringLiteral("N"));
            // The check keeps at(0) off an empty text. Only the first character counts, so a
            // stored "Even" is taken as E.
            port.Parity = parity.isEmpty() ? QChar(u'N') : parity.at(0);
            port.StopBits =
                StopBitsOf(config->ReadString(cSerial, port.Name, QStringLiteral("StopBits"), QStringLiteral("1")));
            // Goes through text to share the bounds of typed sizes: a stored 10 becomes 64.
            port.RxBuffer = SerialBufferSizeOf(
                QString::number(config->ReadInteger(cSerial, port.Name, QStringLiteral("RxBuffer"), 4096)));
            port.TxBuffer = SerialBufferSizeOf(
                QString::number(config->ReadInteger(cSerial, port.Name, QStringLiteral("TxBuffer"), 4096)));
            fPorts.append(port);
            tcComPorts->addTab(port.Name);
        }
    }
    if (config)
        fShowAllPorts->setChecked(
            config->ReadOnOff(cSerial, QStringLiteral("Options"), QStringLiteral("ShowAllPorts"), false));

    tcComPorts->setVisible(!fPorts.isEmpty());
    fPortPanel->setVisible(!fPorts.isEmpty());
    if (!fPorts.isEmpty()) {
        // The signals are connected further down, so the first port has to be shown by hand, and
        // filling its controls stores nothing.
        tcComPorts->setCurrentIndex(0);
        ShowPort(0);
    }
    connect(tcComPorts, &QTabBar::currentChanged, this, [this](int iIndex) { ShowPort(iIndex); });
    connect(fBaudRate, &QComboBox::currentTextChanged, this, [this] { StorePort(); });
    for (QComboBox* box : {fByteSize, fParity, fStopBits})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { StorePort(); });
    for (QLineEdit* edit : {fRxBuffer, fTxBuffer})
        connect(edit, &QLineEdit::textChanged, this, [this] { StorePort(); });
}

TSerialPortsConfigPageForm::~TSerialPortsConfigPageForm() = default;

void TSerialPortsConfigPageForm::ShowPort(int iIndex)
{
    if (iIndex < 0 || iIndex >= fPorts.size())
        return;
    const TComPortConfig& port = fPorts.at(iIndex);
    // The setters below can emit change signals at once. Without the flag, StorePort would copy a
    // half-filled panel, still showing the previous port's values, into the very entry that is
    // being read here.
    fFilling = true;
    fBaudRate->setCurrentText(QString::number(port.BaudRate));
    SelectText(fByteSize, QString::number(port.ByteSize));
    SelectText(fParity, QString(port.Parity));
    SelectText(fStopBits, StopBitsText(port.StopBits));
    fRxBuffer->setText(QString::number(port.RxBuffer));
    fTxBuffer->setText(QString::number(port.TxBuffer));
    fFilling = false;
}

void TSerialPortsConfigPageForm::StorePort()
{
    // The tab bar decides which entry gets the values. When ShowPort runs for a tab switch this is
    // already the new index, which is why fFilling has to be checked as well.
    const int index = tcComPorts->currentIndex();
    if (fFilling || index < 0 || index >= fPorts.size())
        return;
    TComPortConfig& port = fPorts[index];
    bool ok = false;
    const int baudRate = fBaudRate->currentText().trimmed().toInt(&ok);
    // Zero, a negative number or text that is no number stores 9600; the box keeps what was typed.
    port.BaudRate = ok && baudRate > 0 ? baudRate : 9600;
    port.ByteSize = quint8(fByteSize->currentText().toInt());
    port.Parity = fParity->currentText().isEmpty() ? QChar(u'N') : fParity->currentText().at(0);
    static constexpr double cStopBits[] = {1, 1.5, 2};
    // Index 1 gives 1.5; an empty selection (-1) is bounded to 0 and gives 1.
    port.StopBits = cStopBits[qBound(0, fStopBits->currentIndex(), 2)];
    // The bounds apply to the stored value only: while "4096" is being typed, the first "4" is
    // stored as 64 and the text in the edit stays as it is.
    port.RxBuffer = SerialBufferSizeOf(fRxBuffer->text());
    port.TxBuffer = SerialBufferSizeOf(fTxBuffer->text());
}

void TSerialPortsConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // StorePort has kept fPorts current, so the line controls need no reading here. The port's
    // name is its section, and keys and text forms must match those the constructor reads.
    for (const TComPortConfig& port : fPorts) {
        config->WriteInteger(cSerial, port.Name, QStringLiteral("BaudRate"), port.BaudRate);
        config->WriteInteger(cSerial, port.Name, QStringLiteral("ByteSize"), port.ByteSize);
        config->WriteString(cSerial, port.Name, QStringLiteral("Parity"), QString(port.Parity));
        config->WriteString(cSerial, port.Name, QStringLiteral("StopBits"), StopBitsText(port.StopBits));
        config->WriteInteger(cSerial, port.Name, QStringLiteral("RxBuffer"), port.RxBuffer);
        config->WriteInteger(cSerial, port.Name, QStringLiteral("TxBuffer"), port.TxBuffer);
    }
    config->WriteOnOff(cSerial, QStringLiteral("Options"), QStringLiteral("ShowAllPorts"), fShowAllPorts->isChecked());
}
