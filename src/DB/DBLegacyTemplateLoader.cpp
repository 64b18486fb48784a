/*
 * Reads an old hour template through three queries, builds a document from the rows and lets an
 * IDBSchedulingTemplate object load it and write the XML. The statements run on the caller's
 * connection, and the attribute query runs while the item rows are still being read, so the
 * connection must allow two open result sets.
 */
#include "DB/DBLegacyTemplateLoader.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/Templates/DBSchedulingTemplateIntf.h"
#include "DB/SQL/SQLConnection.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/UpdateScope.h"

namespace {

const QString cHourTemplateClass = QStringLiteral("TDBTemplate");
const QString cRandomItemClass = QStringLiteral("Random");

TRef<IDBSchedulingTemplate> NewHourTemplate(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    TRef<IInterface> object;
    // A missing factory, or one with no class for the interface, leaves object null and ends in
    // the exception below.
    if (factory && !factory->GetClasses(IDBSchedulingTemplate::InterfaceID()).isEmpty())
        factory->TryCreateObjectByClassID(IDBSchedulingTemplate::InterfaceID(), cHourTemplateClass, object);
    const TRef<IDBSchedulingTemplate> result = Query<IDBSchedulingTemplate>(object);
    if (!result)
        throw EMessage(QStringLiteral("The hour template class %1 is not available").arg(cHourTemplateClass));
    return result;
}

} // namespace

TDBLegacyTemplateLoader::TDBLegacyTemplateLoader(IInstanceData* iInstance) : fInstance(iInstance) {}

QString TDBLegacyTemplateLoader::LoadLegacyTemplateXML(ISQLConnection& iConnection, int iTemplateID)
{
    const TRef<ISQLPreparedStatement> row =
        iConnection.PrepareStatement(QStringLiteral("SELECT name, description FROM templates WHERE idx=:idx"));
    row->SetIntByName(QStringLiteral("idx"), iTemplateID);
    const TRef<ISQLResultSet> rows = row->ExecuteQueryPrepared();
    if (!rows->Next())
        throw EMessage(QStringLiteral("Invalid ID: %1").arg(iTemplateID));

    // The document of the template in the class's JSON form.
    const TRef<IPersistentObject> document = CreatePersistentObject();
    document->SetString(QStringLiteral("Name"), rows->GetString(1));
    document->SetString(QStringLiteral("Description"), rows->GetString(2));
    const TRef<IPersistentArray> entries = document->CreateArray(QStringLiteral("Items"));
    // The order by pos carries the old sequence into the Items array, whose entries get no
    // position field.
    const TRef<ISQLPreparedStatement> items = iConnection.PrepareStatement(
        QStringLiteral("SELECT folder, itemtype, pos FROM templateitems WHERE template=:template ORDER BY pos"));
    items->SetIntByName(QStringLiteral("template"), iTemplateID);
    // Prepared once and run again for each item with its pos bound anew; template and pos together
    // link an attribute to its item.
    const TRef<ISQLPreparedStatement> attributes = iConnection.PrepareStatement(
        QStringLiteral("SELECT name, value FROM templateitem_attributes WHERE template=:template AND pos=:pos ORDER BY "
                       "name"));
    const TRef<ISQLResultSet> itemRows = items->ExecuteQueryPrepared();
    while (itemRows->Next()) {
        const TRef<IPersistentObject> entry = entries->AddObject();
        entry->SetString(QStringLiteral("Class"), cRandomItemClass);
        // A folder the old row does not name stays empty, as a stored entry without one.
        const QString folder = itemRows->GetString(1);
        if (!folder.isEmpty())
            entry->SetString(QStringLiteral("Folder"), folder);
        TPlaylistItemType itemType = pitUnknown;
        // A key the enumeration does not know is stored as pitUnknown and does not stop the
        // conversion; setting it again keeps the result independent of what TryFromKey left
        // behind.
        if (!TEnum<TPlaylistItemType>::TryFromKey(itemRows->GetString(2).trimmed(), itemType))
            itemType = pitUnknown;
        entry->SetString(QStringLiteral("ItemType"), TEnum<TPlaylistItemType>::ToKey(itemType));
        attributes->SetIntByName(QStringLiteral("template"), iTemplateID);
        attributes->SetIntByName(QStringLiteral("pos"), itemRows->GetInt(3));
        const TRef<ISQLResultSet> attributeRows = attributes->ExecuteQueryPrepared();
        TRef<IPersistentObject> map;
        while (attributeRows->Next()) {
            // Created with the first attribute, so an item without any gets no Attributes object.
            if (!map)
                map = entry->CreateObject(QStringLiteral("Attributes"));
            map->SetString(attributeRows->GetString(1), attributeRows->GetString(2));
        }
    }

    const TRef<IDBSchedulingTemplate> hourTemplate = NewHourTemplate(fInstance);
    {
        // The inner block closes this scope before GetXML, so loading and setting the ID form one
        // update that is over when the XML is written.
        const TUpdateScope update(*hourTemplate);
        hourTemplate->Load(document.Get());
        // The document holds no ID, so the old row's number is set after loading.
        hourTemplate->SetID(QString::number(iTemplateID));
    }
    return hourTemplate->GetXML(false);
}
