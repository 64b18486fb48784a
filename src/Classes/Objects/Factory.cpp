/*
 * Creates the program's objects: playlists, items, audio sources, sinks and analyzers. Fixed kinds
 * come from the table of constructors given at construction, and open kinds from a registry that
 * maps an interface ID to classes ordered by priority. RegisterClass fills that registry, and the
 * CreateObject family looks a class up under fMutex and creates the instance after letting go of
 * it. Loading a stored item takes the registry path by class ID, while importing from a file is
 * passed on to fFileItemImport. The same mutex guards the lists of known file extensions.
 */
#include "Classes/Objects/Factory.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/RegexTools.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/LoggingTicketListIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QFileInfo>

#include <utility>

namespace {

// A stored item that does not load is worth a bug report in debug mode;
// the caller gets the error all the same.
template <class F>
auto ReportingFailure(IInstanceData* iInstance, F&& iLoad) -> decltype(iLoad())
{
    try {
        return iLoad();
    } catch (...) {
        SaveBugReport(iInstance, false);
        // A bare throw passes on the original exception with its own type, so callers can still
        // tell the errors apart.
        throw;
    }
}

const QString cClassAttribute = QStringLiteral("Class");

// Ignoring case matters for IsPlaylistFile, which looks a suffix up just as the file name spells
// it: "M3U" then finds "m3u".
TRef<IStrings> NewExtensionList()
{
    const TRef<IStrings> list = MakeRef<TStringsAdapter>();
    list->SetCaseSensitive(false);
    list->SetSorted(true);
    return list;
}

[[noreturn]] void RaiseInvalidURLFormat()
{
    throw EFactoryError(QStringLiteral("Invalid URL format"));
}

// A number of a stream address; too large for an int is malformed too.
int AddressNumber(const QString& iText)
{
    bool ok = false;
    // The patterns in CreateStreamData let any number of digits through, so the overflow check is
    // here: "99999999999" is refused instead of wrapping.
    const int value = iText.toInt(&ok);
    if (!ok)
        RaiseInvalidURLFormat();
    return value;
}

// An optional part left out of the address arrives as empty text and takes the default; a part
// that is there but too large still raises.
int AddressNumberOr(const QString& iText, int iDefault)
{
    return iText.isEmpty() ? iDefault : AddressNumber(iText);
}

} // namespace

TFactory::TFactory(IInstanceData* iInstance, TFactoryConstructors iConstructors)
    : fMutex(MakeRef<TMutex>())
    , fInstance(iInstance)
    , fConstructors(std::move(iConstructors))
    , fPlaylistFileExtensions(NewExtensionList())
    , fAudioFileExtensions(NewExtensionList())
{
    // The configuration is read once, here. Later changes go through the setters, which work on
    // the fields.
    TFileImportSettings settings = ReadFileImportSettings(iInstance->GetConfig());
    fFileImportOptions = settings.Options;
    fDefaultImportTasks = settings.DefaultTasks;
    fDefaultItemType = settings.DefaultItemType;
    fDefaultTrackCueDataItemType = settings.DefaultTrackCueDataItemType;
    fKMDFolder = settings.KMDFolder;
    // Created last because it is handed this factory: by now the import defaults it may ask for
    // are filled in. The backup cache is moved out of the settings, which must not be used for it
    // afterwards.
    fFileItemImport =
        std::make_unique<TFileItemImport>(iInstance, *this, fConstructors, std::move(settings.AutoBackupCache));
}

TFactory::~TFactory() = default;

// ---- core kinds ----

TRef<IPlaylist> TFactory::CreatePlaylist()
{
    // The methods of this kind follow one pattern: the entry of the constructor table, a plural
    // name of the kind as text, then the arguments for the constructor. A new kind needs an entry
    // in TFactoryConstructors as well as a method here.
    return ConstructOrRaise(fConstructors.Playlist, QStringLiteral("playlists"), fInstance);
}

TRef<IPlaylist> TFactory::CreateTemporaryPlaylist()
{
    return ConstructOrRaise(fConstructors.TemporaryPlaylist, QStringLiteral("temporary playlists"), fInstance);
}

