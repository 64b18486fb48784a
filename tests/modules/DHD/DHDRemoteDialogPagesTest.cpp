// The pages of the DHD remotes' dialogs offscreen: players, cartwall,
// voice tracking, logic states and commands, the RM2200D's buttons, the
// logic fields' picker and the fader channel selection.

#include "modules/DHD/Forms/DHDConfigPages.h"
#include "modules/DHD/Forms/DHDControlAPIRemoteConfigForm.h"
#include "modules/DHD/Forms/DHDPacketMonitor.h"
#include "modules/DHD/Forms/DHDRemoteConfigForm.h"
#include "modules/DHD/Forms/DHDSelectLogicForm.h"
#include "modules/DHD/Forms/RM2200DRemoteConfigForm.h"

#include "Actions/ActionEnumerationTables.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/Tools/SelectItemForm.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FreePort.h"
#include "modules/DHD/DHDControlAPIRemote.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/DHD/DHDRemote.h"
#include "modules/DHD/RM2200DRemote.h"

#include "modules/DHD/DHDTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// The tests that use a remote put configuration data into it, Load() it into the form, work on the
// widgets and read the remote's data again after Save(). Questions and pickers are answered by
// replaced callbacks or, for real modal dialogs, by WithModal().
class DHDRemoteDialogPagesTest : public TRemoteTest
{
protected:
    // The tables and the playout come first, as the remotes and forms are built on this instance.
    // One playback control with two players and three cart players give the valid indexes below:
    // At(0, 0), At(0, 1) and the cart rows 0 to 2.
    DHDRemoteDialogPagesTest()
    {
        RegisterActionEnumerationTables();
        RegisterDHDEnumerationTables();
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        playout.CartPlayerCount = 3;
        fInstance.SetPlayoutConfig(playout);
    }

    // Runs iAction while a modal dialog of type D opens, answering it with iAnswer.
    template <class D, class F, class A>
    static bool WithModal(F&& iAction, A&& iAnswer)
    {
        bool answered = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget()); dialog && !answered) {
                // Set before the answer runs, since iAnswer may process events itself and a
                // further tick must not answer a second time.
                answered = true;
                iAnswer(*dialog);
            }
        });
        // Must run before iAction, which may not come back until the dialog is closed.
        timer.start();
        iAction();
        return answered;
    }

    // The form has one set of player fields, which shows the player of the current tab. Tests must
    // call this before they read or write those fields; iPlayer counts from 0.
    static void SelectPlayer(TBaseRemoteConfigForm& ioForm, int iPlayer)
    {
        ioForm.MainTabs()->setCurrentWidget(ioForm.PlayersTab());
        ioForm.PlayerTabs()->setCurrentIndex(iPlayer);
    }
};

