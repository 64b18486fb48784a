/*
 * Runs one database server slot: it keeps the listener, upload and transcoding settings, starts
 * and stops the REST server and collects its log. The constructor builds the server and points its
 * callbacks at this object, but no port is opened before DoTurnOn. Turning on copies storage maps
 * and transcoding settings into a run state for the request threads, lends the connection a pool
 * of back ends and then starts the listeners; DoTurnOff undoes the last two in reverse order.
 * Failures to start end in the log, so the listening ports tell whether a start worked.
 */
#include "modules/DBServer/DBServerSlot.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/BaseDBConnection.h"
#include "DB/DBAccessIntf.h"
#include "DB/Backend/SQLDBBackendPool.h"
#include "DB/SQL/SQLDBConnection.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PathTools.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "Remotes/REST/SimpleRESTServer.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

// The second argument of each attribute is the default, and the header's member initialisers
// repeat it, so the two have to be changed together. The transcoding settings are not registered
// here: DoGetConfig and DoSetConfig carry them by hand.
KV_DEFINE_CLASS(TDBServerSlot, [](TClassInfoBuilder<TDBServerSlot>& b) {
    using C = TDBServerSlot;
    b.Implements<IDBServerSlot>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBServerSlot")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DBServer slot")));
    b.Field("fServerMode", &C::fServerMode, PersistentEnumAttribute(QStringLiteral("ServerMode"), QStringLiteral("HTTP")));
    b.Field("fPort", &C::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 8840));
    b.Field("fSSLPort", &C::fSSLPort, PersistentIntegerAttribute(QStringLiteral("SSLPort"), 9840));
    b.Field("fSSLCertificateFile", &C::fSSLCertificateFile,
            PersistentStringAttribute(QStringLiteral("SSLCertificateFile"), QString()));
    b.Field("fSSLKeyFile", &C::fSSLKeyFile, PersistentStringAttribute(QStringLiteral("SSLKeyFile"), QString()));
    b.Field("fSSLRootCertificateFile", &C::fSSLRootCertificateFile,
            PersistentStringAttribute(QStringLiteral("SSLRootCertificateFile"), QString()));
    b.Field("fMaxCachedConnections", &C::fMaxCachedConnections,
            PersistentIntegerAttribute(QStringLiteral("MaxCachedConnections"), 5));
    b.Field("fMaxUploadSizeMB", &C::fMaxUploadSizeMB, PersistentIntegerAttribute(QStringLiteral("MaxUploadSizeMB"), 4096));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// "Transcode" + the quality's key: the prefix of its three settings.
QString TranscodePrefix(TAudioQuality iQuality)
{
    return QStringLiteral("Transcode") + TEnum<TAudioQuality>::ToKey(iQuality);
}

// Gives an empty reference when there is no instance or no factory. The slot then works without
// encoder settings, which is why the other methods test FileEncoderSettings before they use it.
TRef<IFileEncoderSettings> NewEncoderSettings(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        return {};
    return Query<IFileEncoderSettings>(factory->TryCreateObject(IFileEncoderSettings::InterfaceID(), 0).Get());
}

// Copying TDBServerTranscodeSettings copies only the reference to the encoder settings. Whoever
// needs a copy independent of the slot has to pass that reference through here.
TRef<IFileEncoderSettings> CloneEncoderSettings(const TRef<IFileEncoderSettings>& iSettings)
{
    return iSettings ? Query<IFileEncoderSettings>(iSettings->Clone().Get()) : TRef<IFileEncoderSettings>();
}

} // namespace

// fConnection is a plain pointer to the object that fDatabase keeps alive. It is initialised from
// fDatabase, so fDatabase must stay declared before it in the class.
TDBServerSlot::TDBServerSlot(IInstanceData* iInstance, TRef<ISQLDBConnection> iDatabase)
    : TConfigObject(iInstance)
    , fDatabase(std::move(iDatabase))
    , fConnection(Query<TBaseDBConnection>(fDatabase.Get()).Get())
    , fLoginThrottle(cLoginThrottleFailures, cLoginThrottleWindow, cLoginThrottleLockout)
{
    // DoTurnOn uses fConnection without a test, so a connection of another type is refused here,
    // before the server is built.
    if (!fConnection)
        throw EMessage(QStringLiteral("The database server needs a library database connection"));
    // Every quality gets an encoder settings object of its own, as SetTranscodeSettings and
    // DoSetConfig change these objects in place.
    for (TDBServerTranscodeSettings& settings : fTranscodeSettings)
        settings.FileEncoderSettings = NewEncoderSettings(iInstance);
    TSimpleRESTHandlers handlers;
    // The server lives no longer than the slot.
    handlers.Transfer = [this](TRESTTransfer& ioTransfer) { ServerHandleRequest(ioTransfer); };
    handlers.LogRequest = [this](const QString& iLine) { Log(iLine); };
    handlers.LogError = [this](const QString& iLine) { Log(iLine); };
    fServer = std::make_unique<TSimpleRESTServer>(std::move(handlers));
    SetEnabled(false);
}

