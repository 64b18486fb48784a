// Construction, configuration and the run's initial statistics.

#include "DB/Generator/DBPlaylistGenerator.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBExceptions.h"
#include "DB/DBItemCache.h"
#include "DB/Generator/DBPlaylistGeneratorFormat.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/PersistentStorageTools.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Importers/PlaylistImportSettings.h"

using GeneratorFormat::Time;

// Builds a generator that is ready to schedule, with its random source, optional log, folders,
// options, artist groups and last-use times in place. The steps share members and depend on their
// order: the log opens before the first line is written, the configuration is read before the
// artist groups stored in it, and the groups are loaded before the last-use times, since fetched
// artist names are expanded by them. The destructor winds this down by writing pending statistics,
// closing the log and then releasing the advertising scheduler. The draws can be pinned to a seed
// to make them repeatable.
TDBPlaylistGenerator::TDBPlaylistGenerator(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                                           TDateTime iReferenceSlot, const TDBSeasonConfigArray& iSeasonConfig,
                                           const QString& iLogFileName)
    : fInstance(iInstance)
    , fDBAccess(iDatabase)
    , fStation(iStation)
    , fSeasonConfig(iSeasonConfig)
    , fReferenceSlot(iReferenceSlot.Value() == 0 ? iReferenceSlot : TruncToHour(iReferenceSlot))
{
    Randomize();
    // The run starts from fresh configuration.
    fDBAccess->InvalidateConfigCache(AllDBCacheConfigParts);

    if (!iLogFileName.isEmpty())
        OpenLogFile(iLogFileName);
    // The timer has to run before the first log line, because WriteLogLine puts its elapsed time
    // in front of the text.
    fStartTS.start();
    WriteLogLine(QStringLiteral("Scheduler initializing"));
    WriteLogLine(QStringLiteral("Date/time: ") + Time(TDateTime::Now(), true, false));
    WriteLogLine(QStringLiteral("Reference slot: ") + Time(fReferenceSlot, false, false));
    WriteLogLine(QString());

    fFolders = fDBAccess->GetFolders();
    fFolderTree = BuildFolderTree(fFolders, true);
    fFolderNames = FolderInfosToStrings(fFolders, true);

    // Written in upper case, the form that configured separators are also brought into before they
    // join this list.
    fArtistSeparators = {QStringLiteral(" & "), QStringLiteral(" FEAT. "), QStringLiteral(" AND "),
                         QStringLiteral(", "),  QStringLiteral(" X "),     QStringLiteral(";")};
    const TRef<IConfigValues> database = LoadConfiguration();
    // Parsed outside the try block below, so an exception from here ends the construction, while
    // one from the separators is swallowed.
    const TRef<IPersistentArray> groups =
        ParsePersistentArray(database->ReadString(QStringLiteral("ArtistGroups"), QString()));

    for (const TDBSubPlaylistInfo& info : fDBAccess->GetSubPlaylists())
        fSubPlaylists.append(info.Name);

    // Advertising blocks come from the advertising module when the instance
    // has one; the scheduler's decisions go into the decision log.
    IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
    if (const TRef<IAdBlockSchedulerFactory> factory =
            modules ? modules->Find<IAdBlockSchedulerFactory>(false) : TRef<IAdBlockSchedulerFactory>())
        fAdScheduler = factory->CreateAdBlockScheduler(fDBAccess.Get(), fStation,
                                                       [this](const QString& iMessage) { WriteLogLine(iMessage); });

    // Separators of the configuration follow the built-in ones; a value that
    // does not read leaves those alone.
    try {
        const TRef<IPersistentArray> separators =
            ParsePersistentArray(database->ReadString(QStringLiteral("ArtistSeparators"), QString()));
        for (int i = 0; i < separators->GetCount(); ++i) {
            const TRef<IPersistentStorage> element = separators->GetItem(i);
            if (element->GetType() != ptString)
                continue;
            const QString separator = element->AsString()->GetValue();
            // The trimmed text serves only to reject blank entries. The separator itself keeps its
            // spaces, so " vs " is stored as " VS " and cannot match letters inside a longer word.
            if (!separator.trimmed().isEmpty())
                fArtistSeparators.append(separator.toUpper());
        }
    } catch (const std::exception&) {
    }

    LoadArtistGroups(groups.Get());

    FetchLastUse(true);
    FetchLastUse(false);

    // The callback holds a plain pointer to this generator, so the cache must not call it once the
    // generator is gone.
    fPlaylistItemCache = std::make_unique<TDBItemCache>(fInstance, fDBAccess.Get());
    fPlaylistItemCache->SetOnInvalidItem([this](const QString& iID, const QString& iMessage, TRef<IPlaylistItem>& oItem) {
        ReplaceInvalidItem(iID, iMessage, oItem);
    });
}

