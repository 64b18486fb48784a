/*
 * Gives scripts the program's JSON-like value tree: a common storage interface, its scalar, array
 * and object forms, and functions that create values or parse them from JSON text. Most methods
 * are bound straight to the C++ member through Thunk. Those that store, assign or merge a value
 * passed by the script go through ChildArg instead, which uses Contains to keep a tree from ever
 * holding itself. CompileImport1 registers the type enumeration, forward names, interface tables
 * and creating functions, in that order, since each step names what came before.
 */
#include "scripting/bindings/PersistentStorageInterfaceBinding.h"

#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

using namespace ScriptThunks;

// Initialised with this unit's other globals while the tables are built on demand, so Tables()
// must not be called from another unit's static initialiser, where this string may not be
// constructed yet.
const QString cHeader = QStringLiteral("lib/Foundation/PersistentStorage.h");

// Whether iTarget is iValue or lies anywhere inside it.
bool Contains(const IPersistentStorage* iValue, const IPersistentStorage* iTarget)
{
    // Compares identity, not content: two separate values with equal contents do not match. iValue
    // is dereferenced right after this, so it must not be null.
    if (static_cast<const void*>(iValue) == static_cast<const void*>(iTarget))
        return true;
    // Walks the whole subtree depth first and stops at the first hit. The recursion ends only
    // because the tree has no cycle, which is the very rule ChildArg upholds. The cost grows with
    // the size of the value being stored, not with that of the target.
    switch (iValue->GetType()) {
    case ptArray: {
        const TRef<IPersistentArray> array = iValue->AsArray();
        for (int i = 0, n = array->GetCount(); i < n; ++i)
            if (Contains(array->GetItem(i).Get(), iTarget))
                return true;
        return false;
    }
    case ptObject: {
        const TRef<IPersistentObject> object = iValue->AsObject();
        QStringList names;
        // The names are collected first and each value is then looked up by name.
        object->GetNames(names);
        for (const QString& name : names)
            if (Contains(object->GetValue(name).Get(), iTarget))
                return true;
        return false;
    }
    // The remaining types hold no children, so the identity test above has already settled them.
    default: return false;
    }
}

// The value in argument iIndex, refused when it would make the tree of
// iTarget hold itself.
template <class V = IPersistentStorage>
TRef<V> ChildArg(const IPersistentStorage* iTarget, const TPSValue& iValue, int iIndex)
{
    // iIndex counts arguments from 1 while the argument array counts from 0: callers pass 1 with
    // a[0] and 2 with a[1].
    TRef<V> child = InterfaceArg<V>(iValue, iIndex);
    // Say object o holds array arr under "a" and a script calls arr.Add(o). The target is arr and
    // the child is o; Contains finds arr under "a" and the call is refused. Storing arr in o under
    // a second name passes, because arr does not contain o: sharing a value is allowed, a cycle is
    // not. The check runs while the arguments are evaluated, so the target is still unchanged when
    // it throws.
    if (Contains(child.Get(), iTarget))
        throw EScriptError(QStringLiteral("A value cannot contain itself"));
    return child;
}

// Chosen over the template below when the reference is already an IInterface one.
TPSValue Intf(const TRef<IInterface>& iValue)
{
    return TPSValue::Intf(iValue);
}
template <class T>
TPSValue Intf(const TRef<T>& iValue)
{
    // Typed references are rewrapped as the base interface that script values carry; an empty
    // reference stays empty.
    return TPSValue::Intf(TRef<IInterface>(iValue.Get()));
}