TDBServerSlot::~TDBServerSlot() = default;

QString TDBServerSlot::ServerSoftware()
{
    return QStringLiteral("Kestrova/") + GetProgramVersion().ToString(true, false);
}

// ---- settings ----

TRESTServerMode TDBServerSlot::GetServerMode() const { return LockedRead(fServerMode); }
// The setters from here on only store the value. DoTurnOn hands the mode, ports, certificate files
// and upload cap to the server, so a listener already running keeps those it was started with.
void TDBServerSlot::SetServerMode(TRESTServerMode iValue) { LockedWrite(fServerMode, iValue); }
qint32 TDBServerSlot::GetPort() const { return LockedRead(fPort); }
void TDBServerSlot::SetPort(qint32 iValue) { LockedWrite(fPort, iValue); }
qint32 TDBServerSlot::GetSSLPort() const { return LockedRead(fSSLPort); }
void TDBServerSlot::SetSSLPort(qint32 iValue) { LockedWrite(fSSLPort, iValue); }
QString TDBServerSlot::GetSSLCertificateFile() const { return LockedRead(fSSLCertificateFile); }
void TDBServerSlot::SetSSLCertificateFile(const QString& iValue) { LockedWrite(fSSLCertificateFile, iValue); }
QString TDBServerSlot::GetSSLKeyFile() const { return LockedRead(fSSLKeyFile); }
void TDBServerSlot::SetSSLKeyFile(const QString& iValue) { LockedWrite(fSSLKeyFile, iValue); }
QString TDBServerSlot::GetSSLRootCertificateFile() const { return LockedRead(fSSLRootCertificateFile); }
void TDBServerSlot::SetSSLRootCertificateFile(const QString& iValue) { LockedWrite(fSSLRootCertificateFile, iValue); }
qint32 TDBServerSlot::GetMaxCachedConnections() const { return LockedRead(fMaxCachedConnections); }
void TDBServerSlot::SetMaxCachedConnections(qint32 iValue) { LockedWrite(fMaxCachedConnections, iValue); }
qint32 TDBServerSlot::GetMaxUploadSizeMB() const { return LockedRead(fMaxUploadSizeMB); }
void TDBServerSlot::SetMaxUploadSizeMB(qint32 iValue) { LockedWrite(fMaxUploadSizeMB, iValue); }

TDBServerTranscodeSettings TDBServerSlot::GetTranscodeSettings(TAudioQuality iQuality) const
{
    return RunInRead([&] {
        TDBServerTranscodeSettings copy = fTranscodeSettings[size_t(iQuality)];
        // The struct copy still shares the slot's encoder settings; the clone parts them while the
        // read lock is held, so no update can fall between the two steps.
        copy.FileEncoderSettings = CloneEncoderSettings(copy.FileEncoderSettings);
        return copy;
    });
}

void TDBServerSlot::SetTranscodeSettings(TAudioQuality iQuality, const TDBServerTranscodeSettings& iValue)
{
    RunInUpdate([&] {
        TDBServerTranscodeSettings& settings = fTranscodeSettings[size_t(iQuality)];
        settings.Enabled = iValue.Enabled;
        settings.CacheFolder = iValue.CacheFolder;
        // The slot keeps its own object and takes over the contents only. A value without encoder
        // settings therefore changes the switch and the folder and leaves the encoder settings as
        // they were.
        if (settings.FileEncoderSettings && iValue.FileEncoderSettings)
            settings.FileEncoderSettings->Assign(iValue.FileEncoderSettings.Get());
        MarkChanged(cAllChanges);
    });
}

TRef<ISQLDBConnection> TDBServerSlot::GetDatabase() const
{
    // Needs no lock, since the reference is const and set once in the constructor.
    return fDatabase;
}

// The base class writes the registered fields, then each quality adds its own. For a quality with
// the key K these are "TranscodeKEnabled", "TranscodeKCacheFolder" and the nested encoder values
// under "TranscodeK". DoSetConfig reads the same names, so a renamed key must change in both.
TRef<IConfigValues> TDBServerSlot::DoGetConfig() const
{
    const TRef<IConfigValues> config = TConfigObject::DoGetConfig();
    for (const TAudioQuality quality : cAudioQualities) {
        const TDBServerTranscodeSettings& settings = fTranscodeSettings[size_t(quality)];
        const QString prefix = TranscodePrefix(quality);
        config->WriteOnOff(prefix + QStringLiteral("Enabled"), settings.Enabled);
        config->WriteString(prefix + QStringLiteral("CacheFolder"), settings.CacheFolder);
        if (settings.FileEncoderSettings)
            config->WriteValues(prefix, settings.FileEncoderSettings->GetConfig().Get());
    }
    return config;
}

