// The SQL back end's routes of hour, music and transition templates and
// their assignment to stations, sub-playlists, conditions, weekdays and
// hours. The three kinds share the routes; the path word picks the tables
// and the template class, which the instance's factory makes by class ID.
// Every template document is read into a new object, and stored XML is
// parsed without DTDs or entities.

#include "DB/Backend/SQLDBBackend.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/Templates/DBSchedulingTemplateIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/XMLDocumentType.h"

#include <cmath>
#include <limits>

namespace {

// One row ties a path word to its two tables and to the class ID handed to the factory. The table
// names are joined into SQL text as they stand, so they have to stay constants of this list and
// never come from a request.
struct TTemplateKind
{
    const char* Word;
    const char* Table;
    const char* AssignmentTable;
    const char* ClassID;
};

// A further kind needs a row here and no new route code, provided its two tables have the same
// columns as the others and its class offers IDBSchedulingTemplate.
constexpr TTemplateKind cTemplateKinds[] = {
    {"hour", "templates", "template_assignment", "TDBTemplate"},
    {"music", "musictemplates", "musictemplate_assignment", "TDBMusicTemplate"},
    {"transitions", "transitiontemplates", "transitiontemplate_assignment", "TDBTransitionTemplate"},
};

// The kind named by the path's second word ("/templates/<word>/...").
const TTemplateKind& TemplateKindOf(const TDBRequest& iRequest)
{
    // The leading slash gives an empty first part: "/templates/music/5" splits into "",
    // "templates", "music" and "5", so the word is at index 2. A path too short yields an empty
    // word from value(), which matches no kind and ends in the 404 below.
    const QStringList parts = iRequest.Document.split(u'/');
    const QString word = parts.value(2);
    for (const TTemplateKind& kind : cTemplateKinds)
        if (word == QLatin1String(kind.Word))
            return kind;
    // The comparison is case-sensitive, so "/templates/Music" ends here as well.
    throw EDBBackendException404(QStringLiteral("The requested resource was not found."));
}

QString TableOf(const TTemplateKind& iKind)
{
    return QString::fromLatin1(iKind.Table);
}

QString AssignmentTableOf(const TTemplateKind& iKind)
{
    return QString::fromLatin1(iKind.AssignmentTable);
}

// CONDITION is a reserved word in MySQL and needs back quotes there. The dialect step picks the
// spelling when the statement is prepared, so this text also works behind a table alias: "ta."
// plus it becomes ta.`condition` on MySQL and ta.condition elsewhere.
const QString cCondition = QStringLiteral("{IIF (MySQL,`condition`,condition)}");

// "Template": the text of a whole number (or a number), else the conversion error.
qint32 TemplateIDOf(const IPersistentObject& iObject)
{
    // Clients may send the ID as a number or as text. ServeTemplateAssignment itself replies with
    // text, so a document read there can be sent back unchanged.
    const TRef<IPersistentStorage> value = iObject.FindValue(QStringLiteral("Template"));
    if (value && value->GetType() == ptNumber)
        return TSQLDBBackend::UploadInteger(iObject, QStringLiteral("Template"));
    // Text is trimmed, so " 12 " counts as 12. A value of another type is turned into its JSON
    // text and a missing one into an empty string; neither is a number, so both reach the
    // conversion error, which quotes what was found.
    const QString text = value && value->GetType() == ptString ? value->AsString()->GetValue().trimmed()
                         : value                                ? value->AsJSon(false, false)
                                                                : QString();
    bool isNumber = false;
    // Text beyond 32 bits, such as "3000000000", also clears isNumber and is refused instead of
    // being cut down to another ID.
    const qint32 id = text.toInt(&isNumber);
    if (!isNumber)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return id;
}

// Unlike TemplateIDOf this never raises: missing, malformed or too large text gives the default.
// With a default of -1, "7" gives 7 and "7x" gives -1.
qint32 ParameterInteger(const QString& iText, qint32 iDefault)
{
    bool isNumber = false;
    const qint32 value = iText.trimmed().toInt(&isNumber);
    return isNumber ? value : iDefault;
}

// The template's document with its row ID, which the document itself never holds.
TRef<IPersistentObject> TemplateDocument(const IDBSchedulingTemplate& iTemplate)
{
    // The caller must have set the template's ID first, because it is read here and put into the
    // finished document as text.
    const TRef<IPersistentObject> document = iTemplate.Save(0);
    document->SetString(QStringLiteral("ID"), iTemplate.GetID());
    return document;
}

} // namespace

