#pragma once

// The players' routing nodes, which the playout declares when it starts and
// the configuration program whenever a playlist or player count changes.
// Header only, so that the configuration program below the playout can
// share it.

#include "Classes/Instance/InstanceDataIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QCoreApplication>

#include <algorithm>

// Deletes every node whose ID begins with "Player", then adds for each
// player of iConfig its playback node "Player%d_%d" (default node "Default")
// and its PFL node "Player%d_%d_PFL" (default the playback node).
inline void DeclarePlayerRoutingNodes(IPlaybackAudioRouting& iRouting, const TPlayoutConfig& iConfig)
{
    const auto translated = [](const char* iText) { return QCoreApplication::translate("Kestrova", iText); };
    iRouting.DeleteNodesByPrefix(QStringLiteral("Player"));
    const int playlists = std::clamp(iConfig.PlaybackControlCount, 0, cMaxPlaylistCount);
    for (int playlist = 0; playlist < playlists; ++playlist) {
        const int players = std::clamp(iConfig.PlayerCount[static_cast<size_t>(playlist)], 0, 8);
        for (int player = 0; player < players; ++player) {
            const QString path = translated("Playlist %1").arg(playlist + 1) + u'\\'
                + translated("Player %1").arg(player + 1);
            const QString node = QStringLiteral("Player%1_%2").arg(playlist).arg(player);
            iRouting.AddPlaybackNode(node, QStringLiteral("Default"), QString(),
                                     path + u'\\' + translated("Playback"), 1, ncPlayback, {});
            iRouting.AddPlaybackNode(node + QStringLiteral("_PFL"), node, QString(),
                                     path + u'\\' + translated("PFL"), 1, ncPFL, {});
        }
    }
}
