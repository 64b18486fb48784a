/*
 * Turns the Auron remote's settings record into named configuration values and back, and maps AMU
 * control buttons to cart players. The record's GetConfig and SetConfig mirror each other: both
 * have to build the same key names, so a key changed on one side alone makes a stored setting read
 * back as its fallback. Button and module numbers in the keys count from 1, while the arrays they
 * address count from 0. The two mapping functions at the end use nothing from the record; the
 * inverse one gets its answer by asking the forward one.
 */
#include "modules/Auron/AuronRemoteIntf.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Foundation/EnumHelpers.h"

using namespace AuronTypes;

namespace {

// The cart player states whose lamps are stored.
constexpr TPlayerState cStoredLEDStates[] = {psEmpty, psLoading, psPlaying, psFading, psError, psPaused, psStopped};

// The array index 1 (press) becomes "on" in a key and 0 (release) becomes "off".
QString StateKey(bool iPressed)
{
    return iPressed ? QStringLiteral("on") : QStringLiteral("off");
}

// iColumn has to be 0 or 1, since the cast to the enumeration is unchecked.
QString ColumnKey(int iColumn)
{
    return TEnum<TAuronAMUButtonColumn>::ToKey(TAuronAMUButtonColumn(iColumn));
}

// N is deduced from the array: 8 for the control buttons, 4 for CRM and studio. For ControlButton,
// column 1, button index 2 and pressed 1 give "ControlButton_", the key of abcB, then "3_on".
template <std::size_t N>
void WriteColumnCommands(IConfigValues* ioConfig, const QString& iName,
                         const std::array<std::array<TAuronButtonCommands, N>, 2>& iCommands)
{
    for (int column = 0; column < 2; ++column)
        for (int button = 0; button < int(N); ++button)
            for (int pressed = 0; pressed < 2; ++pressed) {
                const QString& command = iCommands[column][button][pressed];
                // An empty command gets no key. ReadColumnCommands takes a missing key as an empty
                // string, so nothing is lost on the way back.
                if (!command.isEmpty())
                    ioConfig->WriteString(QStringLiteral("%1_%2%3_%4")
                                              .arg(iName, ColumnKey(column))
                                              .arg(button + 1)
                                              .arg(StateKey(pressed != 0)),
                                          command);
            }
}

// Assigns each slot even when its key is missing, so commands held before the read do not linger.
template <std::size_t N>
void ReadColumnCommands(const IConfigValues* iConfig, const QString& iName,
                        std::array<std::array<TAuronButtonCommands, N>, 2>& oCommands)
{
    for (int column = 0; column < 2; ++column)
        for (int button = 0; button < int(N); ++button)
            for (int pressed = 0; pressed < 2; ++pressed)
                oCommands[column][button][pressed] = iConfig->ReadString(QStringLiteral("%1_%2%3_%4")
                                                                             .arg(iName, ColumnKey(column))
                                                                             .arg(button + 1)
                                                                             .arg(StateKey(pressed != 0)),
                                                                         QString());
}

} // namespace

TRef<IConfigValues> TAuronPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteInteger(QStringLiteral("Channel"), Channel);
    TEnumSetConfig<TAuronPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

// Missing values fall back to those of a fresh record, not to the current ones: channel 0, and the
// options apoPFL and apoUsePause.
void TAuronPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    Channel = iConfig->ReadInteger(QStringLiteral("Channel"), 0);
    Options = TEnumSetConfig<TAuronPlayerOptions>::FromConfigValues(iConfig, TAuronPlayerConfig().Options, QString(),
                                                                    QString());
}

// Sets the lamps that differ from a plain TAuronColorConfig; the states not named here stay at
// aucNone without blinking. SetConfig builds a record with this constructor to get its fallbacks,
// so a change here also changes what a missing lamp key means.
TAuronRemoteConfigData::TAuronRemoteConfigData()
{
    // Returns the entry by reference so that the blink fields can be set after the colour. The
    // state is used directly as array index and must not lie beyond psOffAir.
    const auto lamp = [this](TPlayerState iState, TAuronColor iColor) -> TAuronColorConfig& {
        TAuronColorConfig& entry = CartwallLEDConfig[iState];
        entry.Color = iColor;
        return entry;
    };
    lamp(psLoaded, aucGreen);
    lamp(psPlaying, aucRed);
    lamp(psFading, aucRed);
    lamp(psEOF, aucGreen);
    TAuronColorConfig& error = lamp(psError, aucRed);
    error.Blink = true;
    error.BlinkSpeed = aubsFast;
    lamp(psPaused, aucGreen);
    lamp(psStopped, aucGreen);
    // The speed is not set here, so it stays at the aubsNormal of TAuronColorConfig.
    lamp(psFlashEOF, aucRed).Blink = true;
}

