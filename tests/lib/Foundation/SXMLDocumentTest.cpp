/*
 * Checks the XML document classes: parsing, node access, editing, XPath selection, saving, error
 * messages and the search for a document type declaration. Documents and nodes are
 * reference-counted wrappers, and a node must stay usable after its document was reloaded or
 * released by the caller. Failures are mostly compared by message through ErrorOf, which turns an
 * EXMLDocError into text. Many tests write a document out and read it back, because a wrong escape
 * or encoding shows only then. Several checks depend on call order, since some reads change the
 * tree.
 */
#include "Foundation/SXMLDocument.h"
#include "Foundation/XMLDocumentType.h"

#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// The exact bytes a saved document starts with, including the line break.
const QByteArray cDeclaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// Returns the message of an EXMLDocError, or a fixed marker if the action raised nothing.
// Comparing with "not equal to the marker" therefore means that some EXMLDocError was raised,
// whatever its wording. Exceptions of other types pass through and fail the test.
QString ErrorOf(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const EXMLDocError& e) {
        return e.Message();
    }
    return QStringLiteral("(no EXMLDocError)");
}

TEST(SXMLDocumentTest, AttributesSkipEmptyValuesAndMissingOnesAreEmpty)
{
    TRef<ISXMLDocument> document = CreateXMLDocFromXML(QStringLiteral("<r a=\"1\" b=\"\" c=\"x\"/>"));
    TRef<ISXMLNode> root = document->GetDocumentElement();
    // The list starts with an old entry to show that GetAttributes replaces the content instead of
    // adding to it.
    const TRef<IStrings> attributes = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("stale")});
    root->GetAttributes(attributes.Get());
    EXPECT_EQ(attributes->ToStringArray(), (QStringList{QStringLiteral("a=1"), QStringLiteral("c=x")}));
    // The empty attribute is left out of the list above, yet it exists and is reported as present.
    EXPECT_TRUE(root->HasAttribute(QStringLiteral("b")));
    EXPECT_FALSE(root->HasAttribute(QStringLiteral("missing")));
    EXPECT_EQ(root->GetAttribute(QStringLiteral("missing")), QString());

    // These characters have a meaning in markup. Reading the written XML again shows that they
    // were escaped on the way out and restored on the way in.
    root->SetAttribute(QStringLiteral("a"), QStringLiteral("<&\"'>"));
    root->SetAttribute(QStringLiteral("d"), QStringLiteral("new"));
    TRef<ISXMLNode> reread = CreateXMLDocFromXML(document->GetXML(false))->GetDocumentElement();
    EXPECT_EQ(reread->GetAttribute(QStringLiteral("a")), QStringLiteral("<&\"'>"));
    EXPECT_EQ(reread->GetAttribute(QStringLiteral("d")), QStringLiteral("new"));
    // A name with a blank would make the markup unreadable, so it has to be refused when it is
    // set.
    EXPECT_NE(ErrorOf([&] { root->SetAttribute(QStringLiteral("bad name"), {}); }), QStringLiteral("(no EXMLDocError)"));
}

TEST(SXMLDocumentTest, ChildNodeTextFollowsPathsOrGivesDefault)
{
    TRef<ISXMLNode> root =
        CreateXMLDocFromXML(QStringLiteral("<r><a><b>first</b><b>second</b></a><a><b>third</b></a><c>plain</c></r>"))
            ->GetDocumentElement();
    // Three nodes match this path, and the first in document order gives the text.
    EXPECT_EQ(root->GetChildNodeText(QStringLiteral("a/b"), QStringLiteral("-")), QStringLiteral("first"));
    EXPECT_EQ(root->GetChildNodeText(QStringLiteral("c"), QStringLiteral("-")), QStringLiteral("plain"));
    EXPECT_EQ(root->GetChildNodeText(QStringLiteral("missing"), QStringLiteral("-")), QStringLiteral("-"));
}

