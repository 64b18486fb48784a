#pragma once

// A self-signed certificate for 127.0.0.1 made by openssl in a temporary
// folder, and trust in it for the process's TLS clients (OpenSSL's and
// libcurl's, through SSL_CERT_FILE) while a TTrustedCertificate lives.

#include "Support/ExternalProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TTestCertificate
{
public:
    TTestCertificate()
    {
        if (!fDir.isValid())
            return;
        fCert = fDir.filePath(QStringLiteral("cert.pem"));
        fKey = fDir.filePath(QStringLiteral("key.pem"));
        fValid = RunExternal(QStringLiteral("openssl"),
                             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), fKey,
                              QStringLiteral("-out"), fCert, QStringLiteral("-days"), QStringLiteral("1"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                              QStringLiteral("subjectAltName=IP:127.0.0.1")})
                     .ExitCode == 0;
    }

    bool Valid() const { return fValid; }
    QString CertificateFile() const { return fCert; }
    QString KeyFile() const { return fKey; }

private:
    QTemporaryDir fDir;
    QString fCert;
    QString fKey;
    bool fValid = false;
};

class TTrustedCertificate
{
public:
    explicit TTrustedCertificate(const QString& iFile)
        : fOld(qgetenv("SSL_CERT_FILE")), fHadOld(qEnvironmentVariableIsSet("SSL_CERT_FILE"))
    {
        qputenv("SSL_CERT_FILE", iFile.toLocal8Bit());
    }
    ~TTrustedCertificate()
    {
        if (fHadOld)
            qputenv("SSL_CERT_FILE", fOld);
        else
            qunsetenv("SSL_CERT_FILE");
    }
    TTrustedCertificate(const TTrustedCertificate&) = delete;
    TTrustedCertificate& operator=(const TTrustedCertificate&) = delete;

private:
    QByteArray fOld;
    bool fHadOld;
};
