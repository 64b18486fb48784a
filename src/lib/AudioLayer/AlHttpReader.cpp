/*
 * Pulls an HTTP body on the caller's own thread through libcurl's multi interface. Open and Seek
 * both go through StartTransfer, which returns once the head has been checked; Read then hands out
 * buffered audio and drives the socket only when that buffer is empty. PumpUntil is the loop that
 * moves a transfer on, and the header and write callbacks run inside it, filling the head, the
 * audio buffer and the time of the last byte. Failures are recorded by Fail, and messages that
 * name the server have to be built before EndTransfer drops the handle they ask.
 */
#include "AudioLayer/AlHttpReader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

void InitCurlOnce()
{
    // Readers may be opened on several threads at once: one of them runs the global set-up while
    // the others wait here for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlUrlDeleter {
    void operator()(CURLU* iUrl) const { curl_url_cleanup(iUrl); }
};
using TCurlUrl = std::unique_ptr<CURLU, TCurlUrlDeleter>;

// A part of a parsed URL, empty when it has none.
std::string UrlPart(CURLU* iUrl, CURLUPart iPart, unsigned iFlags)
{
    // libcurl allocates the text, so it is copied and then released with curl_free. A missing part
    // comes back as an error code, which gives the empty string here.
    char* text = nullptr;
    if (curl_url_get(iUrl, iPart, &text, iFlags) != CURLUE_OK || !text)
        return {};
    std::string part(text);
    curl_free(text);
    return part;
}

std::string Quoted(const std::string& iText)
{
    return "\"" + iText + "\"";
}

// Where a failed transfer's code points: the connection, the answer, or access.
TAlError ErrorOfResult(CURLcode iResult)
{
    switch (iResult) {
    case CURLE_OPERATION_TIMEDOUT:
        return aleTimeout;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_URL_MALFORMAT:
        return aleFileOpen;
    case CURLE_UNSUPPORTED_PROTOCOL: // also an answer without a status line
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
        return aleFileFormat;
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
        return aleDenied;
    // Whatever is not listed counts as a connection problem, name lookup, connecting and TLS
    // failures among them.
    default:
        return aleNoInternet;
    }
}

} // namespace

// The libcurl side of a reader. The multi handle and the two lists last from one Open to the next,
// while Easy is replaced with each transfer and is null between transfers.
struct TAlHttpReader::TCurl {
    CURLM* Multi = nullptr;
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    curl_slist* Aliases = nullptr;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    // The order matters: an easy handle leaves the multi handle before it is cleaned up, and the
    // lists go last because libcurl keeps pointers to them instead of copies.
    ~TCurl()
    {
        if (Easy) {
            curl_multi_remove_handle(Multi, Easy);
            curl_easy_cleanup(Easy);
        }
        if (Multi)
            curl_multi_cleanup(Multi);
        curl_slist_free_all(Headers);
        curl_slist_free_all(Aliases);
    }
};

TAlHttpReader::TAlHttpReader() = default;

// Defined here because destroying the unique_ptr needs the complete TCurl, which the header only
// declares.
TAlHttpReader::~TAlHttpReader() = default;

// The result is always false, so a bool method can record an error and leave in one statement. A
// later call replaces the code and text of an earlier one.
bool TAlHttpReader::Fail(TAlError iError, std::string iText)
{
    fError = iError;
    fErrorText = std::move(iText);
    return false;
}

std::string TAlHttpReader::Server() const
{
    // After a redirect the effective URL names the host that really answered; without a transfer
    // the opened address stands in. The default-port flag fills in the scheme's port, so an http
    // address without one is shown as host:80.
    const char* effective = nullptr;
    if (fCurl && fCurl->Easy)
        curl_easy_getinfo(fCurl->Easy, CURLINFO_EFFECTIVE_URL, &effective);
    TCurlUrl url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, effective ? effective : fUrl.c_str(), 0) != CURLUE_OK)
        return "the server";
    const std::string host = UrlPart(url.get(), CURLUPART_HOST, 0);
    const std::string port = UrlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    return port.empty() ? host : host + ":" + port;
}