TScriptInterfaceTable StorageTable()
{
    using I = IPersistentStorage;
    // The parent of the other value interfaces, so what is bound here is declared once and not
    // repeated in their tables. P entries name a method without giving a callable for it.
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IPersistentStorage"), QStringLiteral("IUNKNOWN"), cHeader);
    t.Methods = {
        M("Function GetType : TPersistentType", Thunk(&I::GetType)),
        M("Function AsNull : IPersistentNull", Thunk(&I::AsNull)),
        M("Function AsNumber : IPersistentNumber", Thunk(&I::AsNumber)),
        M("Function AsString : IPersistentString", Thunk(&I::AsString)),
        M("Function AsBoolean : IPersistentBoolean", Thunk(&I::AsBoolean)),
        M("Function AsArray : IPersistentArray", Thunk(&I::AsArray)),
        M("Function AsObject : IPersistentObject", Thunk(&I::AsObject)),
        M("Procedure Assign( iOther : IPersistentStorage)",
          [](TPSCallArgs& a) {
              I* self = SelfAs<I>(a);
              // Assigning a value to itself is refused as well, since Contains matches at its
              // first comparison. The reference ChildArg returns is a temporary that lives until
              // the call ends, so the dereferenced argument stays valid throughout.
              self->Assign(*ChildArg(self, a[0], 1));
              return TPSValue();
          }),
        M("Function Clone : IPersistentStorage", Thunk(&I::Clone)),
        M("Function IsEmpty : boolean", Thunk(&I::IsEmpty)),
        M("Function Equals( iOther : IPersistentStorage) : boolean", Thunk(&I::Equals)),
        M("Function AsJSon( iIndent : boolean; iEscape : boolean) : string", Thunk(&I::AsJSon)),
        M("Procedure Save( iFilename : string)", Thunk(&I::Save)),
        M("Function CreateArray : IPersistentArray", Thunk(&I::CreateArray)),
        M("Function CreateObject : IPersistentObject", Thunk(&I::CreateObject)),
        P("WriteJSON"),
    };
    return t;
}

template <class I>
TScriptInterfaceTable ScalarTable(const QString& iName, const char* iType, bool iConstSet)
{
    // Builds the getter and setter headers from the type's script name. With "string" and
    // iConstSet true the setter reads "Procedure SetValue( const iValue : string)"; with "double"
    // and false it reads "Procedure SetValue( iValue : double)". The text behind qPrintable lasts
    // only until the assignment ends, so nothing may keep that pointer longer.
    TScriptInterfaceTable t = Interface<I>(iName, QStringLiteral("IPersistentStorage"), cHeader);
    t.Methods = {
        M(qPrintable(QStringLiteral("Function GetValue : %1").arg(QLatin1String(iType))), Thunk(&I::GetValue)),
        M(qPrintable(QStringLiteral("Procedure SetValue( %1iValue : %2)")
                         .arg(iConstSet ? QStringLiteral("const ") : QString(), QLatin1String(iType))),
          Thunk(&I::SetValue)),
    };
    return t;
}

TScriptInterfaceTable EnumeratorTable()
{
    using I = IPersistentArrayEnumerator;
    // Derives from IUNKNOWN, not IPersistentStorage: an enumerator is not itself a value in the
    // tree.
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IPersistentArrayEnumerator"), QStringLiteral("IUNKNOWN"), cHeader);
    t.Methods = {
        M("Function GetCurrent : IPersistentStorage", Thunk(&I::GetCurrent)),
        M("Function MoveNext : boolean", Thunk(&I::MoveNext)),
    };
    return t;
}

TScriptInterfaceTable ArrayTable()
{
    using I = IPersistentArray;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IPersistentArray"), QStringLiteral("IPersistentStorage"), cHeader);
    t.Methods = {
        M("Function GetCount : integer", Thunk(&I::GetCount)),
        M("Function GetItem( const iIndex : integer) : IPersistentStorage", Thunk(&I::GetItem)),
        M("Procedure Add( iItem : IPersistentStorage)",
          [](TPSCallArgs& a) {
              I* self = SelfAs<I>(a);
              // Add and AddIfNotEmpty are the array methods that take an existing value from the
              // script, hence the check. AddNumber, AddString, AddBoolean and AddObject receive no
              // storage value and need none.
              self->Add(ChildArg(self, a[0], 1));
              return TPSValue();
          }),
        M("Procedure AddIfNotEmpty( iItem : IPersistentStorage)",
          [](TPSCallArgs& a) {
              I* self = SelfAs<I>(a);
              // The cycle check comes before the test for emptiness, so adding an empty array to
              // itself raises an error and is not silently skipped.
              self->AddIfNotEmpty(ChildArg(self, a[0], 1));
              return TPSValue();
          }),
        M("Function AddNumber( const iValue : double) : IPersistentNumber", Thunk(&I::AddNumber)),
        M("Function AddString( const iValue : string) : IPersistentString", Thunk(&I::AddString)),
        M("Function AddBoolean( const iValue : boolean) : IPersistentBoolean", Thunk(&I::AddBoolean)),
        M("Function AddObject : IPersistentObject", Thunk(&I::AddObject)),
        M("Procedure Delete( const iIndex : integer)", Thunk(&I::Delete)),
        M("Procedure Clear", Thunk(&I::Clear)),
        M("Function Truncate : IPersistentArray", Thunk(&I::Truncate)),
        P("Sort"),
        M("Function GetEnumerator : IPersistentArrayEnumerator", Thunk(&I::GetEnumerator)),
    };
    return t;
}