TRef<IMultiPlaylist> TFactory::CreateMultiPlaylist()
{
    return ConstructOrRaise(fConstructors.MultiPlaylist, QStringLiteral("multi-playlists"), fInstance);
}

TRef<IActionList> TFactory::CreateActionList()
{
    return ConstructOrRaise(fConstructors.ActionList, QStringLiteral("action lists"), fInstance);
}

TRef<IEventList> TFactory::CreateEventList()
{
    return ConstructOrRaise(fConstructors.EventList, QStringLiteral("event lists"), fInstance);
}

TRef<IStrings> TFactory::CreateStrings()
{
    // Needs no table entry. The list keeps the adapter's own settings, unlike the sorted,
    // case-blind lists from NewExtensionList.
    return MakeRef<TStringsAdapter>();
}

TRef<ILoggingTicketList> TFactory::CreateLoggingTicketList()
{
    return ConstructOrRaise(fConstructors.LoggingTicketList, QStringLiteral("logging ticket lists"), fInstance);
}

TRef<IPlaylistItem> TFactory::CreateFilePlaylistItem(const QString& iFilename, TFileImportTasks iTasks)
{
    // The default type is read at each call, so a change through SetDefaultItemType applies from
    // the next file on.
    return CreateFilePlaylistItemWithDefaultType(iFilename, iTasks, GetDefaultItemType());
}

TRef<IPlaylistItem> TFactory::CreateFilePlaylistItemWithDefaultType(const QString& iFilename, TFileImportTasks iTasks,
                                                                    TPlaylistItemType iDefaultItemType)
{
    return fFileItemImport->CreateFileItem(iFilename, iTasks, iDefaultItemType);
}

TRef<IPlaylistItem> TFactory::CreatePlaylistItemFromFile(const QString& iFilename, TFileImportTasks iTasks,
                                                         IItemLookup* iLookup)
{
    return CreatePlaylistItemFromFileWithDefaultType(iFilename, iTasks, GetDefaultItemType(), iLookup);
}

TRef<IPlaylistItem> TFactory::CreatePlaylistItemFromFileWithDefaultType(const QString& iFilename,
                                                                        TFileImportTasks iTasks,
                                                                        TPlaylistItemType iDefaultItemType,
                                                                        IItemLookup* iLookup)
{
    // The lookup goes along to the importer unexamined; this is the difference from
    // CreateFilePlaylistItemWithDefaultType, which has none to pass.
    return fFileItemImport->CreateItem(iFilename, iTasks, iDefaultItemType, iLookup);
}

TRef<IPlaylistItem> TFactory::CreatePlaylistItemFromXML(ISXMLNode* iNode)
{
    return ReportingFailure(fInstance, [&] {
        // The "Class" attribute selects the class, and the new item then reads its own data from
        // the same node. With the attribute empty this works just while a single item class is
        // registered, see TryCreateObjectByClassID.
        const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(
            CreateObjectByClassID(IPlaylistItem::InterfaceID(), iNode->GetAttribute(cClassAttribute)));
        item->LoadFromXML(iNode);
        return item;
    });
}

TRef<IPlaylistItem> TFactory::CreatePlaylistItemFromXMLString(const QString& iXML)
{
    // Only the parsing is wrapped here. CreatePlaylistItemFromXML reports its own failures, so
    // wrapping that call too would report one error twice.
    const TRef<ISXMLNode> root = ReportingFailure(fInstance, [&] {
        TRef<ISXMLNode> element = CreateXMLDocFromXML(iXML)->GetDocumentElement();
        if (!element)
            throw EXMLDocError(QStringLiteral("The XML text of the item has no element"));
        return element;
    });
    return CreatePlaylistItemFromXML(root.Get());
}

