/*
 * Renders a playlist to an audio file on the calling thread. The cueable items go through a
 * multiplexer into a decoding mixer stream, and pulling blocks from that stream drives the DSP
 * chain and the encoder attached to it; the loop itself only counts the bytes. The order of the
 * locals matters: on the way out the session goes first, then the multiplexer and the mixer, then
 * the chain is detached, and the stream is freed last. Errors leave as exceptions, after an open
 * encoder session has been discarded.
 */
#include "modules/Mixdown/Mixdown.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"
#include "modules/BassAudio/Encoding/BassEncoderSession.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/Sources/BassMultiAudioSource.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Atomic, so the limit can be set on one thread while a render reads it on another.
std::atomic<int> gStallTimeoutSeconds{60};

// Frees the mixer stream on every way out; the encoder on it is stopped
// (or discarded) before.
class TStreamGuard
{
public:
    explicit TStreamGuard(TBassHandle iStream) : fStream(iStream) {}
    ~TStreamGuard() { AlStreamFree(fStream); }
    // A copy would free the same handle twice.
    TStreamGuard(const TStreamGuard&) = delete;
    TStreamGuard& operator=(const TStreamGuard&) = delete;

private:
    TBassHandle fStream;
};

// Takes the chain off the stream on every way out. It must be declared after the stream guard, so
// that it runs while the stream still exists. It holds a plain pointer, so the options must keep
// the chain alive; null is allowed and does nothing.
class TChainGuard
{
public:
    explicit TChainGuard(IStreamDSPPluginList* iChain) : fChain(iChain) {}
    ~TChainGuard()
    {
        // An exception that leaves a destructor ends the program.
        try {
            if (fChain)
                fChain->Detach();
        } catch (const std::exception&) {
            // Detaching cannot undo anything more; the stream goes anyway.
        }
    }
    TChainGuard(const TChainGuard&) = delete;
    TChainGuard& operator=(const TChainGuard&) = delete;

private:
    IStreamDSPPluginList* fChain;
};

} // namespace

void SetMixdownStallTimeout(int iSeconds)
{
    // Zero and negative values become 1 second.
    gStallTimeoutSeconds = qMax(1, iSeconds);
}

TMixdownOptions DefaultMixdownOptions(IInstanceData* iInstance)
{
    TMixdownOptions options;
    options.SampleRate = iInstance->GetSystemSampleRate();
    options.EncoderSettings = MakeInstanceObject<TBassFileEncoderSettings>(iInstance);
    options.DSPPlugins = MakeInstanceObject<TBassStreamDSPPluginList>(iInstance, false);
    // Without arguments this sets every bit, so all regions are included.
    options.IncludedRegions.set();
    options.CreateCueSheet = false;
    options.CueSheetItemTypes = TEnumSet<TPlaylistItemTypes>::AllValues();
    return options;
}

TRef<IPlaylist> FilterMixdownItems(IInstanceData* iInstance, IPlaylist* iItems, QStringList& oIgnored)
{
    const TRef<IPlaylist> result = iInstance->GetFactory()->CreatePlaylist();
    oIgnored.clear();
    // Held over the whole loop, so that the count and the indexes stay valid together.
    TReadScope<IPlaylist> read(*iItems);
    for (int i = 0; i < iItems->GetCount(); ++i) {
        const TRef<IPlaylistItem> item = iItems->GetItem(i);
        if (!item)
            continue;
        // Of five entries with one empty and one not cueable, three reach the result and one
        // summary is reported; the empty one is in neither.
        if (item->GetCapabilities().Contains(picCueable))
            result->Add(item.Get());
        else
            oIgnored.append(item->GetSummary());
    }
    return result;
}

