#include "Foundation/SSLEmail.h"
#include "Foundation/CurlHandles.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// An encoded word may be 75 characters long; 45 bytes give 60 Base64
// characters, which leaves room for "=?UTF-8?B?" and "?=".
constexpr qsizetype cEncodedWordBytes = 45;
// Longer plain subjects are encoded too, so the header can be folded
// within the line limit of the mail format.
constexpr qsizetype cMaxPlainHeaderText = 900;
constexpr int cBase64LineLength = 76;


// The message as the upload source of the transfer.
struct TUploadSource
{
    QByteArray Data;
    qsizetype Position = 0;
};

size_t ReadUpload(char* oBuffer, size_t iSize, size_t iCount, void* iSource)
{
    auto* source = static_cast<TUploadSource*>(iSource);
    const size_t length = std::min(iSize * iCount, size_t(source->Data.size() - source->Position));
    std::memcpy(oBuffer, source->Data.constData() + source->Position, length);
    source->Position += qsizetype(length);
    return length;
}

// The server's answers as far as a send needs them.
struct TServerAnswers
{
    // libcurl's own text of a failure.
    QString ErrorText;
    // Goes into errors.
    QString LastAnswer;
    // Of the latest EHLO answer, in capitals.
    QByteArrayList AuthMechanisms;
};

// The mechanisms of an EHLO line "250-AUTH LOGIN PLAIN" (or the older
// "AUTH=LOGIN PLAIN"); none for any other line.
QByteArrayList AuthMechanismsOf(const QByteArray& iLine)
{
    if (iLine.size() < 4 || !iLine.startsWith("250"))
        return {};
    const QByteArray capability = iLine.mid(4).trimmed().toUpper();
    if (!capability.startsWith("AUTH") || capability.size() < 5 || (capability[4] != ' ' && capability[4] != '='))
        return {};
    return capability.mid(5).simplified().split(' ');
}

// The server's answers arrive as header lines. libcurl says QUIT even after
// a failure, so its "221" answer would hide the one that explains the
// failure. A "220" starts a session (the greeting, or TLS after STARTTLS),
// whose EHLO answer tells the mechanisms afresh.
size_t KeepAnswers(char* iLine, size_t iSize, size_t iCount, void* iAnswers)
{
    auto* answers = static_cast<TServerAnswers*>(iAnswers);
    const size_t length = iSize * iCount;
    const QByteArray line = QByteArray(iLine, qsizetype(length)).trimmed();
    if (line.startsWith("220"))
        answers->AuthMechanisms.clear();
    if (const QByteArrayList mechanisms = AuthMechanismsOf(line); !mechanisms.isEmpty())
        answers->AuthMechanisms = mechanisms;
    if (!line.isEmpty() && !line.startsWith("221"))
        answers->LastAnswer = QString::fromUtf8(line);
    return length;
}

// The mechanisms in their order of preference, as far as libcurl has them.
// libcurl itself would take PLAIN before LOGIN, so each send first allows
// all but PLAIN (libcurl ranks CRAM-MD5 above LOGIN, as we do) and only a
// server that offers neither gets a second connection with PLAIN. The
// first one fails before MAIL FROM, so no mail goes out twice.
const QByteArrayList cPreferredMechanisms = {"CRAM-MD5", "LOGIN"};
const QByteArray cLastMechanism = "PLAIN";

QByteArray LoginOptions(const QByteArrayList& iMechanisms)
{
    QByteArrayList options;
    for (const QByteArray& mechanism : iMechanisms)
        options.append("AUTH=" + mechanism);
    return options.join(';');
}

bool OffersAny(const QByteArrayList& iOffered, const QByteArrayList& iMechanisms)
{
    return std::any_of(iMechanisms.cbegin(), iMechanisms.cend(),
                       [&](const QByteArray& iMechanism) { return iOffered.contains(iMechanism); });
}

void EnsureCurlInitialised()
{
    static const CURLcode cInitResult = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (cInitResult != CURLE_OK)
        throw ESSLEmailError(QStringLiteral("The mail library cannot start: %1")
                                 .arg(QString::fromUtf8(curl_easy_strerror(cInitResult))));
}

