/*
 * Keeps XML documents as libxml2 trees and hands them out through counted wrappers. A TXMLTree
 * owns the nodes and is shared by the document and by each node and list wrapper made from it, so
 * a raw node pointer stays valid as long as one of them lives. Loading parses into a new tree and
 * swaps it in only on success; wrappers made earlier go on with the old one. New text enters a
 * tree through TXmlContent, XPath queries run through EvaluateXPath with the document's selection
 * namespaces, and files and streams are written as UTF-8.
 */
#include "Foundation/SXMLDocument.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"

#include <QIODevice>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

// The formatting settings and the out-of-context error handlers of libxml2
// are per thread only in a thread-enabled build; the code below relies on it.
#ifndef LIBXML_THREAD_ENABLED
#error "libxml2 must be built with thread support"
#endif

// One parsed libxml2 document. Nodes that are not attached to the document
// (new elements, a replaced root) are not freed by xmlFreeDoc, so the tree
// remembers them and frees those still detached at the end.
class TXMLTree
{
public:
    // Takes ownership: from here on the destructor frees iDocument, which is why copying is
    // deleted.
    explicit TXMLTree(xmlDocPtr iDocument) : fDocument(iDocument) {}
    ~TXMLTree();
    TXMLTree(const TXMLTree&) = delete;
    TXMLTree& operator=(const TXMLTree&) = delete;

    xmlDocPtr Document() const { return fDocument; }
    // A node may be remembered twice or be linked into the tree later. Nothing is taken out of the
    // set; the destructor tells by the parent whether a node is still loose.
    void KeepDetached(xmlNodePtr iNode) { fDetachedNodes.insert(iNode); }

private:
    xmlDocPtr fDocument;
    std::unordered_set<xmlNodePtr> fDetachedNodes;
};

TXMLTree::~TXMLTree()
{
    // Collect first: freeing a detached subtree frees remembered nodes inside it.
    std::vector<xmlNodePtr> detachedRoots;
    for (xmlNodePtr node : fDetachedNodes) {
        // With B appended to A, both made by CreateElement, only A has no parent; freeing A frees
        // B with it.
        if (node->parent == nullptr)
            detachedRoots.push_back(node);
    }
    for (xmlNodePtr node : detachedRoots)
        xmlFreeNode(node);
    // Comes last because xmlFreeNode still looks at the document a node belongs to.
    xmlFreeDoc(fDocument);
}

namespace {

// The UTF-8 form of a text, alive for the length of a libxml2 call.
class TUtf8
{
public:
    // A temporary lives to the end of the full expression, so TUtf8(text) can stand as a call
    // argument, but its pointer must not be kept after the call.
    explicit TUtf8(const QString& iText) : fBytes(iText.toUtf8()) {}
    operator const xmlChar*() const { return reinterpret_cast<const xmlChar*>(fBytes.constData()); }

private:
    QByteArray fBytes;
};

// XML 1.0 has no way to write these, not even as character references:
// controls other than tab and line breaks, and U+FFFE and U+FFFF.
bool IsForbiddenInXml(char16_t iChar)
{
    // A vertical tab (0x0B) is refused, for example, while a tab (0x09) passes.
    return (iChar < 0x20 && iChar != u'\t' && iChar != u'\n' && iChar != u'\r') || iChar == 0xFFFE
           || iChar == 0xFFFF;
}

// Text as the tree keeps it: without the characters that would make the
// saved document unreadable (they arrive from tags, CUE sheets, JSON and
// scripts). The text beside them is kept.
QString XmlSafe(const QString& iText)
{
    const auto forbidden = [](QChar iChar) { return IsForbiddenInXml(iChar.unicode()); };
    // Ordinary text has nothing to remove and is returned without copying its characters.
    if (std::none_of(iText.cbegin(), iText.cend(), forbidden))
        return iText;
    QString text = iText;
    // The characters are dropped, not replaced: "a", 0x0B, "b" becomes "ab".
    text.removeIf(forbidden);
    return text;
}

// Element text, attribute values and instructions go in through this.
class TXmlContent : public TUtf8
{
public:
    explicit TXmlContent(const QString& iText) : TUtf8(XmlSafe(iText)) {}
};

// A null pointer gives an empty string, so callers can pass a node's content without a check.
QString FromXmlText(const xmlChar* iText)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(iText));
}

// For strings that libxml2 allocates for its caller, as xmlNodeGetContent does. A pointer into the
// tree, such as a node's content, has to go through FromXmlText instead, or it would be freed a
// second time with the tree.
QString TakeXmlText(xmlChar* iText)
{
    const QString result = FromXmlText(iText);
    xmlFree(iText);
    return result;
}

// Returns its argument, so an allocating libxml2 call can be wrapped where it stands; the null it
// gives when memory runs out becomes an exception.
template <class T>
T* CheckCreated(T* iObject)
{
    if (iObject == nullptr)
        throw EXMLDocError(QStringLiteral("The XML engine is out of memory"));
    return iObject;
}

// These deleters let unique_ptr free the libxml2 objects on every way out of a function,
// exceptions included.
struct TFreeDocument
{
    void operator()(xmlDocPtr iDocument) const { xmlFreeDoc(iDocument); }
};
struct TFreeParserContext
{
    void operator()(xmlParserCtxtPtr iContext) const { xmlFreeParserCtxt(iContext); }
};
struct TFreeXPathContext
{
    void operator()(xmlXPathContextPtr iContext) const { xmlXPathFreeContext(iContext); }
};
struct TFreeXPathObject
{
    void operator()(xmlXPathObjectPtr iObject) const { xmlXPathFreeObject(iObject); }
};

using TDocumentPtr = std::unique_ptr<xmlDoc, TFreeDocument>;

// Parsing

struct TParseFailure
{
    bool Failed = false;
    QString Reason;
    int Line = 0;
    int Column = 0;
};

