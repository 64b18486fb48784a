/*
 * Exposes the XML node, node list, enumerator and document interfaces to scripts, together with
 * the functions that create documents. Most rows forward through thunks; two node methods have
 * their own lambdas, because one fills a script string list and the other writes to a var
 * parameter. CompileImport1 adds the string type, announces the interfaces that are named before
 * their tables come, declares the tables, and pairs the headers from FunctionHeaders() with the
 * factories by index.
 */
#include "scripting/bindings/SimpleXMLInterfaceBinding.h"

#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "scripting/Engine/ScriptCompiler.h"

namespace {

using namespace ScriptThunks;

const QString cHeader = QStringLiteral("lib/Foundation/SXMLDocument.h");

TScriptInterfaceTable NodeTable()
{
    using I = ISXMLNode;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISXMLNode"), QStringLiteral("IUNKNOWN"), cHeader);
    t.Methods = {
        M("Function GetOwnerDocument : ISXMLDocument", Thunk(&I::GetOwnerDocument)),
        M("Function GetNodeName : string", Thunk(&I::GetNodeName)),
        M("Function IsTextElement : boolean", Thunk(&I::IsTextElement)),
        M("Function GetNodeText : string", Thunk(&I::GetNodeText)),
        M("Procedure SetNodeText( const iValue : string)", Thunk(&I::SetNodeText)),
        M("Function HasAttribute( iName : string) : boolean", Thunk(&I::HasAttribute)),
        M("Function GetAttribute( iName : string) : string", Thunk(&I::GetAttribute)),
        M("Procedure SetAttribute( iName, iValue : string)", Thunk(&I::SetAttribute)),
        M("Procedure GetAttributes( iResultList : TStrings)",
          [](TPSCallArgs& a) {
              I* self = SelfAs<I>(a);
              // The script passes a TStrings while GetAttributes fills an IStrings, so the call
              // runs inside WithScriptStrings, which supplies the list in that form. The empty
              // TPSValue returned next is the result of a procedure.
              WithScriptStrings(a[0], 1, [self](IStrings* iList) { self->GetAttributes(iList); });
              return TPSValue();
          }),
        M("Function GetChildNodes : ISXMLNodeList", Thunk(&I::GetChildNodes)),
        M("Function AddChild( iName : string; iValue : string) : ISXMLNode", Thunk(&I::AddChild)),
        M("Procedure AppendChild( iNode : ISXMLNode)", Thunk(&I::AppendChild)),
        M("Function GetChildNodeText( iName : string; iDefault : string) : string", Thunk(&I::GetChildNodeText)),
        M("Function TrySelectNode( iPath : string; var oNode : ISXMLNode) : boolean",
          [](TPSCallArgs& a) {
              TRef<ISXMLNode> node;
              const bool found = SelfAs<I>(a)->TrySelectNode(ValueToString(a[0]), node);
              // oNode is a var parameter, so the node goes back by assignment to the second
              // argument. This happens on both outcomes: after a failed search the script's
              // variable no longer keeps its earlier node, and the boolean tells the two cases
              // apart.
              a[1] = TPSValue::Intf(TRef<IInterface>(node.Get()));
              return TPSValue::Bool(found);
          }),
        M("Function SelectNode( iPath : string) : ISXMLNode", Thunk(&I::SelectNode)),
        M("Function SelectNodes( iPath : string) : ISXMLNodeList", Thunk(&I::SelectNodes)),
        M("Function GetXML( iIndent : boolean) : string", Thunk(&I::GetXML)),
    };
    return t;
}

// This is the Delphi enumerator pattern, in which MoveNext comes before the first GetCurrent and a
// false result ends the loop.
TScriptInterfaceTable EnumeratorTable()
{
    using I = ISXMLNodeListEnumerator;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISXMLNodeListEnumerator"), QStringLiteral("IUNKNOWN"), cHeader);
    t.Methods = {
        M("Function GetCurrent : ISXMLNode", Thunk(&I::GetCurrent)),
        M("Function MoveNext : boolean", Thunk(&I::MoveNext)),
    };
    return t;
}

TScriptInterfaceTable NodeListTable()
{
    using I = ISXMLNodeList;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISXMLNodeList"), QStringLiteral("IUNKNOWN"), cHeader);
    t.Methods = {
        M("Function GetCount : integer", Thunk(&I::GetCount)),
        M("Function GetItem( iIndex : integer) : ISXMLNode", Thunk(&I::GetItem)),
        M("Function GetEnumerator : ISXMLNodeListEnumerator", Thunk(&I::GetEnumerator)),
    };
    return t;
}

TScriptInterfaceTable DocumentTable()
{
    using I = ISXMLDocument;
    TScriptInterfaceTable t = Interface<I>(QStringLiteral("ISXMLDocument"), QStringLiteral("IUNKNOWN"), cHeader);
    // The UTF8 pair exchanges UTF8String, which CompileImport1 adds when it is missing. The two
    // stream rows have a full declaration but an empty thunk, so there is a header with no code
    // behind it.
    t.Methods = {
        M("Function GetDocumentElement : ISXMLNode", Thunk(&I::GetDocumentElement)),
        M("Procedure SetDocumentElement( iNode : ISXMLNode)", Thunk(&I::SetDocumentElement)),
        M("Function CreateElement( iTagName : string) : ISXMLNode", Thunk(&I::CreateElement)),
        M("Procedure AddProcessingInstructions( iName, iText : string)", Thunk(&I::AddProcessingInstructions)),
        M("Procedure SetSelectionNamespaces( const iValue : string)", Thunk(&I::SetSelectionNamespaces)),
        M("Function GetXML( iIndent : boolean) : string", Thunk(&I::GetXML)),
        M("Procedure SetXML( const iValue : string)", Thunk(&I::SetXML)),
        M("Function GetXMLUTF8( iIndent : boolean) : UTF8String", Thunk(&I::GetXMLUTF8)),
        M("Procedure SetXMLUTF8( iValue : UTF8String)", Thunk(&I::SetXMLUTF8)),
        M("Procedure LoadFromFile( iFilename : string)", Thunk(&I::LoadFromFile)),
        M("Procedure SaveToFile( iFilename : string; iIndent : boolean)", Thunk(&I::SaveToFile)),
        // Streams are not part of the script language: these keep their places.
        M("Procedure LoadFromStream( iStream : TStream)", {}),
        M("Procedure SaveToStream( iStream : TStream; iIndent : boolean)", {}),
    };
    return t;
}

TPSValue DocumentValue(const TRef<ISXMLDocument>& iDocument)
{
    // The new TRef holds its own reference, so the document outlives the temporary that a factory
    // returns, which ends with the calling statement.
    return TPSValue::Intf(TRef<IInterface>(iDocument.Get()));
}

}  // namespace

