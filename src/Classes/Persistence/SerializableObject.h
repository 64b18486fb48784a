#pragma once

// TSerializableObject: the base of every program object that is stored,
// copied, compared or put on the clipboard. A class only declares persistent
// fields (persistence attributes, Foundation/KestrovaAttributes.h); the
// serializer's field routines (Classes/Serializer.h) do the rest over the
// class's field list, kept in its TSerializableObjectClassConfig.
//
// Stored forms: an XML element named by the class's element name with a
// "Class" attribute holding the class ID, then one attribute or child per
// field; a value-tree object with one member per field and "Class" last.
// Fields equal to their default are left out of both.
//
// Clipboard: copying writes the forms without password fields, and pasting
// keeps the object's passwords where the pasted form has none (see
// TPasswordsLeftOutScope), so no password leaves the program that way.
//
// Defaults: the persistent fields take their declared defaults when the
// object is completed (after every constructor, before AfterConstruction),
// so a constructor's own starting value for a persistent field is replaced;
// declare it as the field's default instead. Nested string lists, maps and
// objects are made by the constructors and never touched by defaults.
//
// Locking: reads run under the object's read lock, writes inside one update
// transaction that announces all change bits ($FFFFFFFF); the hooks below
// run with the lock held.

#include "Classes/Persistence/ClipboardAccess.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "Classes/Persistence/Serializer.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/CustomAttribute.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// ---- class attributes read by TSerializableObjectClassConfig ----

// The element name the class writes (default: the class name).
class PersistentXMLNodeNameAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// Whether the class writes its class ID as "Class" (default true).
class PersistencyUseClassNameAttribute : public TSingleAttribute<bool>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// The base name of the class's clipboard formats (default "Kestrova " and
// the element name); classes that declare the same name share their formats.
class ClipboardFormatNameAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TSerializableObjectClassConfig : public TUpdateObjectClassConfig
{
    KV_CLASS(TSerializableObjectClassConfig, TUpdateObjectClassConfig)

public:
    explicit TSerializableObjectClassConfig(TClass iClass);

    // Also collects the persistent fields; two with the same key anywhere in
    // the class and its ancestors raise EListError.
    void Initialize() override;

    const QString& XMLNodeName() const { return fXMLNodeName; }
    bool UseClassName() const { return fUseClassName; }
    // As declared; empty when the class declares none.
    const QString& ClipboardFormatName() const { return fClipboardFormatName; }
    // ClipboardFormatName, else "Kestrova " and XMLNodeName.
    QString ClipboardBaseName() const;
    // The formats registered under the base name and the base name + " JSON".
    TClipboardFormat GetClipboardFormatXML() const;
    TClipboardFormat GetClipboardFormatJSON() const;

    // Field-list order: the class's own fields first, then each ancestor's.
    const TFieldInfoList& OrderedFields() const { return fOrderedFields; }
    // The same with each field once, by its first persistence attribute
    // (how an assignment copies it).
    const TFieldInfoList& DistinctOrderedFields() const { return fDistinctOrderedFields; }
    // By exact key.
    const QHash<QString, TFieldInfo>& Fields() const { return fFields; }
    // Null for a key no field has.
    const TFieldInfo* FindField(const QString& iKey) const;

protected:
    void InitializeDefaults() override;
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QString fXMLNodeName;
    bool fUseClassName = true;
    QString fClipboardFormatName;
    TFieldInfoList fOrderedFields;
    TFieldInfoList fDistinctOrderedFields;
    QHash<QString, TFieldInfo> fFields;
};

class TSerializableObject : public TUpdateObject, public virtual ISerializable
{
    KV_CLASS(TSerializableObject, TUpdateObject)

public:
    explicit TSerializableObject(IInstanceData* iInstance);
    TSerializableObject(IInstanceData* iInstance, TRef<IMutex> iSharedMutex);

    static const TSerializableObjectClassConfig& GetClassConfig(TClass iClass);
    const TSerializableObjectClassConfig& GetClassConfig() const;
    QString GetXMLNodeName() const;

