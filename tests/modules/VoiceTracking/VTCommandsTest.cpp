/*
 * Checks the two parsers that turn voice tracking command texts into values: one matches fixed
 * phrases to an action, the other reads a player slot and a level. Both tests walk a table with
 * one case per row, and SCOPED_TRACE names the row when it fails. Nothing else is started, so a
 * case depends only on its text and, for volumes, the maximum level passed in.
 */
#include "modules/VoiceTracking/VTCommands.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(VTCommandsTest, ActionCommandsAreMatchedWholeAndCaseSensitively)
{
    const struct
    {
        const char* Text;
        // Holds no value where the parser must return false; the output action is then not
        // compared.
        std::optional<TVTAction> Action;
    } rows[] = {
        {"VT PLAYER A START", TVTAction::vaStartA},     {"VT PLAYER A FADEOUT", TVTAction::vaFadeOutA},
        {"VT PLAYER A STOP", TVTAction::vaStopA},       {"VT PLAYER B START", TVTAction::vaStartB},
        {"VT PLAYER B FADEOUT", TVTAction::vaFadeOutB}, {"VT PLAYER B STOP", TVTAction::vaStopB},
        {"VT RECORD START", TVTAction::vaRecordStart},  {"VT RECORD STOP", TVTAction::vaRecordStop},
        {"VT RECORD CANCEL", TVTAction::vaRecordCancel},
        {"vt record start", std::nullopt},              {"VT RECORD START ", std::nullopt},
        {"VT SAVE", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        TVTAction action{};
        EXPECT_EQ(ParseVTActionCommand(QLatin1String(row.Text), action), row.Action.has_value());
        if (row.Action)
            EXPECT_EQ(action, *row.Action);
    }
}

TEST(VTCommandsTest, VolumeFormsGiveABoundedLevel)
{
    struct Row
    {
        const char* Text;
        // Upper bound passed to the parser: 999 becomes 0 with a bound of 0 and 6 with a bound of
        // 6.
        float MaxLevel;
        bool Valid;
        // Slot and Level are fillers in refused rows, since the loop moves on before comparing
        // them.
        TVTSlot Slot;
        float Level;
    };
    // Several spaces before the number are accepted, but a zero divisor, an unknown curve, a
    // decimal comma or lower case is refused.
    const Row rows[] = {
        {"VT PLAYER A VOLUME -12.5", 0, true, TVTSlot::slotA, -12.5f},
        {"VT PLAYER B VOLUME   -3", 0, true, TVTSlot::slotB, -3.0f},
        // Levels beyond the fader's range are bounded to it.
        {"VT PLAYER A VOLUME 999", 0, true, TVTSlot::slotA, 0.0f},
        {"VT PLAYER A VOLUME 999", 6, true, TVTSlot::slotA, 6.0f},
        {"VT PLAYER A VOLUME -99999999999999999999999999999999999999999999", 0, true, TVTSlot::slotA, -200.0f},
        {"VT PLAYER A VOLUME 99999999999999999999999999999999999999999999999", 10, true, TVTSlot::slotA, 10.0f},
        // A slider position: half way is -20 dB.
        {"VT PLAYER B VOLUME 1/2", 0, true, TVTSlot::slotB, -20.0f},
        {"VT PLAYER B VOLUME 5/1", 0, true, TVTSlot::slotB, 0.0f},
        {"VT PLAYER B VOLUME 3/0", 0, false, TVTSlot::slotA, 0},
        // A console fader's value on its curve.
        {"VT PLAYER A VOLUME CURVE DEFAULT 100", 0, true, TVTSlot::slotA, 0.0f},
        {"VT PLAYER A VOLUME CURVE DHD 100", 0, true, TVTSlot::slotA, 0.0f},
        {"VT PLAYER A VOLUME CURVE UNKNOWN 100", 0, false, TVTSlot::slotA, 0},
        {"VT PLAYER A VOLUME CURVE DEFAULT x", 0, false, TVTSlot::slotA, 0},
        {"VT PLAYER C VOLUME -3", 0, false, TVTSlot::slotA, 0},
        {"VT PLAYER A VOLUME", 0, false, TVTSlot::slotA, 0},
        {"VT PLAYER A VOLUME -1,5", 0, false, TVTSlot::slotA, 0},
        {"vt player a volume -3", 0, false, TVTSlot::slotA, 0},
    };
    for (const Row& row : rows) {
        // The maximum belongs in the trace because the same 999 text appears in two rows.
        SCOPED_TRACE(std::string(row.Text) + " max " + std::to_string(row.MaxLevel));
        TVTVolumeCommand command;
        ASSERT_EQ(ParseVTVolumeCommand(QLatin1String(row.Text), row.MaxLevel, command), row.Valid);
        if (!row.Valid)
            continue;
        EXPECT_EQ(command.Slot, row.Slot);
        // The tolerance absorbs float rounding in computed levels.
        EXPECT_NEAR(command.Level, row.Level, 0.01f);
    }
}

} // namespace
