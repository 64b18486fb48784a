#pragma once

// Sends one plain-text UTF-8 e-mail through an SMTP server, optionally over
// TLS and with authentication. Set the public settings, call SendEmail; each
// call builds a fresh connection and message, nothing survives between sends.
// One object per message and thread.
//
// TLS: edSSLConnection with edRequireTLS connects in plain and requires the
// STARTTLS upgrade; edSSLConnection alone starts TLS with the connection.
// The server's certificate is always verified against the system's trusted
// authorities (or the file SSL_CERT_FILE names) and the server name, TLS 1.2
// at least.
//
// A user name or password authenticates with the first of CRAM-MD5, LOGIN
// and PLAIN that the server offers; with neither, no AUTH is sent.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Exceptions.h"

#include <QString>
#include <QStringList>

// Bad settings, and any connection, TLS, authentication or SMTP failure; the
// message carries the network layer's text and the server's last answer.
KV_DECLARE_EXCEPTION(ESSLEmailError, Exception)

KV_ENUM(TMailPriority, quint8, mpHighest, mpHigh, mpNormal, mpLow, mpLowest)

class TSSLEmail
{
public:
    TSSLEmail() = default;
    TSSLEmail(const QString& ASMTPServer, int ASMTPPort, const QString& AUserName, const QString& APassword);

    // Builds the message, connects, sends and disconnects; returns once the
    // server accepted the message, raises ESSLEmailError otherwise. Subject,
    // names and addresses containing CR or LF are rejected before connecting.
    void SendEmail() const;

    QString edSMTPServer;
    int edSMTPPort = 0;
    QString edUserName;
    QString edPassword; // never logged nor put into an error message
    bool edSSLConnection = true;
    bool edRequireTLS = false;
    TMailPriority edPriority = mpNormal;
    QString edSenderEmail;
    QString edSenderName;
    // Address lists, comma-separated. Bcc goes to the envelope only.
    QString edToEmail;
    QString edCCEmail;
    QString edBCCEmail;
    QString edSubject;
    QStringList edBody;

    // Limit for the TCP connect and the greeting/EHLO/TLS set-up.
    int edConnectTimeoutMs = 30000;
    // Limit for any single server answer once connected (whole seconds are
    // used, at least one), so a server that stops answering fails the send.
    int edResponseTimeoutMs = 60000;
};
