/*
 * Runs HTTP and FTP transfers on curl easy handles, with a new handle for each request. The HTTP
 * methods end in DoRequest, which sets the options, gives curl the callbacks of TTransfer and
 * turns the outcome into an exception or a filled fResponse; those that return text go through
 * RequestText. Callbacks store exceptions in Failure, and they are rethrown once curl has
 * returned. The Async calls copy their arguments and run on THTTPTaskPool with a client object of
 * their own. Request settings, body stream and response are members, so one object serves one
 * request at a time.
 */
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Foundation/CurlHandles.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/FileAccess/HTTPServerAuthorization.h"
#include "Classes/FileAccess/HTTPTaskPool.h"
#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "logging/SystemLogIntf.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

namespace {

QString Translate(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The function-local static makes curl_global_init run once, with concurrent first callers waiting
// for it. The result is kept, so after a failure each later call throws the same error without a
// retry.
void EnsureCurlInitialized()
{
    static const CURLcode cResult = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (cResult != CURLE_OK)
        throw EIdTransferError(QStringLiteral("Cannot initialise the network library: %1")
                                   .arg(QString::fromUtf8(curl_easy_strerror(cResult))));
}

TCurlEasy NewHandle()
{
    EnsureCurlInitialized();
    TCurlEasy handle(curl_easy_init());
    if (!handle)
        throw EIdTransferError(QStringLiteral("Cannot create a network transfer"));
    return handle;
}

// curl_easy_setopt is variadic, so the compiler does not convert iValue to the type curl reads.
// Callers must pass the exact type: long for number and switch options, curl_off_t for the _LARGE
// ones. A refused option throws, so no request runs without, say, its certificate check.
template <class T>
void SetOption(CURL* iHandle, CURLoption iOption, T iValue)
{
    if (const CURLcode result = curl_easy_setopt(iHandle, iOption, iValue); result != CURLE_OK)
        throw EIdTransferError(QStringLiteral("Network option %1 refused: %2")
                                   .arg(int(iOption))
                                   .arg(QString::fromUtf8(curl_easy_strerror(result))));
}

QString UserAgentText()
{
    // Read once per process.
    static const QString cUserAgent = [] {
        qint32 major = 0, minor = 0, release = 0, build = 0;
        if (GetExeFileVersion(major, minor, release, build))
            return QStringLiteral("Mozilla/5.0 (compatible; %1/%2.%3.%4.%5)")
                .arg(QStringLiteral("Kestrova"))
                .arg(major)
                .arg(minor)
                .arg(release)
                .arg(build);
        return QStringLiteral("Mozilla/5.0 (compatible; %1)").arg(QStringLiteral("Kestrova"));
    }();
    return cUserAgent;
}

// iDefault is used when there is no instance or no configuration. The background calls rely on
// this: they pass a null instance and a timeout read beforehand.
qint32 ConfiguredReadTimeout(IInstanceData* iInstance, qint32 iDefault)
{
    if (!iInstance || !iInstance->GetConfig())
        return iDefault;
    return iInstance->GetConfig()->ReadInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                                               QStringLiteral("HTTPTimeout"), iDefault);
}

// A header line must stay one line: a break would let a value add headers.
bool IsHeaderText(const QByteArray& iText)
{
    // A NUL counts as a break too, because curl takes header lines as C strings and would drop
    // what follows it.
    return std::none_of(iText.begin(), iText.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Builds "X-Id: 5" from "X-Id" and "5". The error shows at most 64 bytes of the name and leaves
// the value out, as it may hold a token.
QByteArray HeaderLine(const QString& iName, const QString& iValue)
{
    const QByteArray name = iName.trimmed().toUtf8();
    const QByteArray value = iValue.toUtf8();
    if (name.isEmpty() || name.contains(':') || name.contains(' ') || !IsHeaderText(name) || !IsHeaderText(value))
        throw EMessage(QStringLiteral("Invalid HTTP header: %1").arg(QString::fromUtf8(name.left(64))));
    return name + ": " + value;
}

bool IsUnreservedFormByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '*';
}

// Encodes the text in the given character set first and then escapes it byte by byte, so the
// result depends on the set: "a b&ü" gives "a+b%26%C3%BC" in UTF-8 and "a+b%26%FC" in Latin-1.
QByteArray FormEncode(const QString& iText, QStringConverter::Encoding iEncoding)
{
    QStringEncoder encoder(iEncoding);
    const QByteArray bytes = encoder(iText);
    QByteArray result;
    result.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // In the last branch, quint8 keeps bytes above 0x7F from being read as negative numbers,
        // and the padding ensures two digits: a line feed becomes %0A, not %A.
        if (IsUnreservedFormByte(c))
            result += c;
        else if (c == ' ')
            result += '+';
        else
            result += '%' + QByteArray::number(quint8(c), 16).rightJustified(2, '0').toUpper();
    }
    return result;
}

QByteArray EncodeFormFields(const IStrings* iSource, QStringConverter::Encoding iEncoding)
{
    QByteArray result;
    for (int i = 0; i < iSource->GetCount(); ++i) {
        if (i > 0)
            result += '&';
        const QString line = iSource->GetItem(i);
        // Only the first "=" separates name and value, so "a=b=c" becomes "a=b%3Dc". An item
        // without one is sent as a bare name.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            result += FormEncode(line, iEncoding);
            continue;
        }
        result += FormEncode(line.left(equals), iEncoding) + '=' + FormEncode(line.mid(equals + 1), iEncoding);
    }
    return result;
}

