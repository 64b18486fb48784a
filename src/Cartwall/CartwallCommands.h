#pragma once

// The CARTWALL text commands the cartwall control executes (mode, pages,
// NEXT, STOP/FADEOUT ALL, loading a file into a cart, per-cart and
// per-column actions, LOAD PAGE and LOAD PRESET), and the catalogue of
// command texts the cartwall module offers to command editors. Matching
// is exact and case-sensitive; a text that matches nothing is ignored.
// Paths of the LOAD commands from outside the machine have passed the
// remote controller's command policy before they get here; they are
// resolved with the policy's own function (CommandFilePath). LOAD PRESET
// loads on a thread of its own and returns at once.

#include "Foundation/Interface.h"

#include <QString>

class IInstanceData;
class IStrings;
class TCartwallControl;

void ExecuteCartwallCommand(TCartwallControl& iControl, const QString& iText);

// Fixed texts first, then the ALL/SELECTED and the per-cart families for
// iCartPlayerCount carts.
TRef<IStrings> CartwallCommandList(int iCartPlayerCount);