TAlError TAlHttpReader::Open(const std::string& iUrl, const TOptions& iOptions)
{
    InitCurlOnce();
    fOptions = iOptions;
    TCurlUrl url(curl_url());
    if (!url) {
        Fail(aleMemory, "out of memory");
        return fError;
    }
    // With no flags set, an address without a scheme is refused here instead of being completed by
    // a guess.
    if (curl_url_set(url.get(), CURLUPART_URL, iUrl.c_str(), 0) != CURLUE_OK) {
        Fail(aleFileOpen, "not a valid address");
        return fError;
    }
    // The credentials go as a header of their own, never as part of the address.
    fUser = UrlPart(url.get(), CURLUPART_USER, CURLU_URLDECODE);
    // Decoding turns "%40" back into "@", since the login is passed on as plain options and not as
    // part of a URL.
    fPassword = UrlPart(url.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
    // Both parts must be cleared before the URL is read back, or fUrl would still contain them.
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    fUrl = UrlPart(url.get(), CURLUPART_URL, 0);

    fCurl = std::make_unique<TCurl>();
    fCurl->Multi = curl_multi_init();
    // Shoutcast's answer: a status line that is not HTTP's.
    fCurl->Aliases = curl_slist_append(nullptr, "ICY 200 OK");
    // Asks the server to mix metadata blocks into the stream; its icy-metaint answer then says how
    // many audio bytes lie between them.
    fCurl->Headers = curl_slist_append(nullptr, "Icy-MetaData: 1");
    if (!fCurl->Multi || !fCurl->Aliases || !fCurl->Headers) {
        Fail(aleMemory, "out of memory");
        return fError;
    }
    // The sum is made in 64 bits because two large 32-bit timeouts could wrap. The defaults give
    // 5000 + 5000 = 10000 ms for connecting, redirects and head together.
    const auto deadline = TClock::now() + std::chrono::milliseconds(uint64_t(fOptions.ConnectTimeoutMs) + fOptions.ReadTimeoutMs);
    if (!StartTransfer(0, deadline)) {
        EndTransfer();
        return fError;
    }
    return aleOk;
}

// Each transfer gets a fresh easy handle, so no option of the one before, such as a resume offset,
// carries over. On failure the handle stays in fCurl, and both callers end it.
bool TAlHttpReader::StartTransfer(int64_t iOffset, TClock::time_point iDeadline)
{
    EndTransfer();
    CURL* easy = curl_easy_init();
    if (!easy)
        return Fail(aleMemory, "out of memory");
    fCurl->Easy = easy;
    fCurl->ErrorBuffer[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, fCurl->ErrorBuffer);
    // Keeps libcurl from using signals for its timeouts, which would act on the whole process and
    // not just on this thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_URL, fUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(cMaxRedirects));
    curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_HTTP200ALIASES, fCurl->Aliases);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, fCurl->Headers);
    // Each transfer has its connection to itself: it closes when the transfer ends.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl has its bundle path built in and would not look at the variable.
    if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities && *authorities)
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities);
    // libcurl reads 0 as "use the built-in default", which is minutes long, so a timeout of 0
    // becomes 1 ms.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max<uint32_t>(fOptions.ConnectTimeoutMs, 1)));
    if (!fOptions.UserAgent.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, fOptions.UserAgent.c_str());
    if (!fUser.empty()) {
        // Sent with the first request, not after a challenge.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, fUser.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, fPassword.c_str());
    }
    // From 0 no range is requested and a plain 200 will do. From 4096, say, the request asks for
    // "bytes=4096-" and CheckFinalHead insists on a 206.
    if (iOffset > 0)
        curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(iOffset));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TAlHttpReader::HeaderProc);
    // The callbacks get the reader's bare address, so it must not move while a transfer exists.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TAlHttpReader::WriteProc);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    // All of this is reset before the pump starts, because the same perform that completes the
    // head may already deliver the first body bytes into fAudio. fPosition is set now since
    // CheckFinalHead reads it as the offset asked for.
    fHead.Reset();
    fHeadDone = false;
    fHeadBytes = 0;
    fHeadRejected = false;
    fTransferDone = false;
    fTransferResult = CURLE_OK;
    fAudio.clear();
    fAudioAt = 0;
    fPosition = iOffset;
    fEnded = false;
    fLastByte = TClock::now();
    if (curl_multi_add_handle(fCurl->Multi, easy) != CURLM_OK)
        return Fail(aleMemory, "out of memory");
    if (PumpUntil([this] { return fHeadDone; }, iDeadline, false))
        return true;
    // The head check, the deadline or the abort flag has already left a more exact text. A
    // rejected head, for one, would show up in the transfer's result only as a write error.
    if (fHeadRejected || fError != aleOk)
        return false;
    const auto result = static_cast<CURLcode>(fTransferResult);
    // libcurl takes a close inside the head for the end of a transfer.
    if (result == CURLE_OK)
        return Fail(aleFileFormat, Server() + " gave no valid answer: the connection closed inside the head");
    // libcurl does not fill the buffer for every failure, so the general text of the code is the
    // fallback.
    const std::string detail = fCurl->ErrorBuffer[0] ? std::string(fCurl->ErrorBuffer) : curl_easy_strerror(result);
    if (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST)
        return Fail(ErrorOfResult(result), "cannot connect to " + Server() + ": " + detail);
    return Fail(ErrorOfResult(result), Server() + " gave no valid answer: " + detail);
}

