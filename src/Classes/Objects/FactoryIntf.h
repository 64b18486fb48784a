#pragma once

// The instance's object factory as every subsystem sees it. It keeps the
// pluggable classes per interface (registered by the modules with a
// priority), makes the core object kinds so that no caller names a concrete
// class, turns files into playlist items and knows the audio and playlist
// file extensions. Any thread may use it.

#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"
#include "Foundation/ValueFormats.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <array>

class IActionList;
class IAudioSource;
class IAdContainerPlaylistItem;
class IAdRegionContainerPlaylistItem;
class IContainerPlaylistItem;
class IRegionContainerPlaylistItem;
class IEventList;
class IEventListItem;
class IFileData;
class IFilePlaylistItem;
class IItemLookup;
class IItemSearchQuery;
class ILoggingTicketList;
class IMetadataHandler;
class IMultiPlaylist;
class IPeakAnalyzer;
class IPersistentArray;
class IPersistentBoolean;
class IPersistentNull;
class IPersistentNumber;
class IPersistentObject;
class IPersistentString;
class IPlaybackSink;
class IPlaylist;
class IPlaylistItem;
class IRecordDevice;
class ISilencePlaylistItem;
class ISXMLDocument;
class ISXMLNode;
class IStreamData;
class IStrings;

// The factory's own failures: no class registered, an unknown class ID, a
// malformed stream address, a stream or device that cannot be used.
KV_DECLARE_EXCEPTION(EFactoryError, EMessage)

// One sink per TPlaylistItemType, by ordinal.
using TItemTypePlaybackSinks = std::array<TRef<IPlaybackSink>, cPlaylistItemTypeCount>;

class IFactory : public virtual IInterface
{
    KV_INTERFACE_ID("{434F7965-03D1-4FF9-B385-D53AFB472D37}")
public:
    virtual TRef<IPlaylist> CreatePlaylist() = 0;
    virtual TRef<IPlaylist> CreateTemporaryPlaylist() = 0;
    virtual TRef<IMultiPlaylist> CreateMultiPlaylist() = 0;
    virtual TRef<IActionList> CreateActionList() = 0;
    virtual TRef<IEventList> CreateEventList() = 0;
    virtual TRef<IStrings> CreateStrings() = 0;
    virtual TRef<ILoggingTicketList> CreateLoggingTicketList() = 0;

    // A file item after the import tasks, with the default item type; a
    // database's own item when a lookup task finds the file there.
    virtual TRef<IPlaylistItem> CreateFilePlaylistItem(const QString& iFilename, TFileImportTasks iTasks) = 0;
    virtual TRef<IPlaylistItem> CreateFilePlaylistItemWithDefaultType(const QString& iFilename, TFileImportTasks iTasks,
                                                                      TPlaylistItemType iDefaultItemType) = 0;
    // The item the file's kind calls for: a text note, a cartwall page, an
    // embedded playlist (loaded through iLookup, which may be null) or a
    // file item as above.
    virtual TRef<IPlaylistItem> CreatePlaylistItemFromFile(const QString& iFilename, TFileImportTasks iTasks,
                                                           IItemLookup* iLookup) = 0;
    virtual TRef<IPlaylistItem> CreatePlaylistItemFromFileWithDefaultType(const QString& iFilename,
                                                                          TFileImportTasks iTasks,
                                                                          TPlaylistItemType iDefaultItemType,
                                                                          IItemLookup* iLookup) = 0;
    // The item of the class its "Class" names, loaded from the node or value.
    virtual TRef<IPlaylistItem> CreatePlaylistItemFromXML(ISXMLNode* iNode) = 0;
    virtual TRef<IPlaylistItem> CreatePlaylistItemFromXMLString(const QString& iXML) = 0;
    virtual TRef<IPlaylistItem> CreatePlaylistItemFromPersistentObject(IPersistentObject* iValue) = 0;

    virtual TRef<IPlaylistItem> CreateBreakPlaylistItem() = 0;
    virtual TRef<IPlaylistItem> CreateCommandPlaylistItem() = 0;
    virtual TRef<IContainerPlaylistItem> CreateContainerPlaylistItem() = 0;
    virtual TRef<IRegionContainerPlaylistItem> CreateRegionContainerPlaylistItem() = 0;
    virtual TRef<IAdContainerPlaylistItem> CreateAdContainerPlaylistItem() = 0;
    virtual TRef<IAdRegionContainerPlaylistItem> CreateAdRegionContainerPlaylistItem() = 0;
    virtual TRef<IContainerPlaylistItem> CreateNewsContainerPlaylistItem() = 0;
    virtual TRef<IPlaylistItem> CreateDummyPlaylistItem() = 0;
    virtual TRef<ISilencePlaylistItem> CreateSilencePlaylistItem() = 0;
    virtual TRef<IPlaylistItem> CreateStreamPlaylistItem() = 0;
    // Raises when the file cannot be read.
    virtual TRef<IPlaylist> CreatePlaylistFromFile(const QString& iFilename) = 0;
    // The inner playlist gets copies of iItems' items (none when null).
    virtual TRef<IContainerPlaylistItem> CreateHookContainer(IPlaylist* iItems) = 0;
    // The highest-priority metadata handler class, bound to iItem.
    virtual TRef<IMetadataHandler> CreateMetadataHandler(IFilePlaylistItem* iItem) = 0;
    virtual TRef<IEventListItem> CreateEventListItem() = 0;