// Reads options and scheduler defaults from the database's values alone; the station's values
// count only for the opener and closer attributes. The database values are returned so that the
// constructor can take the artist groups and separators from the same set without asking again.
TRef<IConfigValues> TDBPlaylistGenerator::LoadConfiguration()
{
    const TRef<IConfigValues> database = fDBAccess->GetAllConfigValues();
    const TRef<IConfigValues> station = fDBAccess->GetAllStationConfigValues(fStation);
    fOptions = ReadSchedulerOptions(database.Get(), TDBSchedulerOptions());
    fDefaultSchedulerSettings = TDBSchedulerSettings::Load(database.Get());

    fAlternativeArtistAttribute = database->ReadString(QStringLiteral("AlternativeArtistsAttribute"), QString());
    fAlternativeTitleAttribute = database->ReadString(QStringLiteral("AlternativeTitlesAttribute"), QString());

    // The station's attribute names win over the database's.
    const auto attributeName = [&](const QString& iKey, const QString& iDefault) {
        // An empty station value counts as not set. With "" at the station and "$START" in the
        // database the result is "$START". A null station set is allowed and leads to the database
        // as well.
        const QString value = station ? station->ReadString(iKey, QString()) : QString();
        return !value.isEmpty() ? value : database->ReadString(iKey, iDefault);
    };
    fOpenerAttribute = attributeName(QStringLiteral("OpenerAttribute"), QStringLiteral("$OPENER"));
    fCloserAttribute = attributeName(QStringLiteral("CloserAttribute"), QStringLiteral("$CLOSER"));
    // The default passed above does not cover a lookup that yields an empty text, so the built-in
    // name is put in here. The attribute name is therefore never empty after loading.
    if (fOpenerAttribute.isEmpty())
        fOpenerAttribute = QStringLiteral("$OPENER");
    if (fCloserAttribute.isEmpty())
        fCloserAttribute = QStringLiteral("$CLOSER");

    return database;
}

// Maps each artist name to the list of its group. All names first entered from one group point to
// the same shared list, so a name added to it later is seen through each of them. Groups that are
// not arrays and members that are not strings are skipped.
void TDBPlaylistGenerator::LoadArtistGroups(IPersistentArray* iGroups)
{
    WriteLogLine(QStringLiteral("Calculating artist groups"));
    for (int g = 0; g < iGroups->GetCount(); ++g) {
        const TRef<IPersistentStorage> group = iGroups->GetItem(g);
        if (group->GetType() != ptArray)
            continue;
        const TRef<IPersistentArray> texts = group->AsArray();
        const auto members = std::make_shared<QStringList>();
        for (int t = 0; t < texts->GetCount(); ++t) {
            const TRef<IPersistentStorage> text = texts->GetItem(t);
            // One text may name several artists, so it is split and each of them becomes a member
            // in its own right.
            if (text->GetType() == ptString)
                members->append(SplitArtists(text->AsString()->GetValue()));
        }
        const QStringList names = *members;
        for (const QString& name : names) {
            const auto existing = fArtistGroups.constFind(name);
            if (existing != fArtistGroups.constEnd()) {
                WriteLogLine(QStringLiteral("Warning: Artist ") + name + QStringLiteral(" appears in multiple artist groups"));
                // A name repeated inside one group finds that group's own list here, and the test
                // keeps the list from being appended to itself.
                if (existing.value() != members)
                    existing.value()->append(names);
            } else {
                fArtistGroups.insert(name, members);
            }
        }
    }
}

