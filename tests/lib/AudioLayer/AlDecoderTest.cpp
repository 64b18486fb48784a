/*
 * Opens files and network streams whose headers, lengths or servers are awkward, and checks what
 * the decoder accepts, reports and delivers. The files are made on the spot: RF64 files with false
 * claims in their headers, and ramps whose sample values are known. For network streams a small
 * server runs on its own thread and holds back the later part of its answer until the test calls
 * Resume, so a test must open the stream and set its sync before that call.
 */
#include "AudioLayerTestSupport.h"

#include <condition_variable>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One-shot HTTP server on the loopback that sends a file with stream
// metadata blocks every cMetaInterval bytes, as streaming servers do.
class TIcyServer {
public:
    // Announced in the icy-metaint header: after this many body bytes the client expects one
    // length byte and then the metadata it measures.
    static constexpr size_t cMetaInterval = 16000;
    // Compared with the start of an interval, so the first title follows 176000 + 16000 = 192000
    // body bytes. A body shorter than that carries no title.
    static constexpr size_t cTitleOffset = 176000;
    // Counted over the whole response, HTTP header and length bytes included. It has to stay below
    // the place of the first title, or the title could arrive before the test has set its sync.
    static constexpr size_t cFirstPart = 150000;

    // The socket listens before the constructor returns, so Url() can be used at once: a client
    // that connects before Serve reaches accept waits in the backlog. The thread starts last, when
    // the members it reads are set.
    TIcyServer(std::string iBody, std::string iTitle) : fBody(std::move(iBody)), fTitle(std::move(iTitle))
    {
        fListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fListener, 1);
        socklen_t length = sizeof address;
        // The address was bound with port 0, which lets the system pick a free port; this reads
        // back which one it took.
        getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    // Serve uses the listener, so it is closed after the join. The waits for a client and for
    // Resume end after 10 seconds each, which keeps a test that stopped early from hanging here.
    ~TIcyServer()
    {
        fThread.join();
        close(fListener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(fPort) + "/stream.wav"; }
    bool AskedForMetadata() const { return fAskedForMetadata; }
    // The flag stays set, so a Resume that comes before Serve starts to wait is not lost.
    void Resume()
    {
        std::lock_guard lock(fLock);
        fResume = true;
        fResumed.notify_all();
    }

private:
    void Serve()
    {
        pollfd waiting{fListener, POLLIN, 0};
        if (poll(&waiting, 1, 10000) <= 0)
            return;
        const int client = accept(fListener, nullptr, nullptr);
        std::string request;
        char buffer[1024];
        // The request may arrive in pieces; it is complete at the empty line that ends an HTTP
        // header. A closed or failing connection ends the loop too.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t read = recv(client, buffer, sizeof buffer, 0);
            if (read <= 0)
                break;
            request.append(buffer, static_cast<size_t>(read));
        }
        fAskedForMetadata = request.find("Icy-MetaData: 1") != std::string::npos;
        // There is no Content-Length: in HTTP/1.0 the close of the connection marks the end of the
        // body.
        std::string response = "HTTP/1.0 200 OK\r\nContent-Type: audio/wav\r\nicy-metaint: " + std::to_string(cMetaInterval) + "\r\n\r\n";
        std::string block = "StreamTitle='" + fTitle + "';";
        // The length byte counts units of 16 bytes, so the block is padded with zeros to a
        // multiple of 16. For the title "Artist - Title" the text has 29 bytes, is padded to 32
        // and gets the length byte 2.
        block.resize((block.size() + 15) / 16 * 16, '\0');
        for (size_t offset = 0; offset < fBody.size(); offset += cMetaInterval) {
            response += fBody.substr(offset, cMetaInterval);
            // The last, incomplete interval gets no length byte, because the client expects one
            // only after a full interval.
            if (offset + cMetaInterval > fBody.size())
                break;
            if (offset >= cTitleOffset) {
                response += static_cast<char>(block.size() / 16);
                response += block;
            } else {
                // A zero length means no metadata at this point. The byte must still be sent, or
                // the client would take the next audio byte for a length.
                response += '\0';
            }
        }
        // The rest, with the title, only once the test has its sync.
        const size_t half = cFirstPart;
        // The response must be at least cFirstPart bytes long, since the second substr throws when
        // it starts beyond the end.
        Send(client, response.substr(0, half));
        std::unique_lock lock(fLock);
        fResumed.wait_for(lock, std::chrono::seconds(10), [this] { return fResume; });
        lock.unlock();
        Send(client, response.substr(half));
        close(client);
    }
    static void Send(int iClient, const std::string& iData)
    {
        // send may take only part of the data, so the loop goes on from where it stopped. With
        // MSG_NOSIGNAL a client that has closed early makes send fail instead of raising SIGPIPE,
        // which would end the test program; the rest is then dropped.
        for (size_t sent = 0; sent < iData.size();) {
            const ssize_t written = send(iClient, iData.data() + sent, iData.size() - sent, MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += static_cast<size_t>(written);
        }
    }

    std::string fBody;
    std::string fTitle;
    int fListener = -1;
    uint16_t fPort = 0;
    std::atomic<bool> fAskedForMetadata{false};
    std::mutex fLock;
    std::condition_variable fResumed;
    bool fResume = false;
    std::thread fThread;
};

class TAlDecoderTest : public TAudioLayerTest {
protected:
    // 16-bit PCM RF64 holding iFrames frames of silence whose header claims
    // iRate and, in its ds64 chunk, iClaimedFrames and data of iClaimedBytes.
    std::string WriteRf64(const std::string& iName, uint32_t iRate, uint32_t iChannels, uint32_t iFrames,
                          uint64_t iClaimedFrames, uint64_t iClaimedBytes) const
    {
        const std::string path = Path(iName);
        std::ofstream out(path, std::ios::binary);
        // Writes the low bytes of the value in little-endian order: 768000 (0xBB800) in 4 bytes
        // becomes 00 B8 0B 00.
        auto put = [&](uint64_t value, int size) {
            for (int i = 0; i < size; ++i)
                out.put(static_cast<char>(value >> (8 * i)));
        };
        const uint32_t blockAlign = iChannels * 2;
        out.write("RF64", 4);
        // In RF64 this value in a 32-bit size field sends the reader to the 64-bit sizes of the
        // ds64 chunk. The data chunk below does the same.
        put(0xFFFFFFFF, 4);
        out.write("WAVEds64", 8);
        // The ds64 body: three sizes of 8 bytes and a table length of 4.
        put(28, 4);
        put(0, 8);              // RIFF size
        put(iClaimedBytes, 8);  // data size
        put(iClaimedFrames, 8); // sample count
        put(0, 4);              // table length
        out.write("fmt ", 4);
        put(16, 4);
        put(1, 2);
        put(iChannels, 2);
        put(iRate, 4);
        put(uint64_t(iRate) * blockAlign, 4);
        put(blockAlign, 2);
        put(16, 2);
        out.write("data", 4);
        put(0xFFFFFFFF, 4);
        // The data really present, independent of what the header claims.
        const std::string silence(size_t(iFrames) * blockAlign, '\0');
        out.write(silence.data(), std::streamsize(silence.size()));
        return path;
    }
};

// 768000 is the last rate accepted. Each rate is tried with and without kAlStreamNativeRate, so
// the limit must hold whether or not the stream is to keep the file's own rate.
TEST_F(TAlDecoderTest, SourceRatesOutsideTheSaneRangeAreRefusedBeforeResampling)
{
    const struct {
        const char* Name;
        uint32_t Rate;
        bool Accepted;
    } rows[] = {
        {"587 MHz", 587000000, false},
        {"just above 768 kHz", 768001, false},
        {"768 kHz", 768000, true},
        {"1 Hz", 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string path = WriteRf64("rate.wav", row.Rate, 1, 100, 100, 200);
        for (const uint32_t flags : {0u, kAlStreamNativeRate}) {
            const TAlHandle stream = AlStreamCreateFile(path, flags);
            EXPECT_EQ(stream != 0, row.Accepted) << "flags " << flags;
            if (stream == 0)
                EXPECT_EQ(AlGetLastError(), aleSampleRate);
            else
                EXPECT_TRUE(AlStreamFree(stream));
        }
    }
}

TEST_F(TAlDecoderTest, ClaimedLengthsAreBoundedByTheFileAndFitInBytes)
{
    // The ds64 chunk claims 3e18 frames in 2^59 bytes; at 8 bytes a float
    // frame that is beyond 64 bits. The file holds 100 frames (and a header
    // of 20 frames' size).
    const std::string path = WriteRf64("long.wav", cRate, 2, 100, 3000000000000000000ull, 1ull << 59);
    // The header has 80 bytes and the samples 400, so this is 480 / 4 = 120 frames. The length may
    // thus lie between 800 and 960 bytes of float output.
    const int64_t fileFrames = int64_t(std::filesystem::file_size(path)) / 4;
    for (const uint32_t flags : {0u, kAlStreamPrescan}) {
        SCOPED_TRACE(flags);
        const TAlHandle stream = AlStreamCreateFile(path, flags);
        ASSERT_NE(stream, 0u) << AlGetLastError();
        const int64_t length = AlChannelGetLength(stream);
        EXPECT_GE(length, 100 * 8);
        EXPECT_LE(length, fileFrames * 8);
        // The stream ends where the file does, not after 3e18 frames of silence.
        const std::vector<float> samples = Pull(stream, 2, size_t(fileFrames) + 1000);
        // Pull asked for 1000 frames more than the file can hold, so the count is where the stream
        // really ended, and it must agree with the reported length.
        EXPECT_EQ(int64_t(samples.size()) * 4, length);
        EXPECT_TRUE(AlStreamFree(stream));
    }
}

TEST_F(TAlDecoderTest, CountedLengthIsJudgedOnlyByAReadFromTheStart)
{
    const std::string wav = WriteRampWav("ramp.wav", 2 * cRate);
    const std::string flac = Path("ramp.flac");
    // The echo runs only if ffmpeg succeeded, so a missing or failing ffmpeg stops the test here.
    ASSERT_EQ(RunCommand("ffmpeg -v error -i '" + wav + "' -c:a flac '" + flac + "' && echo done"), "done\n");

    const TAlHandle decoded = AlStreamCreateFile(flac, kAlStreamPrescan);
    ASSERT_NE(decoded, 0u) << AlGetLastError();
    EXPECT_EQ(AlStreamCountedLength(decoded), alclNotCounted);
    // Asks for three seconds of a two-second file, so the read runs into the end.
    const std::vector<float> reference = Pull(decoded, 1, 3 * cRate);

    const TAlHandle counted = AlStreamCreateFile(flac, kAlStreamCountLength);
    ASSERT_NE(counted, 0u) << AlGetLastError();
    EXPECT_EQ(AlChannelGetLength(counted), AlChannelGetLength(decoded));
    EXPECT_EQ(AlStreamCountedLength(counted), alclUnchecked);
    // Positions after a seek come from timestamps, not from counting the
    // decoded frames: reaching the end from there settles nothing.
    ASSERT_TRUE(AlChannelSetPosition(counted, cRate * 4));
    // The position is in bytes, 4 per mono float frame: cRate * 4 is one second in, which leaves
    // cRate of the 2 * cRate frames.
    EXPECT_EQ(Pull(counted, 1, 3 * cRate).size(), size_t(cRate));
    EXPECT_EQ(AlStreamCountedLength(counted), alclUnchecked);
    // Going back to frame 0 makes the next read cover the whole file, so its end can confirm the
    // count.
    ASSERT_TRUE(AlChannelSetPosition(counted, 0));
    EXPECT_EQ(Pull(counted, 1, 3 * cRate), reference);
    EXPECT_EQ(AlStreamCountedLength(counted), alclConfirmed);

    // Uncompressed packets are the samples: nothing left to confirm.
    const TAlHandle pcm = AlStreamCreateFile(wav, kAlStreamCountLength);
    ASSERT_NE(pcm, 0u) << AlGetLastError();
    EXPECT_EQ(AlStreamCountedLength(pcm), alclConfirmed);
    EXPECT_EQ(AlChannelGetLength(pcm), int64_t(2 * cRate * 4));
    for (const TAlHandle stream : {decoded, counted, pcm})
        EXPECT_TRUE(AlStreamFree(stream));
}

TEST_F(TAlDecoderTest, NetworkStreamDecodesAndReportsItsTitle)
{
    const std::string path = WriteRampWav("net.wav", 48000);
    std::ifstream in(path, std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(in)), {});
    TIcyServer server(body, "Artist - Title");
    ASSERT_TRUE(AlSetConfigString(alcsNetAgent, "Kestrova/1.0"));

    const TAlHandle stream = AlStreamCreateUrl(server.Url(), 0);
    ASSERT_NE(stream, 0u) << AlGetLastError();
    TSyncRecorder recorder;
    ASSERT_NE(AlChannelSetSync(stream, alsMeta, 0, TSyncRecorder::Proc, &recorder), 0u);
    // Called after the sync is set: the title lies behind the part sent so far and cannot pass
    // unnoticed.
    server.Resume();
    const std::vector<float> samples = Pull(stream, 1, 48000);
    ASSERT_EQ(samples.size(), 48000u);
    EXPECT_EQ(samples[0], RampValue(0));
    EXPECT_EQ(samples[47999], RampValue(47999));
    EXPECT_TRUE(server.AskedForMetadata());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The sync gets up to 5 seconds to arrive; it is not expected to have run when Pull returns.
    while (recorder.Snapshot().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(recorder.Snapshot().size(), 1u);
    // The zeros that padded the block to 32 bytes are not part of the text.
    EXPECT_EQ(AlChannelGetMeta(stream), "StreamTitle='Artist - Title';");
}

TEST_F(TAlDecoderTest, UnreachableNetworkStreamFails)
{
    // A port nobody listens on: the connection is refused at once.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t port = ntohs(address.sin_port);
    // The system picked this port as free, and the socket was bound but did not listen. Closing it
    // leaves the port without a listener.
    close(probe);
    EXPECT_EQ(AlStreamCreateUrl("http://127.0.0.1:" + std::to_string(port) + "/x.mp3", 0), 0u);
    EXPECT_NE(AlGetLastError(), aleOk);
}

} // namespace
