#pragma once

// Shared helpers of the audio layer tests: a layer per test, a temporary
// folder, WAV writing, sync recording and command-line tools.

#include "AudioLayer/AudioLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TAudioLayerTest : public ::testing::Test {
protected:
    static constexpr uint32_t cRate = 48000;

    void SetUp() override
    {
        TAlInitOptions options;
        options.SampleRate = cRate;
        ASSERT_TRUE(AlInit(options));
        char pattern[] = "/tmp/audiolayer-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
    }

    void TearDown() override
    {
        EXPECT_TRUE(AlFree());
        std::error_code ignored;
        std::filesystem::remove_all(fDir, ignored);
    }

    std::string Path(const std::string& iName) const { return (fDir / iName).string(); }

    // Float WAV with the given interleaved samples.
    std::string WriteFloatWav(const std::string& iName, uint32_t iRate, uint32_t iChannels, const std::vector<float>& iSamples) const
    {
        const std::string path = Path(iName);
        std::ofstream out(path, std::ios::binary);
        auto put = [&](uint32_t value, int size) {
            for (int i = 0; i < size; ++i)
                out.put(static_cast<char>(value >> (8 * i)));
        };
        const uint32_t dataBytes = static_cast<uint32_t>(iSamples.size() * 4);
        out.write("RIFF", 4);
        put(36 + dataBytes, 4);
        out.write("WAVEfmt ", 8);
        put(16, 4);
        put(3, 2);
        put(iChannels, 2);
        put(iRate, 4);
        put(iRate * iChannels * 4, 4);
        put(iChannels * 4, 2);
        put(32, 2);
        out.write("data", 4);
        put(dataBytes, 4);
        out.write(reinterpret_cast<const char*>(iSamples.data()), dataBytes);
        return path;
    }

    // Mono ramp: sample k is (k % 1000) / 1000, so every frame is recognisable.
    static float RampValue(int64_t iFrame) { return float(iFrame % 1000) / 1000.0f; }
    std::string WriteRampWav(const std::string& iName, int64_t iFrames, uint32_t iRate = cRate) const
    {
        std::vector<float> samples(static_cast<size_t>(iFrames));
        for (int64_t k = 0; k < iFrames; ++k)
            samples[static_cast<size_t>(k)] = RampValue(k);
        return WriteFloatWav(iName, iRate, 1, samples);
    }

    static std::string RunCommand(const std::string& iCommand)
    {
        std::string output;
        FILE* pipe = popen((iCommand + " 2>&1").c_str(), "r");
        if (!pipe)
            return output;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
        return output;
    }

    // Pulls exactly iFrames frames of a channel nothing else pulls, in
    // pulls of at most fPullFrames (0: all at once).
    std::vector<float> Pull(TAlHandle iChannel, uint32_t iChannels, size_t iFrames) const
    {
        std::vector<float> samples(iFrames * iChannels);
        size_t done = 0;
        while (done < iFrames) {
            const size_t wanted = fPullFrames > 0 ? std::min<size_t>(fPullFrames, iFrames - done) : iFrames - done;
            const int64_t bytes = AlChannelGetData(iChannel, samples.data() + done * iChannels,
                                                   static_cast<uint32_t>(wanted * iChannels * 4));
            if (bytes <= 0)
                break;
            done += static_cast<size_t>(bytes) / (iChannels * 4);
        }
        samples.resize(done * iChannels);
        return samples;
    }

    std::filesystem::path fDir;
    uint32_t fPullFrames = 0;
};

// Render tests run at several pull sizes: a result must not depend on how
// the output is cut into blocks.
class TAudioLayerBlockTest : public TAudioLayerTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        TAudioLayerTest::SetUp();
        fPullFrames = GetParam();
    }
};

#define KV_AUDIO_BLOCK_SIZES ::testing::Values(64u, 441u, 4096u)

// Records every sync callback it receives.
struct TSyncRecorder {
    struct TCall {
        TAlHandle Sync;
        TAlHandle Channel;
        int64_t Data;
    };
    static void Proc(TAlHandle iSync, TAlHandle iChannel, int64_t iData, void* iUser)
    {
        auto* self = static_cast<TSyncRecorder*>(iUser);
        std::lock_guard lock(self->Lock);
        self->Calls.push_back({iSync, iChannel, iData});
    }
    std::vector<TCall> Snapshot()
    {
        EXPECT_TRUE(AlSyncFlush(5000));
        std::lock_guard lock(Lock);
        return Calls;
    }
    std::mutex Lock;
    std::vector<TCall> Calls;
};

// Constant-value source of any channel count, one value per channel.
struct TConstantSource {
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        const auto* self = static_cast<const TConstantSource*>(iUser);
        const size_t channels = self->Values.size();
        for (uint32_t f = 0; f < iFrames; ++f)
            for (size_t c = 0; c < channels; ++c)
                oBuffer[f * channels + c] = self->Values[c];
        return iFrames;
    }
    std::vector<float> Values;
};