// A setter of IPersistentObject that stores a value of the script's.
template <class V>
TPSNativeRoutine StoreThunk(TRef<IPersistentObject> (IPersistentObject::*iMethod)(const QString&, TRef<V>))
{
    // V is the interface the argument must have, and it also fixes the signature of the member
    // that is accepted. The member's result is always returned, even for Add, SetValue and
    // AddIfNotEmpty, whose script headers are procedures.
    return [iMethod](TPSCallArgs& a) {
        IPersistentObject* self = SelfAs<IPersistentObject>(a);
        return Intf((self->*iMethod)(ValueToString(a[0]), ChildArg<V>(self, a[1], 2)));
    };
}

TScriptInterfaceTable ObjectTable()
{
    using I = IPersistentObject;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("IPersistentObject"), QStringLiteral("IPersistentStorage"), cHeader);
    // The casts on CreateArray, CreateObject and Truncate select one overload by its signature.
    // For the first two, scripts see both forms: the one without parameters in the
    // IPersistentStorage table and the one taking a name here.
    t.Methods = {
        M("Function GetCount : integer", Thunk(&I::GetCount)),
        P("GetNames"),  // the form with a QStringList
        M("Procedure GetNames( oNames : TStrings)",
          [](TPSCallArgs& a) {
              I* self = SelfAs<I>(a);
              // The script's string list is reachable as IStrings only inside the callback, so the
              // names are filled in there.
              WithScriptStrings(a[0], 1, [self](IStrings* iNames) { self->GetNames(iNames); });
              return TPSValue();
          }),
        P("GetNamesArray"),
        M("Function GetValue( const iName : string) : IPersistentStorage", Thunk(&I::GetValue)),
        M("Function GetValues : IPersistentArray", Thunk(&I::GetValues)),
        M("Function TryGetValue( const iName : string; out oValue : IPersistentStorage) : boolean",
          [](TPSCallArgs& a) {
              // Starts empty and is written back to the script's variable whether or not the name
              // was found. The old content of that variable is therefore always replaced, and the
              // script should go by the Boolean result.
              TRef<IPersistentStorage> value;
              const bool found = SelfAs<I>(a)->TryGetValue(ValueToString(a[0]), value);
              a[1] = Intf(value);
              return TPSValue::Bool(found);
          }),
        M("Function HasName( const iName : string) : boolean", Thunk(&I::HasName)),
        M("Function FindValue( const iName : string) : IPersistentStorage", Thunk(&I::FindValue)),
        M("Function FindNumber( const iName : string; const iDefault : double) : double", Thunk(&I::FindNumber)),
        M("Function FindInteger( const iName : string; const iDefault : int64) : int64", Thunk(&I::FindInteger)),
        M("Function FindString( const iName : string; const iDefault : string) : string", Thunk(&I::FindString)),
        M("Function FindBoolean( const iName : string; const iDefault : boolean) : boolean", Thunk(&I::FindBoolean)),
        M("Function FindArray( const iName : string; out oResult : IPersistentArray) : boolean",
          [](TPSCallArgs& a) {
              // Same write-back as in TryGetValue, but with a typed reference, which the Intf
              // template turns into a base one.
              TRef<IPersistentArray> value;
              const bool found = SelfAs<I>(a)->FindArray(ValueToString(a[0]), value);
              a[1] = Intf(value);
              return TPSValue::Bool(found);
          }),
        M("Function FindObject( const iName : string; out oResult : IPersistentObject) : boolean",
          [](TPSCallArgs& a) {
              TRef<IPersistentObject> value;
              const bool found = SelfAs<I>(a)->FindObject(ValueToString(a[0]), value);
              a[1] = Intf(value);
              return TPSValue::Bool(found);
          }),
        M("Procedure Add( const iName : string; iItem : IPersistentStorage)", StoreThunk<IPersistentStorage>(&I::Add)),
        M("Procedure SetValue( const iName : string; iItem : IPersistentStorage)", StoreThunk<IPersistentStorage>(&I::SetValue)),
        M("Procedure AddIfNotEmpty( const iName : string; iItem : IPersistentStorage)",
          StoreThunk<IPersistentStorage>(&I::AddIfNotEmpty)),
        M("Function SetNull( const iName : string) : IPersistentObject", Thunk(&I::SetNull)),
        M("Function SetNumber( const iName : string; const iValue : double) : IPersistentObject", Thunk(&I::SetNumber)),
        M("Function SetNumberDef( const iName : string; const iValue : double; const iDefault : double) : IPersistentObject",
          Thunk(&I::SetNumberDef)),
        M("Function SetString( const iName : string; const iValue : string) : IPersistentObject", Thunk(&I::SetString)),
        M("Function SetStringDef( const iName : string; const iValue : string; const iDefault : string) : IPersistentObject",
          Thunk(&I::SetStringDef)),
        M("Function SetBoolean( const iName : string; const iValue : boolean) : IPersistentObject", Thunk(&I::SetBoolean)),
        M("Function SetBooleanDef( const iName : string; const iValue : boolean; const iDefault : boolean) : IPersistentObject",
          Thunk(&I::SetBooleanDef)),
        M("Function SetArray( const iName : string; iValue : IPersistentArray) : IPersistentObject",
          StoreThunk<IPersistentArray>(&I::SetArray)),
        M("Function SetObject( const iName : string; iValue : IPersistentObject) : IPersistentObject",
          StoreThunk<IPersistentObject>(&I::SetObject)),
        M("Function CreateArray( const iName : string) : IPersistentArray", Thunk(static_cast<TRef<IPersistentArray> (I::*)(const QString&)>(&I::CreateArray))),
        M("Function CreateObject( const iName : string) : IPersistentObject",
          Thunk(static_cast<TRef<IPersistentObject> (I::*)(const QString&)>(&I::CreateObject))),
        M("Function FindOrCreateObject( const iName : string) : IPersistentObject", Thunk(&I::FindOrCreateObject)),
        M("Function FindOrCreateArray( const iName : string) : IPersistentArray", Thunk(&I::FindOrCreateArray)),
        M("Function FindObjectOrEmpty( const iName : string) : IPersistentObject", Thunk(&I::FindObjectOrEmpty)),
        M("Function FindArrayOrEmpty( const iName : string) : IPersistentArray", Thunk(&I::FindArrayOrEmpty)),
        M("Procedure DeleteValue( const iName : string)", Thunk(&I::DeleteValue)),
        M("Procedure TruncateValue( const iName : string)", Thunk(&I::TruncateValue)),
        M("Procedure Truncate", Thunk(static_cast<TRef<IPersistentObject> (I::*)()>(&I::Truncate))),
        M("Function Merge( iValue : IPersistentObject) : IPersistentObject",
          [](TPSCallArgs& a) {
              I* self = SelfAs<I>(a);
              // The merged object is checked like a stored child, so an object can be merged
              // neither with itself nor with one that contains it.
              return Intf(self->Merge(*ChildArg<IPersistentObject>(self, a[0], 1)));
          }),
    };
    return t;
}

}  // namespace

