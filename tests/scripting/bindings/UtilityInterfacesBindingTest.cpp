/*
 * Runs complete script programs against the XML, persistent value, SQL and list interfaces and
 * compares what they write or how they fail. The fixture's Run compiles and executes one text,
 * gathers its output and turns a thrown Exception into a string, so a test mostly checks two
 * strings. Configuration, temp folder and database file live in a temporary directory owned by the
 * fixture. The SQL test runs through a derived fixture once per database engine, and the list test
 * also works on the C++ object directly.
 */
#include "scripting/bindings/PersistentStorageInterfaceBinding.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "DB/Support/TestDatabases.h"
#include "Foundation/InterfaceList.h"
#include "Foundation/PersistentStorage.h"
#include "scripting/KestrovaScript.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both fields can be filled at once: what a script wrote before it failed is kept next to the
// error.
struct TRun
{
    QString Output;
    QString Error;
};

// Comparing std::string makes a failed check print readable text.
std::string S(const QString& iText)
{
    return iText.toStdString();
}

class UtilityInterfacesBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is created before the configuration is opened on it.
        QDir().mkpath(fDir.filePath(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(fDir.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        fInstance.SetTempFolder(fDir.path());
    }
    // fConfig is destroyed before fInstance, so the instance must let go of it first.
    void TearDown() override { fInstance.SetConfig(nullptr); }

    // A new script is used for each text, so variables do not carry over from one call to the
    // next; files in fDir and the instance data do.
    TRun Run(const QString& iText)
    {
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(iText);
        TRun run;
        // Appends, because one script may write many times. It is set before Compile so that no
        // output can be missed.
        script.SetOutput([&](const QString& iOutput) { run.Output += iOutput; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            // Compile errors and run-time errors end up in the same string, so a test that needs a
            // certain failure has to look at the message and not just at its presence.
            run.Error = e.Message();
        }
        return run;
    }

    // Declared first and so destroyed last: the directory is removed after the configuration and
    // the instance that use it are gone.
    QTemporaryDir fDir;
    TFakeInstanceData fInstance;
    TRef<TIniFileConfiguration> fConfig;
};

TEST_F(UtilityInterfacesBindingTest, ScriptBuildsAndWalksXML)
{
    // The loop by index writes the texts, the enumerator writes the names. The node with id 3 is
    // found by the query just because AddChild and SetAttribute changed the document itself and
    // not a copy. TrySelectNode reports a miss by returning false instead of raising, and
    // GetChildNodeText falls back to its default.
    const TRun run = Run(QStringLiteral(
        "var d: ISXMLDocument; n: ISXMLNode; l: ISXMLNodeList; e: ISXMLNodeListEnumerator; i: integer;\n"
        "    a: TStringList;\n"
        "begin\n"
        "  d := CreateXMLDocFromXML('<list a=\"1\" b=\"x\"><item>one</item><item>two</item></list>');\n"
        "  l := d.GetDocumentElement.SelectNodes('item');\n"
        "  for i := 0 to l.GetCount - 1 do Write(l.GetItem(i).GetNodeText, ',');\n"
        "  e := l.GetEnumerator;\n"
        "  while e.MoveNext do Write(e.GetCurrent.GetNodeName, ';');\n"
        "  n := d.GetDocumentElement.AddChild('item', 'three');\n"
        "  n.SetAttribute('id', '3');\n"
        "  if d.GetDocumentElement.TrySelectNode('item[@id=\"3\"]', n) then Write(n.GetNodeText);\n"
        "  if not d.GetDocumentElement.TrySelectNode('none', n) then Write('|none');\n"
        "  a := TStringList.Create;\n"
        "  d.GetDocumentElement.GetAttributes(a);\n"
        "  Write('|', a.CommaText, '|', d.GetDocumentElement.GetChildNodeText('missing', 'dflt'));\n"
        "  Write('|', CreateXMLDoc.GetXML(false) = '');\n"
        "end."));
    EXPECT_EQ(S(run.Error), "");
    EXPECT_EQ(S(run.Output), "one,two,item;item;three|none|a=1,b=x|dflt|TRUE");
}

TEST_F(UtilityInterfacesBindingTest, XMLErrorsReachTheScriptUnchanged)
{
    // The element is never closed, so parsing fails inside the call and the script's own except
    // block must get the error.
    const TRun broken = Run(QStringLiteral(
        "begin try CreateXMLDocFromXML('<a>'); except Write('caught'); end; end."));
    EXPECT_EQ(S(broken.Output), "caught") << S(broken.Error);

    // With no except block the error has to leave the script and reach the caller of Execute.
    const TRun missing = Run(QStringLiteral("begin CreateXMLDocFromFile('%1'); end.").arg(fDir.filePath(QStringLiteral("none.xml"))));
    EXPECT_FALSE(missing.Error.isEmpty());
    // Streams are not in the language: the methods keep their places only.
    EXPECT_FALSE(Run(QStringLiteral("var d: ISXMLDocument; begin d := CreateXMLDoc; d.LoadFromStream(nil); end.")).Error.isEmpty());
}

TEST_F(UtilityInterfacesBindingTest, NilArgumentsAndSelvesAreRefused)
{
    // The message carries the position of the argument, counted from 1, so the refusal names which
    // parameter was nil.
    const TRun nilArgument = Run(QStringLiteral(
        "var d: ISXMLDocument; begin d := CreateXMLDocFromXML('<a/>'); d.GetDocumentElement.AppendChild(nil); end."));
    EXPECT_TRUE(nilArgument.Error.contains(QStringLiteral("Parameter 1 is nil"))) << nilArgument.Error.toStdString();
    // d is declared but never assigned, so the call has no object behind it and must end in an
    // error, not a crash.
    const TRun nilSelf = Run(QStringLiteral("var d: ISXMLDocument; begin d.GetXML(false); end."));
    EXPECT_TRUE(nilSelf.Error.contains(QStringLiteral("nil"))) << nilSelf.Error.toStdString();
    // A value of another interface behind a variable of this one.
    const TRun foreign = Run(QStringLiteral(
        "var s: IPersistentStorage; x: IInterface; n: ISXMLNode;\n"
        "begin x := CreatePersistentObject; n := ISXMLNode(x); Write(n.GetNodeName); end."));
    EXPECT_FALSE(foreign.Error.isEmpty());
}

TEST_F(UtilityInterfacesBindingTest, JSONRoundTripsThroughPersistentValues)
{
    // The enumerator writes type ordinals: 1, "two", true, null and {} give 1 2 3 0 6. The setters
    // can be chained because they hand back an object, names are listed in the order they were
    // set, and a missing name gives the default. The last lines write the object as JSON, parse it
    // again and expect it to equal the original.
    const TRun run = Run(QStringLiteral(
        "var s: IPersistentStorage; a: IPersistentArray; o: IPersistentObject; e: IPersistentArrayEnumerator;\n"
        "    v: IPersistentStorage; names: TStringList;\n"
        "begin\n"
        "  a := JSONToPersistentStorage('[1, \"two\", true, null, {}]').AsArray;\n"
        "  e := a.GetEnumerator;\n"
        "  while e.MoveNext do Write(Ord(e.GetCurrent.GetType), ' ');\n"
        "  o := CreatePersistentObject;\n"
        "  o.SetString('name', 'Kestrova').SetNumber('count', 3).SetBoolean('on', true);\n"
        "  o.SetArray('list', a);\n"
        "  Write('|', o.FindInteger('count', 0), ' ', o.FindString('missing', 'x'));\n"
        "  if o.TryGetValue('name', v) then Write(' ', v.AsString.GetValue);\n"
        "  names := TStringList.Create; o.GetNames(names); Write('|', names.CommaText);\n"
        "  s := JSONToPersistentStorage(o.AsJSon(false, false));\n"
        "  Write('|', s.Equals(o), '|', s.AsJSon(false, false));\n"
        "end."));
    EXPECT_EQ(S(run.Error), "");
    // Numbers come back with a decimal part, so the integer 3 set by the script reads 3.0 in the
    // text.
    EXPECT_EQ(S(run.Output), "1 2 3 0 6 |3 x Kestrova|name,count,on,list|TRUE|"
                                         "{\"name\":\"Kestrova\",\"count\":3.0,\"on\":true,\"list\":[1.0,\"two\",true,null,{}]}");
    // Empty text is an error and does not count as a null value.
    const TRun empty = Run(QStringLiteral("begin JSONToPersistentStorage(''); end."));
    EXPECT_TRUE(empty.Error.contains(QStringLiteral("Unexpected JSON value class"))) << empty.Error.toStdString();
}

// A tree that held itself would never be freed and its JSON would never end.
TEST_F(UtilityInterfacesBindingTest, AValueCannotBeAddedInsideItself)
{
    // The cycle is tried directly, one level down, through an array, with Add, and by merging the
    // outer object into its own child, where the child would receive itself under the name 'c'.
    const char* const cases[] = {
        "o.SetObject('self', o);",
        "o.CreateObject('child').SetObject('parent', o);",
        "o.CreateArray('list').Add(o);",
        "o.Add('x', o);",
        "o.CreateObject('c').Merge(o);",
    };
    for (const char* statement : cases) {
        SCOPED_TRACE(statement);
        const TRun run = Run(QStringLiteral("var o: IPersistentObject; begin o := CreatePersistentObject; %1 end.")
                                 .arg(QString::fromLatin1(statement)));
        EXPECT_TRUE(run.Error.contains(QStringLiteral("A value cannot contain itself"))) << run.Error.toStdString();
    }
    // The counterpart: using a value that is already in the tree under a second name is allowed,
    // since neither entry contains the other. The refusal is about containment, not about being
    // used twice.
    EXPECT_EQ(Run(QStringLiteral("var o: IPersistentObject; begin o := CreatePersistentObject;"
                                 " o.SetObject('a', CreatePersistentObject); o.SetObject('b', o.FindObjectOrEmpty('a'));"
                                 " Write(o.AsJSon(false, false)); end."))
                  .Output.toStdString(),
              "{\"a\":{},\"b\":{}}");
}

TEST_F(UtilityInterfacesBindingTest, OutOfReachMethodsKeepTheirPlaces)
{
    // Sort and GetNamesArray are placeholders; the methods after them work.
    EXPECT_FALSE(Run(QStringLiteral("var a: IPersistentArray; begin a := CreatePersistentArray; a.Sort; end.")).Error.isEmpty());
    EXPECT_FALSE(Run(QStringLiteral("var o: IPersistentObject; begin o := CreatePersistentObject; o.GetNamesArray; end.")).Error.isEmpty());
    // MoveNext on a fresh enumerator steps to the first element, so one added number is enough for
    // TRUE.
    EXPECT_EQ(Run(QStringLiteral("var a: IPersistentArray; begin a := CreatePersistentArray; a.AddNumber(1);"
                                 " Write(a.GetEnumerator.MoveNext); end."))
                  .Output.toStdString(),
              "TRUE");
}

TEST_F(UtilityInterfacesBindingTest, EnumerationValuesAreRangeChecked)
{
    // The valid level is set first, so the error can be blamed on the second call. The cast gets
    // the 9 past the type check, which leaves the range check at the call to refuse it.
    const TRun run = Run(QStringLiteral(
        "var c: ISQLConnection; begin c := CreateSQLConnection('DriverID=SQLite;Database=%1');"
        " c.SetIsolationLevel(ilSerializable); c.SetIsolationLevel(TSQLIsolationLevel(9)); end.")
                             .arg(fDir.filePath(QStringLiteral("r.db"))));
    EXPECT_TRUE(run.Error.contains(QStringLiteral("Value out of range: 9"))) << run.Error.toStdString();
}

TEST_F(UtilityInterfacesBindingTest, InterfaceListHoldsObjectsAndRefusesAnUnmatchedUnlock)
{
    // Scripts get lists from the program; a script function would hand one over.
    TRef<TInterfaceList> list = MakeRef<TInterfaceList>();
    // The string object returned by the function lives until the end of this statement, long
    // enough for the new reference to be made from it.
    list->Add(TRef<IInterface>(CreatePersistentString(QStringLiteral("a")).Get()));
    list->Lock();
    // Asked while the lock is held: the thread that owns the lock must not block itself.
    EXPECT_EQ(list->GetCount(), 1);
    list->Unlock();
    // One Lock was already matched by the Unlock above, so this second one has no partner and must
    // raise instead of upsetting the lock.
    EXPECT_THROW(list->Unlock(), EListError);
    // With one element the valid index is 0, so 1 is the first index past the end.
    EXPECT_THROW(list->Get(1), EListError);
    EXPECT_THROW(list->SetCount(-1), EListError);
    // An interface constant is written as its GUID text, with braces.
    const TRun run = Run(QStringLiteral("var l: IInterfaceList; begin Write(IID_IInterfaceList); end."));
    EXPECT_EQ(S(run.Output), "{285DEA8A-B865-11D1-AAA7-00C04FB17A72}");
}

// Adds the engine parameter to the same fixture, so Run and the temporary directory work here
// unchanged.
class SQLBindingTest : public UtilityInterfacesBindingTest, public ::testing::WithParamInterface<TTestEngine>
{
};

TEST_P(SQLBindingTest, ScriptRunsPreparedStatements)
{
    // The engine comes from the test parameter, and the script learns of it just through the
    // connection string.
    TTestDatabase database(GetParam().Engine);
    // The {IF ...}{FI} parts let one CREATE TABLE serve both engines, with a different id column
    // for each. ExecuteInsert returns the new ids 1 and 2. Parameters are set by name or by
    // position, and positions and columns count from 1: parameter 1 is :min, column 3 is f. Both
    // rows have n of at least 7, hence 2 rows with 3 columns. The doubled quote in the script
    // stands for the one in it's.
    const TRun run = Run(QStringLiteral(
        "var c: ISQLConnection; s: ISQLPreparedStatement; r: ISQLResultSet; i: ISQLPreparedInsertStatement;\n"
        "begin\n"
        "  c := CreateSQLConnection('%1');\n"
        "  c.PrepareStatement('CREATE TABLE t (id {IF PG}SERIAL{FI}{IF SQLite}INTEGER{FI} PRIMARY KEY, name VARCHAR(50), n INTEGER, f FLOAT)').ExecuteUpdatePrepared;\n"
        "  c.BeginTransaction;\n"
        "  i := c.PrepareInsertStatement('id', 'INSERT INTO t (name, n, f) VALUES (:name, :n, :f)');\n"
        "  i.SetStringByName('name', 'it''s'); i.SetIntByName('n', 7); i.SetFloatByName('f', 1.5);\n"
        "  Write(i.ExecuteInsert, ' ');\n"
        "  i.SetStringByName('name', 'b'); i.SetValueByName('n', 8); i.SetFloatByName('f', 2.5);\n"
        "  Write(i.ExecuteInsert, ' ');\n"
        "  c.CommitTransaction;\n"
        "  s := c.PrepareStatement('SELECT name, n, f FROM t WHERE n >= :min ORDER BY id');\n"
        "  s.SetInt(1, 7);\n"
        "  r := s.ExecuteQueryPrepared;\n"
        "  Write(r.GetCount, ' ', r.GetColumnCount, ':');\n"
        "  while r.Next do Write(' ', r.GetString(1), '=', r.GetIntByName('n'), '/', r.GetFloat(3):0:1);\n"
        "  Write(' ', c.GetDriverID, ' ', c.PingServer);\n"
        "end.")
                             .arg(database.ConnectionString()));
    EXPECT_EQ(S(run.Error), "");
    // The driver name is the one part of the output that differs between the engines; ids, counts
    // and number formats must agree.
    EXPECT_EQ(S(run.Output), S(QStringLiteral("1 2 2 3: it's=7/1.5 b=8/2.5 %1 TRUE")
                                .arg(GetParam().Engine == seSQLite ? QStringLiteral("SQLite") : QStringLiteral("PG"))));
    // The binary-stream reader cannot be called; the methods after it can.
    const TRun binary = Run(QStringLiteral(
        "var r: ISQLResultSet; begin r := CreateSQLConnection('%1').PrepareStatement('SELECT 1').ExecuteQueryPrepared;"
        " r.GetBinaryStream(1); end.").arg(database.ConnectionString()));
    // The query itself has a row to read, but the error is expected without checking its text.
    EXPECT_FALSE(binary.Error.isEmpty());
}

// Each engine gets its own named test instance, so a failure shows which database it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, SQLBindingTest, ::testing::Values(cTestSQLite, cTestPostgreSQL), TTestEngineName());

}  // namespace
