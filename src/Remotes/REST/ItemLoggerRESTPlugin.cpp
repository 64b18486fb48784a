/*
 * Accepts start and stop reports of played items and hands them to this instance's item logger.
 * Both endpoints go through Inject, which has ParseEvent turn the JSON body into a logging event,
 * passes that on and then answers. ReadEvent does the checking and raises plain exceptions, which
 * ParseEvent turns into HTTP errors.
 */
#include "Remotes/REST/ItemLoggerRESTPlugin.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/LoggerIntf.h"

#include <cmath>

namespace {

// Checks the simple fields before it builds the item, so the factory is not asked to create
// anything for a body that fails those checks.
TLoggingEvent ReadEvent(IInstanceData* iInstance, const IPersistentStorage* iBody, TLoggingScopeOption iScope)
{
    if (!iBody || iBody->GetType() != ptObject)
        throw Exception(QStringLiteral("Missing JSON object"));
    const TRef<IPersistentObject> body = iBody->AsObject();

    TRef<IPersistentObject> itemValue;
    if (!body->FindObject(QStringLiteral("item"), itemValue))
        throw Exception(QStringLiteral("Missing item"));

    double region = 0;
    if (const TRef<IPersistentStorage> value = body->FindValue(QStringLiteral("region"))) {
        if (value->GetType() != ptNumber)
            throw Exception(QStringLiteral("Invalid region"));
        region = value->AsNumber()->GetValue();
        // The last comparison refuses fractions such as 3.5 and also NaN, which passes the first
        // two. The conversion to quint8 below relies on a whole number from 0 to 255.
        if (region < 0 || region > 255 || region != std::floor(region))
            throw Exception(QStringLiteral("Invalid region: %1").arg(region));
    }

    const TRef<IPersistentStorage> id = body->FindValue(QStringLiteral("id"));
    // There is no default for the ID: one that is absent, not a string or empty is refused. The
    // type is tested before AsString() is used.
    if (!id || id->GetType() != ptString || id->AsString()->GetValue().isEmpty())
        throw Exception(QStringLiteral("Missing ID"));

    double duration = 0;
    // For a start, a "duration" in the body is not even looked at, so a wrong type there raises
    // nothing and ActualDuration stays 0.
    if (iScope == lsoOnStop) {
        if (const TRef<IPersistentStorage> value = body->FindValue(QStringLiteral("duration"))) {
            if (value->GetType() != ptNumber)
                throw Exception(QStringLiteral("Invalid duration"));
            duration = value->AsNumber()->GetValue();
            // A negative or endless play time would be logged as it stands.
            if (!std::isfinite(duration) || duration < 0)
                throw Exception(QStringLiteral("Invalid duration: %1").arg(duration));
        }
    }

    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw Exception(QStringLiteral("No factory"));
    TLoggingEvent event;
    event.Scope = iScope;
    event.Item = factory->CreatePlaylistItemFromPersistentObject(itemValue.Get());
    if (!event.Item)
        throw Exception(QStringLiteral("Invalid item"));
    event.Region = quint8(region);
    // Set for every injected event; the body has no say in it.
    event.OnAir = true;
    event.UniqueID = id->AsString()->GetValue();
    event.ActualDuration = duration;
    return event;
}

} // namespace

KV_DEFINE_CLASS(TItemLoggerRESTPlugin, [](TClassInfoBuilder<TItemLoggerRESTPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ItemLogger")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Item logging injection")));
})

TItemLoggerRESTPlugin::TItemLoggerRESTPlugin(IInstanceData* iInstance)
    : TBaseInstanceRESTPlugin(iInstance)
{
    AddEndpoint(QStringLiteral("POST"), QStringLiteral("/log/start"), QStringLiteral("Log item start"),
                [this](const TRESTRequest& iRequest, const QStringList&, TRef<IPersistentStorage>& oResponse) {
                    Inject(iRequest, lsoOnStart, oResponse);
                });
    AddEndpoint(QStringLiteral("POST"), QStringLiteral("/log/stop"), QStringLiteral("Log item stop"),
                [this](const TRESTRequest& iRequest, const QStringList&, TRef<IPersistentStorage>& oResponse) {
                    Inject(iRequest, lsoOnStop, oResponse);
                });
}

TItemLoggerRESTPlugin::~TItemLoggerRESTPlugin() = default;

TLoggingEvent TItemLoggerRESTPlugin::ParseEvent(IInstanceData* iInstance, const IPersistentStorage* iBody,
                                                TLoggingScopeOption iScope)
{
    try {
        return ReadEvent(iInstance, iBody, iScope);
    } catch (const ERESTException&) {
        // This handler must come before the general one, so that an error that already has an HTTP
        // status keeps it instead of becoming a 400.
        throw;
    } catch (const Exception& e) {
        throw ERESTException(400, QStringLiteral("Bad request"), e.Message());
    }
}

// The body is parsed before the logger is looked up, so a bad body gets its 400 even where no item
// logger exists. A missing logger raises a plain Exception outside ParseEvent and is therefore not
// reported as a bad request.
void TItemLoggerRESTPlugin::Inject(const TRESTRequest& iRequest, TLoggingScopeOption iScope,
                                   TRef<IPersistentStorage>& oResponse)
{
    const TLoggingEvent event = ParseEvent(Instance(), iRequest.UploadDocument.Get(), iScope);
    const TRef<IItemLogger> logger = Query<IItemLogger>(Instance()->GetLogger());
    if (!logger)
        throw Exception(QStringLiteral("No item logger"));
    logger->Inject(event);
    // Set only after the logger has taken the event without raising.
    oResponse = CreatePersistentString(QStringLiteral("OK"));
}
