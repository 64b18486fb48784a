// Music templates, their blocks and entries, transition rules and
// transition templates in their XML and JSON forms.

#include "DB/Templates/DBMusicTemplate.h"
#include "DB/Templates/DBTransitionTemplate.h"

#include "Classes/Objects/Module.h"
#include "DB/DatabaseClasses.h"
#include "DB/Support/TestDBEnvironment.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Importers/PlaylistImportSettings.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// xmllint's verdict on iXML and, with iXPath, the value of that expression.
QString XMLLint(const QString& iXML, const QString& iXPath = {}, bool* oWellFormed = nullptr)
{
    QProcess process;
    QStringList arguments;
    // Without an expression only the exit code matters, so --noout suppresses the echo of the
    // document.
    if (iXPath.isEmpty())
        arguments << QStringLiteral("--noout");
    else
        arguments << QStringLiteral("--xpath") << iXPath;
    // The dash makes xmllint read the document from standard input, so no temporary file is
    // needed.
    arguments << QStringLiteral("-");
    process.start(QStringLiteral("xmllint"), arguments);
    process.write(iXML.toUtf8());
    // Signals the end of the input. Without it xmllint would go on waiting for more text and the
    // call below would run into its time limit.
    process.closeWriteChannel();
    // Waits for one minute at most. The result is also false if the program could not be started,
    // so a machine without xmllint reports every document as not well-formed.
    const bool finished = process.waitForFinished(60000);
    if (oWellFormed)
        *oWellFormed = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Trimming removes the line break printed after the value, and with it any blanks at the ends
    // of the value itself.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void ExpectWellFormed(const QString& iXML)
{
    bool wellFormed = false;
    XMLLint(iXML, {}, &wellFormed);
    EXPECT_TRUE(wellFormed) << iXML.toStdString();
}

// The exit state is not looked at here, so a failed run shows only in the text that comes back.
QString XPath(const QString& iXML, const char* iExpression)
{
    return XMLLint(iXML, QString::fromLatin1(iExpression));
}

class DBMusicTemplateTest : public ::testing::Test
{
protected:
    // The classes must be registered before a test loads anything, because reading creates entries
    // through the factory; an entry whose class it does not know is skipped.
    DBMusicTemplateTest()
    {
        for (const TClass templateClass : DatabaseClasses())
            ProvideClass(&fEnvironment.Factory(), templateClass, 0);
    }

    TRef<TDBMusicTemplate> NewMusicTemplate() { return MakeInstanceObject<TDBMusicTemplate>(&fEnvironment.Instance()); }
    TRef<TDBTransitionTemplate> NewTransitionTemplate()
    {
        return MakeInstanceObject<TDBTransitionTemplate>(&fEnvironment.Instance());
    }
    TRef<IDBTransitionRule> NewRule()
    {
        // The concrete object is handed on as its interface. The temporary reference lasts to the
        // end of the statement, so the object is still held when the new reference takes it over.
        return TRef<IDBTransitionRule>(MakeInstanceObject<TDBTransitionRule>(&fEnvironment.Instance()).Get());
    }
    TRef<IDBMusicBlockConfigItem> NewEntry()
    {
        return TRef<IDBMusicBlockConfigItem>(MakeInstanceObject<TDBMusicBlockConfigItem>(&fEnvironment.Instance()).Get());
    }

    // A template holding something in every part.
    TRef<TDBMusicTemplate> FilledTemplate()
    {
        const TRef<TDBMusicTemplate> music = NewMusicTemplate();
        // The characters <, >, & and the quotation mark need care in XML, so this name also tests
        // the escaping on the way out and back.
        music->SetName(QStringLiteral("Morning <mix> & \"more\""));
        music->SetDescription(QStringLiteral("Drive time"));
        music->GetImportSettings()->SetSourceFolder(QStringLiteral("/imports"));
        music->GetImportSettings()->SetFileFormat(QStringLiteral("M3U"));
        const TRef<IDBTransitionRule> rule = NewRule();
        rule->SetMusicItemCount(3);
        rule->SetItem1AttributeName(QStringLiteral("Tempo"));
        rule->SetMatchArtist(true);
        music->GetTransitionRules()->Add(rule.Get());

        // Blocks are numbered from 1. This one and block 16, the last, get an entry each; the 14
        // others stay empty.
        const TRef<IDBMusicBlockConfig> block = music->GetBlockConfig(2);
        block->SetSource(msHybrid);
        block->SetMode(mbmOrderRandom);
        const TRef<IDBMusicBlockConfigItem> entry = NewEntry();
        entry->SetFolder(QStringLiteral("12"));
        entry->SetRecursive(true);
        entry->SetItemType(pitMusic);
        // Added out of name order, Mood before Genre; the XML check expects Genre as the first
        // item.
        const TRef<IStrings> attributes = MakeRef<TStringsAdapter>();
        attributes->Add(QStringLiteral("Mood=happy"));
        attributes->Add(QStringLiteral("Genre=Pop"));
        entry->SetAttributes(attributes.Get());
        // A filter holds name, priority, penalty and values; a value holds text, modifier, maximum
        // count and weight. Pop has the modifier "<", at most 2 and weight 50, Rock has no
        // modifier and the defaults 0 and 100, and Tempo has no values at all.
        entry->SetSoftAttributeFilters(
            {{QStringLiteral("Genre"), 2, 10, {{QStringLiteral("Pop"), QStringLiteral("<"), 2, 50}, {QStringLiteral("Rock"), {}, 0, 100}}},
             {QStringLiteral("Tempo"), 1, 0, {}}});
        entry->SetOpener(QStringLiteral("5"));
        entry->SetNoOverrun(true);
        block->Add(entry.Get());
        const TRef<IDBMusicBlockConfigItem> specific = NewEntry();
        specific->SetMode(imSpecificItem);
        specific->SetItem(QStringLiteral("77"));
        music->GetBlockConfig(16)->Add(specific.Get());
        return music;
    }

    // Use the returned element before the next call: the document is kept in fDocument, and each
    // call replaces it with the new one.
    TRef<ISXMLNode> Root(const QString& iXML)
    {
        fDocument = CreateXMLDocFromXML(iXML);
        return fDocument->GetDocumentElement();
    }

    TTestDBEnvironment fEnvironment;
    TRef<ISXMLDocument> fDocument;
};

} // namespace

