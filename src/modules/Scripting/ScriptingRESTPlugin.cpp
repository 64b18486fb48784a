/*
 * Turns REST requests into calls of script procedures and carries the scripts' answers back. The
 * four public handlers pass a procedure name to Handle or HandleRaw, which first ask CallsHere
 * whether to go on at once or leave the request to the queue. They then pack request and response
 * into engine values, let OfferToScripts go through the background scripts, and unpack the second
 * argument as the response. The engine records are filled and read by position, so their field
 * order has to agree with the types declared in TPSImport_ScriptingRESTTypes.
 */
#include "modules/Scripting/ScriptingRESTPlugin.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "modules/Scripting/NotificationScriptIntf.h"
#include "modules/Scripting/ScriptingModuleIntf.h"
#include "scripting/NotificationScript.h"

#include <algorithm>
#include <functional>

namespace {

TPSValue Intf(IInterface* iObject)
{
    return TPSValue::Intf(TRef<IInterface>(iObject));
}

// Fields carry no names here: the order of iFields must be that of the record type the script was
// compiled with.
TPSValue Record(std::vector<TPSValue> iFields)
{
    TPSValue value;
    value.Kind = TPSKind::Record;
    auto data = MakeRecordData();
    data->Fields = std::move(iFields);
    value.C = std::move(data);
    return value;
}

// Gives scripts the parameters as "name=value" lines; a parameter id with the value 7 becomes
// "id=7".
TRef<IStrings> ParameterLines(const TRESTParameters& iParameters)
{
    const TRef<TStringsAdapter> lines = MakeRef<TStringsAdapter>();
    for (const auto& [name, value] : iParameters)
        lines->Add(name + u'=' + value);
    return TRef<IStrings>(lines.Get());
}

// The background scripts, taken from the list under its lock and called
// without it: a script's procedure may run for long.
std::vector<TRef<IScriptProcedureHost>> BackgroundScripts(IInstanceData* iInstance)
{
    std::vector<TRef<IScriptProcedureHost>> result;
    // Any missing link, from the instance to its modules, the scripting module or its list, leads
    // to an empty result, and the request then counts as one no script handles.
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    const TRef<IScriptingModule> module = modules ? modules->Find<IScriptingModule>(false) : TRef<IScriptingModule>();
    const TRef<INotificationScriptList> scripts = module ? module->GetNotificationScripts() : TRef<INotificationScriptList>();
    if (!scripts)
        return result;
    scripts->BeginRead();
    // Ends the read on every way out, also when building the result throws. The references
    // collected keep the scripts alive after that.
    struct TEnd
    {
        INotificationScriptList* List;
        ~TEnd() { List->EndRead(); }
    } end{scripts.Get()};
    for (int i = 0, n = scripts->GetCount(); i < n; ++i)
        if (const TRef<IScriptProcedureHost> script = Query<IScriptProcedureHost>(scripts->GetListItem(i).Get()))
            result.push_back(script);
    return result;
}

// Offers the arguments to each background script in list order until
// iAnswered says one has answered; each script gets what the one before
// it left.
void OfferToScripts(IInstanceData* iInstance, const QString& iProcedure, std::vector<TPSValue>& ioArguments,
                    const std::atomic<bool>* iStop, const std::function<bool(const std::vector<TPSValue>&)>& iAnswered)
{
    // A call consumes its value parameters: each script gets the request anew.
    const TPSValue request = ioArguments[0];
    for (const TRef<IScriptProcedureHost>& script : BackgroundScripts(iInstance)) {
        if (!script->HasProcedure(iProcedure))
            continue;
        ioArguments[0] = request;
        // This limit applies to the wait for one script's lock and is separate from the equal
        // limit on waiting in the queue. A request may thus spend nearly 10000 ms queued and
        // nearly 10000 ms more before its first procedure starts.
        if (!script->CallProcedure(iProcedure, ioArguments, TScriptingRESTPlugin::cRequestLockTimeout, iStop))
            continue;
        if (iAnswered(ioArguments))
            return;
    }
}

}  // namespace

KV_DEFINE_CLASS(TScriptingRESTPlugin, [](TClassInfoBuilder<TScriptingRESTPlugin>& b) {
    b.Implements<IRESTPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Scripting")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Request handling through background scripts")));
})

TScriptingRESTPlugin::TScriptingRESTPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance), fQueue(QStringLiteral("background scripts"), cMaxWaitingRequests, cRequestLockTimeout)
{
}

TScriptingRESTPlugin::~TScriptingRESTPlugin() = default;

QString TScriptingRESTPlugin::GetObjectClassID() const
{
    return QStringLiteral("Scripting");
}

// With no script declaring the procedure, the result is false and the request takes no place in
// the queue. Without a deferral it is true and the caller's thread does the work. Otherwise Defer
// decides: true means the request was handed over and this pass must do nothing, false that it
// should be carried out now.
bool TScriptingRESTPlugin::CallsHere(const QString& iProcedure, TRESTDeferral* iDeferral)
{
    // Looked up anew on each pass, so a script that was removed while the request waited is no
    // longer counted.
    const auto scripts = BackgroundScripts(Instance());
    const bool declared = std::any_of(scripts.begin(), scripts.end(), [&](const TRef<IScriptProcedureHost>& iScript) {
        return iScript->HasProcedure(iProcedure);
    });
    if (!declared)
        return false;
    return !iDeferral || !iDeferral->Defer(&fQueue);
}

