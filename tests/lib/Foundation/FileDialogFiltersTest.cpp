/*
 * Pins the exact dialog filter strings, in which labels and their patterns alternate between bars
 * and the all-files entry comes last.
 */
#include "Foundation/FileDialogFilters.h"

#include <gtest/gtest.h>

namespace {

TEST(FileDialogFiltersTest, FixedFilters)
{
    EXPECT_EQ(GetScriptFileFilter(),
              QStringLiteral("Kestrova Script files (*.kvs, *.kvsx)|*.kvs;*.kvsx|All files|*.*"));
    EXPECT_EQ(GetActionListFileFilter(), QStringLiteral("Kestrova Action List (*.kva)|*.kva|All files|*.*"));
}

TEST(FileDialogFiltersTest, AudioFilterListsTheGivenExtensions)
{
    EXPECT_EQ(GetAudioFileFilter({QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("flac")}),
              QStringLiteral("Audio files (*.mp3;*.wav;*.flac)|*.mp3;*.wav;*.flac|All files|*.*"));
    // With no extensions the parentheses and the pattern part stay empty, but the bars remain.
    EXPECT_EQ(GetAudioFileFilter({}), QStringLiteral("Audio files ()||All files|*.*"));
}

} // namespace