// Called with the parser context as user data; keeps the first error.
void CollectParseError(void* iParser, xmlErrorPtr iError)
{
    // ParseDocument has stored the address of its TParseFailure in _private.
    auto* failure = static_cast<TParseFailure*>(static_cast<xmlParserCtxtPtr>(iParser)->_private);
    // Later errors are often only consequences of the first, and a warning must not fail a
    // document that parses.
    if (failure->Failed || iError->level < XML_ERR_ERROR)
        return;
    failure->Failed = true;
    failure->Reason = iError->message ? QString::fromUtf8(iError->message).trimmed() : QStringLiteral("Unknown error");
    failure->Line = iError->line;
    // For parser errors libxml2 puts the column into int2.
    failure->Column = iError->int2;
}

// No DTD loading, no entity substitution and no network: external entities
// stay unexpanded references. Entities a document declares itself are
// still expanded inside attribute values, as XML requires, under the
// parser's own limit on how far expansions may grow; loaders of request
// documents refuse a document type declaration before parsing. Blank text between elements is dropped, so
// child lists hold what the markup means and indentation can be redone.
// No dictionary, so nodes can move between documents.
constexpr int cParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOBLANKS;

// iForcedEncoding overrides the byte-order mark and the declaration (for
// text that is already decoded); iSource names the file in errors.
TDocumentPtr ParseDocument(const QByteArray& iBytes, const char* iForcedEncoding, const QString& iSource)
{
    // The parser takes its length as an int, so the size is checked before the cast below could
    // cut it.
    if (iBytes.size() > std::numeric_limits<int>::max())
        throw EXMLDocError(QStringLiteral("The XML text is too large"));
    xmlInitParser();
    std::unique_ptr<xmlParserCtxt, TFreeParserContext> parser(CheckCreated(xmlNewParserCtxt()));
    TParseFailure failure;
    parser->_private = &failure;
    parser->sax->serror = CollectParseError;
    const int options = cParseOptions | (iForcedEncoding ? XML_PARSE_IGNORE_ENC : 0);
    TDocumentPtr document(xmlCtxtReadMemory(parser.get(), iBytes.constData(), static_cast<int>(iBytes.size()),
                                            nullptr, iForcedEncoding, options));
    // wellFormed alone is not enough: an undeclared namespace prefix, for example, is reported as
    // an error while wellFormed stays set.
    if (document && parser->wellFormed && !failure.Failed)
        return document;
    if (!failure.Failed)
        failure.Reason = QStringLiteral("The text is not well-formed XML");
    // One arg call fills in all three, so a percent sign in the parser's text is not taken for a
    // placeholder.
    const QString position = QStringLiteral("%1 (line %2, column %3)")
                                 .arg(failure.Reason, QString::number(failure.Line), QString::number(failure.Column));
    if (iSource.isEmpty())
        throw EXMLDocError(QStringLiteral("Cannot parse XML: %1").arg(position));
    throw EXMLDocError(QStringLiteral("Cannot parse XML file \"%1\": %2").arg(iSource, position));
}

// Serialising

// Two spaces per level. Set for the call (per thread, see above) so that
// nobody else's settings change our output.
class TIndentSettings
{
public:
    // The initialiser list saves the old values before the body overwrites them.
    TIndentSettings() : fIndentTreeOutput(xmlIndentTreeOutput), fTreeIndentString(xmlTreeIndentString)
    {
        xmlIndentTreeOutput = 1;
        xmlTreeIndentString = "  ";
    }
    ~TIndentSettings()
    {
        xmlIndentTreeOutput = fIndentTreeOutput;
        xmlTreeIndentString = fTreeIndentString;
    }
    TIndentSettings(const TIndentSettings&) = delete;
    TIndentSettings& operator=(const TIndentSettings&) = delete;

private:
    int fIndentTreeOutput;
    const char* fTreeIndentString;
};

// Write callback of the save context. Returning the full length reports that all bytes were taken;
// a negative value would report an error.
int AppendBytes(void* iTarget, const char* iBuffer, int iLength)
{
    static_cast<QByteArray*>(iTarget)->append(iBuffer, iLength);
    return iLength;
}

// UTF-8 markup without declaration; iWrite runs the libxml2 save call.
template <class TWrite>
QByteArray Serialize(bool iIndent, TWrite iWrite)
{
    // Declared first, so the settings hold from the creation of the save context until it is
    // closed.
    const TIndentSettings settings;
    QByteArray result;
    // SerializeDocument writes the declaration itself. Without XML_SAVE_NO_XHTML a document with
    // an XHTML document type would be written by different rules.
    const int options = XML_SAVE_NO_DECL | XML_SAVE_NO_XHTML | (iIndent ? XML_SAVE_FORMAT : 0);
    xmlSaveCtxtPtr context = CheckCreated(xmlSaveToIO(AppendBytes, nullptr, &result, "UTF-8", options));
    const long written = iWrite(context);
    // xmlSaveClose stands first in the condition because it has to run even after a failed write:
    // it flushes the remaining output into result and frees the context.
    if (xmlSaveClose(context) < 0 || written < 0)
        throw EXMLDocError(QStringLiteral("Cannot serialise the XML document"));
    return result;
}

