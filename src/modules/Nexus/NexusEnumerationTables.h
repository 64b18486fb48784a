#pragma once

// Registers the prefixes and captions of the Nexus module's enumerations
// (Classes/Config/EnumerationTables.h); once per process, the shared tables
// first. Inline, so the unit table needs no link to the module.

#include "Classes/Config/EnumerationTables.h"
#include "modules/Nexus/NexusTypes.h"

inline void RegisterNexusEnumerationTables()
{
    using EnumerationTables::Register;
    static const bool registered = [] {
        BuildEnumerationTables();
        Register<TNexusFixedField>(
            "nff", {"Artist", "Artist Keywords", "Title", "Title Keywords", "Duration", "Filename", "Comment",
                    "End Type", "Item Type", "XML Metadata", "Icon Filename", "ID", "Category", "NonMusic",
                    "Regionalized", "Ramp 1 (seconds)", "Ramp 2 (seconds)", "Ramp 3 (seconds)", "Ramp 1 (mm:ss)",
                    "Ramp 2 (mm:ss)", "Ramp 3 (mm:ss)", "Color Key"});
        Register<TNexusStationType>("nst", {"Default/Child", "Master/Parent"});
        Register<TNexusMetadataSource>("nms", {"MusicMaster (read/write)", "MusicMaster (read-only)",
                                               "Other database (by Internal ID)", "Other database (by External ID)"});
        Register<TNexusOption>("no", {"Reconciliation (report song start/stop)",
                                      "Disable automatic update of MusicMaster fields for new files"});
        return true;
    }();
    Q_UNUSED(registered);
}
