#pragma once

// A database that stores items' audio itself (inline, not as files) gives
// an item's data through this interface.

#include "Foundation/Interface.h"

class IFileData;
class IPlaylistItem;

class IDatabaseInlineLoader : public virtual IInterface
{
    KV_INTERFACE_ID("{294CCB39-04BD-4FAF-BF81-B3DD96E10B37}")
public:
    // The audio data the database holds for iItem; raises when it has none.
    virtual TRef<IFileData> LoadInlineData(IPlaylistItem* iItem) = 0;

protected:
    ~IDatabaseInlineLoader() override = default;
};
