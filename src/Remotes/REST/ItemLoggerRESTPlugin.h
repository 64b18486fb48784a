#pragma once

// TItemLoggerRESTPlugin ("ItemLogger"): the receiving end of another
// instance's REST log output. POST "/log/start" and "/log/stop" carry a
// JSON object with the played item ("item", in its stored JSON form), the
// region ("region", 0 to 255, default 0), the play's unique ID ("id", which
// pairs a start with its stop) and, for a stop, the seconds played
// ("duration", default 0). The event goes to this instance's item logger as
// an injected event: it is logged, announced and passed to the local log
// outputs like a play of our own. The playout module registers the class,
// so only a playout instance answers.

#include "Remotes/REST/RESTPlugin.h"

#include "logging/LoggingEvent.h"

class TItemLoggerRESTPlugin final : public TBaseInstanceRESTPlugin
{
    KV_CLASS(TItemLoggerRESTPlugin, TBaseInstanceRESTPlugin)

public:
    explicit TItemLoggerRESTPlugin(IInstanceData* iInstance);

    // The logging event a request body describes; raises ERESTException 400
    // "Bad request" (the body says what is wrong) for a body it cannot use.
    static TLoggingEvent ParseEvent(IInstanceData* iInstance, const IPersistentStorage* iBody, TLoggingScopeOption iScope);

protected:
    ~TItemLoggerRESTPlugin() override;

private:
    void Inject(const TRESTRequest& iRequest, TLoggingScopeOption iScope, TRef<IPersistentStorage>& oResponse);
};
