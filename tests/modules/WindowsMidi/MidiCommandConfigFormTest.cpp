/*
 * Tests the editor for one MIDI command and the tree page that lists several. Bytes are shown as
 * decimal with hex in brackets, and a condition that takes any value leaves the second data byte
 * blank. The form test loads a command, changes the combo boxes and saves it back. The page test
 * reads the cells through the tree's model, then changes a command and refreshes.
 */
#include "modules/WindowsMidi/MidiCommandConfigForm.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "modules/WindowsMidi/EditMidiCommandsForm.h"
#include "modules/WindowsMidi/MidiCommand.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MidiCommandConfigFormTest : public testing::Test
{
protected:
    MidiCommandConfigFormTest()
    {
        RegisterActionEnumerationTables();
        // The shared message dispatchers are set up before a test creates its objects and taken
        // down in the destructor.
        InitializeSharedMessageDispatchers();
    }
    ~MidiCommandConfigFormTest() override { FinalizeSharedMessageDispatchers(); }

    TFakeInstanceData fInstance;
};

TEST_F(MidiCommandConfigFormTest, TheFormShowsTheBytesAndTheConditionAndSavesThem)
{
    const TRef<TMidiCommand> command = MakeInstanceObject<TMidiCommand>(&fInstance);
    command->SetStatus(176);
    command->SetData1(7);
    // The value 64 is set on purpose: with dcAny it has no meaning, and the cell for it has to
    // stay empty all the same.
    command->SetData2(64);
    command->SetData2Condition(dcAny);
    command->SetCommand(QStringLiteral("MIXER VOLUME $DATA2"));
    EXPECT_EQ(MidiCommandCellTexts(command.Get()), (QStringList{"176 (B0)", "7 (07)", "*", "", "MIXER VOLUME $DATA2"}));

    TMidiCommandConfigForm form(nullptr, nullptr, &fInstance);
    // The index in these lists is the byte itself. Status runs from 0 to 239 (EF), which leaves
    // out the system messages from F0 on, and a data byte runs from 0 to 127.
    EXPECT_EQ(form.StatusCombo()->count(), 240);
    EXPECT_EQ(form.Data2Combo()->count(), 128);
    EXPECT_EQ(form.ConditionCombo()->itemText(3), QStringLiteral("<="));
    form.Load(command.Get());
    EXPECT_EQ(form.StatusCombo()->currentText(), QStringLiteral("176 (B0)"));
    EXPECT_EQ(form.Data1Combo()->currentText(), QStringLiteral("7 (07)"));
    // With dcAny there is no value to compare with, so the combo box is locked until another
    // condition is chosen.
    EXPECT_FALSE(form.Data2Combo()->isEnabled());
    EXPECT_EQ(form.CommandCombo()->currentText(), QStringLiteral("MIXER VOLUME $DATA2"));

    // The enumerator is used as the index, so the entries have to stay in the order of
    // TDataCondition.
    form.ConditionCombo()->setCurrentIndex(dcGreater);
    EXPECT_TRUE(form.Data2Combo()->isEnabled());
    form.Data2Combo()->setCurrentIndex(10);
    // Index 144 is status 144 (90), and index 10 above is the value 10 (0A).
    form.StatusCombo()->setCurrentIndex(144);
    form.Save(command.Get());
    EXPECT_EQ(command->GetStatus(), 144);
    EXPECT_EQ(command->GetData2(), 10);
    EXPECT_EQ(command->GetData2Condition(), dcGreater);
    EXPECT_EQ(MidiCommandCellTexts(command.Get()).at(3), QStringLiteral("10 (0A)"));
}

TEST_F(MidiCommandConfigFormTest, TheCommandListShowsTheBytesTheConditionAndTheCommand)
{
    const TRef<TMidiCommandList> commands = MakeInstanceObject<TMidiCommandList>(&fInstance, true);
    const TRef<TMidiCommand> command = MakeInstanceObject<TMidiCommand>(&fInstance);
    command->SetStatus(144);
    command->SetData1(60);
    command->SetData2(100);
    command->SetData2Condition(dcGreaterOrEqual);
    command->SetCommand(QStringLiteral("PLAYLIST 1 NEXT"));
    commands->Add(command.Get());
    const TRef<TMidiCommand> any = MakeInstanceObject<TMidiCommand>(&fInstance);
    any->SetStatus(176);
    any->SetData1(7);
    // No second data byte is set here, and the row for this command has to show "*" and a blank
    // cell.
    any->SetData2Condition(dcAny);
    any->SetCommand(QStringLiteral("MIXER VOLUME $DATA2"));
    commands->Add(any.Get());

    TEditMidiCommandsForm page(nullptr, &fInstance);
    page.SetList(commands.Get());
    TConfigObjectListTreeView* tree = page.Tree();
    EXPECT_FALSE(tree->isHeaderHidden());
    ASSERT_EQ(tree->Model()->columnCount(), 5);
    QStringList captions;
    for (int column = 0; column < 5; ++column)
        captions.append(tree->Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_EQ(captions, (QStringList{"St/Ch", "D1", "?", "D2", "Command"}));
    EXPECT_EQ(tree->columnWidth(0), 96);
    EXPECT_EQ(tree->columnWidth(2), 32);
    ASSERT_EQ(tree->Model()->rowCount(), 2);
    // Reads a row's five cells from the model at the time of the call, so the same lambda serves
    // before and after the refresh.
    const auto row = [tree](int iRow) {
        QStringList texts;
        for (int column = 0; column < 5; ++column)
            texts.append(tree->Model()->index(iRow, column).data().toString());
        return texts;
    };
    EXPECT_EQ(row(0), (QStringList{"144 (90)", "60 (3C)", ">=", "100 (64)", "PLAYLIST 1 NEXT"}));
    EXPECT_EQ(row(1), (QStringList{"176 (B0)", "7 (07)", "*", "", "MIXER VOLUME $DATA2"}));

    // A changed command shows its new texts after the page is refreshed.
    any->SetData2Condition(dcLess);
    any->SetData2(10);
    page.Refresh();
    EXPECT_EQ(row(1).mid(2, 2), (QStringList{"<", "10 (0A)"}));
}

} // namespace