// True for the types that the form methods replace by the form type: an empty one and the HTML
// ones. Parameters are cut off first, so "Text/HTML; charset=utf-8" counts, while
// "application/json" stays as the caller set it.
bool IsHTMLContentType(const QString& iType)
{
    const QString type = iType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type.isEmpty() || type == QLatin1String("text/html") || type == QLatin1String("text/html-sandboxed")
        || type == QLatin1String("application/xhtml+xml");
}

void ApplyCustomHeaders(THTTPRequestHeaders& ioRequest, const IStrings* iCustomHeaders)
{
    if (!iCustomHeaders)
        return;
    for (int i = 0; i < iCustomHeaders->GetCount(); ++i) {
        const QString name = iCustomHeaders->GetName(i);
        const QString value = iCustomHeaders->GetValueFromIndex(i);
        if (name == QLatin1String("Accept"))
            ioRequest.Accept = value;
        else
            ioRequest.CustomHeaders.append({name, value});
    }
}

// Curl does not fill the error buffer for every failure; when it is empty, the general wording for
// the result code is used.
QString TransferErrorText(CURLcode iResult, const char* iErrorBuffer)
{
    const QString detail = QString::fromUtf8(iErrorBuffer).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(iResult)) : detail;
}

// The stall limit: less than one byte per second for the read timeout.
void SetTimeouts(CURL* iHandle, qint32 iReadTimeout, qint32 iTransferTimeout)
{
    if (iReadTimeout > 0) {
        SetOption(iHandle, CURLOPT_CONNECTTIMEOUT_MS, long(iReadTimeout));
        SetOption(iHandle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Curl measures the stall in whole seconds, so the milliseconds are rounded up: 1500
        // becomes 2 and 1 becomes 1. A zero here would switch the stall check off.
        SetOption(iHandle, CURLOPT_LOW_SPEED_TIME, long(std::max<qint32>(1, (iReadTimeout + 999) / 1000)));
    }
    if (iTransferTimeout > 0)
        SetOption(iHandle, CURLOPT_TIMEOUT_MS, long(iTransferTimeout));
}

void LogBackgroundFailure(const TRef<ISystemLog>& iLog, const QString& iURL, const QString& iMessage)
{
    // Both texts go into one arg call, so a percent sequence in the URL, such as "%2F", is not
    // taken for the placeholder of the message.
    if (iLog)
        iLog->Log(lcError, Translate("HTTP call to %1 failed: %2").arg(URLForDisplay(iURL), iMessage));
}

// The caller's arguments are copied; the task touches nothing else but the log.
void RunInBackground(IInstanceData* iInstance, const QString& iName, const QString& iURL, qint32 iSleep,
                     std::function<void(qint32 iReadTimeout)> iCall)
{
    // The timeout and the log are fetched here, on the caller's thread, so the task does not need
    // iInstance when it runs.
    const qint32 readTimeout = ConfiguredReadTimeout(iInstance, TIdHTTPEx::cDefaultReadTimeout);
    const TRef<ISystemLog> log(iInstance ? iInstance->GetSystemLog() : nullptr);
    auto task = [log, iURL, readTimeout, call = std::move(iCall)] {
        try {
            call(readTimeout);
        } catch (const Exception& e) {
            LogBackgroundFailure(log, iURL, e.Message());
        } catch (const std::exception& e) {
            LogBackgroundFailure(log, iURL, QString::fromUtf8(e.what()));
        }
    };
    // A negative sleep counts as none. The caller gets no exception for a refused call; it is
    // logged like a failed one.
    if (!THTTPTaskPool::Run(std::move(task), iName.arg(URLForDisplay(iURL)), std::max(iSleep, 0)))
        LogBackgroundFailure(log, iURL, QStringLiteral("Too many HTTP calls are waiting"));
}

// The background task gets its own list, so the caller may change or release the original at once.
// A null source yields an empty list, not null.
TRef<IStrings> CopyStrings(const IStrings* iSource)
{
    TRef<IStrings> copy = MakeRef<TStringsAdapter>();
    if (iSource)
        copy->Assign(iSource);
    return copy;
}

} // namespace

// ---- the transfer's callbacks ----

struct TIdHTTPEx::TTransfer
{
    // The state of one request, living on DoRequest's stack and passed to the callbacks as iUser.
    // The pointers are borrowed and must stay valid until curl_easy_perform returns. If both
    // BodyStream and Body were set, Read would take the stream.
    TIdHTTPEx* Owner = nullptr;
    QIODevice* Sink = nullptr;
    const QByteArray* Body = nullptr;
    QIODevice* BodyStream = nullptr;
    qint64 BodyStreamLeft = 0;
    qint64 BodyPosition = 0;
    qint64 Received = 0;
    QByteArray ErrorBody;
    // An exception must not unwind through curl's C frames. The callbacks store it here and return
    // a value that makes curl stop, and DoRequest rethrows it.
    std::exception_ptr Failure;
    QString URL;

    static size_t Header(char* iData, size_t iSize, size_t iCount, void* iUser)
    {
        auto& transfer = *static_cast<TTransfer*>(iUser);
        // Curl passes one complete header line per call, not NUL-terminated, including the status
        // lines and the headers of each redirect on the way.
        transfer.Owner->fResponse.ParseLine(QByteArrayView(iData, qsizetype(iSize * iCount)));
        return iSize * iCount;
    }