TEST(SXMLDocumentTest, NodeTextNeedsASingleTextChild)
{
    TRef<ISXMLDocument> document = CreateXMLDocFromXML(
        QStringLiteral("<r><empty/><text>t</text><cdata><![CDATA[a<b]]></cdata><mixed>x<i/></mixed><two><i/><i/></two></r>"));
    TRef<ISXMLNode> root = document->GetDocumentElement();

    TRef<ISXMLNode> empty = root->SelectNode(QStringLiteral("empty"));
    // The order of the next checks matters. An element without children is no text element yet,
    // and reading its text leaves it that way.
    EXPECT_FALSE(empty->IsTextElement());
    EXPECT_EQ(empty->GetNodeText(), QString());
    // Asking for the child nodes gives the empty element an empty text child. From then on it
    // counts as a text element and is written with a start and an end tag instead of <empty/>.
    EXPECT_EQ(empty->GetChildNodes()->GetCount(), 1);
    EXPECT_TRUE(empty->IsTextElement());
    EXPECT_EQ(empty->GetXML(false), QStringLiteral("<empty></empty>"));

    EXPECT_TRUE(root->SelectNode(QStringLiteral("text"))->IsTextElement());
    // A CDATA section counts as the single text child, and its text comes back without the markup.
    EXPECT_EQ(root->SelectNode(QStringLiteral("cdata"))->GetNodeText(), QStringLiteral("a<b"));
    EXPECT_FALSE(root->SelectNode(QStringLiteral("mixed"))->IsTextElement());
    EXPECT_FALSE(root->IsTextElement());
    // Text beside a child element is ambiguous, so reading raises an error that names the element.
    EXPECT_EQ(ErrorOf([&] { root->SelectNode(QStringLiteral("mixed"))->GetNodeText(); }),
              QStringLiteral("Element \"mixed\" does not contain a single text node"));
    // Setting text raises too, so the two child elements aren't silently replaced.
    EXPECT_EQ(ErrorOf([&] { root->SelectNode(QStringLiteral("two"))->SetNodeText(QStringLiteral("x")); }),
              QStringLiteral("Element \"two\" does not contain a single text node"));

    TRef<ISXMLNode> text = root->SelectNode(QStringLiteral("text"));
    text->SetNodeText(QStringLiteral("a & b"));
    EXPECT_EQ(text->GetXML(false), QStringLiteral("<text>a &amp; b</text>"));
    // The path selects the text node itself, not its element. Its text is the unescaped value,
    // though the XML above holds &amp;.
    EXPECT_EQ(root->SelectNode(QStringLiteral("text/text()"))->GetNodeText(), QStringLiteral("a & b"));
}

TEST(SXMLDocumentTest, AddChildAlwaysGivesATextChild)
{
    TRef<ISXMLDocument> document = CreateXMLDoc();
    TRef<ISXMLNode> root = document->CreateElement(QStringLiteral("root"));
    document->SetDocumentElement(root.Get());
    // An empty text still creates a text child, which is why the output below has <blank></blank>
    // and not <blank/>.
    TRef<ISXMLNode> blank = root->AddChild(QStringLiteral("blank"), QString());
    root->AddChild(QStringLiteral("value"), QStringLiteral("v"));
    EXPECT_TRUE(blank->IsTextElement());
    EXPECT_EQ(blank->GetOwnerDocument(), document);
    EXPECT_EQ(document->GetXML(false), QStringLiteral("<root><blank></blank><value>v</value></root>"));
}

