/*
 * Holds the connection settings of Nexus servers and the list of them, and turns both into stored
 * configuration and back. Simple values are registered with the class and left to the base class;
 * cue position formats and station mappings are arrays, which DoGetConfig and DoSetConfig write
 * and read under composed keys. The two must build the same keys, since cloning a settings object,
 * like the backend's own copy, passes through them.
 */
#include "modules/Nexus/NexusBackendSettings.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QUrl>

// The quoted name in each persistent attribute is the stored key and the last argument the
// default. Renaming a key would leave values already stored under the old one unread.
KV_DEFINE_CLASS(TNexusBackendSettings, [](TClassInfoBuilder<TNexusBackendSettings>& b) {
    b.Implements<INexusBackendSettings>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusBackend")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Nexus API")));
    b.Attribute(FactoryClassGUIDAttribute(INexusBackendSettings::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("NexusBackend")));
    using C = TNexusBackendSettings;
    b.Field("fURL", &C::fURL, PersistentStringAttribute(QStringLiteral("URL"), C::cDefaultURL));
    b.Field("fUser", &C::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    // The two passwords have a persistence attribute of their own and must not be registered as
    // plain strings. This pair is for HTTP; the Nexus pair below is for the token login.
    b.Field("fPassword", &C::fPassword, PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fNexusUser", &C::fNexusUser, PersistentStringAttribute(QStringLiteral("NexusUser"), QString()));
    b.Field("fNexusPassword", &C::fNexusPassword,
            PersistentPasswordAttribute(QStringLiteral("NexusPassword"), QString()));
    b.Field("fAudioPath", &C::fAudioPath, PersistentStringAttribute(QStringLiteral("AudioPath"), QString()));
    b.Field("fCacheAudioPath", &C::fCacheAudioPath,
            PersistentStringAttribute(QStringLiteral("CacheAudioPath"), QString()));
    b.Field("fAbsoluteFilenames", &C::fAbsoluteFilenames,
            PersistentBooleanAttribute(QStringLiteral("AbsoluteFilenames"), false));
    b.Field("fAlias", &C::fAlias, PersistentStringAttribute(QStringLiteral("Alias"), QString()));
})

KV_DEFINE_CLASS(TNexusBackendSettingsList, [](TClassInfoBuilder<TNexusBackendSettingsList>& b) {
    b.Implements<INexusBackendSettingsList>();
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("NexusBackends")));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("NexusBackend")));
    b.Attribute(ListGUIDAttribute(INexusBackendSettingsList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(INexusBackendSettings::InterfaceID()));
})

namespace {

// Keeps the keys of the two stations apart within one section; the station ID, for example, is
// stored under this prefix followed by "ID".
QString StationPrefix(TNexusStationType iType)
{
    return NexusStationTypeKey(iType) + u'_';
}

QString CuePositionFormatKey(int iType)
{
    return QStringLiteral("CuePositionFormat_") + CuePositionKey(TCuePositionType(iType));
}

} // namespace

// The URL is redacted because it may contain a user and password. Both texts go into one arg call,
// which replaces them in a single pass; chained calls could take a percent sequence in the URL for
// a place marker.
void RaiseUnknownNexusAPI(const QString& iURL, const QString& iStationID)
{
    throw EMessage(QStringLiteral("Unknown Nexus API: %1, %2").arg(RedactURL(iURL), iStationID));
}

// ---------------------------------------------------------------- settings