// Does nothing when no transfer exists, so every exit path may call it. The multi handle, the
// lists, the position and the recorded error stay as they are.
void TAlHttpReader::EndTransfer() noexcept
{
    if (!fCurl || !fCurl->Easy)
        return;
    curl_multi_remove_handle(fCurl->Multi, fCurl->Easy);
    curl_easy_cleanup(fCurl->Easy);
    fCurl->Easy = nullptr;
}

// With iDeadlineIsIdle the limit moves along with fLastByte and iDeadline is ignored. A false
// result with no error recorded by this call means that the transfer ended or the head was
// rejected; the caller tells which.
template <class F>
bool TAlHttpReader::PumpUntil(F iDone, TClock::time_point iDeadline, bool iDeadlineIsIdle)
{
    for (;;) {
        int running = 0;
        // Runs before the time check, so data that arrived during a long pause between reads is
        // taken in before silence is judged.
        curl_multi_perform(fCurl->Multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(fCurl->Multi, &left)) {
            // The message is valid only until the next libcurl call on it, so the result is copied
            // out at once.
            if (message->msg == CURLMSG_DONE && message->easy_handle == fCurl->Easy) {
                fTransferDone = true;
                fTransferResult = message->data.result;
            }
        }
        // Must come before the look at fTransferDone: one perform can bring the last bytes and the
        // end together, and those bytes still have to be read. The next call finds the flag set
        // and stops.
        if (iDone())
            return true;
        if (fTransferDone || fHeadRejected)
            return false;
        // Relaxed order is enough, as no other data is handed over with the flag.
        if (fOptions.Abort && fOptions.Abort->load(std::memory_order_relaxed))
            return Fail(aleNoInternet, "the reading of " + Server() + " was stopped");
        const TClock::time_point now = TClock::now();
        // Header lines and metadata count as signs of life too, since both callbacks set fLastByte
        // whether or not audio comes out.
        const TClock::time_point limit =
            iDeadlineIsIdle ? fLastByte + std::chrono::milliseconds(fOptions.ReadTimeoutMs) : iDeadline;
        if (now >= limit) {
            if (iDeadlineIsIdle)
                return Fail(aleTimeout, Server() + " sent nothing for " + std::to_string(fOptions.ReadTimeoutMs) + " ms");
            return Fail(aleTimeout, Server() + " gave no complete answer in time");
        }
        // The cast cuts off fractions, so with 0.4 ms left the wait would be 0 and the loop would
        // spin; the added 1 prevents that. With 12.7 ms left it waits 13 ms, with two seconds left
        // one slice of 50 ms.
        const auto wait = std::min<int64_t>(cAbortSliceMs,
                                            std::chrono::duration_cast<std::chrono::milliseconds>(limit - now).count() + 1);
        curl_multi_poll(fCurl->Multi, nullptr, 0, int(wait), nullptr);
    }
}

