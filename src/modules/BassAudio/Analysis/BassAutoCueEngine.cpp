/*
 * Turns level thresholds from the configuration into cue in, fade out and cue out times, either at
 * once on the calling thread or through the shared pool. A request becomes a TAutoCueSearch
 * holding linear levels, and Detect decodes the file with it and returns seconds; it reads no
 * engine fields, so the search must carry each setting it needs. Detect picks one of two scans by
 * codec and applies the fade limit after either. Queued requests try the kept results first, then
 * the pool, and fall back to detection on the spot when neither can serve them.
 */
#include "modules/BassAudio/Analysis/BassAutoCueEngine.h"

#include "Foundation/PathTools.h"
#include "modules/BassAudio/Analysis/AutoCueAnalysisPool.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/TextTools.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"

#include <cmath>
#include <vector>

KV_DEFINE_CLASS(TBassAutoCueEngine, [](TClassInfoBuilder<TBassAutoCueEngine>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassAutoCueEngine")));
    b.Implements<IAutoCueEngine, IAutoCueAnalysisQueue>();
})

namespace {

const QString cCategory = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("AutoCue");
// Bounds of the configured block size, in samples.
constexpr quint32 cMinBufferSamples = 1024;
// As 4-byte floats this is 64 MiB, so the byte count computed in Detect still fits in 32 bits.
constexpr quint32 cMaxBufferSamples = 16u * 1024u * 1024u;

// Converts decibels to a linear magnitude: -20 gives 10^(-20/20) = 0.1. From -200 down the result
// is exactly 0, and because the scans compare with "greater than", every non-zero sample then
// counts as sound.
float ThresholdToLinear(int iDb)
{
    return iDb <= -200 ? 0.0f : float(std::pow(10.0, double(iDb) / 20.0));
}

// Reads the entry as text so that fractions and either decimal separator are accepted; the
// fraction is cut off, so "-20.7" becomes -20. Text that is no finite number gives the default.
int ReadThreshold(IConfiguration* iConfig, const QString& iKey, int iDefault)
{
    const QString text = iConfig->ReadString(cCategory, cSection, iKey, QString::number(iDefault));
    double value = 0.0;
    if (!TryStrToFloatAnySep(text.trimmed(), value) || !std::isfinite(value))
        return iDefault;
    // Bounded while still a double, because converting a value outside the range of int is
    // undefined.
    return int(qBound(-1000.0, std::trunc(value), 1000.0));
}

} // namespace

TBassAutoCueEngine::TBassAutoCueEngine(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
    // These values double as the defaults of the threshold reads below, so they must be set before
    // the configuration is consulted; without a configuration they stay in force.
    fSettings = {TMarkerSetting{true, -200}, TMarkerSetting{true, -20}, TMarkerSetting{true, -200}};
    IConfiguration* config = iInstance->GetConfig();
    if (!config)
        return;
    const QString keys[] = {QStringLiteral("CueIn"), QStringLiteral("FadeOut"), QStringLiteral("CueOut")};
    for (size_t i = 0; i < fSettings.size(); ++i) {
        fSettings[i].Enabled = config->ReadOnOff(cCategory, cSection, keys[i] + QStringLiteral("Enabled"), true);
        fSettings[i].Threshold =
            ReadThreshold(config, keys[i] + QStringLiteral("Threshold"), fSettings[i].Threshold);
    }
    // A negative entry becomes 0, which means no limit.
    fMaxFadeLength = qMax(0.0, config->ReadFloat(cCategory, cSection, QStringLiteral("MaxFadeLength"), 0.0));
    const int buffer = config->ReadInteger(cCategory, cSection, QStringLiteral("BufferSize"), 262144);
    // Negative sizes are raised to 0 before the cast, since -1 as quint32 would be huge and end at
    // the upper bound; this way it ends at the lower one, 1024.
    fSearchBufferSize = qBound(cMinBufferSamples, quint32(qMax(0, buffer)), cMaxBufferSamples);
}

void TBassAutoCueEngine::PerformAutoCue(IFilePlaylistItem* iItem)
{
    PerformAutoCueSelective(iItem, TCuePositionTypes{ptCueIn, ptFadeOut, ptCueOut}, false);
}

