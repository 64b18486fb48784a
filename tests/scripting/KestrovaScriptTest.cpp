/*
 * Runs small scripts through TKestrovaScript and compares the text they write, the exception
 * message that stops them or the state they leave behind. A source comes from a file in the test's
 * temporary folder or straight through SetText, and CompileAndRun turns most of them into a TRun
 * that holds output and error. What a script sees of the program, such as the root folder, the
 * region tables and the settings, comes from a fake instance that the test fills before loading.
 * Two things outlive a single script, the process's working folder and the static counter object,
 * and the tests that use them put them back or release them.
 */
#include "scripting/KestrovaScript.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Foundation/FileTools.h"
#include "Foundation/ValueFormats.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/ScriptBinding.h"
#include "scripting/ScriptPackage.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, so a test can name a nested path such as
// scripts/lib/helper.kvs without preparing it. The text is stored as UTF-8; content that needs
// other bytes has to go through WriteFileBytes directly.
void Write(const QString& iPath, const QString& iText)
{
    QDir().mkpath(QFileInfo(iPath).absolutePath());
    WriteFileBytes(iPath, iText.toUtf8());
}

// Both fields can be filled at once: a script that writes a line and then fails leaves the line in
// Output and the message in Error. An empty Error means that neither compiling nor executing
// threw.
struct TRun
{
    QString Output;
    QString Error;
};

// The output function has to be set before Compile, because one set afterwards receives nothing,
// as the test of FindProcedure shows. Compile and Execute share one try block, so a script that
// does not compile is not executed and its messages arrive in Error in the same way as a runtime
// error.
TRun CompileAndRun(TKestrovaScript& ioScript)
{
    TRun run;
    ioScript.SetOutput([&](const QString& iText) { run.Output += iText; });
    try {
        ioScript.Compile();
        ioScript.Execute();
    } catch (const Exception& e) {
        // Exception is the one type turned into a result here; an exception of any unrelated type
        // leaves the function and fails the test.
        run.Error = e.Message();
    }
    return run;
}

class KestrovaScriptTest : public ::testing::Test
{
protected:
    // The folder is removed with its contents when the fixture is destroyed. GoogleTest builds a
    // new fixture for each test, so names like main.kvs or plain.bin can be used again without
    // meeting an older file.
    QTemporaryDir fDir;
    TFakeInstanceData fInstance;
    QString Path(const QString& iName) const { return fDir.filePath(iName); }
};

}  // namespace

TEST_F(KestrovaScriptTest, IncludesResolveAgainstTheScriptFolderAndTheRootFolder)
{
    fInstance.SetRootFolder(Path(QStringLiteral("root")));  // without a trailing delimiter
    Write(Path(QStringLiteral("scripts/main.kvs")),
          QStringLiteral("{$I lib\\helper}\n{$I $rootfolder\\lib\\common}\nbegin WriteLn(Helper, ' ', Common); end."));
    // The extension is tried as given, then .kvs, then .kvsx.
    Write(Path(QStringLiteral("scripts/lib/helper.kvs")), QStringLiteral("function Helper: string; begin Result := 'helper'; end;"));
    Write(Path(QStringLiteral("root/lib/common.kvs")), QStringLiteral("function Common: string; begin Result := 'common'; end;"));
    // A file of the same name in the working folder is not taken.
    Write(Path(QStringLiteral("cwd/lib/helper.kvs")), QStringLiteral("this does not compile"));
    // The working folder belongs to the whole process, so it is put back before the comparisons of
    // the result. In between, the decoy in cwd/lib is what a lookup of lib\helper relative to the
    // working folder would find, and its text would end up in run.Error.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(Path(QStringLiteral("cwd")));
    TKestrovaScript script(&fInstance, nullptr);
    script.LoadFromFile(Path(QStringLiteral("scripts/main.kvs")));
    const TRun run = CompileAndRun(script);
    // Resolving includes must not be done by switching the working folder and leaving it switched.
    EXPECT_EQ(QDir::currentPath(), Path(QStringLiteral("cwd")));
    QDir::setCurrent(saved);
    EXPECT_EQ(run.Error.toStdString(), "");
    // WriteLn puts its arguments together without separators and adds one line feed: 'helper', ' '
    // and 'common' become "helper common\n".
    EXPECT_EQ(run.Output.toStdString(), "helper common\n");
}