TRef<IPlaylistItem> TFactory::CreatePlaylistItemFromPersistentObject(IPersistentObject* iValue)
{
    return ReportingFailure(fInstance, [&] {
        // A missing "Class" entry is read as empty text and so follows the same rule as an empty
        // attribute in XML.
        const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(
            CreateObjectByClassID(IPlaylistItem::InterfaceID(), iValue->FindString(cClassAttribute, QString())));
        item->Load(iValue);
        return item;
    });
}

TRef<IPlaylistItem> TFactory::CreateBreakPlaylistItem()
{
    return ConstructOrRaise(fConstructors.BreakPlaylistItem, QStringLiteral("break items"), fInstance);
}

TRef<IPlaylistItem> TFactory::CreateCommandPlaylistItem()
{
    return ConstructOrRaise(fConstructors.CommandPlaylistItem, QStringLiteral("command items"), fInstance);
}

TRef<IContainerPlaylistItem> TFactory::CreateContainerPlaylistItem()
{
    return ConstructOrRaise(fConstructors.ContainerPlaylistItem, QStringLiteral("container items"), fInstance);
}

TRef<IRegionContainerPlaylistItem> TFactory::CreateRegionContainerPlaylistItem()
{
    return ConstructOrRaise(fConstructors.RegionContainerPlaylistItem, QStringLiteral("region container items"),
                            fInstance);
}

TRef<IAdContainerPlaylistItem> TFactory::CreateAdContainerPlaylistItem()
{
    return ConstructOrRaise(fConstructors.AdContainerPlaylistItem, QStringLiteral("advertising container items"),
                            fInstance);
}

TRef<IAdRegionContainerPlaylistItem> TFactory::CreateAdRegionContainerPlaylistItem()
{
    return ConstructOrRaise(fConstructors.AdRegionContainerPlaylistItem,
                            QStringLiteral("advertising region container items"), fInstance);
}

TRef<IContainerPlaylistItem> TFactory::CreateNewsContainerPlaylistItem()
{
    return ConstructOrRaise(fConstructors.NewsContainerPlaylistItem, QStringLiteral("news container items"), fInstance);
}

TRef<IPlaylistItem> TFactory::CreateDummyPlaylistItem()
{
    return ConstructOrRaise(fConstructors.DummyPlaylistItem, QStringLiteral("dummy items"), fInstance);
}

TRef<ISilencePlaylistItem> TFactory::CreateSilencePlaylistItem()
{
    return ConstructOrRaise(fConstructors.SilencePlaylistItem, QStringLiteral("silence items"), fInstance);
}

TRef<IPlaylistItem> TFactory::CreateStreamPlaylistItem()
{
    return ConstructOrRaise(fConstructors.StreamPlaylistItem, QStringLiteral("stream items"), fInstance);
}

TRef<IPlaylist> TFactory::CreatePlaylistFromFile(const QString& iFilename)
{
    const TRef<IPlaylist> playlist = CreatePlaylist();
    // If loading raises, the new playlist is released with its reference and the caller gets the
    // error, not a half-filled list.
    playlist->LoadFromFile(iFilename);
    return playlist;
}

TRef<IContainerPlaylistItem> TFactory::CreateHookContainer(IPlaylist* iItems)
{
    const TRef<IContainerPlaylistItem> container =
        ConstructOrRaise(fConstructors.HookContainerPlaylistItem, QStringLiteral("hook containers"), fInstance);
    // Without items the container is returned with its playlist as constructed; with them they are
    // copied into that playlist, so iItems is not itself made part of the container.
    if (iItems)
        container->GetPlaylist()->Copy(iItems);
    return container;
}

TRef<IMetadataHandler> TFactory::CreateMetadataHandler(IFilePlaylistItem* iItem)
{
    // Index 0 is the registered handler with the highest priority. With none registered,
    // CreateObject raises.
    const TRef<IMetadataHandler> handler =
        QueryForced<IMetadataHandler>(CreateObject(IMetadataHandler::InterfaceID(), 0));
    handler->SetItem(iItem);
    return handler;
}

TRef<IEventListItem> TFactory::CreateEventListItem()
{
    return ConstructOrRaise(fConstructors.EventListItem, QStringLiteral("event list items"), fInstance);
}