TEST_F(DBMusicTemplateTest, ANewTemplateWritesItsSixteenEmptyBlocks)
{
    const TRef<TDBMusicTemplate> music = NewMusicTemplate();
    const QString xml = music->GetXML(false);
    ExpectWellFormed(xml);
    EXPECT_EQ(XPath(xml, "count(/TDBMusicTemplate/BlockConfig)"), QStringLiteral("16"));
    // XPath positions start at 1 as block numbers do, so the element at position 5 must carry
    // Block="5". This fixes the written order along with the numbers.
    for (int block = 1; block <= 16; ++block)
        EXPECT_EQ(XPath(xml, QStringLiteral("string(/TDBMusicTemplate/BlockConfig[%1]/@Block)").arg(block).toLatin1().constData()),
                  QString::number(block));
    // The loop has found Block on each of the 16 elements, so a total of 16 attributes leaves no
    // room for Source or Mode.
    EXPECT_EQ(XPath(xml, "count(//BlockConfig/@*)"), QStringLiteral("16")) << "only Block, Source and Mode at their defaults";
    EXPECT_EQ(XPath(xml, "count(//BlockConfig/*)"), QStringLiteral("0"));
    EXPECT_EQ(XPath(xml, "count(/TDBMusicTemplate/*[name()!='BlockConfig'])"), QStringLiteral("0"))
        << "no import settings and no transition rules";
    EXPECT_EQ(XPath(xml, "count(/TDBMusicTemplate/@Class)"), QStringLiteral("0"));

    const TRef<IPersistentObject> json = music->Save(0);
    // The empty name and description are left out as well, so the block list is the only entry.
    EXPECT_EQ(json->GetNamesArray(), QStringList{QStringLiteral("BlockConfig")});
    TRef<IPersistentArray> blocks;
    // Stops the test if the array is missing, because blocks would then still be null in the lines
    // that follow.
    ASSERT_TRUE(json->FindArray(QStringLiteral("BlockConfig"), blocks));
    ASSERT_EQ(blocks->GetCount(), 16);
    // No block number is stored in JSON; the position tells it, so item 0 is block 1. "Items" is
    // written even when the block is empty.
    EXPECT_EQ(blocks->GetItem(0)->AsJSon(false, false), QStringLiteral("{\"Items\":[]}"));

    // 0 and 17 are the first numbers outside the range at either end, and both must throw instead
    // of returning null or a neighbouring block.
    EXPECT_THROW(music->GetBlockConfig(0), EArgumentOutOfRangeException);
    EXPECT_THROW(music->GetBlockConfig(17), EArgumentOutOfRangeException);
}

