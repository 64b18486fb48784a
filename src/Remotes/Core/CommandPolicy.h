#pragma once

// The check of one command from a source outside the machine against its
// TCommandPolicy. The commands that reach files, scripts or other hosts are
// RUNSCRIPT, RUNACTIONLIST, RPC, "PLAYLIST n" LOAD, INSERT, APPEND, ADDFILE
// and INSERTFILE, "CARTWALL n LOAD", "CARTWALL LOAD PAGE/PRESET",
// "MATRIXMIXER LOAD/SAVE", "PLAYLIST n SAVEAS" and a screen object's
// "<remote ID> LOAD <file>" (the comment viewer). Without AllowFileCommands
// they are refused; with it the file they name must exist inside one of the
// allowed folders (SAVEAS: the file, or the folder a new one goes to): the
// configuration's "remote"/"Commands"/"FileRoots" (folders separated by
// ";"), by default the instance's root folder. Names are resolved with the
// handlers' own functions (CommandFilePath.h: RUNSCRIPT's file in the
// run-script folder, RunScriptFilePath) and compared canonically, so
// neither "../" nor a symbolic link leads out; URLs are refused. A preset's
// page files that exist must lie inside those folders too. The matrix
// mixer's files are bare names in its own folder (MatrixMixerCommandFilePath),
// which LOAD's file must exist in. Every other command passes.

#include "Remotes/Core/RemoteControllerIntf.h"

#include <QString>
#include <QStringList>

class IInstanceData;

// The allowed folders, canonical, each with a trailing "/"; folders that do
// not exist are left out.
QStringList CommandFileRoots(const IInstanceData* iInstance);

// Empty when the command may run; otherwise why not, for the log.
QString CheckCommandPolicy(const IInstanceData* iInstance, const TCommandPolicy& iPolicy, const QString& iCommand);

// Empty when iName, resolved as the handlers resolve a command's file name,
// is a file inside the allowed folders; otherwise why not. Also what the
// files a remote's load includes must pass.
QString CheckCommandFile(const IInstanceData* iInstance, const QString& iName);