size_t TAlHttpReader::HeaderProc(char* iData, size_t iSize, size_t iCount, void* iSelf)
{
    return static_cast<TAlHttpReader*>(iSelf)->OnHeader(iData, iSize * iCount);
}

// Gets one header line per call, its line end included. Returning anything but iLength makes
// libcurl abort the transfer.
size_t TAlHttpReader::OnHeader(const char* iData, size_t iLength)
{
    fLastByte = TClock::now();
    // Trailers after the body change nothing.
    if (fHeadDone)
        return iLength;
    fHeadBytes += iLength;
    // The count runs on over redirects although AddLine resets fHead: 65536 bytes in all pass, one
    // more does not.
    if (fHeadBytes > cMaxHeadBytes) {
        Fail(aleFileFormat, Server() + " sent a head of more than " + std::to_string(cMaxHeadBytes) + " bytes");
        fHeadRejected = true;
        return 0;
    }
    const std::string_view line(iData, iLength);
    if (line.find_first_not_of("\r\n") != std::string_view::npos) {
        fHead.AddLine(line);
        return iLength;
    }
    // The end of a head: another follows after an interim answer or a redirect.
    long code = 0;
    curl_easy_getinfo(fCurl->Easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 100 && code < 200)
        return iLength;
    // libcurl follows this one by itself, and the next status line clears fHead. A 3xx without a
    // Location leads nowhere, so it is judged as the final answer and refused for its status.
    if (code >= 300 && code < 400 && code != 304 && fHead.HasLocation)
        return iLength;
    if (!CheckFinalHead()) {
        fHeadRejected = true;
        return 0; // ends the transfer
    }
    fHeadDone = true;
    return iLength;
}

// Judges the head by status first, then metadata interval, then range, and stores the stream's
// properties only when everything passed.
bool TAlHttpReader::CheckFinalHead()
{
    long code = 0;
    curl_easy_getinfo(fCurl->Easy, CURLINFO_RESPONSE_CODE, &code);
    const std::string status = fHead.StatusLine.empty() ? std::to_string(code) : fHead.StatusLine;
    if (code == 401 || code == 403 || code == 407)
        return Fail(aleDenied, Server() + " refused access: " + Quoted(status));
    if (code < 200 || code >= 300)
        return Fail(aleNoInternet, Server() + " answered " + Quoted(status));
    uint32_t interval = 0;
    if (!fHead.MetaInterval(interval)) {
        // Checked first because MetaIntText holds the first value, which may be a valid one: 8192
        // followed by 16000 is a contradiction, not a number out of range.
        if (fHead.MetaIntConflict)
            return Fail(aleFileFormat, Server() + " sent icy-metaint " + Quoted(fHead.MetaIntText)
                                           + " and another, different one");
        return Fail(aleFileFormat, Server() + " sent icy-metaint " + Quoted(fHead.MetaIntText)
                                       + ": a metadata interval is a number of bytes from 1 to "
                                       + std::to_string(kAlMaxIcyMetaInt));
    }
    const int64_t offset = fPosition;
    if (offset > 0) {
        // A range asked for must be what comes, and the stream must be the same.
        if (code != 206 || fHead.RangeStart != offset || interval != 0)
            return Fail(aleNotAvailable, Server() + " did not send the data from byte " + std::to_string(offset));
        return true;
    }
    fMetaInterval = interval;
    fStripper = TAlIcyStripper(interval);
    // In a 206 the content length covers only the part sent; the whole size is the total of the
    // content range.
    fSize = code == 206 ? fHead.RangeTotal : fHead.ContentLength;
    // With metadata mixed in, byte offsets on the server no longer match fPosition, which counts
    // audio only.
    fRanges = interval == 0 && (fHead.AcceptRanges || code == 206);
    return true;
}

