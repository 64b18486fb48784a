/*
 * Declares the MIDI output functions to a script and forwards each call, together with the
 * script's instance, to the module function that does the work. Arguments arrive as a variant
 * list, which the helpers below unpack and, for bytes, check. The hidden module at the end
 * provides this plug-in and the notification plug-in.
 */
#include "modules/WindowsMidi/Bindings/MidiScriptPlugin.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/WindowsMidi/Bindings/MidiNotificationScriptPlugin.h"
#include "modules/WindowsMidi/MidiScriptFunctions.h"

namespace {

// Returns a reference, so a missing argument needs an object that outlives the call: the static
// invalid variant. iIndex must not be negative, as only the upper end is checked.
const QVariant& Argument(const QVariantList& iArguments, int iIndex)
{
    static const QVariant cNone;
    return iIndex < iArguments.size() ? iArguments.at(iIndex) : cNone;
}

int DeviceArgument(const QVariantList& iArguments)
{
    // A missing device, or one that is no number, reads as 0.
    return Argument(iArguments, 0).toInt();
}

// A byte as scripts pass it: anything else is refused.
quint8 ByteArgument(const QVariantList& iArguments, int iIndex)
{
    bool isNumber = false;
    const int value = Argument(iArguments, iIndex).toInt(&isNumber);
    // 0 and 255 pass, -1 and 256 raise. A missing argument raises too, because an invalid variant
    // does not convert to a number.
    if (!isNumber || value < 0 || value > 255)
        throw EMessage(QStringLiteral("Value out of range: %1").arg(Argument(iArguments, iIndex).toString()));
    return quint8(value);
}

} // namespace

KV_DEFINE_CLASS(TMidiScriptPlugin, [](TClassInfoBuilder<TMidiScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("MidiScriptPlugin")));
})

TMidiScriptPlugin::TMidiScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TMidiScriptPlugin::~TMidiScriptPlugin() = default;

QStringList TMidiScriptPlugin::FunctionHeaders()
{
    // OnCompile picks the headers by position, so a header inserted in the middle shifts the
    // indexes used there.
    return {
        QStringLiteral("procedure MidiOutOpen(iDevice: integer);"),
        QStringLiteral("procedure MidiOutClose(iDevice: integer);"),
        QStringLiteral("procedure MidiOut(iDevice: integer; iStatus, iData1, iData2: byte);"),
        QStringLiteral("procedure MidiOutSysEx(iDevice: integer; iData: AnsiString);"),
        QStringLiteral("procedure MidiOutListDevices;"),
        QStringLiteral("function midiOutGetNumDevs: cardinal;"),
    };
}

void TMidiScriptPlugin::OnCompile(IScript* iScript)
{
    // The lambdas capture this plain pointer and not the plug-in; it holds no reference, so the
    // instance must outlive their use.
    IInstanceData* instance = Instance();
    const QStringList headers = FunctionHeaders();
    iScript->AddFunction(headers[0], [instance](const QVariantList& iArguments) {
        MidiOutOpen(instance, DeviceArgument(iArguments));
        return QVariant();
    });
    iScript->AddFunction(headers[1], [instance](const QVariantList& iArguments) {
        MidiOutClose(instance, DeviceArgument(iArguments));
        return QVariant();
    });
    iScript->AddFunction(headers[2], [instance](const QVariantList& iArguments) {
        // All three bytes are converted before MidiOut is entered, so one bad value means nothing
        // is sent.
        MidiOut(instance, DeviceArgument(iArguments), ByteArgument(iArguments, 1), ByteArgument(iArguments, 2),
                ByteArgument(iArguments, 3));
        return QVariant();
    });
    iScript->AddFunction(headers[3], [instance](const QVariantList& iArguments) {
        MidiOutSysEx(instance, DeviceArgument(iArguments), Argument(iArguments, 1).toByteArray());
        return QVariant();
    });
    iScript->AddFunction(headers[4], [instance](const QVariantList&) {
        MidiOutListDevices(instance);
        return QVariant();
    });
    iScript->AddFunction(headers[5], [instance](const QVariantList&) {
        return QVariant(midiOutGetNumDevs(instance));
    });
}

KV_DEFINE_CLASS(TWindowsMidiBindingsModule, [](TClassInfoBuilder<TWindowsMidiBindingsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("WindowsMidiBindings")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TMidiScriptPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TMidiNotificationScriptPlugin>(), 0));
})