    static size_t Write(char* iData, size_t iSize, size_t iCount, void* iUser)
    {
        auto& transfer = *static_cast<TTransfer*>(iUser);
        const size_t count = iSize * iCount;
        try {
            transfer.Deliver(iData, qint64(count));
        } catch (...) {
            transfer.Failure = std::current_exception();
            return 0;
        }
        return count;
    }

    // Feeds the request body to curl in pieces; returning 0 means the body is complete. A
    // 100000-byte array read through a 65536-byte buffer goes out as 65536, then 34464, then 0.
    static size_t Read(char* iBuffer, size_t iSize, size_t iCount, void* iUser)
    {
        auto& transfer = *static_cast<TTransfer*>(iUser);
        qint64 count = 0;
        if (transfer.BodyStream) {
            if (transfer.BodyStreamLeft <= 0)
                return 0;
            count = transfer.BodyStream->read(iBuffer, std::min<qint64>(qint64(iSize * iCount), transfer.BodyStreamLeft));
            // A stream that ends early must not pass for a finished body: with 100 bytes announced
            // and 60 delivered, the server would wait for the other 40. The transfer is aborted
            // instead.
            if (count <= 0) {
                transfer.Failure = std::make_exception_ptr(
                    EInOutError(QStringLiteral("Read error: %1").arg(transfer.BodyStream->errorString())));
                return CURL_READFUNC_ABORT;
            }
            transfer.BodyStreamLeft -= count;
        } else {
            if (!transfer.Body)
                return 0;
            count = std::min<qint64>(qint64(iSize * iCount), transfer.Body->size() - transfer.BodyPosition);
            if (count <= 0)
                return 0;
            std::memcpy(iBuffer, transfer.Body->constData() + transfer.BodyPosition, size_t(count));
        }
        transfer.BodyPosition += count;
        try {
            transfer.Owner->DoWork(wmWrite, count);
        } catch (...) {
            transfer.Failure = std::current_exception();
            return CURL_READFUNC_ABORT;
        }
        return size_t(count);
    }

    // Curl calls this regularly, also while no data flows, so Disconnect and the shutdown of the
    // pool can end a stalled transfer. A nonzero result makes curl return
    // CURLE_ABORTED_BY_CALLBACK.
    static int Progress(void* iUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        const auto& transfer = *static_cast<TTransfer*>(iUser);
        return transfer.Owner->fAbort.load(std::memory_order_acquire) || THTTPTaskPool::IsShuttingDown() ? 1 : 0;
    }

    // Sorts each block by the status of its response: redirect bodies are dropped, bodies of
    // status 400 and above are kept for the exception, and the rest goes to the sink. A target
    // file therefore never receives a server's error page.
    void Deliver(const char* iData, qint64 iCount)
    {
        const THTTPResponseHeaders& response = Owner->fResponse;
        // The body of a redirect that curl follows is nobody's content.
        if (response.StatusCode() >= 300 && response.StatusCode() < 400 && response.HasLocation())
            return;
        if (response.StatusCode() >= 400) {
            // Only the start of the error body is kept. With 100 bytes of room left, a block of
            // 300 adds 100, and later blocks add 0 while the transfer runs on.
            ErrorBody.append(iData, qsizetype(std::min(iCount, cMaxErrorBodySize - ErrorBody.size())));
            return;
        }
        Received += iCount;
        // The limit is tested before the write, so the block that crosses it is not stored: at a
        // limit of 1000 with 900 received, a block of 200 makes 1100 and throws. A negative limit
        // means none.
        if (Owner->fMaxContentSize >= 0 && Received > Owner->fMaxContentSize)
            throw EIdTransferError(QStringLiteral("The response of %1 is larger than %2 bytes")
                                       .arg(URLForDisplay(URL))
                                       .arg(Owner->fMaxContentSize));
        Owner->DoWork(wmRead, iCount);
        // Without a sink the content is counted and discarded. A short write is an error, since
        // the rest of the block would be lost.
        if (Sink && Sink->write(iData, iCount) != iCount)
            throw EInOutError(QStringLiteral("Write error: %1").arg(Sink->errorString()));
    }
};

// ---- exceptions ----

EIdHTTPProtocolException::EIdHTTPProtocolException(const QString& iStatusLine, int iErrorCode,
                                                   QByteArray iErrorMessage)
    : Exception(iStatusLine)
    , fErrorCode(iErrorCode)
    , fErrorMessage(std::move(iErrorMessage))
{
}

// ---- TIdHTTPEx ----

TIdHTTPEx::TIdHTTPEx(IInstanceData* iInstance, bool iSetUserAgent, qint32 iReadTimeout)
    : fReadTimeout(ConfiguredReadTimeout(iInstance, iReadTimeout))
{
    if (iSetUserAgent)
        fUserAgent = UserAgentText();
}

TIdHTTPEx::~TIdHTTPEx() = default;

void TIdHTTPEx::DoWork(TWorkMode, qint64)
{
    // There is no crash reporter with freeze detection to tell on this platform.
}

// Only sets an atomic flag, so another thread may call it; Progress sees the flag and the running
// request throws. DoRequest clears it when it starts, so a call made before that has no effect.
void TIdHTTPEx::Disconnect()
{
    fAbort.store(true, std::memory_order_release);
}

