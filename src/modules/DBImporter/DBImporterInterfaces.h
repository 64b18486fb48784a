/*
 * Declares what the importer's parts know of each other: a watched folder with its settings, the
 * list of such folders and the module. Code such as the monitor works through these interfaces and
 * holds the objects by TRef.
 */
#pragma once

// The watched folders of the automatic importer and its module.

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/Objects/Module.h"
#include "DB/DBImporterTypes.h"

#include <QString>

class IDBImportSettings;

class IDBImporterFolder : public virtual IConfigObject
{
    KV_INTERFACE_ID("{3214279B-BF8A-496E-9128-418147A7A3F5}")
public:
    virtual QString GetFolder() const = 0;
    virtual void SetFolder(const QString& iValue) = 0;
    // The library folder that new items are filed into; it also selects the database's import
    // settings when the folder does not override them.
    virtual QString GetDBFolder() const = 0;
    virtual void SetDBFolder(const QString& iValue) = 0;
    virtual TFileImportTasks GetImportTasks() const = 0;
    virtual void SetImportTasks(TFileImportTasks iValue) = 0;
    // True makes the import use GetImportSettings(); false leaves that object unused and loads the
    // settings for the library folder instead.
    virtual bool GetImportSettingsOverride() const = 0;
    virtual void SetImportSettingsOverride(bool iValue) = 0;
    // The folder's own settings object, not a copy.
    virtual TRef<IDBImportSettings> GetImportSettings() const = 0;
    virtual TDBImporterFolderOptions GetOptions() const = 0;
    virtual void SetOptions(TDBImporterFolderOptions iValue) = 0;

protected:
    // Protected, so nobody can delete a folder through this interface; its lifetime belongs to the
    // references.
    ~IDBImporterFolder() override = default;
};

class IDBImporterFolderList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{C3BF05DD-DBCE-485E-BB84-012595735D3C}")
public:
    virtual TRef<IDBImporterFolder> GetItem(int iIndex) const = 0;

protected:
    ~IDBImporterFolderList() override = default;
};

class IDBImporterModule : public virtual IModule
{
    KV_INTERFACE_ID("{AA67EB4B-5A83-4946-928E-85197EFF98F5}")
protected:
    ~IDBImporterModule() override = default;
};