TEST_F(DHDRemoteDialogPagesTest, TheRM2200DButtonsPageShowsTheButtonsTheConsoleReports)
{
    const TRef<TRM2200DRemote> remote = MakeInstanceObject<TRM2200DRemote>(&fInstance);
    TRM2200DRemoteConfigData data = remote->GetConfigData();
    // The first index is the button's number, 1 to 165. The second picks the command: index 1
    // appears in grid column 1 and index 0 in column 2. So [1][1] is Command(0, 1) and [165][0] is
    // Command(164, 2).
    data.ButtonCommands[1][1] = QStringLiteral("PLAYLIST 1 START");
    data.ButtonCommands[165][0] = QStringLiteral("PLAYLIST 1 STOP");
    data.PlayerConfig.At(0, 1).AudioID = 0;
    data.PlayerConfig.At(0, 1).Fader = 4;
    // Index 2 is the microphone: the same value is read below through vtcMic. 300 does not fit
    // into one byte, so it also covers larger IDs.
    data.VTConfig[2].AudioID = 300;
    data.CartPlayerConfig[2].StartButton = 12;
    data.CartPlayerConfig[2].StartLogicType = ltTally;
    remote->SetConfigData(data);

    TRM2200DRemoteConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure DHD RM2200D Remote Control"));
    form.Load(remote.Get());
    TDHDNumberedCommandGrid* buttons = form.ButtonGrid();
    // Button n stands in row n - 1, so the last row is 164.
    ASSERT_EQ(buttons->rowCount(), 165);
    EXPECT_EQ(buttons->horizontalHeaderItem(0)->text(), QStringLiteral("Button"));
    EXPECT_EQ(buttons->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(buttons->item(164, 0)->text(), QStringLiteral("165"));
    EXPECT_EQ(buttons->Command(0, 1), QStringLiteral("PLAYLIST 1 START"));
    EXPECT_EQ(buttons->Command(164, 2), QStringLiteral("PLAYLIST 1 STOP"));

    // An audio source ID of -1 ("none") shows empty; 0 is an ID.
    SelectPlayer(form, 0);
    EXPECT_EQ(form.PlayerAudioIDEdit()->text(), QString());
    EXPECT_EQ(form.PlayerFaderEdit()->text(), QString());
    SelectPlayer(form, 1);
    EXPECT_EQ(form.PlayerAudioIDEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(form.PlayerFaderEdit()->text(), QStringLiteral("4"));
    EXPECT_EQ(form.VTAudioIDEdit(vtcMic)->text(), QStringLiteral("300"));
    ASSERT_EQ(form.CartPlayerGrid()->rowCount(), 3);
    EXPECT_EQ(form.CartPlayerGrid()->columnCount(), 3);
    EXPECT_EQ(form.CartPlayerGrid()->item(2, 1)->text(), QStringLiteral("12"));
    // The type is asked for through Type(), not as cell text.
    EXPECT_EQ(form.CartPlayerGrid()->Type(2), ltTally);

    form.PlayerAudioIDEdit()->setText(QString());
    // QLineEdit::setText does not emit textEdited, which Qt sends just for the user's own edits,
    // so the test sends it in place of the typing.
    Q_EMIT form.PlayerAudioIDEdit()->textEdited(QString());
    // Column 1 of button 165, whose stop command in column 2 was loaded before; the new command
    // must land in [165][1].
    buttons->SetCommand(164, 1, QStringLiteral("CARTWALL 1 START"));
    form.CartwallAudioIDEdit()->setText(QStringLiteral("17"));
    form.Save(remote.Get());
    const TRM2200DRemoteConfigData saved = remote->GetConfigData();
    EXPECT_EQ(saved.ButtonCommands[165][1], QStringLiteral("CARTWALL 1 START"));
    EXPECT_EQ(saved.ButtonCommands[1][1], QStringLiteral("PLAYLIST 1 START"));
    // There is no button 0, so saving must leave this entry empty and not shift the commands by
    // one row.
    EXPECT_EQ(saved.ButtonCommands[0], (std::array<QString, 2>{}));
    // The emptied field is stored as -1, not as 0, which would be a real audio source. The
    // player's fader next to it keeps its 4.
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).AudioID, -1);
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).Fader, 4);
    EXPECT_EQ(saved.CartwallConfig.AudioID, 17);
    EXPECT_EQ(saved.VTConfig[2].AudioID, 300);
    EXPECT_EQ(saved.CartPlayerConfig[2].StartLogicType, ltTally);
    // The stored keys stay the buttons' numbers.
    EXPECT_TRUE(saved.GetConfig(fInstance.GetPlayoutConfig())->GetText().contains(QStringLiteral("ButtonOn165=")));
}

