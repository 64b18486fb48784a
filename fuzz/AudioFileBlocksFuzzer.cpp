// The blocks read from audio files beside the tag library: RIFF chunks,
// the DigAS header, the Radiohost trailer and the MP4 atom walk. Any bytes
// may be an audio file; every reader must stay inside them and bound what
// it takes.

#include "modules/BassAudio/Sources/AudioFileBlocks.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const TByteSource source = TByteSource::FromBytes(bytes);

    const TRiffBlocks riff = ReadRiffBlocks(source);
    Check(riff.Bext.isEmpty() || riff.Bext.size() == 412);
    Check(riff.Info.size() <= bytes.size() / 8 + 1);
    ParseBextShort(riff.Bext);

    if (const std::optional<TDigasHeader> digas = ReadDigasHeader(source))
        Check(qint64(digas->Locations.size()) * 44 <= bytes.size());
    if (const std::optional<TRadiohostHead> radiohost = ReadRadiohostTrailer(source))
        Check(radiohost->Intro >= 0.0);
    if (const std::optional<TMP4Atom> atom = FindMP4Atom(source, QStringLiteral("moov.udta.meta.ilst.covr.data")))
        Check(atom->ContentOffset >= 0 && atom->ContentOffset <= bytes.size() && atom->Size <= bytes.size());
    if (const auto cover = ReadMP4Cover(source))
        Check(cover->second.size() <= bytes.size());
    if (iSize >= 10)
        Check(ID3v2BlockSize(bytes.left(10)) >= 0);
    return 0;
}