// Fills the artist or title cache with last-use times for the station, passing the reference slot
// along as the request's time. Entries that are not objects are skipped, and a missing or
// unreadable LastUse is stored as a zero time.
void TDBPlaylistGenerator::FetchLastUse(bool iArtists)
{
    WriteLogLine(iArtists ? QStringLiteral("Fetching artists") : QStringLiteral("Fetching titles"));
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->Add(iArtists ? QStringLiteral("artists") : QStringLiteral("titles"));
    // A name never scheduled has no entry, which reads as "never" like a zero time.
    parameters->Add(QStringLiteral("used"));
    parameters->Add(QStringLiteral("time=") + DateTimeToISO(fReferenceSlot, true));
    const TRef<IPersistentStorage> reply = fDBAccess->ProcessRequestForStation(
        QStringLiteral("GET"), QStringLiteral("/items"), fStation, parameters.Get(), nullptr, nullptr);
    // Without a reply, or with one that is not an array, the cache stays as it was and the run
    // goes on.
    if (reply && reply->GetType() == ptArray) {
        const TRef<IPersistentArray> entries = reply->AsArray();
        for (int i = 0; i < entries->GetCount(); ++i) {
            const TRef<IPersistentStorage> entry = entries->GetItem(i);
            if (entry->GetType() != ptObject)
                continue;
            const TRef<IPersistentObject> object = entry->AsObject();
            const QString name = object->FindString(QStringLiteral("Name"), QString());
            const TDateTime lastUse =
                ISOToDateTimeDef(object->FindString(QStringLiteral("LastUse"), QString()), TDateTime());
            if (iArtists) {
                // One reply entry can yield several artist names, and several entries can yield
                // the same one; UpdateLastUse then keeps the latest time.
                for (const QString& single : ExpandArtistGroups(SplitArtists(name)))
                    UpdateLastUse(fArtistCache, single, lastUse);
            } else {
                // "Song" and "Song [Live]" both become the key "SONG", so they share one last-use
                // time, the later of the two.
                UpdateLastUse(fTitleCache, NormalizeTitle(name), lastUse);
            }
        }
    }
    LogLastUseTable(iArtists ? fArtistCache : fTitleCache);
}

// Exceptions are caught separately for the two steps, as none may leave a destructor and a failed
// flush must not keep the log from being closed.
TDBPlaylistGenerator::~TDBPlaylistGenerator()
{
    try {
        FlushStatistics();
    } catch (const std::exception&) {
        // Callers that want the failure flush themselves first.
    }
    try {
        CloseLogFile();
    } catch (const std::exception&) {
    }
    // The scheduler logs into this object: it goes first.
    fAdScheduler = TRef<IAdBlockScheduler>();
}

// Starts the sequence over from the given seed. The seed is also remembered, because Randomize
// consults it before reseeding.
void TDBPlaylistGenerator::SetRandomSeed(quint32 iSeed)
{
    fFixedSeed = iSeed;
    fRandom.seed(iSeed);
}

// Mixes the clock into the seed, since std::random_device may give the same values on each start
// on some platforms.
void TDBPlaylistGenerator::Randomize()
{
    if (!fFixedSeed)
        fRandom.seed(std::random_device{}() ^ static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
}

// Draws uniformly from 0 to iCount - 1, so Random(6) gives 0 to 5. For a count of 1 or less,
// negative ones included, it returns 0 without advancing the random sequence.
int TDBPlaylistGenerator::Random(int iCount)
{
    if (iCount <= 1)
        return 0;
    // The distribution includes its upper bound, hence the - 1. Its algorithm is left to the
    // standard library, so a seed repeats the same draws only with the same library.
    return std::uniform_int_distribution<int>(0, iCount - 1)(fRandom);
}
