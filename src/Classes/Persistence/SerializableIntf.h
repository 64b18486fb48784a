#pragma once

// The persistence operations of every serializable object: stored as XML, as
// a value tree (JSON) and, through the serializer, as configuration keys;
// copied, compared, hashed and put on the clipboard. TSerializableObject
// (Classes/SerializableObject.h) implements it; the serializer's field
// routines (Classes/Serializer.h) use it for nested objects.
//
// Reads run under the object's read lock, writes inside one update
// transaction, so they may be called from any thread; the clipboard
// operations are for the GUI thread.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

class IPersistentObject;
class IPersistentStorage;
class IProgressIndicator;
class ISXMLDocument;
class ISXMLNode;
class TSerializableObject;

// A field name that is no persistent key of the class ("Unknown field: %s").
KV_DECLARE_EXCEPTION(EUnknownField, Exception)

class ISerializable : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{DF9B1F9D-09D1-4790-BC9E-D299A578B71A}")
public:
    // True when the object holds nothing worth storing.
    virtual bool IsEmpty() const = 0;
    // Reads the fields from a value-tree object; null changes nothing. A
    // node that is no object raises EIntfCastError.
    virtual void Load(const IPersistentStorage* iSource) = 0;
    // A new value-tree object of the fields not excluded by iFilter (see
    // PersistentAttribute::Filter), "Class" last when the class writes it.
    virtual TRef<IPersistentObject> Save(quint32 iFilter) const = 0;
    // Writes the fields into an existing element.
    virtual void SaveXMLData(ISXMLNode* iParent, quint32 iFilter) const = 0;
    // A new element named by the class's element name, made by iDocument
    // and not attached.
    virtual TRef<ISXMLNode> SaveAsXML(ISXMLDocument* iDocument, quint32 iFilter) const = 0;
    // The same under another name.
    virtual TRef<ISXMLNode> SaveAsXMLRenamed(ISXMLDocument* iDocument, const QString& iTagName,
                                             quint32 iFilter) const = 0;
    // The element's name and "Class" attribute are not examined.
    virtual void LoadFromXML(ISXMLNode* iXML) = 0;
    // A new document whose element is the object.
    virtual TRef<ISXMLDocument> GetXMLDoc() const = 0;
    virtual QString GetXML(bool iIndent) const = 0;

    // Fields by their persistent key; an unknown key raises EUnknownField.
    // GetField/SetField speak plain variants (a Boolean as bool, an
    // enumeration as its ordinal in a qint64, a date-time as QDateTime);
    // SetField converts the value to the field's type and changes nothing
    // when the field already holds it.
    virtual QVariant GetField(const QString& iName) const = 0;
    virtual void SetField(const QString& iName, const QVariant& iValue) = 0;
    // The value as the field stores it (an enumeration as its int ordinal, a
    // set as its quint32 mask, a date-time as TDateTime); SetFieldValue
    // writes without comparing and always adds the field's change bits.
    virtual QVariant GetFieldValue(const QString& iName) const = 0;
    virtual void SetFieldValue(const QString& iName, const QVariant& iValue) = 0;

    // What clearing means is the class's; one update transaction in any case.
    virtual void Clear() = 0;
    // Copies the persistent fields the two classes share; nested objects are
    // assigned (Assign) or copied (AssignCopy). Assign runs the load hook,
    // AssignCopy does not.
    virtual void Assign(const ISerializable* iSource) = 0;
    virtual void AssignCopy(const ISerializable* iSource) = 0;
    // A new object of the same class on the same instance holding a copy.
    // A class configured without reference counting hands the clone to the
    // caller, who frees it with TInstanceObjectDeleter.
    virtual TRef<ISerializable> Clone() const = 0;
    virtual TSerializableObject* GetImplementor() = 0;
    virtual const TSerializableObject* GetImplementor() const = 0;
    // MD5 of the compact JSON form, 32 lower-case hexadecimal digits.
    virtual QString GetHash(quint32 iFilter) const = 0;
    // True when the two saved value trees are equal (members in any order).
    virtual bool Equals(const ISerializable* iOther, quint32 iFilter) const = 0;

    // The base name of the class's clipboard formats.
    virtual QString GetClipboardFormatName() const = 0;
    // Raises EClipboardError when the clipboard cannot be opened.
    virtual void CopyToClipboard() const = 0;
    virtual bool CanPasteFromClipboard() const = 0;
    // False when the clipboard cannot be opened or offers none of the
    // class's formats; plain text alone is never pasted.
    virtual bool PasteFromClipboard(IProgressIndicator* iProgressIndicator) = 0;

protected:
    ~ISerializable() override = default;
};
