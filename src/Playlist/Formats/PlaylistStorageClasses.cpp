#include "Playlist/PlaylistStorageClasses.h"

#include "Classes/Module.h"
#include "Playlist/CSVPlaylistImporter.h"
#include "Playlist/CustomTextPlaylistExporter.h"
#include "Playlist/HTMLPlaylistExporter.h"
#include "Playlist/KVPEPlaylistImporter.h"
#include "Playlist/KVPPlaylistImporter.h"
#include "Playlist/M3UPlaylistExporter.h"
#include "Playlist/M3UPlaylistImporter.h"

QList<TClass> PlaylistStorageClasses()
{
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
    for (const TClass storageClass : PlaylistStorageClasses())
        ProvideClass(&iFactory, storageClass, 0);
}
