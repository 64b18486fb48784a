#pragma once

// How the program gets the classes of the item model: the tables of the
// item enumerations, the classes the core module provides to the factory,
// and the factory's direct constructors.

#include "Foundation/ClassInfo.h"

#include <QList>

class IFactory;
struct TFactoryConstructors;

// Builds the start-up tables (TTiming, TPlaylistItemCategory,
// TPlaylistItemOption and TAudioPurpose among them) and those of
// TPlaylistItemCapability, whose keys the stored items use. Once per
// process, before the first item is stored or loaded; later calls return at
// once.
void RegisterPlaylistItemEnumerations();

// The item kinds, cue data items and envelope points, which the core module
// provides at priority 0, so stored objects of every kind load by "Class".
QList<TClass> ItemModelClasses();

// Provides ItemModelClasses() to iFactory as the core module does.
void RegisterPlaylistItemClasses(IFactory& iFactory);

// Fills the entries of the dummy, break, command and file items and of the
// containers.
void AddPlaylistItemConstructors(TFactoryConstructors& ioConstructors);
