#pragma once

// TSerialPortsConfigPageForm: the page "Miscellaneous\Serial Ports": one
// tab per port of the serial port manager, with its line settings; a
// change is stored into the selected port's settings at once. SaveConfig
// writes every port's section of category "serial" (sections of ports the
// machine no longer has stay as they are) and "ShowAllPorts".

#include "GUI/BaseConfigForm.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabBar;

// The line settings of one port.
struct TComPortConfig
{
    QString Name;
    quint8 fPort = 0;
    qint32 BaudRate = 9600;
    quint8 ByteSize = 8;
    QChar Parity = u'N';
    double StopBits = 1;
    qint32 RxBuffer = 4096;
    qint32 TxBuffer = 4096;
};

// Buffer sizes are bounded before a port is opened with them.
inline constexpr qint32 cMinSerialBufferSize = 64;
inline constexpr qint32 cMaxSerialBufferSize = 1024 * 1024;
// A buffer text as a size: unparsable text gives 10240; the size is bounded.
qint32 SerialBufferSizeOf(const QString& iText);
// "1.5" and "2" are the other stop bits; anything else is 1.
double StopBitsOf(const QString& iText);
QString StopBitsText(double iStopBits);

class TSerialPortsConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TSerialPortsConfigPageForm, TBaseConfigPageForm)

public:
    TSerialPortsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TSerialPortsConfigPageForm() override;

    void SaveConfig() override;

    QTabBar* PortTabs() const { return tcComPorts; }
    QComboBox* BaudRateBox() const { return fBaudRate; }
    QComboBox* ByteSizeBox() const { return fByteSize; }
    QComboBox* ParityBox() const { return fParity; }
    QComboBox* StopBitsBox() const { return fStopBits; }
    QLineEdit* RxBufferEdit() const { return fRxBuffer; }
    QLineEdit* TxBufferEdit() const { return fTxBuffer; }
    QCheckBox* ShowAllPortsBox() const { return fShowAllPorts; }
    const QList<TComPortConfig>& Ports() const { return fPorts; }

private:
    void ShowPort(int iIndex);
    void StorePort();

    QList<TComPortConfig> fPorts;
    bool fFilling = false;
    QTabBar* tcComPorts = nullptr;
    QWidget* fPortPanel = nullptr;
    QComboBox* fBaudRate = nullptr;
    QComboBox* fByteSize = nullptr;
    QComboBox* fParity = nullptr;
    QComboBox* fStopBits = nullptr;
    QLineEdit* fRxBuffer = nullptr;
    QLineEdit* fTxBuffer = nullptr;
    QCheckBox* fShowAllPorts = nullptr;
};
