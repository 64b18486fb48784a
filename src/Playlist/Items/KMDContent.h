#pragma once

// The content of a metadata sidecar as read from disk, before it is loaded
// into an item: the parsed document, its item element and the duration it
// names. Kept apart from the item so the reading of outside bytes can be
// checked on its own.

#include "Foundation/Interface.h"

#include <QByteArray>

class ISXMLDocument;
class ISXMLNode;

struct TKMDContent
{
    TRef<ISXMLDocument> Document;
    TRef<ISXMLNode> Element;
    // Seconds; 0 when the sidecar names none or no positive one.
    double Duration = 0.0;
};

// Parses the bytes of a sidecar. With iIgnoreActions the element loses its
// start and stop action lists and its action cue items. Raises EXMLDocError
// for a text that does not parse and EMessage for a document without an
// element.
TKMDContent ParseKMDContent(const QByteArray& iBytes, bool iIgnoreActions);
