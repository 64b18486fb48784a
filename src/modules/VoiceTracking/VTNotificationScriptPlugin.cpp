/*
 * Passes voice-tracking messages on to a background script: the class subscribes to three message
 * types, BindMethods ties script routines to the fields by name, and DoProcessMessage calls the
 * field that belongs to the arriving message, if it is bound.
 */
#include "modules/VoiceTracking/VTNotificationScriptPlugin.h"

#include "Classes/Messaging/KestrovaMessages.h"

KV_DEFINE_CLASS(TVTNotificationScriptPlugin, [](TClassInfoBuilder<TVTNotificationScriptPlugin>& b) {
    for (const TMessageType type : {MSG_VT_START, MSG_VT_STOP, MSG_VT_VOLUME})
        b.Attribute(SubscribeToAttribute(type));
})

TVTNotificationScriptPlugin::TVTNotificationScriptPlugin(IInstanceData* iInstance)
    : TBaseNotificationScriptPlugin(iInstance)
{
}

TVTNotificationScriptPlugin::~TVTNotificationScriptPlugin() = default;

void TVTNotificationScriptPlugin::BindMethods(TScriptMethodBinder& ioBinder)
{
    TBaseNotificationScriptPlugin::BindMethods(ioBinder);
    ioBinder.Bind("fOnVTOn", fOnVTOn);
    ioBinder.Bind("fOnVTOff", fOnVTOff);
    ioBinder.Bind("fOnVTVolume", fOnVTVolume);
}

void TVTNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseNotificationScriptPlugin::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_VT_START:
        if (fOnVTOn)
            fOnVTOn({});
        break;
    case MSG_VT_STOP:
        if (fOnVTOff)
            fOnVTOff({});
        break;
    case MSG_VT_VOLUME:
        // The data holds player, level and source in the order in which the recorder's
        // SetSlotVolume sends them; a change to that order has to be made in both places.
        if (fOnVTVolume)
            fOnVTVolume({iMessage.Data.value(0).toString(), iMessage.Data.value(1).toDouble(),
                         iMessage.Data.value(2).toString()});
        break;
    default: break;
    }
}