TEST(SXMLDocumentTest, CharactersXMLForbidsAreDroppedSoASavedDocumentReadsBack)
{
    // Every character XML 1.0 refuses, each between allowed ones (tab, line
    // breaks and text beyond the basic plane stay).
    QString text = QStringLiteral("tab\there\nline\rbreak \u00E9 \U0001D11E ");
    QString expected = text;
    // Runs through the control characters below U+0020. Tab, line feed and carriage return are
    // allowed in XML, which leaves 29 to be dropped. Each is followed by its own number in
    // decimal, so U+0001 leaves just "1" in the expected text, and a wrongly removed neighbour
    // would be noticed.
    for (char16_t c = 0; c < 0x20; ++c) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        text += QChar(c) + QString::number(c);
        expected += QString::number(c);
    }
    text += QStringLiteral("\uFFFEfffe\uFFFFffff");
    expected += QStringLiteral("fffeffff");

    QTemporaryDir dir;
    const QString filename = dir.filePath(QStringLiteral("hostile.xml"));
    {
        TRef<ISXMLDocument> document = CreateXMLDoc();
        TRef<ISXMLNode> root = document->CreateElement(QStringLiteral("root"));
        document->SetDocumentElement(root.Get());
        // In an attribute a parser turns raw tabs and line breaks into blanks. They survive
        // reading back only if they are written as character references.
        root->SetAttribute(QStringLiteral("title"), text);
        root->AddChild(QStringLiteral("added"), text);
        // The text enters the document in several ways: as an attribute, with a new child, by
        // setting the text of an existing node and in a processing instruction. Each of them has
        // to drop the forbidden characters.
        root->AddChild(QStringLiteral("set"), QString())->SetNodeText(text);
        document->AddProcessingInstructions(QStringLiteral("app"), text);
        // The characters are gone as soon as the value is set, not just when the file is written.
        EXPECT_EQ(root->GetAttribute(QStringLiteral("title")), expected);
        document->SaveToFile(filename, true);
    }
    // The instruction's text too would make the file unreadable.
    TRef<ISXMLDocument> loaded = CreateXMLDoc();
    // The first document has gone out of scope, so what is checked below can come only from the
    // file.
    loaded->LoadFromFile(filename);
    TRef<ISXMLNode> root = loaded->GetDocumentElement();
    EXPECT_EQ(root->GetAttribute(QStringLiteral("title")), expected);
    EXPECT_EQ(root->GetChildNodeText(QStringLiteral("added"), {}), expected);
    EXPECT_EQ(root->GetChildNodeText(QStringLiteral("set"), {}), expected);
}

TEST(SXMLDocumentTest, DocumentXMLIsTheRootOnlyAndSavingAddsDeclarationAndInstructions)
{
    TRef<ISXMLDocument> document = CreateXMLDoc();
    // A document without a root element gives empty text and raises no error.
    EXPECT_EQ(document->GetXML(false), QString());
    document->SetXML(QStringLiteral("<r><a><b>t</b></a><c/></r>"));
    document->AddProcessingInstructions(QStringLiteral("app"), QStringLiteral("mode=\"x\""));
    // Saving writes the declaration itself; a second one would be unreadable.
    document->AddProcessingInstructions(QStringLiteral("xml"), QStringLiteral("version=\"1.0\""));

    // The instruction isn't part of this text, which covers the root element alone.
    EXPECT_EQ(document->GetXML(false), QStringLiteral("<r><a><b>t</b></a><c/></r>"));
    // Indenting uses two blanks per level, but an element holding only text stays on one line.
    EXPECT_EQ(document->GetXML(true), QStringLiteral("<r>\n  <a>\n    <b>t</b>\n  </a>\n  <c/>\n</r>"));
    // The indentation of a subtree starts at zero, not at the depth the node has in its document.
    EXPECT_EQ(document->GetDocumentElement()->SelectNode(QStringLiteral("a"))->GetXML(true),
              QStringLiteral("<a>\n  <b>t</b>\n</a>"));
    // The full form has the declaration, the root and then the instruction, each on a line of its
    // own. The "xml" instruction added above doesn't appear.
    EXPECT_EQ(document->GetXMLUTF8(false), cDeclaration + "<r><a><b>t</b></a><c/></r>\n<?app mode=\"x\"?>\n");

    // Blank text between elements is not content: indented input saves compact.
    document->SetXMLUTF8(document->GetXMLUTF8(true));
    EXPECT_EQ(document->GetXML(false), QStringLiteral("<r><a><b>t</b></a><c/></r>"));

    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    document->SaveToStream(buffer, false);
    EXPECT_TRUE(buffer.data().startsWith(cDeclaration));
    // Writing left the position at the end of the buffer, so loading has to start from the
    // beginning again.
    buffer.seek(0);
    TRef<ISXMLDocument> copy = CreateXMLDoc();
    copy->LoadFromStream(buffer);
    // The full form is compared because it includes the processing instruction, which GetXML would
    // leave out.
    EXPECT_EQ(copy->GetXMLUTF8(false), document->GetXMLUTF8(false));
}

