#pragma once

// A fixture for serial remotes: a remote made through TRemoteTest, on
// "COM1" of a serial port manager whose COM1 is one end of a socat
// pseudo-terminal pair; the test writes the console's bytes to the other
// end and reads what the remote sends.

#include "Classes/Config/IniFileConfiguration.h"
#include "Remotes/RemoteTestSupport.h"
#include "Remotes/Serial/SerialPortManager.h"
#include "Support/PseudoTerminalPair.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

inline void PrintTo(const QByteArray& iBytes, std::ostream* oStream)
{
    *oStream << iBytes.toHex(' ').toStdString();
}

inline bool WaitFor(const std::function<bool()>& iCondition, int iTimeoutMs = 10000)
{
    const QDeadlineTimer deadline(iTimeoutMs);
    while (!iCondition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

template <class TRemoteClass>
class TSerialRemoteTest : public TRemoteTest
{
protected:
    TSerialRemoteTest()
    {
        fConfig = MakeRef<TIniFileConfiguration>(fConfigDir.path());
        fConfig->WriteString(QStringLiteral("serial"), QStringLiteral("COM1"), QStringLiteral("Device"), fCable.Device());
        fInstance.SetConfig(fConfig.Get());
        fManager = MakeInstanceObject<TSerialPortManager>(&fInstance);
        fInstance.SetSerialPortManager(fManager.Get());
        fRemote = Make<TRemoteClass>();
        fRemote->SetPort(QStringLiteral("COM1"));
    }
    ~TSerialRemoteTest() override
    {
        fRemote->SetActive(false);
        fRemote.Reset();
        fInstance.SetSerialPortManager(nullptr);
        fManager.Reset();
        fInstance.SetConfig(nullptr);
    }

    // The commands, once at least iCount came (10 s at most), and after a
    // short wait for any beyond them.
    QStringList CommandsAfter(qsizetype iCount)
    {
        WaitFor([&] { return Commands().size() >= iCount; });
        QThread::msleep(100);
        return Commands();
    }

    QTemporaryDir fConfigDir;
    TPseudoTerminalPair fCable{QStringLiteral("console")};
    TRef<TIniFileConfiguration> fConfig;
    TRef<TSerialPortManager> fManager;
    TRef<TRemoteClass> fRemote;
};