TRef<IPersistentNull> TFactory::CreatePersistentNull()
{
    // The leading "::" reaches the free function. Without it the name would find this method,
    // which would call itself without end; the same holds for the methods below.
    return ::CreatePersistentNull();
}

TRef<IPersistentNumber> TFactory::CreatePersistentNumber(double iValue)
{
    return ::CreatePersistentNumber(iValue);
}

TRef<IPersistentString> TFactory::CreatePersistentString(const QString& iValue)
{
    return ::CreatePersistentString(iValue);
}

TRef<IPersistentBoolean> TFactory::CreatePersistentBoolean(bool iValue)
{
    return ::CreatePersistentBoolean(iValue);
}

TRef<IPersistentObject> TFactory::CreatePersistentObject()
{
    return ::CreatePersistentObject();
}

TRef<IPersistentArray> TFactory::CreatePersistentArray()
{
    return ::CreatePersistentArray();
}

// ---- class registry ----

const QList<TFactory::TClassInfo>& TFactory::RequireClasses(const QUuid& iGUID) const
{
    // The caller must hold fMutex, and keep it for as long as it uses the result: the reference
    // points into fClasses, which RegisterClass may change.
    const auto found = fClasses.constFind(iGUID);
    if (found == fClasses.constEnd())
        throw EFactoryError(QStringLiteral("Don't have any classes of this kind"));
    return found.value();
}

QList<TRef<IFactoryClass>> TFactory::GetClasses(const QUuid& iGUID)
{
    // The result is a separate list in priority order, usable without the lock. An unknown kind
    // gives an empty list here, where RequireClasses would raise.
    TMutexLocker lock(*fMutex);
    QList<TRef<IFactoryClass>> result;
    for (const TClassInfo& info : fClasses.value(iGUID))
        result.append(info.TheClass);
    return result;
}

// The class is looked up under the lock and created outside it: a
// constructor may take other locks or wait for threads that use the factory.
TRef<IInterface> TFactory::TryCreateObject(const QUuid& iGUID, int iIndex)
{
    TRef<IFactoryClass> factoryClass;
    {
        TMutexLocker lock(*fMutex);
        const auto found = fClasses.constFind(iGUID);
        if (found == fClasses.constEnd())
            return {};
        // An unknown kind gives an empty reference, but a wrong index for a known kind raises:
        // with two classes registered, 0 and 1 are valid and 2 is an error.
        if (iIndex < 0 || iIndex >= found->size())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
        factoryClass = found->at(iIndex).TheClass;
    }
    // The local reference keeps the class alive now that the lock is gone.
    return factoryClass->CreateInstance(fInstance);
}

TRef<IInterface> TFactory::CreateObject(const QUuid& iGUID, int iIndex)
{
    {
        // The inner block gives the lock back before TryCreateObject runs. Held across that call,
        // it would also be held while the instance is created, which TryCreateObject takes care to
        // avoid.
        TMutexLocker lock(*fMutex);
        RequireClasses(iGUID);
    }
    return TryCreateObject(iGUID, iIndex);
}

// There are three outcomes: an unknown kind raises, an ID that selects no class gives false, and
// otherwise oObject holds the new instance. An error from the constructor passes through.
bool TFactory::TryCreateObjectByClassID(const QUuid& iGUID, const QString& iClassID, TRef<IInterface>& oObject)
{
    // Cleared first, so a caller that reuses a variable does not find the previous object in it
    // after a failure.
    oObject.Reset();
    TRef<IFactoryClass> factoryClass;
    {
        TMutexLocker lock(*fMutex);
        const QList<TClassInfo>& classes = RequireClasses(iGUID);
        if (iClassID.isEmpty()) {
            // An empty ID is accepted when it leaves no choice. With one class registered that
            // class is taken; with two the answer is false, not the one with the higher priority.
            if (classes.size() != 1)
                return false;
            factoryClass = classes.first().TheClass;
        } else {
            for (const TClassInfo& info : classes) {
                // The class itself decides which IDs it answers to, so this may be more than the
                // GetClassID that RegisterClass compares. If several accept the ID, the one with
                // the highest priority wins, as the list is in that order.
                if (info.TheClass->SupportsClassID(iClassID)) {
                    factoryClass = info.TheClass;
                    break;
                }
            }
        }
    }
    if (!factoryClass)
        return false;
    oObject = factoryClass->CreateInstance(fInstance);
    return true;
}

