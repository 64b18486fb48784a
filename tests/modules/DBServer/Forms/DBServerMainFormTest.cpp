// The database server's window over a served SQLite library: the settings
// groups while the server runs, transcoding changes, the log view, the
// stored settings, closing, and the choice of the connection to serve.

#include "modules/DBServer/Forms/DBServerMainForm.h"
#include "modules/DBServer/Forms/DBServerMainWindow.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/DatabaseList.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/SimpleCmdLineParser.h"
#include "Support/ExternalProcess.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Serves the event loop until iDone or the deadline.
bool WaitFor(const std::function<bool()>& iDone, int iTimeoutMs = 30000)
{
    // The loop below tests the condition before the deadline, so whatever the last round of events
    // brought about is still noticed before giving up.
    const QDeadlineTimer deadline(iTimeoutMs);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Settings are stored per connection, so a test writes them through Config() and Section() first
// and then calls NewForm(), which opens the window on them. The server uses port 0 unless a test
// changes it, and the real port has to be asked from the slot.
class DBServerMainFormTest : public ::testing::Test
{
protected:
    DBServerMainFormTest()
        : fServed(fProgram, seSQLite)
    {
        fServed.Connection().SetCustomCaption(QStringLiteral("Main library"));
        // Free ports, so parallel tests do not meet.
        Config().WriteInteger(TDBServerMainForm::ConfigCategory(), Section(), QStringLiteral("Port"), 0);
        Config().WriteInteger(TDBServerMainForm::ConfigCategory(), Section(), QStringLiteral("SSLPort"), 0);
    }

    IConfiguration& Config() const { return *fProgram.Instance()->GetConfig(); }
    // The section name derives from the connection's unique ID, so two served connections keep
    // separate settings.
    QString Section() { return TDBServerMainForm::ConfigSection(fServed.Connection().GetUniqueID()); }

    // The connection is a member of fServed and the form gets a counted reference to it. Settings
    // a test wants to find in the window must be written before this call.
    std::unique_ptr<TDBServerMainForm> NewForm()
    {
        auto form = std::make_unique<TDBServerMainForm>(fProgram.Instance(),
                                                        TRef<TBaseDBConnection>(&fServed.Connection()));
        form->show();
        return form;
    }

    static QStringList LogLines(const TDBServerMainForm& iForm)
    {
        // Empty parts are skipped, so an empty log gives 0 lines and not one empty line. The tests
        // rely on this when they count entries.
        return iForm.LogView()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }

    // Declared before fServed, which is constructed from it; destruction runs in reverse, so the
    // library goes before the program it belongs to.
    TTestProgram fProgram;
    TServedLibrary fServed;
};

TEST_F(DBServerMainFormTest, EnablingServesAndGreysTheServerSettings)
{
    // Stored as off, so the window opens with the server stopped and the test can watch the change
    // on the click.
    Config().WriteOnOff(TDBServerMainForm::ConfigCategory(), Section(), QStringLiteral("Enabled"), false);
    const std::unique_ptr<TDBServerMainForm> form = NewForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KestrovaDB Server - Main library"));
    // The optional third argument is put in front of the title. A temporary form is enough, since
    // the title is set by the constructor.
    EXPECT_EQ(TDBServerMainForm(fProgram.Instance(), TRef<TBaseDBConnection>(&fServed.Connection()),
                                QStringLiteral("Studio B"))
                  .windowTitle(),
              QStringLiteral("Studio B - KestrovaDB Server - Main library"));
    EXPECT_EQ(form->ModeBox()->count(), 3);
    EXPECT_EQ(form->ModeBox()->itemText(2), QStringLiteral("HTTP and HTTPS"));
    ASSERT_EQ(form->TranscodeTabs()->count(), 4);
    EXPECT_EQ(form->TranscodeTabs()->tabText(3), QStringLiteral("Low"));
    EXPECT_FALSE(form->EnabledCheck()->isChecked()) << "as stored";
    EXPECT_TRUE(form->ServerSettingsGroup()->isEnabled());
    EXPECT_TRUE(form->CertificatesGroup()->isEnabled());

    // click() acts like the user's click and toggles the box, so the form's own handlers start the
    // server.
    form->EnabledCheck()->click();
    EXPECT_FALSE(form->ServerSettingsGroup()->isEnabled());
    EXPECT_FALSE(form->CertificatesGroup()->isEnabled());
    EXPECT_TRUE(form->TranscodeEnabledCheck()->isEnabled()) << "transcoding stays editable";
    // The port can be read straight after the click, without running the event loop. The log lines
    // do need the loop, which is why they are awaited below.
    const quint16 port = form->Slot().GetListeningPort();
    ASSERT_NE(port, 0) << LogLines(*form).join(u'\n').toStdString();
    // A request from outside with valid credentials shows that the port reported by the slot
    // really answers, and not just that the form believes it runs.
    const TCurlReply reply =
        RunCurl({QStringLiteral("-u"), TServedLibrary::cManager.Name + u':' + TServedLibrary::cManager.Password,
                 QStringLiteral("http://127.0.0.1:%1/api/v1/capabilities").arg(port)});
    EXPECT_EQ(reply.Status, 200) << reply.Errors.toStdString();
    EXPECT_TRUE(WaitFor([&] { return LogLines(*form).contains(QStringLiteral("HTTP Server started on port %1").arg(port)); }))
        << LogLines(*form).join(u'\n').toStdString();

    // The second click switches the server off again: the groups become editable and the reported
    // port returns to 0.
    form->EnabledCheck()->click();
    EXPECT_TRUE(form->ServerSettingsGroup()->isEnabled());
    EXPECT_EQ(form->Slot().GetListeningPort(), 0);
}

TEST_F(DBServerMainFormTest, ATranscodingChangeRestartsTheRunningServer)
{
    Config().WriteOnOff(TDBServerMainForm::ConfigCategory(), Section(), QStringLiteral("Enabled"), true);
    const std::unique_ptr<TDBServerMainForm> form = NewForm();
    ASSERT_TRUE(form->EnabledCheck()->isChecked()) << "enabled from the stored settings";
    ASSERT_FALSE(form->ServerSettingsGroup()->isEnabled());
    // Remembered because the restart may land on another port, while the log line about stopping
    // names this one.
    const quint16 first = form->Slot().GetListeningPort();
    ASSERT_NE(first, 0);
    ASSERT_TRUE(WaitFor([&] { return LogLines(*form).size() == 1; }));

    form->TranscodeTabs()->setCurrentIndex(2);
    EXPECT_FALSE(form->TranscodeEnabledCheck()->isChecked());
    // Tab 2 edits the medium quality. The click must change that quality alone, so the default
    // quality is checked to be still off.
    form->TranscodeEnabledCheck()->click();
    EXPECT_TRUE(form->Slot().GetTranscodeSettings(aqMedium).Enabled);
    EXPECT_FALSE(form->Slot().GetTranscodeSettings(aqDefault).Enabled);
    ASSERT_TRUE(WaitFor([&] { return LogLines(*form).size() >= 3; })) << LogLines(*form).join(u'\n').toStdString();
    const QStringList lines = LogLines(*form);
    EXPECT_EQ(lines[1], QStringLiteral("Server on port %1 stopped").arg(first));
    // Compares the beginning only, since with port 0 the restarted server may get a different
    // number.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("HTTP Server started on port "))) << lines[2].toStdString();

    // Showing another quality writes nothing back.
    form->TranscodeTabs()->setCurrentIndex(0);
    // Switching tabs refills the same controls with another quality's values. If that refill were
    // taken for an edit, the medium quality would lose its tick here.
    form->TranscodeTabs()->setCurrentIndex(2);
    EXPECT_TRUE(form->TranscodeEnabledCheck()->isChecked());
    form->CacheFolderEdit()->setText(fProgram.Root() + QStringLiteral("/cache"));
    // setText() does not emit editingFinished, so the test emits it as leaving the field would;
    // the slot then has the new folder.
    Q_EMIT form->CacheFolderEdit()->editingFinished();
    EXPECT_EQ(form->Slot().GetTranscodeSettings(aqMedium).CacheFolder, fProgram.Root() + QStringLiteral("/cache"));
    // The folder change restarts the server as well, and its stop and start lines bring the 3
    // lines to 5.
    EXPECT_TRUE(WaitFor([&] { return LogLines(*form).size() >= 5; }));
}

TEST_F(DBServerMainFormTest, TheLogKeepsTheNewestThousandLinesInView)
{
    Config().WriteOnOff(TDBServerMainForm::ConfigCategory(), Section(), QStringLiteral("Enabled"), true);
    const std::unique_ptr<TDBServerMainForm> form = NewForm();
    const quint16 port = form->Slot().GetListeningPort();
    ASSERT_NE(port, 0);
    // 1,200 requests over one curl run, each logged by the server.
    QStringList arguments{QStringLiteral("-u"),
                          TServedLibrary::cManager.Name + u':' + TServedLibrary::cManager.Password};
    // curl pairs each output option with one address, so "-o /dev/null" is repeated for every
    // request. The running number n makes each request recognisable in the log, from 0 to 1199.
    for (int index = 0; index < 1200; ++index)
        arguments << QStringLiteral("-o") << QStringLiteral("/dev/null")
                  << QStringLiteral("http://127.0.0.1:%1/api/v1/capabilities?n=%2").arg(port).arg(index);
    const TCurlReply reply = RunCurl(arguments, 240000);
    ASSERT_EQ(reply.ExitCode, 0) << reply.Errors.toStdString();
    // The log catches up through the event loop after curl has ended. Without the wait for the
    // last request, the line count could be taken while entries are still arriving.
    ASSERT_TRUE(WaitFor(
        [&] { return form->LogView()->document()->lastBlock().text().contains(QStringLiteral("n=1199")); }, 120000))
        << form->LogView()->document()->lastBlock().text().toStdString();
    // 1,200 requests are more than the log holds, so the oldest lines have been dropped and
    // exactly 1,000 blocks remain.
    EXPECT_EQ(form->LogView()->document()->blockCount(), 1000);
    // The scroll bar at its maximum means the view has followed the newest line.
    EXPECT_EQ(form->LogView()->verticalScrollBar()->value(), form->LogView()->verticalScrollBar()->maximum());
    EXPECT_FALSE(form->LogView()->toPlainText().contains(QStringLiteral("-pw"))) << "no password in the log";
}

TEST_F(DBServerMainFormTest, EveryChangeIsStoredAndReadBackByConfigparser)
{
    Config().WriteOnOff(TDBServerMainForm::ConfigCategory(), Section(), QStringLiteral("Enabled"), false);
    const std::unique_ptr<TDBServerMainForm> form = NewForm();
    // The enumeration value doubles as the index in the box, so the order of the entries must
    // match the enumeration.
    form->ModeBox()->setCurrentIndex(int(smBoth));
    form->PortEdit()->setText(QStringLiteral("18840"));
    Q_EMIT form->PortEdit()->editingFinished();
    // Text that is not a number must not reach the settings. On editingFinished the form puts the
    // last valid port back, here the 0 from the fixture.
    form->SSLPortEdit()->setText(QStringLiteral("not a port"));
    Q_EMIT form->SSLPortEdit()->editingFinished();
    EXPECT_EQ(form->SSLPortEdit()->text(), QStringLiteral("0")) << "the port kept";
    // The path reaches the slot from setText() alone, whereas the port fields above are taken over
    // on editingFinished.
    form->CertificateEdit()->setText(QStringLiteral("/etc/ssl/server.pem"));
    EXPECT_EQ(form->Slot().GetServerMode(), smBoth);
    EXPECT_EQ(form->Slot().GetPort(), 18840);
    EXPECT_EQ(form->Slot().GetSSLPort(), 0);
    EXPECT_EQ(form->Slot().GetSSLCertificateFile(), QStringLiteral("/etc/ssl/server.pem"));

    const QString file = QDir(fProgram.Instance()->GetConfigFolder()).filePath(QStringLiteral("dbserver.ini"));
    // A foreign parser checks the file format independently of the program's own reader. With
    // optionxform = str the key names must match in letter case, which the default lower-casing
    // would hide; interpolation=None leaves percent signs in values alone.
    const QString script = QStringLiteral(
        "import configparser, sys\n"
        // The files start with a byte order mark.
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='utf-8-sig')\n"
        "s = c[sys.argv[2]]\n"
        "print(s['ServerMode'], s['Port'], s['SSLPort'], s['SSLCertificateFile'])\n");
    // The form is still open at this point, so the values must have been written when they changed
    // and not first on closing.
    const TProcessResult result = RunPython(script, {file, Section()}, 60000);
    EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    // The mode is stored by its name, "Both", and not by its number.
    EXPECT_EQ(result.Output.trimmed(), QByteArray("Both 18840 0 /etc/ssl/server.pem"));
}

