// The generation of one slot: the passes over the hour template and the
// content of each entry kind.

#include "DB/Generator/DBPlaylistGenerator.h"

#include "DB/DBExceptions.h"
#include "DB/Generator/DBPlaylistGeneratorPlaylist.h"

// SCAFFOLD: to be written.
#define KV_NOT_BUILT throw EDBNotSupported(QStringLiteral("not built yet"))
TRef<IPlaylist> TDBPlaylistGenerator::GenerateSinglePlaylist(const QString&, const QString&, const QString&, TDateTime, double,
                                                             IProgressIndicator*)
{
    KV_NOT_BUILT;
}
TRef<IPlaylist> TDBPlaylistGenerator::GenerateTemplate(const QString&, const QString&, double, IProgressIndicator*) { KV_NOT_BUILT; }
TRef<IPlaylist> TDBPlaylistGenerator::InternalGenerateSinglePlaylist(const QString&, const QString&, double, IProgressIndicator*)
{
    KV_NOT_BUILT;
}
void TDBPlaylistGenerator::GenerateTemplateItem(IDBTemplateItem*, IProgressIndicator*, IDBPlaylistGeneratorPlaylist*, double) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::GenerateRandomFill(IRandomFillDBTemplateItem*, IProgressIndicator*, IDBPlaylistGeneratorPlaylist*, double) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::GenerateRegionContainer(IRegionContainerDBTemplateItem*, IDBPlaylistGeneratorPlaylist*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::InsertSelectionItem(IPlaylist*, int, IPlaylistItem*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::AppendSelectionItem(IPlaylist*, IPlaylistItem*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::AppendSelectionItems(IPlaylist*, IPlaylist*) { KV_NOT_BUILT; }
void TDBPlaylistGenerator::AppendPick(IPlaylist*, IPlaylistItem*, IPlaylistItem*, IPlaylistItem*) { KV_NOT_BUILT; }
TRef<IPlaylistItem> TDBPlaylistGenerator::CreateItemFromID(const QString&) { KV_NOT_BUILT; }
TRef<IDBTemplate> TDBPlaylistGenerator::GetHourTemplate(const QString&) { KV_NOT_BUILT; }
TRef<IDBMusicTemplate> TDBPlaylistGenerator::GetMusicTemplate(const QString&) { KV_NOT_BUILT; }
TRef<IDBTransitionTemplate> TDBPlaylistGenerator::GetTransitionTemplate(const QString&) { KV_NOT_BUILT; }
TRef<IDBPlaylistGeneratorPlaylist> TDBPlaylistGenerator::NewWorkingPlaylist() const { KV_NOT_BUILT; }
void TDBPlaylistGenerator::ReportEntryFailure(const std::exception&) const {}
