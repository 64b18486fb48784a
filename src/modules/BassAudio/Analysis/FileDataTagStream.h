#pragma once

// The tag library's read-only view of file data, so tags are read through
// the file manager like the audio (downloads, cached copies, RAM files).

#include "Foundation/Interface.h"
#include "modules/BassAudio/Sources/AudioFileBlocks.h"

#include <taglib/tiostream.h>

#include <string>

class IFileData;

class TFileDataTagStream final : public TagLib::IOStream
{
public:
    // iName only tells the tag library the file's kind by its extension.
    TFileDataTagStream(TRef<IFileData> iData, const QString& iName);

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock(unsigned long iLength) override;
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return true; }
    void seek(long iOffset, Position iPosition) override;
    long tell() const override { return long(fPosition); }
    long length() override { return long(fSize); }
    void truncate(long) override {}

    // The same bytes for the block readers.
    TByteSource Source() const;

private:
    TRef<IFileData> fData;
    std::string fName;
    qint64 fSize = 0;
    qint64 fPosition = 0;
};