const std::vector<TScriptInterfaceTable>& TPSImport_PersistentStorageInterface::Tables()
{
    // Order matters: IPersistentStorage comes first as the parent of most others, and the
    // enumerator comes before the array, whose GetEnumerator names it. The enumerator has no
    // forward declaration in CompileImport1 to fall back on.
    static const std::vector<TScriptInterfaceTable> tables = {
        StorageTable(),
        Interface<IPersistentNull>(QStringLiteral("IPersistentNull"), QStringLiteral("IPersistentStorage"), cHeader),
        [] {
            using I = IPersistentNumber;
            TScriptInterfaceTable t = ScalarTable<I>(QStringLiteral("IPersistentNumber"), "double", false);
            // Numbers get one method beyond the scalar pair, a reading as int64 next to the double
            // of GetValue.
            t.Methods.push_back(M("Function GetIntValue : int64", Thunk(&I::GetIntValue)));
            return t;
        }(),
        ScalarTable<IPersistentString>(QStringLiteral("IPersistentString"), "string", true),
        ScalarTable<IPersistentBoolean>(QStringLiteral("IPersistentBoolean"), "boolean", false),
        ScalarTable<IPersistentDateTime>(QStringLiteral("IPersistentDateTime"), "TDateTime", false),
        EnumeratorTable(),
        ArrayTable(),
        ObjectTable(),
    };
    return tables;
}

