/*
 * Turns six GUI announcements into parameterless script calls. The X-macro list yields both the
 * published event names and the binding of each name to its routine field, while class attributes
 * subscribe to the message types and DoProcessMessage picks the field for an arriving message. A
 * new event therefore needs a header field, a list entry, a subscription and a switch case.
 */
#include "scripting/CoreGUINotificationScriptPlugin.h"

#include "Classes/Messaging/KestrovaMessages.h"

namespace {

#define KV_GUI_SCRIPT_EVENTS(X)                                                                                     \
    X(OnCartwallShow) X(OnCartwallHide) X(OnMixEditorShow) X(OnMixEditorHide) X(OnCueEditorShow) X(OnCueEditorHide)

void Call(const TScriptRoutine& iRoutine)
{
    // A routine stays empty when the script has no procedure of that name, and such an event is
    // dropped here.
    if (iRoutine)
        iRoutine({});
}

} // namespace

KV_DEFINE_CLASS(TCoreGUINotificationScriptPlugin, [](TClassInfoBuilder<TCoreGUINotificationScriptPlugin>& b) {
    for (const TMessageType type : {MSG_CARTWALL_SHOW, MSG_CARTWALL_HIDE, MSG_MIXEDITOR_SHOW, MSG_MIXEDITOR_HIDE,
                                    MSG_CUEEDITOR_SHOW, MSG_CUEEDITOR_HIDE})
        b.Attribute(SubscribeToAttribute(type));
})

TCoreGUINotificationScriptPlugin::TCoreGUINotificationScriptPlugin(IInstanceData* iInstance)
    : TBaseNotificationScriptPlugin(iInstance)
{
}

TCoreGUINotificationScriptPlugin::~TCoreGUINotificationScriptPlugin() = default;

QStringList TCoreGUINotificationScriptPlugin::EventNames()
{
// The trailing comma after the last entry is legal in a braced list.
#define KV_NAME(Name) QStringLiteral(#Name),
    return {KV_GUI_SCRIPT_EVENTS(KV_NAME)};
#undef KV_NAME
}

void TCoreGUINotificationScriptPlugin::BindMethods(TScriptMethodBinder& ioBinder)
{
    TBaseNotificationScriptPlugin::BindMethods(ioBinder);
#define KV_BIND(Name) ioBinder.Bind("f" #Name, f##Name);
    KV_GUI_SCRIPT_EVENTS(KV_BIND)
#undef KV_BIND
}

void TCoreGUINotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseNotificationScriptPlugin::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_CARTWALL_SHOW: Call(fOnCartwallShow); break;
    case MSG_CARTWALL_HIDE: Call(fOnCartwallHide); break;
    case MSG_MIXEDITOR_SHOW: Call(fOnMixEditorShow); break;
    case MSG_MIXEDITOR_HIDE: Call(fOnMixEditorHide); break;
    case MSG_CUEEDITOR_SHOW: Call(fOnCueEditorShow); break;
    case MSG_CUEEDITOR_HIDE: Call(fOnCueEditorHide); break;
    default: break;
    }
}
