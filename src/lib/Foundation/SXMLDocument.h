#pragma once

// Reference-counted XML documents and nodes. Everything in the program that
// reads or writes XML goes through ISXMLDocument and ISXMLNode; the DOM
// underneath (libxml2) stays hidden in the .cpp.
//
// Wrappers are made on demand: every call that returns a node or a list makes
// a new wrapper, so wrapper identity means nothing. Each wrapper keeps its
// document alive, so a node may safely outlive the caller's document
// reference. Parsing never loads a DTD, never expands an external entity and
// never touches the network.
//
// Text set on nodes (element text, attribute values, instructions) loses the
// characters XML 1.0 cannot hold (controls other than tab, LF and CR, and
// U+FFFE/U+FFFF), so every saved document reads back.

#include "Foundation/Interface.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <memory>
#include <vector>

class QIODevice;
class TXMLTree;
struct _xmlNode;

class ISXMLDocument;
class ISXMLNodeList;
class IStrings;

class ISXMLNode : public virtual IInterface
{
    KV_INTERFACE_ID("{3F6C2A9E-7B41-4D1E-9C55-0E8A61B4D201}")
public:
    virtual TRef<ISXMLDocument> GetOwnerDocument() const = 0;
    // The qualified name ("#text", "#comment" ... for nodes without a name).
    virtual QString GetNodeName() const = 0;
    // An element whose only child is one text node.
    virtual bool IsTextElement() const = 0;
    // For an element the text of its single text or CDATA child; an element
    // without children gets an empty text child. Raises EXMLDocError for
    // element or mixed content. For other nodes, the node value.
    virtual QString GetNodeText() = 0;
    virtual void SetNodeText(const QString& iValue) = 0;
    virtual bool HasAttribute(const QString& iName) const = 0;
    // The empty string when the attribute is absent.
    virtual QString GetAttribute(const QString& iName) const = 0;
    virtual void SetAttribute(const QString& iName, const QString& iValue) = 0;
    // Clears the list and sets "name=value" per attribute in document order
    // through its name-value setter, which leaves out empty values.
    virtual void GetAttributes(IStrings* iResultList) const = 0;
    virtual TRef<ISXMLNodeList> GetChildNodes() const = 0;
    // Appends a new element named iName holding the text iValue (an empty
    // text child when iValue is empty) and returns it.
    virtual TRef<ISXMLNode> AddChild(const QString& iName, const QString& iValue) = 0;
    // Appends a node made by this interface as the last child; a node of
    // another document is copied into this one.
    virtual void AppendChild(ISXMLNode* iNode) = 0;
    // The text of SelectNode(iName), or iDefault when nothing matches.
    virtual QString GetChildNodeText(const QString& iName, const QString& iDefault) = 0;
    // XPath with this node as context and the document's selection namespaces.
    virtual bool TrySelectNode(const QString& iPath, TRef<ISXMLNode>& oNode) const = 0;
    virtual TRef<ISXMLNode> SelectNode(const QString& iPath) const = 0;
    virtual TRef<ISXMLNodeList> SelectNodes(const QString& iPath) const = 0;
    // The node's own markup; two spaces per level when iIndent.
    virtual QString GetXML(bool iIndent) const = 0;

protected:
    ~ISXMLNode() override = default;
};

// Whether iNode is an element (text, comments and the like are named "#...").
inline bool IsElementNode(const ISXMLNode& iNode)
{
    return !iNode.GetNodeName().startsWith(u'#');
}

class ISXMLNodeListEnumerator : public virtual IInterface
{
    KV_INTERFACE_ID("{3F6C2A9E-7B41-4D1E-9C55-0E8A61B4D202}")
public:
    virtual TRef<ISXMLNode> GetCurrent() const = 0;
    virtual bool MoveNext() = 0;

protected:
    ~ISXMLNodeListEnumerator() override = default;
};

class ISXMLNodeList : public virtual IInterface
{
    KV_INTERFACE_ID("{3F6C2A9E-7B41-4D1E-9C55-0E8A61B4D203}")
public:
    virtual int GetCount() const = 0;
    // Raises EListError for an index outside the list.
    virtual TRef<ISXMLNode> GetItem(int iIndex) const = 0;
    virtual TRef<ISXMLNodeListEnumerator> GetEnumerator() = 0;

protected:
    ~ISXMLNodeList() override = default;
};