QByteArray SerializeDocument(xmlDocPtr iDocument, bool iIndent)
{
    QByteArray result("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    result += Serialize(iIndent, [iDocument](xmlSaveCtxtPtr iContext) { return xmlSaveDoc(iContext, iDocument); });
    return result;
}

QString SerializeNode(xmlNodePtr iNode, bool iIndent)
{
    return QString::fromUtf8(
        Serialize(iIndent, [iNode](xmlSaveCtxtPtr iContext) { return xmlSaveTree(iContext, iNode); }));
}

// XPath

// XPath errors carry their text only through the out-of-context handler;
// it is set for the evaluation and restored afterwards. The generic handler
// is silenced so that unknown functions are not printed to stderr.
class TXPathErrorCapture
{
public:
    // Both handlers are saved together with their contexts before they are replaced, so the
    // destructor can put the earlier pair back, even when captures are nested.
    TXPathErrorCapture()
        : fStructured(xmlStructuredError)
        , fStructuredContext(xmlStructuredErrorContext)
        , fGeneric(xmlGenericError)
        , fGenericContext(xmlGenericErrorContext)
    {
        xmlSetStructuredErrorFunc(this, Collect);
        xmlSetGenericErrorFunc(nullptr, Ignore);
    }
    ~TXPathErrorCapture()
    {
        xmlSetStructuredErrorFunc(fStructuredContext, fStructured);
        xmlSetGenericErrorFunc(fGenericContext, fGeneric);
    }
    TXPathErrorCapture(const TXPathErrorCapture&) = delete;
    TXPathErrorCapture& operator=(const TXPathErrorCapture&) = delete;

    QString Reason() const { return fReason.isEmpty() ? QStringLiteral("Invalid expression") : fReason; }

private:
    // libxml2 takes a plain function, so this is static and gets its object through the context
    // pointer. The first message is kept, as the one nearest to the cause.
    static void Collect(void* iCapture, xmlErrorPtr iError)
    {
        auto* capture = static_cast<TXPathErrorCapture*>(iCapture);
        if (capture->fReason.isEmpty() && iError->message)
            capture->fReason = QString::fromUtf8(iError->message).trimmed();
    }
    static void Ignore(void*, const char*, ...) {}

    xmlStructuredErrorFunc fStructured;
    void* fStructuredContext;
    xmlGenericErrorFunc fGeneric;
    void* fGenericContext;
    QString fReason;
};

// Relative paths start at iContextNode. The returned pointers belong to the tree, so they stay
// valid after the XPath objects are freed. No match gives an empty vector; an invalid path raises.
std::vector<xmlNodePtr> EvaluateXPath(xmlNodePtr iContextNode, const QString& iPath,
                                      const TXMLNamespaceList& iNamespaces)
{
    // Has to be in place before the evaluation and live until Reason has been read.
    const TXPathErrorCapture errors;
    std::unique_ptr<xmlXPathContext, TFreeXPathContext> context(CheckCreated(xmlXPathNewContext(iContextNode->doc)));
    context->node = iContextNode;
    // libxml2 copies the prefix and the URI, so temporaries are enough here.
    for (const auto& [prefix, uri] : iNamespaces)
        xmlXPathRegisterNs(context.get(), TUtf8(prefix), TUtf8(uri));
    std::unique_ptr<xmlXPathObject, TFreeXPathObject> result(xmlXPathEval(TUtf8(iPath), context.get()));
    if (!result)
        throw EXMLDocError(QStringLiteral("Invalid XPath expression \"%1\": %2").arg(iPath, errors.Reason()));
    // An expression such as count(//a) is valid but gives a number.
    if (result->type != XPATH_NODESET)
        throw EXMLDocError(QStringLiteral("XPath expression \"%1\" does not select nodes").arg(iPath));
    std::vector<xmlNodePtr> nodes;
    // The set itself can be null when nothing was selected.
    if (const xmlNodeSetPtr set = result->nodesetval) {
        nodes.reserve(set->nodeNr);
        for (int i = 0; i < set->nodeNr; ++i) {
            // Namespace nodes are copies owned by the result, not DOM nodes.
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL)
                nodes.push_back(set->nodeTab[i]);
        }
    }
    return nodes;
}

// Reads declarations in the form they have in a start tag: xmlns:a='urn:x' xmlns:b="urn:y" gives
// the pairs (a, urn:x) and (b, urn:y).
TXMLNamespaceList ParseSelectionNamespaces(const QString& iValue)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"re(\s*xmlns(?::([^\s=]+))?\s*=\s*(?:'([^']*)'|"([^"]*)")\s*)re"));
    TXMLNamespaceList result;
    qsizetype position = 0;
    while (position < iValue.size()) {
        // The match must begin exactly at position, so stray text between two declarations is an
        // error instead of being skipped.
        const QRegularExpressionMatch match = declaration.match(
            iValue, position, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch()) {
            // A value of blanks alone is accepted and gives no namespaces.
            if (iValue.mid(position).trimmed().isEmpty())
                break;
            throw EXMLDocError(QStringLiteral("Invalid selection namespaces \"%1\"").arg(iValue));
        }
        // A default namespace has no use in XPath 1.0; only prefixes count.
        if (!match.captured(1).isEmpty())
            result.append({match.captured(1), match.captured(2) + match.captured(3)});
        position = match.capturedEnd();
    }
    return result;
}

// Tree helpers

void CheckQualifiedName(const QString& iName)
{
    // xmlValidateQName returns 0 for a valid name; its second argument of 0 allows no blanks
    // around it.
    if (iName.isEmpty() || xmlValidateQName(TUtf8(iName), 0) != 0)
        throw EXMLDocError(QStringLiteral("Invalid XML name \"%1\"").arg(iName));
}

// The name is stored whole, prefix included, and the element gets no namespace object.
// HasQualifiedName relies on this when it compares a node without a prefix.
xmlNodePtr NewElement(xmlDocPtr iDocument, const QString& iName)
{
    CheckQualifiedName(iName);
    return CheckCreated(xmlNewDocNode(iDocument, nullptr, TUtf8(iName), nullptr));
}

// Links an unlinked node of the same document as the last child. Unlike
// xmlAddChild it never merges text nodes (which would free a node that a
// wrapper still refers to).
void LinkAsLastChild(xmlNodePtr iParent, xmlNodePtr iChild)
{
    iChild->parent = iParent;
    iChild->next = nullptr;
    iChild->prev = iParent->last;
    // In an empty parent last is null, and the child becomes both the first and the last one.
    if (iParent->last)
        iParent->last->next = iChild;
    else
        iParent->children = iChild;
    iParent->last = iChild;
}

