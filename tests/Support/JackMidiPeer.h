#pragma once

// A JACK server on the dummy driver (TPrivateJackServer: private name,
// taking turns with the other tests' servers) and a Python program
// (python3-rtmidi on its JACK API) with a MIDI output port "<client>:out"
// that sends the messages the test hands it. Both stop when the peer goes.

#include "modules/BassAudio/SoundServerSupport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

#include <initializer_list>

class TJackMidiPeer
{
public:
    explicit TJackMidiPeer(const QString& iClient = QStringLiteral("Rode"))
    {
        if (!fJack.Start(2, 2, 128, fError))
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
        if (!fPython.waitForFinished(5000))
            Stop(fPython);
        fJack.Shutdown();
    }
    TJackMidiPeer(const TJackMidiPeer&) = delete;
    TJackMidiPeer& operator=(const TJackMidiPeer&) = delete;

    bool IsReady() const { return fReady; }
    QString Log() { return fError + QString::fromLocal8Bit(fPython.readAllStandardError()); }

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

    TPrivateJackServer fJack;
    QString fError;
    QProcess fPython;
    bool fReady = false;
};
