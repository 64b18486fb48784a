#pragma once

// Configuration-object lists as INI files, for Export and Import of the
// list pages: one section per object, "[<prefix><n>]" with the list's
// section prefix and n counted from 0, holding the object's configuration
// lines (first "Type=" and its class ID). Import reads the sections from
// number 0 on up to the first missing one, so sections after a gap are
// left out, and makes one object per section through the factory (only
// classes registered for the list's item interface).

#include "Foundation/Interface.h"

#include <QString>

class IConfigObjectList;

// The INI text of the objects (CR LF line ends).
QString ConfigObjectListIniText(const IConfigObjectList* iObjects);
// Writes the text as UTF-8, atomically; raises the file helper's errors.
void ExportConfigObjectList(const IConfigObjectList* iObjects, const QString& iFilename);
// A new list of iTarget's class holding the objects of the file's sections.
TRef<IConfigObjectList> ReadConfigObjectListFile(const IConfigObjectList* iTarget, const QString& iFilename);
// Appends the file's objects to iTarget; returns how many.
int ImportConfigObjectList(IConfigObjectList* iTarget, const QString& iFilename);
