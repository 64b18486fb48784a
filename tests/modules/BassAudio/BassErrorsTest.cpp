/*
 * Checks the wording of engine errors and the exception that carries them: a known code gives its
 * text with the number in brackets, an unknown one the number alone.
 */
#include "modules/BassAudio/BassErrors.h"

#include <gtest/gtest.h>

TEST(BassErrors, KnownCodesCarryTheirNumberUnknownOnesOnlyTheNumber)
{
    EXPECT_EQ(BassErrorToText(-1), QStringLiteral("unknown error (BASS error -1)"));
    EXPECT_EQ(BassErrorToText(38), QStringLiteral("the channel is/isn't a \"decoding channel\" (BASS error 38)"));
    EXPECT_EQ(BassErrorToText(5003), QStringLiteral("access denied (BASS error 5003)"));
    EXPECT_EQ(BassErrorToText(26), QStringLiteral("BASS error 26"));
}

TEST(BassErrors, RaisesTheCallAndTheText)
{
    EXPECT_NO_THROW(BassCheck(QStringLiteral("BASS_Start"), true));
    // Leaving this block without an exception has to end in FAIL, since the check of the message
    // sits in the handler.
    try {
        RaiseBassError(QStringLiteral("BASS_Start"), 9);
        FAIL() << "no exception";
    } catch (const EBassAudio& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("BASS_Start: BASS_Start has not been successfully called (BASS error 9)"));
    }
}
