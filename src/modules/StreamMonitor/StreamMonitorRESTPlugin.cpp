/*
 * Answers a read-only status request for the stream monitor. The constructor registers one GET
 * endpoint whose handler looks up the module on each request, walks its stream list under the
 * list's read lock and has StreamSummary turn each stream into an object. The finished array is
 * wrapped in a root object and returned as the response.
 */
#include "modules/StreamMonitor/StreamMonitorRESTPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "modules/StreamMonitor/StreamMonitorIntf.h"

KV_DEFINE_CLASS(TStreamMonitorRESTPlugin, [](TClassInfoBuilder<TStreamMonitorRESTPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamMonitor")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("StreamMonitor status")));
})

namespace {

// The read lock spans all the getters, so the values belong to one moment: a state is not paired
// with the URL of a later change. The state goes out as its key, so mssOnAir becomes "OnAir".
TRef<IPersistentObject> StreamSummary(IMonitoredStream& iStream)
{
    const TRef<IPersistentObject> result = CreatePersistentObject();
    iStream.BeginRead();
    try {
        result->SetString(QStringLiteral("URL"), iStream.GetURL());
        result->SetString(QStringLiteral("Description"), iStream.GetDescription());
        result->SetBoolean(QStringLiteral("Enabled"), iStream.GetEnabled());
        result->SetNumber(QStringLiteral("Priority"), iStream.GetPriority());
        result->SetNumber(QStringLiteral("CheckInterval"), iStream.GetCheckInterval());
        result->SetString(QStringLiteral("State"), TEnum<TMonitoredStreamState>::ToKey(iStream.GetState()));
    } catch (...) {
        // BeginRead has no scope object here, so the lock must be released by hand before the
        // exception goes on.
        iStream.EndRead();
        throw;
    }
    iStream.EndRead();
    return result;
}

} // namespace

TStreamMonitorRESTPlugin::TStreamMonitorRESTPlugin(IInstanceData* iInstance) : TBaseInstanceRESTPlugin(iInstance)
{
    using TResponse = TRef<IPersistentStorage>;
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/streammonitor/summary"),
                QStringLiteral("Returns the status of the StreamMonitor and all streams"),
                [this](const TRESTRequest&, const QStringList&, TResponse& oResponse) {
                    IModuleList* modules = Instance()->GetModules();
                    if (!modules)
                        throw EMessage(QStringLiteral("Module not found"));
                    // The result is used without a null test: true asks Find to raise when the
                    // module is missing.
                    const TRef<IStreamMonitorModule> module = modules->Find<IStreamMonitorModule>(true);
                    const TRef<IMonitoredStreamList> list = module->GetStreams();
                    const TRef<IPersistentArray> streams = CreatePersistentArray();
                    // Count and index must refer to the same list. If an item were removed during
                    // the loop, GetItem could be called with an index outside the list and raise.
                    list->BeginRead();
                    try {
                        for (int index = 0; index < list->GetCount(); ++index)
                            streams->Add(StreamSummary(*list->GetItem(index)));
                    } catch (...) {
                        list->EndRead();
                        throw;
                    }
                    list->EndRead();
                    const TRef<IPersistentObject> root = CreatePersistentObject();
                    root->Add(QStringLiteral("Streams"), streams);
                    // Set last, so an exception while the streams are read leaves the response
                    // untouched.
                    oResponse = root;
                });
}

TStreamMonitorRESTPlugin::~TStreamMonitorRESTPlugin() = default;
