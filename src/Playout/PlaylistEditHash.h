#pragma once

// The hash a playback control compares to tell whether its content was
// edited since it was loaded or saved: the stored form of the playlist
// without the play state of its entries ("State" of every entry of an
// "Items" list, at any depth, so also of the lists inside containers),
// which the playout sets as it plays and which is no edit. Everything
// else counts, the entries' order included.
//
// Reads the tree only; safe on any thread while nobody changes it.

#include <QString>

class IPersistentStorage;

QString PlaylistEditHash(const IPersistentStorage& iStoredForm);