// The name as it stands in the markup, such as "dc:title". A default namespace has no prefix and
// leaves the name bare.
QString QualifiedName(const xmlChar* iName, const xmlNs* iNamespace)
{
    const QString name = FromXmlText(iName);
    if (iNamespace && iNamespace->prefix)
        return FromXmlText(iNamespace->prefix) + QLatin1Char(':') + name;
    return name;
}

// Whether the UTF-8 text iText is iName, without converting either.
bool IsUtf8Text(QByteArrayView iText, QStringView iName)
{
    // UTF-8 never takes fewer bytes than UTF-16 takes code units, and takes
    // as many only for ASCII: of equal lengths, a text with a byte beyond
    // ASCII decodes to fewer units than the name has.
    if (iText.size() < iName.size())
        return false;
    // A longer text can still be equal and has to be decoded: "ü" is two bytes but one UTF-16
    // unit.
    if (iText.size() > iName.size())
        return QAnyStringView::equal(QUtf8StringView(iText), iName);
    // Equal lengths: "é" (two bytes) against "ab" (two units) fails at its first byte, which is
    // not ASCII.
    for (qsizetype index = 0; index < iText.size(); ++index) {
        const auto byte = static_cast<uchar>(iText[index]);
        if (byte >= 0x80 || byte != iName[index].unicode())
            return false;
    }
    return true;
}

QByteArrayView Utf8View(const xmlChar* iText)
{
    // Copies nothing, so the view is valid only as long as the string it points to.
    return QByteArrayView(reinterpret_cast<const char*>(iText));
}

// The namespace prefix of a node, UTF-8; empty without one.
QByteArrayView PrefixOf(const xmlNs* iNamespace)
{
    return iNamespace && iNamespace->prefix ? Utf8View(iNamespace->prefix) : QByteArrayView();
}

// Whether a node with the local name iName and the prefix iPrefix (both
// UTF-8; empty: none) has the qualified name iQualifiedName ("prefix:name"
// or "name").
bool HasQualifiedName(QByteArrayView iName, QByteArrayView iPrefix, QStringView iQualifiedName)
{
    // A node without a namespace prefix can still have a colon in its name, so the whole names are
    // compared.
    if (iPrefix.isEmpty())
        return IsUtf8Text(iName, iQualifiedName);
    // For "dc:title" the prefix is compared with "dc" and the name with "title". A name without a
    // colon cannot match a prefixed node.
    const qsizetype colon = iQualifiedName.indexOf(u':');
    return colon >= 0 && IsUtf8Text(iPrefix, iQualifiedName.left(colon))
           && IsUtf8Text(iName, iQualifiedName.mid(colon + 1));
}

// Compares the prefix as written, not the namespace URI behind it. The type is checked first
// because only elements have a list of attributes to read.
xmlAttrPtr FindAttribute(xmlNodePtr iElement, QStringView iName)
{
    if (iElement->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr attribute = iElement->properties; attribute; attribute = attribute->next) {
        if (HasQualifiedName(Utf8View(attribute->name), PrefixOf(attribute->ns), iName))
            return attribute;
    }
    return nullptr;
}

bool IsTextOrCData(const xmlNode* iNode)
{
    return iNode->type == XML_TEXT_NODE || iNode->type == XML_CDATA_SECTION_NODE;
}

// Attributes hang in a list of their own and a document is the top of its tree, so neither may be
// linked among an element's children.
bool CanBeChild(const xmlNode* iNode)
{
    switch (iNode->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
        return true;
    default:
        return false;
    }
}

// Only our own wrappers carry a libxml2 node.
xmlNodePtr InternalNodeOf(ISXMLNode* iNode)
{
    const TRef<TSXMLNode> node = Query<TSXMLNode>(iNode);
    if (!node)
        throw EIntfCastError(QStringLiteral("Invalid class typecast"));
    return node->InternalNode();
}

} // namespace

// TSXMLDocument

TSXMLDocument::TSXMLDocument()
{
    xmlInitParser();
    // This guard frees the document if make_shared throws. It lets go only afterwards, when the
    // tree has become the owner; the loading methods below keep the same order.
    TDocumentPtr document(CheckCreated(xmlNewDoc(BAD_CAST "1.0")));
    fDocument = std::make_shared<TXMLTree>(document.get());
    document.release();
}

TSXMLDocument::~TSXMLDocument() = default;

// Makes a new wrapper on each call, so two wrappers of one node are different objects and
// comparing their pointers does not tell whether the node is the same.
TRef<ISXMLNode> TSXMLDocument::Wrap(xmlNodePtr iNode)
{
    return MakeRef<TSXMLNode>(iNode, fDocument, TRef<TSXMLDocument>(this));
}

// Null as long as the document has no root element.
TRef<ISXMLNode> TSXMLDocument::GetDocumentElement()
{
    xmlNodePtr root = xmlDocGetRootElement(fDocument->Document());
    return root ? Wrap(root) : TRef<ISXMLNode>();
}

// A node of this document is moved. One from another document, or from a tree that this document
// has since replaced, is copied, and iNode goes on referring to the original.
void TSXMLDocument::SetDocumentElement(ISXMLNode* iNode)
{
    xmlNodePtr element = InternalNodeOf(iNode);
    if (element->type != XML_ELEMENT_NODE)
        throw EXMLDocError(QStringLiteral("Only an element can be the document element"));
    xmlDocPtr document = fDocument->Document();
    if (element->doc != document)
        element = CheckCreated(xmlDocCopyNode(element, document, 1));
    if (element == xmlDocGetRootElement(document))
        return;
    // The old root leaves the tree, but wrappers may still point to it, so it is kept until the
    // tree is destroyed.
    if (xmlNodePtr previous = xmlDocSetRootElement(document, element))
        fDocument->KeepDetached(previous);
    // The element may use namespaces declared on its former ancestors; this gives it declarations
    // that are valid in its new place.
    xmlReconciliateNs(document, element);
}