// Makes an empty template of the kind named in the path. A missing factory, a factory without
// classes for the interface and a class it cannot create all end in the same EDBNotSupported, so
// callers never get a null template.
TRef<IDBSchedulingTemplate> TSQLDBBackend::NewTemplate(const TRouteContext& iContext)
{
    const TTemplateKind& kind = TemplateKindOf(iContext.Request);
    const QString classID = QString::fromLatin1(kind.ClassID);
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    TRef<IInterface> object;
    bool created = false;
    if (factory && !factory->GetClasses(IDBSchedulingTemplate::InterfaceID()).isEmpty())
        created = factory->TryCreateObjectByClassID(IDBSchedulingTemplate::InterfaceID(), classID, object);
    const TRef<IDBSchedulingTemplate> result = Query<IDBSchedulingTemplate>(object);
    if (!created || !result)
        throw EDBNotSupported(QStringLiteral("The template class %1 is not available").arg(classID));
    return result;
}

// Reads only the columns, not the stored XML, so the list stays cheap. That is why adding and
// updating must write name and description into their columns besides the XML.
void TSQLDBBackend::ServeTemplates(TRouteContext& ioContext)
{
    const TTemplateKind& kind = TemplateKindOf(ioContext.Request);
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    // SQLite compares text by bytes by default and would put "Zebra" before "apple", hence the
    // collation there. The other engines sort by the collation of their column.
    const TRef<ISQLResultSet> rows =
        fConnection
            ->PrepareStatement(QStringLiteral("SELECT idx, name, description FROM ") + TableOf(kind) +
                               QStringLiteral(" ORDER BY name {IF SQLite}COLLATE NOCASE{FI}"))
            ->ExecuteQueryPrepared();
    while (rows->Next()) {
        const TRef<IPersistentObject> entry = reply->AddObject();
        entry->SetString(QStringLiteral("ID"), rows->GetString(1));
        entry->SetString(QStringLiteral("Name"), rows->GetString(2));
        entry->SetString(QStringLiteral("Description"), rows->GetString(3));
    }
    ioContext.Reply = reply;
}

void TSQLDBBackend::AddTemplate(TRouteContext& ioContext)
{
    const TTemplateKind& kind = TemplateKindOf(ioContext.Request);
    fPermissions->RequireUserLevel(QString(), dbulManager, QString());
    if (!ioContext.Request.UploadDocument)
        throw EInvalidRequest(QStringLiteral("Missing upload document"));
    const TRef<IDBSchedulingTemplate> item = NewTemplate(ioContext);
    // Loading comes before any SQL, so a document that the template class rejects leaves the table
    // untouched.
    item->Load(ioContext.Request.UploadDocument.Get());
    // The first argument names the key column whose new value ExecuteInsert returns.
    const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
        QStringLiteral("idx"),
        QStringLiteral("INSERT INTO ") + TableOf(kind) +
            QStringLiteral(" (name, description, xmldata) VALUES (:name, :description, :xmldata)"));
    insert->SetStringByName(QStringLiteral("name"), item->GetName());
    insert->SetStringByName(QStringLiteral("description"), item->GetDescription());
    insert->SetMemoByName(QStringLiteral("xmldata"), item->GetXML(false));
    const qint64 id = insert->ExecuteInsert();
    // The row number exists only after the insert. It must be set before TemplateDocument reads
    // it, or the reply would carry no usable ID.
    item->SetID(QString::number(id));
    ioContext.Reply = TemplateDocument(*item);
}

