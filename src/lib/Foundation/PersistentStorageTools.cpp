/*
 * Turns JSON text and property-list XML into persistent values. PlistNodeToStorage picks the
 * conversion by node name and hands the children of a container to one of two helpers, which call
 * it again for each child, so the recursion follows the nesting of the XML. A JSON parse error
 * ends here as an empty array, whereas EConvertError passes up through every level, so one bad
 * node fails the whole property-list conversion.
 */
#include "Foundation/PersistentStorageTools.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"

namespace {

TRef<IPersistentObject> PlistDictToStorage(const ISXMLNodeList& iChildren)
{
    TRef<IPersistentObject> object = CreatePersistentObject();
    // A key without a value after it is ignored.
    for (int i = 0; i + 1 < iChildren.GetCount(); i += 2) {
        // With five children, i takes the values 0 and 2, so the fifth is dropped without a check
        // of its name.
        TRef<ISXMLNode> key = iChildren.GetItem(i);
        if (key->GetNodeName() != QLatin1String("key"))
            throw EConvertError(QStringLiteral("Invalid node name in dict: %1").arg(key->GetNodeName()));
        TRef<ISXMLNode> value = iChildren.GetItem(i + 1);
        object->SetValue(key->GetNodeText(), PlistNodeToStorage(*value));
    }
    return object;
}

TRef<IPersistentArray> PlistArrayToStorage(const ISXMLNodeList& iChildren)
{
    TRef<IPersistentArray> array = CreatePersistentArray();
    for (int i = 0; i < iChildren.GetCount(); ++i) {
        TRef<ISXMLNode> child = iChildren.GetItem(i);
        array->Add(PlistNodeToStorage(*child));
    }
    return array;
}

} // namespace

TRef<IPersistentArray> ParsePersistentArray(const QString& iText)
{
    if (iText.isEmpty())
        return CreatePersistentArray();
    // Only EJSONError is caught; any other exception reaches the caller.
    try {
        TRef<IPersistentStorage> value = JSONToPersistentStorage(iText);
        if (value->GetType() == ptArray)
            return value->AsArray();
    } catch (const EJSONError&) {
        // Unparsable text reads as no entries.
    }
    // Two paths lead here: a caught parse error, and valid JSON such as {"a":1} whose top value is
    // no array.
    return CreatePersistentArray();
}

TRef<IStrings> GetPersistentObjectNames(const IPersistentObject& iObject)
{
    return MakeRef<TStringsAdapter>(iObject.GetNamesArray());
}

TRef<IPersistentStorage> PlistNodeToStorage(ISXMLNode& iNode)
{
    // The comparisons below are case-sensitive, so "Dict" ends in the exception.
    const QString name = iNode.GetNodeName();
    if (name == QLatin1String("string") || name == QLatin1String("date") || name == QLatin1String("data"))
        return CreatePersistentString(iNode.GetNodeText());
    // Integers go through double too, which holds whole numbers exactly up to 2^53.
    if (name == QLatin1String("integer") || name == QLatin1String("real"))
        return CreatePersistentNumber(StrToFloatAnySep<double>(iNode.GetNodeText()));
    if (name == QLatin1String("true"))
        return CreatePersistentBoolean(true);
    if (name == QLatin1String("false"))
        return CreatePersistentBoolean(false);
    if (name == QLatin1String("array"))
        return PlistArrayToStorage(*iNode.GetChildNodes());
    if (name == QLatin1String("dict"))
        return PlistDictToStorage(*iNode.GetChildNodes());
    throw EConvertError(QStringLiteral("Invalid node name: %1").arg(name));
}
