/*
 * Runs the openssl program to make short-lived key and certificate files, and points the process's
 * environment at a file to trust. A test makes one of the two certificate objects, checks Valid(),
 * and gives CertificateFile() and KeyFile() to its server. It then passes the file to trust to
 * TTrustedCertificate: the certificate itself when it is self-signed, AuthorityFile() when an
 * authority signed it. The files lie in the certificate object's temporary folder and go with it,
 * so that object must outlive their users.
 */
#pragma once

// A self-signed certificate for 127.0.0.1 made by openssl in a temporary
// folder, or one signed by a test authority, and trust in it for the
// process's TLS clients (OpenSSL's and libcurl's, through SSL_CERT_FILE)
// while a TTrustedCertificate lives.

#include "Support/ExternalProcess.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class TTestCertificate
{
public:
    TTestCertificate()
    {
        // Without a folder fValid stays false and both paths stay empty, so callers check Valid()
        // before they use a path.
        if (!fDir.isValid())
            return;
        fCert = fDir.filePath(QStringLiteral("cert.pem"));
        fKey = fDir.filePath(QStringLiteral("key.pem"));
        // The address is given as a subjectAltName too, because clients that check an IP address
        // look for it there and need not accept the CN. -nodes leaves the key unencrypted, so
        // nothing asks for a passphrase.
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

// A certificate authority made by openssl for one test, and a certificate
// for 127.0.0.1 that it signed (key without a passphrase).
class TTestCertificateAuthority
{
public:
    TTestCertificateAuthority()
    {
        if (!fDir.isValid())
            return;
        fCA = fDir.filePath(QStringLiteral("ca.pem"));
        fCert = fDir.filePath(QStringLiteral("server.pem"));
        fKey = fDir.filePath(QStringLiteral("server.key"));
        const QString caKey = fDir.filePath(QStringLiteral("ca.key"));
        const QString request = fDir.filePath(QStringLiteral("server.csr"));
        const QString extensions = fDir.filePath(QStringLiteral("server.ext"));
        {
            // The inner scope closes the file, and so flushes it, before openssl reads it as
            // -extfile below.
            QFile file(extensions);
            if (!file.open(QIODevice::WriteOnly))
                return;
            file.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        }
        const auto openssl = [](const QStringList& iArguments) {
            return RunExternal(QStringLiteral("openssl"), iArguments, {}, 60000).ExitCode == 0;
        };
        // The steps depend on each other: the authority's key and certificate, then the server's
        // key and request, then the signature that uses both. The && chain stops at the first
        // failure and leaves fValid false.
        fValid = openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                          QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), caKey,
                          QStringLiteral("-out"), fCA, QStringLiteral("-days"), QStringLiteral("1"),
                          QStringLiteral("-subj"), QStringLiteral("/CN=Kestrova Test CA")}) &&
                 openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                          QStringLiteral("-nodes"), QStringLiteral("-keyout"), fKey, QStringLiteral("-out"), request,
                          QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
                 openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                          QStringLiteral("-CA"), fCA, QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"),
                          QStringLiteral("-out"), fCert, QStringLiteral("-days"), QStringLiteral("1"),
                          QStringLiteral("-extfile"), extensions});
    }

    bool Valid() const { return fValid; }
    QString AuthorityFile() const { return fCA; }
    QString CertificateFile() const { return fCert; }
    QString KeyFile() const { return fKey; }

private:
    QTemporaryDir fDir;
    QString fCA;
    QString fCert;
    QString fKey;
    bool fValid = false;
};

class TTrustedCertificate
{
public:
    // The old value is read before it is replaced. Nested objects must end in reverse order, as
    // scopes do, for the first value to come back.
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
    // Tells a variable that was unset from one that was set but empty; qgetenv gives an empty
    // array for both.
    bool fHadOld;
};