TEST_F(DBMusicTemplateTest, EveryPartReadsBackFromXMLAndJSON)
{
    const TRef<TDBMusicTemplate> music = FilledTemplate();
    const QString xml = music->GetXML(true);
    ExpectWellFormed(xml);
    // xmllint returns the value with its escapes resolved, so equality with the plain name shows
    // that the attribute was escaped correctly.
    EXPECT_EQ(XPath(xml, "string(/TDBMusicTemplate/@Name)"), QStringLiteral("Morning <mix> & \"more\""));
    // The order of the child elements is part of the check: import settings first, transition
    // rules second, blocks after them.
    EXPECT_EQ(XPath(xml, "name(/TDBMusicTemplate/*[1])"), QStringLiteral("ImportSettings"));
    EXPECT_EQ(XPath(xml, "name(/TDBMusicTemplate/*[2])"), QStringLiteral("TransitionRules"));
    EXPECT_EQ(XPath(xml, "string(/TDBMusicTemplate/TransitionRules/TransitionRule/@MusicItemCount)"), QStringLiteral("3"));
    EXPECT_EQ(XPath(xml, "string(/TDBMusicTemplate/BlockConfig[@Block='2']/@Source)"), QStringLiteral("Hybrid"));
    // Common path to the single entry of block 2. Each check makes a fresh QByteArray from it,
    // adds its own step and wraps the whole, giving for the folder
    // string(/TDBMusicTemplate/BlockConfig[@Block='2']/BlockConfigItem/@Folder).
    const char* entry = "/TDBMusicTemplate/BlockConfig[@Block='2']/BlockConfigItem";
    EXPECT_EQ(XPath(xml, QByteArray(entry).append("/@Folder").prepend("string(").append(")").constData()), QStringLiteral("12"));
    // Not all fields are stored alike: this one is a child element with "on" as its text, while
    // the folder above is an attribute.
    EXPECT_EQ(XPath(xml, QByteArray(entry).append("/NoOverrun").prepend("string(").append(")").constData()), QStringLiteral("on"));
    EXPECT_EQ(XPath(xml, QByteArray(entry).append("/Attributes/Item[1]/Name").prepend("string(").append(")").constData()),
              QStringLiteral("Genre"))
        << "attributes in name order";
    EXPECT_EQ(XPath(xml, QByteArray(entry).append("/SoftAttributeFilters/Filter[1]/FilterValue[1]/@Modifier").prepend("string(").append(")").constData()),
              QStringLiteral("<"));
    EXPECT_EQ(XPath(xml, QByteArray(entry).append("/SoftAttributeFilters/Filter[2]/@Priority").prepend("string(").append(")").constData()),
              QStringLiteral("1"));

    const TRef<TDBMusicTemplate> fromXML = NewMusicTemplate();
    fromXML->LoadFromXML(Root(xml).Get());
    EXPECT_TRUE(fromXML->Equals(music.Get(), 0)) << fromXML->GetXML(true).toStdString();
    // A second comparison that does not rely on Equals: a field that is written but that Equals
    // passed over would make the two texts differ.
    EXPECT_EQ(fromXML->GetXML(false), music->GetXML(false));
    EXPECT_EQ(fromXML->GetBlockConfig(2)->GetItem(0)->GetSoftAttributeFilters(),
              music->GetBlockConfig(2)->GetItem(0)->GetSoftAttributeFilters());
    EXPECT_EQ(fromXML->GetImportSettings()->GetSourceFolder(), QStringLiteral("/imports"));

    const TRef<IPersistentObject> json = music->Save(0);
    EXPECT_EQ(json->GetNamesArray(), (QStringList{"Name", "Description", "ImportSettings", "TransitionRules", "BlockConfig"}));
    // The JSON goes through its text form and is parsed again, so the test covers the round trip
    // and not just the object in memory.
    const TRef<IPersistentStorage> reread = JSONToPersistentStorage(json->AsJSon(false, true));
    const TRef<TDBMusicTemplate> fromJSON = NewMusicTemplate();
    fromJSON->Load(reread.Get());
    EXPECT_TRUE(fromJSON->Equals(music.Get(), 0));
    EXPECT_EQ(fromJSON->GetXML(false), music->GetXML(false));

    // A copy holds its own blocks; loading replaces everything.
    const TRef<IDBMusicTemplate> copy = QueryForced<IDBMusicTemplate>(music->Clone());
    EXPECT_TRUE(copy->Equals(music.Get(), 0));
    // Equal contents in different objects: changing a block of the copy must not reach the
    // original.
    EXPECT_NE(copy->GetBlockConfig(2).Get(), music->GetBlockConfig(2).Get());
    // The target is full and the document has nothing but empty blocks. Parts that the document
    // does not mention, such as the rules and the source folder, must be emptied too.
    fromJSON->LoadFromXML(Root(NewMusicTemplate()->GetXML(false)).Get());
    EXPECT_TRUE(fromJSON->Equals(NewMusicTemplate().Get(), 0));
    EXPECT_EQ(fromJSON->GetTransitionRules()->GetCount(), 0);
    EXPECT_EQ(fromJSON->GetImportSettings()->GetSourceFolder(), QString());
}

