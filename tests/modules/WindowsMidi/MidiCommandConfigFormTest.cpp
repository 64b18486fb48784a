#include "modules/WindowsMidi/MidiCommandConfigForm.h"

#include "Classes/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/MessageQueue.h"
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
        BuildEnumerationTables();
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
    command->SetData2(64);
    command->SetData2Condition(dcAny);
    command->SetCommand(QStringLiteral("MIXER VOLUME $DATA2"));
    EXPECT_EQ(MidiCommandCellTexts(command.Get()), (QStringList{"176 (B0)", "7 (07)", "*", "", "MIXER VOLUME $DATA2"}));

    TMidiCommandConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.StatusCombo()->count(), 240);
    EXPECT_EQ(form.Data2Combo()->count(), 128);
    EXPECT_EQ(form.ConditionCombo()->itemText(3), QStringLiteral("<="));
    form.Load(command.Get());
    EXPECT_EQ(form.StatusCombo()->currentText(), QStringLiteral("176 (B0)"));
    EXPECT_EQ(form.Data1Combo()->currentText(), QStringLiteral("7 (07)"));
    EXPECT_FALSE(form.Data2Combo()->isEnabled());
    EXPECT_EQ(form.CommandCombo()->currentText(), QStringLiteral("MIXER VOLUME $DATA2"));

    form.ConditionCombo()->setCurrentIndex(dcGreater);
    EXPECT_TRUE(form.Data2Combo()->isEnabled());
    form.Data2Combo()->setCurrentIndex(10);
    form.StatusCombo()->setCurrentIndex(144);
    form.Save(command.Get());
    EXPECT_EQ(command->GetStatus(), 144);
    EXPECT_EQ(command->GetData2(), 10);
    EXPECT_EQ(command->GetData2Condition(), dcGreater);
    EXPECT_EQ(MidiCommandCellTexts(command.Get()).at(3), QStringLiteral("10 (0A)"));
}

} // namespace