void TSQLDBBackend::ServeTemplate(TRouteContext& ioContext)
{
    const TTemplateKind& kind = TemplateKindOf(ioContext.Request);
    const QString idText = ioContext.Groups.value(1);
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT name, description, xmldata FROM ") + TableOf(kind) + QStringLiteral(" WHERE idx=:idx"));
    // The ID is bound as a number, while the path text itself is kept for the error message and
    // for the reply.
    select->SetIntByName(QStringLiteral("idx"), TSQLDBBackend::PathNumber(idText));
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    if (!rows->Next())
        throw EDBBackendException404(QStringLiteral("Invalid ID: %1").arg(idText));
    const QString name = rows->GetString(1);
    const QString description = rows->GetString(2);
    const QString xml = rows->GetMemo(3);
    const TRef<IDBSchedulingTemplate> item = NewTemplate(ioContext);
    // A row without XML is valid: its template has just the ID, name and description set below.
    if (!xml.trimmed().isEmpty()) {
        // The back end writes none: such text did not come from it.
        if (DeclaresDocumentType(xml))
            throw EMessage(QStringLiteral("A document type or entity is not allowed in a template document"));
        // The test above has to run on the raw text. Once the parser has read the document, it
        // would come too late.
        const TRef<ISXMLDocument> document = CreateXMLDocFromXML(xml);
        if (const TRef<ISXMLNode> root = document->GetDocumentElement())
            item->LoadFromXML(root.Get());
    }
    // Set after LoadFromXML, so that the columns win over a name or description held in the XML.
    item->SetID(idText);
    item->SetName(name);
    item->SetDescription(description);
    ioContext.Reply = TemplateDocument(*item);
}

// Replaces name, description and XML together, so the list and the document stay in step. The row
// is picked by the number in the path; an ID inside the uploaded document plays no part. No reply
// is set.
void TSQLDBBackend::UpdateTemplate(TRouteContext& ioContext)
{
    const TTemplateKind& kind = TemplateKindOf(ioContext.Request);
    fPermissions->RequireUserLevel(QString(), dbulManager, QString());
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IDBSchedulingTemplate> item = NewTemplate(ioContext);
    item->Load(ioContext.Request.UploadDocument.Get());
    const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(
        QStringLiteral("UPDATE ") + TableOf(kind) +
        QStringLiteral(" SET name=:name, description=:description, xmldata=:xmldata WHERE idx=:idx"));
    update->SetStringByName(QStringLiteral("name"), item->GetName());
    update->SetStringByName(QStringLiteral("description"), item->GetDescription());
    update->SetMemoByName(QStringLiteral("xmldata"), item->GetXML(false));
    update->SetIntByName(QStringLiteral("idx"), TSQLDBBackend::PathNumber(ioContext.Groups.value(1)));
    update->ExecuteUpdatePrepared();
}

void TSQLDBBackend::DeleteTemplate(TRouteContext& ioContext)
{
    const TTemplateKind& kind = TemplateKindOf(ioContext.Request);
    fPermissions->RequireUserLevel(QString(), dbulManager, QString());
    const qint32 id = TSQLDBBackend::PathNumber(ioContext.Groups.value(1));
    // Assignments go first. In the other order, a failure between the two statements would leave
    // assignments that point to a template no longer there. Both statements name their parameter
    // idx, which lets one loop body bind either.
    for (const QString& statement :
         {QStringLiteral("DELETE FROM ") + AssignmentTableOf(kind) + QStringLiteral(" WHERE template=:idx"),
          QStringLiteral("DELETE FROM ") + TableOf(kind) + QStringLiteral(" WHERE idx=:idx")}) {
        const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(statement);
        remove->SetIntByName(QStringLiteral("idx"), id);
        remove->ExecuteUpdatePrepared();
    }
}

