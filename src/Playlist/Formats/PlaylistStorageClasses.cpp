/*
 * Holds the one list of playlist importer and exporter classes, and feeds it to a factory.
 * Registration walks that same list, so a format added there is also provided.
 */
#include "Playlist/Formats/PlaylistStorageClasses.h"

#include "Classes/Objects/Module.h"
#include "Playlist/Formats/CSVPlaylistImporter.h"
#include "Playlist/Formats/CustomTextPlaylistExporter.h"
#include "Playlist/Formats/HTMLPlaylistExporter.h"
#include "Playlist/Formats/KVPEPlaylistImporter.h"
#include "Playlist/Formats/KVPPlaylistImporter.h"
#include "Playlist/Formats/M3UPlaylistExporter.h"
#include "Playlist/Formats/M3UPlaylistImporter.h"

QList<TClass> PlaylistStorageClasses()
{
    // Order matters among importers: moving one ahead of another that reads the same extension
    // changes which of them opens such files. Here the importers come first and the exporters
    // follow.
    return {ClassOf<TKVPPlaylistImporter>(),
            ClassOf<TKVPJPlaylistImporter>(),
            ClassOf<TKVDPlaylistImporter>(),
            ClassOf<TKVPXPlaylistImporter>(),
            ClassOf<TKVPEPlaylistImporter>(),
            ClassOf<TM3UPlaylistImporter>(),
            ClassOf<TM3U8PlaylistImporter>(),
            ClassOf<TUrlEncodedM3UPlaylistImporter>(),
            ClassOf<TCSVPlaylistImporter>(),
            ClassOf<TZaraPlaylistImporter>(),
            ClassOf<TKVPPlaylistExporter>(),
            ClassOf<TKVPJPlaylistExporter>(),
            ClassOf<TKVPEPlaylistExporter>(),
            ClassOf<TM3UPlaylistExporter>(),
            ClassOf<TExtM3UPlaylistExporter>(),
            ClassOf<TM3U8PlaylistExporter>(),
            ClassOf<THTMLPlaylistExporter>(),
            ClassOf<TExtHTMLPlaylistExporter>(),
            ClassOf<TCustomTextPlaylistExporter>()};
}

void RegisterPlaylistStorageClasses(IFactory& iFactory)
{
    // Goes front to back, so the factory receives the classes in list order.
    for (const TClass storageClass : PlaylistStorageClasses())
        ProvideClass(&iFactory, storageClass, 0);
}
