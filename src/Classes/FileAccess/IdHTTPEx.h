#pragma once

// The program's one HTTP client and its FTP download, on libcurl. Every
// HTTP and HTTPS request of the program goes through TIdHTTPEx, which fixes
// the conventions: the read timeout (configurable as "HTTPTimeout"), the user
// agent, redirects, bearer tokens carried in the URL and uniform errors.
//
// Safety: TLS 1.2 or later with the peer's certificate (against the
// system's authorities, or the file SSL_CERT_FILE names) and host name
// verified; only http and https, also on redirects; a URL without user
// information gets the "Authorization" header registered for its server
// (Classes/FileAccess/HTTPServerAuthorization.h); credentials are sent
// only to the host the caller named (curl drops them on a redirect to
// another host or port) and never appear in messages (URLs are shown
// through RedactURL). Every transfer has an overall time-out and stops at a
// stall of the read timeout; responses held in memory are bounded.
//
// A client object serves one thread at a time; the class operations make
// one per call, so any thread may call them at once. The Async forms run on
// the bounded THTTPTaskPool and log their failure.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"
#include "Classes/FileAccess/HTTPResponseHeaders.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <utility>

class IInstanceData;
class IProgressIndicator;
class ISimpleProgressIndicatorAccess;
class IStrings;
class QIODevice;

// Receiving and sending.
KV_ENUM(TWorkMode, quint8, wmRead, wmWrite)

// An error status in the response. The message is the status line; the
// error response's body is kept (at most cMaxErrorBodySize bytes).
class EIdHTTPProtocolException : public Exception
{
public:
    EIdHTTPProtocolException(const QString& iStatusLine, int iErrorCode, QByteArray iErrorMessage);

    int ErrorCode() const { return fErrorCode; }
    const QByteArray& ErrorMessage() const { return fErrorMessage; }

private:
    int fErrorCode;
    QByteArray fErrorMessage;
};

// The server closed the connection without sending anything.
KV_DECLARE_EXCEPTION(EIdConnClosedGracefully, Exception)
// Connection, time-out, TLS, size limit or an aborted transfer.
KV_DECLARE_EXCEPTION(EIdTransferError, Exception)

struct THTTPRequestHeaders
{
    // Sent with a body; form bodies make an empty or HTML type
    // "application/x-www-form-urlencoded".
    QString ContentType;
    // Empty: curl's default ("*/*").
    QString Accept;
    // In order; a name or value with a line break or NUL is refused.
    QList<std::pair<QString, QString>> CustomHeaders;
};

class TIdHTTPEx
{
public:
    static constexpr qint32 cDefaultReadTimeout = 10000;
    // One hour: the limit of a whole transfer, redirects included.
    static constexpr qint32 cDefaultTransferTimeout = 3600000;
    static constexpr qint64 cMaxTextResponseSize = 64 * 1048576;
    static constexpr qint64 cMaxErrorBodySize = 1048576;
    static constexpr int cMaxRedirects = 15;

    // iReadTimeout (ms; 0 or less: none) is replaced by the configured
    // "HTTPTimeout" (section "Options") when iInstance is given.
    TIdHTTPEx(IInstanceData* iInstance, bool iSetUserAgent, qint32 iReadTimeout);
    virtual ~TIdHTTPEx();
    TIdHTTPEx(const TIdHTTPEx&) = delete;
    TIdHTTPEx& operator=(const TIdHTTPEx&) = delete;

    THTTPRequestHeaders& Request() { return fRequest; }
    // Of the last request's final response.
    const THTTPResponseHeaders& Response() const { return fResponse; }
    qint32 ReadTimeout() const { return fReadTimeout; }
    QString UserAgent() const { return fUserAgent; }
    // 0: no overall limit.
    void SetTransferTimeout(qint32 iValue) { fTransferTimeout = iValue; }
    // The most body bytes a request may deliver into a stream (-1: no limit).
    void SetMaxContentSize(qint64 iValue) { fMaxContentSize = iValue; }
    // HTTPS servers are checked against the authorities of this PEM file
    // instead of the system's (empty: the system's).
    void SetCAFile(const QString& iValue) { fCAFile = iValue; }