TEST_F(DBServerMainFormTest, ClosingAsksAndWantsTheExitPasswordUnlessTheSessionEnds)
{
    Config().WritePassword(QStringLiteral("passwords"), QStringLiteral("Passwords"), QStringLiteral("Shutdown"),
                           QStringLiteral("exit-pw"));
    const std::unique_ptr<TDBServerMainForm> form = NewForm();
    QStringList asked;
    bool answer = false;
    bool passes = false;
    // The first hook stands for the yes/no question, the second for the password prompt, which
    // receives the password it has to ask for. Both capture by reference, so changing answer and
    // passes later changes the replies of the same form.
    form->SetCloseHooks({[&](const QString& iQuestion) {
                             asked << iQuestion;
                             return answer;
                         },
                         [&](const QString& iPassword) {
                             asked << QStringLiteral("password ") + iPassword;
                             return passes;
                         }});
    EXPECT_FALSE(form->close());
    // A "no" ends the attempt: the window stays open and the password is not asked for.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Exit database server?")});
    answer = true;
    asked.clear();
    EXPECT_FALSE(form->close());
    // A "yes" leads on to the password, and a wrong one still keeps the window open. The order in
    // the list is the order of the prompts.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Exit database server?"), QStringLiteral("password exit-pw")}));
    passes = true;
    EXPECT_TRUE(form->close());

    const std::unique_ptr<TDBServerMainForm> second = NewForm();
    asked.clear();
    // Both hooks refuse, so an ordinary close would fail. EndSession must get through without
    // calling either, which the empty list confirms.
    second->SetCloseHooks({[&](const QString& iQuestion) {
                               asked << iQuestion;
                               return false;
                           },
                           [&](const QString&) { return false; }});
    bool closed = false;
    second->SetOnClosed([&] { closed = true; });
    second->EndSession();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(DBServerMainFormTest, TheRunServesOneOfTheEnabledSQLConnections)
{
    TServedLibrary other(fProgram, seSQLite);
    other.Connection().SetCustomCaption(QStringLiteral("Archive"));
    // The instance hands out its databases as an interface; adding connections directly needs the
    // concrete list.
    auto* list = dynamic_cast<TDatabaseList*>(fProgram.Instance()->GetDatabases());
    ASSERT_NE(list, nullptr);
    list->Add(&fServed.Connection());
    list->Add(&other.Connection());

    // Runs one choice with the given command line. iPick is the index the user picks, and nullopt
    // means the dialog is cancelled. The offered captions and the messages are passed out only
    // when the caller asks for them.
    const auto choose = [&](const QStringList& iFlags, std::optional<int> iPick, QStringList* oOffered = nullptr,
                            QStringList* oMessages = nullptr) {
        // The first entry takes the place of the program name, as in a real command line.
        const TSimpleCmdLineParser parser(QStringList{QStringLiteral("kestrova")} + iFlags);
        TDBServerRunHooks hooks;
        hooks.Parser = &parser;
        hooks.ShowMessage = [&](const QString& iMessage) {
            if (oMessages)
                *oMessages << iMessage;
        };
        hooks.SelectDatabase = [&](const QStringList& iCaptions, int& oIndex) {
            // Recorded before the cancel check, so a dialog that is shown and then cancelled still
            // leaves its captions behind.
            if (oOffered)
                *oOffered = iCaptions;
            if (!iPick)
                return false;
            oIndex = *iPick;
            return true;
        };
        return TDBServerMainWindow::ChooseConnection(fProgram.Instance(), hooks);
    };
    QStringList offered;
    // Index 1 refers to the offered captions, which keep the order of the list: "Main library" is
    // 0 and "Archive" is 1.
    EXPECT_EQ(choose({}, 1, &offered).Get(), &other.Connection());
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Main library"), QStringLiteral("Archive")}));
    EXPECT_FALSE(choose({}, std::nullopt)) << "cancelled";
    offered.clear();
    // The "-db" switch narrows the candidates to one. The pick is nullopt, so had the dialog been
    // shown, the result would be empty.
    EXPECT_EQ(choose({QStringLiteral("-db"), other.DatabaseID()}, std::nullopt, &offered).Get(), &other.Connection());
    EXPECT_TRUE(offered.isEmpty()) << "one candidate is taken without asking";
    QStringList messages;
    // A pick of 0 stands ready, yet an unknown ID leaves nothing to pick from, so the result is
    // empty and the message appears.
    EXPECT_FALSE(choose({QStringLiteral("-db"), QStringLiteral("nope")}, 0, nullptr, &messages));
    EXPECT_EQ(messages, QStringList{QStringLiteral("No database connections found.")});
}

TEST(DBServerSingleInstanceTest, TheNameHashesTheRootFolderAndTheDatabase)
{
    // The hashed text is the folder without its closing slash and in upper case, a space, and the
    // ID unchanged: "/srv/Kestrova/" and "abc-1" become "/SRV/KESTROVA abc-1". Different spellings
    // of one folder therefore give the same name.
    const QString expected = QStringLiteral("DBServer ") +
        QString::fromLatin1(QCryptographicHash::hash(QByteArray("/SRV/KESTROVA abc-1"), QCryptographicHash::Md5).toHex());
    EXPECT_EQ(DBServerSingleInstanceName(QStringLiteral("/srv/Kestrova/"), QStringLiteral("abc-1")), expected);
    EXPECT_EQ(DBServerSingleInstanceName(QStringLiteral("/srv/kestrova"), QStringLiteral("abc-1")), expected);
    EXPECT_NE(DBServerSingleInstanceName(QStringLiteral("/srv/kestrova"), QStringLiteral("ABC-1")), expected)
        << "database IDs compare exactly";
    EXPECT_NE(DBServerSingleInstanceName(QStringLiteral("/srv/other"), QStringLiteral("abc-1")), expected);
    // The instance name itself has a space after "DBServer", so it cannot serve as the socket name
    // unchanged.
    EXPECT_FALSE(DBServerSingleInstanceSocket(QStringLiteral("/srv/kestrova"), QStringLiteral("abc-1")).contains(u' '));
}

} // namespace
