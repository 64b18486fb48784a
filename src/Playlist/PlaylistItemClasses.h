#pragma once

// How the program gets its simple item kinds (dummy, error, break, command):
// the tables of the item enumerations, the factory's classes by class ID,
// and the factory's direct constructors.

class IFactory;
struct TFactoryConstructors;

// Prefixes and captions of TTiming, TPlaylistItemCategory,
// TPlaylistItemOption, TPlaylistItemCapability and TAudioPurpose, whose keys
// the stored items use. Once per process, before the first item is stored
// or loaded; later calls return at once.
void RegisterPlaylistItemEnumerations();

// Each simple kind at priority 0, under IPlaylistItem and each item
// interface it implements, so stored items of every kind load by "Class".
void RegisterPlaylistItemClasses(IFactory& iFactory);

// Fills the dummy, break and command item entries.
void AddPlaylistItemConstructors(TFactoryConstructors& ioConstructors);