// The order of steps matters: options and headers must be complete before curl_easy_perform, and a
// stored exception is rethrown before curl's own result is looked at. A null iBody means no body
// unless fBodyStream is set; iResponseContent may be null.
void TIdHTTPEx::DoRequest(const QByteArray& iMethod, const QString& iURL, const QByteArray* iBody,
                          QIODevice* iResponseContent)
{
    const TURLParts url = ParseURL(iURL);
    if (url.Protocol != QLatin1String("http") && url.Protocol != QLatin1String("https"))
        throw EInvalidURL(QStringLiteral("Invalid protocol: %1").arg(url.Protocol));

    const TCurlEasy handle = NewHandle();
    CURL* curl = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray target = url.URLWithoutCredentials.toUtf8();
    SetOption(curl, CURLOPT_ERRORBUFFER, errorText);
    // Curl may otherwise use signals for resolver timeouts, which does not work in a program with
    // several threads.
    SetOption(curl, CURLOPT_NOSIGNAL, 1L);
    SetOption(curl, CURLOPT_URL, target.constData());
    // Both lists are needed: the first covers the requested URL, the second the targets of
    // redirects, so a server cannot lead the client to another protocol.
    SetOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    SetOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    SetOption(curl, CURLOPT_FOLLOWLOCATION, 1L);
    SetOption(curl, CURLOPT_MAXREDIRS, long(cMaxRedirects));
    // Never to another host: a redirect must not carry the caller's secrets away.
    SetOption(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    SetOption(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    SetOption(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host. The peer check alone would accept a
    // valid certificate issued for another server.
    SetOption(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    SetTrustedAuthorities(curl);
    const QByteArray caFile = QFile::encodeName(fCAFile);
    if (!caFile.isEmpty())
        SetOption(curl, CURLOPT_CAINFO, caFile.constData());
    SetTimeouts(curl, fReadTimeout, fTransferTimeout);
    // The temporary may go right after the call because curl copies string options.
    if (!fUserAgent.isEmpty())
        SetOption(curl, CURLOPT_USERAGENT, fUserAgent.toUtf8().constData());

    QByteArray user;
    QByteArray password;
    QByteArray bearer;
    if (url.HasUser && url.User == cHTTPBearerUser) {
        // The password part holds the token in Base64, so "___BEARER___:YWJj@" sends the token
        // "abc". The decoded bytes are checked because a line break in them would start a new
        // header.
        bearer = QByteArray::fromBase64(url.Password.toUtf8());
        if (!IsHeaderText(bearer))
            throw EMessage(QStringLiteral("Invalid bearer token in %1").arg(URLForDisplay(iURL)));
        SetOption(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BEARER));
        SetOption(curl, CURLOPT_XOAUTH2_BEARER, bearer.constData());
    } else if (url.HasUser && !url.User.isEmpty()) {
        // Basic, sent with the first request rather than after a challenge.
        user = url.User.toUtf8();
        password = url.Password.toUtf8();
        SetOption(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        SetOption(curl, CURLOPT_USERNAME, user.constData());
        SetOption(curl, CURLOPT_PASSWORD, password.constData());
    }

    TCurlList headers;
    // curl_slist_append returns the head of the list, or null with the old list intact. The old
    // pointer is released before reset because it is usually the same head, and reset would free
    // the list just extended.
    const auto addHeader = [&headers](const QByteArray& iLine) {
        curl_slist* list = curl_slist_append(headers.get(), iLine.constData());
        if (!list)
            throw std::bad_alloc();
        (void)headers.release();
        headers.reset(list);
    };
    if (!fRequest.Accept.isEmpty())
        addHeader(HeaderLine(QStringLiteral("Accept"), fRequest.Accept));
    const bool hasBody = iBody || fBodyStream;
    const bool ownAuthorization = std::any_of(fRequest.CustomHeaders.begin(), fRequest.CustomHeaders.end(),
        [](const auto& iHeader) { return iHeader.first.trimmed().compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0; });
    // An authorization given by the caller, in the URL or as a custom header, takes precedence,
    // and the stored one is then not looked up. A URL with an empty user name also counts as
    // having one.
    if (!url.HasUser && !ownAuthorization) {
        // Curl sends a header of ours to the named host only, not after a
        // redirect elsewhere.
        const QByteArray authorization = THTTPServerAuthorizations::Instance().Find(url.URLWithoutCredentials);
        if (!authorization.isEmpty())
            addHeader(HeaderLine(QStringLiteral("Authorization"), QString::fromUtf8(authorization)));
    }
    if (hasBody && !fRequest.ContentType.isEmpty())
        addHeader(HeaderLine(QStringLiteral("Content-Type"), fRequest.ContentType));
    for (const auto& [name, value] : fRequest.CustomHeaders)
        addHeader(HeaderLine(name, value));
    // No "Expect: 100-continue" round trip before a body.
    addHeader("Expect:");
    // Curl does not copy this list; headers must live until curl_easy_perform has returned.
    SetOption(curl, CURLOPT_HTTPHEADER, headers.get());

    TTransfer transfer;
    transfer.Owner = this;
    transfer.Sink = iResponseContent;
    transfer.Body = iBody;
    transfer.BodyStream = fBodyStream;
    transfer.BodyStreamLeft = fBodyStreamLength;
    transfer.URL = iURL;
    fResponse = THTTPResponseHeaders();
    // -1 stands for a request without body; an empty body counts as 0. The progress class takes
    // its upload total from here.
    fRequestContentLength = fBodyStream ? fBodyStreamLength : iBody ? iBody->size() : -1;
    fAbort.store(false, std::memory_order_release);
    SetOption(curl, CURLOPT_HEADERFUNCTION, &TTransfer::Header);
    SetOption(curl, CURLOPT_HEADERDATA, &transfer);
    SetOption(curl, CURLOPT_WRITEFUNCTION, &TTransfer::Write);
    SetOption(curl, CURLOPT_WRITEDATA, &transfer);
    SetOption(curl, CURLOPT_XFERINFOFUNCTION, &TTransfer::Progress);
    SetOption(curl, CURLOPT_XFERINFODATA, &transfer);
    // Without this curl would never call Progress, and neither Disconnect nor shutdown could stop
    // the transfer.
    SetOption(curl, CURLOPT_NOPROGRESS, 0L);

    if (iMethod == "GET") {
        SetOption(curl, CURLOPT_HTTPGET, 1L);
    } else if (iMethod == "POST") {
        // The body goes through Read and not as a block of post fields, so streams work and DoWork
        // sees each piece.
        SetOption(curl, CURLOPT_POST, 1L);
        // A size of -1 would mean unknown to curl, so a POST without body is announced as 0 bytes.
        SetOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(fRequestContentLength < 0 ? 0 : fRequestContentLength));
        SetOption(curl, CURLOPT_READFUNCTION, &TTransfer::Read);
        SetOption(curl, CURLOPT_READDATA, &transfer);
    } else if (iMethod == "DELETE") {
        SetOption(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
    } else if (iMethod == "PUT") {
        SetOption(curl, CURLOPT_UPLOAD, 1L);
        SetOption(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(iBody ? iBody->size() : 0));
        SetOption(curl, CURLOPT_READFUNCTION, &TTransfer::Read);
        SetOption(curl, CURLOPT_READDATA, &transfer);
    } else {
        throw EAssertionFailed(QStringLiteral("Unknown HTTP method %1").arg(QString::fromLatin1(iMethod)));
    }

    const CURLcode result = curl_easy_perform(curl);
    // Comes first because curl only knows that a callback gave up; the stored exception has the
    // actual cause.
    if (transfer.Failure)
        std::rethrow_exception(transfer.Failure);
    switch (result) {
    case CURLE_OK:
        break;
    // The server closed the connection without sending anything. This has its own exception type
    // so that GetSync and PostSync can answer it with an empty text.
    case CURLE_GOT_NOTHING:
        throw EIdConnClosedGracefully(QStringLiteral("Connection closed gracefully."));
    case CURLE_ABORTED_BY_CALLBACK:
        throw EIdTransferError(QStringLiteral("The transfer of %1 was stopped").arg(URLForDisplay(iURL)));
    default:
        throw EIdTransferError(TransferErrorText(result, errorText));
    }
    // Curl reports success for a complete response whatever its status, so an HTTP error shows
    // only here. Its body is in ErrorBody by now, cut to the size limit.
    if (fResponse.StatusCode() >= 400)
        throw EIdHTTPProtocolException(fResponse.StatusLine(), fResponse.StatusCode(), transfer.ErrorBody);
}

QString TIdHTTPEx::DecodeText(const QByteArray& iBytes) const
{
    // UTF-8 serves when the server names no character set and also when it names one Qt cannot
    // decode.
    const QByteArray charSet = fResponse.CharSet();
    QStringDecoder decoder(charSet.isEmpty() ? "UTF-8" : charSet.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(iBytes);
    return decoder(iBytes);
}

// The whole reply is held in memory, so cMaxTextResponseSize caps it even when the object has no
// limit or a larger one; a smaller limit stays in force. The old limit is restored on both ways
// out, so a later download to a device is not cut.
QString TIdHTTPEx::RequestText(const QByteArray& iMethod, const QString& iURL, const QByteArray* iBody)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const qint64 oldLimit = fMaxContentSize;
    if (fMaxContentSize < 0 || fMaxContentSize > cMaxTextResponseSize)
        fMaxContentSize = cMaxTextResponseSize;
    try {
        DoRequest(iMethod, iURL, iBody, &buffer);
    } catch (...) {
        fMaxContentSize = oldLimit;
        throw;
    }
    fMaxContentSize = oldLimit;
    return DecodeText(bytes);
}

void TIdHTTPEx::Get(const QString& iURL, QIODevice* iResponseContent)
{
    DoRequest("GET", iURL, nullptr, iResponseContent);
}

QString TIdHTTPEx::Get(const QString& iURL)
{
    return RequestText("GET", iURL, nullptr);
}

// Changes fRequest.ContentType for good, so later requests of this object also see the form type.
// A null iSource sends no body at all, while an empty list sends an empty one.
void TIdHTTPEx::FormRequest(const QByteArray& iMethod, const QString& iURL, const IStrings* iSource,
                            QIODevice* iResponseContent, QStringConverter::Encoding iEncoding)
{
    if (IsHTMLContentType(fRequest.ContentType))
        fRequest.ContentType = QStringLiteral("application/x-www-form-urlencoded");
    if (!iSource) {
        DoRequest(iMethod, iURL, nullptr, iResponseContent);
        return;
    }
    const QByteArray body = EncodeFormFields(iSource, iEncoding);
    DoRequest(iMethod, iURL, &body, iResponseContent);
}

void TIdHTTPEx::Post(const QString& iURL, const IStrings* iSource, QIODevice* iResponseContent,
                     QStringConverter::Encoding iEncoding)
{
    FormRequest("POST", iURL, iSource, iResponseContent, iEncoding);
}

QString TIdHTTPEx::Post(const QString& iURL, const IStrings* iSource, QStringConverter::Encoding iEncoding)
{
    if (IsHTMLContentType(fRequest.ContentType))
        fRequest.ContentType = QStringLiteral("application/x-www-form-urlencoded");
    // A null list gives an empty body here, not none, so the Content-Type header still goes out.
    const QByteArray body = iSource ? EncodeFormFields(iSource, iEncoding) : QByteArray();
    return RequestText("POST", iURL, &body);
}

QString TIdHTTPEx::Post(const QString& iURL, const QByteArray& iData)
{
    return RequestText("POST", iURL, &iData);
}

void TIdHTTPEx::Put(const QString& iURL, const IStrings* iSource, QIODevice* iResponseContent,
                    QStringConverter::Encoding iEncoding)
{
    FormRequest("PUT", iURL, iSource, iResponseContent, iEncoding);
}

QString TIdHTTPEx::Put(const QString& iURL, const IStrings* iSource, QStringConverter::Encoding iEncoding)
{
    if (IsHTMLContentType(fRequest.ContentType))
        fRequest.ContentType = QStringLiteral("application/x-www-form-urlencoded");
    if (!iSource)
        return RequestText("PUT", iURL, nullptr);
    const QByteArray body = EncodeFormFields(iSource, iEncoding);
    return RequestText("PUT", iURL, &body);
}

QString TIdHTTPEx::Put(const QString& iURL, const QByteArray& iData)
{
    return RequestText("PUT", iURL, &iData);
}

// iBody is borrowed for the call and read from its current position, at most iLength bytes. A
// negative length counts as 0; a stream shorter than iLength fails the request.
QString TIdHTTPEx::PostStream(const QString& iURL, QIODevice* iBody, qint64 iLength)
{
    fBodyStream = iBody;
    fBodyStreamLength = std::max<qint64>(iLength, 0);
    try {
        const QString reply = RequestText("POST", iURL, nullptr);
        fBodyStream = nullptr;
        return reply;
    } catch (...) {
        // The pointer is cleared on both ways out; DoRequest would otherwise send this stream,
        // possibly already deleted, with the next request.
        fBodyStream = nullptr;
        throw;
    }
}

QString TIdHTTPEx::Delete(const QString& iURL)
{
    return RequestText("DELETE", iURL, nullptr);
}

// ---- class operations ----

QString TIdHTTPEx::GetSync(IInstanceData* iInstance, const QString& iURL, const IStrings* iCustomHeaders)
{
    TIdHTTPEx http(iInstance, true, cDefaultReadTimeout);
    ApplyCustomHeaders(http.Request(), iCustomHeaders);
    // Only a connection closed without an answer is turned into an empty text; HTTP errors and
    // failed transfers still reach the caller.
    try {
        return http.Get(iURL);
    } catch (const EIdConnClosedGracefully&) {
        return QString();
    }
}

void TIdHTTPEx::GetAsync(IInstanceData* iInstance, const QString& iURL, qint32 iSleep)
{
    RunInBackground(iInstance, QStringLiteral("HTTP GET %1"), iURL, iSleep, [iURL](qint32 iReadTimeout) {
        // The null instance leaves iReadTimeout as it is, since RunInBackground has already read
        // the configured value. The reply is discarded.
        TIdHTTPEx http(nullptr, true, iReadTimeout);
        http.Get(iURL);
    });
}

void TIdHTTPEx::GetFileSync(IInstanceData* iInstance, const QString& iURL, const QString& iTargetFilename)
{
    TIdHTTPEx http(iInstance, true, cDefaultReadTimeout);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed download
    // leaves an existing file as it was.
    QSaveFile file(iTargetFilename);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(iTargetFilename, file.errorString()));
    try {
        http.Get(iURL, &file);
    } catch (const EIdConnClosedGracefully&) {
        // What arrived is kept.
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(iTargetFilename, file.errorString()));
}

QString TIdHTTPEx::PostSync(IInstanceData* iInstance, const QString& iURL, const IStrings* iBody,
                            QStringConverter::Encoding iEncoding)
{
    TIdHTTPEx http(iInstance, true, cDefaultReadTimeout);
    try {
        return http.Post(iURL, iBody, iEncoding);
    } catch (const EIdConnClosedGracefully&) {
        return QString();
    }
}

void TIdHTTPEx::PostAsync(IInstanceData* iInstance, const QString& iURL, const IStrings* iBody,
                          QStringConverter::Encoding iEncoding, qint32 iSleep)
{
    const TRef<IStrings> body = CopyStrings(iBody);
    RunInBackground(iInstance, QStringLiteral("HTTP POST %1"), iURL, iSleep,
                    [iURL, body, iEncoding](qint32 iReadTimeout) {
                        TIdHTTPEx http(nullptr, true, iReadTimeout);
                        http.Post(iURL, body.Get(), iEncoding);
                    });
}

QString TIdHTTPEx::PostRawSync(IInstanceData* iInstance, const QString& iURL, const QByteArray& iData,
                               const QString& iContentType)
{
    TIdHTTPEx http(iInstance, true, cDefaultReadTimeout);
    http.Request().ContentType = iContentType;
    // A connection closed without an answer raises here, unlike in PostSync.
    return http.Post(iURL, iData);
}

void TIdHTTPEx::PostRawAsync(IInstanceData* iInstance, const QString& iURL, const QByteArray& iData,
                             const QString& iContentType, qint32 iSleep)
{
    RunInBackground(iInstance, QStringLiteral("HTTP POST %1"), iURL, iSleep,
                    [iURL, iData, iContentType](qint32 iReadTimeout) {
                        TIdHTTPEx http(nullptr, true, iReadTimeout);
                        http.Request().ContentType = iContentType;
                        http.Post(iURL, iData);
                    });
}

QString TIdHTTPEx::PutRawSync(IInstanceData* iInstance, const QString& iURL, const QByteArray& iData,
                              const QString& iContentType, const IStrings* iCustomHeaders)
{
    TIdHTTPEx http(iInstance, true, cDefaultReadTimeout);
    http.Request().ContentType = iContentType;
    ApplyCustomHeaders(http.Request(), iCustomHeaders);
    return http.Put(iURL, iData);
}

// ---- TIdHTTPExWithProgress ----

TIdHTTPExWithProgress::TIdHTTPExWithProgress(IInstanceData* iInstance, TRef<IProgressIndicator> iReadProgressIndicator,
                                             TRef<IProgressIndicator> iWriteProgressIndicator, bool iSetUserAgent,
                                             qint32 iReadTimeout)
    : TIdHTTPEx(iInstance, iSetUserAgent, iReadTimeout)
{
    // DoWork uses Indicator without a null test, so both pass through EnsureProgressIndicator
    // before they are moved into place.
    EnsureProgressIndicator(iReadProgressIndicator);
    EnsureProgressIndicator(iWriteProgressIndicator);
    fProgressInfo[wmRead].Indicator = std::move(iReadProgressIndicator);
    fProgressInfo[wmWrite].Indicator = std::move(iWriteProgressIndicator);
}

TIdHTTPExWithProgress::~TIdHTTPExWithProgress() = default;

void TIdHTTPExWithProgress::DoWork(TWorkMode iMode, qint64 iCount)
{
    TIdHTTPEx::DoWork(iMode, iCount);
    TProgressInfo& info = fProgressInfo[iMode];
    // -1 means that the total is still undecided. A chunked response has no length in advance and
    // gets -2, which settles the question and, like any total up to 0, shows no progress.
    if (info.Total == -1) {
        if (iMode == wmRead)
            info.Total = Response().IsChunked() ? -2 : Response().ContentLength();
        else
            info.Total = RequestContentLength();
        if (info.Total > 0)
            info.Progress = info.Indicator->StartSimpleProgress(info.Total, rmNumber);
    }
    if (info.Total <= 0)
        return;
    // With a length of 1000 and blocks of 400 and 600, the progress starts with a total of 1000
    // and moves to 400 and then to 1000.
    info.Position += iCount;
    if (info.Progress)
        info.Progress->SetPosition(info.Position);
}

// ---- FTP ----

namespace {

struct TFTPTransfer
{
    TIdFTPEx* Owner = nullptr;
    QIODevice* Target = nullptr;
    qint64 Received = 0;
    qint64 MaxSize = -1;
    std::exception_ptr Failure;
    std::function<void(qint64)> Work;

    static size_t Write(char* iData, size_t iSize, size_t iCount, void* iUser)
    {
        auto& transfer = *static_cast<TFTPTransfer*>(iUser);
        const auto count = qint64(iSize * iCount);
        try {
            transfer.Received += count;
            // Counted here as well as by curl, because the server need not announce the size of a
            // file. A negative MaxSize means no limit.
            if (transfer.MaxSize >= 0 && transfer.Received > transfer.MaxSize)
                throw EIdTransferError(QStringLiteral("The file is larger than %1 bytes").arg(transfer.MaxSize));
            transfer.Work(count);
            if (transfer.Target->write(iData, count) != count)
                throw EInOutError(QStringLiteral("Write error: %1").arg(transfer.Target->errorString()));
        } catch (...) {
            transfer.Failure = std::current_exception();
            return 0;
        }
        return size_t(count);
    }

    static int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return THTTPTaskPool::IsShuttingDown() ? 1 : 0;
    }
};

QString FTPURL(const QString& iHost, int iPort, const QString& iRemoteFile)
{
    TCurlUrl url(curl_url());
    if (!url)
        throw std::bad_alloc();
    const QByteArray host = iHost.toUtf8();
    const QByteArray port = QByteArray::number(iPort);
    QByteArray path = iRemoteFile.toUtf8();
    if (!path.startsWith('/'))
        path.prepend('/');
    char* text = nullptr;
    if (host.contains('\0') || path.contains('\0') || curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_HOST, host.constData(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_PORT, port.constData(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_PATH, path.constData(), CURLU_URLENCODE) != CURLUE_OK
        || curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        throw EInvalidURL(QStringLiteral("Invalid FTP host or file: %1 %2").arg(iHost, iRemoteFile));
    const QString result = QString::fromUtf8(text);
    curl_free(text);
    return result;
}

} // namespace

// The instance is not used, so the configured HTTPTimeout does not apply to FTP.
TIdFTPEx::TIdFTPEx(IInstanceData*, qint32 iReadTimeout)
    : fReadTimeout(iReadTimeout)
{
}

void TIdFTPEx::DoWork(TWorkMode, qint64)
{
}

void TIdFTPEx::Get(const QString& iHost, int iPort, const QString& iUser, const QString& iPassword,
                   const QString& iRemoteFile, QIODevice* iTarget)
{
    if (!iTarget)
        throw EAssertionFailed(QStringLiteral("An FTP download needs a target"));
    const QByteArray url = FTPURL(iHost, iPort, iRemoteFile).toUtf8();
    const QByteArray user = iUser.toUtf8();
    const QByteArray password = iPassword.toUtf8();

    const TCurlEasy handle = NewHandle();
    CURL* curl = handle.get();
    char errorText[CURL_ERROR_SIZE] = {};
    SetOption(curl, CURLOPT_ERRORBUFFER, errorText);
    SetOption(curl, CURLOPT_NOSIGNAL, 1L);
    SetOption(curl, CURLOPT_URL, url.constData());
    SetOption(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    SetOption(curl, CURLOPT_USERNAME, user.constData());
    SetOption(curl, CURLOPT_PASSWORD, password.constData());
    // Binary (TYPE I) and passive: curl's defaults, stated.
    SetOption(curl, CURLOPT_TRANSFERTEXT, 0L);
    // The cast matters in a variadic call, where a plain null might be passed as an integer. A
    // null address selects passive mode.
    SetOption(curl, CURLOPT_FTPPORT, static_cast<const char*>(nullptr));
    SetTimeouts(curl, fReadTimeout, fTransferTimeout);
    if (fReadTimeout > 0)
        SetOption(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max<qint32>(1, (fReadTimeout + 999) / 1000)));
    // Lets curl refuse a file whose announced size is too large before its data comes. Curl reads
    // 0 as no limit, but Write still enforces it.
    if (fMaxContentSize >= 0)
        SetOption(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(fMaxContentSize));

    TFTPTransfer transfer;
    transfer.Owner = this;
    transfer.Target = iTarget;
    transfer.MaxSize = fMaxContentSize;
    transfer.Work = [this](qint64 iCount) { DoWork(wmRead, iCount); };
    SetOption(curl, CURLOPT_WRITEFUNCTION, &TFTPTransfer::Write);
    SetOption(curl, CURLOPT_WRITEDATA, &transfer);
    SetOption(curl, CURLOPT_XFERINFOFUNCTION, &TFTPTransfer::Progress);
    SetOption(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(curl);
    if (transfer.Failure)
        std::rethrow_exception(transfer.Failure);
    if (result != CURLE_OK)
        throw EIdTransferError(TransferErrorText(result, errorText));
}

namespace {

// Empty or non-numeric text, such as "ftp", gives the standard port 21, and " 2121 " gives 2121. A
// number outside 0 to 65535, such as 70000, throws.
int FTPPort(const QString& iPort)
{
    bool isNumber = false;
    const int port = iPort.trimmed().toInt(&isNumber);
    if (!isNumber)
        return 21;
    if (port < 0 || port > 65535)
        throw EArgumentOutOfRangeException(QStringLiteral("Range check error: port %1").arg(port));
    return port;
}

} // namespace

void DownloadFTPFile(IInstanceData* iInstance, const QString& iHost, const QString& iPort, const QString& iRemoteFile,
                     QIODevice* iTarget, const QString& iUser, const QString& iPassword, qint64 iMaxSize)
{
    const int port = FTPPort(iPort);
    TIdFTPEx ftp(iInstance, 10000);
    ftp.SetMaxContentSize(iMaxSize);
    ftp.Get(iHost, port, iUser.isEmpty() ? QStringLiteral("anonymous") : iUser,
            iPassword.isEmpty() ? cAnonymousFTPPassword : iPassword, iRemoteFile, iTarget);
}

void DownloadFTPFile(IInstanceData* iInstance, const QString& iHost, const QString& iPort, const QString& iRemoteFile,
                     const QString& iLocalFile, const QString& iUser, const QString& iPassword)
{
    // Checked before the file is opened, so a bad port fails without touching the disk.
    const int port = FTPPort(iPort);
    // Replaced only by a complete download: a failed one leaves no partial file.
    QSaveFile file(iLocalFile);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(iLocalFile, file.errorString()));
    try {
        DownloadFTPFile(iInstance, iHost, QString::number(port), iRemoteFile, &file, iUser, iPassword);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(iLocalFile, file.errorString()));
}

void WarmUpOpenSSLAsync()
{
    // On the pool, so FinalizeHTTPClient waits for it: a TLS library still
    // initialising while the process exits would crash in its exit handlers.
    THTTPTaskPool::Run(
        [] {
            try {
                // A request that starts meanwhile waits in EnsureCurlInitialized for this same
                // one-time setup instead of running a second one.
                EnsureCurlInitialized();
                curl_version_info(CURLVERSION_NOW);
            } catch (...) {
                // Only a head start: the first request reports any failure itself.
            }
        },
        QStringLiteral("OpenSSL warm-up"), 0);
}

void FinalizeHTTPClient()
{
    // Transfers outside the pool stop as well, because both Progress callbacks ask IsShuttingDown.
    THTTPTaskPool::Shutdown();
}
