/*
 * Converts the settings records of the three remote kinds to and from key=value sections. Each
 * small record writes its fields into a fresh section and reads them back by the same keys; the
 * remote-level records gather these sections under prefixes and add numbered on/off commands.
 * Shared helpers build the keys for both directions, so a stored setting is found again only while
 * writer and reader agree. The playout configuration decides how many cart players take part, so
 * saving and loading need the same one to cover the same records.
 */
#include "modules/DHD/DHDConfigRecords.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Foundation/EnumHelpers.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Each call gives a new section, so keys left out by a writer are absent from the result and not
// left over from an earlier save.
TRef<IConfigValues> NewSection()
{
    return MakeRef<TConfigStringList>();
}

// A record's integer fields by their keys, in the order they are stored.
void WriteIntegers(IConfigValues* ioConfig, std::initializer_list<std::pair<const char*, qint32>> iFields)
{
    for (const auto& [key, value] : iFields)
        ioConfig->WriteInteger(QString::fromLatin1(key), value);
}

// A missing key reads as 0.
void ReadIntegers(const IConfigValues* iConfig, std::initializer_list<std::pair<const char*, qint32*>> iFields)
{
    for (const auto& [key, field] : iFields)
        *field = iConfig->ReadInteger(QString::fromLatin1(key), 0);
}

// The key is built from the enumeration's key text, with the array index taken as the enumeration
// value. Renaming a state therefore changes the stored key, and reordering the states changes
// which array element a key fills.
QString StateLogicKey(int iState)
{
    return TEnum<TDHDPlayerState>::ToKey(static_cast<TDHDPlayerState>(iState)) + QStringLiteral("Logic");
}

void WriteStateLogics(IConfigValues* ioConfig, const TDHDStateLogics& iLogics)
{
    for (int state = 0; state < int(iLogics.size()); ++state)
        ioConfig->WriteInteger(StateLogicKey(state), iLogics[std::size_t(state)]);
}

// Each element is assigned, so a state without a stored key is reset to 0 and does not keep its
// former logic.
void ReadStateLogics(const IConfigValues* iConfig, TDHDStateLogics& oLogics)
{
    for (int state = 0; state < int(oLogics.size()); ++state)
        oLogics[std::size_t(state)] = iConfig->ReadInteger(StateLogicKey(state), 0);
}

// Stored as the key text and not as a number, so the stored setting does not depend on the numeric
// values of the enumeration.
void WriteLogicType(IConfigValues* ioConfig, const QString& iKey, TDHDLogicType iValue)
{
    ioConfig->WriteString(iKey, TEnum<TDHDLogicType>::ToKey(iValue));
}

// A text that names no logic type reads as Pulse.
TDHDLogicType ReadLogicType(const IConfigValues* iConfig, const QString& iKey)
{
    return TEnum<TDHDLogicType>::FromKeyDef(iConfig->ReadString(iKey, QString()), ltPulse);
}

// Takes the number counted from 1: cart player 3 gets "CartPlayer_3_".
QString CartPlayerPrefix(int iCartPlayer)
{
    return QStringLiteral("CartPlayer_%1_").arg(iCartPlayer);
}

// Takes the index counted from 0 and stores the channel by its key text, so the order of
// TDHDVTChannel must match the order of the record arrays.
QString VTPrefix(int iChannel)
{
    return QStringLiteral("VT_%1_").arg(TEnum<TDHDVTChannel>::ToKey(static_cast<TDHDVTChannel>(iChannel)));
}

QString GlobalStatePrefix(int iState)
{
    return QStringLiteral("State_%1_").arg(TEnum<TRemoteGlobalState>::ToKey(static_cast<TRemoteGlobalState>(iState)));
}

// Shared by all three remote kinds; it carries no trailing underscore, unlike the numbered and
// named prefixes above.
const QString cCartwallPrefix = QStringLiteral("Cartwall");

