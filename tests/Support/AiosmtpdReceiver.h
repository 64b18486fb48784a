#pragma once

// A mail receiver on 127.0.0.1 built on aiosmtpd (Debian's
// python3-aiosmtpd): it accepts every message and records it, one JSON line
// per message on its standard output (envelope sender and recipients, the
// message in Base64, whether the session ran over TLS). Given a
// certificate and its key it offers STARTTLS and requires it before mail.
// Available() is false, with the reason in Error(), when it does not start.

#include "Support/PythonTestServer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct TReceivedMail
{
    QString Sender;
    QStringList Recipients;
    // The whole message as sent (headers and body).
    QByteArray Content;
    bool OverTLS = false;

    // The value of the first header iName (unfolded).
    QByteArray Header(const QByteArray& iName) const
    {
        const qsizetype end = Content.indexOf("\r\n\r\n");
        QByteArray head = Content.left(end);
        head.replace("\r\n ", " ").replace("\r\n\t", " ");
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == iName.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    // The body with a Base64 or plain transfer encoding undone.
    QByteArray Body() const
    {
        const QByteArray body = Content.mid(Content.indexOf("\r\n\r\n") + 4);
        if (Header("Content-Transfer-Encoding").toLower() == "base64")
            return QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""));
        return body;
    }
};

class TAiosmtpdReceiver : public TPythonTestServer
{
public:
    explicit TAiosmtpdReceiver(const QString& iCertificate = {}, const QString& iKey = {})
    {
        static const char* cScript = R"(
import asyncio, base64, json, os, ssl, sys, threading, time
from aiosmtpd.smtp import SMTP

parent = os.getppid()
def watch_parent():
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)
threading.Thread(target=watch_parent, daemon=True).start()

class Handler:
    async def handle_DATA(self, server, session, envelope):
        entry = {"from": envelope.mail_from, "to": list(envelope.rcpt_tos),
                 "content": base64.b64encode(envelope.original_content or envelope.content).decode("ascii"),
                 "tls": session.ssl is not None}
        sys.stdout.write(json.dumps(entry) + "\n")
        sys.stdout.flush()
        return "250 OK"

context = None
if len(sys.argv) > 2:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])

async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(Handler(), tls_context=context, require_starttls=context is not None,
                     hostname="kestrova.test"),
        "127.0.0.1", 0)
    print("port %d" % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
)";
        QStringList arguments;
        if (!iCertificate.isEmpty())
            arguments << iCertificate << iKey;
        QByteArray line;
        if (!Start(cScript, arguments, line) && Error().isEmpty())
            Fail(QStringLiteral("aiosmtpd did not start: %1 %2")
                     .arg(QString::fromUtf8(line), QString::fromUtf8(ReadStandardError())));
    }

    // Every mail so far once at least iCount arrived, or what arrived within iTimeoutMs.
    QList<TReceivedMail> WaitForMails(int iCount, int iTimeoutMs = 15000)
    {
        ReadRecordsUntil([&] { return fMails.size() >= iCount; }, iTimeoutMs);
        return fMails;
    }

    // Waits iMs and returns what arrived: for tests that expect no more.
    QList<TReceivedMail> MailsAfter(int iMs)
    {
        ReadRecordsAfter(iMs);
        return fMails;
    }

private:
    void OnRecord(const QJsonObject& iEntry) override
    {
        TReceivedMail mail;
        mail.Sender = iEntry.value(QStringLiteral("from")).toString();
        for (const auto recipient : iEntry.value(QStringLiteral("to")).toArray())
            mail.Recipients.append(recipient.toString());
        mail.Content = QByteArray::fromBase64(iEntry.value(QStringLiteral("content")).toString().toLatin1());
        mail.OverTLS = iEntry.value(QStringLiteral("tls")).toBool();
        fMails.append(mail);
    }

    QList<TReceivedMail> fMails;
};
