#pragma once

// The decoder's network input: one HTTP or ICY download on libcurl, read
// by pulling (the decoder asks for bytes, and only then is the socket
// read), so a download never runs ahead of its decoder.
//
// Open reads the head of the answer first and checks it before a byte of
// the body goes on: the status, and the metadata interval ("icy-metaint"),
// which must be 1 to kAlMaxIcyMetaInt bytes or absent; anything else fails
// the open with a text naming the server and the value. The metadata
// blocks are taken out of the body here: Read hands on audio only, and the
// blocks' texts wait for TakeMeta.
//
// The heads of one transfer (interim answers and redirects included) may
// take cMaxHeadBytes in all; a longer one fails the open.
//
// Deadlines: the connection (ConnectTimeoutMs, TLS included), the head
// (within ConnectTimeoutMs + ReadTimeoutMs of the start, redirects
// included), every read (no byte for ReadTimeoutMs fails it). The abort
// flag is looked at at least every cAbortSliceMs.
//
// Redirects are followed, to http and https only, at most cMaxRedirects.
// Credentials in the URL go as Basic authorisation with the first request,
// to the host named only (never after a redirect to another host or
// port). TLS is 1.2 or later with the peer's certificate and name verified
// against the system's authorities (or the file SSL_CERT_FILE names).
// A file with a known length whose server takes byte ranges is seekable
// (a new request from the offset); a stream with metadata never is.
//
// One thread at a time. The connection is closed when the reader goes or
// a transfer ends, on every path: no socket outlives it.

#include "AudioLayer/AlHttpResponseHead.h"
#include "AudioLayer/AlIcyStripper.h"
#include "AudioLayer/AudioLayer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class TAlHttpReader {
public:
    struct TOptions {
        uint32_t ConnectTimeoutMs = 5000;
        uint32_t ReadTimeoutMs = 5000;
        std::string UserAgent;
        // Set from another thread, it ends a wait at its next look.
        const std::atomic<bool>* Abort = nullptr;
    };

    static constexpr int cMaxRedirects = 8;
    // Streaming servers send well under a kibibyte of head.
    static constexpr size_t cMaxHeadBytes = 64 * 1024;
    static constexpr uint32_t cAbortSliceMs = 50;

    TAlHttpReader();
    ~TAlHttpReader();
    TAlHttpReader(const TAlHttpReader&) = delete;
    TAlHttpReader& operator=(const TAlHttpReader&) = delete;

    // Connects, follows redirects and checks the answer's head. On failure
    // ErrorText() says why.
    TAlError Open(const std::string& iUrl, const TOptions& iOptions);

    // Up to iSize audio bytes into oBuffer: the count (> 0), 0 at the end of
    // the body, -1 on an error (Error() and ErrorText() say which). The
    // connection closes at the end or the first error.
    int Read(uint8_t* oBuffer, int iSize);
    // A file whose server takes ranges, of a known size.
    bool Seekable() const noexcept;
    // The body's size in bytes, -1 when not known.
    int64_t Size() const noexcept { return fSize; }
    int64_t Position() const noexcept { return fPosition; }
    // Goes on reading from iOffset (a new request when it is not where the
    // reading is); false when not seekable or the server refuses.
    bool Seek(int64_t iOffset);
    // The text of the latest metadata block, once; false when none came.
    bool TakeMeta(std::string& oMeta) { return fStripper.TakeMeta(oMeta); }
    // The metadata interval of the stream (0: none).
    uint32_t MetaInterval() const noexcept { return fMetaInterval; }

    TAlError Error() const noexcept { return fError; }
    const std::string& ErrorText() const noexcept { return fErrorText; }

private:
    using TClock = std::chrono::steady_clock;
    struct TCurl;

    // A transfer from iOffset, up to its checked head. Replaces any running one.
    bool StartTransfer(int64_t iOffset, TClock::time_point iDeadline);
    void EndTransfer() noexcept;
    // Drives the transfer until iDone() holds (true), it ended or failed,
    // the deadline passed or the abort flag was set (false).
    template <class F>
    bool PumpUntil(F iDone, TClock::time_point iDeadline, bool iDeadlineIsIdle);
    bool Fail(TAlError iError, std::string iText);
    // The server's name for messages: host and port of the URL it was reached by.
    std::string Server() const;

    static size_t HeaderProc(char* iData, size_t iSize, size_t iCount, void* iSelf);
    static size_t WriteProc(char* iData, size_t iSize, size_t iCount, void* iSelf);
    size_t OnHeader(const char* iData, size_t iLength);
    // False when the head of the final answer does not pass.
    bool CheckFinalHead();

    std::unique_ptr<TCurl> fCurl;
    TOptions fOptions;
    std::string fUrl; // without credentials
    std::string fUser;
    std::string fPassword;
    TAlResponseHead fHead;
    bool fHeadDone = false;
    size_t fHeadBytes = 0; // of the transfer's heads so far
    bool fTransferDone = false;
    int fTransferResult = 0; // CURLcode of a transfer that ended
    bool fHeadRejected = false; // our check stopped the transfer (fError says why)
    uint32_t fMetaInterval = 0;
    TAlIcyStripper fStripper;
    std::string fAudio; // received audio not read yet, from fAudioAt
    size_t fAudioAt = 0;
    int64_t fPosition = 0;   // of the next audio byte handed out
    bool fEnded = false;     // the transfer came to its end: reads give 0
    int64_t fSize = -1;
    bool fRanges = false;
    TClock::time_point fLastByte;
    TAlError fError = aleOk;
    std::string fErrorText;
};
