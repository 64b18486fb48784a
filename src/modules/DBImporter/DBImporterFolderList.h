#pragma once

// The watched folders of one database. The importer keeps them in its
// category "dbimporter", one section per folder named "<database ID>_Folder"
// and the folder's number, so every database has its own set.

#include "Classes/Config/ConfigObjectList.h"
#include "modules/DBImporter/DBImporterInterfaces.h"

class IConfiguration;
class IDBAccess;

inline const QString cDBImporterCategory = QStringLiteral("dbimporter");

// "%s_Folder" with the database's ID.
QString DBImporterFolderSectionPrefix(const QString& iDatabaseID);

class TDBImporterFolderList : public TConfigObjectList, public virtual IDBImporterFolderList
{
    KV_CLASS(TDBImporterFolderList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    TRef<IDBImporterFolder> GetItem(int iIndex) const override;

    // The folders of the database from the configuration, and back.
    void ReadFromConfig(IConfiguration& iConfig, const QString& iDatabaseID);
    void WriteToConfig(IConfiguration& iConfig, const QString& iDatabaseID) const;

protected:
    ~TDBImporterFolderList() override;

    // Every item is a watched folder.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};
