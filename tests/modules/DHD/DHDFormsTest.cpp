// The DHD dialogs offscreen: the Toolbox import of the remote dialog, the
// logic picker, the packet monitor and the action dialogs.

#include "modules/DHD/Forms/DHDActionConfigForms.h"
#include "modules/DHD/Forms/DHDControlAPIRemoteConfigForm.h"
#include "modules/DHD/Forms/DHDFormsModule.h"
#include "modules/DHD/Forms/DHDPacketMonitor.h"
#include "modules/DHD/Forms/DHDRemoteConfigForm.h"
#include "modules/DHD/Forms/DHDRestLogInterfaceConfigForm.h"
#include "modules/DHD/DHDRESTLogInterface.h"
#include "modules/DHD/Forms/DHDSelectLogicForm.h"
#include "modules/DHD/Forms/DHDToolboxImport.h"

#include "Actions/ActionEnumerationTables.h"
#include "Foundation/FileTools.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeConsole.h"
#include "Support/FreePort.h"
#include "modules/DHD/DHDActions.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/DHD/DHDControlAPIRemote.h"
#include "modules/DHD/DHDRemote.h"

#include "modules/DHD/DHDTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace {

// An export with two devices; the second has two mixers, the first none.
const char* const cTwoDevices = R"([General]
Version=1
[Logic.Studio1]
; the logics of studio 1
0x0801=Mic 1 On
0x0802=Mic 2 On
[Audio.Studio1]
0x0010=Player A
[Logic.Studio2]
0x0001=Studio 2 On Air
[Audio.Studio2]
0x0020=CD
[Channels.Studio2.Main]
1=Mic 1;100;101
[Channels.Studio2.Sub]
; sub mixer
7=Player;200;201
)";

// Fixture for the dialogs. The remotes of AddRemote go into a controller that the instance knows,
// which is how an action dialog can offer them in its combo box. fRemotes holds them too, so that
// the destructor can stop each one that a test activated.
class DHDFormsTest : public TRemoteTest
{
protected:
    DHDFormsTest()
    {
        RegisterActionEnumerationTables();
        RegisterDHDEnumerationTables();
        fInstance.SetRemoteController(fController.Get());
    }
    // Remotes stop first, then leave the controller, and the instance forgets the controller
    // before the fixture's members are destroyed.
    ~DHDFormsTest() override
    {
        for (const TRef<TDHDRemote>& remote : fRemotes)
            remote->SetActive(false);
        fController->Clear();
        fInstance.SetRemoteController(nullptr);
    }