TEST_F(DBMusicTemplateTest, OnlyBlocksOneToSixteenAreRead)
{
    // The block numbers are 0, 17, missing and "x", none of them from 1 to 16. Each element has an
    // entry and the mode Exact, so one that landed in some block would change that block's count
    // or mode.
    QString xml = QStringLiteral("<TDBMusicTemplate Name=\"T\">"
                                 "<BlockConfig Block=\"0\" Mode=\"Exact\"><BlockConfigItem Folder=\"0\"/></BlockConfig>"
                                 "<BlockConfig Block=\"17\" Mode=\"Exact\"><BlockConfigItem Folder=\"17\"/></BlockConfig>"
                                 "<BlockConfig Mode=\"Exact\"><BlockConfigItem Folder=\"none\"/></BlockConfig>"
                                 "<BlockConfig Block=\"x\" Mode=\"Exact\"><BlockConfigItem Folder=\"x\"/></BlockConfig>");
    // Adds 982 more elements, 18 to 999, to show that any number of surplus blocks is passed over
    // without an error.
    for (int block = 18; block < 1000; ++block)
        xml += QStringLiteral("<BlockConfig Block=\"%1\"><BlockConfigItem/></BlockConfig>").arg(block);
    // Starts from a filled template, so the checks also need the old entries of blocks 2 and 16
    // and the random order of block 2 to be gone.
    const TRef<TDBMusicTemplate> music = FilledTemplate();
    music->LoadFromXML(Root(xml + QStringLiteral("</TDBMusicTemplate>")).Get());
    for (int block = 1; block <= 16; ++block) {
        EXPECT_EQ(music->GetBlockConfig(block)->GetCount(), 0) << block;
        EXPECT_EQ(music->GetBlockConfig(block)->GetMode(), mbmExactRepeat) << block;
    }
    // A later element for the same block loads over an earlier one.
    music->LoadFromXML(Root(QStringLiteral("<TDBMusicTemplate><BlockConfig Block=\"3\"><BlockConfigItem Folder=\"a\"/>"
                                           "</BlockConfig><BlockConfig Block=\" 3\" Source=\"External\">"
                                           "<BlockConfigItem Folder=\"b\"/></BlockConfig></TDBMusicTemplate>"))
                           .Get());
    // One entry, not two: the later element replaces the contents of the earlier one. Its number
    // is written " 3", so a leading blank does not stop it from being read as 3.
    ASSERT_EQ(music->GetBlockConfig(3)->GetCount(), 1);
    EXPECT_EQ(music->GetBlockConfig(3)->GetItem(0)->GetFolder(), QStringLiteral("b"));
    EXPECT_EQ(music->GetBlockConfig(3)->GetSource(), msExternal);
    // An entry of a class the factory does not know is skipped, the rest loads.
    music->LoadFromXML(Root(QStringLiteral("<TDBMusicTemplate><BlockConfig Block=\"1\"><BlockConfigItem Class=\"Bogus\" "
                                           "Folder=\"x\"/><BlockConfigItem Folder=\"y\"/></BlockConfig></TDBMusicTemplate>"))
                           .Get());
    // Only the entry with the class "Bogus" is dropped; its neighbour in the same block is still
    // read.
    ASSERT_EQ(music->GetBlockConfig(1)->GetCount(), 1);
    EXPECT_EQ(music->GetBlockConfig(1)->GetItem(0)->GetFolder(), QStringLiteral("y"));

    // JSON: the first 16 of 20 blocks; with 3, blocks 4 to 16 stay empty.
    const auto json = [](int iCount) {
        // Each block gets its own position as the folder of its single entry, so json(2) holds
        // folder "1" in the first block and "2" in the second. A shifted block would show at once.
        QStringList blocks;
        for (int k = 1; k <= iCount; ++k)
            blocks.append(QStringLiteral("{\"Mode\":\"Exact\",\"Items\":[{\"Folder\":\"%1\"}]}").arg(k));
        return JSONToPersistentStorage(QStringLiteral("{\"Name\":\"J\",\"BlockConfig\":[%1]}").arg(blocks.join(u',')));
    };
    music->Load(json(20).Get());
    for (int block = 1; block <= 16; ++block) {
        // An ASSERT, because the next line reads entry 0 and needs it to exist.
        ASSERT_EQ(music->GetBlockConfig(block)->GetCount(), 1);
        EXPECT_EQ(music->GetBlockConfig(block)->GetItem(0)->GetFolder(), QString::number(block));
        EXPECT_EQ(music->GetBlockConfig(block)->GetMode(), mbmExact);
    }
    // Saving gives 16 blocks again, so the four surplus ones from the text were not kept anywhere.
    EXPECT_EQ(music->Save(0)->FindValue(QStringLiteral("BlockConfig"))->AsArray()->GetCount(), 16);
    // Loaded over the 16 filled blocks from before, so blocks 4 to 16 must be reset although the
    // text says nothing about them.
    music->Load(json(3).Get());
    EXPECT_EQ(music->GetBlockConfig(3)->GetItem(0)->GetFolder(), QStringLiteral("3"));
    for (int block = 4; block <= 16; ++block) {
        EXPECT_EQ(music->GetBlockConfig(block)->GetCount(), 0);
        EXPECT_EQ(music->GetBlockConfig(block)->GetMode(), mbmExactRepeat);
    }
}