// Commands of numbered console elements: iOnPrefix + n and iOffPrefix + n,
// each written only when not empty.
void WriteNumberedCommands(IConfigValues* ioConfig, const TDHDNumberedCommands& iCommands, const QString& iOnPrefix,
                           const QString& iOffPrefix)
{
    // Element [number][1] holds the "on" command and [number][0] the "off" command. Numbers count
    // from 0, so an "on" command at index 5 is stored as "LogicOn5" when the prefix is "LogicOn".
    // Leaving out empty commands loses nothing, since the reader fills missing ones with empty
    // text.
    for (std::size_t number = 0; number < iCommands.size(); ++number) {
        if (!iCommands[number][1].isEmpty())
            ioConfig->WriteString(iOnPrefix + QString::number(number), iCommands[number][1]);
        if (!iCommands[number][0].isEmpty())
            ioConfig->WriteString(iOffPrefix + QString::number(number), iCommands[number][0]);
    }
}

// The number after iPrefix when iName is iPrefix and a number below iCount
// written as QString::number writes it; else -1. The prefix matches without
// regard to case, as configuration names do.
int NumberAfterPrefix(const QString& iName, const QString& iPrefix, std::size_t iCount)
{
    if (!iName.startsWith(iPrefix, Qt::CaseInsensitive))
        return -1;
    // For "LogicOn12" and the prefix "LogicOn" this leaves "12".
    const QString digits = iName.mid(iPrefix.size());
    bool ok = false;
    const int number = digits.toInt(&ok);
    // The sign is tested before the cast to std::size_t, which would turn a negative number into a
    // huge one. Writing the number back and comparing rejects other spellings: "LogicOn007" parses
    // as 7, but "7" differs from "007". Without this, such a name could take the place of
    // "LogicOn7".
    if (!ok || number < 0 || std::size_t(number) >= iCount || QString::number(number) != digits)
        return -1;
    return number;
}

// One pass over the section instead of a search per key (4096 logics have
// two keys each); the first line of a name counts, as for ReadString, and a
// missing key gives an empty command. oCommands keeps its size.
void ReadNumberedCommands(const IConfigValues* iConfig, TDHDNumberedCommands& oCommands, const QString& iOnPrefix,
                          const QString& iOffPrefix)
{
    // The caller's array size sets the range of accepted numbers. The size is taken first and the
    // array then refilled with empty commands, so nothing survives from an earlier load.
    const std::size_t size = oCommands.size();
    oCommands.assign(size, {});
    // Remembers which commands have had their line. Testing the command for emptiness would not
    // do, because a first line with an empty value must still win over a later duplicate.
    std::vector<std::array<bool, 2>> seen(size, {false, false});
    // The count and the reads by index belong to one BeginRead/EndRead bracket. An early return
    // added inside the loop would skip EndRead.
    iConfig->BeginRead();
    const int count = iConfig->GetCount();
    for (int index = 0; index < count; ++index) {
        const QString name = iConfig->GetName(index);
        // "LogicOff" is no "LogicOn" followed by digits, and the other way round.
        for (const int on : {1, 0}) {
            // The flag "on" is also the second array index, so 1 picks the "on" prefix and slot
            // and 0 the "off" ones. Any number that is not -1 lies below size, which makes the
            // indexing below valid.
            const int number = NumberAfterPrefix(name, on ? iOnPrefix : iOffPrefix, size);
            if (number < 0 || seen[std::size_t(number)][std::size_t(on)])
                continue;
            seen[std::size_t(number)][std::size_t(on)] = true;
            oCommands[std::size_t(number)][std::size_t(on)] = iConfig->GetValueFromIndex(index);
        }
    }
    iConfig->EndRead();
}

template <class TRecord, std::size_t N>
void WriteCartPlayers(IConfigValues* ioConfig, const std::array<TRecord, N>& iRecords, const TPlayoutConfig& iPlayout)
{
    // The configured count may not exceed the array length N, since cart - 1 indexes the array.
    // With a count of 3, records 0 to 2 go to "CartPlayer_1_" to "CartPlayer_3_"; records beyond
    // the count are not stored.
    const int count = std::min(ConfiguredCartPlayerCount(iPlayout), int(N));
    for (int cart = 1; cart <= count; ++cart)
        ioConfig->WriteValues(CartPlayerPrefix(cart), iRecords[std::size_t(cart - 1)].GetConfig().Get());
}