// A value that goes into a header line or an SMTP command must stay on one
// line, or it could add headers or commands of its own.
void RequireSingleLine(const QString& iValue, const QString& iWhat)
{
    const bool hasControl = std::any_of(iValue.cbegin(), iValue.cend(),
                                        [](QChar iChar) { return iChar.unicode() < 0x20 && iChar != u'\t'; });
    if (hasControl)
        throw ESSLEmailError(QStringLiteral("The e-mail %1 must not contain line breaks or control characters").arg(iWhat));
}

QStringList SplitAddresses(const QString& iList)
{
    QStringList addresses;
    for (const QString& part : iList.split(u',')) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

bool IsPrintableAscii(const QString& iText)
{
    return std::all_of(iText.cbegin(), iText.cend(),
                       [](QChar iChar) { return iChar == u'\t' || (iChar.unicode() >= 0x20 && iChar.unicode() < 0x7F); });
}

// Whole UTF-8 characters only: each encoded word has to decode on its own.
QByteArray EncodeWords(const QString& iText)
{
    const QByteArray utf8 = iText.toUtf8();
    QByteArrayList words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + cEncodedWordBytes, utf8.size());
        while (end < utf8.size() && (quint8(utf8[end]) & 0xC0) == 0x80)
            --end;
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    return words.join("\r\n ");
}

QByteArray UnstructuredText(const QString& iText)
{
    if (IsPrintableAscii(iText) && iText.size() <= cMaxPlainHeaderText)
        return iText.toLatin1();
    return EncodeWords(iText);
}

QByteArray DisplayName(const QString& iName)
{
    if (!IsPrintableAscii(iName) || iName.size() > cMaxPlainHeaderText)
        return EncodeWords(iName);
    QByteArray quoted = iName.toLatin1();
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    return '"' + quoted + '"';
}

QByteArray AddressList(const QStringList& iAddresses)
{
    QByteArrayList encoded;
    for (const QString& address : iAddresses)
        encoded.append(address.toUtf8());
    return encoded.join(",\r\n ");
}

QString MessageIDDomain(const QString& iSenderEmail)
{
    const qsizetype at = iSenderEmail.indexOf(u'@');
    if (at < 0)
        return QStringLiteral("UNKNOWN");
    return iSenderEmail.mid(at + 1).section(u'@', 0, 0);
}

QByteArray NewMessageID(const QString& iSenderEmail)
{
    return "<" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toLower() + "@"
        + MessageIDDomain(iSenderEmail).toUtf8() + ">";
}

QByteArray PriorityHeaders(TMailPriority iPriority)
{
    switch (iPriority) {
    case mpHighest:
        return "X-Priority: 1\r\nImportance: high\r\n";
    case mpHigh:
        return "X-Priority: 2\r\nImportance: high\r\n";
    case mpNormal:
        return {};
    case mpLow:
        return "X-Priority: 4\r\nImportance: low\r\n";
    case mpLowest:
        return "X-Priority: 5\r\nImportance: low\r\n";
    }
    Q_ASSERT(false);
    return {};
}