void RenderMixdown(IInstanceData* iInstance, IPlaylist* iItems, const QString& iFilename, IProgressIndicator* iProgress,
                   const TMixdownOptions& iOptions)
{
    // Checked before anything is created, as the mode is read through this pointer further down.
    if (!iOptions.EncoderSettings)
        throw EMessage(Tr("Mixdown without encoder settings"));
    // Callers such as the script functions pass null; after the next line the indicator is used
    // without a check.
    TRef<IProgressIndicator> progress(iProgress);
    EnsureProgressIndicator(progress);

    QStringList ignored;
    const TRef<IPlaylist> items = FilterMixdownItems(iInstance, iItems, ignored);
    if (!ignored.isEmpty()) {
        ISystemLog* log = iInstance->GetSystemLog();
        if (log) {
            log->Log(lcWarning, Tr("The following items cannot be mixed down and will be ignored:"));
            for (const QString& summary : ignored)
                log->Log(lcWarning, summary);
        }
    }

    const TRef<IMultiPlaylist> multi = iInstance->GetFactory()->CreateMultiPlaylist();
    multi->AddPlaylist(items.Get(), 0, true, 0, 0, 0, nullptr);

    const int channels = iOptions.EncoderSettings->GetMode() == esmMono ? 1 : 2;
    // A rate from a script or a setting: none means the system's, others are
    // kept to what the encoders take.
    const int rate = iOptions.SampleRate > 0 ? qBound(8000, iOptions.SampleRate, 384000)
                                             : iInstance->GetSystemSampleRate();
    // The decode flag means the samples are fetched by AlChannelGetData instead of being played,
    // and the end flag lets the stream end once its sources have.
    const TBassHandle stream = AlMixerCreate(uint32_t(rate), uint32_t(channels), kAlSampleFloat | kAlStreamDecode | kAlMixerEnd);
    if (stream == 0)
        throw Exception(Tr("Error creating BASS mixer channel: %1").arg(BassErrorToText(AlGetLastError())));
    const TStreamGuard streamGuard(stream);

    IStreamDSPPluginList* chain = iOptions.DSPPlugins.Get();
    // Made before Attach, so a chain that fails halfway through attaching is detached too.
    const TChainGuard chainGuard(chain);
    if (chain)
        chain->Attach(stream);

    const TRef<TBassMixer> mixer = MakeInstanceObject<TBassMixer>(iInstance, stream, 1);
    TRef<TBassStreamMultiplexer> multiplexer = MakeInstanceObject<TBassStreamMultiplexer>(
        iInstance, TRef<IAudioSink>(mixer.Get()), multi.Get(), iOptions.IncludedRegions, apMixdown, false,
        TRef<IMutex>());

    const TRef<TBassFileEncoder> encoder = MakeInstanceObject<TBassFileEncoder>(iInstance);
    // SetupEncoder gets this copy, and the messages and the cue sheet use it afterwards, so a name
    // changed there carries through.
    QString filename = iFilename;
    std::unique_ptr<TBassEncoderSession> session =
        encoder->SetupEncoder(iOptions.EncoderSettings.Get(), stream, filename, 0, false, {});

    try {
        // Progress is counted in bytes of float samples: 10 seconds of stereo at 44100 Hz are
        // 44100 * 2 * 4 * 10 = 3528000. An empty mix still gets a total of 1.
        const qint64 expected = qMax<qint64>(1, AlChannelSecondsToBytes(stream, multi->GetDuration()));
        const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(expected, rmPercent);
        std::vector<char> buffer(cMixdownBlockBytes);
        qint64 count = 0;
        // The limit for missing data is fixed here for the whole render, while the wait for the
        // encoder reads the current value for each block.
        const auto stall = std::chrono::seconds(gStallTimeoutSeconds.load());
        auto lastData = std::chrono::steady_clock::now();
        for (;;) {
            // Room is needed before the read, because the read itself hands the block to the
            // encoder.
            if (!session->WaitForRoom(cMixdownBlockBytes, int(gStallTimeoutSeconds.load()) * 1000))
                throw Exception(Tr("The encoder for %1 takes no more audio.").arg(filename));
            const int64_t read = AlChannelGetData(stream, buffer.data(), cMixdownBlockBytes);
            if (read < 0 && AlGetLastError() == aleEnded)
                break;
            if (read > 0) {
                count += read;
                lastData = std::chrono::steady_clock::now();
                access->SetPosition(count);
                continue;
            }
            // The end flag of the multiplexer arrives through its queue; the
            // mixer's own end is what ends the loop here.
            if (multiplexer->IsEnded())
                break;
            // The clock restarts with each block received, so this limits a gap in the data and
            // not the length of the render.
            if (std::chrono::steady_clock::now() - lastData > stall)
                throw Exception(Tr("No audio came from the mix for %1 seconds.").arg(gStallTimeoutSeconds.load()));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        access->SetResult(QString());
        multiplexer = nullptr;
        // Tested while the session is still open, so that the handler below discards the output
        // instead of leaving a file with gaps.
        if (session->GetDroppedBytes() > 0)
            throw Exception(Tr("The encoder for %1 fell behind and audio was lost.").arg(filename));
        session->Stop();
        // Clearing the pointer marks the audio file as finished: if the cue sheet then fails, the
        // handler finds no session and leaves the file alone.
        session.reset();
        if (iOptions.CreateCueSheet) {
            const TRef<IStrings> lines =
                multi->CreateCueSheet(filename, 0, iOptions.IncludedRegions, iOptions.CueSheetItemTypes);
            // The suffix is appended, not exchanged: mix.wav gets mix.wav.cue.
            lines->SaveToFile(filename + QStringLiteral(".cue"));
        }
    } catch (...) {
        if (session)
            session->Discard();
        throw;
    }
}