// The element belongs to the document but hangs nowhere until AppendChild or SetDocumentElement
// links it. If that never happens, the tree frees it.
TRef<ISXMLNode> TSXMLDocument::CreateElement(const QString& iTagName)
{
    xmlNodePtr element = NewElement(fDocument->Document(), iTagName);
    fDocument->KeepDetached(element);
    return Wrap(element);
}

void TSXMLDocument::AddProcessingInstructions(const QString& iName, const QString& iText)
{
    // Saving always writes the XML declaration; a second one after the root
    // would make the output unreadable.
    if (iName.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return;
    // The target of an instruction may not contain a colon, hence the NCName check instead of
    // CheckQualifiedName.
    if (xmlValidateNCName(TUtf8(iName), 0) != 0)
        throw EXMLDocError(QStringLiteral("Invalid XML name \"%1\"").arg(iName));
    xmlDocPtr document = fDocument->Document();
    xmlNodePtr instruction = CheckCreated(xmlNewDocPI(document, TUtf8(iName), TXmlContent(iText)));
    // xmlDoc begins with the same linking fields as xmlNode, which makes the cast work. An
    // instruction added before the root is set precedes it in the output; one added later follows
    // it.
    LinkAsLastChild(reinterpret_cast<xmlNodePtr>(document), instruction);
}

void TSXMLDocument::SetSelectionNamespaces(const QString& iValue)
{
    // Assigned only once the parsing has succeeded; an invalid value raises and leaves the earlier
    // namespaces in force.
    fSelectionNamespaces = ParseSelectionNamespaces(iValue);
}

// Gives the root element alone, without declaration and without comments or instructions beside
// the root, which GetXMLUTF8 includes. Without a root the result is empty.
QString TSXMLDocument::GetXML(bool iIndent) const
{
    xmlNodePtr root = xmlDocGetRootElement(fDocument->Document());
    return root ? SerializeNode(root, iIndent) : QString();
}

void TSXMLDocument::SetXML(const QString& iValue)
{
    // The text is decoded already: whatever its declaration says, it is UTF-8 now.
    TDocumentPtr document = ParseDocument(iValue.toUtf8(), "UTF-8", {});
    // Reached only after a successful parse, so a bad text leaves the present document as it was.
    fDocument = std::make_shared<TXMLTree>(document.get());
    document.release();
}

QByteArray TSXMLDocument::GetXMLUTF8(bool iIndent) const
{
    return SerializeDocument(fDocument->Document(), iIndent);
}

// Unlike in SetXML the bytes are still encoded, so the parser goes by their byte-order mark and
// declaration.
void TSXMLDocument::SetXMLUTF8(const QByteArray& iValue)
{
    TDocumentPtr document = ParseDocument(iValue, nullptr, {});
    fDocument = std::make_shared<TXMLTree>(document.get());
    document.release();
}

void TSXMLDocument::LoadFromFile(const QString& iFilename)
{
    TDocumentPtr document = ParseDocument(ReadFileBytes(iFilename), nullptr, iFilename);
    fDocument = std::make_shared<TXMLTree>(document.get());
    document.release();
}

void TSXMLDocument::SaveToFile(const QString& iFilename, bool iIndent) const
{
    WriteFileBytes(iFilename, GetXMLUTF8(iIndent));
}

void TSXMLDocument::LoadFromStream(QIODevice& iStream)
{
    if (!iStream.isReadable())
        throw EInOutError(QStringLiteral("Cannot read XML: the stream is not open for reading"));
    // Reads from the current position of the stream to its end.
    SetXMLUTF8(iStream.readAll());
}

void TSXMLDocument::SaveToStream(QIODevice& iStream, bool iIndent) const
{
    const QByteArray bytes = GetXMLUTF8(iIndent);
    // A partial write counts as a failure as well, because the document would be cut off.
    if (iStream.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write XML to the stream. %1").arg(iStream.errorString()));
}

// TSXMLNode

TSXMLNode::TSXMLNode(xmlNodePtr iInternalNode, std::shared_ptr<TXMLTree> iTree, TRef<TSXMLDocument> iOwnerDocument)
    : fInternalNode(iInternalNode)
    , fTree(std::move(iTree))
    , fOwnerDocument(std::move(iOwnerDocument))
{
}

// Passes on this node's own tree. The owner document may have loaded another one since, and the
// node would not be kept alive by that.
TRef<ISXMLNode> TSXMLNode::Wrap(xmlNodePtr iNode) const
{
    return MakeRef<TSXMLNode>(iNode, fTree, fOwnerDocument);
}

TRef<ISXMLDocument> TSXMLNode::GetOwnerDocument() const
{
    return fOwnerDocument;
}

QString TSXMLNode::GetNodeName() const
{
    switch (fInternalNode->type) {
    case XML_ELEMENT_NODE:
        return QualifiedName(fInternalNode->name, fInternalNode->ns);
    case XML_ATTRIBUTE_NODE: {
        // libxml2 describes an attribute by a struct of its own, so its fields are read through
        // that type.
        const auto* attribute = reinterpret_cast<const xmlAttr*>(fInternalNode);
        return QualifiedName(attribute->name, attribute->ns);
    }
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE:
        return QStringLiteral("#document");
    default:
        // For a processing instruction this is its target, for an entity reference the name of the
        // entity.
        return FromXmlText(fInternalNode->name);
    }
}

// True for exactly one child that is plain text. An empty element and one holding a CDATA section
// give false, although GetNodeText can read both.
bool TSXMLNode::IsTextElement() const
{
    const xmlNode* child = fInternalNode->children;
    return fInternalNode->type == XML_ELEMENT_NODE && child && !child->next && child->type == XML_TEXT_NODE;
}

// Finds the one node that holds an element's text. An empty element gets an empty text node first,
// so even reading its text changes the tree; the next call finds that node. Any other content,
// such as x<b/>, raises.
xmlNodePtr TSXMLNode::SingleTextChild()
{
    xmlNodePtr child = fInternalNode->children;
    if (!child) {
        child = CheckCreated(xmlNewDocText(fInternalNode->doc, BAD_CAST ""));
        LinkAsLastChild(fInternalNode, child);
        return child;
    }
    if (!child->next && IsTextOrCData(child))
        return child;
    throw EXMLDocError(QStringLiteral("Element \"%1\" does not contain a single text node").arg(GetNodeName()));
}

QString TSXMLNode::GetNodeText()
{
    switch (fInternalNode->type) {
    case XML_ELEMENT_NODE:
        return FromXmlText(SingleTextChild()->content);
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return FromXmlText(fInternalNode->content);
    case XML_ATTRIBUTE_NODE:
        // The value of an attribute can consist of several text and entity nodes;
        // xmlNodeGetContent joins them into a new string, which has to be freed.
        return TakeXmlText(xmlNodeGetContent(fInternalNode));
    default:
        return {};
    }
}

void TSXMLNode::SetNodeText(const QString& iValue)
{
    switch (fInternalNode->type) {
    case XML_ELEMENT_NODE:
        // Set on the text node, where the value is taken literally: "a&b" is stored as it is and
        // escaped on saving. Set on the element itself, it would be parsed for entity references.
        xmlNodeSetContent(SingleTextChild(), TXmlContent(iValue));
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContent(fInternalNode, TXmlContent(iValue));
        break;
    case XML_ATTRIBUTE_NODE: {
        // Through the element: xmlNodeSetContent would parse entity references.
        auto* attribute = reinterpret_cast<xmlAttrPtr>(fInternalNode);
        // xmlSetNsProp finds the attribute by name and namespace and changes its value in place,
        // so this wrapper stays valid. An attribute without an element is left unchanged.
        if (attribute->parent)
            xmlSetNsProp(attribute->parent, attribute->ns, attribute->name, TXmlContent(iValue));
        break;
    }
    default:
        break;
    }
}

bool TSXMLNode::HasAttribute(const QString& iName) const
{
    return FindAttribute(fInternalNode, iName) != nullptr;
}

// A missing attribute and one with an empty value both give the empty string; HasAttribute tells
// them apart.
QString TSXMLNode::GetAttribute(const QString& iName) const
{
    xmlAttrPtr attribute = FindAttribute(fInternalNode, iName);
    return attribute ? TakeXmlText(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute))) : QString();
}