// A marker is searched only when iTypes names it and it is either enabled or forced; iForce
// overrides the switches but never adds a marker missing from iTypes. The thresholds are filled in
// for unsearched markers too.
TAutoCueSearch TBassAutoCueEngine::ConfiguredSearch(TCuePositionTypes iTypes, bool iForce) const
{
    TAutoCueSearch search;
    search.CueIn = iTypes.Contains(ptCueIn) && (iForce || fSettings[0].Enabled);
    search.FadeOut = iTypes.Contains(ptFadeOut) && (iForce || fSettings[1].Enabled);
    search.CueOut = iTypes.Contains(ptCueOut) && (iForce || fSettings[2].Enabled);
    search.CueInLevel = ThresholdToLinear(fSettings[0].Threshold);
    search.FadeOutLevel = ThresholdToLinear(fSettings[1].Threshold);
    search.CueOutLevel = ThresholdToLinear(fSettings[2].Threshold);
    search.MaxFadeLength = fMaxFadeLength;
    search.BufferSamples = fSearchBufferSize;
    if (IConfiguration* config = Instance()->GetConfig())
        search.Prescan = config->ReadOnOff(cCategory, cSection, QStringLiteral("SetPos"), true);
    return search;
}

// Runs on the caller's thread and returns after the markers are written. Each marker in iTypes is
// written even if it was switched off or nothing exceeded its level; it then gets 0.0 from the
// default result. If Detect raises, no marker has been touched.
void TBassAutoCueEngine::PerformAutoCueSelective(IFilePlaylistItem* iItem, TCuePositionTypes iTypes, bool iForce)
{
    const TAutoCueSearch search = ConfiguredSearch(iTypes, iForce);
    TAutoCueResult result;
    if (search.CueIn || search.FadeOut || search.CueOut) {
        const TRef<IFileData> data = iItem->CreateFileData(apOnAir);
        result = Detect(data.Get(), search);
    }
    // Decoding takes seconds: the item is locked only to write the results.
    const TUpdateScope update(*iItem);
    if (iTypes.Contains(ptCueIn))
        iItem->SetCuePosition(ptCueIn, result.CueIn);
    if (iTypes.Contains(ptFadeOut))
        iItem->SetCuePosition(ptFadeOut, result.FadeOut);
    if (iTypes.Contains(ptCueOut))
        iItem->SetCuePosition(ptCueOut, result.CueOut);
}

// True means that the request is finished on return, false that the item now waits in the pool and
// gets its markers later. Types other than the three detected ones are masked out, and a request
// left empty counts as finished.
bool TBassAutoCueEngine::QueueAutoCue(IFilePlaylistItem* iItem, TCuePositionTypes iTypes, bool iSaveKMD)
{
    constexpr TCuePositionTypes detected{ptCueIn, ptFadeOut, ptCueOut};
    const TCuePositionTypes types = TCuePositionTypes::FromMask(iTypes.Mask() & detected.Mask());
    if (types.IsEmpty())
        return true;
    // Every marker the configuration finds, whatever this item still
    // wants: the result serves the next item of the file too.
    const TAutoCueSearch search = ConfiguredSearch(detected, false);
    const QString filename = iItem->GetFilename();
    // Files that are not local get an empty key, as do local ones that cannot be read; both skip
    // the pool and are detected below.
    const QString key =
        ClassifyFileName(filename) == fnkLocal ? TAutoCueAnalysisPool::FileKey(filename, search) : QString();
    TAutoCueAnalysisPool& pool = TAutoCueAnalysisPool::Instance();
    if (!key.isEmpty()) {
        if (const std::optional<TAutoCueResult> kept = pool.Cached(key)) {
            const TUpdateScope update(*iItem);
            // Only the markers asked for are set, although the kept result was searched for each
            // enabled one.
            TAutoCueAnalysisPool::Apply(*iItem, types, search, *kept, nullptr);
            return true;
        }
        // The answer is inverted here: queued means not finished yet.
        if (pool.Queue(key, search, iItem, types, iSaveKMD))
            return false;
    }
    // Reached with an empty key or when the item cannot hold a ticket; the call then blocks for
    // the length of the decode.
    PerformAutoCueSelective(iItem, types, false);
    return true;
}

