#pragma once

// The per-player settings of a console remote: one record of the remote's
// own kind for each player, playlists 0 to 32 and players 0 to 8 (both
// counted from 0). Only the players of a playout configuration
// (TPlayoutConfig, the remote's copy of the instance's) are stored: each
// under the key prefix "Player_<playlist>_<player>_" in the remote's flat
// section; the records of players beyond the counts are neither written nor
// read and keep what they hold.
//
// T is a plain record with
//   TRef<IConfigValues> GetConfig() const;    // its keys, without prefix
//   void SetConfig(const IConfigValues*);     // missing keys give defaults
// and value equality.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"

#include <QString>

#include <algorithm>
#include <array>

inline constexpr int cPlayerConfigPlaylistCount = 33;
inline constexpr int cPlayerConfigPlayerCount = 9;

// "Player_%d_%d_" with the playlist and the player, both from 0.
inline QString PlayerConfigKeyPrefix(int iPlaylist, int iPlayer)
{
    return QStringLiteral("Player_%1_%2_").arg(iPlaylist).arg(iPlayer);
}

// The playlists of iConfig that the array can hold.
inline int ConfiguredPlaylistCount(const TPlayoutConfig& iConfig)
{
    return std::clamp(iConfig.PlaybackControlCount, 0, std::min(cPlayerConfigPlaylistCount, cMaxPlaylistCount));
}

// The players of playlist iPlaylist (from 0) of iConfig that the array can hold.
inline int ConfiguredPlayerCount(const TPlayoutConfig& iConfig, int iPlaylist)
{
    if (iPlaylist < 0 || iPlaylist >= ConfiguredPlaylistCount(iConfig))
        return 0;
    return std::clamp(iConfig.PlayerCount[std::size_t(iPlaylist)], 0, cPlayerConfigPlayerCount);
}

template <class T>
class TPlayerConfigArray
{
public:
    // A record for every player holds its record's defaults.
    TPlayerConfigArray() = default;

    // Whether the array has a record for the player.
    static bool Holds(int iPlaylist, int iPlayer)
    {
        return iPlaylist >= 0 && iPlaylist < cPlayerConfigPlaylistCount && iPlayer >= 0 &&
               iPlayer < cPlayerConfigPlayerCount;
    }
    // Callers check Holds for numbers from outside; out of range is a fault.
    T& At(int iPlaylist, int iPlayer)
    {
        Q_ASSERT(Holds(iPlaylist, iPlayer));
        return fItems[std::size_t(iPlaylist)][std::size_t(iPlayer)];
    }
    const T& At(int iPlaylist, int iPlayer) const
    {
        Q_ASSERT(Holds(iPlaylist, iPlayer));
        return fItems[std::size_t(iPlaylist)][std::size_t(iPlayer)];
    }

    // iProc(playlist, player, record) for every player of iConfig, playlist
    // by playlist, in player order.
    template <class F>
    void ForEach(const TPlayoutConfig& iConfig, F&& iProc) const
    {
        for (int playlist = 0; playlist < ConfiguredPlaylistCount(iConfig); ++playlist)
            for (int player = 0; player < ConfiguredPlayerCount(iConfig, playlist); ++player)
                iProc(playlist, player, At(playlist, player));
    }
    template <class F>
    void ForEach(const TPlayoutConfig& iConfig, F&& iProc)
    {
        for (int playlist = 0; playlist < ConfiguredPlaylistCount(iConfig); ++playlist)
            for (int player = 0; player < ConfiguredPlayerCount(iConfig, playlist); ++player)
                iProc(playlist, player, At(playlist, player));
    }

    void WriteConfig(IConfigValues* ioConfig, const TPlayoutConfig& iConfig) const
    {
        ForEach(iConfig, [&](int iPlaylist, int iPlayer, const T& iRecord) {
            ioConfig->WriteValues(PlayerConfigKeyPrefix(iPlaylist, iPlayer), iRecord.GetConfig().Get());
        });
    }
    void ReadConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
    {
        ForEach(iPlayout, [&](int iPlaylist, int iPlayer, T& ioRecord) {
            ioRecord.SetConfig(iConfig->ReadValues(PlayerConfigKeyPrefix(iPlaylist, iPlayer)).Get());
        });
    }

    friend bool operator==(const TPlayerConfigArray&, const TPlayerConfigArray&) = default;

private:
    std::array<std::array<T, cPlayerConfigPlayerCount>, cPlayerConfigPlaylistCount> fItems{};
};
