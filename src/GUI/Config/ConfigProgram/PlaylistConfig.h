#pragma once

// The settings of the playlists and their players that the configuration
// program edits and the playout reads at start-up: one TPlaylistConfig per
// possible playlist, one TPlayerConfig per possible player of each.
//
// Option sets are one on/off key per member; members a check list does not
// show (TProgressBarOption AutoHide, TPlayerOption Dragging, TWaveformOption
// CueDataTest and Titles) are read but never written, so a hand-set key
// survives a save. Counts are bounded when read, so a hand-edited file
// never indexes past the arrays.

#include "Foundation/PlaybackControlOptionTypes.h"
#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/PlayerControlOptionTypes.h"
#include "Foundation/PlaylistItemTypes.h"
#include "GUI/KestrovaGUITypes.h"

#include <QString>

#include <array>

class IConfiguration;

constexpr int cConfigMaxPlaylists = 32;
constexpr int cConfigMaxPlayers = 8;

struct TPlaylistConfig
{
    int PlayerCount = 2;
    TPlaybackControlOptions ControlOptions;
    TPlaylistGUIOptions GUIOptions;
    TControlBarOptions ControlBarOptions;
    TProgressBarOptions ProgressBarOptions;
    int MaxHistoryCount = 3;
    int PrebufferCount = 5;
    QString TimeFormatDuration;
    QString TimeFormatRamp;
    QString TimeFormatRampOverlay;
    QString TimeFormatEOFWarningOverlay;
    // May hold line breaks; stored on one line.
    QString AutoCommentFormat;
};

struct TPlayerConfig
{
    QString Name;
    // A colour configuration text (TColorConfig).
    QString Color;
    int EOFWarning = 10;
    int FadeDuration = 0;
    TPlayerOptions GUIOptions;
    TPlayerControlOptions ControlOptions;
    TPlayerButtons Buttons;
    TProgressBarOptions ProgressBarOptions;
    TWaveformOptions WaveformOptions;
    TPlayerCommand ClickCommand = pcNone;
    TPlayerDisplayMode DisplayMode = dmRemain;
    QString TimeFormatRemain;
    QString TimeFormatElapsed;
    QString TimeFormatRamp;
    TPlaylistItemTypes AutoLoadItemTypes;
};

using TPlayerConfigs = std::array<TPlayerConfig, cConfigMaxPlayers>;

// The members the check lists show and a save writes.
TProgressBarOptions ShownProgressBarOptions();
TPlayerOptions ShownPlayerOptions();
TWaveformOptions ShownWaveformOptions();

// "PlaylistCount" of "Kestrova"/"General", bounded to 0..32.
int ReadPlaylistCount(IConfiguration* iConfig);
void WritePlaylistCount(IConfiguration* iConfig, int iCount);

// Playlist iPlaylist (from 0); PlayerCount bounded to 1..8.
TPlaylistConfig ReadPlaylistConfig(IConfiguration* iConfig, int iPlaylist);
void WritePlaylistConfig(IConfiguration* iConfig, int iPlaylist, const TPlaylistConfig& iValue);
// Player iPlayer (from 0) of playlist iPlaylist.
TPlayerConfig ReadPlayerConfig(IConfiguration* iConfig, int iPlaylist, int iPlayer);
void WritePlayerConfig(IConfiguration* iConfig, int iPlaylist, int iPlayer, const TPlayerConfig& iValue);
