#pragma once

// An SMTP server on 127.0.0.1 for the mail client's tests: it serves a given
// number of connections one after the other, answers like a plain ESMTP
// server (optionally offering AUTH mechanisms, falling silent or rejecting a
// recipient) and records what the client sends.

#include <QByteArray>
#include <QByteArrayList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>

enum class TServerSilence { Never, BeforeGreeting, AfterEHLO };

struct TServerBehaviour
{
    // Offered in the EHLO answer, as "PLAIN LOGIN"; empty offers no AUTH.
    QByteArray AuthMechanisms = {};
    TServerSilence Silence = TServerSilence::Never;
    QByteArray RejectedRecipient = {}; // answered with 550
    int Connections = 1;
};

// Read the records only after Join or Stop.
class TFakeSMTPServer
{
public:
    explicit TFakeSMTPServer(TServerBehaviour iBehaviour = {})
        : fBehaviour(std::move(iBehaviour))
    {
        fListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fListener < 0 || bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || listen(fListener, 1) != 0
            || getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(fStopPipe) != 0)
            throw std::runtime_error("fake SMTP server cannot listen");
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }

    ~TFakeSMTPServer()
    {
        Stop();
        close(fListener);
        close(fStopPipe[0]);
        close(fStopPipe[1]);
    }

    int Port() const { return fPort; }

    // Waits until the client has closed the last connection.
    void Join()
    {
        if (fThread.joinable())
            fThread.join();
    }

    void Stop()
    {
        if (!fThread.joinable())
            return;
        const char stop = 'x';
        (void)!write(fStopPipe[1], &stop, 1);
        fThread.join();
    }

    bool Connected() const { return fConnections > 0; }
    int Connections() const { return fConnections; }
    const QByteArrayList& Commands() const { return fCommands; }
    const QByteArray& Data() const { return fData; }

    QByteArrayList CommandsStartingWith(const QByteArray& iVerb) const
    {
        QByteArrayList found;
        for (const QByteArray& command : fCommands) {
            if (command.toUpper().startsWith(iVerb))
                found.append(command);
        }
        return found;
    }

private:
    // Waits for fd to become readable; false when stopped or past a deadline
    // that only guards against a test hanging for ever.
    bool WaitReadable(int iFd) const
    {
        pollfd fds[2] = {{iFd, POLLIN, 0}, {fStopPipe[0], POLLIN, 0}};
        return poll(fds, 2, 60000) > 0 && !(fds[1].revents & POLLIN);
    }

    void Serve()
    {
        for (int i = 0; i < fBehaviour.Connections; ++i) {
            if (!WaitReadable(fListener))
                return;
            const int client = accept(fListener, nullptr, nullptr);
            if (client < 0)
                return;
            ++fConnections;
            ServeConnection(client);
        }
    }

    void ServeConnection(int iClient)
    {
        if (fBehaviour.Silence != TServerSilence::BeforeGreeting)
            Send(iClient, "220 fake.test ESMTP\r\n");
        QByteArray pending;
        bool inData = false;
        int awaitingCredentials = 0;
        while (WaitReadable(iClient)) {
            char buffer[4096];
            const ssize_t received = recv(iClient, buffer, sizeof(buffer), 0);
            if (received <= 0)
                break;
            pending.append(buffer, received);
            qsizetype end;
            while ((end = pending.indexOf("\r\n")) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 2);
                if (fBehaviour.Silence == TServerSilence::BeforeGreeting)
                    continue;
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        Send(iClient, "250 2.0.0 queued\r\n");
                    } else {
                        fData += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
                    }
                    continue;
                }
                fCommands.append(line);
                if (awaitingCredentials > 0) {
                    // LOGIN asks for the password after the user name.
                    Send(iClient, --awaitingCredentials > 0 ? "334 UGFzc3dvcmQ6\r\n" : "235 2.7.0 accepted\r\n");
                    continue;
                }
                if (!Answer(iClient, line.toUpper(), inData, awaitingCredentials))
                    break;
            }
        }
        close(iClient);
    }

    // False when the session is over.
    bool Answer(int iClient, const QByteArray& iLine, bool& oInData, int& oAwaitingCredentials)
    {
        if (iLine.startsWith("EHLO")) {
            Send(iClient, QByteArray("250-fake.test\r\n")
                              + (fBehaviour.AuthMechanisms.isEmpty() ? QByteArray()
                                                                     : "250-AUTH " + fBehaviour.AuthMechanisms + "\r\n")
                              + "250 8BITMIME\r\n");
        } else if (iLine.startsWith("AUTH LOGIN")) {
            oAwaitingCredentials = 2;
            Send(iClient, "334 VXNlcm5hbWU6\r\n");
        } else if (iLine.startsWith("AUTH CRAM-MD5")) {
            oAwaitingCredentials = 1;
            Send(iClient, "334 " + QByteArray("<1.2@fake.test>").toBase64() + "\r\n");
        } else if (iLine.startsWith("AUTH")) {
            oAwaitingCredentials = 1;
            Send(iClient, "334 \r\n");
        } else if (iLine.startsWith("MAIL")) {
            if (fBehaviour.Silence != TServerSilence::AfterEHLO)
                Send(iClient, "250 2.1.0 ok\r\n");
        } else if (iLine.startsWith("RCPT")) {
            const bool rejected = !fBehaviour.RejectedRecipient.isEmpty()
                && iLine.contains(fBehaviour.RejectedRecipient.toUpper());
            Send(iClient, rejected ? "550 5.1.1 No such user here\r\n" : "250 2.1.5 ok\r\n");
        } else if (iLine.startsWith("DATA")) {
            oInData = true;
            Send(iClient, "354 go ahead\r\n");
        } else if (iLine.startsWith("QUIT")) {
            Send(iClient, "221 bye\r\n");
            return false;
        } else if (iLine.startsWith("RSET") || iLine.startsWith("NOOP")) {
            Send(iClient, "250 ok\r\n");
        } else {
            Send(iClient, "502 not implemented\r\n");
        }
        return true;
    }

    static void Send(int iClient, const QByteArray& iText)
    {
        (void)!send(iClient, iText.constData(), size_t(iText.size()), MSG_NOSIGNAL);
    }

    TServerBehaviour fBehaviour;
    int fListener = -1;
    int fStopPipe[2] = {-1, -1};
    int fPort = 0;
    std::thread fThread;
    std::atomic<int> fConnections = 0;
    QByteArrayList fCommands;
    QByteArray fData;
};
