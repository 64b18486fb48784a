#pragma once

// A stream whose data is still being written (a download, a recording):
// its size grows while it is read.

#include "Playlist/Sources/FileDataIntf.h"

class IIncompleteStream : public virtual IStream
{
    KV_INTERFACE_ID("{F9D80EB3-CF2A-484F-8DD1-5BC726B4ED60}")
public:
    // Blocks until at least iPosition bytes are there or no more will come.
    virtual void WaitForPosition(qint64 iPosition) = 0;

protected:
    ~IIncompleteStream() override = default;
};
