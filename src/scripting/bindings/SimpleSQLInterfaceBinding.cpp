/*
 * Builds the tables that expose SQL result sets, prepared statements and connections to scripts,
 * and registers them with the script compiler. The table functions pair Pascal declarations with
 * thunks onto the C++ interface methods, and Tables() gathers the tables in order of dependency.
 * CompileImport1 makes sure the isolation level type exists, declares the tables, and then adds
 * CreateSQLConnection, which gives a script its first object. From there a script goes from
 * connection to statement to result set.
 */
#include "scripting/bindings/SimpleSQLInterfaceBinding.h"

#include "DB/SQL/SQLConnection.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace SQLConnection {
// The field types a script may name (ftUnknown to ftSingle).
inline qint64 ScriptEnumCount(TFieldType)
{
    // Ordinals start at 0, so the count is the last admitted value plus one. The argument is not
    // read: its type alone selects this overload.
    return qint64(ftSingle) + 1;
}
}  // namespace SQLConnection

namespace {

using namespace ScriptThunks;

// Tables() reads this text on its first call, so that call has to come after the namespace-scope
// objects of this file are built.
const QString cHeader = QStringLiteral("DB/SQL/SQLConnection.h");

// An M row joins the declaration a script compiles against with the thunk that runs the call, so
// the parameters in the text must agree with the C++ method in type and order. A P row gives just
// a name, with no declaration and no thunk: a script cannot call GetInt64 or GetDateTime and has
// to use another getter.
TScriptInterfaceTable ResultSetTable()
{
    using I = ISQLResultSet;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISQLResultSet"), QStringLiteral("IUNKNOWN"), cHeader);
    // Thunk works out the signature from the member pointer, so each name given to it must stand
    // for a single C++ method; an overload would make &I::Name ambiguous.
    t.Methods = {
        M("Function First : boolean", Thunk(&I::First)),
        M("Function Next : boolean", Thunk(&I::Next)),
        M("Procedure Reset", Thunk(&I::Reset)),
        M("Function Seek( iIndex : integer) : boolean", Thunk(&I::Seek)),
        M("Function GetCurrentRow : integer", Thunk(&I::GetCurrentRow)),
        M("Function GetCount : integer", Thunk(&I::GetCount)),
        M("Function IsNull( const iColumn : integer) : boolean", Thunk(&I::IsNull)),
        M("Function GetValue( const iColumn : integer) : Variant", Thunk(&I::GetValue)),
        M("Function GetString( const iColumn : integer) : string", Thunk(&I::GetString)),
        M("Function GetMemo( const iColumn : integer) : string", Thunk(&I::GetMemo)),
        M("Function GetInt( const iColumn : integer) : integer", Thunk(&I::GetInt)),
        P("GetInt64"),
        M("Function GetFloat( const iColumn : integer) : double", Thunk(&I::GetFloat)),
        M("Function GetDate( const iColumn : integer) : TDateTime", Thunk(&I::GetDate)),
        M("Function GetTime( const iColumn : integer) : TDateTime", Thunk(&I::GetTime)),
        M("Function GetTimestamp( const iColumn : integer) : TDateTime", Thunk(&I::GetTimestamp)),
        M("Function GetBoolean( const iColumn : integer) : boolean", Thunk(&I::GetBoolean)),
        P("GetBinaryStream"),
        P("GetDateTime"),
        M("Function IsNullByName( const iColumn : string) : boolean", Thunk(&I::IsNullByName)),
        M("Function GetValueByName( const iColumn : string) : Variant", Thunk(&I::GetValueByName)),
        M("Function GetStringByName( const iColumn : string) : string", Thunk(&I::GetStringByName)),
        M("Function GetMemoByName( const iColumn : string) : string", Thunk(&I::GetMemoByName)),
        M("Function GetIntByName( const iColumn : string) : integer", Thunk(&I::GetIntByName)),
        M("Function GetFloatByName( const iColumn : string) : double", Thunk(&I::GetFloatByName)),
        M("Function GetDateByName( const iColumn : string) : TDateTime", Thunk(&I::GetDateByName)),
        M("Function GetTimeByName( const iColumn : string) : TDateTime", Thunk(&I::GetTimeByName)),
        M("Function GetTimestampByName( const iColumn : string) : TDateTime", Thunk(&I::GetTimestampByName)),
        M("Function GetBooleanByName( const iColumn : string) : boolean", Thunk(&I::GetBooleanByName)),
        P("GetBinaryStreamByName"),
        M("Function GetColumnCount : integer", Thunk(&I::GetColumnCount)),
        M("Function GetColumnName( const iColumn : integer) : string", Thunk(&I::GetColumnName)),
        M("Function GetColumnFieldType( const iColumn : integer) : TFieldType", Thunk(&I::GetColumnFieldType)),
    };
    return t;
}

// SetNull takes a field type because a null carries none of its own. The rows name TFieldType,
// which CompileImport1 below does not add, so the compiler must know that type before these tables
// are declared.
TScriptInterfaceTable StatementTable()
{
    using I = ISQLPreparedStatement;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISQLPreparedStatement"), QStringLiteral("IUNKNOWN"), cHeader);
    t.Methods = {
        M("Procedure SetFieldType( iIndex : integer; iType : TFieldType)", Thunk(&I::SetFieldType)),
        M("Procedure SetFieldTypeByName( const iName : string; iType : TFieldType)", Thunk(&I::SetFieldTypeByName)),
        M("Procedure SetValue( iIndex : integer; iValue : Variant)", Thunk(&I::SetValue)),
        M("Procedure SetInt( iIndex : integer; iValue : integer)", Thunk(&I::SetInt)),
        M("Procedure SetString( iIndex : integer; const iValue : string)", Thunk(&I::SetString)),
        M("Procedure SetMemo( iIndex : integer; const iValue : string)", Thunk(&I::SetMemo)),
        M("Procedure SetDate( iIndex : integer; iValue : TDateTime)", Thunk(&I::SetDate)),
        M("Procedure SetTime( iIndex : integer; iValue : TDateTime)", Thunk(&I::SetTime)),
        M("Procedure SetTimestamp( iIndex : integer; iValue : TDateTime)", Thunk(&I::SetTimestamp)),
        M("Procedure SetFloat( iIndex : integer; iValue : double)", Thunk(&I::SetFloat)),
        M("Procedure SetBoolean( iIndex : integer; iValue : boolean)", Thunk(&I::SetBoolean)),
        P("SetBinaryStream"),
        M("Procedure SetValueByName( const iName : string; iValue : Variant)", Thunk(&I::SetValueByName)),
        M("Procedure SetIntByName( const iName : string; iValue : integer)", Thunk(&I::SetIntByName)),
        M("Procedure SetStringByName( const iName : string; const iValue : string)", Thunk(&I::SetStringByName)),
        M("Procedure SetMemoByName( const iName : string; const iValue : string)", Thunk(&I::SetMemoByName)),
        M("Procedure SetDateByName( const iName : string; iValue : TDateTime)", Thunk(&I::SetDateByName)),
        M("Procedure SetTimeByName( const iName : string; iValue : TDateTime)", Thunk(&I::SetTimeByName)),
        M("Procedure SetTimestampByName( const iName : string; iValue : TDateTime)", Thunk(&I::SetTimestampByName)),
        M("Procedure SetFloatByName( const iName : string; iValue : double)", Thunk(&I::SetFloatByName)),
        M("Procedure SetBooleanByName( const iName : string; iValue : boolean)", Thunk(&I::SetBooleanByName)),
        P("SetBinaryStreamByName"),
        M("Procedure SetNull( iIndex : integer; iFieldType : TFieldType)", Thunk(&I::SetNull)),
        M("Procedure SetNullByName( const iName : string; iFieldType : TFieldType)", Thunk(&I::SetNullByName)),
        M("Procedure SetParamSize( iIndex : integer; iSize : integer)", Thunk(&I::SetParamSize)),
        M("Procedure SetParamSizeByName( const iName : string; iSize : integer)", Thunk(&I::SetParamSizeByName)),
        M("Function ExecuteQueryPrepared : ISQLResultSet", Thunk(&I::ExecuteQueryPrepared)),
        M("Function ExecuteUpdatePrepared : integer", Thunk(&I::ExecuteUpdatePrepared)),
        P("ExecutePrepared"),
        P("GetParameterNames"),
        P("GetEngineText"),
    };
    return t;
}

TScriptInterfaceTable InsertStatementTable()
{
    using I = ISQLPreparedInsertStatement;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISQLPreparedInsertStatement"),
                                           QStringLiteral("ISQLPreparedStatement"), cHeader);
    // Only the addition is listed: scripts get the setters and the other Execute methods from the
    // parent interface named above.
    t.Methods = {M("Function ExecuteInsert : integer", Thunk(&I::ExecuteInsert))};
    return t;
}