QStringList TPSImport_PersistentStorageInterface::FunctionHeaders()
{
    // CompileImport1 picks these by position, h[0] to h[6]. Inserting or moving a header without
    // changing the indexes there would pair it with the wrong function.
    return {QStringLiteral("Function CreatePersistentNull : IPersistentNull"),
            QStringLiteral("Function CreatePersistentNumber( iValue : Double) : IPersistentNumber"),
            QStringLiteral("Function CreatePersistentString( const iValue : string) : IPersistentString"),
            QStringLiteral("Function CreatePersistentBoolean( iValue : boolean) : IPersistentBoolean"),
            QStringLiteral("Function CreatePersistentArray : IPersistentArray"),
            QStringLiteral("Function CreatePersistentObject : IPersistentObject"),
            QStringLiteral("Function JSONToPersistentStorage( iJSON : string) : IPersistentStorage")};
}

void TPSImport_PersistentStorageInterface::CompileImport1(TScriptCompiler& iCompiler)
{
    // Script enumerations number their members from 0 as written, so ptNull is 0 and ptObject is
    // 6. The order must match the C++ enumeration that GetType returns. A type registered earlier
    // under this name is kept.
    if (!iCompiler.FindType(QStringLiteral("TPersistentType")))
        iCompiler.AddTypeS(QStringLiteral("TPersistentType"),
                           QStringLiteral("(ptNull, ptNumber, ptString, ptBoolean, ptDateTime, ptArray, ptObject)"));
    // IPersistentStorage is declared first, yet its AsNull to AsObject return these interfaces, so
    // their names must exist beforehand.
    DeclareForwardInterfaces(iCompiler, {{QStringLiteral("IPersistentNull"), IPersistentNull::InterfaceID()},
                                         {QStringLiteral("IPersistentNumber"), IPersistentNumber::InterfaceID()},
                                         {QStringLiteral("IPersistentString"), IPersistentString::InterfaceID()},
                                         {QStringLiteral("IPersistentBoolean"), IPersistentBoolean::InterfaceID()},
                                         {QStringLiteral("IPersistentArray"), IPersistentArray::InterfaceID()},
                                         {QStringLiteral("IPersistentObject"), IPersistentObject::InterfaceID()}});
    DeclareInterfaceTables(iCompiler, Tables());
    // Registered after the tables because each header returns one of the interfaces declared
    // there.
    const QStringList h = FunctionHeaders();
    iCompiler.AddDelphiFunction(h[0], [](TPSCallArgs&) { return Intf(CreatePersistentNull()); });
    iCompiler.AddDelphiFunction(h[1], [](TPSCallArgs& a) { return Intf(CreatePersistentNumber(ValueToReal(a[0]))); });
    iCompiler.AddDelphiFunction(h[2], [](TPSCallArgs& a) { return Intf(CreatePersistentString(ValueToString(a[0]))); });
    iCompiler.AddDelphiFunction(h[3], [](TPSCallArgs& a) { return Intf(CreatePersistentBoolean(ValueToBool(a[0]))); });
    iCompiler.AddDelphiFunction(h[4], [](TPSCallArgs&) { return Intf(CreatePersistentArray()); });
    iCompiler.AddDelphiFunction(h[5], [](TPSCallArgs&) { return Intf(CreatePersistentObject()); });
    // The result is typed as the common interface because the text decides which kind of value
    // comes back; a script can ask GetType before using one of the As methods.
    iCompiler.AddDelphiFunction(h[6], [](TPSCallArgs& a) { return Intf(JSONToPersistentStorage(ValueToString(a[0]))); });
}
