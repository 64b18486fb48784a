/*
 * Describes the module class to the class registry under the ID "NexusSync" and lists what it
 * provides: two library exporters and the external playlist importer, whose own classes hold the
 * logic, with none added here.
 */
#include "modules/Nexus/NexusSyncModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/NexusDBLibraryExporter.h"
#include "modules/Nexus/NexusExtPlaylistImporter.h"

KV_DEFINE_CLASS(TNexusSyncModule, [](TClassInfoBuilder<TNexusSyncModule>& b) {
    b.Implements<INexusSyncModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusSync")));
    b.Attribute(ClassDescriptionAttribute(
        QStringLiteral("MusicMaster Nexus Library Sync and Playlist Import for KestrovaDB")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TNexusNewDBLibraryExporter>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TNexusAllDBLibraryExporter>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TNexusExtPlaylistImporter>(), 0));
})
