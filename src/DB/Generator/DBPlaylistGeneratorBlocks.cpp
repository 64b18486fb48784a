// Music blocks, sub-playlists, the decoration of an entry's content and
// the transitions between songs.

#include "DB/Generator/DBPlaylistGenerator.h"

#include "DB/DBExceptions.h"
#include "Playlist/Importers/PlaylistImportSettings.h"

// SCAFFOLD: to be written.
#define KV_NOT_BUILT throw EDBNotSupported(QStringLiteral("not built yet"))
void TDBPlaylistGenerator::LoadMusicTemplate() { KV_NOT_BUILT; }
bool TDBPlaylistGenerator::PickFromMusicBlock(int, bool, IProgressIndicator*, bool&, bool&, int&, TRef<IPlaylistItem>&,
                                              TRef<IPlaylistItem>&, TRef<IPlaylistItem>&, double, bool, bool)
{
    KV_NOT_BUILT;
}
void TDBPlaylistGenerator::GenerateMusicOneSong(IMusicOneSongDBTemplateItem*, IProgressIndicator*, IDBPlaylistGeneratorPlaylist*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::GenerateMusicBlock(IMusicBlockDBTemplateItem*, IProgressIndicator*, IDBPlaylistGeneratorPlaylist*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::GenerateMusicFill(IMusicFillDBTemplateItem*, IProgressIndicator*, IDBPlaylistGeneratorPlaylist*, double) { KV_NOT_BUILT; }
TRef<IPlaylist> TDBPlaylistGenerator::FetchSubPlaylist(ISubPlaylistDBTemplateItem*) { KV_NOT_BUILT; }
QString TDBPlaylistGenerator::GetSubPlaylistCacheKey(ISubPlaylistDBTemplateItem*) const { KV_NOT_BUILT; }
void TDBPlaylistGenerator::GenerateSubPlaylistContainer(ISubPlaylistContainerDBTemplateItem*, IDBPlaylistGeneratorPlaylist*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::GenerateNextFromSubPlaylist(INextFromSubPlaylistDBTemplateItem*, IDBPlaylistGeneratorPlaylist*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::GenerateAllFromSubPlaylist(IAllFromSubPlaylistDBTemplateItem*, IDBPlaylistGeneratorPlaylist*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::PostprocessSelection(IDBPlaylistGeneratorPlaylist*, IDBTemplateItem*, bool) {}
void TDBPlaylistGenerator::AddTransitions(IPlaylist*, IDBTransitionRuleList*, IProgressIndicator*) {}
TPlaylistImportManager& TDBPlaylistGenerator::GetImportManager(IDBMusicTemplate*) { KV_NOT_BUILT; }
