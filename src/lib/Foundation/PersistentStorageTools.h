#pragma once

// Small conversions into and out of the persistent value tree: JSON text to
// an array, an object's member names, and property-list XML (the format of
// other systems' exported libraries and playlists).

#include "Foundation/Interface.h"

#include <QString>

class IPersistentArray;
class IPersistentObject;
class IPersistentStorage;
class ISXMLNode;
class IStrings;

// The text's JSON value as an array; a new empty array for empty or
// unparsable text and for a value that is no array.
TRef<IPersistentArray> ParsePersistentArray(const QString& iText);
// A new string list of the object's member names, in entry order.
TRef<IStrings> GetPersistentObjectNames(const IPersistentObject& iObject);

// Converts a property-list node by its name: "string", "date" and "data"
// give a string of its text, "integer" and "real" a number ("." or "," as
// decimal separator), "true" and "false" booleans, "array" an array of its
// converted children, "dict" an object of its "key" / value child pairs (a
// trailing unpaired child is ignored). Raises EConvertError
// "Invalid node name: %s", "Invalid node name in dict: %s" for a non-key
// where a key belongs, and EConvertError for a number that does not parse.
TRef<IPersistentStorage> PlistNodeToStorage(ISXMLNode& iNode);