TRef<IInterface> TFactory::CreateObjectByClassID(const QUuid& iGUID, const QString& iClassID)
{
    TRef<IInterface> object;
    // Turns the quiet false into an error; for an empty ID that was ambiguous, nothing follows the
    // colon in the message.
    if (!TryCreateObjectByClassID(iGUID, iClassID, object))
        throw EFactoryError(QStringLiteral("Invalid class ID: %1").arg(iClassID));
    return object;
}

TRef<ISXMLDocument> TFactory::CreateXMLDocument()
{
    return CreateXMLDoc();
}

TRef<ISXMLDocument> TFactory::CreateXMLDocumentFromString(const QString& iString)
{
    return CreateXMLDocFromXML(iString);
}

// Adds a class to the list of one interface ID, keeping the list sorted by falling priority. The
// order is what gives an index its meaning in TryCreateObject. For playlist importers the file
// extensions are taken over as well.
void TFactory::RegisterClass(const QUuid& iGUID, TRef<IFactoryClass> iClass, qint32 iPriority)
{
    if (!iClass)
        throw EAssertionFailed(QStringLiteral("RegisterClass needs a class"));
    TMutexLocker lock(*fMutex);
    // Runs with fMutex held and before the check for duplicates, so a class registered under
    // several interfaces is initialized once per call and must put up with that.
    iClass->InitializeClass(fInstance);
    // Asked before anything changes, so a misfit importer is not half registered.
    TRef<IFileStorageClass> storageClass;
    if (iGUID == IPlaylistImporter::InterfaceID())
        storageClass = QueryForced<IFileStorageClass>(iClass);

    QList<TClassInfo>& classes = fClasses[iGUID];
    const QString classID = iClass->GetClassID();
    for (const TClassInfo& info : classes) {
        // The first registration stays. A second one with the same ID is ignored even if its
        // priority is higher, and its extensions are not added either.
        if (info.TheClass->GetClassID() == classID)
            return;
    }
    qsizetype position = 0;
    // Passing equal priorities puts the newcomer behind them, so ties keep their order of
    // registration. With 10, 5, 5, 1 in the list, a new 5 goes to position 3, just before the 1.
    while (position < classes.size() && classes.at(position).Priority >= iPriority)
        ++position;
    classes.insert(position, {iClass, iPriority});

    // Reached for a newly added importer; from here on IsPlaylistFile recognises its extensions.
    if (storageClass)
        fPlaylistFileExtensions->AddStrings(storageClass->GetExtensions().Get());
}

// ---- import settings ----

TFileImportOptions TFactory::GetFileImportOptions()
{
    // The import settings are shared between threads, so the getters and setters in this section
    // go through ReadLocked and WriteLocked. Two settings read one after the other may still come
    // from before and after a change.
    return ReadLocked(fFileImportOptions);
}

void TFactory::SetFileImportOptions(TFileImportOptions iValue)
{
    WriteLocked(fFileImportOptions, iValue);
}

TFileImportTasks TFactory::GetDefaultImportTasks()
{
    return ReadLocked(fDefaultImportTasks);
}

void TFactory::SetDefaultImportTasks(TFileImportTasks iValue)
{
    WriteLocked(fDefaultImportTasks, iValue);
}

TPlaylistItemType TFactory::GetDefaultItemType()
{
    return ReadLocked(fDefaultItemType);
}

void TFactory::SetDefaultItemType(TPlaylistItemType iValue)
{
    WriteLocked(fDefaultItemType, iValue);
}

TPlaylistItemType TFactory::GetDefaultTrackCueDataItemType()
{
    return ReadLocked(fDefaultTrackCueDataItemType);
}