void TSQLDBBackend::ServeTemplateAssignment(TRouteContext& ioContext)
{
    const TTemplateKind& kind = TemplateKindOf(ioContext.Request);
    // -1 stands for "no filter", both when the parameter is absent and when it is not a number.
    const qint32 day = ParameterInteger(ioContext.Parameter(QStringLiteral("day")), -1);
    const qint32 hour = ParameterInteger(ioContext.Parameter(QStringLiteral("hour")), -1);
    // DISTINCT folds identical assignment rows into one. The join drops assignments whose template
    // row is gone, so each ID in the reply could be opened when it was read.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT DISTINCT ta.") + cCondition + QStringLiteral(", ta.weekday, ta.hour, ta.template FROM ") +
        AssignmentTableOf(kind) + QStringLiteral(" ta JOIN ") + TableOf(kind) +
        QStringLiteral(" t ON t.idx=ta.template WHERE ta.station=:station AND ta.subplaylist=:subplaylist"));
    select->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    select->SetIntByName(QStringLiteral("subplaylist"), TSQLDBBackend::PathNumber(ioContext.Groups.value(1)));
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    const TRef<IPersistentArray> reply = CreatePersistentArray();
    while (rows->Next()) {
        const qint32 weekday = rows->GetInt(2);
        const qint32 rowHour = rows->GetInt(3);
        // With day=3 and no hour, rows of weekday 3 pass at whatever hour. With day=3 and hour=14
        // both must match.
        if ((day != -1 && weekday != day) || (hour != -1 && rowHour != hour))
            continue;
        const TRef<IPersistentObject> entry = reply->AddObject();
        entry->SetString(QStringLiteral("Condition"), rows->GetString(1));
        entry->SetNumber(QStringLiteral("Day"), weekday);
        entry->SetNumber(QStringLiteral("Hour"), rowHour);
        entry->SetString(QStringLiteral("Template"), rows->GetString(4));
    }
    ioContext.Reply = reply;
}

// The upload replaces the whole assignment of one station and sub-playlist. It is not merged: an
// hour left out loses its template, and an empty array clears them all. Other stations and
// sub-playlists keep their rows.
void TSQLDBBackend::StoreTemplateAssignment(TRouteContext& ioContext)
{
    const TTemplateKind& kind = TemplateKindOf(ioContext.Request);
    fPermissions->RequireUserLevel(ioContext.Request.Station, dbulManager, QString());
    RequireUploadDocument(ioContext.Request, ptArray);
    const TRef<IPersistentArray> upload = ioContext.Request.UploadDocument->AsArray();
    const qint32 subPlaylist = TSQLDBBackend::PathNumber(ioContext.Groups.value(1));
    const TRef<ISQLPreparedStatement> remove = fConnection->PrepareStatement(
        QStringLiteral("DELETE FROM ") + AssignmentTableOf(kind) +
        QStringLiteral(" WHERE station=:station AND subplaylist=:subplaylist"));
    remove->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
    remove->SetIntByName(QStringLiteral("subplaylist"), subPlaylist);
    remove->ExecuteUpdatePrepared();
    // Prepared once and run for each element. The loop binds all six parameters every time, so no
    // value carries over from the row before.
    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO ") + AssignmentTableOf(kind) + QStringLiteral(" (station, subplaylist, ") +
        cCondition +
        QStringLiteral(", weekday, hour, template) VALUES (:station, :subplaylist, :condition, :weekday, :hour, "
                       ":template)"));
    for (int i = 0; i < upload->GetCount(); ++i) {
        const TRef<IPersistentObject> element = Query<IPersistentObject>(upload->GetItem(i));
        if (!element)
            throw EInvalidRequest(QStringLiteral("Invalid upload document type"));
        insert->SetIntByName(QStringLiteral("station"), ioContext.StationNumber);
        insert->SetIntByName(QStringLiteral("subplaylist"), subPlaylist);
        // An absent condition is stored as an empty string, not refused, whereas a template that
        // is no number raises an error.
        insert->SetStringByName(QStringLiteral("condition"), element->FindString(QStringLiteral("Condition"), QString()));
        insert->SetIntByName(QStringLiteral("weekday"), TSQLDBBackend::UploadInteger(*element, QStringLiteral("Day")));
        insert->SetIntByName(QStringLiteral("hour"), TSQLDBBackend::UploadInteger(*element, QStringLiteral("Hour")));
        insert->SetIntByName(QStringLiteral("template"), TemplateIDOf(*element));
        insert->ExecuteUpdatePrepared();
    }
}
