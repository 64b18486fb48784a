/*
 * Extends the general playlist environment for the file format tests and makes playlists,
 * importers and exporters through its factory.
 */
#include "Playlist/PlaylistStorageTestSupport.h"

#include "Classes/Objects/InstanceObject.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"

TPlaylistStorageEnvironment::TPlaylistStorageEnvironment(const std::function<void(TFactoryConstructors&)>& iAmend)
    : TPlaylistTestEnvironment(iAmend)
{
    // The base constructor has already built the factory, so the formats can be added to it here.
    // The two test item classes are registered as well, so that a stored playlist holding them can
    // be loaded by class ID.
    RegisterPlaylistStorageClasses(Factory());
    for (const TClass itemClass : {ClassOf<TTestFileItem>(), ClassOf<TTestTimingItem>()})
        Factory().RegisterClass(IPlaylistItem::InterfaceID(), TInstanceObject::CreateAdapter(itemClass), 0);
}

TRef<IPlaylist> TPlaylistStorageEnvironment::BreaksTitled(const QStringList& iTitles)
{
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    for (const QString& title : iTitles) {
        const TRef<IPlaylistItem> item = Factory().CreateBreakPlaylistItem();
        item->SetTitle(title);
        playlist->Add(item.Get());
    }
    return playlist;
}

TRef<IPlaylistImporter> TPlaylistStorageEnvironment::ImporterOf(const QString& iClassID)
{
    return QueryForced<IPlaylistImporter>(Factory().CreateObjectByClassID(IPlaylistImporter::InterfaceID(), iClassID));
}

TRef<IPlaylistExporter> TPlaylistStorageEnvironment::ExporterOf(const QString& iClassID)
{
    return QueryForced<IPlaylistExporter>(Factory().CreateObjectByClassID(IPlaylistExporter::InterfaceID(), iClassID));
}
