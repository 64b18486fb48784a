/*
 * Answers HTTP requests about the streaming encoder. The constructor takes one reference to the
 * encoder and registers a handler for each path; a handler gets the encoder through Encoder or a
 * single connection through Connection, and leaves its result in oResponse. Errors travel as
 * exceptions: Encoder raises 503 when there is none, and a bad index ends in the connection list's
 * own error. The stream title is the one path that changes state, and it asks for a bearer token
 * first.
 */
#include "modules/Encoder/EncoderRESTPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderModuleIntf.h"

KV_DEFINE_CLASS(TEncoderRESTPlugin, [](TClassInfoBuilder<TEncoderRESTPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Encoder")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Encoder status")));
})

namespace {

// Serves both the entries of the overall summary and the summary of a single connection, so a
// field added here appears in both answers.
TRef<IPersistentObject> Summary(IEncoderConnection& iConnection)
{
    const TRef<IPersistentObject> result = CreatePersistentObject();
    // The getters run inside one read section that must be closed on both ways out. The catch
    // block ends it and rethrows; without that, an exception from a getter would leave it open.
    iConnection.BeginRead();
    try {
        result->SetString(QStringLiteral("Name"), iConnection.GetCaption());
        result->SetBoolean(QStringLiteral("Enabled"), iConnection.GetEnabled());
        // True for ecsConnected alone: ecsConnecting and ecsError report false just as
        // ecsDisconnected does.
        result->SetBoolean(QStringLiteral("Connected"), iConnection.GetState() == ecsConnected);
        result->SetNumber(QStringLiteral("Listeners"), iConnection.GetListeners());
    } catch (...) {
        iConnection.EndRead();
        throw;
    }
    iConnection.EndRead();
    return result;
}

} // namespace