    // Runs the event loop until the condition holds or the 30 seconds are over. Results that
    // arrive as queued events would not come if the test just slept. The condition is evaluated
    // once more for the return value, so one with side effects must bear being repeated after it
    // succeeded.
    template <class F>
    static bool ProcessUntil(F&& iCondition)
    {
        const QDeadlineTimer deadline(30000);
        while (!iCondition() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return iCondition();
    }

    QString File(const char* iName, const QByteArray& iText)
    {
        const QString path = fDir.filePath(QString::fromLatin1(iName));
        WriteFileBytes(path, iText);
        return path;
    }

    TRef<TDHDRemote> AddRemote()
    {
        const TRef<TDHDRemote> remote = MakeInstanceObject<TDHDRemote>(&fInstance);
        fController->Add(remote.Get());
        fRemotes.append(remote);
        return remote;
    }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
    QList<TRef<TDHDRemote>> fRemotes;
    QTemporaryDir fDir;
};

TEST_F(DHDFormsTest, TheToolboxImportAsksForTheDeviceAndTheMixer)
{
    const TRef<TDHDRemote> remote = AddRemote();
    TDHDRemoteConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure DHD Remote Control"));
    form.Load(remote.Get());
    QStringList asked;
    QStringList messages;
    // Answers to the choices in order: 1 is Studio2, the next 1 is Sub. An empty list makes Choose
    // return -1, which means cancelled.
    QList<int> answers{1, 1};
    form.Choose = [&](const QString& iCaption, const QStringList& iItems) {
        asked.append(iCaption + QStringLiteral(": ") + iItems.join(u','));
        return answers.isEmpty() ? -1 : answers.takeFirst();
    };
    form.ShowMessage = [&](const QString& iText) { messages.append(iText); };

    form.ImportToolboxFile(File("two.dpx", cTwoDevices));
    // Both questions come because the file has two devices and Studio2 has two mixers. The items
    // are the names from the section headers, in file order.
    EXPECT_EQ(asked, (QStringList{"Select Device: Studio1,Studio2", "Select Mixer: Main,Sub"}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(form.LogicIDsMemo()->toPlainText(), QStringLiteral("0x0001=Studio 2 On Air"));
    EXPECT_EQ(form.AudioIDsMemo()->toPlainText(), QStringLiteral("0x0020=CD"));
    EXPECT_EQ(form.FaderChannelsMemo()->toPlainText(), QStringLiteral("7=Player;200;201"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetToolboxFaderChannels()->ToStringArray(), QStringList{"7=Player;200;201"});

    // The first device has no mixers: the fader channels are cleared.
    answers = {0};
    // A single answer suffices: Studio1 has no Channels section, so no mixer is asked for.
    form.ImportToolboxFile(File("two.dpx", cTwoDevices));
    EXPECT_EQ(form.LogicIDsMemo()->toPlainText(), QStringLiteral("0x0801=Mic 1 On\n0x0802=Mic 2 On"));
    EXPECT_TRUE(form.FaderChannelsMemo()->toPlainText().isEmpty());
    EXPECT_EQ(messages.value(0), QStringLiteral("No Fader Channel information found in *.dpx file. Please make sure "
                                                "you use the \"extended\" export format in Toolbox."));

    // No device, a file past the cap, a cancelled choice: the memos stay.
    const QString before = form.LogicIDsMemo()->toPlainText();
    form.ImportToolboxFile(File("none.dpx", "[Audio.X]\n1=a\n"));
    EXPECT_EQ(messages.value(1), QStringLiteral("This does not appear to be a valid *.dpx file."));
    const QString huge = fDir.filePath(QStringLiteral("huge.dpx"));
    {
        // The block closes the file before the import. resize gives it one byte more than the cap
        // without writing content.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(TDHDToolboxFile::cMaxFileSize + 1));
    }
    form.ImportToolboxFile(huge);
    EXPECT_EQ(messages.size(), 3);
    // An empty list cancels the device choice, so a good file leaves the memo as it was.
    answers = {};
    form.ImportToolboxFile(File("two.dpx", cTwoDevices));
    EXPECT_EQ(form.LogicIDsMemo()->toPlainText(), before);
}

TEST_F(DHDFormsTest, TheLogicPickerDescribesAndFiltersItsRows)
{
    TDHDSelectLogicForm picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Logic"));
    // One row for each logic from 0 to 4095, so the row index is the logic number.
    EXPECT_EQ(picker.List()->topLevelItemCount(), 4096);
    // Keys are hexadecimal: 0x0801 is row 2049. 0x1000 is 4096, one past the last row, and is
    // ignored, as are the line without a separator and the key that is no number. Row 0 keeps its
    // own text, whatever the list says about logic 0.
    picker.SetDescriptions({"0x0801=Mic 1 On", "0x1000=Beyond", "0x0000=Zero", "0x0010=Mic 10 Ready",
                            "0x0022=Mic 2", "no separator", "0xZZ=bad"});
    const auto description = [&](int iLogic) { return picker.List()->topLevelItem(iLogic)->text(1); };
    EXPECT_EQ(description(2049), QStringLiteral("Mic 1 On"));
    EXPECT_EQ(description(0), QStringLiteral("(None)"));
    EXPECT_TRUE(description(4096 % 4096 + 1).isEmpty());
    EXPECT_FALSE(picker.OkButton()->isEnabled());

    // Both words must occur: "mic 1" fits "2049 Mic 1 On" and "16 Mic 10 Ready", not "34 Mic 2".
    picker.FilterEdit()->setText(QStringLiteral("  MIC 1 "));
    EXPECT_FALSE(picker.List()->topLevelItem(2049)->isHidden());
    EXPECT_FALSE(picker.List()->topLevelItem(16)->isHidden());
    EXPECT_TRUE(picker.List()->topLevelItem(34)->isHidden());
    // The number belongs to the searched text, but rows such as 1 or 10 have no description with
    // "mic" and stay hidden.
    EXPECT_EQ(picker.VisibleCount(), 2);
    picker.FilterEdit()->clear();
    EXPECT_EQ(picker.VisibleCount(), 4096);

    picker.SetValue(2049);
    EXPECT_TRUE(picker.OkButton()->isEnabled());
    EXPECT_EQ(picker.GetValue(), 2049);
    picker.List()->clearSelection();
    EXPECT_EQ(picker.GetValue(), 0);
    EXPECT_FALSE(picker.OkButton()->isEnabled());
}

TEST_F(DHDFormsTest, TheMonitorKeepsFiftyLinesAndDecodesLogics)
{
    struct TRow
    {
        quint32 ID;
        QByteArray Data;
        const char* Text;
    };
    // The identifier is printed as eight lower-case digits, the data in upper case. For a logic
    // identifier the first two data bytes are the number and the third is the state: 0F FF 00 is
    // logic 4095 off. One byte is too short for that and gives a question mark; 11020000 is not a
    // logic identifier and gets no suffix.
    const TRow rows[] = {
        {0x110E0000, QByteArray::fromHex("000c01"), "receive: 110e0000 00 0C 01 (SETLOGIC 12 1)"},
        {0x0000050E, QByteArray::fromHex("0fff00"), "receive: 0000050e 0F FF 00 (SETLOGIC 4095 0)"},
        {0x0000010E, QByteArray::fromHex("01"), "receive: 0000010e 01 (?)"},
        {0x11020000, QByteArray::fromHex("0001ab"), "receive: 11020000 00 01 AB"},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(DHDReceivedText(row.ID, row.Data), QString::fromLatin1(row.Text));
    // A sent packet is printed without the decoded part, even for a logic.
    EXPECT_EQ(DHDSentText(0x110E0000, QByteArray::fromHex("000c01")), QStringLiteral("send: 110e0000 00 0C 01"));

    // What the observed remote receives and sends arrives in the dialog's monitor.
    TFakeConsole console(QStringLiteral("dhd-tcp"));
    ASSERT_TRUE(console.Available()) << console.Error().toStdString();
    const TRef<TDHDRemote> remote = AddRemote();
    remote->SetHostname(QStringLiteral("127.0.0.1"));
    remote->SetTCPPort(console.Port());
    TDHDRemoteConfigForm form(nullptr, nullptr, &fInstance);
    // The form is loaded before the remote is activated, so that its monitor can show the traffic
    // from the first packet on.
    form.Load(remote.Get());
    remote->SetActive(true);
    ASSERT_TRUE(console.WaitFor(QStringLiteral("connected"), 1, 30000));
    console.SendPacket(cLogic, LogicData(12, true));
    // The console sees the connection before the remote's client does, which
    // refuses to send until then ("Not connected").
    EXPECT_TRUE(ProcessUntil([&] {
        // SetLogic throws until the client is connected. ProcessUntil calls this again after the
        // first success, so the packet can go out more than once, which the search by contains
        // below allows.
        try {
            remote->SetLogic(7, false);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }));
    const auto joined = [&] { return form.Monitor()->Lines().join(u'\n'); };
    EXPECT_TRUE(ProcessUntil([&] {
        return joined().contains(QStringLiteral("receive: 110e0000 00 0C 01 (SETLOGIC 12 1)")) &&
               joined().contains(QStringLiteral("send: 110e0000 00 07 00"));
    })) << joined().toStdString();
    for (int line = 0; line < 60; ++line)
        form.Monitor()->AddLine(QStringLiteral("line %1").arg(line));
    ASSERT_EQ(form.Monitor()->Lines().size(), 50);
    EXPECT_TRUE(form.Monitor()->Lines().first().endsWith(QStringLiteral(": line 10")));
    EXPECT_TRUE(form.Monitor()->Lines().last().endsWith(QStringLiteral(": line 59")));
}

TEST_F(DHDFormsTest, TheActionDialogsEditTheirFields)
{
    AddRemote();
    AddRemote();
    const TRef<TDHDSetLogicAction> logic = MakeInstanceObject<TDHDSetLogicAction>(&fInstance);
    // Above the highest logic number, so the dialog must show 4095 instead.
    logic->SetAddress(5000);
    logic->SetValue(true);
    {
        // The form is gone before the checks below, so they see only what Save wrote into the
        // action.
        TDHDSetLogicActionConfigForm form(nullptr, nullptr, &fInstance);
        form.Load(logic.Get());
        EXPECT_EQ(form.AddressEdit()->value(), 4095);
        EXPECT_TRUE(form.OnButton()->isChecked());
        EXPECT_EQ(form.RemoteCombo()->count(), 2);
        form.AddressEdit()->setValue(12);
        form.OffButton()->setChecked(true);
        // Index 1 of the combo box becomes remote ID 1, the second remote added.
        form.RemoteCombo()->setCurrentIndex(1);
        form.Save(logic.Get());
    }
    EXPECT_EQ(logic->GetAddress(), 12);
    EXPECT_FALSE(logic->GetValue());
    EXPECT_EQ(logic->GetRemoteID(), 1);

    const TRef<TDHDSetPFLAction> pfl = MakeInstanceObject<TDHDSetPFLAction>(&fInstance);
    pfl->SetField(QStringLiteral("FaderChannel"), 7);
    {
        TDHDSetPFLActionConfigForm form(nullptr, nullptr, &fInstance);
        form.Load(pfl.Get());
        EXPECT_EQ(form.FaderChannelEdit()->text(), QStringLiteral("7"));
        EXPECT_EQ(form.FaderEdit()->text(), QStringLiteral("0"));
        EXPECT_TRUE(form.OffButton()->isChecked());
        form.FaderEdit()->setText(QStringLiteral("3"));
        form.OnButton()->setChecked(true);
        form.AutoMuteCheck()->setChecked(true);
        form.Save(pfl.Get());
    }
    // The new fader is stored beside the channel, which Save leaves at 7.
    EXPECT_EQ(pfl->GetField(QStringLiteral("Fader")).toInt(), 3);
    EXPECT_EQ(pfl->GetField(QStringLiteral("FaderChannel")).toInt(), 7);
    EXPECT_TRUE(pfl->GetValue());
    EXPECT_TRUE(pfl->GetAutoMute());
}

TEST_F(DHDFormsTest, TheFormsModuleProvidesTheDialogs)
{
    const TClass module = ClassOf<TDHDFormsModule>();
    EXPECT_FALSE(module->Attributes<HiddenModuleAttribute>().isEmpty());
    QStringList forms;
    // The names come in the order of the attributes and are compared as a whole list, so a dialog
    // added to or moved within the module's attributes needs the same change here.
    for (const ProvidesFormAttribute* form : module->Attributes<ProvidesFormAttribute>())
        forms.append(form->FormClassType()->ClassName());
    EXPECT_EQ(forms, (QStringList{"TDHDRemoteConfigForm", "TDHDControlAPIRemoteConfigForm", "TRM2200DRemoteConfigForm",
                                  "TBaseDHDActionConfigForm",
                                  "TBaseDHDChannelValueActionConfigForm", "TDHDSetLogicActionConfigForm",
                                  "TDHDSetPFLActionConfigForm", "TDHDRestLogInterfaceConfigForm", "TDHDHelperWindowForm"}));
}

} // namespace

namespace {

// A console that answers every GET with the core data given and records the targets.
class TCoreDataConsole final : public TPythonTestServer
{
public:
    // iReply is passed as a program argument and so has to be UTF-8 text. The same reply goes out
    // for any path, so a wrong target shows only in Targets.
    explicit TCoreDataConsole(const QByteArray& iReply)
    {
        // Port 0 lets the system pick a free one; the script prints it as its first line, before
        // any request can add a record. A thread watches the parent's process ID and ends the
        // script when the test is gone, since serve_forever would otherwise keep it alive.
        // Content-Length is needed because HTTP/1.1 keeps the connection open, and the client
        // could not tell where the reply ends.
        static const char* cScript = R"(
import json, os, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
parent = os.getppid()
def watch_parent():
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)
threading.Thread(target=watch_parent, daemon=True).start()
reply = sys.argv[1].encode()
class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def do_GET(self):
        sys.stdout.write(json.dumps({"target": self.path}) + "\n")
        sys.stdout.flush()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever(poll_interval=0.2)
)";
        QByteArray line;
        Start(cScript, {QString::fromUtf8(iReply)}, line);
    }
    QStringList Targets()
    {
        ReadRecordsAfter(300);
        return fTargets;
    }

private:
    void OnRecord(const QJsonObject& iRecord) override
    {
        fTargets.append(iRecord.value(QStringLiteral("target")).toString());
    }
    QStringList fTargets;
};

TEST_F(DHDFormsTest, RetrieveReadsTheFaderCountsFromTheCoreData)
{
    QByteArray faders;
    for (int fader = 0; fader < 12; ++fader)
        faders += (fader ? "," : "") + QByteArray("\"") + QByteArray::number(fader) + "\": {}";
    // Of these mixers only 0 has a field in the dialog. 7 lies beyond the four fader counts and x
    // is no number; both must be passed over without a message.
    TCoreDataConsole console("{\"audio\": {\"mixers\": {\"0\": {\"faders\": {" + faders +
                             "}, \"sourcelist\": [{\"_sourceid\": 9, \"_defaultlabel\": \"CD\"}]},"
                             " \"7\": {\"faders\": {\"40\": {}}}, \"x\": {}}},"
                             " \"control\": {\"logics\": {\"2049\": {\"_name\": \"Mic 1\"}}}}");
    ASSERT_TRUE(console.Available()) << console.Error().toStdString();
    const TRef<TDHDControlAPIRemote> remote = MakeInstanceObject<TDHDControlAPIRemote>(&fInstance);
    TDHDControlAPIRemoteConfigData data = remote->GetConfigData();
    data.URL = QStringLiteral("ws://127.0.0.1:%1").arg(console.Port());
    data.Token = QStringLiteral("a b&c");
    // Counts other than the console's, so that the 0 of mixers 2 to 4 is seen to come from the
    // retrieval.
    data.FaderCount = {5, 5, 5, 5};
    remote->SetConfigData(data);
    TDHDControlAPIRemoteConfigForm form(nullptr, nullptr, &fInstance);
    QStringList messages;
    form.ShowMessage = [&](const QString& iText) { messages.append(iText); };
    form.Load(remote.Get());
    EXPECT_EQ(form.FaderCountEdit(0)->value(), 5);
    // The results are checked right after the click, so the handler has to finish the request
    // before it returns.
    form.RetrieveButton()->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(form.FaderCountEdit(0)->value(), 12);
    for (const int mixer : {1, 2, 3}) {
        EXPECT_EQ(form.FaderCountEdit(mixer)->value(), 0);
        EXPECT_EQ(form.FaderCountEdit(mixer)->text().trimmed(), QString());
    }
    // The ws URL is turned into an HTTP request to the REST path. In the query the space becomes a
    // plus and the ampersand %26, since a bare one would end the token.
    EXPECT_EQ(console.Targets(), QStringList{"/api/rest?token=a+b%26c"});
    // Kept until the URL changes.
    form.RetrieveButton()->click();
    EXPECT_EQ(console.Targets().size(), 1);
    // The decimal key 2049 becomes 0x0801, the notation of the Toolbox lines, which
    // SetDescriptions of the logic picker reads too.
    EXPECT_EQ(DHDCoreDataLogicDescriptions(form.CoreData().Get()), QStringList{"0x0801=Mic 1"});
    // The sources of the same data: mixer and channel go into the fields, the fader stays.
    QStringList offered;
    // Takes the place of the selection dialog and picks the first item; -1 means that none is
    // preselected.
    form.Select = [&](const QString&, const QStringList& iItems, int iCurrent) {
        offered = iItems;
        EXPECT_EQ(iCurrent, -1);
        return 0;
    };
    form.PlayerFields().Fader->setText(QStringLiteral("3"));
    form.DoSelectMixerAndFaderChannelForEdits(form.PlayerFields());
    // The key 0 in the core data is shown as mixer 1.
    EXPECT_EQ(offered, QStringList{"Mixer 1, Channel 9: CD"});
    EXPECT_EQ(form.PlayerFields().Mixer->text(), QStringLiteral("1"));
    EXPECT_EQ(form.PlayerFields().FaderChannel->text(), QStringLiteral("9"));
    EXPECT_EQ(form.PlayerFields().Fader->text(), QStringLiteral("3"));
    EXPECT_EQ(console.Targets().size(), 1);
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetConfigData().FaderCount[0], 12);

    // A console that does not answer: the error is shown, nothing cached.
    form.URLEdit()->setText(QStringLiteral("http://127.0.0.1:%1/x").arg(FreePort()));
    // FreePort gives a port without a listener, so the request fails. The URL differs from the one
    // the data was kept for, so this click does ask again.
    form.RetrieveButton()->click();
    EXPECT_EQ(messages.size(), 1);
    // wss becomes https, the base path stays in front of the REST path, and an empty token still
    // leaves the parameter.
    EXPECT_EQ(DHDCoreDataURL(QStringLiteral("wss://console/base"), QString()), QStringLiteral("https://console/base/api/rest?token="));
}

} // namespace

namespace {

TEST_F(DHDFormsTest, TheRESTDialogEditsTheConnectionLabelsAndAlbumArt)
{
    const TRef<TDHDRESTLogInterface> output = MakeInstanceObject<TDHDRESTLogInterface>(&fInstance);
    TDHDRESTLogInterfaceGlobalLabelConfig labels;
    // The index counts from 0, as do the grid's rows; only the text of the first column counts
    // from 1. Index 6 is in row 6, and the last row, 499, reads 500.
    labels[6] = QStringLiteral("On Air");
    output->SetGlobalLabelConfig(labels);
    output->SetField(QStringLiteral("Host"), QStringLiteral("console"));
    TDHDRestLogInterfaceConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(output.Get());
    EXPECT_EQ(form.LabelGrid()->rowCount(), 500);
    EXPECT_EQ(form.LabelGrid()->item(499, 0)->text(), QStringLiteral("500"));
    EXPECT_FALSE(form.LabelGrid()->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(form.LabelGrid()->item(6, 1)->text(), QStringLiteral("On Air"));
    EXPECT_EQ(form.HostEdit()->text(), QStringLiteral("console"));
    EXPECT_EQ(form.PortEdit()->value(), 80);
    EXPECT_EQ(form.AlbumArtSizeEdit()->value(), 512);
    form.LabelGrid()->item(499, 1)->setText(QStringLiteral("%b"));
    form.UseSSLCheck()->setChecked(true);
    // Replaces the file dialog; the path it returns is what BrowseDefaultFile enters.
    form.AskForFile = [](const QString&) { return QStringLiteral("/art/default.png"); };
    form.BrowseDefaultFile();
    form.TokenEdit()->setText(QStringLiteral("secret"));
    form.Save(output.Get());
    EXPECT_EQ(output->GetGlobalLabelConfig()[499], QStringLiteral("%b"));
    // The label that was not touched in the grid has to survive the saving.
    EXPECT_EQ(output->GetGlobalLabelConfig()[6], QStringLiteral("On Air"));
    EXPECT_TRUE(output->GetField(QStringLiteral("UseSSL")).toBool());
    EXPECT_EQ(output->GetField(QStringLiteral("AlbumArtDefaultFile")).toString(), QStringLiteral("/art/default.png"));
    EXPECT_EQ(output->GetField(QStringLiteral("Token")).toString(), QStringLiteral("secret"));
}

} // namespace
