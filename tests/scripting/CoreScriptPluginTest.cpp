#include "scripting/CoreScriptPlugin.h"

#include "Actions/FakeMixerDevices.h"
#include "Actions/MixerControl.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Playlist/Playlists/Playlist.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "Support/AiosmtpdReceiver.h"
#include "scripting/Engine/ScriptRuntime.h"
#include "scripting/KestrovaScript.h"
#include "scripting/ScriptTestServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct TRun
{
    QString Output;
    QString Error;
};

class CoreScriptPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(fDir.filePath(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(fDir.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        fInstance.SetTempFolder(fDir.path());
    }
    void TearDown() override { fInstance.SetConfig(nullptr); }

    // Compiles the text (with a current playlist when given) and runs it.
    TRun Run(const QString& iText, IPlaylist* iPlaylist = nullptr)
    {
        TKestrovaScript script(&fInstance, iPlaylist);
        script.SetText(iText);
        TRun run;
        script.SetOutput([&](const QString& iOutput) { run.Output += iOutput; });
        try {
            script.Compile();
            script.Execute();
        } catch (const Exception& e) {
            run.Error = e.Message();
        }
        return run;
    }

    QString Path(const QString& iName) const { return fDir.filePath(iName); }

    QTemporaryDir fDir;
    TFakeInstanceData fInstance;
    TRef<TIniFileConfiguration> fConfig;
};

// The names of the procedures a compiled script knows.
QStringList DeclaredNames(TKestrovaScript& iScript)
{
    QStringList names;
    for (auto it = iScript.Runtime()->Program().RoutineByName.cbegin(); it != iScript.Runtime()->Program().RoutineByName.cend(); ++it)
        names << it.key();
    return names;
}

} // namespace

TEST_F(CoreScriptPluginTest, EveryRowOfTheTableIsDeclaredWithItsHeader)
{
    const QStringList headers = TCoreScriptPlugin::Headers(false);
    ASSERT_EQ(headers.size(), 86);
    // Two headers end without a semicolon, as the table has them.
    EXPECT_FALSE(headers.at(56).endsWith(u';'));
    EXPECT_FALSE(headers.at(58).endsWith(u';'));
    TKestrovaScript script(&fInstance, nullptr);
    script.SetText(QStringLiteral("begin end."));
    ASSERT_NO_THROW(script.Compile());
    const QStringList names = DeclaredNames(script);
    for (const QString& header : headers) {
        const QString name = header.section(u' ', 1, 1).section(u'(', 0, 0).section(u':', 0, 0).section(u';', 0, 0);
        EXPECT_TRUE(names.contains(name.toUpper())) << header.toStdString();
    }
}

TEST_F(CoreScriptPluginTest, CurrentPlaylistHasTheResultTypeOfTheScriptsSetting)
{
    // The playlist form is declared only for a script that belongs to a playlist.
    EXPECT_TRUE(TCoreScriptPlugin::Headers(true).contains(QStringLiteral("function CurrentPlaylist: IPlaylist;")));
    EXPECT_TRUE(TCoreScriptPlugin::Headers(false).contains(QStringLiteral("function CurrentPlaylist: IPlaybackControl;")));
    const QString usesPlaylist = QStringLiteral("var p: IPlaylist; begin p := CurrentPlaylist; end.");
    EXPECT_FALSE(Run(usesPlaylist).Error.isEmpty());
    // Without an engine the playback-control form raises when it is called, not when it compiles.
    const TRun control = Run(QStringLiteral("var c: IPlaybackControl; begin c := CurrentPlaylist; end."));
    EXPECT_TRUE(control.Error.contains(QStringLiteral("Engine not found"))) << control.Error.toStdString();
}

