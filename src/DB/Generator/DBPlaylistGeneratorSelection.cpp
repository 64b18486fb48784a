// Loading library folders once per run and picking items from them.

#include "DB/Generator/DBPlaylistGenerator.h"

#include "DB/DBExceptions.h"

// SCAFFOLD: to be written.
TFolderCacheEntry* TDBPlaylistGenerator::DoLoadFolder(const QString&, bool, IProgressIndicator*)
{
    throw EDBNotSupported(QStringLiteral("not built yet"));
}
TRef<IStrings> TDBPlaylistGenerator::GetFolderConfig(const QString&) { throw EDBNotSupported(QStringLiteral("not built yet")); }
TItemCacheEntry* TDBPlaylistGenerator::SmartPick(TFolderCacheEntry*, TPlaylistItemType, IStrings*,
                                                 const TSoftAttributeFilterArray&, const QString&, bool, double,
                                                 double, TDateTime)
{
    throw EDBNotSupported(QStringLiteral("not built yet"));
}
void TDBPlaylistGenerator::PrepareArtistGroups(TItemCacheEntry*) {}
void TDBPlaylistGenerator::CalculateSeparationPenalty(TItemCacheEntry*, const TDBSchedulerSettings&, TDateTime, int& oTrackPenalty,
                                                      int& oTotal)
{
    oTrackPenalty = oTotal = 0;
}
TRef<IPlaylistItem> TDBPlaylistGenerator::CreateErrorItem(const QString&, const QString&) { throw EDBNotSupported(QStringLiteral("not built yet")); }
void TDBPlaylistGenerator::ReplaceInvalidItem(const QString&, const QString& iMessage, TRef<IPlaylistItem>& oItem)
{
    oItem = CreateErrorItem(iMessage);
}
QString TDBPlaylistGenerator::FolderName(const QString& iFolderID) const { return iFolderID; }
QStringList TDBPlaylistGenerator::SplitArtists(const QString& iText) const { return {iText.toUpper()}; }
QStringList TDBPlaylistGenerator::ExpandArtistGroups(const QStringList& iNames) const { return iNames; }
bool TDBPlaylistGenerator::PickFromFolder(const QString&, bool, TPlaylistItemType, IStrings*, const TSoftAttributeFilterArray&,
                                          const QString&, bool, double, double, TDateTime, TRef<IPlaylistItem>& oItem,
                                          TRef<IPlaylistItem>& oOpener, TRef<IPlaylistItem>& oCloser, IProgressIndicator*)
{
    oItem = CreateErrorItem(QStringLiteral("not built yet"));
    oOpener = oCloser = TRef<IPlaylistItem>();
    return false;
}
bool TDBPlaylistGenerator::PickMostRecentFromFolder(const QString&, bool, TDateTime, TRef<IPlaylistItem>& oItem,
                                                    TRef<IPlaylistItem>& oOpener, TRef<IPlaylistItem>& oCloser,
                                                    IProgressIndicator*)
{
    oItem = CreateErrorItem(QStringLiteral("not built yet"));
    oOpener = oCloser = TRef<IPlaylistItem>();
    return false;
}