// Clone returns the very interface being declared, so its name has to be known by the time its own
// rows are parsed.
TScriptInterfaceTable ConnectionTable()
{
    using I = ISQLConnection;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISQLConnection"), QStringLiteral("IUNKNOWN"), cHeader);
    t.Methods = {
        M("Function PrepareStatement( const iSQL : string) : ISQLPreparedStatement", Thunk(&I::PrepareStatement)),
        M("Function PrepareInsertStatement( const iFieldName : string; const iSQL : string) : ISQLPreparedInsertStatement",
          Thunk(&I::PrepareInsertStatement)),
        M("Function GetDriverID : string", Thunk(&I::GetDriverID)),
        P("GetEngine"),
        M("Function PingServer : boolean", Thunk(&I::PingServer)),
        M("Function Clone : ISQLConnection", Thunk(&I::Clone)),
        M("Procedure SetLockWait( iValue : boolean)", Thunk(&I::SetLockWait)),
        // The library's own limit on remote requests; not for scripts.
        P("SetStatementTimeout"),
        M("Procedure SetIsolationLevel( iLevel : TSQLIsolationLevel)", Thunk(&I::SetIsolationLevel)),
        M("Procedure BeginTransaction", Thunk(&I::BeginTransaction)),
        M("Procedure CommitTransaction", Thunk(&I::CommitTransaction)),
        M("Procedure RollbackTransaction", Thunk(&I::RollbackTransaction)),
    };
    return t;
}

}  // namespace

