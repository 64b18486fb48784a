#pragma once

// Where the playlist of a slot of the day comes from: an external importer
// that delivers it, or a folder of playlist files in one of the formats
// with a name pattern and the rules for cutting days and hours apart; and
// the manager that turns one such description into playlists, keeping one
// importer per source file so each file is read and split once.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QHash>
#include <QString>

class IInstanceData;

// The music scheduler's importer: delivers the playlist of a slot itself.
class IExtPlaylistImporter : public virtual IBaseConfigObject
{
    KV_INTERFACE_ID("{A2D64F17-93C8-4E0B-B5F1-7C3E9A08D4B6}")
public:
    virtual TRef<IPlaylist> GetPlaylist(TDateTime iSlot, int iBlock, int iRegion, IItemLookup* iLookup,
                                        TFileImportTasks iImportTasks) = 0;

protected:
    ~IExtPlaylistImporter() override = default;
};

class IPlaylistImportSettings : public virtual IBaseConfigObject
{
    KV_INTERFACE_ID("{5C81E0A3-2F6D-4B97-8A1E-D3F06B92C745}")
public:
    virtual QString GetExtSource() const = 0;
    virtual void SetExtSource(const QString& iValue) = 0;
    // A copy; the setter copies the values in and marks every change bit.
    virtual TRef<IConfigValues> GetExtConfig() const = 0;
    virtual void SetExtConfig(const IConfigValues* iValue) = 0;
    virtual TPlaylistImportStyle GetImportStyle() const = 0;
    virtual void SetImportStyle(TPlaylistImportStyle iValue) = 0;
    virtual TPlaylistSplitMode GetHourSplitMode() const = 0;
    virtual void SetHourSplitMode(TPlaylistSplitMode iValue) = 0;
    virtual QString GetHourSplitParameter() const = 0;
    virtual void SetHourSplitParameter(const QString& iValue) = 0;
    virtual TPlaylistSplitMode GetBlockSplitMode() const = 0;
    virtual void SetBlockSplitMode(TPlaylistSplitMode iValue) = 0;
    virtual QString GetBlockSplitParameter() const = 0;
    virtual void SetBlockSplitParameter(const QString& iValue) = 0;
    virtual QString GetFileFormat() const = 0;
    virtual void SetFileFormat(const QString& iValue) = 0;
    virtual QString GetSourceFolder() const = 0;
    virtual void SetSourceFolder(const QString& iValue) = 0;
    virtual QString GetFilenameFormat() const = 0;
    virtual void SetFilenameFormat(const QString& iValue) = 0;
    virtual TFileImportTasks GetFileImportTasks() const = 0;
    virtual void SetFileImportTasks(TFileImportTasks iValue) = 0;
    virtual TPlaylistItemType GetDefaultItemType() const = 0;
    virtual void SetDefaultItemType(TPlaylistItemType iValue) = 0;
    virtual QString GetAudioFileFolder() const = 0;
    virtual void SetAudioFileFolder(const QString& iValue) = 0;
    virtual QString GetAudioFileExtension() const = 0;
    virtual void SetAudioFileExtension(const QString& iValue) = 0;
    // The source folder, or "not configured".
    virtual QString GetSummary() const = 0;

protected:
    ~IPlaylistImportSettings() override = default;
};

// Prefixes of the split modes ("sm") and import styles ("is"), whose keys
// the settings store. Once per process; later calls return at once.
void RegisterPlaylistStorageEnumerations();

class TPlaylistImportSettings : public TBaseConfigObject, public virtual IPlaylistImportSettings
{
    KV_CLASS(TPlaylistImportSettings, TBaseConfigObject)

public:
    explicit TPlaylistImportSettings(IInstanceData* iInstance);