void TBassAutoCueEngine::HurryAutoCue(const QList<IPlaylistItem*>& iItems)
{
    TAutoCueAnalysisPool::Instance().Hurry(iItems);
}

bool TBassAutoCueEngine::AutoCuePending() const
{
    return TAutoCueAnalysisPool::Instance().Pending();
}

namespace {

// PCM: the first samples forward, the last ones backward block by block
// (exact seeking costs nothing), so only the ends of the file are read.
TAutoCueResult DetectFromBothEnds(TBassDecodeStream& ioStream, const TAutoCueSearch& iSearch,
                                  std::vector<float>& ioBuffer, bool& oFadeOutFound, bool& oCueOutFound)
{
    // Markers that are not found keep 0.0; the two output flags tell a missing fade out or cue out
    // from one that really lies at 0.
    TAutoCueResult result;
    const quint32 bufferBytes = quint32(ioBuffer.size() * 4u);
    if (iSearch.CueIn) {
        qint64 position = 0;
        bool found = false;
        while (!found && ioStream.IsActive()) {
            const qint64 bytes = ioStream.Read(ioBuffer.data(), bufferBytes);
            if (bytes <= 0)
                break;
            // Positions count bytes of 4-byte float samples, so sample i of a block starts at
            // position + i * 4.
            const qint64 samples = bytes / 4;
            for (qint64 i = 0; i < samples; ++i) {
                if (std::fabs(ioBuffer[size_t(i)]) > iSearch.CueInLevel) {
                    result.CueIn = ioStream.Seconds(position + i * 4);
                    found = true;
                    break;
                }
            }
            position += samples * 4;
        }
    }

    // Markers nobody asked for start as found, so the backward loop can stop as soon as the wanted
    // ones are done.
    bool fadeOutFound = !iSearch.FadeOut;
    bool cueOutFound = !iSearch.CueOut;
    qint64 blockEnd = ioStream.Length();
    while ((!fadeOutFound || !cueOutFound) && blockEnd > 0) {
        // The last step back may be shorter than the buffer. With 2,500,000 bytes and a
        // 1,048,576-byte buffer the blocks start at 1,451,424, then 402,848, then 0, the final one
        // being 402,848 bytes long.
        const qint64 blockBytes = qMin<qint64>(bufferBytes, blockEnd);
        const qint64 blockStart = blockEnd - blockBytes;
        if (!ioStream.Seek(blockStart))
            break;
        const qint64 bytes = ioStream.Read(ioBuffer.data(), quint32(blockBytes));
        if (bytes <= 0)
            break;
        // Walked from the block's last sample; the position steps back 4 bytes a sample.
        qint64 position = blockEnd;
        for (qint64 i = bytes / 4 - 1; i >= 0 && (!fadeOutFound || !cueOutFound); --i) {
            const float magnitude = std::fabs(ioBuffer[size_t(i)]);
            if (!fadeOutFound && magnitude > iSearch.FadeOutLevel) {
                // The position is the end of sample i, not its start: in a 40-byte block from 0,
                // sample 7 is reached after two steps back from 40, at 32, and occupies bytes 28
                // to 32. Audio up to and including that sample is kept.
                result.FadeOut = ioStream.Seconds(position);
                fadeOutFound = true;
            }
            if (!cueOutFound && magnitude > iSearch.CueOutLevel) {
                result.CueOut = ioStream.Seconds(position);
                cueOutFound = true;
            }
            position -= 4;
        }
        blockEnd = blockStart;
    }
    // Undoes the preset above: a marker that was not requested must not be reported as found.
    oFadeOutFound = iSearch.FadeOut && fadeOutFound;
    oCueOutFound = iSearch.CueOut && cueOutFound;
    return result;
}

// Compressed audio: one pass forward through the whole file. Seeking back
// from the end would decode it whole for the exact length first, and again
// from a frame before each block: a single decode costs less, and its
// positions are exact without a prescan. The same markers as from both
// ends: the start of the first sample above the cue-in level, the end of
// the last sample above the fade-out and cue-out levels.
TAutoCueResult DetectInOnePass(TBassDecodeStream& ioStream, const TAutoCueSearch& iSearch,
                               std::vector<float>& ioBuffer, bool& oFadeOutFound, bool& oCueOutFound)
{
    TAutoCueResult result;
    const quint32 bufferBytes = quint32(ioBuffer.size() * 4u);
    bool cueInFound = !iSearch.CueIn;
    // Byte ends of the latest loud samples so far; -1 means none yet, as a real end is at least 4.
    qint64 lastFadeOut = -1;
    qint64 lastCueOut = -1;
    qint64 position = 0;
    // Does not stop once the cue in is found, because the last loud sample is known only when the
    // stream ends.
    while (ioStream.IsActive()) {
        const qint64 bytes = ioStream.Read(ioBuffer.data(), bufferBytes);
        if (bytes <= 0)
            break;
        const qint64 samples = bytes / 4;
        const float* data = ioBuffer.data();
        if (!cueInFound) {
            for (qint64 i = 0; i < samples; ++i)
                if (std::fabs(data[i]) > iSearch.CueInLevel) {
                    result.CueIn = ioStream.Seconds(position + i * 4);
                    cueInFound = true;
                    break;
                }
        }
        // From the block's end: the last sample above each level.
        if (iSearch.FadeOut)
            for (qint64 i = samples - 1; i >= 0; --i)
                if (std::fabs(data[i]) > iSearch.FadeOutLevel) {
                    // Later blocks overwrite this, so the last one with a loud sample wins. In a
                    // block starting at byte 1000, sample 9 gives 1000 + 10 * 4 = 1040, the end of
                    // that sample.
                    lastFadeOut = position + (i + 1) * 4;
                    break;
                }
        if (iSearch.CueOut)
            for (qint64 i = samples - 1; i >= 0; --i)
                if (std::fabs(data[i]) > iSearch.CueOutLevel) {
                    lastCueOut = position + (i + 1) * 4;
                    break;
                }
        position += samples * 4;
    }
    if (lastFadeOut >= 0)
        result.FadeOut = ioStream.Seconds(lastFadeOut);
    if (lastCueOut >= 0)
        result.CueOut = ioStream.Seconds(lastCueOut);
    oFadeOutFound = lastFadeOut >= 0;
    oCueOutFound = lastCueOut >= 0;
    return result;
}

} // namespace