TEST_F(KestrovaScriptTest, IncludeEdgeCases)
{
    // With a trailing delimiter this time, the other form a root folder may have.
    fInstance.SetRootFolder(Path(QStringLiteral("root/")));
    // The file exists under the root folder, so the case with $ROOTFOLDER can fail for no other
    // reason than the spelling of the prefix.
    Write(Path(QStringLiteral("root/lib/common.kvs")), QStringLiteral("const X = 1;"));
    // Two kinds of cycle: self.kvs includes itself, while a.kvs and b.kvs include each other. From
    // main.kvs the second one runs a, b, a, so the check has to look at the whole chain of open
    // files and not just at the including file.
    Write(Path(QStringLiteral("self.kvs")), QStringLiteral("{$I self.kvs}"));
    Write(Path(QStringLiteral("a.kvs")), QStringLiteral("{$I b}"));
    Write(Path(QStringLiteral("b.kvs")), QStringLiteral("{$I a}"));
    const struct
    {
        const char* Text;
        const char* ErrorPart;
    } cases[] = {
        // The prefix in capitals is no root-folder prefix.
        {"{$I $ROOTFOLDER\\lib\\common}\nbegin end.", "Unable to find file '$ROOTFOLDER\\lib\\common'"},
        {"{$I missing}\nbegin end.", "[Error] (1:1): Unable to find file 'missing'"},
        {"{$I self.kvs}\nbegin end.", "Recursive include"},
        {"{$I a}\nbegin end.", "Recursive include"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The same file is overwritten for each case, and a new script object loads it, so no
        // include chain or message is carried over from the case before.
        Write(Path(QStringLiteral("main.kvs")), QString::fromLatin1(c.Text));
        TKestrovaScript script(&fInstance, nullptr);
        script.LoadFromFile(Path(QStringLiteral("main.kvs")));
        const TRun run = CompileAndRun(script);
        // Compares a part of the message, since some of these texts go on with more than the case
        // cares about, such as a position in front.
        EXPECT_TRUE(run.Error.contains(QLatin1String(c.ErrorPart))) << run.Error.toStdString();
    }
}

TEST_F(KestrovaScriptTest, CompileMessagesAreJoinedWithLineFeedCarriageReturn)
{
    TKestrovaScript script(&fInstance, nullptr);
    script.SetText(QStringLiteral("procedure P;\nvar unused: integer;\nbegin\nend;\n\nbegin\n  x := 1;\nend."));
    const TRun run = CompileAndRun(script);
    EXPECT_EQ(run.Error.toStdString(),
              "[Hint] (2:5): Variable 'unused' never used\n\r[Error] (7:3): Unknown identifier 'x'\n\r");
}

TEST_F(KestrovaScriptTest, RuntimeErrorsNameTheirPosition)
{
    const struct
    {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"var a, b: integer;\nbegin\n  b := 0;\n  a := 10 div b;\nend.", "Runtime error: (4,3) Division by zero"},
        {"procedure Fail;\nbegin\n  raise Exception.Create('stop here');\nend;\nbegin\n  Fail;\nend.",
         "Runtime error: (3,3) stop here"},
        {"var a: array of integer;\nbegin\n  SetLength(a, 2);\n  a[2] := 1;\nend.", "Runtime error: (4,3) Out of record fields range"},
        {"begin\n  StrToInt('x1');\nend.", "Runtime error: (2,3) 'x1' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(QString::fromLatin1(c.Text));
        EXPECT_EQ(CompileAndRun(script).Error.toStdString(), c.Error);
    }
}

TEST_F(KestrovaScriptTest, CoreTypesAndConstants)
{
    TKestrovaScript script(&fInstance, nullptr);
    // Compiling this text is half of the test: every type and constant named here must be known
    // without adding a plug-in. Constants with a listed value are compared inside the script and
    // print TRUE, while Low and High give the bounds of the array types.
    script.SetText(QStringLiteral(
        "var p: TPeakData; r: TRegionConfigArray; a: TAllRegionConfigArray; q: TAudioQuality;\n"
        "begin\n"
        "  WriteLn(AllPlaylistItemTypes, ' ', DefaultEventLogCategories, ' ', AutoCuePositions);\n"
        "  WriteLn(cdDBConnectionDetails = $00010004, ' ', pidSnapshot = $4000000, ' ', pidOther, ' ', ccMain);\n"
        "  WriteLn(Low(p), ' ', High(p), ' ', Low(r), ' ', High(r), ' ', Low(a), ' ', High(a));\n"
        "  q := apHigh;\n"
        "  WriteLn(Ord(q), ' ', Ord(High(TPlayerState)), ' ', IID_IPersistentObject, ' ', HTTPBearerUser);\n"
        "  WriteLn(IID_IScript);\n"
        "  try\n"
        "    raise EMessage.Create('operator text');\n"
        "  except\n"
        "    on E: EMessage do WriteLn('caught ', E.Message);\n"
        "  end;\n"
        "end."));
    const TRun run = CompileAndRun(script);
    EXPECT_EQ(run.Error.toStdString(), "");
    // Read line by line against the WriteLn calls. 2147483648 is 2 to the power of 31, so pidOther
    // must not turn negative in a signed 32-bit integer. The bounds come out as 0 to 4095, 1 to
    // 255 and 0 to 255. The interface identifier is converted to capitals with braces, the form in
    // which the script prints it.
    EXPECT_EQ(run.Output.toStdString(),
              "31 1 14\nTRUE TRUE 2147483648 Kestrova\n0 4095 1 255 0 255\n1 16 "
                  + IPersistentObject::InterfaceID().toString(QUuid::WithBraces).toUpper().toStdString()
                  + " ___BEARER___\n{62E14A86-ACFD-47B6-A4A7-203C2867E603}\ncaught operator text\n");
}

// The region tables keep their declared bounds: the configured regions
// from 1, every region and the mapping from 0.
TEST_F(KestrovaScriptTest, RegionTablesReachScriptsWithTheirBounds)
{
    // Regions 0, 1 and 255 sit at the ends of the two tables. If the table that begins at 1 were
    // handed over as if it began at 0, r[1] and r[255] would each show a neighbour's entry.
    fInstance.SetRegionConfig(0, {QStringLiteral("ALL"), QStringLiteral("Common")});
    fInstance.SetRegionConfig(1, {QStringLiteral("N"), QStringLiteral("North")});
    fInstance.SetRegionConfig(255, {QStringLiteral("Z"), QStringLiteral("Last")});
    // The parsed map merely supplies a complete table; the three entries set below are the ones
    // the script reads back.
    TByteMap mapping = ParseByteMap(QString());
    mapping[0] = 0;
    mapping[3] = 1;
    mapping[255] = 7;
    fInstance.SetRegionalization({}, mapping, 2);
    TKestrovaScript script(&fInstance, nullptr);
    // Assigning the results to variables of the declared types makes the compiler check the types
    // too, and reading Name from some entries and Code from others covers both fields.
    script.SetText(QStringLiteral(
        "var r: TRegionConfigArray; a: TAllRegionConfigArray; m: TRegionMappingArray;\n"
        "begin\n"
        "  r := Instance.GetRegionConfig;\n"
        "  a := Instance.GetAllRegionConfig;\n"
        "  m := Instance.GetRegionMapping;\n"
        "  WriteLn(r[1].Name, ' ', r[255].Code, ' ', a[0].Name, ' ', a[1].Code);\n"
        "  WriteLn(m[0], ' ', m[3], ' ', m[255]);\n"
        "end."));
    const TRun run = CompileAndRun(script);
    EXPECT_EQ(run.Error.toStdString(), "");
    // r[1] is North and r[255] is Z, both at the index they were set with; a[0] exists in the
    // second table alone and is Common.
    EXPECT_EQ(run.Output.toStdString(), "North Z Common N\n0 1 7\n");
}

TEST_F(KestrovaScriptTest, ProgramExceptionsReachScriptsAsTheirBoundClass)
{
    TKestrovaScript script(&fInstance, nullptr);
    // The unit is built by a lambda that is called on the spot, which keeps its type local to this
    // argument.
    script.AddEnginePlugin([] {
        struct TUnit : TPSPlugin
        {
            void CompileImport1(TScriptCompiler& iCompiler) override
            {
                // Adds declaration and body together. The body throws a C++ exception, which has
                // to cross the script engine and arrive in the script's own except block.
                iCompiler.AddDelphiFunction(QStringLiteral("procedure Disconnected;"),
                                            [](TPSCallArgs&) -> TPSValue { throw ENotConnected(QStringLiteral("gone")); });
            }
        };
        return std::make_unique<TUnit>();
    }());
    // The order of the two handlers matters. EMessage comes first, so if the exception arrived as
    // an EMessage or a class derived from it, the script would write 'message' and the second
    // handler would not be reached.
    script.SetText(QStringLiteral("begin try Disconnected; except on E: EMessage do WriteLn('message'); "
                                  "on E: ENotConnected do WriteLn('not connected ', E.Message); end; end."));
    const TRun run = CompileAndRun(script);
    EXPECT_EQ(run.Output.toStdString(), "not connected gone\n");
}

TEST_F(KestrovaScriptTest, BindingUnitsByNameWithPlaceholdersAndForwardInterfaces)
{
    // A program interface of three methods; the second cannot be expressed.
    struct ICounter : public virtual IInterface
    {
        // This identifier is what connects both sides: AddInterface registers it with the
        // compiler, and Query<ICounter> finds the C++ interface by it. The script can then use
        // IID_ICounter, although the unit declares no such constant itself.
        KV_INTERFACE_ID("{5B0D7F2E-1C44-4E0A-9D3B-6A1F2C3D4E5F}")
        virtual int Value() = 0;
        virtual void Traverse() = 0;
        virtual void Add(int iDelta) = 0;
    };
    struct TCounter : TRefCounted, ICounter
    {
        int fValue = 0;
        int Value() override { return fValue; }
        // A value that Add cannot reach in this test, so an unwanted call of this method would
        // show in the counter.
        void Traverse() override { fValue = -1000; }
        void Add(int iDelta) override { fValue += iDelta; }
    };
    // Static, so that the lambdas below can use it without capturing it. It also lets one object
    // live through several script runs, which is how the last check can see that the refused calls
    // changed nothing.
    static TRef<TCounter> counter;
    counter = MakeRef<TCounter>();
    TScriptBindingRegistry::Register(QStringLiteral("CounterTest"), [] {
        struct TUnit : TPSPlugin
        {
            void CompileImport1(TScriptCompiler& c) override
            {
                // The parent interface. Its methods come first in the table, which counts for the
                // slot number checked below.
                TPSInterfaceType* root = c.FindInterface(QStringLiteral("IUNKNOWN"));
                // Named before its declaration: declared forward first.
                c.AddInterface(root, ICounter::InterfaceID(), QStringLiteral("ICounter"));
                // The result type must already be known by name when this declaration is parsed,
                // which is why the forward declaration stands before it.
                c.AddDelphiFunction(QStringLiteral("Function GetCounter : ICounter"),
                                    [](TPSCallArgs&) { return TPSValue::Intf(TRef<IInterface>(counter.Get())); });
                // The same call again, now to get the type that the methods are attached to.
                TPSInterfaceType* intf = c.AddInterface(root, ICounter::InterfaceID(), QStringLiteral("ICounter"));
                intf->Query = [](IInterface* o) { return TRef<IInterface>(Query<ICounter>(o)); };
                // Gets the C++ interface from the object the script calls the method on. The
                // bodies below take a copy of this lambda, because they run after CompileImport1
                // has returned and its local variables are gone.
                const auto self = [](TPSCallArgs& a) { return Query<ICounter>(a.Self()->InterfaceObject()); };
                c.RegisterMethod(intf, QStringLiteral("Function Value : integer"),
                                 [self](TPSCallArgs& a) { return TPSValue::Int(self(a)->Value()); });
                // Registered under a name that stands in for the real method and keeps its place
                // in the order. The body works, yet a script must not be able to call it by this
                // name.
                c.RegisterMethod(intf, QStringLiteral("Procedure FilteredMethod_0123456789ABCDEF0123456789ABCDEF"),
                                 [self](TPSCallArgs& a) { self(a)->Traverse(); return TPSValue(); });
                // TSeekOrigin is not declared in this unit, and the registration answers false.
                // The method still takes its place in the list, so those after it keep their
                // slots.
                EXPECT_FALSE(c.RegisterMethod(intf, QStringLiteral("Procedure Seek( iOrigin : TSeekOrigin)"), {}));
                c.RegisterMethod(intf, QStringLiteral("Procedure Add( iDelta : integer)"),
                                 [self](TPSCallArgs& a) { self(a)->Add(int(ValueToInt(a[0]))); return TPSValue(); });
                // Value, the placeholder, Seek and Add have the indexes 0 to 3. Three inherited
                // methods come before them, so Add is at 3 + 3 = 6. Were the refused Seek left
                // out, Add would move up by one.
                EXPECT_EQ(intf->SlotOf(&intf->Methods[3]), 6);
            }
        };
        return std::make_unique<TUnit>();
    });
    const auto run = [&](const char* iText) {
        TKestrovaScript script(&fInstance, nullptr);
        // Written in another case than the registered CounterTest, and still found. The second
        // name belongs to no unit; the first run below ends without an error, so an unknown name
        // is passed over.
        script.AddPSPlugin(QStringLiteral("countertest"));
        script.AddPSPlugin(QStringLiteral("NoSuchUnit"));
        script.SetText(QString::fromLatin1(iText));
        return CompileAndRun(script);
    };
    TRun r = run("var c: ICounter; begin c := GetCounter; c.Add(5); c.Add(2); WriteLn(c.Value, ' ', Assigned(c), ' ', "
                 "Supports(c, IID_ICounter)); end.");
    EXPECT_EQ(r.Error.toStdString(), "");
    EXPECT_EQ(r.Output.toStdString(), "7 TRUE TRUE\n");
    // Read from the C++ object: 5 + 2 = 7 shows that the script worked on this very object.
    EXPECT_EQ(counter->fValue, 7);
    r = run("begin GetCounter.FilteredMethod_0123456789ABCDEF0123456789ABCDEF; end.");
    EXPECT_TRUE(r.Error.contains(QLatin1String("Unknown identifier"))) << r.Error.toStdString();
    r = run("begin GetCounter.Seek(0); end.");
    EXPECT_TRUE(r.Error.contains(QLatin1String("Unknown identifier 'Seek'"))) << r.Error.toStdString();
    // Both refused scripts left the counter as it was, neither at -1000 nor reset.
    EXPECT_EQ(counter->fValue, 7);
    // Releases the object here; a static reference would otherwise hold it until the process ends.
    counter = {};
}

TEST_F(KestrovaScriptTest, ProceduresAreFoundByNameWithoutCase)
{
    TKestrovaScript script(&fInstance, nullptr);
    script.SetText(QStringLiteral("var total: integer;\nprocedure onfoo(a: integer; const s: string);\n"
                                  "begin total := total + a; WriteLn(s, total); end;\nbegin end."));
    // Compiled but not executed: a procedure can be looked up and called without running the main
    // block.
    script.Compile();
    QString output;
    script.SetOutput([&](const QString& iText) { output += iText; });
    // An unknown name gives an empty routine that tests as false, so a caller can check for an
    // optional procedure without catching an exception.
    EXPECT_FALSE(script.FindProcedure(QStringLiteral("OnBar")));
    const TScriptRoutine routine = script.FindProcedure(QStringLiteral("OnFoo"));
    ASSERT_TRUE(routine);
    // The output was set after compiling: it goes nowhere, the procedure runs anyway.
    routine({3, QStringLiteral("t=")});
    routine({4, QStringLiteral("t=")});
    // total is the first global and keeps its value between calls: 0 + 3 + 4 = 7.
    EXPECT_EQ(script.Runtime()->Globals[0].I, 7);
}

TEST_F(KestrovaScriptTest, PackagesMadeWithOpensslRun)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    Write(Path(QStringLiteral("plain.kvs")), QStringLiteral("begin WriteLn('from a package ', Chr(233)); end."));
    // The content is Windows-1252: é is one byte.
    QByteArray bytes = QByteArray("begin WriteLn('from a package ', '") + char(0xE9) + "'); end.";
    // Written as raw bytes, since Write would store the character as the two bytes C3 and A9.
    WriteFileBytes(Path(QStringLiteral("plain.bin")), bytes);
    // Encrypting needs the certificate alone. The matching private key is used when the script
    // loads the package.
    WriteFileBytes(Path(QStringLiteral("package.crt")), ScriptPackageCertificate());
    // All three forms are written to the same file name, so the loader has to tell them apart by
    // their content.
    for (const char* form : {"DER", "PEM", "SMIME"}) {
        SCOPED_TRACE(form);
        // The mixed case of the extension is intended: a package must be recognised however its
        // extension is written.
        const QString package = Path(QStringLiteral("Script.KvSx"));
        QProcess process;
        // The option -binary keeps openssl from converting line ends, so the decrypted bytes equal
        // those of plain.bin.
        process.start(openssl, {QStringLiteral("cms"), QStringLiteral("-encrypt"), QStringLiteral("-binary"),
                                QStringLiteral("-aes256"), QStringLiteral("-in"), Path(QStringLiteral("plain.bin")),
                                QStringLiteral("-outform"), QLatin1String(form), QStringLiteral("-out"), package,
                                Path(QStringLiteral("package.crt"))});
        // False also when the program could not be started, so the exit code below is read from a
        // process that really ended.
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        TKestrovaScript script(&fInstance, nullptr);
        script.LoadFromFile(package);
        const TRun run = CompileAndRun(script);
        EXPECT_EQ(run.Error.toStdString(), "");
        EXPECT_EQ(run.Output, QStringLiteral("from a package \u00E9\n"));
    }
    // A package for another key, and bytes that are no package, are refused.
    WriteFileBytes(Path(QStringLiteral("broken.kvsx")), QByteArray("begin end."));
    TKestrovaScript script(&fInstance, nullptr);
    // The bytes would be a valid script as text. With this extension they must be refused and not
    // compiled as they stand.
    EXPECT_THROW(script.LoadFromFile(Path(QStringLiteral("broken.kvsx"))), EMessage);
    // Another extension is text, whatever it holds.
    Write(Path(QStringLiteral("script.txt")), QStringLiteral("begin WriteLn('text'); end."));
    // The same object is used again after the failed load, which must not have left it unusable.
    script.LoadFromFile(Path(QStringLiteral("script.txt")));
    EXPECT_EQ(CompileAndRun(script).Output.toStdString(), "text\n");
    EXPECT_THROW(script.LoadFromFile(Path(QStringLiteral("missing.kvs"))), EFOpenError);
}

