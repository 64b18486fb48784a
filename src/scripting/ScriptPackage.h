#pragma once

// The protected script package (.kvsx): the script text as the content of a
// CMS (PKCS #7) enveloped message for the program's package certificate.
//
// This is obfuscation, not protection: the private key that opens packages
// ships with every installation (the default below, which the setting
// "Kestrova" / "Options" / "ScriptPackageKeyFile" can replace), so anyone
// with the program can read a package. It only keeps a script from being read or
// edited by accident. Make a package with
//   openssl cms -encrypt -binary -aes256 -in script.kvs -outform DER -out script.kvsx package.crt
// where package.crt is ScriptPackageCertificate().

#include <QByteArray>
#include <QString>

// The largest package and script text that are opened.
constexpr qint64 cMaxScriptPackageSize = 16 * 1024 * 1024;

// The script text in a package (DER, PEM or S/MIME form); the content
// bytes are Windows-1252. Raises EMessage when it cannot be opened.
QString OpenScriptPackage(const QByteArray& iPackage);
// The key material (PEM certificate and private key) packages are opened
// with; the built-in pair unless the setting replaced it.
QByteArray ScriptPackageKeyMaterial();
void SetScriptPackageKeyMaterial(const QByteArray& iPem);
// The certificate part of the key material (PEM), for making packages.
QByteArray ScriptPackageCertificate();