TEST_F(DHDRemoteDialogPagesTest, TheRM2200DMonitorDecodesButtonsAndAudioSources)
{
    // In a button message the third byte is the button and the fourth its state: 05 01 is button 5
    // on, 0A 00 is button 10 off. In CB 03 01 02 the fader is 3 and the ID has its high byte
    // first: 0x0102 = 258. Frames too short for this are shown as hex without an explanation.
    const struct
    {
        QByteArray Frame;
        const char* Text;
    } cases[] = {
        {QByteArray::fromHex("47000501"), "receive: 47 00 05 01 (Button 5 on)"},
        {QByteArray::fromHex("47000A00"), "receive: 47 00 0A 00 (Button 10 off)"},
        {QByteArray::fromHex("CB030102"), "receive: CB 03 01 02 (Audio Source ID 258 assigned to fader 3)"},
        {QByteArray::fromHex("470005"), "receive: 47 00 05"},
        {QByteArray::fromHex("10"), "receive: 10"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(RM2200DReceivedText(testCase.Frame), QString::fromLatin1(testCase.Text));
    EXPECT_EQ(RM2200DSentText(QByteArray::fromHex("4700")), QStringLiteral("send: 47 00"));
}

// Values go the whole way here: from the remote into the widgets, through edits and a change of
// player, and back with Save(). Loaded values that were not touched are compared as well, to show
// that saving does not lose them.
TEST_F(DHDRemoteDialogPagesTest, TheDHDPagesEditTheWorkingCopyAndSaveIt)
{
    const TRef<TDHDRemote> remote = MakeInstanceObject<TDHDRemote>(&fInstance);
    TDHDRemoteConfigData data = remote->GetConfigData();
    data.PlayerConfig.At(0, 0).StartLogic = 100;
    // A state logic of 0 means none: its cell stays empty, and saving turns the empty cell back
    // into 0.
    data.PlayerConfig.At(0, 0).StateLogic = {0, 11, 12};
    data.PlayerConfig.At(0, 1).Fader = 3;
    data.CartPlayerConfig[1].StartLogic = 300;
    data.CartPlayerConfig[1].StateLogic = {301, 0, 303};
    data.GlobalStateConfig[gsOnAir].OutLogic = 44;
    // The first index is the logic number itself, counted from 0, so logic 4095 is row 4095. This
    // differs from the RM2200D's buttons, whose row is the number less one.
    data.LogicCommands[4095][1] = QStringLiteral("ON AIR");
    remote->SetConfigData(data);

    TDHDRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    SelectPlayer(form, 0);
    EXPECT_EQ(form.PlayerFields().StartLogic->Text(), QStringLiteral("100"));
    EXPECT_EQ(form.PlayerFields().Fader->text(), QString());
    EXPECT_EQ(form.PlayerStateLogics()->Logics(), (TDHDStateLogics{0, 11, 12}));
    EXPECT_EQ(form.PlayerStateLogics()->item(0, 0)->text(), QString());
    // Typed for the first player just before the tab changes. The form has to keep it for that
    // player: the field is empty for the second one, and 101 is saved for the first.
    form.PlayerFields().PFLLogic->Edit()->setText(QStringLiteral("101"));
    SelectPlayer(form, 1);
    EXPECT_EQ(form.PlayerFields().Fader->text(), QStringLiteral("3"));
    EXPECT_EQ(form.PlayerFields().PFLLogic->Text(), QString());
    // Replaces the loaded 3 with text that is no number, so the 0 expected after saving cannot be
    // an old value.
    form.PlayerFields().Fader->setText(QStringLiteral("abc"));

    // The cart players: "#", "Start", "Type" and a logic per player state.
    TDHDCartPlayerGrid* carts = form.CartPlayerGrid();
    ASSERT_EQ(carts->rowCount(), 3);
    ASSERT_EQ(carts->columnCount(), 6);
    EXPECT_EQ(carts->item(1, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(carts->item(1, 1)->text(), QStringLiteral("300"));
    EXPECT_EQ(carts->item(1, 4)->text(), QString());
    // The state logics start at column 3, so column 5 is the third one, StateLogic[2]. For the
    // same reason column 4 of the second cart player, whose StateLogic[1] is 0, was empty above.
    carts->item(0, 5)->setText(QStringLiteral("77"));

    // The console can be master of ON AIR and AUTOMATION 1 only.
    TDHDLogicPage* logic = form.LogicPage();
    for (const TRemoteGlobalState state : {gsOnAir, gsPFL, gsExtPFL, gsAutomation1, gsVTActive}) {
        // The option is in the list for each of these states; where the console cannot be master
        // it is disabled, not left out.
        const bool enabled = logic->OptionList(state)->item(int(gsoConsoleIsMaster))->flags() & Qt::ItemIsEnabled;
        EXPECT_EQ(enabled, state == gsOnAir || state == gsAutomation1) << int(state);
    }
    EXPECT_EQ(logic->StateTabs()->tabText(3), QStringLiteral("AUTOMATION 1 active"));
    EXPECT_EQ(logic->OutLogicEdit(gsOnAir)->Text(), QStringLiteral("44"));
    // The check mark has to come back as gsoConsoleIsMaster in the options of this state.
    logic->OptionList(gsAutomation1)->item(int(gsoConsoleIsMaster))->setCheckState(Qt::Checked);
    ASSERT_EQ(logic->CommandGrid()->rowCount(), 4096);
    EXPECT_EQ(logic->CommandGrid()->item(4095, 0)->text(), QStringLiteral("4095"));
    EXPECT_EQ(logic->CommandGrid()->Command(4095, 1), QStringLiteral("ON AIR"));
    // Column 2 is stored at index 0 of the pair, column 1 at index 1, as with the buttons of the
    // RM2200D.
    logic->CommandGrid()->SetCommand(0, 2, QStringLiteral("OFF AIR"));
    form.VTFields(vtcPlayerB).FaderChannel->setText(QStringLiteral("9"));

    // The second player's tab is still the current one, so the first player's values come from
    // what the form kept when the tab changed.
    form.Save(remote.Get());
    const TDHDRemoteConfigData saved = remote->GetConfigData();
    EXPECT_EQ(saved.PlayerConfig.At(0, 0).PFLLogic, 101);
    EXPECT_EQ(saved.PlayerConfig.At(0, 0).StateLogic, (TDHDStateLogics{0, 11, 12}));
    EXPECT_EQ(saved.PlayerConfig.At(0, 1).Fader, 0) << "unparsable text stores 0";
    EXPECT_EQ(saved.CartPlayerConfig[0].StateLogic[2], 77);
    EXPECT_EQ(saved.CartPlayerConfig[1].StateLogic, (TDHDStateLogics{301, 0, 303}));
    EXPECT_TRUE(saved.GlobalStateConfig[gsAutomation1].Options.Contains(gsoConsoleIsMaster));
    EXPECT_EQ(saved.LogicCommands[0][0], QStringLiteral("OFF AIR"));
    EXPECT_EQ(saved.LogicCommands[4095][1], QStringLiteral("ON AIR"));
    EXPECT_EQ(saved.VTConfig[vtcPlayerB].FaderChannel, 9);
}

TEST_F(DHDRemoteDialogPagesTest, SelectFaderChannelFillsTheFieldsFromTheImportedChannels)
{
    const TRef<TDHDRemote> remote = MakeInstanceObject<TDHDRemote>(&fInstance);
    TDHDRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    QStringList questions;
    int imports = 0;
    // Confirm, AskForFile and Select take the place of the form's dialogs, so the button clicks
    // return at once and the test can see what would have been asked.
    form.Confirm = [&](const QString& iQuestion) {
        questions.append(iQuestion);
        return true;
    };
    // An empty name is the answer of a cancelled file dialog: the import is asked for, but no
    // channels come in.
    form.AskForFile = [&] {
        ++imports;
        return QString();
    };
    // No channels imported yet: the import is offered and nothing else happens.
    form.PlayerSelectChannelButton()->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("In order to fill out the values automatically")));
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(form.MainTabs()->tabText(form.MainTabs()->currentIndex()), QStringLiteral("Toolbox Import"));

    form.FaderChannelsMemo()->setPlainText(QStringLiteral("0x0005=Mic 1;0x0064;0x0065;0x0001\n"
                                                          "0x0007=Player;0x00C8;0x00C9;0x0002"));
    QStringList offered;
    // Neither a row nor the -1 for "nothing preselected", so a Select that was not called would be
    // noticed.
    int preselected = -2;
    form.Select = [&](const QString& iCaption, const QStringList& iItems, int iCurrent) {
        offered = QStringList{iCaption} + iItems;
        preselected = iCurrent;
        // Picks the second entry, "Player (7)", although the first one is preselected; the fields
        // must follow the choice.
        return 1;
    };
    SelectPlayer(form, 0);
    // Channel 5 belongs to "Mic 1", the first item offered, which is why row 0 must be
    // preselected.
    form.PlayerFields().FaderChannel->setText(QStringLiteral("5"));
    // Filled beforehand to show that choosing a channel empties the fader field.
    form.PlayerFields().Fader->setText(QStringLiteral("8"));
    form.PlayerSelectChannelButton()->click();
    EXPECT_EQ(offered, (QStringList{"Select Fader Channel", "Mic 1 (5)", "Player (7)"}));
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(form.PlayerFields().FaderChannel->text(), QStringLiteral("7"));
    EXPECT_EQ(form.PlayerFields().Fader->text(), QString());
    EXPECT_EQ(form.PlayerFields().StartLogic->Text(), QStringLiteral("200"));
    EXPECT_EQ(form.PlayerFields().PFLLogic->Text(), QStringLiteral("201"));

    // A voice-tracking channel takes the start logic, the channel and no fader.
    form.VTSelectChannelButton(vtcMic)->click();
    // The microphone has no channel yet, so nothing is preselected. The value was 0 after the
    // first pick, so -1 proves that Select ran again.
    EXPECT_EQ(preselected, -1);
    EXPECT_EQ(form.VTFields(vtcMic).FaderChannel->text(), QStringLiteral("7"));
    EXPECT_EQ(form.VTFields(vtcMic).StartLogic->Text(), QStringLiteral("200"));
    form.Save(remote.Get());
    EXPECT_EQ(remote->GetConfigData().PlayerConfig.At(0, 0).StartLogic, 200);
    EXPECT_EQ(remote->GetConfigData().VTConfig[vtcMic].FaderChannel, 7);
}

// The logic field's button opens a real modal picker, which takes the number from the field and
// writes it back on OK.
TEST_F(DHDRemoteDialogPagesTest, LogicFieldsPickFromTheLogicIDs)
{
    const TRef<TDHDRemote> remote = MakeInstanceObject<TDHDRemote>(&fInstance);
    TDHDRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    // The imported IDs are hexadecimal, the fields decimal: 0x0801 is 2049 and 0x0802 is 2050.
    form.LogicIDsMemo()->setPlainText(QStringLiteral("0x0801=Mic 1 On\n0x0802=Mic 2 On"));
    TLogicEditLink* field = form.LogicPage()->LogicEdit(gsPFL);
    field->Edit()->setText(QStringLiteral("2049"));
    int preselected = -1;
    QString description;
    EXPECT_TRUE(WithModal<TDHDSelectLogicForm>([&] { field->Button()->click(); },
                                               [&](TDHDSelectLogicForm& iPicker) {
                                                   preselected = iPicker.GetValue();
                                                   // The list has a row for each number from 0 on, so
                                                   // the row index equals the logic number; column 1
                                                   // holds the imported name.
                                                   description = iPicker.List()->topLevelItem(2050)->text(1);
                                                   // Has to come after reading the preselected value,
                                                   // which it overwrites.
                                                   iPicker.SetValue(2050);
                                                   // Closes the dialog, so that the click which opened
                                                   // it returns.
                                                   iPicker.OkButton()->click();
                                               }));
    EXPECT_EQ(preselected, 2049);
    EXPECT_EQ(description, QStringLiteral("Mic 2 On"));
    EXPECT_EQ(field->Text(), QStringLiteral("2050"));
    // Cancel keeps the number.
    EXPECT_TRUE(WithModal<TDHDSelectLogicForm>([&] { field->Button()->click(); },
                                               [](TDHDSelectLogicForm& iPicker) { iPicker.reject(); }));
    EXPECT_EQ(field->Text(), QStringLiteral("2050"));
}

TEST_F(DHDRemoteDialogPagesTest, TheSingleChoiceDialogPreselectsAndReturnsTheChoice)
{
    const QStringList items{"Mic 1 (5)", "Player (7)", "CD (9)"};
    // -1 is the result of a cancelled dialog, so the start value has to be another one.
    int chosen = -2;
    int preselected = -2;
    QString title;
    EXPECT_TRUE(WithModal<TSelectItemForm>([&] { chosen = ChooseDHDItem(nullptr, "Select Fader Channel", items, 1); },
                                           [&](TSelectItemForm& iDialog) {
                                               preselected = iDialog.Items()->currentRow();
                                               title = iDialog.windowTitle();
                                               // Another row than the preselected one, so the
                                               // result shows the user's choice and not the value
                                               // passed in.
                                               iDialog.Items()->setCurrentRow(2);
                                               iDialog.OkButton()->click();
                                           }));
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(title, QStringLiteral("Select Fader Channel"));
    EXPECT_EQ(chosen, 2);
    // Here no row is preselected. chosen still holds 2 from the first dialog, so the -1 below must
    // come from the cancelled one.
    EXPECT_TRUE(WithModal<TSelectItemForm>([&] { chosen = ChooseDHDItem(nullptr, "Select Device", items, -1); },
                                           [](TSelectItemForm& iDialog) { iDialog.reject(); }));
    EXPECT_EQ(chosen, -1);
}

// Calls the delegate's steps by hand, in the order in which a view would: create the editor, fill
// it from the model, write it back to the model.
TEST_F(DHDRemoteDialogPagesTest, TheCellEditorStartsWithTheCellsTextAndWritesItBack)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("12"));
    std::unique_ptr<QAbstractItemDelegate> delegate(NewLogicEditDelegate({}, nullptr));
    QWidget parent;
    // The editor is a child of parent, but it is declared later and so destroyed first. It takes
    // itself out of the parent's children then, and is not deleted twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    auto* link = dynamic_cast<TLogicEditLink*>(editor.get());
    // The following lines use link without a check, so the test must end here if the delegate made
    // another kind of editor.
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Button()->text(), QStringLiteral("..."));
    EXPECT_EQ(link->Button()->width(), TInputAndButtonEditLink::cButtonWidth);
    delegate->setEditorData(link, model.index(0, 0));
    EXPECT_EQ(link->Text(), QStringLiteral("12"));
    // Digits only.
    QString typed = QStringLiteral("4a5");
    int position = 0;
    EXPECT_EQ(link->Edit()->validator()->validate(typed, position), QValidator::Invalid);
    link->Edit()->setText(QStringLiteral("45"));
    // The model still held "12" up to here; setText on the editor alone does not change the cell.
    delegate->setModelData(link, &model, model.index(0, 0));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("45"));
    QStyleOptionViewItem option;
    // A cell only 10 pixels high: the editor's height is expected to be its own constant, not
    // taken from the cell.
    option.rect = QRect(0, 0, 80, 10);
    delegate->updateEditorGeometry(link, option, model.index(0, 0));
    EXPECT_EQ(link->height(), TInputAndButtonEditLink::cHeight);
}