    bool IsEmpty() const override;
    void Load(const IPersistentStorage* iSource) override;
    TRef<IPersistentObject> Save(quint32 iFilter) const override;
    void SaveXMLData(ISXMLNode* iParent, quint32 iFilter) const override;
    TRef<ISXMLNode> SaveAsXML(ISXMLDocument* iDocument, quint32 iFilter) const override;
    TRef<ISXMLNode> SaveAsXMLRenamed(ISXMLDocument* iDocument, const QString& iTagName,
                                     quint32 iFilter) const override;
    void LoadFromXML(ISXMLNode* iXML) override;
    TRef<ISXMLDocument> GetXMLDoc() const override;
    QString GetXML(bool iIndent) const override;
    QVariant GetField(const QString& iName) const override;
    void SetField(const QString& iName, const QVariant& iValue) override;
    QVariant GetFieldValue(const QString& iName) const override;
    void SetFieldValue(const QString& iName, const QVariant& iValue) override;
    void Clear() override;
    void Assign(const ISerializable* iSource) override;
    void AssignCopy(const ISerializable* iSource) override;
    TRef<ISerializable> Clone() const override;
    TSerializableObject* GetImplementor() override { return this; }
    const TSerializableObject* GetImplementor() const override { return this; }
    QString GetHash(quint32 iFilter) const override;
    bool Equals(const ISerializable* iOther, quint32 iFilter) const override;
    QString GetClipboardFormatName() const override;
    void CopyToClipboard() const override;
    bool CanPasteFromClipboard() const override;
    bool PasteFromClipboard(IProgressIndicator* iProgressIndicator) override;

protected:
    ~TSerializableObject() override;

    // Runs SetDefaults once the class configuration is known.
    void ApplyClassConfig(const TInstanceObjectClassConfig& iConfig) override;

    // The hooks the operations above run; overrides of the field hooks
    // replace how the object is stored.
    virtual void SetDefaults();
    virtual void LoadFieldsFromXML(ISXMLNode* iNode);
    virtual void SaveFieldsToXML(ISXMLNode* iNode, quint32 iFilter) const;
    virtual void LoadFields(const IPersistentObject* iObject);
    virtual TRef<IPersistentObject> SaveFields(quint32 iFilter) const;
    // What Clear does; nothing in this class.
    virtual void DoClear();
    // Copies the persistent fields of the nearest class that both objects
    // are (iSource's class or one of its ancestors), each by its first
    // persistence attribute: values as they are, string lists and maps by
    // content, nested objects by AssignCopy (iCopy) or Assign. iSource is
    // read under its read lock, taken inside this object's update: Assign
    // and AssignCopy hand it a detached copy of the source (DetachedSource).
    virtual void AssignFields(const ISerializable* iSource, bool iCopy);
    // iSource, or a copy of it made under its lock alone when assigning
    // from it here would read it inside this object's lock (see Assign).
    TRef<const ISerializable> DetachedSource(const ISerializable* iSource, bool iCopy) const;
    // The persistent fields this object shares with iSource (this class's
    // AssignFields, so not a list's items), copied under iSource's lock into
    // a new object of their common class that nobody else knows; null when
    // iSource is read directly (see DetachedSource) or the common class
    // cannot be made from its description.
    TRef<const ISerializable> DetachedFieldsOf(const ISerializable* iSource, bool iCopy) const;

    // While a detached copy is filled or read on this thread: the objects
    // assigned then are new ones, or their sources are, so they read their
    // sources directly.
    class TDetachedSourceScope
    {
    public:
        explicit TDetachedSourceScope(bool iActive) : fActive(iActive) { tDepth += fActive ? 1 : 0; }
        ~TDetachedSourceScope() { tDepth -= fActive ? 1 : 0; }
        TDetachedSourceScope(const TDetachedSourceScope&) = delete;
        TDetachedSourceScope& operator=(const TDetachedSourceScope&) = delete;

        static bool Active() { return tDepth > 0; }

    private:
        static thread_local int tDepth;
        const bool fActive;
    };
    // After loading and Assign; nothing in this class.
    virtual void AfterLoad();
    // Puts the XML as plain text, the XML and the JSON under the class's
    // formats on the open clipboard.
    virtual void WriteClipboardFormats() const;
    // Loads from the class's XML format, else its JSON format; false when
    // the clipboard offers neither.
    virtual bool ReadClipboardFormats(IProgressIndicator* iProgressIndicator);
    // Nothing in this class.
    virtual void HandleTranslatedClassName(const QString& iClassName);

    // The class configuration's field list, for descendants' own loops.
    const TFieldInfoList& PersistentFields() const { return GetClassConfig().OrderedFields(); }

private:
    // The entry of a field key; raises EUnknownField.
    const TFieldInfo& FieldByName(const QString& iName) const;
    // No detached copy is needed: iSource is none, this object, shares its
    // lock, or a detached copy is being filled or read on this thread.
    bool ReadsSourceDirectly(const TSerializableObject* iSource) const;
    // Null when the class cannot be made from its description.
    TRef<ISerializable> NewDetachedObject(TClass iClass) const;

    const TSerializableObjectClassConfig* fSerializableClassConfig = nullptr;
};
