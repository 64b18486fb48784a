#pragma once

// The instance's object factory (see FactoryIntf.h). The instance data owns
// it; interface references neither keep it alive nor free it.
//
// One recursive lock guards the class registry, the import settings and the
// extension lists; objects of registered classes are created after it was
// released (the class is looked up under it), so a constructor may use the
// factory or wait for threads that do. The core kinds are made by the constructors the factory was
// given, and the file import runs outside the lock (it calls back into the
// factory for each reader it needs), so a slow reader holds up no one else.

#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/FileAccess/FileItemImport.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <memory>
#include <utility>

class TFactory : public TSemiInterfacedObject, public IFactory
{
public:
    // Reads the import settings from the instance's configuration (the
    // defaults without one; see ReadFileImportSettings).
    TFactory(IInstanceData* iInstance, TFactoryConstructors iConstructors);
    ~TFactory() override;
    TFactory(const TFactory&) = delete;
    TFactory& operator=(const TFactory&) = delete;

    TRef<IPlaylist> CreatePlaylist() override;
    TRef<IPlaylist> CreateTemporaryPlaylist() override;
    TRef<IMultiPlaylist> CreateMultiPlaylist() override;
    TRef<IActionList> CreateActionList() override;
    TRef<IEventList> CreateEventList() override;
    TRef<IStrings> CreateStrings() override;
    TRef<ILoggingTicketList> CreateLoggingTicketList() override;
    TRef<IPlaylistItem> CreateFilePlaylistItem(const QString& iFilename, TFileImportTasks iTasks) override;
    TRef<IPlaylistItem> CreateFilePlaylistItemWithDefaultType(const QString& iFilename, TFileImportTasks iTasks,
                                                              TPlaylistItemType iDefaultItemType) override;
    TRef<IPlaylistItem> CreatePlaylistItemFromFile(const QString& iFilename, TFileImportTasks iTasks,
                                                   IItemLookup* iLookup) override;
    TRef<IPlaylistItem> CreatePlaylistItemFromFileWithDefaultType(const QString& iFilename, TFileImportTasks iTasks,
                                                                  TPlaylistItemType iDefaultItemType,
                                                                  IItemLookup* iLookup) override;
    TRef<IPlaylistItem> CreatePlaylistItemFromXML(ISXMLNode* iNode) override;
    TRef<IPlaylistItem> CreatePlaylistItemFromXMLString(const QString& iXML) override;
    TRef<IPlaylistItem> CreatePlaylistItemFromPersistentObject(IPersistentObject* iValue) override;
    TRef<IPlaylistItem> CreateBreakPlaylistItem() override;
    TRef<IPlaylistItem> CreateCommandPlaylistItem() override;
    TRef<IContainerPlaylistItem> CreateContainerPlaylistItem() override;
    TRef<IRegionContainerPlaylistItem> CreateRegionContainerPlaylistItem() override;
    TRef<IAdContainerPlaylistItem> CreateAdContainerPlaylistItem() override;
    TRef<IAdRegionContainerPlaylistItem> CreateAdRegionContainerPlaylistItem() override;
    TRef<IContainerPlaylistItem> CreateNewsContainerPlaylistItem() override;
    TRef<IPlaylistItem> CreateDummyPlaylistItem() override;
    TRef<ISilencePlaylistItem> CreateSilencePlaylistItem() override;
    TRef<IPlaylistItem> CreateStreamPlaylistItem() override;
    TRef<IPlaylist> CreatePlaylistFromFile(const QString& iFilename) override;
    TRef<IContainerPlaylistItem> CreateHookContainer(IPlaylist* iItems) override;
    TRef<IMetadataHandler> CreateMetadataHandler(IFilePlaylistItem* iItem) override;
    TRef<IEventListItem> CreateEventListItem() override;
    TRef<IPersistentNull> CreatePersistentNull() override;
    TRef<IPersistentNumber> CreatePersistentNumber(double iValue) override;
    TRef<IPersistentString> CreatePersistentString(const QString& iValue) override;
    TRef<IPersistentBoolean> CreatePersistentBoolean(bool iValue) override;
    TRef<IPersistentObject> CreatePersistentObject() override;
    TRef<IPersistentArray> CreatePersistentArray() override;