TNexusBackendSettings::TNexusBackendSettings(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fStationConfig{TNexusStationConfig::Defaults(), TNexusStationConfig::Defaults()}
{
}

TNexusBackendSettings::~TNexusBackendSettings() = default;

void TNexusBackendSettings::SetCuePositionFormats(const TCuePositionFormats& iValue)
{
    LockedWrite(fCuePositionFormats, iValue);
}

// Returns a copy made under the read lock, so callers can go through the field lists while another
// thread changes the settings. iType is used as an array index without a check.
TNexusStationConfig TNexusBackendSettings::GetStationConfig(TNexusStationType iType) const
{
    return RunInRead([&] { return fStationConfig[iType]; });
}

void TNexusBackendSettings::SetStationConfig(TNexusStationType iType, const TNexusStationConfig& iValue)
{
    LockedWrite(fStationConfig[iType], iValue);
}

// Adds the HTTP login to the URL. The result contains the password in readable form and is meant
// for the request, not for messages, which use RedactURL.
QString TNexusBackendSettings::GetFullURL() const
{
    return RunInRead([&] {
        if (fUser.isEmpty() && fPassword.isEmpty())
            return fURL;
        QUrl url(fURL);
        // DecodedMode takes the text literally, and the full encoding below then escapes it: the
        // password "a@b" appears as "a%40b" and cannot be mistaken for the end of the login part.
        url.setUserName(fUser, QUrl::DecodedMode);
        url.setPassword(fPassword, QUrl::DecodedMode);
        return url.toString(QUrl::FullyEncoded);
    });
}

// Names are compared exactly, including case, and the first match counts. An unknown name gives 0,
// the same value as an unmapped field.
int TNexusBackendSettings::GetAttributeFieldID(TNexusStationType iType, const QString& iName) const
{
    return RunInRead([&] {
        for (const TNexusAttributeField& field : fStationConfig[iType].AttributeFields)
            if (field.Name == iName)
                return field.Field;
        return 0;
    });
}

// Copies by way of the configuration, so a new member is cloned only if it is registered with the
// class or handled in DoGetConfig and DoSetConfig.
TRef<TNexusBackendSettings> TNexusBackendSettings::CloneSettings() const
{
    const TRef<TNexusBackendSettings> copy = MakeInstanceObject<TNexusBackendSettings>(Instance());
    const TRef<IConfigValues> config = GetConfig();
    copy->SetConfig(config.Get());
    return copy;
}

QString TNexusBackendSettings::GetDefaultCaption() const
{
    // Redacted as well, since a caption is there to be shown.
    return QStringLiteral("%1 - %2").arg(RedactURL(fURL), fStationConfig[nstDefault].ID);
}

TRef<IConfigValues> TNexusBackendSettings::DoGetConfig() const
{
    const TRef<IConfigValues> config = TConfigObject::DoGetConfig();
    for (int i = 0; i < cCuePositionCount; ++i)
        config->WriteString(CuePositionFormatKey(i), fCuePositionFormats[i]);
    for (const TNexusStationType type : {nstDefault, nstMaster})
        fStationConfig[type].GetConfig(config.Get(), StationPrefix(type));
    return config;
}

void TNexusBackendSettings::DoSetConfig(const IConfigValues* iConfig)
{
    TConfigObject::DoSetConfig(iConfig);
    // A missing key gives an empty format, for which the backend writes plain seconds with three
    // decimals.
    for (int i = 0; i < cCuePositionCount; ++i)
        fCuePositionFormats[i] = iConfig->ReadString(CuePositionFormatKey(i), QString());
    // Each station is tested by itself, and for the presence of its ID key rather than for a
    // value. A stored but empty Master ID is therefore loaded, which matters because it makes the
    // backend write to the Default station.
    for (const TNexusStationType type : {nstDefault, nstMaster}) {
        // A section written before any station was stored keeps the shipped IDs.
        if (iConfig->IndexOfName(StationPrefix(type) + QStringLiteral("ID")) < 0)
            continue;
        fStationConfig[type].SetConfig(iConfig, StationPrefix(type));
    }
}

// ---------------------------------------------------------------- list

TNexusBackendSettingsList::~TNexusBackendSettingsList() = default;

// The forced query relies on CheckInsert having kept items of other kinds out of the list.
TRef<INexusBackendSettings> TNexusBackendSettingsList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<INexusBackendSettings>(TConfigObjectList::GetItem(iIndex).Get()); });
}

// Never returns null: without a match it raises, naming the redacted URL and the station. The URL
// is compared as plain text, so one with a closing slash differs from one without, and only the
// Default station's ID is looked at. Of several equal entries the first is returned.
TRef<INexusBackendSettings> TNexusBackendSettingsList::FindByURLAndStation(const QString& iURL,
                                                                          const QString& iStationID) const
{
    const TRef<INexusBackendSettings> found = RunInRead([&]() -> TRef<INexusBackendSettings> {
        for (int i = 0; i < GetCount(); ++i) {
            const TRef<INexusBackendSettings> item = GetItem(i);
            if (item->GetURL() == iURL && item->GetStationConfig(nstDefault).ID == iStationID)
                return item;
        }
        return {};
    });
    if (!found)
        RaiseUnknownNexusAPI(iURL, iStationID);
    return found;
}

void TNexusBackendSettingsList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    // The result is not needed; the call is there to raise for an item that is no Nexus backend
    // setting, before it gets into the list.
    QueryForced<INexusBackendSettings>(iItem);
}