void TFactory::SetDefaultTrackCueDataItemType(TPlaylistItemType iValue)
{
    WriteLocked(fDefaultTrackCueDataItemType, iValue);
}

QString TFactory::GetKMDFolder()
{
    return ReadLocked(fKMDFolder);
}

void TFactory::SetKMDFolder(const QString& iValue)
{
    WriteLocked(fKMDFolder, iValue);
}

// ---- file kinds ----

void TFactory::RegisterAudioFileExtension(const QString& iExtension)
{
    // Both ".MP3" and "mp3" are stored as "mp3", the form IsAudioFile looks up. A single leading
    // dot is removed.
    const QString extension = (iExtension.startsWith(QLatin1Char('.')) ? iExtension.mid(1) : iExtension).toLower();
    // An empty one would make every name without extension an audio file.
    if (extension.isEmpty())
        return;
    TMutexLocker lock(*fMutex);
    fAudioFileExtensions->Add(extension);
}

TRef<IStrings> TFactory::GetAudioFileExtensions()
{
    TMutexLocker lock(*fMutex);
    // The caller gets a clone, because the list itself may be used only under fMutex.
    return fAudioFileExtensions->Clone();
}

bool TFactory::IsAudioFile(const QString& iFilename)
{
    const QFileInfo file(iFilename);
    // The suffix is what follows the last dot, so "mix.final.MP3" gives "mp3". Only the name is
    // examined; the file need not exist.
    const QString extension = file.suffix().toLower();
    // For Qt the name ".mp3" has the suffix "mp3". Names that begin with a dot are therefore
    // turned away explicitly, which also covers ".hidden.mp3".
    if (file.fileName().startsWith(QLatin1Char('.')) || extension.isEmpty())
        return false;
    TMutexLocker lock(*fMutex);
    return fAudioFileExtensions->IndexOf(extension) >= 0;
}

bool TFactory::IsPlaylistFile(const QString& iFilename)
{
    // No lower-casing is needed, as the list ignores case. Names with a leading dot are not
    // excluded here, unlike in IsAudioFile.
    const QString extension = QFileInfo(iFilename).suffix();
    if (extension.isEmpty())
        return false;
    TMutexLocker lock(*fMutex);
    return fPlaylistFileExtensions->IndexOf(extension) >= 0;
}

// ---- audio ----

TRef<IStreamData> TFactory::CreateStreamData(const QString& iURL, int iPreferredSamplerate)
{
    TRegExValues values;
    if (iURL.startsWith(QLatin1String("sine:"))) {
        // Groups 1, 3 and 5 hold the numbers; 2 and 4 merely wrap the comma with its number.
        // "sine:440,-6,48000" gives 440, -6 and 48000, while "sine:440" gives 440, 0 and
        // iPreferredSamplerate. A rate needs the middle number before it: in "sine:440,48000" the
        // 48000 is taken as the second number.
        if (!RegExMatchValues(iURL, QStringLiteral("^sine:(\\d+)(,(-?\\d+))?(,(\\d+))?$"), values))
            RaiseInvalidURLFormat();
        return ConstructOrRaise(fConstructors.SineStreamData, QStringLiteral("sine stream data"), fInstance,
                                AddressNumber(values.GetString(1)), AddressNumberOr(values.GetString(3), 0),
                                AddressNumberOr(values.GetString(5), iPreferredSamplerate));
    }
    if (iURL.startsWith(QLatin1String("pink:"))) {
        // Both numbers are optional here: "pink:" gives 0 and iPreferredSamplerate, and
        // "pink:,44100" sets the rate alone.
        if (!RegExMatchValues(iURL, QStringLiteral("^pink:(-?\\d+)?(,(-?\\d+))?$"), values))
            RaiseInvalidURLFormat();
        return ConstructOrRaise(fConstructors.PinkNoiseStreamData, QStringLiteral("pink noise stream data"), fInstance,
                                AddressNumberOr(values.GetString(1), 0),
                                AddressNumberOr(values.GetString(3), iPreferredSamplerate));
    }
    // Any address without one of the two prefixes ends up here. They are compared with case, so
    // "SINE:440" is treated as a network address too.
    return ConstructOrRaise(fConstructors.HTTPStreamData, QStringLiteral("network stream data"), fInstance, iURL);
}

