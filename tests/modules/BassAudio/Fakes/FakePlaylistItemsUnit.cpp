// The item fakes of the object-layer tests, built into this binary as well:
// sources play fake items.
#include "Classes/Fakes/FakePlaylistItems.cpp"
#include "Classes/Fakes/FakePlaylist.cpp"
