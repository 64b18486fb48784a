/*
 * Separates an ICY body into audio and text with a small state machine: fAudioLeft counts audio
 * down to zero, then fLengthRead and fBlockLeft track the block that follows. All progress lives
 * in members, so Feed must get the pieces in stream order.
 */
#include "AudioLayer/AlIcyStripper.h"

#include <algorithm>

void TAlIcyStripper::Feed(const uint8_t* iData, size_t iSize, std::string& oAudio)
{
    if (fInterval == 0) {
        oAudio.append(reinterpret_cast<const char*>(iData), iSize);
        return;
    }
    size_t at = 0;
    while (at < iSize) {
        if (fAudioLeft > 0) {
            const size_t take = std::min<size_t>(fAudioLeft, iSize - at);
            oAudio.append(reinterpret_cast<const char*>(iData + at), take);
            fAudioLeft -= static_cast<uint32_t>(take);
            at += take;
            continue;
        }
        if (!fLengthRead) {
            // A length byte of 3 announces 48 bytes of text. A 0 completes the block in this same
            // round, and fMeta keeps the former text.
            fBlockLeft = uint32_t(iData[at++]) * 16;
            fLengthRead = true;
            fBlock.clear();
        } else {
            const size_t take = std::min<size_t>(fBlockLeft, iSize - at);
            fBlock.append(reinterpret_cast<const char*>(iData + at), take);
            fBlockLeft -= static_cast<uint32_t>(take);
            at += take;
        }
        if (fBlockLeft > 0)
            continue;
        // The block is complete: audio follows again.
        const size_t end = fBlock.find('\0');
        if (end != std::string::npos)
            fBlock.resize(end);
        if (!fBlock.empty()) {
            // A newer text replaces one that TakeMeta has not fetched yet.
            fMeta.swap(fBlock);
            fNewMeta = true;
        }
        fBlock.clear();
        fLengthRead = false;
        fAudioLeft = fInterval;
    }
}

bool TAlIcyStripper::TakeMeta(std::string& oMeta)
{
    if (!fNewMeta)
        return false;
    fNewMeta = false;
    oMeta = fMeta;
    return true;
}