TRef<IAudioSource> TFactory::CreateFileAudioSource(IPlaylistItem* iItem, const QString& iURL)
{
    // The constructor takes the item last, the reverse of this method's parameters; the other
    // audio sources below do the same.
    return ConstructOrRaise(fConstructors.URLFileAudioSource, QStringLiteral("file audio sources"), fInstance, iURL,
                            iItem);
}

TRef<IAudioSource> TFactory::CreateFileDataAudioSource(IPlaylistItem* iItem, IFileData* iData)
{
    return ConstructOrRaise(fConstructors.FileDataAudioSource, QStringLiteral("file data audio sources"), fInstance,
                            iData, iItem);
}

TRef<IAudioSource> TFactory::CreateStreamAudioSource(IPlaylistItem* iItem, IStreamData* iData, double iDelay,
                                                     double iFadeIn, qint32 iTimeout, double iSilenceDetection)
{
    // Silence detection, fade-in and delay are all doubles, so a mix-up in their order would
    // compile without a word. The constructor expects them in this order, not in that of the
    // parameters above.
    return ConstructOrRaise(fConstructors.StreamAudioSource, QStringLiteral("stream audio sources"), fInstance,
                            iSilenceDetection, iFadeIn, iDelay, iTimeout, iData, iItem);
}

TRef<IAudioSource> TFactory::CreateNetworkStreamAudioSource(IPlaylistItem* iItem, const QString& iURL, double iDelay,
                                                            double iFadeIn, qint32 iTimeout, double iSilenceDetection)
{
    // The system sample rate serves as the fallback for sine and pink addresses that name none.
    const TRef<IStreamData> data = CreateStreamData(iURL, fInstance->GetSystemSampleRate());
    // Checked before a source is built around the data, so a stream that did not start is reported
    // as an error instead of yielding a source.
    if (!data->IsActive())
        throw EFactoryError(QStringLiteral("Stream not available"));
    return CreateStreamAudioSource(iItem, data.Get(), iDelay, iFadeIn, iTimeout, iSilenceDetection);
}

TRef<IAudioSource> TFactory::CreateRecordDeviceAudioSource(IPlaylistItem* iItem, IRecordDevice* iDevice, double iDelay,
                                                           double iFadeIn, qint32 iTimeout, double iSilenceDetection)
{
    // Recording needs the more specific interface of the Bass engine; a device that does not offer
    // it cannot feed this factory's sources and is refused.
    const TRef<IBassRecordDevice> device = Query<IBassRecordDevice>(iDevice);
    if (!device)
        throw EFactoryError(QStringLiteral("The record device is not compatible with this output device"));
    const TRef<IStreamData> data =
        ConstructOrRaise(fConstructors.RecordStreamData, QStringLiteral("record stream data"), fInstance, device.Get());
    // From here on a recording is a stream like any other, with the same delay, fade-in, timeout
    // and silence handling.
    return CreateStreamAudioSource(iItem, data.Get(), iDelay, iFadeIn, iTimeout, iSilenceDetection);
}

TRef<IAudioSource> TFactory::CreateMultiAudioSource(IPlaylistItem* iItem, IMultiPlaylist* iItems,
                                                    const TSetOfByte& iRegions, TAudioPurpose iPurpose, bool iFailsafe)
{
    return ConstructOrRaise(fConstructors.MultiAudioSource, QStringLiteral("multi-item audio sources"), fInstance,
                            iFailsafe, iPurpose, iRegions, iItems, iItem);
}

TRef<IPlaybackSink> TFactory::CreatePlaybackSink(const QString& iRoutingID)
{
    return ConstructOrRaise(fConstructors.VirtualMixer, QStringLiteral("playback sinks"), fInstance, iRoutingID);
}