void TSXMLNode::SetAttribute(const QString& iName, const QString& iValue)
{
    if (fInternalNode->type != XML_ELEMENT_NODE)
        throw EXMLDocError(QStringLiteral("Node \"%1\" cannot have attributes").arg(GetNodeName()));
    // An existing attribute is set through its own namespace and name, so that "xlink:href"
    // changes the one found and does not add a second.
    if (xmlAttrPtr attribute = FindAttribute(fInternalNode, iName)) {
        xmlSetNsProp(fInternalNode, attribute->ns, attribute->name, TXmlContent(iValue));
        return;
    }
    CheckQualifiedName(iName);
    // xmlSetProp looks up a prefix among the namespaces in scope at this element; if it is not
    // declared there, the name is kept whole.
    CheckCreated(xmlSetProp(fInternalNode, TUtf8(iName), TXmlContent(iValue)));
}

void TSXMLNode::GetAttributes(IStrings* iResultList) const
{
    // Cleared before the type check, so a node without attributes leaves no earlier entries in the
    // list.
    iResultList->Clear();
    if (fInternalNode->type != XML_ELEMENT_NODE)
        return;
    for (xmlAttrPtr attribute = fInternalNode->properties; attribute; attribute = attribute->next) {
        const QString value = TakeXmlText(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute)));
        iResultList->SetValue(QualifiedName(attribute->name, attribute->ns), value);
    }
}

// The list is a snapshot: children added or moved afterwards do not change it.
TRef<ISXMLNodeList> TSXMLNode::GetChildNodes() const
{
    std::vector<xmlNodePtr> children;
    // Children of attributes and entity references are not offered: libxml2
    // replaces or shares them behind the wrappers' backs.
    if (fInternalNode->type == XML_ELEMENT_NODE || fInternalNode->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr child = fInternalNode->children; child; child = child->next)
            children.push_back(child);
    }
    return MakeRef<TSXMLNodeList>(std::move(children), fTree, fOwnerDocument);
}

// The element gets its text node even when iValue is empty, so a later GetNodeText finds one and
// adds nothing.
TRef<ISXMLNode> TSXMLNode::AddChild(const QString& iName, const QString& iValue)
{
    if (fInternalNode->type != XML_ELEMENT_NODE)
        throw EXMLDocError(QStringLiteral("Cannot add a child to node \"%1\"").arg(GetNodeName()));
    xmlNodePtr element = NewElement(fInternalNode->doc, iName);
    LinkAsLastChild(element, CheckCreated(xmlNewDocText(fInternalNode->doc, TXmlContent(iValue))));
    LinkAsLastChild(fInternalNode, element);
    return Wrap(element);
}