size_t TAlHttpReader::WriteProc(char* iData, size_t iSize, size_t iCount, void* iSelf)
{
    auto* self = static_cast<TAlHttpReader*>(iSelf);
    const size_t length = iSize * iCount;
    self->fLastByte = TClock::now();
    // Only a fully read buffer is emptied, as one perform can call this several times before Read
    // takes anything.
    if (self->fAudioAt == self->fAudio.size()) {
        self->fAudio.clear();
        self->fAudioAt = 0;
    }
    self->fStripper.Feed(reinterpret_cast<const uint8_t*>(iData), length, self->fAudio);
    // Reports the bytes received, not the audio left after stripping; a smaller number would end
    // the transfer as a write error.
    return length;
}

bool TAlHttpReader::Seekable() const noexcept
{
    return fRanges && fSize > 0;
}

int TAlHttpReader::Read(uint8_t* oBuffer, int iSize)
{
    if (iSize <= 0)
        return 0;
    // Without a transfer, 0 stands for a clean end or a seek to the end, and -1 for a failure or a
    // reader not opened. An unknown size of -1 never counts as reached.
    if (!fCurl || !fCurl->Easy)
        return fEnded || (fSize >= 0 && fPosition >= fSize) ? 0 : -1;
    if (fAudioAt == fAudio.size()) {
        fError = aleOk;
        fErrorText.clear();
        if (!PumpUntil([this] { return fAudioAt < fAudio.size(); }, TClock::time_point(), true)) {
            const auto result = static_cast<CURLcode>(fTransferResult);
            // A body cut short of its announced length arrives here as CURLE_PARTIAL_FILE and
            // gives -1, so it is not mistaken for the end.
            if (fError == aleOk && result != CURLE_OK) {
                const std::string detail =
                    fCurl->ErrorBuffer[0] ? std::string(fCurl->ErrorBuffer) : curl_easy_strerror(result);
                Fail(ErrorOfResult(result), "the connection to " + Server() + " failed: " + detail);
            }
            // Ended, failed, timed out or stopped: the connection goes now.
            EndTransfer();
            fEnded = fError == aleOk;
            return fEnded ? 0 : -1;
        }
    }
    // May be less than asked for: with 3000 bytes buffered and 4096 wanted, the caller gets 3000
    // without waiting for more.
    const size_t count = std::min(fAudio.size() - fAudioAt, size_t(iSize));
    std::memcpy(oBuffer, fAudio.data() + fAudioAt, count);
    fAudioAt += count;
    fPosition += int64_t(count);
    return int(count);
}

bool TAlHttpReader::Seek(int64_t iOffset)
{
    // Tested first, so that even a stream that cannot seek accepts its present position.
    if (iOffset == fPosition)
        return true;
    if (!Seekable() || iOffset < 0)
        return false;
    // For a file of 1000 bytes, 1000 succeeds and 1200 fails, yet both close the connection and
    // leave the position at 1000, where Read gives 0.
    if (iOffset >= fSize) {
        // Nothing to ask for: reads give the end.
        EndTransfer();
        fAudio.clear();
        fAudioAt = 0;
        fPosition = fSize;
        return iOffset == fSize;
    }
    // StartTransfer takes any error it finds after a failed pump for its own, so an old one has to
    // go first.
    fError = aleOk;
    fErrorText.clear();
    const auto deadline = TClock::now() + std::chrono::milliseconds(uint64_t(fOptions.ConnectTimeoutMs) + fOptions.ReadTimeoutMs);
    if (StartTransfer(iOffset, deadline))
        return true;
    // There is no way back to the former position: its transfer ended when the new one began, and
    // reads now give -1.
    EndTransfer();
    return false;
}