TEST_F(DBMusicTemplateTest, BlockEntriesAndTheirFilterDefaults)
{
    const TRef<IDBMusicBlockConfigItem> entry = NewEntry();
    EXPECT_EQ(entry->GetFolder(), QStringLiteral("unsorted"));
    EXPECT_EQ(entry->GetMode(), imFolder);
    EXPECT_EQ(entry->GetItemType(), pitUnknown);
    // Without filters neither form has "SoftAttributeFilters".
    EXPECT_EQ(entry->GetXML(false), QStringLiteral("<BlockConfigItem Folder=\"unsorted\"/>"));
    EXPECT_FALSE(entry->Save(0)->HasName(QStringLiteral("SoftAttributeFilters")));

    // A new entry starts in the folder "unsorted". The text below names no folder, so loading has
    // to replace that default by an empty one, not leave it standing.
    const TRef<IDBMusicBlockConfigItem> loaded = NewEntry();
    loaded->LoadFromXML(Root(QStringLiteral("<BlockConfigItem><SoftAttributeFilters><Filter Name=\"Genre\" "
                                            "Priority=\"x\"><FilterValue Value=\"Pop\"/><FilterValue Value=\"Rock\" "
                                            "MaxCount=\"3\" Weight=\"7\"/></Filter></SoftAttributeFilters>"
                                            "</BlockConfigItem>"))
                            .Get());
    EXPECT_EQ(loaded->GetFolder(), QString()) << "a stored entry without Folder has none";
    const TSoftAttributeFilterArray filters = loaded->GetSoftAttributeFilters();
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0].Name, QStringLiteral("Genre"));
    // The stored priority is "x", which is not a number; it reads as 0 and the rest of the filter
    // still loads.
    EXPECT_EQ(filters[0].Priority, 0);
    ASSERT_EQ(filters[0].Values.size(), 2);
    // Pop has neither attribute, so it gets weight 100 and maximum count 0, while Rock keeps the 7
    // and 3 given for it.
    EXPECT_EQ(filters[0].Values[0].Weight, 100);
    EXPECT_EQ(filters[0].Values[0].MaxCount, 0);
    EXPECT_EQ(filters[0].Values[1].Weight, 7);
    EXPECT_EQ(filters[0].Values[1].MaxCount, 3);

    loaded->Load(JSONToPersistentStorage(QStringLiteral("{\"SoftAttributeFilters\":[{\"Name\":\"Mood\",\"Penalty\":4,"
                                          "\"Values\":[{\"Value\":\"sad\"}]},{}]}"))
                     .Get());
    const TSoftAttributeFilterArray fromJSON = loaded->GetSoftAttributeFilters();
    // The second filter is an empty object. It is kept as a filter without name and values, not
    // dropped.
    ASSERT_EQ(fromJSON.size(), 2);
    EXPECT_EQ(fromJSON[0].Penalty, 4);
    // QList::value returns a default-constructed element for a missing index, so an empty list
    // does not trip an index assertion here.
    EXPECT_EQ(fromJSON[0].Values.value(0).Weight, 100);
    EXPECT_EQ(fromJSON[1].Name, QString());
    EXPECT_TRUE(fromJSON[1].Values.isEmpty());
    // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would become 0 and pass for a
    // valid priority, so the load has to throw instead.
    EXPECT_THROW(loaded->Load(JSONToPersistentStorage(QStringLiteral("{\"SoftAttributeFilters\":[{\"Priority\":4294967296}]}")).Get()),
                 EArgumentOutOfRangeException);

    // Clear empties the filters; Assign copies them.
    const TRef<IDBMusicBlockConfigItem> copy = NewEntry();
    // The filters travel in a circle: the copy starts as the entry without filters, receives two,
    // and is assigned back, so the entry can only have got them through Assign.
    copy->Assign(entry.Get());
    copy->SetSoftAttributeFilters(fromJSON);
    entry->Assign(copy.Get());
    EXPECT_EQ(entry->GetSoftAttributeFilters(), fromJSON);
    entry->Clear();
    EXPECT_TRUE(entry->GetSoftAttributeFilters().isEmpty());
}

