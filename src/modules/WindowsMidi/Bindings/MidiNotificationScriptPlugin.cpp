/*
 * Hands MIDI messages to a script's own routines. BindMethods ties the two routine fields to the
 * script, and DoProcessMessage calls the one that fits the message type.
 */
#include "modules/WindowsMidi/Bindings/MidiNotificationScriptPlugin.h"

#include "Classes/Messaging/KestrovaMessages.h"

KV_DEFINE_CLASS(TMidiNotificationScriptPlugin, [](TClassInfoBuilder<TMidiNotificationScriptPlugin>& b) {
    b.Attribute(SubscribeToAttribute(MSG_MIDI_MESSAGE));
    b.Attribute(SubscribeToAttribute(MSG_MIDI_SYSEX));
})

TMidiNotificationScriptPlugin::TMidiNotificationScriptPlugin(IInstanceData* iInstance)
    : TBaseNotificationScriptPlugin(iInstance)
{
}

TMidiNotificationScriptPlugin::~TMidiNotificationScriptPlugin() = default;

void TMidiNotificationScriptPlugin::BindMethods(TScriptMethodBinder& ioBinder)
{
    TBaseNotificationScriptPlugin::BindMethods(ioBinder);
    ioBinder.Bind("fOnMidiMessage", fOnMidiMessage);
    ioBinder.Bind("fOnMidiSysex", fOnMidiSysex);
}

void TMidiNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseNotificationScriptPlugin::DoProcessMessage(iMessage);
    const TVariantArray& data = iMessage.Data;
    // An unbound routine or a message with too few values ends without a call, which also keeps
    // the indexes below in range.
    if (fOnMidiMessage && iMessage.MessageType == MSG_MIDI_MESSAGE && data.size() >= 4) {
        // Bytes stay bytes whatever a sender put in the message.
        const auto byte = [&](int iIndex) { return int(quint8(data.at(iIndex).toInt())); };
        // The device number keeps its full range; the other three are cut to a byte, so 400
        // arrives as 144.
        fOnMidiMessage({data.at(0).toInt(), byte(1), byte(2), byte(3)});
    } else if (fOnMidiSysex && iMessage.MessageType == MSG_MIDI_SYSEX && data.size() >= 2) {
        // Latin-1 has a character for each byte value, so bytes from 0x80 on survive.
        fOnMidiSysex({data.at(0).toInt(), QString::fromLatin1(data.at(1).toByteArray())});
    }
}
