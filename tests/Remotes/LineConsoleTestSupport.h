#pragma once

// A fixture for the remotes of the consoles' text protocols: the remote
// fixture with a real remote controller (script lookups find the remotes in
// its list, and remotes that run commands through it announce them), and
// waits with deadlines for the commands, messages and log entries that the
// remote hands on.

#include "Classes/Messaging/KestrovaMessages.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeConsole.h"

#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

class TLineConsoleTest : public TRemoteTest
{
protected:
    TLineConsoleTest()
    {
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        fController->AddObserver(fRecorder->Handle());
    }
    ~TLineConsoleTest() override
    {
        for (const TRef<IRemote>& remote : fStarted)
            remote->SetActive(false);
        fStarted.clear();
        fController->Clear();
        fInstance.SetRemoteController(nullptr);
    }

    // Made, listed in the controller, pointed at the console and turned on.
    template <class T>
    TRef<T> Start(TFakeConsole& iConsole, const std::function<void(T&)>& iSetUp = {})
    {
        EXPECT_TRUE(iConsole.Available()) << iConsole.Error().toStdString();
        TRef<T> remote = Make<T>();
        if (iSetUp)
            iSetUp(*remote);
        remote->SetHost(QStringLiteral("127.0.0.1"));
        remote->SetPort(iConsole.Port());
        fController->Add(static_cast<IRemote*>(remote.Get()));
        remote->SetActive(true);
        fStarted.append(TRef<IRemote>(static_cast<IRemote*>(remote.Get())));
        EXPECT_TRUE(iConsole.WaitFor(QStringLiteral("connected")));
        return remote;
    }

    template <class F>
    static bool WaitUntil(F iDone, int iTimeoutMs = 10000)
    {
        const QDeadlineTimer deadline(iTimeoutMs);
        while (!iDone()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    // The texts of one message type, in order: the remote's posted
    // commands (MSG_REMOTE_COMMAND) or the controller's announced ones
    // (MSG_EXECUTE).
    QStringList Texts(TMessageType iType) const
    {
        QStringList result;
        for (const TMessageRec& message : fRecorder->MessagesOf(iType))
            result.append(message.Data.value(0).toString());
        return result;
    }
    // Marks where the next wait starts.
    void Mark() { fMark = Texts(fCommandType).size(); }
    // Waits for iCount commands after the mark, then lets late ones come.
    QStringList WaitForCommands(qsizetype iCount, int iSettleMs = 200)
    {
        WaitUntil([&] { return Texts(fCommandType).size() >= fMark + iCount; });
        QThread::msleep(iSettleMs);
        return Texts(fCommandType).mid(fMark);
    }
    bool WaitForLog(const QString& iText)
    {
        return WaitUntil([&] { return LogTexts().contains(iText); });
    }

    TRef<TRemoteController> fController;
    QList<TRef<IRemote>> fStarted;
    TMessageType fCommandType = MSG_REMOTE_COMMAND;
    qsizetype fMark = 0;
};
