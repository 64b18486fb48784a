/*
 * Checks how a set of enum members is stored as one on/off value per member and read back. A key
 * is built from a prefix, the ID of the member and a suffix, so the enum's attributes must be
 * registered before the first conversion; the fixture does this in SetUp. The first tests work on
 * plain value lists, the last one goes through an INI store in a temporary folder. A filter limits
 * which members are written or read.
 */
#include "Classes/Config/EnumSetConfig.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/IniFileConfiguration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

KV_ENUM(TSampleOption, int, soLoop, soFade, soMute)
using TSampleOptions = TSet<TSampleOption>;
using TOptions = TEnumSetConfig<TSampleOptions>;

// SetUp calls this before each test, but the enum is registered once per process: the initialiser
// of the static local runs on the first call and is skipped afterwards.
void RegisterSampleOptions()
{
    static const bool registered = [] {
        TAttributeList attributes;
        // With the prefix removed, soFade and soMute get the names "Fade" and "Mute".
        attributes.Add(EnumPrefixAttribute(QStringLiteral("so")));
        // Configuration keys are built from IDs, not keys.
        attributes.Add(EnumIDAttribute(QStringLiteral("Looping")));
        // Attributes of one kind are matched to the members by position. The two captions go to
        // soLoop and soFade, and soMute falls back to "Mute".
        attributes.Add(EnumCaptionAttribute(QStringLiteral("Loop audio")));
        attributes.Add(EnumCaptionAttribute(QStringLiteral("Fade out")));
        RegisterEnumType(EnumTypeInfo<TSampleOption>(), std::move(attributes));
        return true;
    }();
    Q_UNUSED(registered);
}

class EnumSetConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterSampleOptions(); }
};

TEST_F(EnumSetConfigTest, EveryFilterMemberGetsItsOwnOnOffKey)
{
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
    // Members outside the set are written too, as "off", so a later read does not take them from
    // its default.
    TOptions::ToConfigValues(values.Get(), {soFade}, QStringLiteral("Opt"), QStringLiteral("_1"));
    EXPECT_EQ(values->ToStringArray(), (QStringList{QStringLiteral("OptLooping_1=off"), QStringLiteral("OptFade_1=on"),
                                                    QStringLiteral("OptMute_1=off")}));

    const TRef<TConfigStringList> filtered = MakeRef<TConfigStringList>();
    // soMute is in the set but not in the filter and gets no key. soFade is in the filter but not
    // in the set and is written as "off".
    TOptions::ToConfigValuesFiltered(filtered.Get(), {soLoop, soMute}, QString(), QString(), {soLoop, soFade});
    EXPECT_EQ(filtered->ToStringArray(), (QStringList{QStringLiteral("Looping=on"), QStringLiteral("Fade=off")}));
}

TEST_F(EnumSetConfigTest, ReadingTakesMissingMembersFromTheDefaultAndNeverLeavesTheFilter)
{
    const TRef<TConfigStringList> values =
        MakeRef<TConfigStringList>(QStringList{QStringLiteral("Looping=off"), QStringLiteral("Mute=on")});
    // "Looping=off" overrules the default, the missing Fade is taken from it, and "Mute=on" adds a
    // member the default lacks.
    EXPECT_EQ(TOptions::FromConfigValues(values.Get(), {soLoop, soFade}, QString(), QString()),
              (TSampleOptions{soFade, soMute}));
    // "Mute=on" is ignored here because soMute is outside the filter.
    EXPECT_EQ(TOptions::FromConfigValuesFiltered(values.Get(), {soFade}, QString(), QString(), {soLoop, soFade}),
              TSampleOptions{soFade});
}

TEST_F(EnumSetConfigTest, SetsAndCustomCaptionsRoundTripThroughTheStore)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Declared after the folder and therefore destroyed before it, so the store can still save its
    // changes while the folder exists.
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    const QString category = QStringLiteral("preferences");
    const QString section = QStringLiteral("Player");

    TOptions::ToConfig(config.Get(), category, section, {soLoop, soMute}, QStringLiteral("Player"), QString());
    EXPECT_EQ(config->ReadSectionValues(category, section)->ToStringArray(),
              (QStringList{QStringLiteral("PlayerLooping=on"), QStringLiteral("PlayerFade=off"),
                           QStringLiteral("PlayerMute=on")}));
    // The empty default shows that both members come from the store. No flush is needed, since the
    // same store answers from its cached document.
    EXPECT_EQ(TOptions::FromConfig(config.Get(), category, section, {}, QStringLiteral("Player"), QString()),
              (TSampleOptions{soLoop, soMute}));
    // A section that does not exist yields the default unchanged.
    EXPECT_EQ(TOptions::FromConfig(config.Get(), category, QStringLiteral("Empty"), {soFade}, QString(), QString()),
              TSampleOptions{soFade});

    TOptions::ToConfigFiltered(config.Get(), category, QStringLiteral("Partial"), {soLoop}, QString(), QString(),
                               {soMute});
    EXPECT_EQ(config->ReadSectionValues(category, QStringLiteral("Partial"))->ToStringArray(),
              QStringList{QStringLiteral("Mute=off")});

    // Custom captions are stored under the keys.
    config->WriteString(category, QStringLiteral("Captions"), QStringLiteral("Fade"), QStringLiteral("Fade away"));
    // "Fade away" replaces the registered "Fade out"; the members without a stored caption keep
    // their own.
    EXPECT_EQ(TOptions::ReadCustomCaptions(config.Get(), category, QStringLiteral("Captions")),
              (QStringList{QStringLiteral("Loop audio"), QStringLiteral("Fade away"), QStringLiteral("Mute")}));
}

} // namespace
