/*
 * Carries bodies past memory: an upload goes from the parser straight into an open file, and a
 * reply goes from the transfer's thread straight onto the connection. TRESTSpoolBody plugs into a
 * Beast parser, which hands the body bytes to its reader; the value_type must have been opened
 * before the first of them arrives. BuildRESTTransferRequest turns the parsed header into the
 * request a handler sees. TStreamTransferChannel blocks in its writes until the bytes are gone or
 * fail; Abort, called from another thread, sets the flag they share and shuts the socket down.
 */
#pragma once

// The Boost.Beast side of transfers (Remotes/REST/RESTTransfer.h), for the
// server's own unit: a request body that goes into a temporary file, and
// the channel that writes a transfer's reply to a connection's stream.

#include "Actions/HTTPServerTypes.h"
#include "Remotes/REST/RESTTransfer.h"

#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/optional.hpp>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>

// A request body written into an open file as it arrives. The parser's
// body limit is the cap; a file that cannot take the bytes fails the read.
struct TRESTSpoolBody
{
    class value_type
    {
    public:
        value_type() = default;
        // Moving leaves -1 behind, so one object owns the descriptor and closes it. The body moves
        // along with the parser or message that holds it, and a copied descriptor would be closed
        // twice.
        value_type(value_type&& iOther) noexcept
            : fHandle(std::exchange(iOther.fHandle, -1))
            , fSize(iOther.fSize)
        {
        }
        value_type& operator=(value_type&& iOther) noexcept
        {
            // The swap hands the descriptor held so far to iOther, whose destructor closes it.
            std::swap(fHandle, iOther.fHandle);
            fSize = iOther.fSize;
            return *this;
        }
        ~value_type()
        {
            if (fHandle >= 0)
                ::close(fHandle);
        }

        // An unnamed file in iFolder, or false. Where the file system has
        // no unnamed files, a named one is removed at once.
        bool Open(const QString& iFolder)
        {
            const QByteArray folder = iFolder.toLocal8Bit();
            fHandle = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (fHandle >= 0)
                return true;
            // mkostemp writes the chosen letters over the X's in this buffer, so it has to be
            // modifiable, and the unlink below must use the same buffer. The open descriptor keeps
            // the file usable after its name is gone.
            QByteArray name = folder + "/.kestrova-upload-XXXXXX";
            fHandle = ::mkostemp(name.data(), O_CLOEXEC);
            if (fHandle < 0)
                return false;
            ::unlink(name.constData());
            return true;
        }
        int Handle() const { return fHandle; }
        std::uint64_t Size() const { return fSize; }

    private:
        friend struct TRESTSpoolBody;
        int fHandle = -1;
        std::uint64_t fSize = 0;
    };

    class reader
    {
    public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& iBody)
            : fBody(iBody)
        {
        }

        void init(const boost::optional<std::uint64_t>&, boost::beast::error_code& oError) { oError = {}; }

        // write may take only part of a buffer, so the rest is offered again: of 10000 bytes, 4096
        // may go first and 5904 next. fSize grows with each successful call, so it matches the
        // file even when a later call fails. A result of 0 counts as a failure, which keeps the
        // loop from spinning.
        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& iBuffers, boost::beast::error_code& oError)
        {
            std::size_t total = 0;
            for (const auto buffer : boost::beast::buffers_range_ref(iBuffers)) {
                const char* data = static_cast<const char*>(buffer.data());
                std::size_t left = buffer.size();
                while (left > 0) {
                    const ssize_t written = ::write(fBody.fHandle, data, left);
                    if (written < 0 && errno == EINTR)
                        continue;
                    if (written <= 0) {
                        oError = boost::beast::errc::make_error_code(boost::beast::errc::io_error);
                        return total;
                    }
                    data += written;
                    left -= std::size_t(written);
                    total += std::size_t(written);
                    fBody.fSize += std::uint64_t(written);
                }
            }
            oError = {};
            return total;
        }

        void finish(boost::beast::error_code& oError) { oError = {}; }

    private:
        value_type& fBody;
    };

    static std::uint64_t size(const value_type& iBody) { return iBody.Size(); }
};

// Writes a transfer's reply to the stream of a connection whose own I/O is
// paused meanwhile. Plain sockets send files with sendfile(2).
template <class TStream>
class TStreamTransferChannel final : public TRESTTransferChannel
{
public:
    TStreamTransferChannel(TStream& iStream, int iNativeHandle, bool iPlain)
        : fStream(iStream)
        , fNativeHandle(iNativeHandle)
        , fPlain(iPlain)
    {
    }

    bool WriteAll(const char* iData, qint64 iLength) override
    {
        if (fAborted.load())
            return false;
        boost::beast::error_code error;
        boost::asio::write(fStream, boost::asio::const_buffer(iData, std::size_t(iLength)), error);
        return !error;
    }

