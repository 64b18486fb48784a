#pragma once

// How the program gets its playlists: the factory's direct constructors of
// the plain, temporary and multi-playlist, and the item search query.

struct TFactoryConstructors;

// Fills the Playlist (a TPlaylist), TemporaryPlaylist, MultiPlaylist and
// ItemSearchQuery entries; the playlists made neither own their items nor
// store metadata.
void AddPlaylistConstructors(TFactoryConstructors& ioConstructors);
