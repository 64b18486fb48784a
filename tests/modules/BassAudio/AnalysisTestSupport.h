/*
 * Runs external tools, writes float WAV files and builds the fixture that analysis tests derive
 * from. SetUp registers enumerations and dispatchers first, then hands a factory and a file
 * manager to fInstance; TearDown undoes this in reverse. Derived fixtures that override SetUp must
 * call the base version before they use Path, Sox or NewItem, since those depend on the folder and
 * the factory.
 */
#pragma once

// What the analysis and tag tests share: an instance with a real factory,
// the file manager and the audio engine's analysis classes, a temporary
// folder, and the outside tools (sox, ffmpeg, tag writers) that make and
// check their files.

#include "AudioLayer/AudioLayer.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/FileAccess/FileManager.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Module.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisClasses.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace
// where QString lives. Without it a failed comparison would print the string as a container of
// characters.
inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

struct TToolResult
{
    // Stays -1 unless the tool ends normally; both outputs are also empty after a failed start or
    // a timeout.
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Errors;
};

// Runs a tool without a shell; exit code -1 when it did not start or end in time.
inline TToolResult RunTool(const QString& iProgram, const QStringList& iArguments,
                           const QByteArray& iInput = QByteArray(), int iTimeoutMs = 60000)
{
    TToolResult result;
    QProcess process;
    process.start(iProgram, iArguments);
    if (!process.waitForStarted(10000))
        return result;
    if (!iInput.isEmpty())
        process.write(iInput);
    // Closing standard input sends end of file. A tool that reads its input to the end would
    // otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(iTimeoutMs)) {
        process.kill();
        // Waits for the killed process to go before QProcess is destroyed.
        process.waitForFinished();
        return result;
    }
    // After a crash exitCode() has no valid meaning, so it is mapped to -1 and cannot pass for
    // success.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Output = process.readAllStandardOutput();
    result.Errors = process.readAllStandardError();
    return result;
}

// A 32-bit float WAV of interleaved samples.
inline void WriteFloatWav(const QString& iPath, int iRate, int iChannels, const std::vector<float>& iSamples)
{
    QByteArray bytes;
    // Values are appended in the byte order of the host, which matches WAV on little-endian
    // machines.
    const auto u32 = [&](quint32 iValue) { bytes.append(reinterpret_cast<const char*>(&iValue), 4); };
    const auto u16 = [&](quint16 iValue) { bytes.append(reinterpret_cast<const char*>(&iValue), 2); };
    const quint32 dataBytes = quint32(iSamples.size() * 4);
    bytes.append("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    u32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    u32(16);
    // Format tag 3 means IEEE float. For stereo at 44100 Hz the byte rate below is 352800 and the
    // block size 8.
    u16(3);
    u16(quint16(iChannels));
    u32(quint32(iRate));
    u32(quint32(iRate * iChannels * 4));
    u16(quint16(iChannels * 4));
    u16(32);
    bytes.append("data");
    u32(dataBytes);
    bytes.append(reinterpret_cast<const char*>(iSamples.data()), qsizetype(dataBytes));
    QFile file(iPath);
    // A fatal assertion leaves just this function; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A macro and not a function, so that the assertion returns from the test itself. It can be used
// only in functions returning void.
#define ASSERT_TOOL(...)                                                                                    \
    do {                                                                                                    \
        const TToolResult toolResult_ = RunTool(__VA_ARGS__);                                               \
        ASSERT_EQ(toolResult_.ExitCode, 0) << toolResult_.Errors.toStdString();                            \
    } while (false)

class AnalysisTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterBassAudioEnumerationTables();
        RegisterPlaylistItemEnumerations();
        InitializeSharedMessageDispatchers();
        AlInit();
        ASSERT_TRUE(fDir.isValid());
        fFactory = std::make_unique<TFactory>(&fInstance, FakeItemFactoryConstructors());
        // The instance gets plain pointers; the fixture's fields are the owners.
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
        for (const TClass analysisClass : AudioAnalysisClasses())
            ProvideClass(fFactory.get(), analysisClass, 0);
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
    }
    void TearDown() override
    {
        // Each object is detached from the instance before the fixture releases it, so the
        // instance is not left pointing at a destroyed one.
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    QString Path(const QString& iName) const { return fDir.filePath(iName); }

    TRef<IFilePlaylistItem> NewItem(const QString& iFilename)
    {
        const TRef<IFilePlaylistItem> item = QueryForced<IFilePlaylistItem>(
            fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("File")));
        item->SetFilename(iFilename);
        return item;
    }

    // sox's synth into iName (its extension picks the format); iEffects are
    // sox effects after the output name.
    QString Sox(const QString& iName, const QStringList& iSynthAndEffects, int iRate = 44100, int iChannels = 2,
                const QStringList& iFormat = {})
    {
        const QString path = Path(iName);
        QStringList args{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(iRate), QStringLiteral("-c"),
                         QString::number(iChannels)};
        // Format options must precede the output path and effects follow it, for example: sox -n
        // -r 44100 -c 2 -b 16 song.wav synth 1 sine 440.
        args += iFormat;
        args << path;
        args += iSynthAndEffects;
        const TToolResult result = RunTool(QStringLiteral("sox"), args);
        // A fatal assertion cannot be used in a function that returns a value, so the path comes
        // back even when sox failed.
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        return path;
    }

    // Declared first and so destroyed last, because the factory and the file manager are created
    // with its address.
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TFileManager> fFileManager;
    QTemporaryDir fDir;
};