    bool WriteFile(int iHandle, qint64 iOffset, qint64 iLength) override
    {
        // sendfile puts the file's bytes on the socket as they are, which would bypass the
        // encryption of a TLS stream.
        if (!fPlain)
            return TRESTTransferChannel::WriteFile(iHandle, iOffset, iLength);
        off_t offset = off_t(iOffset);
        while (iLength > 0) {
            if (fAborted.load())
                return false;
            // The kernel advances offset by what it sent, so only iLength is counted down here.
            // One call asks for at most 1 GiB: a range of 2.5 GiB takes three calls or more.
            const ssize_t sent = ::sendfile(fNativeHandle, iHandle, &offset, std::size_t(std::min<qint64>(iLength, 1 << 30)));
            if (sent > 0) {
                iLength -= sent;
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            // The 200 ms limit on the wait brings the loop back to its fAborted test even if the
            // socket takes nothing more.
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The socket is non-blocking for the I/O threads: wait until it takes more.
                pollfd wait{fNativeHandle, POLLOUT, 0};
                ::poll(&wait, 1, 200);
                continue;
            }
            // Also reached when the file ends before iLength bytes, as sendfile then returns 0:
            // the announced length can no longer be met.
            return false;
        }
        return true;
    }

    void Abort() override
    {
        // The flag goes up before the shutdown, so a writer woken by it already sees the abort.
        // shutdown leaves the descriptor open; closing it here could let its number pass to
        // another socket while the writer still uses it.
        fAborted.store(true);
        ::shutdown(fNativeHandle, SHUT_RDWR);
    }

    bool Aborted() const { return fAborted.load(); }

private:
    TStream& fStream;
    const int fNativeHandle;
    const bool fPlain;
    std::atomic<bool> fAborted{false};
};

// What a transfer handler gets of a request: its header (and iBody unless
// the body was spooled); iKeepAlive the message's keep-alive.
inline TRESTTransferRequest BuildRESTTransferRequest(const boost::beast::http::request_header<>& iHeader,
                                                     bool iKeepAlive, QByteArray iBody, bool iHasBody,
                                                     const QString& iPeer, quint16 iPeerPort, bool iSecure)
{
    namespace http = boost::beast::http;
    const auto text = [](boost::beast::string_view iValue) {
        return QString::fromUtf8(iValue.data(), qsizetype(iValue.size()));
    };
    TRESTTransferRequest request;
    request.Method = text(iHeader.method_string());
    request.Target = QByteArray(iHeader.target().data(), qsizetype(iHeader.target().size()));
    // The first "?" divides path and query before anything is decoded: "/a%3Fb?c=1" gives the
    // document "/a?b" and the parameter "c=1".
    const qsizetype question = request.Target.indexOf('?');
    const QByteArray path = question < 0 ? request.Target : request.Target.left(question);
    request.Document = QUrl::fromPercentEncoding(path);
    request.ParameterLines = DecodeRESTParameterLines(question < 0 ? QByteArray() : request.Target.mid(question + 1));
    request.ContentType = text(iHeader[http::field::content_type]);
    if (request.ContentType.section(u';', 0, 0).trimmed().compare(QLatin1String("application/x-www-form-urlencoded"),
                                                                   Qt::CaseInsensitive) == 0)
        request.ParameterLines += DecodeRESTParameterLines(iBody);
    request.UserAgent = text(iHeader[http::field::user_agent]);
    const boost::beast::string_view range = iHeader[http::field::range];
    request.Range = QByteArray(range.data(), qsizetype(range.size()));
    const QString authorization = text(iHeader[http::field::authorization]).trimmed();
    const QString scheme = authorization.section(u' ', 0, 0);
    const QString credentials = authorization.section(u' ', 1).trimmed();
    if (scheme.compare(QLatin1String("Bearer"), Qt::CaseInsensitive) == 0) {
        request.AuthUser = cBearerAuthUsername;
        request.AuthPassword = credentials;
    } else if (scheme.compare(QLatin1String("Basic"), Qt::CaseInsensitive) == 0) {
        const QString decoded = QString::fromUtf8(QByteArray::fromBase64(credentials.toLatin1()));
        // The first colon separates, so "ann:x:y" gives the name "ann" and the password "x:y".
        // Without a colon both stay empty.
        const qsizetype colon = decoded.indexOf(u':');
        if (colon >= 0) {
            request.AuthUser = decoded.left(colon);
            request.AuthPassword = decoded.mid(colon + 1);
        }
    }
    request.PeerAddress = iPeer;
    request.PeerPort = iPeerPort;
    request.Secure = iSecure;
    // Beast keeps the version as one number: 11 becomes "1.1", 10 becomes "1.0".
    request.RequestLine = request.Method + u' ' + QString::fromUtf8(request.Target) +
                          QStringLiteral(" HTTP/%1.%2").arg(iHeader.version() / 10).arg(iHeader.version() % 10);
    request.KeepAlive = iKeepAlive;
    request.HasBody = iHasBody;
    request.Body = std::move(iBody);
    return request;
}
