/*
 * Converts a SAS remote's settings to and from its flat key/value section. Writing and reading
 * share the same key builders and cover the same groups, so a change to one side needs the
 * matching change on the other. Each conversion registers the enumeration tables first, since the
 * option sets are converted through them. Empty GPI commands and configurable sources are left out
 * on writing and come back as empty strings.
 */
#include "modules/SAS/SASConfigData.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "modules/SAS/SASEnumerationTables.h"

namespace {

const QString cSourceNameKey = QStringLiteral("SourceName");
const QString cCartwallOptionsKey = QStringLiteral("CartwallOptions");
const QString cOtherSourceKey = QStringLiteral("OtherSource");

// GPI 5 switching on gives "GPI_5_On".
QString GPIKey(int iNumber, bool iOn)
{
    return QStringLiteral("GPI_%1_%2").arg(iNumber).arg(iOn ? QStringLiteral("On") : QStringLiteral("Off"));
}

} // namespace

QString SASSourceKey(TSASConfigurableSource iSource)
{
    // In the order of TSASConfigurableSource, whose value is the index; a new enumerator needs an
    // entry here and a larger TSASSourceArray.
    static const char* const keys[] = {"Cartwall", "VTPlayerA", "VTPlayerB", "VTMic"};
    return QString::fromLatin1(keys[std::size_t(iSource)]);
}

TRef<IConfigValues> TSASPlayerConfig::GetConfig() const
{
    RegisterSASEnumerationTables();
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteString(cSourceNameKey, SourceName);
    TEnumSetConfig<TSASPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TSASPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    RegisterSASEnumerationTables();
    SourceName = iConfig->ReadString(cSourceNameKey, QString());
    // A fresh TSASPlayerConfig supplies the default options, so they are defined only in the
    // struct.
    Options = TEnumSetConfig<TSASPlayerOptions>::FromConfigValues(iConfig, TSASPlayerConfig().Options, QString(),
                                                                  QString());
}

QString TSASRemoteConfigData::GPICommand(int iNumber, bool iOn) const
{
    // 0 is refused too, although the array has a slot for it.
    if (iNumber < 1 || iNumber > SAS_MAX_GPI)
        return {};
    return GPICommands[std::size_t(iNumber)][iOn ? 1 : 0];
}

TRef<IConfigValues> TSASRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    RegisterSASEnumerationTables();
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    config->WriteString(cCartwallOptionsKey, TEnumSet<TSASCartwallOptions>::ToString(CartwallOptions));
    for (int number = 1; number <= SAS_MAX_GPI; ++number)
        for (const bool on : {true, false})
            if (const QString command = GPICommand(number, on); !command.isEmpty())
                config->WriteString(GPIKey(number, on), command);
    // Each key gets "Source" appended: index 1 is stored as "VTPlayerASource".
    for (std::size_t source = 0; source < Sources.size(); ++source)
        if (!Sources[source].isEmpty())
            config->WriteString(SASSourceKey(TSASConfigurableSource(source)) + QStringLiteral("Source"),
                                Sources[source]);
    config->WriteStringArray(cOtherSourceKey, OtherSources);
    return config;
}

void TSASRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    RegisterSASEnumerationTables();
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    CartwallOptions = TEnumSet<TSASCartwallOptions>::FromString(iConfig->ReadString(cCartwallOptionsKey, QString()),
                                                               TSASCartwallOptions());
    // Assigns all 128 entries, so a key missing from the section clears the command held before.
    for (int number = 1; number <= SAS_MAX_GPI; ++number)
        for (const bool on : {true, false})
            GPICommands[std::size_t(number)][on ? 1 : 0] = iConfig->ReadString(GPIKey(number, on), QString());
    for (std::size_t source = 0; source < Sources.size(); ++source)
        Sources[source] =
            iConfig->ReadString(SASSourceKey(TSASConfigurableSource(source)) + QStringLiteral("Source"), QString());
    OtherSources = iConfig->ReadStringArray(cOtherSourceKey);
}