const std::vector<TScriptInterfaceTable>& TPSImport_SimpleSQLInterface::Tables()
{
    // The order follows use: the result set before the statement that returns it, the statement
    // before the insert statement that extends it, and both statements before the connection that
    // prepares them. This is why no forward declarations are needed. The static is built once, on
    // the first call, so the returned reference stays valid for later callers.
    static const std::vector<TScriptInterfaceTable> tables = {ResultSetTable(), StatementTable(),
                                                              InsertStatementTable(), ConnectionTable()};
    return tables;
}

void TPSImport_SimpleSQLInterface::CompileImport1(TScriptCompiler& iCompiler)
{
    // Another binding may have declared the type already. It must exist before the tables, as
    // SetIsolationLevel names it. The ordinals follow the order of this text, from ilUnspecified
    // as 0 through ilReadCommitted as 2 to ilSerializable as 5, so moving a name changes the
    // number that a script passes.
    if (!iCompiler.FindType(QStringLiteral("TSQLIsolationLevel")))
        iCompiler.AddTypeS(QStringLiteral("TSQLIsolationLevel"),
                           QStringLiteral("(ilUnspecified, ilDirtyRead, ilReadCommitted, ilRepeatableRead, ilSnapshot, "
                                          "ilSerializable)"));
    DeclareInterfaceTables(iCompiler, Tables());
    // Comes after the tables because its header names ISQLConnection.
    iCompiler.AddDelphiFunction(QStringLiteral("Function CreateSQLConnection( iConnectionString : string) : ISQLConnection"),
                                [](TPSCallArgs& a) {
                                    // The TRef that CreateSQLConnection returns is a temporary
                                    // that lives until the end of this statement. The new TRef
                                    // takes its own reference before that one is dropped, which
                                    // keeps the connection alive in the script value.
                                    return TPSValue::Intf(
                                        TRef<IInterface>(CreateSQLConnection(ValueToString(a[0])).Get()));
                                });
}