TRef<IConfigValues> TAuronRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    config->WriteInteger(QStringLiteral("CartwallChannel"), CartwallChannel);
    config->WriteString(QStringLiteral("CartwallButtons"), TEnum<TAuronCartwallButtons>::ToKey(CartwallButtons));
    // Four keys per state, each made of "Cartwall", the state's key and the field name; SetConfig
    // builds the same prefix.
    for (const TPlayerState state : cStoredLEDStates) {
        const QString prefix = QStringLiteral("Cartwall") + TEnum<TPlayerState>::ToKey(state);
        const TAuronColorConfig& lamp = CartwallLEDConfig[state];
        config->WriteString(prefix + QStringLiteral("Color"), TEnum<TAuronColor>::ToKey(lamp.Color));
        config->WriteOnOff(prefix + QStringLiteral("Blink"), lamp.Blink);
        config->WriteString(prefix + QStringLiteral("BlinkSpeed"), TEnum<TAuronBlinkSpeed>::ToKey(lamp.BlinkSpeed));
        config->WriteString(prefix + QStringLiteral("BlinkColor"), TEnum<TAuronColor>::ToKey(lamp.BlinkColor));
    }
    // Unlike the column commands, these are written even when empty, 40 * 4 * 2 = 320 values in
    // all. The release command at [0][3][0] goes to "Channel_1_Button_4_off".
    for (int module = 0; module < cAuronModuleCount; ++module)
        for (int button = 0; button < cAuronModuleButtonCount; ++button)
            for (int pressed = 0; pressed < 2; ++pressed)
                config->WriteString(QStringLiteral("Channel_%1_Button_%2_%3")
                                        .arg(module + 1)
                                        .arg(button + 1)
                                        .arg(StateKey(pressed != 0)),
                                    ChannelButtonCommands[module][button][pressed]);
    WriteColumnCommands(config.Get(), QStringLiteral("ControlButton"), ControlButtonCommands);
    WriteColumnCommands(config.Get(), QStringLiteral("CRMButton"), CRMButtonCommands);
    WriteColumnCommands(config.Get(), QStringLiteral("StudioButton"), StudioButtonCommands);
    return config;
}

void TAuronRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    // A fresh record supplies the lamp fallbacks. Taking them from this object instead would let
    // old settings show through wherever a key is missing.
    const TAuronRemoteConfigData defaults;
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    CartwallChannel = iConfig->ReadInteger(QStringLiteral("CartwallChannel"), 0);
    CartwallButtons =
        TEnum<TAuronCartwallButtons>::FromKeyDef(iConfig->ReadString(QStringLiteral("CartwallButtons"), QString()), acbNone);
    // With no keys for psError, its lamp comes out red and blinking fast, as the constructor sets
    // it. Lamps of states outside the list, such as psLoaded, keep the value they had before the
    // call.
    for (const TPlayerState state : cStoredLEDStates) {
        const QString prefix = QStringLiteral("Cartwall") + TEnum<TPlayerState>::ToKey(state);
        const TAuronColorConfig& fallback = defaults.CartwallLEDConfig[state];
        TAuronColorConfig& lamp = CartwallLEDConfig[state];
        lamp.Color = TEnum<TAuronColor>::FromKeyDef(iConfig->ReadString(prefix + QStringLiteral("Color"), QString()),
                                                    fallback.Color);
        lamp.Blink = iConfig->ReadOnOff(prefix + QStringLiteral("Blink"), fallback.Blink);
        lamp.BlinkSpeed = TEnum<TAuronBlinkSpeed>::FromKeyDef(
            iConfig->ReadString(prefix + QStringLiteral("BlinkSpeed"), QString()), fallback.BlinkSpeed);
        lamp.BlinkColor = TEnum<TAuronColor>::FromKeyDef(
            iConfig->ReadString(prefix + QStringLiteral("BlinkColor"), QString()), fallback.BlinkColor);
    }
    for (int module = 0; module < cAuronModuleCount; ++module)
        for (int button = 0; button < cAuronModuleButtonCount; ++button)
            for (int pressed = 0; pressed < 2; ++pressed)
                ChannelButtonCommands[module][button][pressed] = iConfig->ReadString(
                    QStringLiteral("Channel_%1_Button_%2_%3").arg(module + 1).arg(button + 1).arg(StateKey(pressed != 0)),
                    QString());
    ReadColumnCommands(iConfig, QStringLiteral("ControlButton"), ControlButtonCommands);
    ReadColumnCommands(iConfig, QStringLiteral("CRMButton"), CRMButtonCommands);
    ReadColumnCommands(iConfig, QStringLiteral("StudioButton"), StudioButtonCommands);
}

// Works from k, the button's number from 1 to 8 within its own column. For acb_b_3, with value 10,
// k is 10 - 8 + 1 = 3: player 3 with acbBButtons, 11 with the vertical layout, 6 with the
// horizontal one and 0 with acbAButtons.
int AuronCartwallPlayerOfButton(TAuronCartwallButtons iLayout, TAuronControlButton iButton)
{
    // Relies on the enumeration listing the eight A buttons before the eight B buttons without a
    // gap.
    const bool isA = iButton <= acb_a_8;
    const int k = (isA ? int(iButton) : int(iButton) - 8) + 1;
    switch (iLayout) {
    case acbNone:
        return 0;
    case acbAButtons:
        return isA ? k : 0;
    case acbBButtons:
        return isA ? 0 : k;
    case acbAandBButtonsVertical:
        return isA ? k : 8 + k;
    // The columns alternate: A buttons get the odd players 1, 3 ... 15 and B buttons the even
    // players 2, 4 ... 16.
    case acbAandBButtonsHorizontal:
        return isA ? 2 * k - 1 : 2 * k;
    }
    // Reached when iLayout holds a value outside the enumeration, as each named layout returns
    // above.
    return 0;
}

// Tries the 16 buttons in turn with AuronCartwallPlayerOfButton, so a new layout needs adding
// there alone. In the horizontal layout player 6 is found at acb_b_3, as 2 * 3 = 6.
bool AuronButtonOfCartwallPlayer(TAuronCartwallButtons iLayout, int iPlayer, TAuronControlButton& oButton)
{
    // The test for a positive player matters because 0 is the forward function's answer for an
    // unused button: with acbNone, player 0 would otherwise match acb_a_1.
    for (int button = acb_a_1; button <= acb_b_8; ++button)
        if (iPlayer > 0 && AuronCartwallPlayerOfButton(iLayout, TAuronControlButton(button)) == iPlayer) {
            oButton = TAuronControlButton(button);
            return true;
        }
    // oButton is left untouched here, so callers must check the result before using it.
    return false;
}