TEST(SXMLDocumentTest, SavingAnIso88591FileWritesUtf8WithUtf8Declaration)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("latin1.xml"));
    const QString target = dir.filePath(QStringLiteral("saved.xml"));
    // In ISO-8859-1 each accented letter is one byte, \xe9 and \xef. Written as UTF-8 they become
    // two bytes each, as the expected file content below shows.
    WriteTestFile(source, QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r a=\"caf\xe9\">na\xefve</r>"));

    TRef<ISXMLDocument> document = CreateXMLDocFromFile(source);
    EXPECT_EQ(document->GetDocumentElement()->GetNodeText(), QStringLiteral("na\u00efve"));
    document->SaveToFile(target, true);

    const QByteArray saved = ReadTestFile(target);
    // The declared encoding has to change together with the bytes. Keeping the old declaration
    // would make the saved letters read as two characters each.
    EXPECT_EQ(saved, cDeclaration + "<r a=\"caf\xc3\xa9\">na\xc3\xafve</r>\n");
    EXPECT_EQ(CreateXMLDocFromFile(target)->GetDocumentElement()->GetAttribute(QStringLiteral("a")),
              QStringLiteral("caf\u00e9"));
    // The directory holds the source and the target. A third file would be a leftover of saving.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).size() == 2) << "no temporary file is left behind";
}

TEST(SXMLDocumentTest, TextAlreadyDecodedIgnoresItsDeclaredEncoding)
{
    TRef<ISXMLDocument> document = CreateXMLDoc();
    // The euro sign doesn't exist in ISO-8859-1. It can survive only if the text is taken as it is
    // and the declaration is not applied to it.
    document->SetXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\u00e9\u20ac</r>"));
    EXPECT_EQ(document->GetDocumentElement()->GetNodeText(), QStringLiteral("\u00e9\u20ac"));
}

TEST(SXMLDocumentTest, ExternalEntitiesAreNeverLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    // This marker is easy to find in the output if the file's content is ever pulled in.
    WriteTestFile(secret, "SECRET-CONTENT");
    const QString secretUrl = QUrl::fromLocalFile(secret).toString();

    // The first two texts refer to a file through a general entity used in the content, the third
    // through a parameter entity inside the document type. All three have to parse without an
    // error, just without the content of the file.
    const QStringList texts{
        QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"),
        QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"%1\">]><r>&x;</r>").arg(secretUrl),
        QStringLiteral("<!DOCTYPE r [<!ENTITY % p SYSTEM \"%1\"> %p;]><r>t</r>").arg(secretUrl),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        TRef<ISXMLDocument> document = CreateXMLDocFromXML(text);
        const QByteArray saved = document->GetXMLUTF8(false);
        EXPECT_FALSE(saved.contains("root:")) << saved.constData();
        EXPECT_FALSE(saved.contains("SECRET-CONTENT")) << saved.constData();
        // The second check looks at the text nodes of the parsed tree, not at the saved bytes, so
        // loaded content would be found even if saving left it out.
        EXPECT_EQ(document->GetDocumentElement()->SelectNodes(QStringLiteral("//text()[contains(., 'root:') or "
                                                                             "contains(., 'SECRET')]"))
                      ->GetCount(),
                  0);
    }
}

TEST(SXMLDocumentTest, ParseErrorsNameReasonAndPositionAndKeepTheContent)
{
    TRef<ISXMLDocument> document = CreateXMLDocFromXML(QStringLiteral("<kept/>"));
    // The reason is the engine's wording; the frame and the position are ours.
    const struct
    {
        const char* Text;
        const char* Reason;
        const char* Position;
    } cases[] = {
        {"", "Document is empty", "(line 1, column 1)"},
        {"<a>\n<b></a>", "tag mismatch", "(line 2, column 8)"},
        {"<p:a/>", "prefix p", "(line 1, column 5)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Text);
        // Decoded text and UTF-8 bytes go through different methods but must report the same
        // reason and the same position.
        for (const QString& message : {ErrorOf([&] { document->SetXML(QString::fromUtf8(row.Text)); }),
                                       ErrorOf([&] { document->SetXMLUTF8(row.Text); })}) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot parse XML: "))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(row.Reason))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(QString::fromUtf8(row.Position))) << message.toStdString();
        }
    }
    // Six failed loads lie behind this line, two for each row, and the earlier content is still
    // there. A new text replaces the old one only after it was parsed.
    EXPECT_EQ(document->GetXML(false), QStringLiteral("<kept/>"));

    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    WriteTestFile(broken, "<a>");
    // When loading from a file the message also names the file.
    EXPECT_TRUE(ErrorOf([&] { document->LoadFromFile(broken); }).startsWith(QStringLiteral("Cannot parse XML file \"%1\"").arg(broken)));
    // A file that can't be opened is no parse error and has its own exception type, so ErrorOf
    // would not catch it.
    EXPECT_THROW(document->LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))), EFOpenError);
}

