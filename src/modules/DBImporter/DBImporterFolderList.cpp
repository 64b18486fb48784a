/*
 * Keeps the list of watched folders and moves it to and from the configuration. Reading and
 * writing build their section names with the same function, so what one stores the other finds
 * again. CheckInsert admits only items that support IDBImporterFolder, which GetItem relies on
 * when it returns that interface.
 */
#include "modules/DBImporter/DBImporterFolderList.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TDBImporterFolderList, [](TClassInfoBuilder<TDBImporterFolderList>& b) {
    b.Implements<IDBImporterFolderList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("DBImporterFolders")));
    // The sections of exported folder files; the configuration's carry the database ID in front.
    b.Attribute(SectionPrefixAttribute(QStringLiteral("Folder")));
    b.Attribute(ListGUIDAttribute(IDBImporterFolderList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IDBImporterFolder::InterfaceID()));
})

QString DBImporterFolderSectionPrefix(const QString& iDatabaseID)
{
    // The ID "ABC" gives "ABC_Folder". Changing this format would cut existing configurations off
    // from their folders.
    return QStringLiteral("%1_Folder").arg(iDatabaseID);
}

TDBImporterFolderList::~TDBImporterFolderList() = default;

TRef<IDBImporterFolder> TDBImporterFolderList::GetItem(int iIndex) const
{
    // The lookup and the query for the folder interface run in one RunInRead call.
    return RunInRead([&] { return QueryForced<IDBImporterFolder>(TConfigObjectList::GetItem(iIndex).Get()); });
}

void TDBImporterFolderList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // The result is unused: the call is here to fail for an item that is no watched folder, after
    // the base class has made its own checks.
    QueryForced<IDBImporterFolder>(iItem);
}

void TDBImporterFolderList::ReadFromConfig(IConfiguration& iConfig, const QString& iDatabaseID)
{
    SetConfig(iConfig.ReadMultiSectionValues(cDBImporterCategory, DBImporterFolderSectionPrefix(iDatabaseID)).Get());
}

void TDBImporterFolderList::WriteToConfig(IConfiguration& iConfig, const QString& iDatabaseID) const
{
    iConfig.WriteMultiSectionValues(cDBImporterCategory, DBImporterFolderSectionPrefix(iDatabaseID),
                                    GetConfig().Get());
}