    QList<TRef<IFactoryClass>> GetClasses(const QUuid& iGUID) override;
    TRef<IInterface> TryCreateObject(const QUuid& iGUID, int iIndex) override;
    TRef<IInterface> CreateObject(const QUuid& iGUID, int iIndex) override;
    bool TryCreateObjectByClassID(const QUuid& iGUID, const QString& iClassID, TRef<IInterface>& oObject) override;
    TRef<IInterface> CreateObjectByClassID(const QUuid& iGUID, const QString& iClassID) override;
    TRef<ISXMLDocument> CreateXMLDocument() override;
    TRef<ISXMLDocument> CreateXMLDocumentFromString(const QString& iString) override;
    void RegisterClass(const QUuid& iGUID, TRef<IFactoryClass> iClass, qint32 iPriority) override;

    TFileImportOptions GetFileImportOptions() override;
    void SetFileImportOptions(TFileImportOptions iValue) override;
    TFileImportTasks GetDefaultImportTasks() override;
    void SetDefaultImportTasks(TFileImportTasks iValue) override;
    TPlaylistItemType GetDefaultItemType() override;
    void SetDefaultItemType(TPlaylistItemType iValue) override;
    TPlaylistItemType GetDefaultTrackCueDataItemType() override;
    void SetDefaultTrackCueDataItemType(TPlaylistItemType iValue) override;
    QString GetKMDFolder() override;
    void SetKMDFolder(const QString& iValue) override;

    void RegisterAudioFileExtension(const QString& iExtension) override;
    TRef<IStrings> GetAudioFileExtensions() override;
    bool IsAudioFile(const QString& iFilename) override;
    bool IsPlaylistFile(const QString& iFilename) override;

    TRef<IStreamData> CreateStreamData(const QString& iURL, int iPreferredSamplerate) override;
    TRef<IAudioSource> CreateFileAudioSource(IPlaylistItem* iItem, const QString& iURL) override;
    TRef<IAudioSource> CreateFileDataAudioSource(IPlaylistItem* iItem, IFileData* iData) override;
    TRef<IAudioSource> CreateNetworkStreamAudioSource(IPlaylistItem* iItem, const QString& iURL, double iDelay,
                                                      double iFadeIn, qint32 iTimeout,
                                                      double iSilenceDetection) override;
    TRef<IAudioSource> CreateRecordDeviceAudioSource(IPlaylistItem* iItem, IRecordDevice* iDevice, double iDelay,
                                                     double iFadeIn, qint32 iTimeout,
                                                     double iSilenceDetection) override;
    TRef<IAudioSource> CreateMultiAudioSource(IPlaylistItem* iItem, IMultiPlaylist* iItems, const TSetOfByte& iRegions,
                                              TAudioPurpose iPurpose, bool iFailsafe) override;
    TRef<IPlaybackSink> CreatePlaybackSink(const QString& iRoutingID) override;
    TItemTypePlaybackSinks CreateItemTypePlaybackSinks(const QString& iRoutingID) override;
    TRef<IPeakAnalyzer> CreatePeakAnalyzer(IPlaylistItem* iItem) override;
    TRef<IItemSearchQuery> CreateItemSearchQuery(const QString& iTerm) override;

private:
    // The import settings are plain values read and written under the lock.
    template <class T>
    T ReadLocked(const T& iField) const
    {
        TMutexLocker lock(*fMutex);
        return iField;
    }
    template <class T, class V>
    void WriteLocked(T& ioField, V&& iValue)
    {
        TMutexLocker lock(*fMutex);
        ioField = std::forward<V>(iValue);
    }

    struct TClassInfo
    {
        TRef<IFactoryClass> TheClass;
        qint32 Priority = 0;
    };

    // Under fMutex: the classes of the interface; raises EFactoryError
    // "Don't have any classes of this kind" when there are none.
    const QList<TClassInfo>& RequireClasses(const QUuid& iGUID) const;
    TRef<IAudioSource> CreateStreamAudioSource(IPlaylistItem* iItem, IStreamData* iData, double iDelay, double iFadeIn,
                                               qint32 iTimeout, double iSilenceDetection);
    TRef<IPeakAnalyzer> CreateDummyPeakAnalyzer(const QString& iLevelKey, double iDefaultLevel);

    const TRef<IMutex> fMutex;
    QHash<QUuid, QList<TClassInfo>> fClasses;
    IInstanceData* const fInstance;
    const TFactoryConstructors fConstructors;
    TFileImportOptions fFileImportOptions;
    TFileImportTasks fDefaultImportTasks;
    TPlaylistItemType fDefaultItemType = pitUnknown;
    TPlaylistItemType fDefaultTrackCueDataItemType = pitUnknown;
    QString fKMDFolder;
    // Sorted, without regard to case, each extension once.
    const TRef<IStrings> fPlaylistFileExtensions;
    const TRef<IStrings> fAudioFileExtensions;
    std::unique_ptr<TFileItemImport> fFileItemImport;
};