TEncoderRESTPlugin::TEncoderRESTPlugin(IInstanceData* iInstance) : TBaseInstanceRESTPlugin(iInstance)
{
    // Runs once, and fEncoder is set nowhere else. A plugin built while the module has no encoder
    // therefore keeps answering 503, even if an encoder is created later.
    if (IModuleList* modules = iInstance->GetModules())
        if (const TRef<IEncoderModule> module = modules->Find<IEncoderModule>(false))
            fEncoder = Query<IBassStreamingEncoder>(module->GetEncoder().Get());
    using TResponse = TRef<IPersistentStorage>;
    // The handlers capture this, so they may be called just as long as the plugin exists.
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/summary"),
                QStringLiteral("Returns the status of the encoder and all connections"),
                [this](const TRESTRequest&, const QStringList&, TResponse& oResponse) {
                    const TRef<IBassStreamingEncoder> encoder = Encoder();
                    const TRef<IEncoderConnectionList> list = encoder->GetConnections();
                    const TRef<IPersistentObject> root = CreatePersistentObject();
                    const TRef<IPersistentArray> connections = CreatePersistentArray();
                    // Summed in 64 bits, so the counts of several connections cannot overflow an
                    // int. The double it becomes below is exact up to 2 to the power of 53.
                    qint64 listeners = 0;
                    for (int index = 0; index < list->GetCount(); ++index) {
                        const TRef<IEncoderConnection> connection = list->GetItem(index);
                        connections->Add(Summary(*connection));
                        listeners += connection->GetListeners();
                    }
                    root->Add(QStringLiteral("Connections"), connections);
                    // The encoder's own state, from a different enumeration than the connections'
                    // states; it is not computed from the entries above.
                    root->SetBoolean(QStringLiteral("Connected"), encoder->GetState() == esConnected);
                    root->SetNumber(QStringLiteral("Listeners"), double(listeners));
                    oResponse = root;
                });
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/connected"),
                QStringLiteral("Returns the connection state of the encoder (true or false)"),
                [this](const TRESTRequest&, const QStringList&, TResponse& oResponse) {
                    oResponse = CreatePersistentBoolean(Encoder()->GetState() == esConnected);
                });
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/listeners"),
                QStringLiteral("Returns the total number of current listeners"),
                [this](const TRESTRequest&, const QStringList&, TResponse& oResponse) {
                    oResponse = CreatePersistentNumber(Encoder()->GetListeners());
                });
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/silence"),
                QStringLiteral("Returns the number of seconds that the audio level is below silence threshold"),
                [this](const TRESTRequest&, const QStringList&, TResponse& oResponse) {
                    // Whole seconds: the inner cast cuts a fraction, so 7.9 would be reported as
                    // 7.
                    oResponse = CreatePersistentNumber(double(qint64(Encoder()->GetSilenceDuration())));
                });
    AddEndpoint(QStringLiteral("POST"), QStringLiteral("/encoder/streamtitle"),
                QStringLiteral("Updates the stream title on all encoder connections, pass new title as \"title\""),
                [this](const TRESTRequest& iRequest, const QStringList&, TResponse& oResponse) {
                    // Tested before the encoder is fetched, so a request without a token gets 403
                    // even when there is no encoder, and no title is changed.
                    if (!iRequest.BearerAuthenticated)
                        throw ERESTException(403, QStringLiteral("Forbidden"), QStringLiteral("A bearer token is required"));
                    // Just the exact text 1 counts; a value such as true leaves this false.
                    const bool immediately = RESTParameter(iRequest.Parameters, QStringLiteral("immediately")) == QLatin1String("1");
                    Encoder()->GetConnections()->SetStreamTitle(RESTParameter(iRequest.Parameters, QStringLiteral("title")),
                                                                immediately);
                    oResponse = CreatePersistentString(QStringLiteral("ok"));
                });
    // The pattern admits digits alone, so a negative index does not reach the handler. Group 1
    // holds the index; value() gives an empty text for a missing group, which Connection treats as
    // a bad index.
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/connection/(\\d+)/summary"),
                QStringLiteral("Returns the status of a particular encoder connection"),
                [this](const TRESTRequest&, const QStringList& iGroups, TResponse& oResponse) {
                    // The temporary reference returned by Connection lives until the end of this
                    // statement and so holds the connection while Summary reads it.
                    oResponse = Summary(*Connection(iGroups.value(1)));
                });
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/connection/(\\d+)/name"),
                QStringLiteral("Returns the name/caption of a particular encoder connection"),
                [this](const TRESTRequest&, const QStringList& iGroups, TResponse& oResponse) {
                    oResponse = CreatePersistentString(Connection(iGroups.value(1))->GetCaption());
                });
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/connection/(\\d+)/enabled"),
                QStringLiteral("Returns whether a particular connection is enabled"),
                [this](const TRESTRequest&, const QStringList& iGroups, TResponse& oResponse) {
                    oResponse = CreatePersistentBoolean(Connection(iGroups.value(1))->GetEnabled());
                });
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/connection/(\\d+)/connected"),
                QStringLiteral("Returns whether a particular encoder connection has been established"),
                [this](const TRESTRequest&, const QStringList& iGroups, TResponse& oResponse) {
                    oResponse = CreatePersistentBoolean(Connection(iGroups.value(1))->GetState() == ecsConnected);
                });
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/encoder/connection/(\\d+)/listeners"),
                QStringLiteral("Returns the number of listeners on a particular encoder connection"),
                [this](const TRESTRequest&, const QStringList& iGroups, TResponse& oResponse) {
                    oResponse = CreatePersistentNumber(Connection(iGroups.value(1))->GetListeners());
                });
}

TEncoderRESTPlugin::~TEncoderRESTPlugin() = default;

// The handlers call this instead of using fEncoder, which may be null; the result can be
// dereferenced at once.
TRef<IBassStreamingEncoder> TEncoderRESTPlugin::Encoder() const
{
    if (!fEncoder)
        throw ERESTException(503, QStringLiteral("Service Unavailable"), QStringLiteral("The streaming encoder is not running"));
    return fEncoder;
}

// Without an encoder the caller gets 503 whatever the index is, because the list is reached
// through Encoder.
TRef<IEncoderConnection> TEncoderRESTPlugin::Connection(const QString& iIndex) const
{
    bool ok = false;
    // Fails for an empty text and for a number beyond int, such as 99999999999. toInt then returns
    // 0, which would pick the first connection, so ok decides and -1 is passed instead.
    const int index = iIndex.toInt(&ok);
    // The list raises its out-of-range error for a bad index.
    return Encoder()->GetConnections()->GetItem(ok ? index : -1);
}