    // The body goes to iResponseContent as it arrives.
    void Get(const QString& iURL, QIODevice* iResponseContent);
    // The body as text, decoded by the charset the response declares (UTF-8 when none).
    QString Get(const QString& iURL);
    // The lines of iSource (Name=Value) as form fields encoded in iEncoding.
    void Post(const QString& iURL, const IStrings* iSource, QIODevice* iResponseContent,
              QStringConverter::Encoding iEncoding);
    QString Post(const QString& iURL, const IStrings* iSource, QStringConverter::Encoding iEncoding);
    // The bytes as the body, with Request().ContentType.
    QString Post(const QString& iURL, const QByteArray& iData);
    // PUT with a form body as Post; no string list sends no body.
    void Put(const QString& iURL, const IStrings* iSource, QIODevice* iResponseContent,
             QStringConverter::Encoding iEncoding);
    QString Put(const QString& iURL, const IStrings* iSource, QStringConverter::Encoding iEncoding);
    QString Put(const QString& iURL, const QByteArray& iData);
    // POST of iLength bytes read from iBody as they are sent (a body of any
    // length, never held whole in memory), with Request().ContentType.
    // Fewer bytes in the device than announced fail the transfer.
    QString PostStream(const QString& iURL, QIODevice* iBody, qint64 iLength);
    QString Delete(const QString& iURL);

    // Ends the running transfer at its next block (it raises
    // EIdTransferError); any thread.
    void Disconnect();

    // ---- one client per call: user agent on, read timeout 10000 ms or "HTTPTimeout" ----

    // iCustomHeaders: Name=Value lines; exactly "Accept" sets the Accept
    // header, every other name is sent as it stands. Returns what arrived
    // when the server closed without an answer.
    static QString GetSync(IInstanceData* iInstance, const QString& iURL, const IStrings* iCustomHeaders = nullptr);
    static void GetAsync(IInstanceData* iInstance, const QString& iURL, qint32 iSleep);
    // The file is replaced only by a successful download (atomically); on
    // an error none is left or the old one stays, and the error is raised.
    static void GetFileSync(IInstanceData* iInstance, const QString& iURL, const QString& iTargetFilename);
    static QString PostSync(IInstanceData* iInstance, const QString& iURL, const IStrings* iBody,
                            QStringConverter::Encoding iEncoding);
    static void PostAsync(IInstanceData* iInstance, const QString& iURL, const IStrings* iBody,
                          QStringConverter::Encoding iEncoding, qint32 iSleep);
    static QString PostRawSync(IInstanceData* iInstance, const QString& iURL, const QByteArray& iData,
                               const QString& iContentType);
    static void PostRawAsync(IInstanceData* iInstance, const QString& iURL, const QByteArray& iData,
                             const QString& iContentType, qint32 iSleep);
    static QString PutRawSync(IInstanceData* iInstance, const QString& iURL, const QByteArray& iData,
                              const QString& iContentType, const IStrings* iCustomHeaders);

protected:
    // Per block sent or received, on the transferring thread.
    virtual void DoWork(TWorkMode iMode, qint64 iCount);
    // Performs one request (GET, POST, PUT or DELETE): the bearer and basic
    // rules, then the transfer.
    // Raises EIdHTTPProtocolException for an error status, else as documented above.
    virtual void DoRequest(const QByteArray& iMethod, const QString& iURL, const QByteArray* iBody,
                           QIODevice* iResponseContent);

    // The body length of the running request (-1 without body).
    qint64 RequestContentLength() const { return fRequestContentLength; }

private:
    struct TTransfer;

    QString RequestText(const QByteArray& iMethod, const QString& iURL, const QByteArray* iBody);
    void FormRequest(const QByteArray& iMethod, const QString& iURL, const IStrings* iSource,
                     QIODevice* iResponseContent, QStringConverter::Encoding iEncoding);
    QString DecodeText(const QByteArray& iBytes) const;