template <class TRecord, std::size_t N>
void ReadCartPlayers(const IConfigValues* iConfig, std::array<TRecord, N>& ioRecords, const TPlayoutConfig& iPlayout)
{
    // Records beyond the configured count are not touched: they keep what they held and are not
    // reset to defaults.
    const int count = std::min(ConfiguredCartPlayerCount(iPlayout), int(N));
    for (int cart = 1; cart <= count; ++cart)
        ioRecords[std::size_t(cart - 1)].SetConfig(iConfig->ReadValues(CartPlayerPrefix(cart)).Get());
}

// The three voice channels are stored whatever the playout configuration says; the array type
// fixes their number at compile time.
template <class TRecord>
void WriteVTChannels(IConfigValues* ioConfig, const std::array<TRecord, 3>& iRecords)
{
    for (int channel = 0; channel < 3; ++channel)
        ioConfig->WriteValues(VTPrefix(channel), iRecords[std::size_t(channel)].GetConfig().Get());
}

template <class TRecord>
void ReadVTChannels(const IConfigValues* iConfig, std::array<TRecord, 3>& ioRecords)
{
    // The section that ReadValues returns is held only by a temporary, which lives to the end of
    // this statement. SetConfig must therefore take its values at once and not keep the pointer.
    for (int channel = 0; channel < 3; ++channel)
        ioRecords[std::size_t(channel)].SetConfig(iConfig->ReadValues(VTPrefix(channel)).Get());
}

void WriteGlobalStates(IConfigValues* ioConfig, const TDHDGlobalStateConfigs& iRecords)
{
    // The array index serves as the TRemoteGlobalState value from which the prefix is made, so the
    // array must follow the order of that enumeration.
    for (int state = 0; state < int(iRecords.size()); ++state)
        ioConfig->WriteValues(GlobalStatePrefix(state), iRecords[std::size_t(state)].GetConfig().Get());
}

void ReadGlobalStates(const IConfigValues* iConfig, TDHDGlobalStateConfigs& ioRecords)
{
    for (int state = 0; state < int(ioRecords.size()); ++state)
        ioRecords[std::size_t(state)].SetConfig(iConfig->ReadValues(GlobalStatePrefix(state)).Get());
}

// Used for saving and loading by both the DHD and the Control API remote.
const QString cLogicOn = QStringLiteral("LogicOn");
const QString cLogicOff = QStringLiteral("LogicOff");

} // namespace

int ConfiguredCartPlayerCount(const TPlayoutConfig& iPlayout)
{
    // A negative count becomes 0, so the cart loops do not run; a count above cDHDCartPlayerCount
    // is cut to it.
    return std::clamp(iPlayout.CartPlayerCount, 0, cDHDCartPlayerCount);
}

// ---- DHD remote ----

TRef<IConfigValues> TDHDPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    WriteIntegers(config.Get(), {{"StartLogic", StartLogic},
                                 {"PFLLogic", PFLLogic},
                                 {"FaderChannel", FaderChannel},
                                 {"Fader", Fader}});
    TEnumSetConfig<TDHDPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    // The state logics share the section with the plain fields, so no state key may equal a field
    // key such as "StartLogic" or "PFLLogic".
    WriteStateLogics(config.Get(), StateLogic);
    return config;
}

void TDHDPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    ReadIntegers(iConfig, {{"StartLogic", &StartLogic},
                           {"PFLLogic", &PFLLogic},
                           {"FaderChannel", &FaderChannel},
                           {"Fader", &Fader}});
    // The fallback options come from a newly built record, not from this object, so the result of
    // loading does not depend on what was set before.
    Options = TEnumSetConfig<TDHDPlayerOptions>::FromConfigValues(iConfig, TDHDPlayerConfig().Options, QString(),
                                                                  QString());
    ReadStateLogics(iConfig, StateLogic);
}