TEST_F(DBMusicTemplateTest, TransitionRulesAndTemplates)
{
    const TRef<IDBTransitionRule> rule = NewRule();
    EXPECT_EQ(rule->GetMusicItemCount(), 1);
    EXPECT_EQ(rule->GetMinAheadCount(), 0);
    EXPECT_EQ(rule->GetFolder(), QStringLiteral("Unsorted"));
    // The folder is written although it is the default, but the item count of 1 and the ahead
    // count of 0 are not.
    EXPECT_EQ(rule->GetXML(false), QStringLiteral("<TransitionRule Folder=\"Unsorted\"/>"));

    const TRef<TDBTransitionTemplate> transitions = NewTransitionTemplate();
    transitions->SetName(QStringLiteral("Jingles"));
    transitions->SetDescription(QStringLiteral("Between songs"));
    const QString bare = transitions->GetXML(false);
    ExpectWellFormed(bare);
    // Unlike the music template, this one writes its class into the root element, and an empty
    // rule list leaves no Rules element.
    EXPECT_EQ(bare, QStringLiteral("<TDBTransitionTemplate Class=\"TDBTransitionTemplate\" Name=\"Jingles\" "
                                   "Description=\"Between songs\"/>"));
    // In JSON the class stands last, whereas in XML it is the first attribute.
    EXPECT_EQ(transitions->Save(0)->GetNamesArray(), (QStringList{"Name", "Description", "Class"}));

    rule->SetMinAheadCount(2);
    rule->SetItem2AttributeName(QStringLiteral("Mood"));
    rule->SetItem2AttributeValue(QStringLiteral("calm"));
    transitions->GetRules()->Add(rule.Get());
    const QString xml = transitions->GetXML(true);
    ExpectWellFormed(xml);
    EXPECT_EQ(XPath(xml, "string(/TDBTransitionTemplate/Rules/TransitionRule/@Item2AttributeValue)"), QStringLiteral("calm"));
    const TRef<IPersistentObject> json = transitions->Save(0);
    // Once there is a rule, "Rules" appears between the description and the class.
    EXPECT_EQ(json->GetNamesArray(), (QStringList{"Name", "Description", "Rules", "Class"}));

    const TRef<TDBTransitionTemplate> fromXML = NewTransitionTemplate();
    fromXML->LoadFromXML(Root(xml).Get());
    EXPECT_TRUE(fromXML->Equals(transitions.Get(), 0));
    const TRef<TDBTransitionTemplate> fromJSON = NewTransitionTemplate();
    fromJSON->Load(JSONToPersistentStorage(json->AsJSon(false, true)).Get());
    EXPECT_TRUE(fromJSON->Equals(transitions.Get(), 0));
    ASSERT_EQ(fromJSON->GetRules()->GetCount(), 1);
    EXPECT_EQ(fromJSON->GetRules()->GetItem(0)->GetMinAheadCount(), 2);
    // A stored rule without Folder has none.
    fromJSON->Load(JSONToPersistentStorage(QStringLiteral("{\"Rules\":{\"Items\":[{}]}}")).Get());
    // The object still held the rule with folder "Unsorted" from the load before. That default
    // belongs to newly created rules; a loaded rule takes an absent folder as empty.
    EXPECT_EQ(fromJSON->GetRules()->GetItem(0)->GetFolder(), QString());
}

