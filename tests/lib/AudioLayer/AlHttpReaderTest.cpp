#include "AudioLayer/AlHttpReader.h"

#include "AudioLayerTestSupport.h"
#include "LoopbackHttpServer.h"

#include <filesystem>

namespace {

// Audio bytes that tell where they are: a block of the body read at the
// wrong place, or a metadata byte left in, shows.
std::string Pattern(size_t iSize, size_t iStart = 0)
{
    std::string data(iSize, '\0');
    for (size_t i = 0; i < iSize; ++i)
        data[i] = char('A' + (iStart + i) % 23);
    return data;
}

// An ICY body: iAudio with a metadata block after every iInterval bytes,
// the titles in turn (as "StreamTitle='...';" padded with NULs), then
// empty blocks.
std::string IcyBody(const std::string& iAudio, uint32_t iInterval, const std::vector<std::string>& iTitles)
{
    std::string body;
    size_t block = 0;
    for (size_t at = 0; at < iAudio.size(); at += iInterval) {
        body += iAudio.substr(at, iInterval);
        if (at + iInterval > iAudio.size())
            break;
        std::string text = block < iTitles.size() ? "StreamTitle='" + iTitles[block] + "';" : std::string();
        text.resize((text.size() + 15) / 16 * 16, '\0');
        body += char(text.size() / 16);
        body += text;
        ++block;
    }
    return body;
}

int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TAlHttpReader::TOptions Options(uint32_t iReadTimeoutMs = 3000)
{
    TAlHttpReader::TOptions options;
    options.ConnectTimeoutMs = 3000;
    options.ReadTimeoutMs = iReadTimeoutMs;
    return options;
}

// Reads until the end or an error; the error (-1) leaves what came.
std::string ReadAll(TAlHttpReader& iReader, int& oLast, int iChunk = 4096)
{
    std::string data;
    std::vector<uint8_t> buffer(static_cast<size_t>(iChunk));
    for (;;) {
        oLast = iReader.Read(buffer.data(), iChunk);
        if (oLast <= 0)
            return data;
        data.append(reinterpret_cast<const char*>(buffer.data()), size_t(oLast));
    }
}

bool Contains(const std::string& iText, const std::string& iPart)
{
    return iText.find(iPart) != std::string::npos;
}

} // namespace

