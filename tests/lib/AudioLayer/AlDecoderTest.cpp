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
    static constexpr size_t cMetaInterval = 16000;
    static constexpr size_t cTitleOffset = 176000;
    static constexpr size_t cFirstPart = 150000;

    TIcyServer(std::string iBody, std::string iTitle) : fBody(std::move(iBody)), fTitle(std::move(iTitle))
    {
        fListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fListener, 1);
        socklen_t length = sizeof address;
        getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~TIcyServer()
    {
        fThread.join();
        close(fListener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(fPort) + "/stream.wav"; }
    bool AskedForMetadata() const { return fAskedForMetadata; }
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
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t read = recv(client, buffer, sizeof buffer, 0);
            if (read <= 0)
                break;
            request.append(buffer, static_cast<size_t>(read));
        }
        fAskedForMetadata = request.find("Icy-MetaData: 1") != std::string::npos;
        std::string response = "HTTP/1.0 200 OK\r\nContent-Type: audio/wav\r\nicy-metaint: " + std::to_string(cMetaInterval) + "\r\n\r\n";
        std::string block = "StreamTitle='" + fTitle + "';";
        block.resize((block.size() + 15) / 16 * 16, '\0');
        for (size_t offset = 0; offset < fBody.size(); offset += cMetaInterval) {
            response += fBody.substr(offset, cMetaInterval);
            if (offset + cMetaInterval > fBody.size())
                break;
            if (offset >= cTitleOffset) {
                response += static_cast<char>(block.size() / 16);
                response += block;
            } else {
                response += '\0';
            }
        }
        // The rest, with the title, only once the test has its sync.
        const size_t half = cFirstPart;
        Send(client, response.substr(0, half));
        std::unique_lock lock(fLock);
        fResumed.wait_for(lock, std::chrono::seconds(10), [this] { return fResume; });
        lock.unlock();
        Send(client, response.substr(half));
        close(client);
    }
    static void Send(int iClient, const std::string& iData)
    {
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

class TAlDecoderTest : public TAudioLayerTest {};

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
    server.Resume();
    const std::vector<float> samples = Pull(stream, 1, 48000);
    ASSERT_EQ(samples.size(), 48000u);
    EXPECT_EQ(samples[0], RampValue(0));
    EXPECT_EQ(samples[47999], RampValue(47999));
    EXPECT_TRUE(server.AskedForMetadata());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (recorder.Snapshot().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(recorder.Snapshot().size(), 1u);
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
    close(probe);
    EXPECT_EQ(AlStreamCreateUrl("http://127.0.0.1:" + std::to_string(port) + "/x.mp3", 0), 0u);
    EXPECT_NE(AlGetLastError(), aleOk);
}

} // namespace
