#pragma once

// The advertising configuration of a station: its numbered blocks (name,
// where the spots come from, how the block is wrapped) and its eight
// external import sources. Stored as the station configuration value
// "AdvertisingConfig", a JSON document.

#include "DB/DBTypes.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Playlist/Importers/PlaylistImportSettings.h"

#include <QString>

#include <array>
#include <vector>

class IInstanceData;
class IPersistentObject;

// Block numbers that campaigns and containers use run from 1 to
// MAX_DB_AD_BLOCK (DB/DBTypes.h).
inline constexpr int cAdImportSourceCount = 8;

struct TAdBlockInfo
{
    QString Name;          // empty: the numbered name
    int Source = 0;        // 0: the database's campaigns; 1..8: that import source
    int RegionCount = 0;   // 0: not regional
    QString Opener;        // library item IDs; empty: none
    QString Closer;
    QString Inliner;
    bool AlwaysContainer = true;
    QString ContainerArtist;
    QString ContainerTitle; // empty: the block's display name
    TPlaylistItemType ContainerItemType = pitAdvertising;
    TColor ContainerColor = clNone;
    TAutoFillMethod ContainerAutoFillMethod = afmNone;
    QString ContainerFiller;
    int ImportBlockNumber = 0;
    TDateTime ProjectedTime; // time of day from the start of the slot
};

class TDBAdvertisingConfig
{
public:
    // The eight import sources are made for iInstance; then LoadJSON.
    TDBAdvertisingConfig(IInstanceData* iInstance, const QString& iJSON);

    // Empty or broken text gives the defaults (4 blocks).
    void LoadJSON(const QString& iJSON);
    void LoadDefaults();
    void Load(const IPersistentObject& iValue);
    TRef<IPersistentObject> Save() const;
    QString SaveJSON() const;

    // -1 for an empty block array; callers treat it as no blocks.
    int GetBlockCount() const { return int(Blocks.size()) - 1; }
    // Keeps the blocks up to iValue, gives new ones their defaults.
    // Raises EArgumentOutOfRangeException above the program's limit of blocks.
    void SetBlockCount(int iValue);
    // The translated "Block %d", or the block's name; "%d: %s" with iWithPrefix.
    QString GetBlockName(int iBlock, bool iWithPrefix) const;
    int GetInternalBlockCount() const;
    // Block iBlock (1..BlockCount).
    const TAdBlockInfo& Block(int iBlock) const;

    // Index 0 holds no block; block n is at index n.
    std::vector<TAdBlockInfo> Blocks;
    // Import source n is at index n - 1.
    std::array<TRef<IPlaylistImportSettings>, cAdImportSourceCount> ImportSources;

private:
    TAdBlockInfo NewBlock(int iNumber) const;
};