TItemTypePlaybackSinks TFactory::CreateItemTypePlaybackSinks(const QString& iRoutingID)
{
    // Item types that are not routable all refer to this one sink. It is created in any case, even
    // if each type turns out to have its own.
    const TRef<IPlaybackSink> shared = CreatePlaybackSink(iRoutingID);
    const TPlaylistItemTypes routable = fInstance->GetRoutableItemTypes();
    TItemTypePlaybackSinks sinks;
    for (int ordinal = 0; ordinal < cPlaylistItemTypeCount; ++ordinal) {
        const auto type = static_cast<TPlaylistItemType>(ordinal);
        // The result is indexed by the ordinal of the item type. A routable type gets a routing ID
        // of its own: with "Main" and a type whose key is "X" it is "Main_ItemType_X". These IDs
        // depend on the enum keys, so renaming a key changes the routing ID.
        sinks[ordinal] =
            routable.Contains(type)
                ? CreatePlaybackSink(iRoutingID + QStringLiteral("_ItemType_") + TEnum<TPlaylistItemType>::ToKey(type))
                : shared;
    }
    return sinks;
}

TRef<IPeakAnalyzer> TFactory::CreateDummyPeakAnalyzer(const QString& iLevelKey, double iDefaultLevel)
{
    IConfiguration* config = fInstance->GetConfig();
    // Without a configuration the default applies directly; otherwise it is handed to ReadFloat as
    // the fallback for the key.
    const double level =
        config ? config->ReadFloat(QStringLiteral("Kestrova"), QStringLiteral("PeakAnalyzer"), iLevelKey, iDefaultLevel)
               : iDefaultLevel;
    return ConstructOrRaise(fConstructors.DummyPeakAnalyzer, QStringLiteral("dummy peak analyzers"), fInstance, level);
}

TRef<IPeakAnalyzer> TFactory::CreatePeakAnalyzer(IPlaylistItem* iItem)
{
    TRef<IPeakAnalyzer> analyzer;
    // Whatever cannot be analysed gets a flat waveform.
    try {
        TRef<IAggregatedPlaylistItem> aggregated;
        // The order of the tests matters: an item that offers both the file and the aggregated
        // interface is analysed as a file.
        if (Supports<IFilePlaylistItem>(iItem)) {
            analyzer = QueryForced<IPeakAnalyzer>(CreateObject(IPeakAnalyzer::InterfaceID(), 0));
        } else if (Supports<IAggregatedPlaylistItem>(iItem, aggregated)) {
            // GetMultiPlaylist requires a counter, but the count is not used: the analyzer works
            // with whatever content was returned.
            int errorCount = 0;
            const TRef<IMultiPlaylist> content = aggregated->GetMultiPlaylist(nullptr, errorCount);
            analyzer = ConstructOrRaise(fConstructors.MultiPeakAnalyzer,
                                        QStringLiteral("multi-playlist peak analyzers"), fInstance, content.Get());
        } else if (Supports<ISilencePlaylistItem>(iItem)) {
            // Silence has its own configuration key and a default of -200, whereas the fallback
            // further down starts from 0.
            analyzer = CreateDummyPeakAnalyzer(QStringLiteral("SilenceLevel"), -200.0);
        }
    } catch (const std::exception&) {
        analyzer.Reset();
    }
    // Reached with no analyzer in two cases: the item matched none of the tests, or creating its
    // analyzer raised an exception.
    if (!analyzer)
        analyzer = CreateDummyPeakAnalyzer(QStringLiteral("DefaultLevel"), 0.0);
    // Done once for whichever analyzer was chosen. It stands outside the try block, so an error in
    // Initialize goes to the caller and does not lead to the flat waveform.
    analyzer->Initialize(iItem);
    return analyzer;
}

TRef<IItemSearchQuery> TFactory::CreateItemSearchQuery(const QString& iTerm)
{
    const TRef<IItemSearchQuery> query =
        ConstructOrRaise(fConstructors.ItemSearchQuery, QStringLiteral("item search queries"), fInstance);
    // The term is set after construction, so the caller receives a query that already carries it.
    query->SetTerm(iTerm);
    return query;
}
