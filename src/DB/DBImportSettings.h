#pragma once

// How files are imported into a library: the target storage and subfolder,
// the item type, what happens to a file that exists, transcoding and the
// import tasks; and where the settings that apply to a folder come from.
//
// Stored keys: "Storage", "StorageSubfolder", "ItemType" ("None": no type),
// "OverwritePolicy" ("Rename"), "TranscodeCondition" ("Never"),
// "TranscodeSettings" (the encoder's own section) and "ImportTasks" ("All").

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "DB/DBTypes.h"
#include "Foundation/PlaylistItemTypes.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderTypes.h"

#include <QString>

#include <functional>

class IDBAccess;
class IFactory;
class IFilePlaylistItem;
class IProgressIndicator;

class IDBImportSettings : public virtual IBaseConfigObject
{
    KV_INTERFACE_ID("{D39BB733-0280-4A93-B8FF-E784302B7C4E}")
public:
    virtual QString GetStorage() const = 0;
    virtual void SetStorage(const QString& iValue) = 0;
    virtual QString GetStorageSubfolder() const = 0;
    virtual void SetStorageSubfolder(const QString& iValue) = 0;
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;
    virtual TDBOverwritePolicy GetOverwritePolicy() const = 0;
    virtual void SetOverwritePolicy(TDBOverwritePolicy iValue) = 0;
    virtual TTranscodeCondition GetTranscodeCondition() const = 0;
    virtual void SetTranscodeCondition(TTranscodeCondition iValue) = 0;
    // The settings' own object (null where no encoder is registered).
    virtual TRef<IFileEncoderSettings> GetTranscodeSettings() const = 0;
    virtual TFileImportTasks GetImportTasks() const = 0;
    virtual void SetImportTasks(TFileImportTasks iValue) = 0;
    // Loads the "Import" section of the first place, the most specific
    // first, whose configuration switches "ImportSettingsOverride" on: the
    // folder, its ancestors nearest first, the station; otherwise the
    // database's own configuration. An empty folder starts at the station.
    virtual void LoadForFolder(IDBAccess* iAccess, const QString& iStation, const QString& iFolder) = 0;

protected:
    ~IDBImportSettings() override = default;
};

class TDBImportSettings : public TBaseConfigObject, public virtual IDBImportSettings
{
    KV_CLASS(TDBImportSettings, TBaseConfigObject)

public:
    // The transcode settings are the factory's object for IFileEncoderSettings.
    explicit TDBImportSettings(IInstanceData* iInstance);

    QString GetStorage() const override { return LockedRead(fStorage); }
    void SetStorage(const QString& iValue) override { LockedWrite(fStorage, iValue); }
    QString GetStorageSubfolder() const override { return LockedRead(fStorageSubfolder); }
    void SetStorageSubfolder(const QString& iValue) override { LockedWrite(fStorageSubfolder, iValue); }
    TPlaylistItemType GetItemType() const override { return LockedRead(fItemType); }
    void SetItemType(TPlaylistItemType iValue) override { LockedWrite(fItemType, iValue); }
    TDBOverwritePolicy GetOverwritePolicy() const override { return LockedRead(fOverwritePolicy); }
    void SetOverwritePolicy(TDBOverwritePolicy iValue) override { LockedWrite(fOverwritePolicy, iValue); }
    TTranscodeCondition GetTranscodeCondition() const override { return LockedRead(fTranscodeCondition); }
    void SetTranscodeCondition(TTranscodeCondition iValue) override { LockedWrite(fTranscodeCondition, iValue); }
    TRef<IFileEncoderSettings> GetTranscodeSettings() const override;
    TFileImportTasks GetImportTasks() const override { return LockedRead(fImportTasks); }
    void SetImportTasks(TFileImportTasks iValue) override { LockedWrite(fImportTasks, iValue); }
    void LoadForFolder(IDBAccess* iAccess, const QString& iStation, const QString& iFolder) override;

protected:
    ~TDBImportSettings() override;

private:
    QString fStorage;
    QString fStorageSubfolder;
    TPlaylistItemType fItemType = pitUnknown;
    TDBOverwritePolicy fOverwritePolicy = opRename;
    TTranscodeCondition fTranscodeCondition = tcNever;
    TRef<IFileEncoderSettings> fTranscodeSettings;
    TFileImportTasks fImportTasks;
};

// The conversion of a file being imported. Convert makes, when the
// settings' condition and the encoder call for it, the item's audio into a
// new temporary folder ("{GUID}" below the system's temporary path), points
// the item at the converted file (the encoder's extension) and answers true;
// iOnStart runs first and may give the conversion's progress indicator. The
// folder goes with this object, on every way out.
class TImportTranscoder
{
public:
    explicit TImportTranscoder(IFactory* iFactory) : fFactory(iFactory) {}
    ~TImportTranscoder();
    TImportTranscoder(const TImportTranscoder&) = delete;
    TImportTranscoder& operator=(const TImportTranscoder&) = delete;

    using TOnStart = std::function<TRef<IProgressIndicator>()>;
    bool Convert(IDBImportSettings& iSettings, IFilePlaylistItem& iFile, const TOnStart& iOnStart);
    // Empty until a conversion made it.
    const QString& Folder() const { return fFolder; }

private:
    IFactory* const fFactory;
    QString fFolder;
};
