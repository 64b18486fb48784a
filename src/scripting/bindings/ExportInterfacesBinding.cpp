/*
 * Exposes the program's IInterfaceList to scripts as one table pairing each Pascal method header
 * with a callable. CompileImport1 hands that table to the compiler. Methods whose arguments are
 * plain integers, or that take none, go through Thunk; those that take an item use short lambdas,
 * so that the item passes through ItemArg.
 */
#include "scripting/bindings/ExportInterfacesBinding.h"

#include "Foundation/InterfaceList.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

using namespace ScriptThunks;

// The list holds nil as well as objects.
TRef<IInterface> ItemArg(const TPSValue& iValue)
{
    // Nothing is refused here, so a nil item becomes an empty reference and travels on to the list
    // like an object would.
    return TRef<IInterface>(iValue.InterfaceObject());
}

}  // namespace

const std::vector<TScriptInterfaceTable>& TPSImport_ExportInterfaces::Tables()
{
    static const std::vector<TScriptInterfaceTable> tables = [] {
        using I = IInterfaceList;
        TScriptInterfaceTable t = Interface<I>(QStringLiteral("IInterfaceList"), QStringLiteral("IUNKNOWN"),
                                               QStringLiteral("lib/Foundation/InterfaceList.h"));
        t.Methods = {
            M("Function Get( Index : Integer) : IInterface", Thunk(&I::Get)),
            M("Function GetCapacity : Integer", Thunk(&I::GetCapacity)),
            M("Function GetCount : Integer", Thunk(&I::GetCount)),
            M("Procedure Put( Index : Integer; const Item : IInterface)",
              [](TPSCallArgs& a) {
                  // The receiver comes from SelfAs, so a[0] is the first declared parameter. The
                  // index is narrowed to int and passed on with no range check at this level.
                  SelfAs<I>(a)->Put(int(ValueToInt(a[0])), ItemArg(a[1]));
                  return TPSValue();
              }),
            M("Procedure SetCapacity( NewCapacity : Integer)", Thunk(&I::SetCapacity)),
            M("Procedure SetCount( NewCount : Integer)", Thunk(&I::SetCount)),
            M("Procedure Clear", Thunk(&I::Clear)),
            M("Procedure Delete( Index : Integer)", Thunk(&I::Delete)),
            M("Procedure Exchange( Index1, Index2 : Integer)", Thunk(&I::Exchange)),
            M("Function First : IInterface", Thunk(&I::First)),
            M("Function IndexOf( const Item : IInterface) : Integer",
              [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->IndexOf(ItemArg(a[0]))); }),
            M("Function Add( const Item : IInterface) : Integer",
              [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->Add(ItemArg(a[0]))); }),
            M("Procedure Insert( Index : Integer; const Item : IInterface)",
              [](TPSCallArgs& a) {
                  SelfAs<I>(a)->Insert(int(ValueToInt(a[0])), ItemArg(a[1]));
                  return TPSValue();
              }),
            M("Function Last : IInterface", Thunk(&I::Last)),
            M("Function Remove( const Item : IInterface) : Integer",
              [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->Remove(ItemArg(a[0]))); }),
            M("Procedure Lock", Thunk(&I::Lock)),
            M("Procedure Unlock", Thunk(&I::Unlock)),
        };
        // The move spares one copy into the initializer list; the vector still copies its element
        // from there, once, as the static is built a single time.
        return std::vector<TScriptInterfaceTable>{std::move(t)};
    }();
    return tables;
}

void TPSImport_ExportInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    DeclareInterfaceTables(iCompiler, Tables());
}
