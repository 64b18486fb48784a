// Construction, configuration and the run's initial statistics.

#include "DB/Generator/DBPlaylistGenerator.h"

#include "DB/DBAccessIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBItemCache.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Importers/PlaylistImportSettings.h"

TDBPlaylistGenerator::TDBPlaylistGenerator(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                                           TDateTime iReferenceSlot, const TDBSeasonConfigArray& iSeasonConfig,
                                           const QString& iLogFileName)
    : fInstance(iInstance)
    , fDBAccess(iDatabase)
    , fStation(iStation)
    , fSeasonConfig(iSeasonConfig)
    , fReferenceSlot(iReferenceSlot)
{
    // SCAFFOLD: the full construction is still to be written.
    Q_UNUSED(iLogFileName);
    fStartTS.start();
    Randomize();
    fArtistSeparators = {QStringLiteral(" & "), QStringLiteral(" FEAT. "), QStringLiteral(" AND "),
                         QStringLiteral(", "), QStringLiteral(" X "), QStringLiteral(";")};
    fOpenerAttribute = QStringLiteral("$OPENER");
    fCloserAttribute = QStringLiteral("$CLOSER");
    for (const TDBSubPlaylistInfo& info : fDBAccess->GetSubPlaylists())
        fSubPlaylists.append(info.Name);
    fFolders = fDBAccess->GetFolders();
    fFolderTree = BuildFolderTree(fFolders, true);
    fFolderNames = FolderInfosToStrings(fFolders, true);
    fPlaylistItemCache = std::make_unique<TDBItemCache>(fInstance, fDBAccess.Get());
    fPlaylistItemCache->SetOnInvalidItem(
        [this](const QString& iID, const QString& iMessage, TRef<IPlaylistItem>& oItem) {
            ReplaceInvalidItem(iID, iMessage, oItem);
        });
}

TDBPlaylistGenerator::~TDBPlaylistGenerator()
{
    try {
        FlushStatistics();
    } catch (const std::exception&) {
        // Callers that want the failure flush themselves first.
    }
    CloseLogFile();
}

void TDBPlaylistGenerator::SetRandomSeed(quint32 iSeed)
{
    fFixedSeed = iSeed;
    fRandom.seed(iSeed);
}

void TDBPlaylistGenerator::Randomize()
{
    if (!fFixedSeed)
        fRandom.seed(std::random_device{}() ^ static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
}

int TDBPlaylistGenerator::Random(int iCount)
{
    if (iCount <= 1)
        return 0;
    return std::uniform_int_distribution<int>(0, iCount - 1)(fRandom);
}
