#pragma once

// Takes the metadata blocks out of the body of an ICY stream: after every
// interval of audio bytes comes a length byte n and n x 16 bytes of text
// (at most 4080), usually "StreamTitle='...';" padded with NULs. The body
// may arrive cut anywhere; a block cut by the end of the body is dropped.

#include <cstddef>
#include <cstdint>
#include <string>

class TAlIcyStripper {
public:
    // iInterval 0: the body is all audio.
    explicit TAlIcyStripper(uint32_t iInterval = 0) : fInterval(iInterval), fAudioLeft(iInterval) {}

    // Appends the audio bytes of iData to oAudio and keeps the blocks' texts.
    void Feed(const uint8_t* iData, size_t iSize, std::string& oAudio);
    // The text of the latest complete block that was not empty (up to its
    // first NUL), once per block; false when none came since the last call.
    bool TakeMeta(std::string& oMeta);
    // A block has begun and is not complete (its length byte was due or came).
    bool InBlock() const noexcept { return fInterval != 0 && fAudioLeft == 0; }

private:
    uint32_t fInterval;
    uint32_t fAudioLeft;       // audio bytes before the next length byte
    bool fLengthRead = false;  // inside a block: its length byte came
    uint32_t fBlockLeft = 0;   // text bytes of the block still to come
    std::string fBlock;
    std::string fMeta;
    bool fNewMeta = false;
};