const std::vector<TScriptInterfaceTable>& TPSImport_SimpleXMLInterface::Tables()
{
    // The enumerator follows the node it returns, and the list follows the enumerator. Only the
    // node table names interfaces that come later.
    static const std::vector<TScriptInterfaceTable> tables = {NodeTable(), EnumeratorTable(), NodeListTable(),
                                                              DocumentTable()};
    return tables;
}

QStringList TPSImport_SimpleXMLInterface::FunctionHeaders()
{
    // CompileImport1 picks these by position, 0 to 2. Add a new header at the end, or move the
    // indices there as well; otherwise a declaration would be tied to the wrong factory.
    return {QStringLiteral("Function CreateXMLDoc : ISXMLDocument"),
            QStringLiteral("Function CreateXMLDocFromXML( iXML : string) : ISXMLDocument"),
            QStringLiteral("Function CreateXMLDocFromFile( iFilename : string) : ISXMLDocument")};
}

void TPSImport_SimpleXMLInterface::CompileImport1(TScriptCompiler& iCompiler)
{
    // A script alias of AnsiString, added only if it is not there yet. The document table names
    // it, so it has to come before the tables.
    if (!iCompiler.FindType(QStringLiteral("UTF8String")))
        iCompiler.AddTypeS(QStringLiteral("UTF8String"), QStringLiteral("AnsiString"));
    // Node methods return both interfaces ahead of their own tables. Without this step those two
    // names would be unknown when the node table is declared.
    DeclareForwardInterfaces(iCompiler, {{QStringLiteral("ISXMLDocument"), ISXMLDocument::InterfaceID()},
                                         {QStringLiteral("ISXMLNodeList"), ISXMLNodeList::InterfaceID()}});
    DeclareInterfaceTables(iCompiler, Tables());
    const QStringList headers = FunctionHeaders();
    // The tables are in place by now, so ISXMLDocument resolves in all three headers.
    iCompiler.AddDelphiFunction(headers[0], [](TPSCallArgs&) { return DocumentValue(CreateXMLDoc()); });
    iCompiler.AddDelphiFunction(headers[1], [](TPSCallArgs& a) {
        return DocumentValue(CreateXMLDocFromXML(ValueToString(a[0])));
    });
    iCompiler.AddDelphiFunction(headers[2], [](TPSCallArgs& a) {
        return DocumentValue(CreateXMLDocFromFile(ValueToString(a[0])));
    });
}
