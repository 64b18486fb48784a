/*
 * Feeds command texts to ParsePFLCommand and compares the resulting action, position kind and
 * milliseconds with a table. The rows cover valid forms, near misses and texts without the "PFL "
 * prefix, which must come back as NotPFL.
 */
#include "Foundation/PFLCommands.h"

#include <gtest/gtest.h>

namespace {

TEST(PFLCommandsTest, ReadsEachFormAndNothingMore)
{
    using A = TPFLCommandAction;
    // An unknown or missing word after a valid position falls back to Select, and a double space
    // counts as such a word. A jump is stricter: a fraction, a trailing space or a number beyond
    // 64 bits gives Nothing.
    const struct
    {
        const char* Text;
        A Action;
        TCuePositionType Kind;
        qint64 Milliseconds;
    } rows[] = {
        {"PFL PLAY", A::Play, ptCueIn, 0},
        {"PFL PAUSE", A::Pause, ptCueIn, 0},
        {"PFL PLAY/PAUSE", A::PlayPause, ptCueIn, 0},
        {"PFL 0", A::Reset, ptCueIn, 0},
        {"PFL END MON", A::EndMon, ptCueIn, 0},
        {"PFL CUEIN SET", A::Set, ptCueIn, 0},
        {"PFL FADEOUT PLUS", A::Plus, ptFadeOut, 0},
        {"PFL RAMP3 MINUS", A::Minus, ptRamp3, 0},
        {"PFL LOOPOUT TEST", A::Test, ptLoopOut, 0},
        {"PFL ANCHOR DELETE", A::Delete, ptAnchor, 0},
        {"PFL CUEOUT", A::Select, ptCueOut, 0},
        {"PFL CUEOUT BOGUS", A::Select, ptCueOut, 0},
        {"PFL CUEOUT  SET", A::Select, ptCueOut, 0},
        {"PFL JUMP -2000", A::Jump, ptCueIn, -2000},
        {"PFL JUMP 1500", A::Jump, ptCueIn, 1500},
        {"PFL JUMP x", A::Nothing, ptCueIn, 0},
        {"PFL JUMP 1.5", A::Nothing, ptCueIn, 0},
        {"PFL JUMP -", A::Nothing, ptCueIn, 0},
        {"PFL JUMP 99999999999999999999", A::Nothing, ptCueIn, 0},
        {"PFL JUMP 5 ", A::Nothing, ptCueIn, 0},
        {"PFL BOGUS SET", A::Nothing, ptCueIn, 0},
        {"PFL cuein SET", A::Nothing, ptCueIn, 0},
        {"PFL play", A::Nothing, ptCueIn, 0},
        {"PFL ", A::Nothing, ptCueIn, 0},
        {"PFL", A::NotPFL, ptCueIn, 0},
        {"PFLPLAY", A::NotPFL, ptCueIn, 0},
        {"CUEEDITOR ZOOM IN", A::NotPFL, ptCueIn, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        const TPFLCommand command = ParsePFLCommand(QString::fromLatin1(row.Text));
        EXPECT_EQ(int(command.Action), int(row.Action));
        // The kind has meaning just for this range of the enum, so new actions must respect its
        // order; elsewhere ptCueIn is a filler.
        if (row.Action >= A::Select && row.Action <= A::Delete)
            EXPECT_EQ(command.Kind, row.Kind);
        // Checked for every row, so a rejected jump must also leave zero behind.
        EXPECT_EQ(command.Milliseconds, row.Milliseconds);
    }
}

} // namespace