TEST(SXMLDocumentTest, SelectionUsesXPathWithTheDocumentsNamespaces)
{
    TRef<ISXMLDocument> document = CreateXMLDocFromXML(QStringLiteral(
        "<r xmlns:x=\"urn:one\"><x:i n=\"1\"/><i n=\"2\"/><x:i n=\"3\"><y xmlns=\"urn:two\">deep</y></x:i></r>"));
    TRef<ISXMLNode> root = document->GetDocumentElement();

    // In XPath a name without a prefix matches only elements in no namespace, so the two x:i
    // elements are not found.
    TRef<ISXMLNodeList> plain = root->SelectNodes(QStringLiteral("i"));
    ASSERT_EQ(plain->GetCount(), 1);
    EXPECT_EQ(plain->GetItem(0)->GetAttribute(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_FALSE(root->SelectNode(QStringLiteral("nothing")));
    // The variable starts with a real node to show that a failed search clears it.
    TRef<ISXMLNode> found = plain->GetItem(0);
    EXPECT_FALSE(root->TrySelectNode(QStringLiteral("nothing"), found));
    EXPECT_FALSE(found);

    // Prefixes come from the document's selection namespaces, not from the markup.
    EXPECT_NE(ErrorOf([&] { root->SelectNodes(QStringLiteral("x:i")); }), QStringLiteral("(no EXMLDocError)"));
    // The prefixes a and b are chosen freely and lead to the namespace URIs; the markup itself
    // uses x and a default namespace. Either kind of quote and more than one blank between the
    // entries are accepted.
    document->SetSelectionNamespaces(QStringLiteral("xmlns:a='urn:one'  xmlns:b=\"urn:two\""));
    TRef<ISXMLNodeList> prefixed = root->SelectNodes(QStringLiteral("a:i"));
    QStringList numbers;
    // The enumerator stands before the first item, so MoveNext has to be called before GetCurrent.
    for (TRef<ISXMLNodeListEnumerator> items = prefixed->GetEnumerator(); items->MoveNext();)
        numbers.append(items->GetCurrent()->GetAttribute(QStringLiteral("n")));
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // The y element has no prefix in the markup but takes the namespace urn:two from its xmlns
    // attribute, so the path needs the prefix b.
    EXPECT_EQ(root->GetChildNodeText(QStringLiteral("a:i/b:y"), {}), QStringLiteral("deep"));
    // The name is the one in the markup, with its prefix x, not the prefix used for the selection.
    EXPECT_EQ(prefixed->GetItem(0)->GetNodeName(), QStringLiteral("x:i"));
    EXPECT_EQ(root->SelectNode(QStringLiteral("a:i/@n"))->GetNodeText(), QStringLiteral("1"));

    EXPECT_TRUE(ErrorOf([&] { root->SelectNode(QStringLiteral("i[")); })
                    .startsWith(QStringLiteral("Invalid XPath expression \"i[\": ")));
    EXPECT_TRUE(ErrorOf([&] { root->SelectNode(QStringLiteral("zz:i")); }).contains(QStringLiteral("namespace prefix")));
    // This expression is valid but yields a number, and selecting needs nodes.
    EXPECT_NE(ErrorOf([&] { root->SelectNode(QStringLiteral("count(i)")); }), QStringLiteral("(no EXMLDocError)"));
    EXPECT_NE(ErrorOf([&] { document->SetSelectionNamespaces(QStringLiteral("xmlns:a=urn")); }),
              QStringLiteral("(no EXMLDocError)"));
    // The list has two items, so 2 is the first index out of range.
    EXPECT_THROW(prefixed->GetItem(2), EListError);
}

TEST(SXMLDocumentTest, NodesStayUsableAfterTheirDocumentIsReleasedOrReloaded)
{
    TRef<ISXMLNode> detached;
    TRef<ISXMLNode> oldChild;
    {
        TRef<ISXMLDocument> document = CreateXMLDocFromXML(QStringLiteral("<r><c>old</c></r>"));
        // Both nodes are taken before the document gets new content. One belongs to the old tree,
        // and the other was created but not attached anywhere.
        oldChild = document->GetDocumentElement()->SelectNode(QStringLiteral("c"));
        detached = document->CreateElement(QStringLiteral("never-attached"));
        document->SetXML(QStringLiteral("<other/>"));
        EXPECT_EQ(oldChild->GetNodeText(), QStringLiteral("old"));
    }
    // The document variable is gone by now. The old child still has its own tree, with the text it
    // had before the reload.
    EXPECT_EQ(oldChild->GetXML(false), QStringLiteral("<c>old</c>"));
    // The detached node keeps its document alive, and that document shows its new content, since
    // reloading changes the same document object.
    EXPECT_EQ(detached->GetOwnerDocument()->GetXML(false), QStringLiteral("<other/>"));
}

TEST(SXMLDocumentTest, MovingAndCopyingNodes)
{
    TRef<ISXMLDocument> document = CreateXMLDocFromXML(QStringLiteral("<r><a><b/></a></r>"));
    TRef<ISXMLNode> root = document->GetDocumentElement();
    TRef<ISXMLNode> a = root->SelectNode(QStringLiteral("a"));
    TRef<ISXMLNode> b = a->SelectNode(QStringLiteral("b"));

    // Appending a node that already has a parent in the same document moves it, so it disappears
    // from a.
    root->AppendChild(b.Get());
    EXPECT_EQ(document->GetXML(false), QStringLiteral("<r><a/><b/></r>"));
    // Putting a node below its own descendant, or below itself, would close the tree into a loop.
    EXPECT_NE(ErrorOf([&] { a->AppendChild(root.Get()); }), QStringLiteral("(no EXMLDocError)"));
    EXPECT_NE(ErrorOf([&] { a->AppendChild(a.Get()); }), QStringLiteral("(no EXMLDocError)"));

    // A node of another document is copied; the other document keeps its own.
    TRef<ISXMLDocument> other = CreateXMLDocFromXML(QStringLiteral("<o><p:q xmlns:p=\"urn:p\">t</p:q></o>"));
    TRef<ISXMLNode> foreign = other->GetDocumentElement()->GetChildNodes()->GetItem(0);
    root->AppendChild(foreign.Get());
    // The source document and its node are released before the result is compared, so the copy
    // can't depend on them. The namespace declaration of the prefix p was copied along with the
    // element.
    other.Reset();
    foreign.Reset();
    EXPECT_EQ(document->GetXML(false), QStringLiteral("<r><a/><b/><p:q xmlns:p=\"urn:p\">t</p:q></r>"));

    // The replaced root stays usable through its wrapper.
    TRef<ISXMLNode> newRoot = document->CreateElement(QStringLiteral("new"));
    document->SetDocumentElement(newRoot.Get());
    // The node a still hangs below the replaced root. Moving it takes it out of there, which is
    // why the old root ends up with only b and the copied p:q.
    newRoot->AppendChild(a.Get());
    EXPECT_EQ(document->GetXML(false), QStringLiteral("<new><a/></new>"));
    EXPECT_EQ(root->GetXML(false), QStringLiteral("<r><b/><p:q xmlns:p=\"urn:p\">t</p:q></r>"));

    // Implements the node interface without any real XML node behind it. Methods that take a node
    // have to recognize this and raise a cast error, because there is nothing they could attach.
    class TForeignNode : public TRefCounted, public ISXMLNode
    {
    public:
        TRef<ISXMLDocument> GetOwnerDocument() const override { return {}; }
        QString GetNodeName() const override { return {}; }
        bool IsTextElement() const override { return false; }
        QString GetNodeText() override { return {}; }
        void SetNodeText(const QString&) override {}
        bool HasAttribute(const QString&) const override { return false; }
        QString GetAttribute(const QString&) const override { return {}; }
        void SetAttribute(const QString&, const QString&) override {}
        void GetAttributes(IStrings*) const override {}
        TRef<ISXMLNodeList> GetChildNodes() const override { return {}; }
        TRef<ISXMLNode> AddChild(const QString&, const QString&) override { return {}; }
        void AppendChild(ISXMLNode*) override {}
        QString GetChildNodeText(const QString&, const QString&) override { return {}; }
        bool TrySelectNode(const QString&, TRef<ISXMLNode>&) const override { return false; }
        TRef<ISXMLNode> SelectNode(const QString&) const override { return {}; }
        TRef<ISXMLNodeList> SelectNodes(const QString&) const override { return {}; }
        QString GetXML(bool) const override { return {}; }
    };
    TRef<ISXMLNode> impostor = MakeRef<TForeignNode>();
    EXPECT_THROW(newRoot->AppendChild(impostor.Get()), EIntfCastError);
    EXPECT_THROW(document->SetDocumentElement(impostor.Get()), EIntfCastError);
}

TEST(SXMLDocumentTest, ChildElementsAreFoundByTheirExactQualifiedName)
{
    const TRef<ISXMLDocument> document = CreateXMLDocFromXML(QStringLiteral(
        "<r xmlns:p=\"urn:p\" größe=\"1\" p:n=\"2\">\n  <Duration>1</Duration><!-- c --><Dur>2</Dur>"
        "<p:q>3</p:q><größe>4</größe>text<Duration>5</Duration><q>6</q></r>"));
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    TSXMLChildElements children(root.Get());
    // Texts holds the expected matches joined by commas in document order, or nothing if there is
    // no match. Names are compared whole and with their case: "Dur" doesn't match "Duration", and
    // "q" doesn't match "p:q". An unknown prefix or an empty name is no error, just no match.
    const struct
    {
        const char16_t* Name;
        const char* Texts;
    } cases[] = {
        {u"Duration", "1,5"}, {u"Dur", "2"}, {u"Durations", ""}, {u"duration", ""}, {u"p:q", "3"},
        {u"q", "6"},          {u"x:q", ""},  {u"größe", "4"},    {u"grösse", ""},   {u"#text", ""},
        {u"#comment", ""},    {u"", ""},
        // As many code units as "größe" has UTF-8 bytes, whose values they are.
        {u"gr\u00C3\u00B6\u00C3\u009Fe", ""},
    };
    for (const auto& test : cases) {
        const QString name = QString::fromUtf16(test.Name);
        QStringList texts;
        // The same name goes through FindAll, Contains and Find, which must agree with each other.
        for (const TRef<ISXMLNode>& child : children.FindAll(name))
            texts.append(child->GetNodeText());
        EXPECT_EQ(texts.join(u','), QString::fromUtf8(test.Texts)) << name.toStdString();
        EXPECT_EQ(children.Contains(name), !texts.isEmpty()) << name.toStdString();
        const TRef<ISXMLNode> first = children.Find(name);
        // With no match Find gives null and texts.value(0) an empty string, so this line covers
        // both outcomes.
        EXPECT_EQ(first ? first->GetNodeText() : QString(), texts.value(0)) << name.toStdString();
    }
    // By position: the elements alone, in document order.
    ASSERT_EQ(children.Count(), 6);
    // The positions count from zero: Duration, Dur, p:q, größe, Duration, q. The comment and the
    // loose text between the elements are not counted.
    EXPECT_TRUE(children.IsNamed(3, u"größe"));
    EXPECT_EQ(children.At(5)->GetNodeText(), QStringLiteral("6"));
    // Texts read in place: an empty element stays empty, markup is no text.
    const TRef<ISXMLDocument> texts = CreateXMLDocFromXML(QStringLiteral("<r><e/><m>a<b/></m><c><![CDATA[x]]></c></r>"));
    const TRef<ISXMLNode> textRoot = texts->GetDocumentElement();
    TSXMLChildElements textChildren(textRoot.Get());
    // The old value shows that finding an empty element overwrites the variable with an empty
    // text, so success and an empty text can be told apart from a failure.
    QString found = QStringLiteral("old");
    EXPECT_TRUE(textChildren.TryFindText(u"e", found));
    EXPECT_EQ(found, QString());
    // Text next to a child element gives no result here, where GetNodeText would raise.
    EXPECT_FALSE(textChildren.TryFindText(u"m", found));
    EXPECT_FALSE(textChildren.TryFindText(u"absent", found));
    EXPECT_TRUE(textChildren.TryFindText(u"c", found));
    EXPECT_EQ(found, QStringLiteral("x"));
    // Unlike GetChildNodes, these lookups leave the tree as it is: the empty element is still
    // written as <e/>.
    EXPECT_EQ(texts->GetXML(false), QStringLiteral("<r><e/><m>a<b/></m><c><![CDATA[x]]></c></r>"));
    // Attributes are matched the same way.
    EXPECT_EQ(root->GetAttribute(QStringLiteral("größe")), QStringLiteral("1"));
    EXPECT_EQ(root->GetAttribute(QStringLiteral("p:n")), QStringLiteral("2"));
    // The attribute is p:n, and the name without its prefix must not find it.
    EXPECT_FALSE(root->HasAttribute(QStringLiteral("n")));
    EXPECT_FALSE(root->HasAttribute(QStringLiteral("grösse")));
    EXPECT_FALSE(root->HasAttribute(QString::fromUtf16(u"gr\u00C3\u00B6\u00C3\u009Fe")));
    // A text node has no child elements.
    const TRef<ISXMLNode> text = root->GetChildNodes()->GetItem(0);
    EXPECT_FALSE(TSXMLChildElements(text.Get()).Contains(QStringLiteral("#text")));
}

TEST(SXMLDocumentTest, DocumentsOnSeveralThreadsDoNotDisturbEachOther)
{
    constexpr int cThreads = 4;
    constexpr int cRounds = 200;
    // Each thread counts in its own element, so no lock is needed. The vector keeps its size while
    // the threads run, so the elements don't move.
    std::vector<int> failures(cThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t) {
        threads.emplace_back([t, &failures] {
            // The thread number is part of the text, so content that came from another thread's
            // document would be noticed.
            const QString text = QStringLiteral("<r><a n=\"%1\"><b>x</b></a></r>").arg(t);
            const QString indented = QStringLiteral("<r>\n  <a n=\"%1\">\n    <b>x</b>\n  </a>\n</r>").arg(t);
            for (int round = 0; round < cRounds; ++round) {
                TRef<ISXMLDocument> document = CreateXMLDocFromXML(text);
                // Even rounds compare the indented form and odd rounds the compact one, so threads
                // ask for different output settings at the same time.
                if (document->GetXML(round % 2 == 0) != (round % 2 == 0 ? indented : text))
                    ++failures[t];
                // Each round also causes an XPath error and a parse error. The messages must be
                // the thread's own, even while other threads are parsing valid text.
                if (!ErrorOf([&] { document->GetDocumentElement()->SelectNode(QStringLiteral("a[")); })
                         .startsWith(QStringLiteral("Invalid XPath expression")))
                    ++failures[t];
                if (!ErrorOf([&] { document->SetXML(QStringLiteral("<a>")); }).startsWith(QStringLiteral("Cannot parse XML")))
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Comparing whole vectors shows in the failure message which thread went wrong and how often.
    EXPECT_EQ(failures, std::vector<int>(cThreads, 0));
}

} // namespace

TEST(SXMLDocumentTest, ADocumentTypeIsFoundOnlyInTheProlog)
{
    // The search works on the start of the text and doesn't need well-formed XML. A byte order
    // mark, blanks, a comment or a lower-case keyword before or in the declaration don't hide it,
    // and an entity declaration without a document type counts too. The same words in a comment,
    // in CDATA, in escaped form or after the root has begun don't count. Text that ends inside the
    // XML declaration gives false.
    const struct
    {
        const char* Text;
        bool Declares;
    } rows[] = {
        {"<!DOCTYPE r [<!ENTITY a \"aaaa\">]><r a=\"&a;\"/>", true},
        {"\xEF\xBB\xBF <?xml version=\"1.0\"?>\n<!-- note --> <!doctype r><r/>", true},
        {"<!ENTITY a \"x\"><r/>", true},
        {"<r><![CDATA[<!DOCTYPE r>]]></r>", false},
        {"<r>&lt;!DOCTYPE r&gt;</r>", false},
        {"<!-- <!DOCTYPE r> --><r/>", false},
        {"<?xml version=\"1.0\"", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        // The overloads for bytes and for decoded text must give the same answer for each row.
        EXPECT_EQ(DeclaresDocumentType(QByteArray(row.Text)), row.Declares);
        EXPECT_EQ(DeclaresDocumentType(QString::fromUtf8(row.Text)), row.Declares);
    }
}