TEST_F(DBMusicTemplateTest, DocumentsAreReadWithoutTheirDTDsAndEntities)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString secretFile = folder.filePath(QStringLiteral("secret.txt"));
    {
        // The inner scope closes the file, which writes its buffer to disk. Left open, the file
        // might still be empty when the document is read, and the checks below would prove
        // nothing.
        QFile file(secretFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TOPSECRET");
    }
    // The entity points at the file just written and is used as the text of the entry's Item
    // element, so its contents would end up in GetItem if it were resolved.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                       "<!DOCTYPE TDBMusicTemplate [<!ENTITY secret SYSTEM \"file://%1\">]>\n"
                                       "<TDBMusicTemplate Name=\"T\"><BlockConfig Block=\"1\"><BlockConfigItem>"
                                       "<Item>&secret;</Item></BlockConfigItem></BlockConfig></TDBMusicTemplate>")
                            .arg(secretFile);
    const TRef<TDBMusicTemplate> music = NewMusicTemplate();
    music->LoadFromXML(Root(xml).Get());
    // The document type declaration does not make the load fail: the entry is there, and the next
    // line has something to examine.
    ASSERT_EQ(music->GetBlockConfig(1)->GetCount(), 1);
    // Only the absence of the file's text is required; what the item holds instead is left open.
    EXPECT_FALSE(music->GetBlockConfig(1)->GetItem(0)->GetItem().contains(QStringLiteral("TOPSECRET")));
    EXPECT_FALSE(music->GetXML(false).contains(QStringLiteral("TOPSECRET")));
    // The declaration is not carried over into the XML that the template writes.
    EXPECT_FALSE(music->GetXML(false).contains(QStringLiteral("DOCTYPE")));
}