// Within one document the node is moved from its old place. A node of another document is copied,
// and later changes through iNode do not reach the copy.
void TSXMLNode::AppendChild(ISXMLNode* iNode)
{
    xmlNodePtr child = InternalNodeOf(iNode);
    if (fInternalNode->type != XML_ELEMENT_NODE)
        throw EXMLDocError(QStringLiteral("Cannot add a child to node \"%1\"").arg(GetNodeName()));
    if (!CanBeChild(child))
        throw EXMLDocError(QStringLiteral("Node \"%1\" cannot be appended as a child").arg(iNode->GetNodeName()));
    if (child->doc != fInternalNode->doc) {
        // Moving would leave the other document's wrappers without a tree.
        child = CheckCreated(xmlDocCopyNode(child, fInternalNode->doc, 1));
    } else {
        // The walk starts at this node itself and ends above the document. Linking an ancestor
        // below its own descendant would close a loop in the tree.
        for (const xmlNode* ancestor = fInternalNode; ancestor; ancestor = ancestor->parent) {
            if (ancestor == child)
                throw EXMLDocError(QStringLiteral("Cannot append node \"%1\" to itself or to one of its descendants")
                                       .arg(iNode->GetNodeName()));
        }
        xmlUnlinkNode(child);
    }
    // Text nodes are not merged here, so an element that receives a second one has two children,
    // and GetNodeText raises for it.
    LinkAsLastChild(fInternalNode, child);
    // Only elements carry namespaces that may be declared on ancestors they have just left.
    if (child->type == XML_ELEMENT_NODE)
        xmlReconciliateNs(fInternalNode->doc, child);
}

// iName is a full XPath expression. The default stands in only for a missing node: an empty
// element gives an empty text, and one without a single text node raises.
QString TSXMLNode::GetChildNodeText(const QString& iName, const QString& iDefault)
{
    TRef<ISXMLNode> node;
    return TrySelectNode(iName, node) ? node->GetNodeText() : iDefault;
}

std::vector<xmlNodePtr> TSXMLNode::Select(const QString& iPath) const
{
    // The namespaces are read from the owner document at each call, so a change there applies to
    // nodes already handed out.
    return EvaluateXPath(fInternalNode, iPath, fOwnerDocument->SelectionNamespaces());
}

// oNode is set in either case, to null when nothing matches. False means only that; an invalid
// path raises.
bool TSXMLNode::TrySelectNode(const QString& iPath, TRef<ISXMLNode>& oNode) const
{
    const std::vector<xmlNodePtr> nodes = Select(iPath);
    oNode = nodes.empty() ? TRef<ISXMLNode>() : Wrap(nodes.front());
    return static_cast<bool>(oNode);
}

TRef<ISXMLNode> TSXMLNode::SelectNode(const QString& iPath) const
{
    TRef<ISXMLNode> node;
    TrySelectNode(iPath, node);
    return node;
}

TRef<ISXMLNodeList> TSXMLNode::SelectNodes(const QString& iPath) const
{
    return MakeRef<TSXMLNodeList>(Select(iPath), fTree, fOwnerDocument);
}

QString TSXMLNode::GetXML(bool iIndent) const
{
    return SerializeNode(fInternalNode, iIndent);
}

// TSXMLNodeList

TSXMLNodeList::TSXMLNodeList(std::vector<xmlNodePtr> iInternalNodeList, std::shared_ptr<TXMLTree> iTree,
                             TRef<TSXMLDocument> iOwnerDocument)
    : fInternalNodeList(std::move(iInternalNodeList))
    , fTree(std::move(iTree))
    , fOwnerDocument(std::move(iOwnerDocument))
{
}

int TSXMLNodeList::GetCount() const
{
    return static_cast<int>(fInternalNodeList.size());
}

// Makes a new wrapper for each call; the list itself holds only node pointers, kept alive by its
// tree.
TRef<ISXMLNode> TSXMLNodeList::GetItem(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
    return MakeRef<TSXMLNode>(fInternalNodeList[static_cast<size_t>(iIndex)], fTree, fOwnerDocument);
}

// The enumerator holds a reference to the list, so looping over a list that nobody else keeps
// works.
TRef<ISXMLNodeListEnumerator> TSXMLNodeList::GetEnumerator()
{
    return MakeRef<TSXMLNodeListEnumerator>(TRef<ISXMLNodeList>(this));
}

// TSXMLNodeListEnumerator

TSXMLNodeListEnumerator::TSXMLNodeListEnumerator(TRef<ISXMLNodeList> iList) : fList(std::move(iList)) {}

TRef<ISXMLNode> TSXMLNodeListEnumerator::GetCurrent() const
{
    return fList->GetItem(fIndex);
}

// Counts up before the test, so after the last item the index equals the count and GetCurrent
// raises EListError.
bool TSXMLNodeListEnumerator::MoveNext()
{
    ++fIndex;
    return fIndex < fList->GetCount();
}

// TSXMLChildElements

TSXMLChildElements::TSXMLChildElements(ISXMLNode* iElement) : fElement(iElement) {}

TSXMLChildElements::~TSXMLChildElements() = default;