    QString GetExtSource() const override { return LockedRead(fExtSource); }
    void SetExtSource(const QString& iValue) override { LockedWrite(fExtSource, iValue); }
    TRef<IConfigValues> GetExtConfig() const override;
    void SetExtConfig(const IConfigValues* iValue) override;
    TPlaylistImportStyle GetImportStyle() const override { return LockedRead(fImportStyle); }
    void SetImportStyle(TPlaylistImportStyle iValue) override { LockedWrite(fImportStyle, iValue); }
    TPlaylistSplitMode GetHourSplitMode() const override { return LockedRead(fHourSplitMode); }
    void SetHourSplitMode(TPlaylistSplitMode iValue) override { LockedWrite(fHourSplitMode, iValue); }
    QString GetHourSplitParameter() const override { return LockedRead(fHourSplitParameter); }
    void SetHourSplitParameter(const QString& iValue) override { LockedWrite(fHourSplitParameter, iValue); }
    TPlaylistSplitMode GetBlockSplitMode() const override { return LockedRead(fBlockSplitMode); }
    void SetBlockSplitMode(TPlaylistSplitMode iValue) override { LockedWrite(fBlockSplitMode, iValue); }
    QString GetBlockSplitParameter() const override { return LockedRead(fBlockSplitParameter); }
    void SetBlockSplitParameter(const QString& iValue) override { LockedWrite(fBlockSplitParameter, iValue); }
    QString GetFileFormat() const override { return LockedRead(fFileFormat); }
    void SetFileFormat(const QString& iValue) override { LockedWrite(fFileFormat, iValue); }
    QString GetSourceFolder() const override { return LockedRead(fSourceFolder); }
    void SetSourceFolder(const QString& iValue) override { LockedWrite(fSourceFolder, iValue); }
    QString GetFilenameFormat() const override { return LockedRead(fFilenameFormat); }
    void SetFilenameFormat(const QString& iValue) override { LockedWrite(fFilenameFormat, iValue); }
    TFileImportTasks GetFileImportTasks() const override { return LockedRead(fFileImportTasks); }
    void SetFileImportTasks(TFileImportTasks iValue) override { LockedWrite(fFileImportTasks, iValue); }
    TPlaylistItemType GetDefaultItemType() const override { return LockedRead(fDefaultItemType); }
    void SetDefaultItemType(TPlaylistItemType iValue) override { LockedWrite(fDefaultItemType, iValue); }
    QString GetAudioFileFolder() const override { return LockedRead(fAudioFileFolder); }
    void SetAudioFileFolder(const QString& iValue) override { LockedWrite(fAudioFileFolder, iValue); }
    QString GetAudioFileExtension() const override { return LockedRead(fAudioFileExtension); }
    void SetAudioFileExtension(const QString& iValue) override { LockedWrite(fAudioFileExtension, iValue); }
    QString GetSummary() const override;

protected:
    ~TPlaylistImportSettings() override;

private:
    QString fExtSource;
    TRef<IStrings> fExtConfig;
    TPlaylistImportStyle fImportStyle = isDay;
    TPlaylistSplitMode fHourSplitMode = smNone;
    QString fHourSplitParameter;
    TPlaylistSplitMode fBlockSplitMode = smNone;
    QString fBlockSplitParameter;
    QString fFileFormat;
    QString fSourceFolder;
    QString fFilenameFormat;
    TFileImportTasks fFileImportTasks;
    TPlaylistItemType fDefaultItemType = pitUnknown;
    QString fAudioFileFolder;
    QString fAudioFileExtension;
};

// Owned by its creator (one per import source); its settings are a
// snapshot of those it was made with.
class TPlaylistImportManager
{
public:
    TPlaylistImportManager(IInstanceData* iInstance, IItemLookup* iItemLookup, IPlaylistImportSettings* iSettings);
    ~TPlaylistImportManager();
    TPlaylistImportManager(const TPlaylistImportManager&) = delete;
    TPlaylistImportManager& operator=(const TPlaylistImportManager&) = delete;

    // The playlist of block iBlock and region iRegion of the slot (a date
    // and time whose hour is the slot's hour). Failures reach the caller.
    TRef<IPlaylist> GetPlaylist(int iBlock, int iRegion, TDateTime iSlot);

    // The source file the settings name for the slot.
    QString SourceFilename(int iBlock, int iRegion, TDateTime iSlot) const;

private:
    TRef<IPlaylistImporter> ImporterFor(const QString& iFilename);

    IInstanceData* fInstance;
    TRef<IPlaylistImportSettings> fSettings;
    TRef<IItemLookup> fItemLookup;
    QHash<QString, TRef<IPlaylistImporter>> fImporterCache;
    QHash<QString, TRef<IExtPlaylistImporter>> fExtImporterCache;
};
