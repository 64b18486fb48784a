/*
 * Runs the program's unit table through its startup, checks that the message dispatchers and the
 * command line flags can be used, and then that looking up a dispatcher throws once the table is
 * destroyed.
 */
#include "KestrovaUnits.h"

#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SimpleCmdLineParser.h"

#include <gtest/gtest.h>

namespace {

TEST(KestrovaUnitsTest, StartUpPreparesTheProcessAndShutdownUndoesIt)
{
    {
        // The inner block ends the table's life before the last check.
        TUnitTable units(KestrovaUnits({QStringLiteral("kestrova"), QStringLiteral("-mode"), QStringLiteral("db")}));
        units.Startup();
        for (TMessageQueueType type : {mqtDefault, mqtAudio, mqtLogging})
            EXPECT_NE(GetSharedMessageDispatcher(type), nullptr);
        EXPECT_EQ(CmdLineParser().GetFlagValue(QStringLiteral("mode"), QStringLiteral("mode")), QStringLiteral("db"));
    }
    EXPECT_THROW(GetSharedMessageDispatcher(mqtDefault), EAssertionFailed);
}

} // namespace
