#pragma once

// The files that text commands name, resolved the one way that their
// handlers and the command policy (Remotes/Core/CommandPolicy.h) share, so
// the file a check passes is the file that is opened.

#include <QString>

class IInstanceData;

// A file name of a command (PLAYLIST n LOAD, CARTWALL n LOAD, CARTWALL LOAD
// PAGE/PRESET, RUNACTIONLIST ...): trimmed, the data-folder placeholder
// decoded, a relative name below the instance's root folder. Not canonical.
QString CommandFilePath(const IInstanceData* iInstance, const QString& iName);

// The script file of RUNSCRIPT (and of every run-once script started by
// name): trimmed, the data-folder placeholder decoded, a relative name in
// the run-script folder (the "RunScript" default directory), or below the
// root folder when none is stored. The process's working folder is never
// used or changed.
QString RunScriptFilePath(const IInstanceData* iInstance, const QString& iName);

// The folder of the mix point files of MATRIXMIXER LOAD and SAVE: "MatrixMixer"
// in the configuration folder, with a trailing "/".
QString MatrixMixerCommandFolder(const IInstanceData* iInstance);

// The mix point file of MATRIXMIXER LOAD and SAVE: a bare name (no folder,
// nothing hidden) in MatrixMixerCommandFolder; empty for any other name.
QString MatrixMixerCommandFilePath(const IInstanceData* iInstance, const QString& iName);
