/*
 * Gives scripts three functions: two that reach the instance's library databases by index and one
 * that clones a database. FunctionHeaders holds the Pascal declarations, and OnCompile ties each
 * to a C++ function on the script's compiler. When a script calls one, small helpers read the
 * arguments by position and replace missing ones with neutral values, while unusable databases or
 * server types are rejected before the real work starts.
 */
#include "modules/DBLite/DBLiteScriptPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBClone.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/KestrovaScript.h"

#include <QCoreApplication>

namespace {

// The library connection of the instance's database iIndex; null for an
// index out of the list or a database of another kind.
TRef<IDBConnection> LibraryConnection(IInstanceData* iInstance, qint64 iIndex)
{
    // The index is compared while it still has 64 bits. Cast first, 4294967296 would shrink to 0
    // and silently pick the first database.
    IDatabaseList* databases = iInstance ? iInstance->GetDatabases() : nullptr;
    if (!databases || iIndex < 0 || iIndex >= databases->GetCount())
        return nullptr;
    return Query<IDBConnection>(databases->GetItem(int(iIndex)).Get());
}

qint64 IntegerArg(const TPSCallArgs& iArgs, int iIndex)
{
    // A missing argument reads as 0, which as a database index means the first entry.
    return iArgs.Count() > iIndex ? iArgs[iIndex].I : 0;
}

QString StringArg(const TPSCallArgs& iArgs, int iIndex)
{
    return iArgs.Count() > iIndex ? iArgs[iIndex].S : QString();
}

bool BoolArg(const TPSCallArgs& iArgs, int iIndex)
{
    // Any kind other than Boolean counts as false, so an integer 1 does not switch an option on.
    return iArgs.Count() > iIndex && iArgs[iIndex].Kind == TPSKind::Boolean ? iArgs[iIndex].B : false;
}

TDateTime DateArg(const TPSCallArgs& iArgs, int iIndex)
{
    if (iArgs.Count() <= iIndex)
        return TDateTime();
    const TPSValue& value = iArgs[iIndex];
    // A whole number arrives in the integer field, so 45000 becomes 45000.0; only a Real value is
    // read from D.
    return TDateTime(value.Kind == TPSKind::Real ? value.D : double(value.I));
}

} // namespace

KV_DEFINE_CLASS(TDBLiteScriptPlugin, [](TClassInfoBuilder<TDBLiteScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DBLiteScriptPlugin")));
})

TDBLiteScriptPlugin::TDBLiteScriptPlugin(IInstanceData* iInstance) : TBaseScriptPlugin(iInstance) {}

TDBLiteScriptPlugin::~TDBLiteScriptPlugin() = default;

QStringList TDBLiteScriptPlugin::FunctionHeaders()
{
    // OnCompile picks these by position, so the order here must match the indexes 0, 1 and 2 used
    // there.
    return {
        QStringLiteral("function DB(iIndex: integer): IDBConnection;"),
        QStringLiteral("function DBAccess(iIndex: integer): IDBAccess;"),
        QStringLiteral("procedure CloneDatabase(iConnection: IDBAccess; iTargetType: TDBSQLServerType; iHost, iPort, "
                       "iDatabase, iUser, iPassword, iExtraOptions: string; iIncludeIcons: boolean; "
                       "iIncludePlaylist: boolean; iPlaylistLimit: TDateTime; iIncludeHistory: boolean; "
                       "iHistoryLimit: TDateTime; iChangeDatabaseID: string; iProgressIndicator: IProgressIndicator);"),
    };
}

void TDBLiteScriptPlugin::OnCreate(IScript*)
{
    // The units "DBTypes" and "DBInterfaces" are among the core's, which
    // every script gets before the plug-ins' own (so the program's other
    // units may name the database's types too).
}

void TDBLiteScriptPlugin::OnCompile(IScript* iScript)
{
    // A script of another class, or one without a compiler, simply gets none of the functions.
    auto* script = dynamic_cast<TKestrovaScript*>(iScript);
    if (!script || !script->Compiler())
        return;
    // The functions capture this pointer and not the plug-in, so they depend on the instance being
    // alive when the script runs, not on the plug-in.
    IInstanceData* const instance = Instance();
    const QStringList headers = FunctionHeaders();
    // DB answers an unusable index with a null interface, which lets a script test for a library
    // database; DBAccess raises an error for the same index.
    script->Compiler()->AddDelphiFunction(headers[0], [instance](TPSCallArgs& iArgs) {
        return TPSValue::Intf(TRef<IInterface>(LibraryConnection(instance, IntegerArg(iArgs, 0)).Get()));
    });
    script->Compiler()->AddDelphiFunction(headers[1], [instance](TPSCallArgs& iArgs) {
        const TRef<IDBConnection> connection = LibraryConnection(instance, IntegerArg(iArgs, 0));
        if (!connection)
            throw EMessage(QCoreApplication::translate("DBLite", "Database %1 is no library database")
                               .arg(IntegerArg(iArgs, 0)));
        // Every call makes a new access, so a script that wants to keep working on one should
        // store the result.
        return TPSValue::Intf(TRef<IInterface>(connection->CreateAccess(false).Get()));
    });
    script->Compiler()->AddDelphiFunction(headers[2], [](TPSCallArgs& iArgs) {
        const TRef<IDBAccess> access = iArgs.Count() > 0 ? Query<IDBAccess>(iArgs[0].InterfaceObject()) : nullptr;
        if (!access)
            throw EMessage(QCoreApplication::translate("DBLite", "No database access given"));
        // The engine reaches the clone as a number: only the engines there are.
        const qint64 type = IntegerArg(iArgs, 1);
        // With three server types, for example, 0 to 2 would pass, and -1 or 3 would raise the
        // error before the cast to the enumeration.
        if (type < 0 || type >= EnumTypeInfoOf(TDBSQLServerType{}).Count())
            throw EMessage(QStringLiteral("Value out of range: %1").arg(type));
        const TRef<IProgressIndicator> progress =
            iArgs.Count() > 15 ? Query<IProgressIndicator>(iArgs[15].InterfaceObject()) : nullptr;
        CloneDatabase(access.Get(), TDBSQLServerType(type), StringArg(iArgs, 2), StringArg(iArgs, 3),
                      StringArg(iArgs, 4), StringArg(iArgs, 5), StringArg(iArgs, 6), StringArg(iArgs, 7),
                      BoolArg(iArgs, 8), BoolArg(iArgs, 9), DateArg(iArgs, 10), BoolArg(iArgs, 11),
                      DateArg(iArgs, 12), StringArg(iArgs, 13), progress.Get());
        // The script declares this as a procedure, so the returned value is empty.
        return TPSValue();
    });
}