TEST_F(CoreScriptPluginTest, PlainFunctionsGiveTheTablesValues)
{
    struct TCase
    {
        const char* Expression;
        const char* Expected;
    };
    const TCase cases[] = {
        {"URLEncode(' /a')", "%20%2Fa"},
        {"URLEncodeUTF8('é')", "%C3%A9"},
        {"URLEncodeAnsi('\xE2\x82\xAC' + #129)", "%80%81"},  // bytes 128 and 129 both encoded
        {"FloatToStr(LinearToDB(0))", "-200"},
        {"FloatToStr(DBToLinear(-200))", "0"},
        {"FloatToStr(DBToScale(0, 0))", "1"},
        {"FloatToStr(ScaleToDB(1, 0))", "0"},
        {"DateTimeToISO8601(0, true, false)", ""},
        {"DateTimeToISO8601(0, false, true)", "1899-12-30T00:00:00.000"},
        {"IntToHex(255, 4)", "00FF"},
        {"IntToHex(-1, 2)", "FFFFFFFFFFFFFFFF"},
        {"StringReplace('aAaA', 'a', 'b')", "bAbA"},
        {"ExtractFileExt('/x/a.b/c')", ""},
        {"ChangeFileExt('/x/a.kvs', '.txt')", "/x/a.txt"},
        {"FloatToStr(TimeValueToDateTime(DateTimeToTimeValue(0.5)))", "0.5"},
        {"IntToStr(ISOWeek(EncodeDate(2027, 1, 1)))", "53"},
    };
    for (const TCase& c : cases) {
        const TRun run = Run(QStringLiteral("begin Write(%1); end.").arg(QString::fromUtf8(c.Expression)));
        EXPECT_EQ(run.Error, QString()) << c.Expression;
        EXPECT_EQ(run.Output, QString::fromUtf8(c.Expected)) << c.Expression;
    }
}

TEST_F(CoreScriptPluginTest, PregMatchAlwaysGivesAList)
{
    const TRun run = Run(QStringLiteral(
        "var m: IStrings; begin\n"
        "  if preg_match('x(\\d+)', 'abc', m) then Write('match') else Write('none');\n"
        "  if m <> nil then Write(' list');\n"
        "  if preg_match('b(\\w)', 'abc', m) then Write(' match');\n"
        "end."));
    EXPECT_EQ(run.Error, QString());
    EXPECT_EQ(run.Output, QStringLiteral("none list match"));
}

TEST_F(CoreScriptPluginTest, SelectionsOutOfRangeChangeNothing)
{
    const TRun run = Run(QStringLiteral("begin if SelectDatabase(DatabaseCount) then Write('yes') else Write('no'); end."));
    EXPECT_EQ(run.Output, QStringLiteral("no"));
    const TRun playlist = Run(QStringLiteral("begin SelectPlaylist(0); end."));
    EXPECT_TRUE(playlist.Error.contains(QStringLiteral("Engine not found")));
}

TEST_F(CoreScriptPluginTest, FilesAndRuntimeData)
{
    WriteFileBytes(Path(QStringLiteral("a.txt")), "12345");
    const TRun run = Run(QStringLiteral(
                             "var t: TDateTime; begin\n"
                             "  Write(IntToStr(FileSize('%1/a.txt')));\n"
                             "  if FileAge('%1/a.txt', t) and (t > 0) then Write(' age');\n"
                             "  if not FileAge('%1/none', t) then Write(' none');\n"
                             "  if CopyFile('%1/a.txt', '%1/b.txt', false) then Write(' copied');\n"
                             "  if not CopyFile('%1/a.txt', '%1/b.txt', false) then Write(' kept');\n"
                             "  if MoveFile('%1/b.txt', '%1/c.txt') and FileExists('%1/c.txt') then Write(' moved');\n"
                             "  if DeleteFile('%1/c.txt') then Write(' deleted');\n"
                             "  SetRuntimeData('k', 'v'); Write(' ' + GetRuntimeData('k'));\n"
                             "end.")
                             .arg(fDir.path()));
    EXPECT_EQ(run.Error, QString());
    EXPECT_EQ(run.Output, QStringLiteral("5 age none copied kept moved deleted v"));
    EXPECT_FALSE(Run(QStringLiteral("begin FileSize('%1/none'); end.").arg(fDir.path())).Error.isEmpty());
}

