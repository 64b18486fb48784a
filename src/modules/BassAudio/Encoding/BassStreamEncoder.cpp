#include "modules/BassAudio/Encoding/BassStreamEncoder.h"

#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Encoding/EncoderCommand.h"
#include "modules/BassAudio/Encoding/EncoderProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>
#include <thread>
#include <vector>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// About ten seconds of 48 kHz stereo float: room for a slow output.
constexpr uint32_t cTapBytes = 4 * 1024 * 1024;
constexpr uint32_t cReadBytes = 32768;
// Reads of less than this wait a batch time before the next: the render
// path never wakes a reader, and polling it every millisecond would cost a
// wake-up each time (the tap holds seconds, so nothing is lost meanwhile).
constexpr int64_t cBatchBytes = cReadBytes / 4;
constexpr auto cBatchTime = std::chrono::milliseconds(20);

} // namespace

bool TBassStreamEncoder::ProgramExists(const QStringList& iArguments)
{
    if (iArguments.isEmpty() || iArguments.front().isEmpty())
        return false;
    const QString program = iArguments.front();
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

TBassStreamEncoder::TBassStreamEncoder(const QStringList& iArguments, const QString& iCommandLine,
                                       TBassHandle iChannel, TOutput iOutput, TNotify iNotify)
    : fArguments(iArguments), fChannel(iChannel), fOutput(std::move(iOutput)), fNotify(std::move(iNotify))
{
    const auto fail = [&](const QString& iReason) {
        throw Exception(Tr("Error starting encoding process \"%1\": %2").arg(iCommandLine, iReason));
    };
    if (!ProgramExists(iArguments))
        fail(Tr("%1 missing?").arg(iArguments.value(0)));
    TAlChannelInfo info;
    if (!AlChannelGetInfo(iChannel, info) || info.Rate == 0 || info.Channels == 0)
        fail(Tr("the stream cannot be read"));
    fChannels = info.Channels;
    fTap = AlChannelSetTap(iChannel, cTapBytes);
    if (fTap == 0)
        fail(Tr("the stream cannot be read"));
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> ready = started->get_future();
    fThread = std::thread([this, started] { Run(started); });
    try {
        ready.get();
    } catch (const Exception& e) {
        fThread.join();
        AlChannelRemoveTap(fChannel, fTap);
        fail(e.Message());
    } catch (...) {
        fThread.join();
        AlChannelRemoveTap(fChannel, fTap);
        throw;
    }
}

TBassStreamEncoder::~TBassStreamEncoder()
{
    Stop();
}

void TBassStreamEncoder::Stop()
{
    if (fStopped)
        return;
    fStopped = true;
    fStopping = true;
    if (fThread.joinable())
        fThread.join();
    AlChannelRemoveTap(fChannel, fTap);
    fActive = false;
}

void TBassStreamEncoder::Run(std::shared_ptr<std::promise<void>> iStarted)
{
    // The output's status once it has refused a block.
    int outputStatus = cOutputTaken;
    int status = 0;
    try {
        const auto deliver = [&](const QByteArray& iBytes) {
            if (outputStatus != cOutputTaken || iBytes.isEmpty())
                return;
            const int taken = fOutput ? fOutput(iBytes.constData(), iBytes.size()) : cOutputTaken;
            if (taken == cOutputTaken)
                fOutputBytes += iBytes.size();
            else
                outputStatus = taken;
        };
        // Made on this thread: the child's pipes belong to it.
        TEncoderProcess process(fArguments, deliver);
        fActive = true;
        iStarted->set_value();
        iStarted.reset();

        std::vector<float> buffer(cReadBytes / 4);
        std::vector<qint16> pcm16;
        while (!fStopping) {
            // What the tap has now; a short read waits a batch time below
            // (the tap's own wait polls every millisecond).
            const int64_t bytes = AlTapRead(fTap, buffer.data(), cReadBytes, 0);
            if (bytes < 0)
                break;
            if (bytes == 0) {
                std::this_thread::sleep_for(cBatchTime);
                continue;
            }
            const size_t samples = size_t(bytes) / 4;
            FloatToPcm16(buffer.data(), samples, pcm16);
            process.Write(reinterpret_cast<const char*>(pcm16.data()), qint64(samples * 2));
            if (outputStatus != cOutputTaken) {
                status = outputStatus;
                break;
            }
            if (bytes < cBatchBytes && !fStopping)
                std::this_thread::sleep_for(cBatchTime);
        }
        // The destructor kills and reaps the program.
    } catch (const Exception&) {
        if (iStarted) {
            iStarted->set_exception(std::current_exception());
            return;
        }
        status = cNotifyEncoderDied;
    } catch (...) {
        if (iStarted) {
            iStarted->set_exception(std::current_exception());
            return;
        }
        status = cNotifyEncoderDied;
    }
    fActive = false;
    if (status != 0 && !fStopping && fNotify)
        fNotify(status);
}
