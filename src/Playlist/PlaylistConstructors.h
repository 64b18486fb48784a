#pragma once

// How the program gets its playlists: the factory's direct constructors of
// the plain, temporary and multi-playlist.

struct TFactoryConstructors;

// Fills the Playlist (a TPlaylist), TemporaryPlaylist and MultiPlaylist
// entries; the playlists made neither own their items nor store metadata.
void AddPlaylistConstructors(TFactoryConstructors& ioConstructors);
