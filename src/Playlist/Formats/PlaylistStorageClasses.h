#pragma once

// The playlist file formats the core module provides to the factory, in
// the order the factory lists them (the first importer of an extension
// opens its files).

#include "Foundation/ClassInfo.h"

#include <QList>

class IFactory;

QList<TClass> PlaylistStorageClasses();

// Provides PlaylistStorageClasses() to iFactory as the core module does.
void RegisterPlaylistStorageClasses(IFactory& iFactory);
