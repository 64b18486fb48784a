/*
 * Checks the conversions between JSON or property-list text and persistent storage objects.
 * Property-list input goes through an XML document to its root node and from there to storage. The
 * result is then compared as one compact JSON line, so value, kind and entry order are checked
 * together. Bad JSON is expected to fall back to an empty array, while a bad property list must
 * raise.
 */
#include "Foundation/PersistentStorageTools.h"

#include "DateTimeTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Parses the XML and converts from its root element. The document and node references end with
// this call, so the returned storage has to stand on its own.
TRef<IPersistentStorage> ConvertPlist(const QString& iXML)
{
    TRef<ISXMLDocument> document = MakeRef<TSXMLDocument>();
    document->SetXML(iXML);
    TRef<ISXMLNode> root = document->GetDocumentElement();
    return PlistNodeToStorage(*root);
}

TEST(PersistentStorageToolsTest, ParsePersistentArrayFallsBackToAnEmptyArray)
{
    struct TRow
    {
        const char* Text;
        int Count;
    };
    // Only the first two texts are JSON arrays. An object, a cut-off array, plain words and empty
    // text must give a non-null array with zero items instead of an exception.
    const TRow rows[] = {
        {"[1, \"a\", {}]", 3}, {"[]", 0}, {"", 0}, {"{\"a\": 1}", 0}, {"[1,", 0}, {"not json", 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        TRef<IPersistentArray> array = ParsePersistentArray(QString::fromUtf8(row.Text));
        ASSERT_TRUE(array);
        EXPECT_EQ(array->GetCount(), row.Count);
    }
}

TEST(PersistentStorageToolsTest, ObjectNamesInEntryOrder)
{
    TRef<IPersistentObject> object = CreatePersistentObject();
    // "b" goes in before "a", so names returned in sorted order would fail the checks below.
    object->SetNumber(QStringLiteral("b"), 1)->SetNumber(QStringLiteral("a"), 2);
    TRef<IStrings> names = GetPersistentObjectNames(*object);
    ASSERT_EQ(names->GetCount(), 2);
    EXPECT_EQ(names->GetItem(0), QStringLiteral("b"));
    EXPECT_EQ(names->GetItem(1), QStringLiteral("a"));
}

TEST(PersistentStorageToolsTest, PropertyListConvertsEveryKind)
{
    // "." must read as decimal separator under a locale that uses ",".
    const TScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    TRef<IPersistentStorage> value = ConvertPlist(QStringLiteral(
        "<dict>"
        "<key>Name</key><string>Track</string>"
        "<key>Count</key><integer>-42</integer>"
        "<key>Gain</key><real>1.5</real>"
        "<key>On</key><true/>"
        "<key>Off</key><false/>"
        "<key>Added</key><date>2024-03-05T14:07:09Z</date>"
        "<key>Blob</key><data>AAEC</data>"
        "<key>Empty</key><string/>"
        "<key>List</key><array><integer>1</integer><dict><key>x</key><real>0,25</real></dict><array/></array>"
        "<key>Dangling</key>"
        "</dict>"));
    // Integers come back as floating-point numbers, so -42 prints as -42.0. The nested real "0,25"
    // reads as 0.25, so a comma is accepted as well as a point. The last key has no value and
    // leaves no entry.
    EXPECT_EQ(value->AsJSon(false, false).toStdString(),
              std::string("{\"Name\":\"Track\",\"Count\":-42.0,\"Gain\":1.5,\"On\":true,\"Off\":false,"
                             "\"Added\":\"2024-03-05T14:07:09Z\",\"Blob\":\"AAEC\",\"Empty\":\"\","
                             "\"List\":[1.0,{\"x\":0.25},[]]}"));
}

TEST(PersistentStorageToolsTest, PropertyListErrors)
{
    struct TRow
    {
        const char* XML;
        const char* Message; // empty: any conversion error
    };
    const TRow rows[] = {
        {"<plist/>", "Invalid node name: plist"},
        {"<array><integer>1</integer><set/></array>", "Invalid node name: set"},
        {"<dict><string>a</string><integer>1</integer></dict>", "Invalid node name in dict: string"},
        {"<integer>twelve</integer>", ""},
        {"<real>1.2.3</real>", ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.XML);
        try {
            ConvertPlist(QString::fromLatin1(row.XML));
            ADD_FAILURE() << "converted";
        } catch (const EConvertError& e) {
            // Rows without a message check only the exception type. An exception of another type
            // passes this handler and fails the test.
            if (*row.Message) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(row.Message));
            }
        }
    }
}

} // namespace