TEST(IcyMetaIntTest, OnlyPositiveNumbersUpToAMebibyteAreIntervals)
{
    const struct {
        const char* Text;
        bool Valid;
        uint32_t Interval;
    } cases[] = {
        {"16000", true, 16000},
        {" 8192\r\n", true, 8192},
        {"\t1 ", true, 1},
        {"1048576", true, kAlMaxIcyMetaInt},
        {"0001048576", false, 0}, // more digits than any valid value has
        {"1048577", false, 0},
        {"0", false, 0},
        {"-1", false, 0},
        {"-16000", false, 0},
        {"+16000", false, 0},
        {"99999999999999999999999", false, 0},
        {"4294967296", false, 0},
        {"16000x", false, 0},
        {"16 000", false, 0},
        {"0x4000", false, 0},
        {"", false, 0},
        {"   ", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        uint32_t interval = 7;
        EXPECT_EQ(AlParseIcyMetaInt(c.Text, interval), c.Valid);
        if (c.Valid) {
            EXPECT_EQ(interval, c.Interval);
        }
    }
}

TEST(ResponseHeadTest, OnlyTheLastResponsesFieldsCountAndOddValuesAreNotTrusted)
{
    TAlResponseHead head;
    for (const char* line : {"HTTP/1.1 302 Found\r\n", "Location: /other\r\n", "icy-metaint: 5\r\n",
                             "Content-Length: 12\r\n"})
        head.AddLine(line);
    EXPECT_TRUE(head.HasLocation);
    // A status line starts the next answer afresh.
    for (const char* line : {"ICY 200 OK\r\n", "ICY-METAINT:   16000  \r\n", "content-length: 12x\r\n",
                             "Accept-Ranges: bytes\r\n", "Content-Range: bytes 10-19/100\r\n", "no colon here\r\n"})
        head.AddLine(line);
    EXPECT_EQ(head.StatusLine, "ICY 200 OK");
    EXPECT_FALSE(head.HasLocation);
    uint32_t interval = 0;
    EXPECT_TRUE(head.MetaInterval(interval));
    EXPECT_EQ(interval, 16000u);
    EXPECT_EQ(head.ContentLength, -1);
    EXPECT_TRUE(head.AcceptRanges);
    EXPECT_EQ(head.RangeStart, 10);
    EXPECT_EQ(head.RangeTotal, 100);

    // The same interval twice is fine; a different one is not.
    head.AddLine("icy-metaint: 16000");
    EXPECT_TRUE(head.MetaInterval(interval));
    head.AddLine("icy-metaint: 8000");
    EXPECT_FALSE(head.MetaInterval(interval));

    // Blanks inside a long value do not pass for a number, however it is cut for messages.
    head.Reset();
    head.AddLine("icy-metaint: 16000" + std::string(100, ' ') + "x");
    EXPECT_FALSE(head.MetaInterval(interval));
    EXPECT_LE(head.MetaIntText.size(), TAlResponseHead::cMaxKeptValue);
    head.Reset();
    head.AddLine(std::string("icy-metaint: 1\x01\x7f", 16));
    EXPECT_FALSE(head.MetaInterval(interval));
    EXPECT_EQ(head.MetaIntText, "1??");
    // Without the field there is no metadata.
    head.Reset();
    EXPECT_TRUE(head.MetaInterval(interval));
    EXPECT_EQ(interval, 0u);
    // Ranges that make no sense are not taken.
    for (const char* range : {"bytes 20-10/100", "bytes 10-/100", "items 1-2/3", "bytes 1-2"}) {
        SCOPED_TRACE(range);
        head.Reset();
        head.AddLine(std::string("Content-Range: ") + range);
        EXPECT_EQ(head.RangeStart, -1);
    }
}

TEST(IcyStripperTest, AudioAndTitlesComeOutTheSameHoweverTheBodyIsCut)
{
    const std::string audio = Pattern(5000);
    const std::string body = IcyBody(audio, 100, {"One", "Two"});
    for (const size_t piece : {size_t(1), size_t(3), size_t(16), size_t(101), size_t(4097), body.size()}) {
        SCOPED_TRACE(piece);
        TAlIcyStripper stripper(100);
        std::string out;
        std::vector<std::string> titles;
        for (size_t at = 0; at < body.size(); at += piece) {
            const std::string part = body.substr(at, piece);
            stripper.Feed(reinterpret_cast<const uint8_t*>(part.data()), part.size(), out);
            std::string meta;
            if (stripper.TakeMeta(meta))
                titles.push_back(meta);
        }
        EXPECT_EQ(out, audio);
        // Each block once, without its padding; the empty blocks after them give nothing.
        if (piece < 100) {
            EXPECT_EQ(titles, (std::vector<std::string>{"StreamTitle='One';", "StreamTitle='Two';"}));
        } else {
            ASSERT_FALSE(titles.empty());
            EXPECT_EQ(titles.back(), "StreamTitle='Two';");
        }
        EXPECT_FALSE(stripper.InBlock());
    }
    // Without an interval the body is all audio.
    TAlIcyStripper plain;
    std::string out;
    plain.Feed(reinterpret_cast<const uint8_t*>(body.data()), body.size(), out);
    EXPECT_EQ(out, body);
}

TEST(IcyStripperTest, ABlockLongerThanWhatCameIsNotHandedOn)
{
    // The length byte claims 255 x 16 bytes; ten come.
    const std::string body = Pattern(16) + "\xff" + "StreamTitl";
    TAlIcyStripper stripper(16);
    std::string out;
    stripper.Feed(reinterpret_cast<const uint8_t*>(body.data()), body.size(), out);
    EXPECT_EQ(out, Pattern(16));
    EXPECT_TRUE(stripper.InBlock());
    std::string meta;
    EXPECT_FALSE(stripper.TakeMeta(meta));
}

TEST(AlHttpReaderTest, AnIcyStreamGivesItsAudioWithoutTheBlocksAndItsLatestTitle)
{
    const std::string audio = Pattern(100000);
    TLoopbackHttpServer server([&](const TLoopbackConnection& iConnection, const std::string&, int) {
        iConnection.Send("ICY 200 OK\r\nicy-name: test\r\nicy-metaint: 16000\r\nContent-Type: audio/mpeg\r\n\r\n"
                         + IcyBody(audio, 16000, {"Artist - Song", "Artist - Next"}));
    });
    TAlHttpReader reader;
    ASSERT_EQ(reader.Open(server.Url(), Options()), aleOk) << reader.ErrorText();
    EXPECT_EQ(reader.MetaInterval(), 16000u);
    EXPECT_FALSE(reader.Seekable());
    int last = 0;
    EXPECT_EQ(ReadAll(reader, last, 777), audio);
    EXPECT_EQ(last, 0);
    std::string meta;
    ASSERT_TRUE(reader.TakeMeta(meta));
    EXPECT_EQ(meta, "StreamTitle='Artist - Next';");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(Contains(server.Requests()[0], "Icy-MetaData: 1\r\n"));
}

TEST(AlHttpReaderTest, AnswersThatCannotBeStreamedFailTheOpenNamingTheServerAndLeaveNoSocket)
{
    // A fast sender: the head, then far more body than a socket buffer holds.
    const std::string flood = Pattern(1 << 20);
    const auto icy = [&](const std::string& iMetaInt) {
        return "ICY 200 OK\r\nicy-metaint: " + iMetaInt + "\r\nContent-Type: audio/mpeg\r\n\r\n" + flood;
    };
    // Heads that go on and on: one answer's fields, or interim answers without end.
    std::string longHead = "ICY 200 OK\r\nicy-metaint: 16000\r\n";
    while (longHead.size() <= TAlHttpReader::cMaxHeadBytes)
        longHead += "icy-notice: " + std::string(1000, 'n') + "\r\n";
    std::string interims;
    while (interims.size() <= TAlHttpReader::cMaxHeadBytes)
        interims += "HTTP/1.1 100 Continue\r\n\r\n";
    const std::string tooLong = "sent a head of more than " + std::to_string(TAlHttpReader::cMaxHeadBytes) + " bytes";
    const struct {
        const char* Name;
        std::string Answer;
        TAlError Error;
        std::string Said;
    } cases[] = {
        {"negative interval", icy("-1"), aleFileFormat, "icy-metaint \"-1\""},
        {"zero interval", icy("0"), aleFileFormat, "icy-metaint \"0\""},
        {"overflowing interval", icy("99999999999999999999999"), aleFileFormat, "icy-metaint \"99999999999999999999999\""},
        {"huge interval", icy("2147483648"), aleFileFormat, "from 1 to 1048576"},
        {"interval not a number", icy("16k"), aleFileFormat, "icy-metaint \"16k\""},
        {"two intervals", "HTTP/1.0 200 OK\r\nicy-metaint: 16000\r\nicy-metaint: 8000\r\n\r\n" + flood, aleFileFormat,
         "another, different one"},
        {"head too long", longHead + "\r\n" + flood, aleFileFormat, tooLong},
        {"interim answers without end", interims + "HTTP/1.1 200 OK\r\n\r\n" + flood, aleFileFormat, tooLong},
        {"not found", "HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", aleNoInternet, "\"HTTP/1.0 404 Not Found\""},
        {"password wanted", "HTTP/1.0 401 Unauthorized\r\n\r\n", aleDenied, "refused access"},
        {"no status line", "\x17\x03\x01 garbage" + flood, aleFileFormat, "gave no valid answer"},
        {"closed inside the head", "HTTP/1.0 200 OK\r\nContent-Ty", aleFileFormat, "gave no valid answer"},
        {"closed before answering", "", aleFileFormat, "gave no valid answer"},
    };
    const auto attempt = [](const std::string& iUrl, TAlError& oError, std::string& oText) {
        TAlHttpReader reader;
        oError = reader.Open(iUrl, Options());
        oText = reader.ErrorText();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoopbackHttpServer server([&](const TLoopbackConnection& iConnection, const std::string&, int) {
            iConnection.Send(c.Answer);
        });
        const std::string name = "127.0.0.1:" + std::to_string(server.Port());
        TAlError error = aleOk;
        std::string text;
        // The server runs in this process: its end of a connection counts
        // until its answer has returned.
        const auto settled = [&](int iConnections) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (server.Finished() < iConnections && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return OpenDescriptors();
        };
        // One attempt first: libcurl's own descriptors are made once.
        attempt(server.Url(), error, text);
        const int before = settled(int(server.Requests().size()));
        for (int n = 0; n < 5; ++n) {
            attempt(server.Url(), error, text);
            EXPECT_EQ(error, c.Error);
            EXPECT_TRUE(Contains(text, name) && Contains(text, c.Said)) << text;
        }
        EXPECT_EQ(settled(int(server.Requests().size())), before);
    }
}

TEST(AlHttpReaderTest, RedirectsAreFollowedAndCredentialsStayWithTheirHost)
{
    TLoopbackHttpServer target([](const TLoopbackConnection& iConnection, const std::string&, int) {
        iConnection.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\nhello");
    });
    TLoopbackHttpServer first([&](const TLoopbackConnection& iConnection, const std::string& iRequest, int) {
        if (Contains(iRequest, "GET /start "))
            iConnection.Send("HTTP/1.1 302 Found\r\nLocation: /moved\r\nContent-Length: 0\r\n\r\n");
        else
            iConnection.Send("HTTP/1.1 301 Moved\r\nLocation: " + target.Url("/there") + "\r\nContent-Length: 0\r\n\r\n");
    });
    TAlHttpReader reader;
    const std::string url = "http://us%20er:p%40ss@127.0.0.1:" + std::to_string(first.Port()) + "/start";
    ASSERT_EQ(reader.Open(url, Options()), aleOk) << reader.ErrorText();
    int last = 0;
    EXPECT_EQ(ReadAll(reader, last), "hello");
    const std::vector<std::string> asked = first.Requests();
    ASSERT_EQ(asked.size(), 2u);
    // Basic authorisation of "us er:p@ss" with the first request and on the same host; never in the address.
    for (const std::string& request : asked) {
        EXPECT_TRUE(Contains(request, "Authorization: Basic dXMgZXI6cEBzcw==\r\n")) << request;
        EXPECT_FALSE(Contains(request, "p%40ss")) << request;
    }
    ASSERT_EQ(target.Requests().size(), 1u);
    EXPECT_TRUE(Contains(target.Requests()[0], "GET /there ")) << target.Requests()[0];
    EXPECT_FALSE(Contains(target.Requests()[0], "Authorization")) << target.Requests()[0];

    // A redirect that never ends stops at the limit; one to another scheme is refused.
    TLoopbackHttpServer loop([](const TLoopbackConnection& iConnection, const std::string&, int) {
        iConnection.Send("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    });
    TAlHttpReader looping;
    EXPECT_EQ(looping.Open(loop.Url(), Options()), aleFileOpen);
    EXPECT_EQ(int(loop.Requests().size()), TAlHttpReader::cMaxRedirects + 1);
    TLoopbackHttpServer elsewhere([](const TLoopbackConnection& iConnection, const std::string&, int) {
        iConnection.Send("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
    });
    TAlHttpReader leaving;
    EXPECT_NE(leaving.Open(elsewhere.Url(), Options()), aleOk);
}

TEST(AlHttpReaderTest, ASilentServerFailsTheOpenAndAStillBodyTheReadAndAnAbortEndsAWait)
{
    TLoopbackHttpServer mute([](const TLoopbackConnection& iConnection, const std::string&, int) {
        iConnection.Hold(20000);
    });
    TAlHttpReader waiting;
    TAlHttpReader::TOptions options = Options(300);
    options.ConnectTimeoutMs = 300;
    // Without the deadline the open would end only when the server lets go, as no answer.
    EXPECT_EQ(waiting.Open(mute.Url(), options), aleTimeout);
    EXPECT_TRUE(Contains(waiting.ErrorText(), "no complete answer in time")) << waiting.ErrorText();

    TLoopbackHttpServer still([](const TLoopbackConnection& iConnection, const std::string&, int) {
        iConnection.Send("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\nabc");
        iConnection.Hold(20000);
    });
    TAlHttpReader reading;
    ASSERT_EQ(reading.Open(still.Url(), Options(300)), aleOk) << reading.ErrorText();
    int last = 0;
    EXPECT_EQ(ReadAll(reading, last), "abc");
    EXPECT_EQ(last, -1);
    EXPECT_EQ(reading.Error(), aleTimeout);
    EXPECT_TRUE(Contains(reading.ErrorText(), "sent nothing for 300 ms")) << reading.ErrorText();

    // The failed read has let go of its connection.
    uint8_t byte = 0;
    EXPECT_EQ(reading.Read(&byte, 1), -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (still.Finished() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(still.Finished(), 1);

    std::atomic<bool> abort{false};
    TAlHttpReader::TOptions patient = Options(20000);
    patient.Abort = &abort;
    TAlHttpReader stopped;
    ASSERT_EQ(stopped.Open(still.Url(), patient), aleOk) << stopped.ErrorText();
    std::atomic<int> result{1};
    std::thread reader([&] {
        int end = 0;
        ReadAll(stopped, end);
        result = end;
    });
    abort = true;
    reader.join();
    EXPECT_EQ(result.load(), -1);
    EXPECT_TRUE(Contains(stopped.ErrorText(), "was stopped")) << stopped.ErrorText();
}

namespace {

// Serves iBody as a file; with iRanges it answers "Range: bytes=N-" with the part from N.
TLoopbackHttpServer::TAnswer FileAnswer(const std::string& iBody, bool iRanges)
{
    return [iBody, iRanges](const TLoopbackConnection& iConnection, const std::string& iRequest, int) {
        const size_t range = iRequest.find("Range: bytes=");
        if (iRanges && range != std::string::npos) {
            const size_t from = std::stoul(iRequest.substr(range + 13));
            iConnection.Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-"
                             + std::to_string(iBody.size() - 1) + "/" + std::to_string(iBody.size())
                             + "\r\nContent-Length: " + std::to_string(iBody.size() - from) + "\r\n\r\n"
                             + iBody.substr(from));
            return;
        }
        iConnection.Send(std::string("HTTP/1.1 200 OK\r\n") + (iRanges ? "Accept-Ranges: bytes\r\n" : "")
                         + "Content-Length: " + std::to_string(iBody.size()) + "\r\n\r\n" + iBody);
    };
}

} // namespace

TEST(AlHttpReaderTest, AFileWhoseServerTakesRangesIsSeekable)
{
    const std::string body = Pattern(100000);
    TLoopbackHttpServer server(FileAnswer(body, true));
    TAlHttpReader reader;
    ASSERT_EQ(reader.Open(server.Url("/file.wav"), Options()), aleOk) << reader.ErrorText();
    EXPECT_TRUE(reader.Seekable());
    EXPECT_EQ(reader.Size(), 100000);
    uint8_t buffer[10];
    ASSERT_EQ(reader.Read(buffer, 10), 10);
    for (const int64_t offset : {int64_t(50000), int64_t(5), int64_t(99990)}) {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(reader.Seek(offset)) << reader.ErrorText();
        EXPECT_EQ(reader.Position(), offset);
        ASSERT_EQ(reader.Read(buffer, 10), 10);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), Pattern(10, size_t(offset)));
    }
    EXPECT_TRUE(reader.Seek(100000));
    EXPECT_EQ(reader.Read(buffer, 10), 0);
    EXPECT_FALSE(reader.Seek(100001));
    EXPECT_FALSE(reader.Seek(-1));

    // Without ranges the size is known but seeking fails.
    TLoopbackHttpServer plain(FileAnswer(body, false));
    TAlHttpReader unranged;
    ASSERT_EQ(unranged.Open(plain.Url("/file.wav"), Options()), aleOk) << unranged.ErrorText();
    EXPECT_FALSE(unranged.Seekable());
    EXPECT_EQ(unranged.Size(), 100000);
    EXPECT_FALSE(unranged.Seek(50000));
}

TEST(AlHttpReaderTest, ABodyCutInsideAMetadataBlockEndsTheStream)
{
    TLoopbackHttpServer server([](const TLoopbackConnection& iConnection, const std::string&, int) {
        iConnection.Send("ICY 200 OK\r\nicy-metaint: 16\r\n\r\n" + Pattern(16) + "\xff" + "StreamTitle='cut");
    });
    TAlHttpReader reader;
    ASSERT_EQ(reader.Open(server.Url(), Options()), aleOk) << reader.ErrorText();
    int last = -1;
    EXPECT_EQ(ReadAll(reader, last), Pattern(16));
    EXPECT_EQ(last, 0);
    std::string meta;
    EXPECT_FALSE(reader.TakeMeta(meta));
}

class TAlNetworkStreamTest : public TAudioLayerTest {
};

TEST_F(TAlNetworkStreamTest, AStreamWithAnAbsurdIntervalIsNotOpenedAndTheLayerSaysWhy)
{
    TLoopbackHttpServer server([](const TLoopbackConnection& iConnection, const std::string&, int) {
        iConnection.Send("ICY 200 OK\r\nicy-metaint: -1\r\nContent-Type: audio/mpeg\r\n\r\n" + Pattern(1 << 20));
    });
    EXPECT_EQ(AlStreamCreateUrl(server.Url("/live.mp3"), 0), 0u);
    EXPECT_EQ(AlGetLastError(), aleFileFormat);
    const std::string text = AlGetLastErrorText();
    EXPECT_TRUE(Contains(text, "127.0.0.1:" + std::to_string(server.Port()) + " sent icy-metaint \"-1\"")) << text;
    // The next call's error has no text of the last one.
    EXPECT_EQ(AlStreamCreateUrl("ftp://127.0.0.1/x.mp3", 0), 0u);
    EXPECT_EQ(AlGetLastErrorText(), "");
}

TEST_F(TAlNetworkStreamTest, AFileOnAServerThatTakesRangesHasALengthAndSeeks)
{
    const std::string path = WriteRampWav("file.wav", 48000);
    std::ifstream in(path, std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(in)), {});
    TLoopbackHttpServer server(FileAnswer(body, true));
    const TAlHandle stream = AlStreamCreateUrl(server.Url("/file.wav"), 0);
    ASSERT_NE(stream, 0u) << AlGetLastError() << " " << AlGetLastErrorText();
    EXPECT_EQ(AlChannelGetLength(stream), 48000 * 4);
    ASSERT_TRUE(AlChannelSetPosition(stream, 30000 * 4));
    const std::vector<float> samples = Pull(stream, 1, 1000);
    ASSERT_EQ(samples.size(), 1000u);
    EXPECT_EQ(samples[0], RampValue(30000));
    EXPECT_EQ(samples[999], RampValue(30999));
    EXPECT_TRUE(AlStreamFree(stream));
}