// The built-in key is only the default: a key file named in the settings
// opens the packages made for its certificate, and only those.
TEST_F(KestrovaScriptTest, APackageKeyFileInTheSettingsReplacesTheBuiltInKey)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    ASSERT_FALSE(openssl.isEmpty()) << "openssl is not installed";
    // Uses EXPECT, so a failed step is reported with openssl's own error text and the test goes on
    // to the next step.
    const auto run = [&](const QStringList& iArguments) {
        QProcess process;
        process.start(openssl, iArguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    // Makes a self-signed certificate with its own key. The option -nodes leaves the key without a
    // passphrase, and -subj answers the questions openssl would otherwise ask on the terminal.
    run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=station"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-keyout"), Path(QStringLiteral("own.key")), QStringLiteral("-out"),
         Path(QStringLiteral("own.crt"))});
    // The setting names a single file, so certificate and key are put into one, in this order.
    WriteFileBytes(Path(QStringLiteral("own.pem")),
                   ReadFileBytes(Path(QStringLiteral("own.crt"))) + ReadFileBytes(Path(QStringLiteral("own.key"))));
    WriteFileBytes(Path(QStringLiteral("plain.bin")), QByteArray("begin WriteLn('own key'); end."));
    const QString package = Path(QStringLiteral("own.kvsx"));
    run({QStringLiteral("cms"), QStringLiteral("-encrypt"), QStringLiteral("-binary"), QStringLiteral("-aes256"),
         QStringLiteral("-in"), Path(QStringLiteral("plain.bin")), QStringLiteral("-outform"), QStringLiteral("DER"),
         QStringLiteral("-out"), package, Path(QStringLiteral("own.crt"))});

    QDir().mkpath(Path(QStringLiteral("config")));
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
    fInstance.SetConfig(config.Get());
    {
        TKestrovaScript script(&fInstance, nullptr);
        EXPECT_THROW(script.LoadFromFile(package), EMessage) << "the built-in key opened another key's package";
        // The script object exists already and is not told of the change. The load that follows
        // succeeds, so the setting is read at each load and not once at construction.
        config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                            QStringLiteral("ScriptPackageKeyFile"), Path(QStringLiteral("own.pem")));
        script.LoadFromFile(package);
        EXPECT_EQ(CompileAndRun(script).Output.toStdString(), "own key\n");
        // Back to the default.
        config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Options"),
                            QStringLiteral("ScriptPackageKeyFile"), QString());
        EXPECT_THROW(script.LoadFromFile(package), EMessage);
    }
    // The instance belongs to the fixture and lives longer than the local config, so it is
    // detached before config goes out of scope.
    fInstance.SetConfig(nullptr);
}
