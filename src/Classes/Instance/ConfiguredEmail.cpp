/*
 * Builds one mail from the stored SMTP settings and sends it. The settings are read anew on each
 * call, so a changed configuration counts from the next mail on. An empty sender address is
 * replaced by DefaultSenderAddress, an empty recipient by the stored one.
 */
#include "Classes/Instance/ConfiguredEmail.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/SSLEmail.h"
#include "Foundation/StringList.h"

#include <QStringList>

namespace {

const QLatin1String cCategory("Kestrova");
const QLatin1String cSection("SMTP");
constexpr int cDefaultPort = 25;
constexpr qsizetype cEncryptionPrefixLength = 3; // "enc"

QString ReadSetting(IConfiguration* iConfiguration, const char* iKey)
{
    return iConfiguration->ReadString(cCategory, cSection, QLatin1String(iKey), QString());
}

TSMTPEncryption EncryptionOfKey(const QString& iKey)
{
    if (iKey.isEmpty())
        return encNone;
    const TEnumTypeInfo& type = EnumTypeInfo<TSMTPEncryption>();
    QStringList keys;
    // Compares the key with each enumerator's name without its prefix: "SSL" matches encSSL, while
    // "ssl" matches nothing, as case counts. The keys passed on the way are collected, so the list
    // in the error text is complete once the loop has ended.
    for (int ordinal = 0; ordinal < type.Count(); ++ordinal) {
        const QString key = type.NameOf(ordinal).mid(cEncryptionPrefixLength);
        if (key == iKey)
            return TSMTPEncryption(ordinal);
        keys.append(key);
    }
    throw EMessage(QStringLiteral("The SMTP encryption \"%1\" is unknown; set \"Encryption\" in section \"SMTP\" "
                                  "to one of %2")
                       .arg(iKey, keys.join(QLatin1String(", "))));
}

QStringList LinesOf(const QString& iText)
{
    TStringList lines;
    lines.SetText(iText);
    QStringList result;
    result.reserve(lines.GetCount());
    for (int i = 0; i < lines.GetCount(); ++i)
        result.append(lines.Get(i));
    return result;
}

} // namespace

void SendConfiguredEmail(IConfiguration* iConfiguration, const QString& iRecipient, const QString& iSubject,
                         const QString& iBody)
{
    // Comes first so that an unknown key raises before the password is read or a connection is
    // made.
    const TSMTPEncryption encryption = EncryptionOfKey(ReadSetting(iConfiguration, "Encryption"));
    TSSLEmail mail(ReadSetting(iConfiguration, "Host"),
                   iConfiguration->ReadInteger(cCategory, cSection, QStringLiteral("Port"), cDefaultPort),
                   ReadSetting(iConfiguration, "User"),
                   iConfiguration->ReadPassword(cCategory, cSection, QStringLiteral("Password"), QString()));
    // The two flags together select the mode: encSTARTTLS sets both, encSSL only edSSLConnection,
    // encNone neither.
    mail.edSSLConnection = encryption != encNone;
    mail.edRequireTLS = encryption == encSTARTTLS;
    mail.edSenderEmail = ReadSetting(iConfiguration, "SenderAddress");
    if (mail.edSenderEmail.isEmpty())
        mail.edSenderEmail = DefaultSenderAddress();
    mail.edToEmail = iRecipient.isEmpty() ? ReadSetting(iConfiguration, "DefaultRecipient") : iRecipient;
    mail.edSubject = iSubject;
    mail.edBody = LinesOf(iBody);
    mail.SendEmail();
}

QString DefaultSenderAddress()
{
    const QString computer = GetLocalComputerName();
    return QStringLiteral("Kestrova@") + (computer.isEmpty() ? QStringLiteral("localhost") : computer);
}