QByteArray Base64Body(const QStringList& iLines)
{
    const QByteArray text = iLines.isEmpty() ? QByteArray() : (iLines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
    const QByteArray encoded = text.toBase64();
    QByteArray body;
    for (qsizetype i = 0; i < encoded.size(); i += cBase64LineLength)
        body += encoded.mid(i, cBase64LineLength) + "\r\n";
    return body;
}

QByteArray BuildMessage(const TSSLEmail& iMail, const QStringList& iTo, const QStringList& iCc)
{
    QByteArray message;
    const QByteArray sender = iMail.edSenderEmail.toUtf8();
    message += "From: " + (iMail.edSenderName.isEmpty() ? sender : DisplayName(iMail.edSenderName) + " <" + sender + ">")
        + "\r\n";
    message += "Reply-To: " + sender + "\r\n";
    if (!iTo.isEmpty())
        message += "To: " + AddressList(iTo) + "\r\n";
    if (!iCc.isEmpty())
        message += "Cc: " + AddressList(iCc) + "\r\n";
    message += "Subject: " + UnstructuredText(iMail.edSubject) + "\r\n";
    message += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    message += "Message-ID: " + NewMessageID(iMail.edSenderEmail) + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n";
    message += PriorityHeaders(iMail.edPriority);
    message += "\r\n";
    message += Base64Body(iMail.edBody);
    return message;
}

QByteArray EnvelopeAddress(const QString& iAddress)
{
    return "<" + iAddress.toUtf8() + ">";
}

TCurlList BuildRecipientList(const QStringList& iRecipients)
{
    TCurlList list;
    for (const QString& recipient : iRecipients) {
        curl_slist* head = curl_slist_append(list.get(), EnvelopeAddress(recipient).constData());
        if (!head)
            throw ESSLEmailError(QStringLiteral("Out of memory while preparing the e-mail"));
        // The head only changes when the list was empty.
        if (!list)
            list.reset(head);
    }
    return list;
}

TCurlUrl BuildUrl(const TSSLEmail& iMail)
{
    TCurlUrl url(curl_url());
    if (!url)
        throw ESSLEmailError(QStringLiteral("Out of memory while preparing the e-mail"));
    QString host = iMail.edSMTPServer.trimmed();
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    const bool implicitTLS = iMail.edSSLConnection && !iMail.edRequireTLS;
    const QByteArray port = QByteArray::number(iMail.edSMTPPort);
    if (curl_url_set(url.get(), CURLUPART_SCHEME, implicitTLS ? "smtps" : "smtp", 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_HOST, host.toUtf8().constData(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_PORT, port.constData(), 0) != CURLUE_OK)
        throw ESSLEmailError(QStringLiteral("The SMTP server name \"%1\" is not valid").arg(iMail.edSMTPServer));
    return url;
}

// Mail to a relay on this machine never crosses a network.
bool IsLoopbackHost(const QString& iHost)
{
    const QString host = iHost.trimmed().toLower();
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("127."))
        || host == QLatin1String("::1") || host == QLatin1String("[::1]");
}

void CheckSettings(const TSSLEmail& iMail, const QStringList& iRecipients)
{
    if (iMail.edSMTPServer.trimmed().isEmpty())
        throw ESSLEmailError(QStringLiteral("No SMTP server is set"));
    if (iMail.edSMTPPort < 1 || iMail.edSMTPPort > 65535)
        throw ESSLEmailError(QStringLiteral("The SMTP port %1 is not valid (1 to 65535)").arg(iMail.edSMTPPort));
    RequireSingleLine(iMail.edSubject, QStringLiteral("subject"));
    RequireSingleLine(iMail.edSenderName, QStringLiteral("sender name"));
    RequireSingleLine(iMail.edSenderEmail, QStringLiteral("sender address"));
    RequireSingleLine(iMail.edToEmail, QStringLiteral("recipient list (To)"));
    RequireSingleLine(iMail.edCCEmail, QStringLiteral("recipient list (Cc)"));
    RequireSingleLine(iMail.edBCCEmail, QStringLiteral("recipient list (Bcc)"));
    if (iRecipients.isEmpty())
        throw ESSLEmailError(QStringLiteral("The e-mail has no recipient"));
    const bool hasCredentials = !iMail.edUserName.isEmpty() || !iMail.edPassword.isEmpty();
    if (hasCredentials && !iMail.edSSLConnection && !IsLoopbackHost(iMail.edSMTPServer))
        throw ESSLEmailError(QStringLiteral("The SMTP user name and password are sent only over an encrypted "
                                            "connection: choose STARTTLS or SSL for %1")
                                 .arg(iMail.edSMTPServer));
}

template <class V>
void SetOption(CURL* iHandle, CURLoption iOption, V iValue)
{
    if (const CURLcode result = curl_easy_setopt(iHandle, iOption, iValue); result != CURLE_OK)
        throw ESSLEmailError(QStringLiteral("The mail library rejected a setting: %1")
                                 .arg(QString::fromUtf8(curl_easy_strerror(result))));
}

// One connection; empty login options send no credentials.
CURLcode Transfer(const TSSLEmail& iMail, const QStringList& iTo, const QStringList& iCc,
                  const QStringList& iRecipients, const QByteArray& iLoginOptions, TServerAnswers& oAnswers)
{
    oAnswers = {};
    // Everything the transfer points to outlives the handle: its cleanup
    // still says QUIT and may write answers and errors.
    TUploadSource upload{BuildMessage(iMail, iTo, iCc)};
    const TCurlUrl url = BuildUrl(iMail);
    const TCurlList envelopeRecipients = BuildRecipientList(iRecipients);
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray mailFrom = EnvelopeAddress(iMail.edSenderEmail);
    const QByteArray userName = iMail.edUserName.toUtf8();
    const QByteArray password = iMail.edPassword.toUtf8();
    const long responseTimeoutSeconds = std::max(1L, long((iMail.edResponseTimeoutMs + 999) / 1000));
    CURLcode result = CURLE_OK;
    {
        const TCurlEasy handle(curl_easy_init());
        if (!handle)
            throw ESSLEmailError(QStringLiteral("The mail library cannot start a transfer"));
        CURL* curl = handle.get();

        SetOption(curl, CURLOPT_ERRORBUFFER, errorText);
        // Timeouts must not raise signals in a process with many threads.
        SetOption(curl, CURLOPT_NOSIGNAL, 1L);
        SetOption(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        SetOption(curl, CURLOPT_CURLU, url.get());
        SetOption(curl, CURLOPT_CONNECTTIMEOUT_MS, long(iMail.edConnectTimeoutMs));
        SetOption(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseTimeoutSeconds);
        // A server that stops taking the message fails the send as well.
        SetOption(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        SetOption(curl, CURLOPT_LOW_SPEED_TIME, responseTimeoutSeconds);
        if (iMail.edSSLConnection) {
            SetOption(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            SetOption(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
            SetOption(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            SetOption(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            SetTrustedAuthorities(curl);
        }
        if (!iLoginOptions.isEmpty()) {
            SetOption(curl, CURLOPT_USERNAME, userName.constData());
            SetOption(curl, CURLOPT_PASSWORD, password.constData());
            SetOption(curl, CURLOPT_LOGIN_OPTIONS, iLoginOptions.constData());
        }
        SetOption(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
        SetOption(curl, CURLOPT_MAIL_RCPT, envelopeRecipients.get());
        SetOption(curl, CURLOPT_HEADERFUNCTION, KeepAnswers);
        SetOption(curl, CURLOPT_HEADERDATA, &oAnswers);
        SetOption(curl, CURLOPT_UPLOAD, 1L);
        SetOption(curl, CURLOPT_READFUNCTION, ReadUpload);
        SetOption(curl, CURLOPT_READDATA, &upload);
        SetOption(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.Data.size()));

        result = curl_easy_perform(curl);
    }
    oAnswers.ErrorText = QString::fromUtf8(errorText);
    return result;
}

} // namespace

TSSLEmail::TSSLEmail(const QString& ASMTPServer, int ASMTPPort, const QString& AUserName, const QString& APassword)
    : edSMTPServer(ASMTPServer)
    , edSMTPPort(ASMTPPort)
    , edUserName(AUserName)
    , edPassword(APassword)
{
}

void TSSLEmail::SendEmail() const
{
    const QStringList to = SplitAddresses(edToEmail);
    const QStringList cc = SplitAddresses(edCCEmail);
    const QStringList recipients = to + cc + SplitAddresses(edBCCEmail);
    CheckSettings(*this, recipients);
    EnsureCurlInitialised();

    const bool authenticate = !edUserName.isEmpty() || !edPassword.isEmpty();
    TServerAnswers answers;
    CURLcode result = Transfer(*this, to, cc, recipients, authenticate ? LoginOptions(cPreferredMechanisms) : QByteArray(),
                               answers);
    if (result == CURLE_LOGIN_DENIED && !OffersAny(answers.AuthMechanisms, cPreferredMechanisms)
        && answers.AuthMechanisms.contains(cLastMechanism))
        result = Transfer(*this, to, cc, recipients, LoginOptions({cLastMechanism}), answers);
    if (result == CURLE_OK)
        return;
    QString message = QStringLiteral("Sending the e-mail through %1:%2 failed: %3")
                          .arg(edSMTPServer)
                          .arg(edSMTPPort)
                          .arg(answers.ErrorText.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result))
                                                           : answers.ErrorText);
    if (!answers.LastAnswer.isEmpty())
        message += QStringLiteral(" (last server answer: %1)").arg(answers.LastAnswer);
    throw ESSLEmailError(message);
}