class ISXMLDocument : public virtual IInterface
{
    KV_INTERFACE_ID("{3F6C2A9E-7B41-4D1E-9C55-0E8A61B4D204}")
public:
    // Empty when the document has no root element.
    virtual TRef<ISXMLNode> GetDocumentElement() = 0;
    // Makes the element the root, replacing an existing one.
    virtual void SetDocumentElement(ISXMLNode* iNode) = 0;
    // A new element without namespace, not attached yet.
    virtual TRef<ISXMLNode> CreateElement(const QString& iTagName) = 0;
    // Appends a processing instruction after the document's top-level nodes.
    virtual void AddProcessingInstructions(const QString& iName, const QString& iText) = 0;
    // Prefix declarations for XPath, as "xmlns:a='uri' xmlns:b='uri'".
    virtual void SetSelectionNamespaces(const QString& iValue) = 0;
    // The markup of the root element only (no prolog, no processing
    // instructions); empty without a root.
    virtual QString GetXML(bool iIndent) const = 0;
    virtual void SetXML(const QString& iValue) = 0;
    // The complete document as SaveToStream writes it.
    virtual QByteArray GetXMLUTF8(bool iIndent) const = 0;
    // Parses bytes, honouring their byte-order mark or encoding declaration.
    virtual void SetXMLUTF8(const QByteArray& iValue) = 0;
    virtual void LoadFromFile(const QString& iFilename) = 0;
    // Written atomically, UTF-8 without byte-order mark, always starting
    // with an XML declaration naming UTF-8.
    virtual void SaveToFile(const QString& iFilename, bool iIndent) const = 0;
    virtual void LoadFromStream(QIODevice& iStream) = 0;
    virtual void SaveToStream(QIODevice& iStream, bool iIndent) const = 0;

protected:
    ~ISXMLDocument() override = default;
};

// The prefixes and URIs that XPath expressions may use.
using TXMLNamespaceList = QList<QPair<QString, QString>>;

class TSXMLDocument : public TRefCounted, public ISXMLDocument
{
public:
    TSXMLDocument();

    TRef<ISXMLNode> GetDocumentElement() override;
    void SetDocumentElement(ISXMLNode* iNode) override;
    TRef<ISXMLNode> CreateElement(const QString& iTagName) override;
    void AddProcessingInstructions(const QString& iName, const QString& iText) override;
    void SetSelectionNamespaces(const QString& iValue) override;
    QString GetXML(bool iIndent) const override;
    void SetXML(const QString& iValue) override;
    QByteArray GetXMLUTF8(bool iIndent) const override;
    void SetXMLUTF8(const QByteArray& iValue) override;
    void LoadFromFile(const QString& iFilename) override;
    void SaveToFile(const QString& iFilename, bool iIndent) const override;
    void LoadFromStream(QIODevice& iStream) override;
    void SaveToStream(QIODevice& iStream, bool iIndent) const override;

    const TXMLNamespaceList& SelectionNamespaces() const { return fSelectionNamespaces; }

protected:
    ~TSXMLDocument() override;

private:
    TRef<ISXMLNode> Wrap(_xmlNode* iNode);

    // Replaced as a whole on every load; nodes of the previous content keep
    // the tree they belong to alive.
    std::shared_ptr<TXMLTree> fDocument;
    TXMLNamespaceList fSelectionNamespaces;
};

class TSXMLNode : public TRefCounted, public ISXMLNode
{
public:
    TSXMLNode(_xmlNode* iInternalNode, std::shared_ptr<TXMLTree> iTree, TRef<TSXMLDocument> iOwnerDocument);

    TRef<ISXMLDocument> GetOwnerDocument() const override;
    QString GetNodeName() const override;
    bool IsTextElement() const override;
    QString GetNodeText() override;
    void SetNodeText(const QString& iValue) override;
    bool HasAttribute(const QString& iName) const override;
    QString GetAttribute(const QString& iName) const override;
    void SetAttribute(const QString& iName, const QString& iValue) override;
    void GetAttributes(IStrings* iResultList) const override;
    TRef<ISXMLNodeList> GetChildNodes() const override;
    TRef<ISXMLNode> AddChild(const QString& iName, const QString& iValue) override;
    void AppendChild(ISXMLNode* iNode) override;
    QString GetChildNodeText(const QString& iName, const QString& iDefault) override;
    bool TrySelectNode(const QString& iPath, TRef<ISXMLNode>& oNode) const override;
    TRef<ISXMLNode> SelectNode(const QString& iPath) const override;
    TRef<ISXMLNodeList> SelectNodes(const QString& iPath) const override;
    QString GetXML(bool iIndent) const override;

