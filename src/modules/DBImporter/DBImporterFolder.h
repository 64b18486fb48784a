#pragma once

// One folder the automatic importer watches: the path on disk, the library
// folder new items are filed into, the import tasks, whether the folder's
// own import settings apply (otherwise those the database defines for the
// library folder) and whether playlist files are taken too.
//
// Stored keys: "Folder", "DBFolder", "ImportTasks" (a key list, "All" by
// default), "ImportSettingsOverride" (on/off), "ImportSettings" (the nested
// settings) and "Options" ("EmbeddedPlaylists" by default), besides the
// base's "Enabled".

#include "Classes/Config/ConfigObject.h"
#include "DB/DBImportSettings.h"
#include "modules/DBImporter/DBImporterInterfaces.h"

class TDBImporterFolder : public TConfigObject, public virtual IDBImporterFolder
{
    KV_CLASS(TDBImporterFolder, TConfigObject)

public:
    explicit TDBImporterFolder(IInstanceData* iInstance);

    QString GetFolder() const override { return LockedRead(fFolder); }
    void SetFolder(const QString& iValue) override { LockedWrite(fFolder, iValue); }
    QString GetDBFolder() const override { return LockedRead(fDBFolder); }
    void SetDBFolder(const QString& iValue) override { LockedWrite(fDBFolder, iValue); }
    TFileImportTasks GetImportTasks() const override { return LockedRead(fImportTasks); }
    void SetImportTasks(TFileImportTasks iValue) override { LockedWrite(fImportTasks, iValue); }
    bool GetImportSettingsOverride() const override { return LockedRead(fImportSettingsOverride); }
    void SetImportSettingsOverride(bool iValue) override { LockedWrite(fImportSettingsOverride, iValue); }
    TRef<IDBImportSettings> GetImportSettings() const override { return LockedRead(fImportSettings); }
    TDBImporterFolderOptions GetOptions() const override { return LockedRead(fOptions); }
    void SetOptions(TDBImporterFolderOptions iValue) override { LockedWrite(fOptions, iValue); }

protected:
    ~TDBImporterFolder() override;

private:
    QString fFolder;
    QString fDBFolder;
    TFileImportTasks fImportTasks;
    bool fImportSettingsOverride = false;
    TRef<IDBImportSettings> fImportSettings;
    TDBImporterFolderOptions fOptions;
};