    virtual TRef<IPersistentNull> CreatePersistentNull() = 0;
    virtual TRef<IPersistentNumber> CreatePersistentNumber(double iValue) = 0;
    virtual TRef<IPersistentString> CreatePersistentString(const QString& iValue) = 0;
    virtual TRef<IPersistentBoolean> CreatePersistentBoolean(bool iValue) = 0;
    virtual TRef<IPersistentObject> CreatePersistentObject() = 0;
    virtual TRef<IPersistentArray> CreatePersistentArray() = 0;

    // ---- the class registry ----

    // The classes registered for the interface, highest priority first.
    virtual QList<TRef<IFactoryClass>> GetClasses(const QUuid& iGUID) = 0;
    // Null when the interface has no classes; an index beyond them raises EListError.
    virtual TRef<IInterface> TryCreateObject(const QUuid& iGUID, int iIndex) = 0;
    // As TryCreateObject; no classes raise EFactoryError.
    virtual TRef<IInterface> CreateObject(const QUuid& iGUID, int iIndex) = 0;
    // The first class in priority order that supports iClassID; with an empty
    // ID the only class registered. False when there is no such class; no
    // classes at all raise EFactoryError.
    virtual bool TryCreateObjectByClassID(const QUuid& iGUID, const QString& iClassID, TRef<IInterface>& oObject) = 0;
    // As above; false raises EFactoryError "Invalid class ID: %s".
    virtual TRef<IInterface> CreateObjectByClassID(const QUuid& iGUID, const QString& iClassID) = 0;

    virtual TRef<ISXMLDocument> CreateXMLDocument() = 0;
    virtual TRef<ISXMLDocument> CreateXMLDocumentFromString(const QString& iString) = 0;

    // Initialises the class, then lists it under the interface before the
    // first class of lower priority. A class ID already listed there keeps
    // its first registration.
    virtual void RegisterClass(const QUuid& iGUID, TRef<IFactoryClass> iClass, qint32 iPriority) = 0;

    // ---- import settings: kept for the instance, not written back ----

    virtual TFileImportOptions GetFileImportOptions() = 0;
    virtual void SetFileImportOptions(TFileImportOptions iValue) = 0;
    virtual TFileImportTasks GetDefaultImportTasks() = 0;
    virtual void SetDefaultImportTasks(TFileImportTasks iValue) = 0;
    virtual TPlaylistItemType GetDefaultItemType() = 0;
    virtual void SetDefaultItemType(TPlaylistItemType iValue) = 0;
    virtual TPlaylistItemType GetDefaultTrackCueDataItemType() = 0;
    virtual void SetDefaultTrackCueDataItemType(TPlaylistItemType iValue) = 0;
    // Empty when sidecars lie beside the audio files.
    virtual QString GetKMDFolder() = 0;
    virtual void SetKMDFolder(const QString& iValue) = 0;

    // ---- file kinds ----

    // Stored lower case, without one leading ".".
    virtual void RegisterAudioFileExtension(const QString& iExtension) = 0;
    // A copy.
    virtual TRef<IStrings> GetAudioFileExtensions() = 0;
    // The extension is registered and the file name does not begin with ".".
    virtual bool IsAudioFile(const QString& iFilename) = 0;
    // The extension is one of a registered playlist importer.
    virtual bool IsPlaylistFile(const QString& iFilename) = 0;

    // ---- audio ----

    // "sine:<Hz>[,<dB>][,<rate>]" a test tone, "pink:[<dB>][,<rate>]" pink
    // noise (level 0 dB and iPreferredSamplerate unless given), any other
    // URL the shared network stream of that URL. A malformed test-signal
    // address raises EFactoryError "Invalid URL format".
    virtual TRef<IStreamData> CreateStreamData(const QString& iURL, int iPreferredSamplerate) = 0;
    virtual TRef<IAudioSource> CreateFileAudioSource(IPlaylistItem* iItem, const QString& iURL) = 0;
    virtual TRef<IAudioSource> CreateFileDataAudioSource(IPlaylistItem* iItem, IFileData* iData) = 0;
    // Times in seconds. Raises EFactoryError "Stream not available".
    virtual TRef<IAudioSource> CreateNetworkStreamAudioSource(IPlaylistItem* iItem, const QString& iURL, double iDelay,
                                                              double iFadeIn, qint32 iTimeout,
                                                              double iSilenceDetection) = 0;
    // Raises EFactoryError for a device of another audio library.
    virtual TRef<IAudioSource> CreateRecordDeviceAudioSource(IPlaylistItem* iItem, IRecordDevice* iDevice,
                                                             double iDelay, double iFadeIn, qint32 iTimeout,
                                                             double iSilenceDetection) = 0;
    virtual TRef<IAudioSource> CreateMultiAudioSource(IPlaylistItem* iItem, IMultiPlaylist* iItems,
                                                      const TSetOfByte& iRegions, TAudioPurpose iPurpose,
                                                      bool iFailsafe) = 0;
    virtual TRef<IPlaybackSink> CreatePlaybackSink(const QString& iRoutingID) = 0;
    // Routable item types get a sink of their own on iRoutingID +
    // "_ItemType_" + the type's key; the others share one on iRoutingID.
    virtual TItemTypePlaybackSinks CreateItemTypePlaybackSinks(const QString& iRoutingID) = 0;
    // Initialised for iItem.
    virtual TRef<IPeakAnalyzer> CreatePeakAnalyzer(IPlaylistItem* iItem) = 0;

    virtual TRef<IItemSearchQuery> CreateItemSearchQuery(const QString& iTerm) = 0;

protected:
    ~IFactory() override = default;
};