TEST_F(DHDRemoteDialogPagesTest, TheControlAPIPagesEditMixersAndPickSourcesOfTheCoreData)
{
    // Mixer keys count from 0 and the result from 1, so "1" becomes mixer 2. The source list may
    // be an array or an object with numbered keys. The channels come out by source ID, 2 before 9,
    // and the entries with ID 0 and 251 and the mixer with key "4" are left out.
    const TRef<IPersistentObject> core = JSONToPersistentStorage(QStringLiteral(R"({"audio": {"mixers": {
        "0": {"sourcelist": [{"_sourceid": 9, "_defaultlabel": "CD"}, {"_sourceid": 2, "_defaultlabel": "Mic"},
                             {"_sourceid": 0, "_defaultlabel": "none"}, {"_sourceid": 251, "_defaultlabel": "far"}]},
        "1": {"sourcelist": {"0": {"_sourceid": 1, "_defaultlabel": "Line"}}},
        "4": {"sourcelist": [{"_sourceid": 3, "_defaultlabel": "fifth"}]}}}})"))
                                             ->AsObject();
    EXPECT_EQ(DHDCoreDataMixerChannels(core.Get()),
              (QList<TDHDMixerChannel>{{1, 2, "Mic"}, {1, 9, "CD"}, {2, 1, "Line"}}));

    const TRef<TDHDControlAPIRemote> remote = MakeInstanceObject<TDHDControlAPIRemote>(&fInstance);
    TDHDControlAPIRemoteConfigData data = remote->GetConfigData();
    data.PlayerConfig.At(0, 0).Mixer = 2;
    data.CartwallConfig.ButtonList = 6;
    data.VTConfig[vtcPlayerA].Fader = 14;
    data.GlobalStateConfig[gsVTActive].Logic = 15;
    remote->SetConfigData(data);
    TDHDControlAPIRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    SelectPlayer(form, 0);
    EXPECT_EQ(form.PlayerFields().Mixer->text(), QStringLiteral("2"));
    EXPECT_EQ(form.ButtonListEdit()->text(), QStringLiteral("6"));
    EXPECT_EQ(form.VTFields(vtcPlayerA).Fader->text(), QStringLiteral("14"));
    EXPECT_EQ(form.LogicPage()->LogicEdit(gsVTActive)->Text(), QStringLiteral("15"));
    // This page has no output logic field for the state, so callers must expect a null pointer
    // here.
    EXPECT_EQ(form.LogicPage()->OutLogicEdit(gsVTActive), nullptr);
    EXPECT_EQ(form.CartPlayerGrid()->columnCount(), 6);
    form.PlayerFields().Fader->setText(QStringLiteral("4"));
    // Emptied from 6; an empty field is stored as 0.
    form.ButtonListEdit()->setText(QString());
    form.Save(remote.Get());
    const TDHDControlAPIRemoteConfigData saved = remote->GetConfigData();
    EXPECT_EQ(saved.PlayerConfig.At(0, 0).Fader, 4);
    // Loaded and not touched, so it must survive the change of the fader beside it.
    EXPECT_EQ(saved.PlayerConfig.At(0, 0).Mixer, 2);
    EXPECT_EQ(saved.CartwallConfig.ButtonList, 0);
    EXPECT_EQ(saved.GlobalStateConfig[gsVTActive].Logic, 15);

    // Without a console the picker shows the fetch's error and changes nothing.
    QStringList messages;
    // Takes the place of the message box, which would wait for a click and block the test.
    form.ShowMessage = [&](const QString& iText) { messages.append(iText); };
    // Nobody listens on this port, so the fetch of the core data fails. The address is changed
    // after Save(), so it does not touch the data compared above.
    form.URLEdit()->setText(QStringLiteral("http://127.0.0.1:%1/").arg(FreePort()));
    form.PlayerSelectChannelButton()->click();
    // Exactly one message: the failed fetch must not go on to offer an empty list of sources.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(form.PlayerFields().Mixer->text(), QStringLiteral("2"));
}

} // namespace
