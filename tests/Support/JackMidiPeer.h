#pragma once

// A JACK server on the dummy driver, under a server name of its own (the
// process's JACK_DEFAULT_SERVER is set to it, so the program under test
// finds it), and a Python program (python3-rtmidi on its JACK API) with a
// MIDI output port "<client>:out" that sends the messages the test hands
// it. Both stop when the peer goes.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QThread>

#include <jack/jack.h>

#include <initializer_list>

class TJackMidiPeer
{
public:
    explicit TJackMidiPeer(const QString& iClient = QStringLiteral("Rode"))
    {
        const QString server = QStringLiteral("kestrova-%1-%2").arg(QCoreApplication::applicationPid()).arg(++Counter());
        qputenv("JACK_DEFAULT_SERVER", server.toLocal8Bit());
        qputenv("JACK_NO_AUDIO_RESERVATION", "1");
        fJack.setProcessChannelMode(QProcess::MergedChannels);
        fJack.start(QStringLiteral("jackd"), {QStringLiteral("-n"), server, QStringLiteral("-d"), QStringLiteral("dummy"),
                                              QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"),
                                              QStringLiteral("128")});
        if (!fJack.waitForStarted(5000) || !WaitForServer())
            return;
        // Debian's interpreter: python3-rtmidi is installed for it.
        fPython.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-u"), QStringLiteral("-c"),
                       QStringLiteral("import rtmidi, sys\n"
                                      "out = rtmidi.MidiOut(rtapi=rtmidi.API_UNIX_JACK, name=sys.argv[1])\n"
                                      "out.open_virtual_port('out')\n"
                                      "print('ready', flush=True)\n"
                                      "for line in sys.stdin:\n"
                                      "    out.send_message(list(bytes.fromhex(line.strip())))\n"
                                      "    print('sent', flush=True)\n"),
                       iClient});
        fReady = fPython.waitForStarted(5000) && ReadLine() == "ready";
    }
    ~TJackMidiPeer()
    {
        fPython.closeWriteChannel();
        Stop(fPython);
        Stop(fJack);
    }
    TJackMidiPeer(const TJackMidiPeer&) = delete;
    TJackMidiPeer& operator=(const TJackMidiPeer&) = delete;

    bool IsReady() const { return fReady; }
    QString Log() { return QString::fromLocal8Bit(fJack.readAll() + fPython.readAllStandardError()); }

    // Sends one message and waits until the program has handed it to JACK.
    bool Send(std::initializer_list<int> iBytes)
    {
        QByteArray line;
        for (const int value : iBytes)
            line += QByteArray::number(value & 0xFF, 16).rightJustified(2, '0');
        fPython.write(line + '\n');
        return ReadLine() == "sent";
    }

private:
    static int& Counter()
    {
        static int counter = 0;
        return counter;
    }

    static bool WaitForServer()
    {
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            jack_status_t status{};
            if (jack_client_t* client = jack_client_open("kestrova-test-probe", JackNoStartServer, &status)) {
                jack_client_close(client);
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    QByteArray ReadLine()
    {
        const QDeadlineTimer deadline(10000);
        while (!fPython.canReadLine()) {
            if (deadline.hasExpired() || !fPython.waitForReadyRead(int(deadline.remainingTime())))
                return {};
        }
        return fPython.readLine().trimmed();
    }

    static void Stop(QProcess& ioProcess)
    {
        if (ioProcess.state() == QProcess::NotRunning)
            return;
        ioProcess.terminate();
        if (!ioProcess.waitForFinished(5000)) {
            ioProcess.kill();
            ioProcess.waitForFinished();
        }
    }

    QProcess fJack;
    QProcess fPython;
    bool fReady = false;
};