// Opens its own decoding stream for the call and closes it on return. A search with no marker
// switched on returns zeros without opening the file.
TAutoCueResult TBassAutoCueEngine::Detect(IFileData* iData, const TAutoCueSearch& iSearch)
{
    TAutoCueResult result;
    if (!iSearch.CueIn && !iSearch.FadeOut && !iSearch.CueOut)
        return result;
    // A prescan is only needed to seek compressed audio exactly, which the
    // one pass does not do.
    TBassDecodeStream stream(iData, false, QStringLiteral("BASS_StreamCreateFile"));
    // Bounded again because a caller may pass a search that did not come from the constructor's
    // settings; a size of 0 would otherwise leave nothing to read into.
    const quint32 bufferBytes = qBound(cMinBufferSamples, iSearch.BufferSamples, cMaxBufferSamples) * 4u;
    std::vector<float> buffer(bufferBytes / 4u);
    // The backward scan starts from the length, so PCM of unknown length also takes the single
    // forward pass.
    const bool pcm = stream.Codec().startsWith(QLatin1String("pcm")) && stream.Length() > 0;
    bool fadeOutFound = false;
    bool cueOutFound = false;
    result = pcm ? DetectFromBothEnds(stream, iSearch, buffer, fadeOutFound, cueOutFound)
                 : DetectInOnePass(stream, iSearch, buffer, fadeOutFound, cueOutFound);
    // Shortens a long fade by moving the cue out: fade out 180 s, cue out 200 s and a limit of 10
    // s give a cue out of 190 s. Both must have been found, since a missing fade out of 0.0 would
    // pull the cue out to 10 s.
    if (fadeOutFound && cueOutFound &&
        iSearch.MaxFadeLength > 0.0 && result.CueOut - result.FadeOut > iSearch.MaxFadeLength)
        result.CueOut = result.FadeOut + iSearch.MaxFadeLength;
    return result;
}