TRef<IConfigValues> TDHDCartwallConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    WriteIntegers(config.Get(), {{"StartLogic", StartLogic},
                                 {"PFLLogic", PFLLogic},
                                 {"FaderChannel", FaderChannel},
                                 {"Fader", Fader}});
    TEnumSetConfig<TDHDCartwallOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TDHDCartwallConfig::SetConfig(const IConfigValues* iConfig)
{
    ReadIntegers(iConfig, {{"StartLogic", &StartLogic},
                           {"PFLLogic", &PFLLogic},
                           {"FaderChannel", &FaderChannel},
                           {"Fader", &Fader}});
    // The fallback here is the empty set, unlike the player record, which falls back to its
    // built-in options.
    Options = TEnumSetConfig<TDHDCartwallOptions>::FromConfigValues(iConfig, {}, QString(), QString());
}

TRef<IConfigValues> TDHDCartPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    config->WriteInteger(QStringLiteral("StartLogic"), StartLogic);
    WriteLogicType(config.Get(), QStringLiteral("StartLogicType"), StartLogicType);
    WriteStateLogics(config.Get(), StateLogic);
    return config;
}

void TDHDCartPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    StartLogic = iConfig->ReadInteger(QStringLiteral("StartLogic"), 0);
    // The integer and the state logics fall back to 0, the type to Pulse, so an empty section
    // gives a complete record.
    StartLogicType = ReadLogicType(iConfig, QStringLiteral("StartLogicType"));
    ReadStateLogics(iConfig, StateLogic);
}

TRef<IConfigValues> TDHDVTConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    WriteIntegers(config.Get(), {{"StartLogic", StartLogic}, {"FaderChannel", FaderChannel}, {"Fader", Fader}});
    return config;
}

void TDHDVTConfig::SetConfig(const IConfigValues* iConfig)
{
    ReadIntegers(iConfig, {{"StartLogic", &StartLogic}, {"FaderChannel", &FaderChannel}, {"Fader", &Fader}});
}

TRef<IConfigValues> TDHDGlobalStateConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    WriteIntegers(config.Get(), {{"Logic", Logic}, {"OutLogic", OutLogic}});
    TEnumSetConfig<TDHDGlobalStateOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TDHDGlobalStateConfig::SetConfig(const IConfigValues* iConfig)
{
    ReadIntegers(iConfig, {{"Logic", &Logic}, {"OutLogic", &OutLogic}});
    Options = TEnumSetConfig<TDHDGlobalStateOptions>::FromConfigValues(iConfig, {}, QString(), QString());
}

// Builds the whole section anew. Because only the configured cart players are written, loading
// with four and saving with two gives a section without "CartPlayer_3_" and "CartPlayer_4_", and
// their settings are gone once it replaces the old one.
TRef<IConfigValues> TDHDRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    TRef<IConfigValues> config = NewSection();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    config->WriteValues(cCartwallPrefix, CartwallConfig.GetConfig().Get());
    WriteCartPlayers(config.Get(), CartPlayerConfig, iPlayout);
    WriteVTChannels(config.Get(), VTConfig);
    WriteGlobalStates(config.Get(), GlobalStateConfig);
    WriteNumberedCommands(config.Get(), LogicCommands, cLogicOn, cLogicOff);
    return config;
}

// Mirrors GetConfig part by part with the same prefixes; a part added to one must be added to the
// other. The playout should be the one used for saving, as it limits which cart players are read.
void TDHDRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    CartwallConfig.SetConfig(iConfig->ReadValues(cCartwallPrefix).Get());
    ReadCartPlayers(iConfig, CartPlayerConfig, iPlayout);
    ReadVTChannels(iConfig, VTConfig);
    ReadGlobalStates(iConfig, GlobalStateConfig);
    ReadNumberedCommands(iConfig, LogicCommands, cLogicOn, cLogicOff);
}