// Collects the child elements once, at the first query. Children added to the element later are
// not found. The element is held by a plain pointer, so the caller has to keep it alive as long as
// this object is used.
void TSXMLChildElements::Index()
{
    // Set before the early returns, so a node that can have no child elements is not examined
    // again.
    fIndexed = true;
    // For our own nodes the libxml2 children are read directly, and no wrapper is made until an
    // entry is asked for. Other implementations of ISXMLNode go through GetChildNodes below.
    if (const auto* native = dynamic_cast<const TSXMLNode*>(fElement)) {
        const xmlNode* element = native->InternalNode();
        if (element->type != XML_ELEMENT_NODE && element->type != XML_DOCUMENT_NODE)
            return;
        for (xmlNodePtr child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            TEntry entry;
            entry.Node = child;
            entry.Name = Utf8View(child->name);
            entry.Prefix = PrefixOf(child->ns);
            const auto isAscii = [](char iByte) { return static_cast<uchar>(iByte) < 0x80; };
            // Noted once here so that EntryNamed can rule out most names by their length.
            entry.Ascii = std::all_of(entry.Name.begin(), entry.Name.end(), isAscii)
                          && std::all_of(entry.Prefix.begin(), entry.Prefix.end(), isAscii);
            fEntries.append(entry);
        }
        return;
    }
    const TRef<ISXMLNodeList> children = fElement->GetChildNodes();
    const int count = children ? children->GetCount() : 0;
    for (int index = 0; index < count; ++index) {
        TRef<ISXMLNode> child = children->GetItem(index);
        const QString name = child->GetNodeName();
        // Element names never start with "#", the names of the other kinds do.
        if (!name.startsWith(u'#')) {
            TEntry entry;
            // The size before the append below is the index the new pair will get: 0 for the first
            // one.
            entry.Foreign = static_cast<int>(fForeign.size());
            fEntries.append(entry);
            fForeign.append({name, std::move(child)});
        }
    }
}

// A foreign entry gives the wrapper stored by Index, a native one a new wrapper at each call.
// Native entries exist only if the dynamic_cast in Index succeeded, so the static_cast holds.
TRef<ISXMLNode> TSXMLChildElements::WrapEntry(const TEntry& iEntry) const
{
    if (iEntry.Foreign >= 0)
        return fForeign[iEntry.Foreign].second;
    return static_cast<const TSXMLNode*>(fElement)->Wrap(iEntry.Node);
}

// For an ASCII name bytes and UTF-16 units are equal in number, so "title" (5) cannot be "artist"
// (6). "größe" has 7 bytes for 5 units, and a prefix adds to the length, so those names are always
// compared in full.
bool TSXMLChildElements::EntryNamed(const TEntry& iEntry, QStringView iName) const
{
    if (iEntry.Foreign >= 0)
        return fForeign[iEntry.Foreign].first == iName;
    // The common miss, an ASCII name of another length, costs no decoding.
    if (iEntry.Ascii && iEntry.Prefix.isEmpty() && iEntry.Name.size() != iName.size())
        return false;
    return HasQualifiedName(iEntry.Name, iEntry.Prefix, iName);
}

// Gives the first match in the order of the children, or null.
TRef<ISXMLNode> TSXMLChildElements::Find(QStringView iName)
{
    if (!fIndexed)
        Index();
    for (const TEntry& entry : fEntries) {
        if (EntryNamed(entry, iName))
            return WrapEntry(entry);
    }
    return {};
}

// The first child of that name decides; later ones are not tried. False stands both for a missing
// child and for one whose content is not a single text, and leaves oText as it was.
bool TSXMLChildElements::TryFindText(QStringView iName, QString& oText)
{
    if (!fIndexed)
        Index();
    for (const TEntry& entry : fEntries) {
        if (!EntryNamed(entry, iName))
            continue;
        if (entry.Foreign >= 0) {
            try {
                oText = fForeign[entry.Foreign].second->GetNodeText();
            } catch (const EXMLDocError&) {
                // Gives the same answer as the check on native children below: content that is not
                // a single text is no error here.
                return false;
            }
            return true;
        }
        const xmlNode* child = entry.Node->children;
        // Unlike GetNodeText, this reads an empty element without adding a text node to it.
        if (!child) {
            oText.clear();
            return true;
        }
        // Elements inside, or several pieces of text, have no single value to return.
        if (child->next || !IsTextOrCData(child))
            return false;
        oText = FromXmlText(child->content);
        return true;
    }
    return false;
}

bool TSXMLChildElements::Contains(QStringView iName)
{
    if (!fIndexed)
        Index();
    return std::any_of(fEntries.begin(), fEntries.end(),
                       [&](const TEntry& iEntry) { return EntryNamed(iEntry, iName); });
}

// Keeps the order of the children; the list is empty when none has the name.
QList<TRef<ISXMLNode>> TSXMLChildElements::FindAll(QStringView iName)
{
    if (!fIndexed)
        Index();
    QList<TRef<ISXMLNode>> result;
    for (const TEntry& entry : fEntries) {
        if (EntryNamed(entry, iName))
            result.append(WrapEntry(entry));
    }
    return result;
}

// Counts child elements only, not text, comments or instructions, so the number can be lower than
// that of GetChildNodes.
int TSXMLChildElements::Count()
{
    if (!fIndexed)
        Index();
    return static_cast<int>(fEntries.size());
}

// iIndex counts as in At, from 0 to Count() - 1, and has to lie in that range. Testing a name this
// way makes no wrapper.
bool TSXMLChildElements::IsNamed(int iIndex, QStringView iName)
{
    if (!fIndexed)
        Index();
    return EntryNamed(fEntries.at(iIndex), iName);
}

// Together with Count and IsNamed this walks all child elements in order, wrapping only those that
// are wanted.
TRef<ISXMLNode> TSXMLChildElements::At(int iIndex)
{
    if (!fIndexed)
        Index();
    return WrapEntry(fEntries.at(iIndex));
}

// Free routines

TRef<ISXMLDocument> CreateXMLDoc()
{
    // The new document has no root; SetDocumentElement or one of the loading methods has to supply
    // it.
    return MakeRef<TSXMLDocument>();
}

// Raises EXMLDocError for text that does not parse, so a document that is returned has a root
// element.
TRef<ISXMLDocument> CreateXMLDocFromXML(const QString& iXML)
{
    TRef<ISXMLDocument> document = CreateXMLDoc();
    document->SetXML(iXML);
    return document;
}

// The encoding comes from the file itself, and a parse error names the file.
TRef<ISXMLDocument> CreateXMLDocFromFile(const QString& iFilename)
{
    TRef<ISXMLDocument> document = CreateXMLDoc();
    document->LoadFromFile(iFilename);
    return document;
}
