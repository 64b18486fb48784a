/*
 * Checks the enumeration tables that BuildEnumerationTables fills: their sizes, and the mapping
 * between ordinals, keys and captions in both directions. The fixture builds the tables before
 * each test, and the tests then reach them through the type information of an enumeration or
 * through the TEnum and TEnumSet helpers.
 */
#include "Classes/EnumerationTables.h"

#include "Classes/KestrovaMessages.h"
#include "Classes/KestrovaTypes.h"
#include "Classes/PredefinedColor.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FaderCurves.h"
#include "logging/SystemLogIntf.h"

#include <gtest/gtest.h>

namespace {

class EnumerationTablesTest : public ::testing::Test
{
protected:
    // The test framework makes a new fixture for each test, so one process can run this several
    // times; the build has to accept being repeated.
    void SetUp() override { BuildEnumerationTables(); }
};

TEST_F(EnumerationTablesTest, TheStartUpEnumerationsHaveTheirKeysAndCaptions)
{
    struct TRow
    {
        const char* Name;
        const TEnumTypeInfo& Type;
        // The exact size of the table: adding a value to one of these enumerations fails its rows
        // until the number is raised.
        int Count;
        int Ordinal;
        QString Key;
        QString Caption;
    };
    // Most keys drop the lower-case prefix of the constant, as lcInfo gives "Info". Where a row
    // expects no separate caption, the key serves as the caption.
    const TRow rows[] = {
        {"message kinds keep their whole names", EnumTypeInfo<TMessageType>(), 222, MSG_EXECUTE,
         QStringLiteral("MSG_EXECUTE"), QStringLiteral("MSG_EXECUTE")},
        {"log category with caption", EnumTypeInfo<TLogCategory>(), 7, lcInfo, QStringLiteral("Info"),
         QStringLiteral("Information")},
        {"last log category", EnumTypeInfo<TLogCategory>(), 7, lcUnknown, QStringLiteral("Unknown"),
         QStringLiteral("Unknown")},
        {"debug log category with caption", EnumTypeInfo<TDebugLogCategory>(), 7, dlcPlaylistSync,
         QStringLiteral("PlaylistSync"), QStringLiteral("Playlist synchronization")},
        {"player state without captions", EnumTypeInfo<TPlayerState>(), 17, psFlashEOF, QStringLiteral("FlashEOF"),
         QStringLiteral("FlashEOF")},
        {"fader curve", EnumTypeInfo<TFaderCurve>(), 3, fcRodecaster, QStringLiteral("Rodecaster"),
         QStringLiteral("Rodecaster")},
        {"predefined colour", EnumTypeInfo<TPredefinedColor>(), 30, pcLightRed, QStringLiteral("LightRed"),
         QStringLiteral("LightRed")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TEnumTable& table = EnumTable(row.Type);
        EXPECT_EQ(table.Count(), row.Count);
        EXPECT_EQ(table.Item(row.Ordinal).Key, row.Key);
        EXPECT_EQ(table.Item(row.Ordinal).ID, row.Key);
        EXPECT_EQ(table.Caption(row.Ordinal, {}), row.Caption);
        EXPECT_EQ(table.OrdinalOfKey(row.Key), row.Ordinal);
    }
}

TEST_F(EnumerationTablesTest, BuildingAgainChangesNothing)
{
    const TEnumTable* before = FindEnumTable(EnumTypeInfo<TLogCategory>());
    EXPECT_NO_THROW(BuildEnumerationTables());
    // Compares addresses, not contents: a table pointer taken before the second build must still
    // be the current one.
    EXPECT_EQ(FindEnumTable(EnumTypeInfo<TLogCategory>()), before);
}

TEST_F(EnumerationTablesTest, LogCategorySetsUseTheKeys)
{
    using TLogCategories = TEnumSet<TSet<TLogCategory>>;
    // The order in the braces has no effect on the text, and the full set is written as one word
    // instead of seven keys.
    EXPECT_EQ(TLogCategories::ToString({lcError, lcInfo}), QStringLiteral("Info,Error"));
    EXPECT_EQ(TLogCategories::ToString(TLogCategories::AllValues()), QStringLiteral("All"));
    EXPECT_EQ(TLogCategories::FromString(QStringLiteral("Debug,Status"), {}), (TSet<TLogCategory>{lcStatus, lcDebug}));
    EXPECT_EQ(TEnum<TMessageType>::FromKey(QStringLiteral("MSG_NONE")), MSG_NONE);
    // psEmpty is the fallback passed in, so getting psOffAir shows that the key was found.
    EXPECT_EQ(TEnum<TPlayerState>::FromKeyDef(QStringLiteral("OffAir"), psEmpty), psOffAir);
}

} // namespace