    // The libxml2 node, for this unit's own use.
    _xmlNode* InternalNode() const { return fInternalNode; }
    TRef<ISXMLNode> Wrap(_xmlNode* iNode) const;

protected:
    ~TSXMLNode() override = default;

private:
    std::vector<_xmlNode*> Select(const QString& iPath) const;
    // The single text child of an element, made when the element is empty;
    // raises when the element holds anything else.
    _xmlNode* SingleTextChild();

    _xmlNode* fInternalNode;
    std::shared_ptr<TXMLTree> fTree;
    TRef<TSXMLDocument> fOwnerDocument;
};

class TSXMLNodeList : public TRefCounted, public ISXMLNodeList
{
public:
    TSXMLNodeList(std::vector<_xmlNode*> iInternalNodeList, std::shared_ptr<TXMLTree> iTree,
                  TRef<TSXMLDocument> iOwnerDocument);

    int GetCount() const override;
    TRef<ISXMLNode> GetItem(int iIndex) const override;
    TRef<ISXMLNodeListEnumerator> GetEnumerator() override;

protected:
    ~TSXMLNodeList() override = default;

private:
    std::vector<_xmlNode*> fInternalNodeList;
    std::shared_ptr<TXMLTree> fTree;
    TRef<TSXMLDocument> fOwnerDocument;
};

class TSXMLNodeListEnumerator : public TRefCounted, public ISXMLNodeListEnumerator
{
public:
    explicit TSXMLNodeListEnumerator(TRef<ISXMLNodeList> iList);

    TRef<ISXMLNode> GetCurrent() const override;
    bool MoveNext() override;

protected:
    ~TSXMLNodeListEnumerator() override = default;

private:
    TRef<ISXMLNodeList> fList;
    int fIndex = -1;
};

// The direct child elements of one element, looked up by qualified name.
// Loading looks up the element of every field of an object, most of them
// absent: this reads the children once, without a wrapper or a string per
// child, and makes a wrapper only for what is found. Valid while the
// element's children stay as they were; the element must outlive it.
class TSXMLChildElements
{
public:
    explicit TSXMLChildElements(ISXMLNode* iElement);
    ~TSXMLChildElements();
    TSXMLChildElements(const TSXMLChildElements&) = delete;
    TSXMLChildElements& operator=(const TSXMLChildElements&) = delete;

    ISXMLNode* Element() const { return fElement; }

    // The first child element named exactly iName, or empty.
    TRef<ISXMLNode> Find(QStringView iName);
    // The text of that element as GetNodeText gives it (empty for an empty
    // element, which is left as it is); false when there is no such element
    // or it holds anything but one text.
    bool TryFindText(QStringView iName, QString& oText);
    bool Contains(QStringView iName);
    // Every child element named exactly iName, in document order.
    QList<TRef<ISXMLNode>> FindAll(QStringView iName);
    // The child elements by position, in document order.
    int Count();
    bool IsNamed(int iIndex, QStringView iName);
    TRef<ISXMLNode> At(int iIndex);

private:
    struct TEntry
    {
        // Null for an element of another implementation than this unit's.
        _xmlNode* Node = nullptr;
        // The local name and the namespace prefix, UTF-8 in the tree.
        QByteArrayView Name;
        QByteArrayView Prefix;
        // Whether both are ASCII: then a name of another length is another name.
        bool Ascii = true;
        // The position among the foreign elements.
        int Foreign = -1;
    };
    void Index();
    TRef<ISXMLNode> WrapEntry(const TEntry& iEntry) const;
    bool EntryNamed(const TEntry& iEntry, QStringView iName) const;

    ISXMLNode* const fElement;
    bool fIndexed = false;
    // Objects have a few fields each: no allocation for them.
    QVarLengthArray<TEntry, 16> fEntries;
    QList<QPair<QString, TRef<ISXMLNode>>> fForeign;
};

TRef<ISXMLDocument> CreateXMLDoc();
TRef<ISXMLDocument> CreateXMLDocFromXML(const QString& iXML);
TRef<ISXMLDocument> CreateXMLDocFromFile(const QString& iFilename);