// ---- Control API remote ----

TRef<IConfigValues> TDHDControlAPIPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    // These records name a mixer besides the fader and its channel, and they have no start or PFL
    // logic of their own; the options and state logics are stored as for the DHD player.
    WriteIntegers(config.Get(), {{"Mixer", Mixer}, {"FaderChannel", FaderChannel}, {"Fader", Fader}});
    TEnumSetConfig<TDHDPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    WriteStateLogics(config.Get(), StateLogic);
    return config;
}

void TDHDControlAPIPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    ReadIntegers(iConfig, {{"Mixer", &Mixer}, {"FaderChannel", &FaderChannel}, {"Fader", &Fader}});
    // Defaults come from this record type and not from TDHDPlayerConfig, so the two may differ
    // although they share the option type.
    Options = TEnumSetConfig<TDHDPlayerOptions>::FromConfigValues(iConfig, TDHDControlAPIPlayerConfig().Options,
                                                                  QString(), QString());
    ReadStateLogics(iConfig, StateLogic);
}

TRef<IConfigValues> TDHDControlAPICartwallConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    // The cartwall alone among the Control API records here stores a button list number.
    WriteIntegers(config.Get(), {{"Mixer", Mixer},
                                 {"FaderChannel", FaderChannel},
                                 {"Fader", Fader},
                                 {"ButtonList", ButtonList}});
    TEnumSetConfig<TDHDCartwallOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TDHDControlAPICartwallConfig::SetConfig(const IConfigValues* iConfig)
{
    ReadIntegers(iConfig, {{"Mixer", &Mixer},
                           {"FaderChannel", &FaderChannel},
                           {"Fader", &Fader},
                           {"ButtonList", &ButtonList}});
    Options = TEnumSetConfig<TDHDCartwallOptions>::FromConfigValues(iConfig, {}, QString(), QString());
}

TRef<IConfigValues> TDHDControlAPIVTConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    WriteIntegers(config.Get(), {{"Mixer", Mixer}, {"FaderChannel", FaderChannel}, {"Fader", Fader}});
    return config;
}

void TDHDControlAPIVTConfig::SetConfig(const IConfigValues* iConfig)
{
    ReadIntegers(iConfig, {{"Mixer", &Mixer}, {"FaderChannel", &FaderChannel}, {"Fader", &Fader}});
}

TRef<IConfigValues> TDHDControlAPIRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    TRef<IConfigValues> config = NewSection();
    config->WriteString(QStringLiteral("URL"), URL);
    // Must stay paired with ReadPassword in SetConfig; the other text settings use WriteString and
    // ReadString.
    config->WritePassword(QStringLiteral("Token"), Token);
    // Keys count mixers from 1 and the array from 0, so FaderCount[0] is stored as "FaderCount1".
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer)
        config->WriteInteger(QStringLiteral("FaderCount%1").arg(mixer + 1), FaderCount[std::size_t(mixer)]);
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    config->WriteValues(cCartwallPrefix, CartwallConfig.GetConfig().Get());
    WriteCartPlayers(config.Get(), CartPlayerConfig, iPlayout);
    WriteVTChannels(config.Get(), VTConfig);
    WriteGlobalStates(config.Get(), GlobalStateConfig);
    WriteNumberedCommands(config.Get(), LogicCommands, cLogicOn, cLogicOff);
    return config;
}

void TDHDControlAPIRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    URL = iConfig->ReadString(QStringLiteral("URL"), QString());
    // A token stored in the clear by an older version reads as it stands.
    Token = iConfig->ReadPassword(QStringLiteral("Token"), QString());
    // A mixer without a stored count reads as 0, replacing whatever count was there before.
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer)
        FaderCount[std::size_t(mixer)] = iConfig->ReadInteger(QStringLiteral("FaderCount%1").arg(mixer + 1), 0);
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    CartwallConfig.SetConfig(iConfig->ReadValues(cCartwallPrefix).Get());
    ReadCartPlayers(iConfig, CartPlayerConfig, iPlayout);
    ReadVTChannels(iConfig, VTConfig);
    ReadGlobalStates(iConfig, GlobalStateConfig);
    ReadNumberedCommands(iConfig, LogicCommands, cLogicOn, cLogicOff);
}