void TScriptingRESTPlugin::Handle(const QString& iProcedure, const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse)
{
    if (!CallsHere(iProcedure, iRequest.Deferral))
        return;
    // The order is that of the script procedure's parameters: the request first, then the variable
    // response, which is read back from index 1.
    std::vector<TPSValue> arguments{Record({TPSValue::Str(iRequest.Method), TPSValue::Str(iRequest.Document),
                                            Intf(ParameterLines(iRequest.Parameters).Get()),
                                            Intf(iRequest.UploadDocument.Get())}),
                                    Intf(oResponse.Get())};
    bool answered = false;
    // A direct call has no queue behind it, so it gets no stop flag.
    const std::atomic<bool>* stop = iRequest.Deferral ? &fQueue.StopFlag() : nullptr;
    OfferToScripts(Instance(), iProcedure, arguments, stop, [&](const std::vector<TPSValue>& iResult) {
        answered = iResult[1].InterfaceObject() != nullptr;
        return answered;
    });
    // When no script answered, the caller's response is left as it was.
    if (answered)
        oResponse = Query<IPersistentStorage>(arguments[1].InterfaceObject());
}

void TScriptingRESTPlugin::HandleRaw(const QString& iProcedure, const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse)
{
    if (!CallsHere(iProcedure, iRequest.Deferral))
        return;
    // The response fields take indices 0 to 7 in this order, and the code below reads them back by
    // those numbers. Data passes through Latin-1, which maps each byte to one character and back:
    // byte 0xE9 becomes U+00E9 and returns as 0xE9. Text decoded as UTF-8 here would not keep
    // arbitrary binary data intact.
    std::vector<TPSValue> arguments{
        Record({TPSValue::Str(iRequest.Method), TPSValue::Str(iRequest.Document),
                Intf(ParameterLines(iRequest.Parameters).Get())}),
        Record({TPSValue::Int(oResponse.ResponseNo), TPSValue::Str(oResponse.ContentType), TPSValue::Str(oResponse.CharSet),
                TPSValue::Str(QString::fromLatin1(oResponse.Data)), TPSValue::Bool(oResponse.Handled),
                TPSValue::Bool(oResponse.Upgrade), TPSValue::Bool(oResponse.SendFile), TPSValue::Str(oResponse.Filename)})};
    // Checks the shape before any field is indexed; a response that is no record, has no data or
    // has fewer than eight fields yields null and counts as unanswered.
    const auto fields = [](const std::vector<TPSValue>& iArguments) -> const std::vector<TPSValue>* {
        const TPSValue& response = iArguments[1];
        if (response.Kind != TPSKind::Record || !response.C || response.As<TPSRecordData>()->Fields.size() < 8)
            return nullptr;
        return &response.As<TPSRecordData>()->Fields;
    };
    const std::atomic<bool>* stop = iRequest.Deferral ? &fQueue.StopFlag() : nullptr;
    OfferToScripts(Instance(), iProcedure, arguments, stop, [&](const std::vector<TPSValue>& iResult) {
        const std::vector<TPSValue>* f = fields(iResult);
        // Indices 4, 5 and 6 are Handled, Upgrade and SendFile; one of them is enough to end the
        // round.
        return f && (ValueToBool((*f)[4]) || ValueToBool((*f)[5]) || ValueToBool((*f)[6]));
    });
    // Unlike in Handle, the fields are copied back even if no script set a flag, so a content type
    // or response number a script changed still reaches the caller, with the flags showing that
    // nobody answered.
    const std::vector<TPSValue>* f = fields(arguments);
    if (!f)
        return;
    oResponse.ResponseNo = int(ValueToInt((*f)[0]));
    oResponse.ContentType = ValueToString((*f)[1]);
    oResponse.CharSet = ValueToString((*f)[2]);
    oResponse.Data = ValueToString((*f)[3]).toLatin1();
    oResponse.Handled = ValueToBool((*f)[4]);
    oResponse.Upgrade = ValueToBool((*f)[5]);
    oResponse.SendFile = ValueToBool((*f)[6]);
    oResponse.Filename = ValueToString((*f)[7]);
}

// The four handlers differ in the procedure they name and in the path they take: structured
// responses go through Handle, raw ones through HandleRaw.
void TScriptingRESTPlugin::HandleRequestUnauthenticated(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse)
{
    Handle(QStringLiteral("ONRESTREQUESTUNAUTHENTICATED"), iRequest, oResponse);
}

void TScriptingRESTPlugin::HandleRequestRawUnauthenticated(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse)
{
    HandleRaw(QStringLiteral("ONRESTREQUESTRAWUNAUTHENTICATED"), iRequest, oResponse);
}

void TScriptingRESTPlugin::HandleRequest(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse)
{
    Handle(QStringLiteral("ONRESTREQUEST"), iRequest, oResponse);
}

void TScriptingRESTPlugin::HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse)
{
    HandleRaw(QStringLiteral("ONRESTREQUESTRAW"), iRequest, oResponse);
}
