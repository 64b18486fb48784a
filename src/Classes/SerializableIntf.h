#pragma once

// What the field routines of the serializer (Classes/Serializer.h) ask of a
// nested serializable object: its own persistence in the three stored forms.
// The serializable object base class implements it; this holds the operations
// those routines call, in the interface's order.

#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

class IPersistentObject;
class IPersistentStorage;
class ISXMLDocument;
class ISXMLNode;

class ISerializable : public virtual IInterface
{
    KV_INTERFACE_ID("{DF9B1F9D-09D1-4790-BC9E-D299A578B71A}")
public:
    // True when the object holds nothing worth storing.
    virtual bool IsEmpty() const = 0;
    // Reads the fields from a value-tree object.
    virtual void Load(IPersistentStorage* iSource) = 0;
    // A new value-tree object of the fields not excluded by iFilter.
    virtual TRef<IPersistentObject> Save(quint32 iFilter) const = 0;
    // A new element named iTagName, made by iDocument and not attached.
    virtual TRef<ISXMLNode> SaveAsXMLRenamed(ISXMLDocument* iDocument, const QString& iTagName,
                                             quint32 iFilter) const = 0;
    virtual void LoadFromXML(ISXMLNode* iXML) = 0;
    // The object as an XML document's text.
    virtual QString GetXML(bool iIndent) const = 0;
    virtual void Clear() = 0;

protected:
    ~ISerializable() override = default;
};
