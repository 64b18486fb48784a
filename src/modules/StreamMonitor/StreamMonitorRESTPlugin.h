#pragma once

// The stream monitor's REST endpoint (class ID "StreamMonitor", the
// permission that reaches it): GET "/streammonitor/summary" answers
// {"Streams": [{"URL", "Description", "Enabled", "Priority",
// "CheckInterval", "State"}, ...]} in list order, each stream read under
// its own lock. Without the stream monitor module it raises "Module not
// found".

#include "Remotes/REST/RESTPlugin.h"

class TStreamMonitorRESTPlugin : public TBaseInstanceRESTPlugin
{
    KV_CLASS(TStreamMonitorRESTPlugin, TBaseInstanceRESTPlugin)

public:
    explicit TStreamMonitorRESTPlugin(IInstanceData* iInstance);

protected:
    ~TStreamMonitorRESTPlugin() override;
};