TEST_F(CoreScriptPluginTest, ShellExecuteStartsNoShellAndOnlyWhenAllowed)
{
    const QString folder = Path(QStringLiteral("shell"));
    QDir().mkpath(folder);
    const QString saved = QDir::currentPath();
    QDir::setCurrent(folder);
    // Off by default: refused and logged, nothing starts.
    const TRun refused = Run(QStringLiteral("begin ShellExecute('touch', 'refused'); end."));
    EXPECT_TRUE(refused.Error.contains(QStringLiteral("not allowed"))) << refused.Error.toStdString();
    fConfig->WriteOnOff(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("AllowScriptShellExecute"), true);
    EXPECT_EQ(Run(QStringLiteral("begin ShellExecute('echo', 'a; touch x'); end.")).Error, QString());
    // One argument, quoted: touch makes a file of that very name and nothing else.
    EXPECT_EQ(Run(QStringLiteral("begin ShellExecuteHidden('touch', '\"a; touch y\"'); end.")).Error, QString());
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(QStringLiteral("a; touch y")) && timer.elapsed() < 15000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(QStringLiteral("a; touch y")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("y")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("refused")));
    QDir::setCurrent(saved);
    int starts = 0, refusals = 0;
    for (const auto& entry : fInstance.SystemLog().Entries()) {
        starts += entry.Message.startsWith(QStringLiteral("Script starts \"")) ? 1 : 0;
        refusals += entry.Message.contains(QStringLiteral("refused")) ? 1 : 0;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(refusals, 1);
}

TEST_F(CoreScriptPluginTest, HTTPFunctionsTalkToAServer)
{
    TScriptHTTPServer server;
    ASSERT_TRUE(server.Available()) << server.Error().toStdString();
    const QString url = server.BaseURL();
    TKestrovaScript script(&fInstance, nullptr);
    script.SetText(QStringLiteral(
        "function GetEx(u: string; h: IStrings): string; begin Result := HTTPGetEx(u, h); end;\n"
        "function PutEx(u: string; h: IStrings): string; begin Result := HTTPPutRaw(u, 'text/x-put', 'put body', h); end;\n"
        "function Run(u: string): string; begin\n"
        "  Result := HTTPGet(u + '/get') + '|' + HTTPPost(u + '/post', 'a=1' + #10 + 'b=x y') + '|' +\n"
        "            HTTPPostRaw(u + '/raw', 'application/json', '{\"k\":1}') + '|' + HTTPGetFile(u + '/file', '%1');\n"
        "end;\n")
                       .arg(Path(QStringLiteral("download.txt"))));
    ASSERT_NO_THROW(script.Compile());
    EXPECT_EQ(script.FindProcedure(QStringLiteral("Run"))({url}).toString(), QStringLiteral("GET OK|POST OK|POST OK|"));
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("download.txt"))), QByteArray("GET OK"));
    const TRef<IStrings> headers = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("Accept=text/special"),
                                                                       QStringLiteral("X-Custom=yes")});
    const QVariant headerList = QVariant::fromValue(TRef<IInterface>(headers.Get()));
    EXPECT_EQ(script.FindProcedure(QStringLiteral("GetEx"))({url + QStringLiteral("/getex"), headerList}).toString(),
              QStringLiteral("GET OK"));
    EXPECT_EQ(script.FindProcedure(QStringLiteral("PutEx"))({url + QStringLiteral("/put"), headerList}).toString(),
              QStringLiteral("PUT OK"));
    const QList<TScriptHTTPRequest> requests = server.WaitForRequests(6);
    ASSERT_EQ(requests.size(), 6);
    EXPECT_EQ(requests.at(1).Body, QByteArray("a=1&b=x+y"));
    EXPECT_EQ(requests.at(2).Header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    EXPECT_EQ(requests.at(2).Body, QByteArray("{\"k\":1}"));
    EXPECT_EQ(requests.at(4).Header(QStringLiteral("Accept")), QStringLiteral("text/special"));
    EXPECT_EQ(requests.at(4).Header(QStringLiteral("X-Custom")), QStringLiteral("yes"));
    EXPECT_EQ(requests.at(5).Method, QStringLiteral("PUT"));
    EXPECT_EQ(requests.at(5).Header(QStringLiteral("Content-Type")), QStringLiteral("text/x-put"));
    EXPECT_EQ(requests.at(5).Header(QStringLiteral("X-Custom")), QStringLiteral("yes"));
    EXPECT_EQ(requests.at(5).Body, QByteArray("put body"));
}