// ---- RM2200D remote ----

TRef<IConfigValues> TRM2200DPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    WriteIntegers(config.Get(), {{"AudioID", AudioID}, {"Fader", Fader}});
    TEnumSetConfig<TRM2200DPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TRM2200DPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    // ReadIntegers is not used here because it would give 0 for a missing key. The fallback of -1
    // keeps "nothing stored" distinct from a stored audio ID of 0.
    AudioID = iConfig->ReadInteger(QStringLiteral("AudioID"), -1);
    Fader = iConfig->ReadInteger(QStringLiteral("Fader"), 0);
    Options = TEnumSetConfig<TRM2200DPlayerOptions>::FromConfigValues(iConfig, TRM2200DPlayerConfig().Options,
                                                                      QString(), QString());
}

TRef<IConfigValues> TRM2200DCartwallConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    WriteIntegers(config.Get(), {{"AudioID", AudioID}, {"Fader", Fader}});
    return config;
}

void TRM2200DCartwallConfig::SetConfig(const IConfigValues* iConfig)
{
    // The same -1 fallback as for the player; a missing fader still reads as 0.
    AudioID = iConfig->ReadInteger(QStringLiteral("AudioID"), -1);
    Fader = iConfig->ReadInteger(QStringLiteral("Fader"), 0);
}

TRef<IConfigValues> TRM2200DCartPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    config->WriteInteger(QStringLiteral("StartButton"), StartButton);
    // The field is named StartLogicType but its key is "StartButtonType"; the reader uses the same
    // key, and changing only one side would make every load fall back to Pulse.
    WriteLogicType(config.Get(), QStringLiteral("StartButtonType"), StartLogicType);
    return config;
}

void TRM2200DCartPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    StartButton = iConfig->ReadInteger(QStringLiteral("StartButton"), 0);
    StartLogicType = ReadLogicType(iConfig, QStringLiteral("StartButtonType"));
}

TRef<IConfigValues> TRM2200DVTConfig::GetConfig() const
{
    TRef<IConfigValues> config = NewSection();
    WriteIntegers(config.Get(), {{"AudioID", AudioID}, {"Fader", Fader}});
    return config;
}

void TRM2200DVTConfig::SetConfig(const IConfigValues* iConfig)
{
    // An audio ID that was not stored becomes -1 here too, so all three records with an audio ID
    // agree on that value.
    AudioID = iConfig->ReadInteger(QStringLiteral("AudioID"), -1);
    Fader = iConfig->ReadInteger(QStringLiteral("Fader"), 0);
}

// This remote stores no global states, and its numbered commands belong to buttons, under
// "ButtonOn" and "ButtonOff" in place of the logic prefixes.
TRef<IConfigValues> TRM2200DRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    TRef<IConfigValues> config = NewSection();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    config->WriteValues(cCartwallPrefix, CartwallConfig.GetConfig().Get());
    WriteCartPlayers(config.Get(), CartPlayerConfig, iPlayout);
    WriteVTChannels(config.Get(), VTConfig);
    WriteNumberedCommands(config.Get(), ButtonCommands, QStringLiteral("ButtonOn"), QStringLiteral("ButtonOff"));
    return config;
}

void TRM2200DRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    CartwallConfig.SetConfig(iConfig->ReadValues(cCartwallPrefix).Get());
    ReadCartPlayers(iConfig, CartPlayerConfig, iPlayout);
    ReadVTChannels(iConfig, VTConfig);
    // The two prefixes are spelled out here and again in GetConfig, so both places must change
    // together or the stored button commands read as empty.
    ReadNumberedCommands(iConfig, ButtonCommands, QStringLiteral("ButtonOn"), QStringLiteral("ButtonOff"));
}