void TDBServerSlot::DoSetConfig(const IConfigValues* iConfig)
{
    TConfigObject::DoSetConfig(iConfig);
    for (const TAudioQuality quality : cAudioQualities) {
        TDBServerTranscodeSettings& settings = fTranscodeSettings[size_t(quality)];
        const QString prefix = TranscodePrefix(quality);
        // A missing key resets the setting instead of keeping the present one: a configuration
        // without it turns transcoding off for this quality and clears its cache folder.
        settings.Enabled = iConfig->ReadOnOff(prefix + QStringLiteral("Enabled"), false);
        settings.CacheFolder = iConfig->ReadString(prefix + QStringLiteral("CacheFolder"), QString());
        if (settings.FileEncoderSettings)
            settings.FileEncoderSettings->SetConfig(iConfig->ReadValues(prefix).Get());
    }
}

// ---- the log ----

QString TDBServerSlot::MaskSecrets(const QString& iLine)
{
    // A name that holds "password" or "token" (access_token, refresh_token
    // included), in a query or form: its value up to the next "&", blank
    // or quote.
    static const QRegularExpression secret(
        QStringLiteral("((?:^|[?&;\\s\"])[^=&?\\s\"]*(?:password|token)[^=&?\\s\"]*=)[^&\\s\"]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = iLine;
    // Group 1 is the separator, the name and the "=", which stay; only the value is replaced.
    // "?access_token=abc&id=7" becomes "?access_token=***&id=7". The match stops before the "&",
    // so that character can open the next match when two secrets follow each other.
    masked.replace(secret, QStringLiteral("\\1***"));
    return masked;
}

void TDBServerSlot::Log(const QString& iLine)
{
    // Masked before the line is stored or sent, so the log and the observers get the same text.
    const QString line = MaskSecrets(iLine);
    {
        std::lock_guard lock(fLogLock);
        // Making room before the append keeps the log within its limit: at 1000 lines one is
        // dropped and the new one brings it back to 1000.
        while (fLog.size() >= cDBServerMaxLogLines)
            fLog.removeFirst();
        fLog.append(line);
    }
    // Sent after the lock is released. The mutex is not recursive, so an observer that called
    // GetLog from its handler would otherwise block on itself.
    NotifyObservers(MSG_DBSERVERSLOT_LOG, TVariantArray{QVariant(line)}, nullptr);
}

TRef<IStrings> TDBServerSlot::GetLog() const
{
    std::lock_guard lock(fLogLock);
    return MakeRef<TStringsAdapter>(fLog);
}

// ---- start and stop ----

quint16 TDBServerSlot::GetListeningPort() const
{
    return fServer->HTTPPort();
}

quint16 TDBServerSlot::GetListeningSSLPort() const
{
    return fServer->HTTPSPort();
}

// The order matters: the run state and the back end pool must be in place before a listener
// starts, because a request may arrive at once. An Exception raised while the storages are read is
// logged, and no listener is started.
void TDBServerSlot::DoTurnOn()
{
    TConfigObject::DoTurnOn();
    const auto state = std::make_shared<TRunState>();
    state->DatabaseID = fConnection->GetDatabaseID();
    state->PersistentBackend = fConnection->GetOptions().Contains(dboPersistentSQLConnection);
    for (size_t index = 0; index < fTranscodeSettings.size(); ++index) {
        state->Transcode[index] = fTranscodeSettings[index];
        // SetTranscodeSettings assigns into the slot's encoder object in place, so the run state
        // needs a clone or a running transcode would see the change.
        state->Transcode[index].FileEncoderSettings = CloneEncoderSettings(fTranscodeSettings[index].FileEncoderSettings);
    }
    TSimpleRESTServerSettings settings;
    settings.Mode = fServerMode;
    settings.Port = quint16(fPort);
    settings.SSLPort = quint16(fSSLPort);
    settings.SSLCertificateFile = fSSLCertificateFile;
    settings.SSLKeyFile = fSSLKeyFile;
    settings.SSLRootCertificateFile = fSSLRootCertificateFile;
    settings.ServerName = ServerSoftware();
    // A negative cap counts as 0. The cast comes before the multiplication because the default
    // already needs it: 4096 MiB are 4,294,967,296 bytes, one more than 32 bits can hold.
    settings.MaxUploadSize = quint64(std::max(fMaxUploadSizeMB, 0)) * 1024 * 1024;
    // Only the folder of the temporary name is used, so uploads are spooled where the instance
    // keeps its other temporary files.
    if (Instance())
        settings.SpoolFolder = QFileInfo(Instance()->GetTempFilename(QStringLiteral(".tmp"))).absolutePath();
    // Requests reuse the SQL back ends of those before them, each logged
    // in again as its caller.
    fBackendPool = std::make_shared<TSQLDBBackendPool>();
    if (const TRef<TBaseSQLDBConnection> sql = Query<TBaseSQLDBConnection>(fDatabase.Get()))
        sql->SetBackendPool(fBackendPool);
    try {
        // The storages are asked for in process, through the same request interface that serves
        // remote calls, and read once per start. A storage added or moved later enters the maps at
        // the next turn-on.
        const TRef<IDBAccess> access = fConnection->CreateAccess(false);
        const TRef<IPersistentStorage> reply = access->ProcessRequest(QStringLiteral("GET"), QStringLiteral("/storages"),
                                                                      nullptr, nullptr, nullptr);
        const TRef<IStrings> overrides = fConnection->GetOverrideLocations();
        // Any other reply leaves both maps empty, and the server is started all the same.
        if (reply && reply->GetType() == ptArray) {
            const TRef<IPersistentArray> storages = reply->AsArray();
            for (int index = 0; index < storages->GetCount(); ++index) {
                const TRef<IPersistentStorage> element = storages->GetItem(index);
                if (!element || element->GetType() != ptObject)
                    continue;
                const TRef<IPersistentObject> storage = element->AsObject();
                const QString id = storage->FindString(QStringLiteral("ID"), QString());
                // A location set on this connection wins over the storage's own default. With the
                // override "/mnt/music" and the default "/srv/music", the map gets "/mnt/music/".
                const QString override = overrides ? overrides->GetValue(id) : QString();
                const QString folder =
                    override.isEmpty() ? storage->FindString(QStringLiteral("DefaultLocation"), QString()) : override;
                state->StorageNames.insert(id, storage->FindString(QStringLiteral("Name"), QString()));
                // A storage with neither location is still entered, with an empty folder.
                state->StorageFolders.insert(id, folder.isEmpty() ? QString() : IncludeTrailingPathDelimiterOrEmpty(folder));
            }
        }
        // Published before the first Start, as the request threads read it without a lock.
        fRunState = state;
        // A listener that cannot start leaves the other one of mode Both running.
        QList<TRESTServerMode> modes{fServerMode};
        // For smBoth the list becomes Both, HTTP, HTTPS. If Both starts, the loop ends there; if
        // it throws, HTTP is tried alone, and HTTPS only when HTTP throws too.
        if (fServerMode == smBoth)
            modes += {smHTTP, smHTTPS};
        QStringList errors;
        for (const TRESTServerMode mode : modes) {
            settings.Mode = mode;
            try {
                fServer->Start(settings);
                break;
            } catch (const Exception& e) {
                // The attempts of mode Both can fail for the same reason, which is then logged
                // once.
                if (!errors.contains(e.Message()))
                    errors.append(e.Message());
            }
        }
        // The ports, not the outcome of Start, decide what is reported. After a fallback the log
        // therefore holds both the listener that runs and the error of the one that does not.
        if (fServer->HTTPPort() != 0)
            Log(Tr("HTTP Server started on port %1").arg(fServer->HTTPPort()));
        if (fServer->HTTPSPort() != 0)
            Log(Tr("HTTPS Server started on port %1").arg(fServer->HTTPSPort()));
        for (const QString& error : std::as_const(errors))
            Log(Tr("Error starting server: %1").arg(error));
    } catch (const Exception& e) {
        Log(Tr("Error starting server: %1").arg(e.Message()));
    }
}

void TDBServerSlot::DoTurnOff()
{
    TConfigObject::DoTurnOff();
    // Read before Stop, since a port reads 0 once its listener is closed and the messages below
    // need the number.
    const quint16 http = fServer->HTTPPort();
    const quint16 https = fServer->HTTPSPort();
    // Stop waits for running requests, so it has to come before the pool is taken from the
    // connection.
    fServer->Stop();
    if (const TRef<TBaseSQLDBConnection> sql = Query<TBaseSQLDBConnection>(fDatabase.Get()))
        sql->SetBackendPool(nullptr);
    fBackendPool.reset();
    // smBoth passes this test and the next one and so logs two lines. Without an open listener the
    // configured port is named.
    if (fServerMode != smHTTPS)
        Log(Tr("Server on port %1 stopped").arg(http != 0 ? int(http) : fPort));
    if (fServerMode != smHTTP)
        Log(Tr("Server on port %1 stopped").arg(https != 0 ? int(https) : fSSLPort));
}