TEST_F(CoreScriptPluginTest, HTTPFunctionsRefuseOtherSchemesAndKeepCredentialsOutOfErrors)
{
    const TRun file = Run(QStringLiteral("begin HTTPGet('file:///etc/passwd'); end."));
    EXPECT_FALSE(file.Error.isEmpty());
    // A refused connection names the URL without its password.
    const TRun refused = Run(QStringLiteral("begin HTTPGet('http://user:secret@127.0.0.1:1/x'); end."));
    EXPECT_FALSE(refused.Error.isEmpty());
    EXPECT_FALSE(refused.Error.contains(QStringLiteral("secret"))) << refused.Error.toStdString();
    // A download that fails leaves no file.
    EXPECT_FALSE(Run(QStringLiteral("begin HTTPGetFile('http://127.0.0.1:1/x', '%1'); end.").arg(Path(QStringLiteral("none.txt"))))
                     .Error.isEmpty());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("none.txt"))));
}

TEST_F(CoreScriptPluginTest, AsynchronousCallsRunOnNamedPoolThreads)
{
    TScriptHTTPServer server;
    ASSERT_TRUE(server.Available()) << server.Error().toStdString();
    const QString url = server.BaseURL();
    const TRun run = Run(QStringLiteral("begin HTTPGetAsync('%1/slow-get'); HTTPPostAsync('%1/slow-post', 'a=1');"
                                        " HTTPPostRawAsync('%1/slow-raw', 'text/plain', 'raw'); Write('returned'); end.")
                             .arg(url));
    EXPECT_EQ(run.Output, QStringLiteral("returned"));
    // While the server holds the requests, the pool's threads carry their names (Linux keeps 15 bytes).
    const auto threadNames = [] {
        QStringList names;
        for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (comm.open(QIODevice::ReadOnly))
                names << QString::fromUtf8(comm.readAll()).trimmed();
        }
        return names;
    };
    ASSERT_EQ(server.WaitForRequests(3).size(), 3);
    const QStringList names = threadNames();
    EXPECT_TRUE(names.contains(QStringLiteral("HTTP GET http:/"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("HTTP POST http:"))) << names.join(u',').toStdString();
    // The calls end (their workers go idle) before the server and the instance do.
    QElapsedTimer timer;
    timer.start();
    const auto busy = [&] {
        const QStringList now = threadNames();
        return now.contains(QStringLiteral("HTTP GET http:/")) || now.contains(QStringLiteral("HTTP POST http:"));
    };
    while (busy() && timer.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_FALSE(busy());
}

TEST_F(CoreScriptPluginTest, FTPGetLogsInAnonymouslyAndReplacesTheFile)
{
    const QString served = Path(QStringLiteral("served"));
    QDir().mkpath(served);
    WriteFileBytes(served + QStringLiteral("/remote.txt"), "remote content");
    TScriptFTPServer server(served);
    ASSERT_TRUE(server.Available()) << server.Error().toStdString();
    const QString local = Path(QStringLiteral("local.txt"));
    WriteFileBytes(local, "old");
    const TRun run = Run(QStringLiteral("begin FTPGet('127.0.0.1', %1, '', '', '/remote.txt', '%2'); end.")
                             .arg(server.Port())
                             .arg(local));
    EXPECT_EQ(run.Error, QString());
    EXPECT_EQ(ReadFileBytes(local), QByteArray("remote content"));
    const QList<TFTPLogin> logins = server.WaitForLogins(1);
    ASSERT_FALSE(logins.isEmpty());
    EXPECT_EQ(logins.at(0).User, QStringLiteral("anonymous"));
    EXPECT_EQ(logins.at(0).Password, cAnonymousFTPPassword);
    // A file the server does not have leaves the local file as it was.
    EXPECT_FALSE(Run(QStringLiteral("begin FTPGet('127.0.0.1', %1, '', '', '/none.txt', '%2'); end.")
                         .arg(server.Port())
                         .arg(local))
                     .Error.isEmpty());
    EXPECT_EQ(ReadFileBytes(local), QByteArray("remote content"));
}

TEST_F(CoreScriptPluginTest, SendMailUsesTheSMTPSettings)
{
    TAiosmtpdReceiver receiver;
    ASSERT_TRUE(receiver.Available()) << receiver.Error().toStdString();
    const QString category = QStringLiteral("Kestrova"), section = QStringLiteral("SMTP");
    fConfig->WriteString(category, section, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    fConfig->WriteInteger(category, section, QStringLiteral("Port"), receiver.Port());
    fConfig->WriteString(category, section, QStringLiteral("SenderAddress"), QStringLiteral("studio@kestrova.test"));
    fConfig->WriteString(category, section, QStringLiteral("DefaultRecipient"), QStringLiteral("default@kestrova.test"));
    EXPECT_EQ(Run(QStringLiteral("begin SendMail('boss@kestrova.test', 'Subject line', 'The body'); SendMail('', 'Second', 'b'); end."))
                  .Error,
              QString());
    const QList<TReceivedMail> mails = receiver.WaitForMails(2);
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails.at(0).Sender, QStringLiteral("studio@kestrova.test"));
    EXPECT_EQ(mails.at(0).Recipients, QStringList{QStringLiteral("boss@kestrova.test")});
    EXPECT_EQ(mails.at(0).Header("Subject"), QByteArray("Subject line"));
    EXPECT_TRUE(mails.at(0).Body().contains("The body"));
    EXPECT_EQ(mails.at(1).Recipients, QStringList{QStringLiteral("default@kestrova.test")});
}

TEST_F(CoreScriptPluginTest, TraversePlaylistCallsTheScriptsProcedurePerItem)
{
    const TRealPlaylistRuntime runtime;
    const TRef<TPlaylist> playlist = MakeInstanceObject<TPlaylist>(&fInstance, true);
    for (int i = 0; i < 3; ++i)
        playlist->Add(MakeInstanceObject<TFakePlaylistItem>(&fInstance).Get());
    TKestrovaScript script(&fInstance, nullptr);
    script.SetText(QStringLiteral(
        "var gCount: integer;\n"
        "procedure Visit(iItem: IPlaylistItem); begin if iItem <> nil then Inc(gCount); end;\n"
        "function Walk(iList: IPlaylist; iRecursively: boolean): integer;\n"
        "begin gCount := 0; TraversePlaylist(iList, iRecursively, @Visit); Result := gCount; end;\n"));
    ASSERT_NO_THROW(script.Compile());
    const QVariant list = QVariant::fromValue(TRef<IInterface>(static_cast<IPlaylist*>(playlist.Get())));
    EXPECT_EQ(script.FindProcedure(QStringLiteral("Walk"))({list, false}).toInt(), 3);
    EXPECT_EQ(script.FindProcedure(QStringLiteral("Walk"))({list, true}).toInt(), 3);
}

TEST_F(CoreScriptPluginTest, MixersAreTheMachinesSoundCards)
{
    TFakeMixerDevices devices;
    devices.AddDevice(3, QStringLiteral("Studio card"), {{QStringLiteral("Master"), {QStringLiteral("PCM")}},
                                                        {QStringLiteral("Capture"), {}}});
    const TRun run = Run(QStringLiteral("begin Write(IntToStr(MixerCount)); if Mixer(0) <> nil then Write(' mixer'); end."));
    EXPECT_EQ(run.Error, QString());
    EXPECT_EQ(run.Output, QStringLiteral("1 mixer"));
    EXPECT_FALSE(Run(QStringLiteral("begin Mixer(1); end.")).Error.isEmpty());
    // The control behind the script's object, by the card's position in the list.
    const TRef<IMixer> mixer = CreateMixerControl(0);
    EXPECT_EQ(mixer->GetProductName(), QStringLiteral("Studio card"));
    EXPECT_EQ(mixer->GetDestinationCount(), 2);
    mixer->Mute(0, 0);
    mixer->Unmute(0, -1);
    EXPECT_EQ(devices.Calls(), (QList<TMuteCall>{{3, 0, 0, true}, {3, 0, -1, false}}));
    // A double without volumes says so.
    int left = 0, right = 0;
    EXPECT_THROW(mixer->GetVolume(0, -1, left, right), EMixerError);
}