    qint32 fReadTimeout;
    qint32 fTransferTimeout = cDefaultTransferTimeout;
    qint64 fMaxContentSize = -1;
    QString fCAFile;
    QString fUserAgent;
    THTTPRequestHeaders fRequest;
    THTTPResponseHeaders fResponse;
    qint64 fRequestContentLength = -1;
    // The body of PostStream while it runs.
    QIODevice* fBodyStream = nullptr;
    qint64 fBodyStreamLength = 0;
    std::atomic<bool> fAbort{false};
};

// A client that reports its transfers' progress: one indicator per
// direction (none: a do-nothing one). It serves one transfer: totals and
// positions are set up at creation.
class TIdHTTPExWithProgress : public TIdHTTPEx
{
public:
    TIdHTTPExWithProgress(IInstanceData* iInstance, TRef<IProgressIndicator> iReadProgressIndicator,
                          TRef<IProgressIndicator> iWriteProgressIndicator, bool iSetUserAgent,
                          qint32 iReadTimeout);
    ~TIdHTTPExWithProgress() override;

protected:
    void DoWork(TWorkMode iMode, qint64 iCount) override;

private:
    struct TProgressInfo
    {
        TRef<IProgressIndicator> Indicator;
        TRef<ISimpleProgressIndicatorAccess> Progress;
        // -1 not yet known, -2 a chunked response (never known).
        qint64 Total = -1;
        qint64 Position = 0;
    };

    std::array<TProgressInfo, 2> fProgressInfo;
};

// The FTP client of DownloadFTPFile: binary transfers, passive mode.
class TIdFTPEx
{
public:
    // iReadTimeout (ms) is the connect timeout and the stall limit; iInstance is not used.
    TIdFTPEx(IInstanceData* iInstance, qint32 iReadTimeout);
    virtual ~TIdFTPEx() = default;
    TIdFTPEx(const TIdFTPEx&) = delete;
    TIdFTPEx& operator=(const TIdFTPEx&) = delete;

    // -1: no limit. A larger file fails with EIdTransferError.
    void SetMaxContentSize(qint64 iValue) { fMaxContentSize = iValue; }
    void SetTransferTimeout(qint32 iValue) { fTransferTimeout = iValue; }

    // Connects, logs in, fetches iRemoteFile (a path, not encoded) into
    // iTarget and disconnects. Raises EIdTransferError (connect, login,
    // transfer) naming no password.
    void Get(const QString& iHost, int iPort, const QString& iUser, const QString& iPassword,
             const QString& iRemoteFile, QIODevice* iTarget);

protected:
    virtual void DoWork(TWorkMode iMode, qint64 iCount);

private:
    qint32 fReadTimeout;
    qint32 fTransferTimeout = TIdHTTPEx::cDefaultTransferTimeout;
    qint64 fMaxContentSize = -1;
};

// The password of an anonymous login, as the convention asks (an e-mail address).
inline const QString cAnonymousFTPPassword = QStringLiteral("anonymous@example.com");

// Downloads one file over FTP into iLocalFile, which a complete download
// replaces atomically (a failed one leaves the old file or none). iPort "abc" or empty
// means 21; a port outside 0..65535 raises EArgumentOutOfRangeException.
// An empty user logs in as "anonymous"; an empty password is the anonymous one.
void DownloadFTPFile(IInstanceData* iInstance, const QString& iHost, const QString& iPort,
                     const QString& iRemoteFile, const QString& iLocalFile, const QString& iUser,
                     const QString& iPassword);
// The same into an open stream, at most iMaxSize bytes (-1: no limit).
void DownloadFTPFile(IInstanceData* iInstance, const QString& iHost, const QString& iPort,
                     const QString& iRemoteFile, QIODevice* iTarget, const QString& iUser, const QString& iPassword,
                     qint64 iMaxSize = -1);

// Loads and initialises the TLS library on the task "OpenSSL warm-up" (on
// the HTTP pool), so the first HTTPS request does not pay for it; errors are
// swallowed.
void WarmUpOpenSSLAsync();
// Program end: drops waiting background calls and stops running ones.
void FinalizeHTTPClient();
