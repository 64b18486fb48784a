/*
 * Declares the encoder's interfaces to the script compiler and binds their methods to the
 * program's objects. CompileImport1 passes one TDeclarer through the Declare functions; each opens
 * an interface and then registers Pascal headers with native routines on it. When a script calls
 * such a method, the routine queries Self for the C++ interface, converts the arguments, calls the
 * object and wraps the result as a script value. Parents are looked up by name as each interface
 * is added, so a base has to be declared before the interfaces derived from it.
 */
#include "modules/Encoder/Bindings/EncoderInterfacesBinding.h"

#include "Foundation/Exceptions.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/Encoder/AircheckEncoderConnection.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderActions.h"
#include "modules/Encoder/EncoderConnection.h"
#include "modules/Encoder/EncoderModuleIntf.h"
#include "modules/Encoder/InternalServerEncoderConnection.h"
#include "modules/Encoder/LocalAudioEncoderConnection.h"
#include "modules/Encoder/ShoutcastEncoderConnection.h"
#include "scripting/Engine/ScriptCompiler.h"

#include <QUuid>

namespace {

// The program object behind Self, as I; a nil or foreign Self raises.
template <class I>
TRef<I> SelfAs(const TPSCallArgs& iArgs)
{
    const TRef<I> object = iArgs.Self() ? Query<I>(iArgs.Self()->InterfaceObject()) : TRef<I>();
    // Every routine below goes through this check before it touches the object, so a wrong Self
    // ends as a script error and not as a call through an empty reference.
    if (!object)
        throw EScriptError(QStringLiteral("Interface not supported"));
    return object;
}

// Turns a bit mask into a script set in which bit n becomes member n: mask 5 (binary 101) gives
// the set {0, 2}. The set data is new on every call, so a script that changes the result changes
// only its own value until it passes it to a setter.
TPSValue SetValue(quint32 iMask)
{
    TPSValue v;
    v.Kind = TPSKind::Set;
    auto data = std::make_shared<TPSSetData>();
    // The shifted one is unsigned because bit 31 is tested too, which a signed 32-bit one could
    // not represent.
    for (int i = 0; i < 32; ++i)
        if (iMask & (quint32(1) << i))
            data->Add(i);
    v.C = std::move(data);
    return v;
}

// The way back from SetValue: {0, 2} gives 1 + 4 = 5. Members from 32 up have no bit and are left
// out, and a value that is not a set, or has no data, counts as the empty set and gives 0.
quint32 MaskOf(const TPSValue& iValue)
{
    quint32 mask = 0;
    if (iValue.Kind == TPSKind::Set && iValue.C)
        for (int i = 0; i < 32; ++i)
            mask |= iValue.As<TPSSetData>()->Has(i) ? quint32(1) << i : 0;
    return mask;
}

// The counterpart of SetValue for sets that don't fit a 32-bit mask: all 256 byte values are
// tested one by one, so members 0 to 255 keep their numbers in the script.
TPSValue ByteSetValue(const TSetOfByte& iSet)
{
    TPSValue v;
    v.Kind = TPSKind::Set;
    auto data = std::make_shared<TPSSetData>();
    for (int i = 0; i < 256; ++i)
        if (iSet.test(size_t(i)))
            data->Add(i);
    v.C = std::move(data);
    return v;
}

// Reads a script set into a byte set, the reverse of ByteSetValue. A value of another kind, or a
// set without data, gives an empty set and raises nothing, so a setter fed from here then receives
// "no members".
TSetOfByte ByteSetOf(const TPSValue& iValue)
{
    TSetOfByte set;
    if (iValue.Kind == TPSKind::Set && iValue.C)
        for (int i = 0; i < 256; ++i)
            if (iValue.As<TPSSetData>()->Has(i))
                set.set(size_t(i));
    return set;
}

// An ordinal argument as the enumeration E, refused when out of its range.
template <class E>
E EnumArg(const TPSValue& iValue)
{
    // The test is made on the script's integer, before the cast. The upper bound is the number of
    // members, so it suits enumerations numbered from 0 without gaps: with five members 0 to 4
    // pass, while -1 and 5 raise.
    if (iValue.I < 0 || iValue.I >= EnumTypeInfoOf(E{}).Count())
        throw EScriptError(QStringLiteral("Value out of range: %1").arg(iValue.I));
    return E(iValue.I);
}

// Collects the repeated work of declaring an interface. It is stateful: Interface selects the
// type, and Method, Placeholder and the property helpers add to the one selected last, so the
// order of calls decides where a method lands. It lives only while CompileImport1 runs; the
// routines it registers therefore capture member pointers by value and never the declarer itself.
class TDeclarer
{
public:
    TDeclarer(TScriptCompiler& iCompiler) : fCompiler(iCompiler) {}

    // The interface I under its script name; program objects can be queried for it.
    template <class I>
    TPSInterfaceType* Interface(const QString& iName, const QString& iParent)
    {
        // The parent's name is looked up in upper case, so "IEncoderConnection" is searched as
        // "IENCODERCONNECTION". A parent that isn't registered yet raises nothing here: the
        // interface then hangs below IUnknown and lacks the inherited methods, which is why bases
        // come first.
        TPSInterfaceType* parent = fCompiler.FindInterface(iParent.toUpper());
        if (!parent)
            parent = fCompiler.FindInterface(QStringLiteral("IUNKNOWN"));
        fCurrent = fCompiler.AddInterface(parent, I::InterfaceID(), iName);
        // Stored with the type so that an object can be asked at run time whether it supports I.
        // The lambda captures nothing; the interface is fixed by the template argument.
        fCurrent->Query = [](IInterface* iObject) { return TRef<IInterface>(Query<I>(iObject)); };
        return fCurrent;
    }
    // Adds one method to the current interface. The header is Pascal source text, and its
    // parameter order has to match the indexes the routine reads: the first parameter is a[0], the
    // second a[1].
    void Method(const QString& iHeader, TPSNativeRoutine iRoutine)
    {
        fCompiler.RegisterMethod(fCurrent, iHeader, std::move(iRoutine));
    }
    // Registers a numbered procedure with an empty routine where a C++ method is not offered to
    // scripts. The counter runs on across interfaces, so no two placeholders share a name: the
    // first is FilteredMethod_1, and the connection list's two are 3 and 4.
    void Placeholder()
    {
        fCompiler.RegisterMethod(fCurrent, QStringLiteral("procedure FilteredMethod_%1").arg(++fPlaceholders), {});
    }

    // Get/Set pairs of the usual kinds.
    template <class I>
    void String(const QString& iName, QString (I::*iGet)() const, void (I::*iSet)(const QString&))
    {
        // From the name "Hostname" this makes GetHostname and SetHostname. The reference SelfAs
        // returns is a temporary that lasts to the end of the full expression, so it holds the
        // object during the call through the member pointer.
        Method(QStringLiteral("Function Get%1 : string").arg(iName),
               [iGet](TPSCallArgs& a) { return TPSValue::Str((SelfAs<I>(a).Get()->*iGet)()); });
        Method(QStringLiteral("Procedure Set%1( const iValue : string)").arg(iName), [iSet](TPSCallArgs& a) {
            (SelfAs<I>(a).Get()->*iSet)(a[0].S);
            return TPSValue();
        });
    }
    template <class I>
    void Integer(const QString& iName, qint32 (I::*iGet)() const, void (I::*iSet)(qint32), bool iConst = true)
    {
        Method(QStringLiteral("Function Get%1 : integer").arg(iName),
               [iGet](TPSCallArgs& a) { return TPSValue::Int((SelfAs<I>(a).Get()->*iGet)()); });
        // iConst changes only the header text, "const iValue" or plain "iValue"; the routine is
        // the same for both.
        Method(QStringLiteral("Procedure Set%1( %2iValue : integer)").arg(iName, iConst ? QStringLiteral("const ") : QString()),
               [iSet](TPSCallArgs& a) {
                   (SelfAs<I>(a).Get()->*iSet)(qint32(a[0].I));
                   return TPSValue();
               });
    }
    template <class I>
    void Boolean(const QString& iName, bool (I::*iGet)() const, void (I::*iSet)(bool))
    {
        Method(QStringLiteral("Function Get%1 : boolean").arg(iName),
               [iGet](TPSCallArgs& a) { return TPSValue::Bool((SelfAs<I>(a).Get()->*iGet)()); });
        Method(QStringLiteral("Procedure Set%1( const iValue : boolean)").arg(iName), [iSet](TPSCallArgs& a) {
            (SelfAs<I>(a).Get()->*iSet)(a[0].B);
            return TPSValue();
        });
    }
    // Like the other pairs, but the script sees the enumeration's own type name from iType. The
    // getter returns the ordinal as it is, while the setter checks it with EnumArg, so an ordinal
    // outside the enumeration raises and the object keeps its value.
    template <class I, class E>
    void Enum(const QString& iName, const QString& iType, E (I::*iGet)() const, void (I::*iSet)(E))
    {
        Method(QStringLiteral("Function Get%1 : %2").arg(iName, iType),
               [iGet](TPSCallArgs& a) { return TPSValue::Int(qint64((SelfAs<I>(a).Get()->*iGet)())); });
        Method(QStringLiteral("Procedure Set%1( const iValue : %2)").arg(iName, iType), [iSet](TPSCallArgs& a) {
            (SelfAs<I>(a).Get()->*iSet)(EnumArg<E>(a[0]));
            return TPSValue();
        });
    }

private:
    // Held by reference and not owned; the compiler has to outlive the declarer.
    TScriptCompiler& fCompiler;
    // The interface that receives the next methods. It is null until the first call of Interface,
    // so that call must come before any Method or Placeholder.
    TPSInterfaceType* fCurrent = nullptr;
    int fPlaceholders = 0;
};

// The base of all connection interfaces below, and so the first one declared. What it registers is
// inherited by the server, aircheck and local audio connections and is not repeated there.
void DeclareConnection(TDeclarer& d)
{
    using I = IEncoderConnection;
    d.Interface<I>(QStringLiteral("IEncoderConnection"), QStringLiteral("IConfigObject"));
    d.Placeholder();  // GetBusAudioSinks
    d.Placeholder();  // SetBusAudioSinks
    d.String<I>(QStringLiteral("CustomCaption"), &I::GetCustomCaption, &I::SetCustomCaption);
    d.Method(QStringLiteral("Function GetRegions : TSetOfByte"),
             [](TPSCallArgs& a) { return ByteSetValue(SelfAs<I>(a)->GetRegions()); });
    // Regions travel as a byte set and not as a mask, since a region number may go up to 255. The
    // call replaces the whole set; to add one region a script reads the set, extends it and writes
    // it back.
    d.Method(QStringLiteral("Procedure SetRegions( iValue : TSetOfByte)"), [](TPSCallArgs& a) {
        SelfAs<I>(a)->SetRegions(ByteSetOf(a[0]));
        return TPSValue();
    });
    // The last argument leaves "const" out of the setter's header, unlike the other integer
    // properties here.
    d.Integer<I>(QStringLiteral("Samplerate"), &I::GetSamplerate, &I::SetSamplerate, false);
    d.Enum<I, TEncoderBus>(QStringLiteral("Bus"), QStringLiteral("TEncoderBus"), &I::GetBus, &I::SetBus);
    d.Method(QStringLiteral("Function GetDSPPlugins : IDSPPluginList"), [](TPSCallArgs& a) {
        // The result is converted to the general IInterface for the script value. The temporary
        // reference from GetDSPPlugins stays alive until the new one has been made from its raw
        // pointer, so the list is held throughout.
        return TPSValue::Intf(TRef<IInterface>(SelfAs<I>(a)->GetDSPPlugins().Get()));
    });
    d.Method(QStringLiteral("Function GetState : TEncoderConnectionState"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetState()); });
    d.Method(QStringLiteral("Function HasListeners : boolean"),
             [](TPSCallArgs& a) { return TPSValue::Bool(SelfAs<I>(a)->HasListeners()); });
    d.Method(QStringLiteral("Function GetListeners : integer"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetListeners()); });
    d.Method(QStringLiteral("Function GetListenersOffset : integer"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetListenersOffset()); });
    d.Method(QStringLiteral("Procedure SetListenersOffset( const iValue : integer)"), [](TPSCallArgs& a) {
        SelfAs<I>(a)->SetListenersOffset(qint32(a[0].I));
        return TPSValue();
    });
    d.Method(QStringLiteral("Procedure SetStreamTitle( iTitle : string; iImmediately : boolean)"), [](TPSCallArgs& a) {
        SelfAs<I>(a)->SetStreamTitle(a[0].S, a[1].B);
        return TPSValue();
    });
}

// Has to follow DeclareConnection, because the header of GetItem names IEncoderConnection as its
// result type.
void DeclareConnectionList(TDeclarer& d)
{
    using I = IEncoderConnectionList;
    d.Interface<I>(QStringLiteral("IEncoderConnectionList"), QStringLiteral("IConfigObjectList"));
    d.Method(QStringLiteral("Function GetItem( iIndex : integer) : IEncoderConnection"), [](TPSCallArgs& a) {
        return TPSValue::Intf(TRef<IInterface>(SelfAs<I>(a)->GetItem(int(a[0].I)).Get()));
    });
    d.Placeholder();
    d.Placeholder();
    d.Method(QStringLiteral("Procedure SetStreamTitle( iTitle : string; iImmediately : boolean)"), [](TPSCallArgs& a) {
        SelfAs<I>(a)->SetStreamTitle(a[0].S, a[1].B);
        return TPSValue();
    });
}

// Builds a chain in which each step is the parent of the next: IBassEncEncoderConnection, then
// IBaseShoutcastEncoderConnection, then the Shoutcast and Icecast interfaces side by side. Moving
// a block up would make its parent lookup miss.
void DeclareServerConnections(TDeclarer& d)
{
    {
        using I = IBassEncEncoderConnection;
        d.Interface<I>(QStringLiteral("IBassEncEncoderConnection"), QStringLiteral("IEncoderConnection"));
        d.String<I>(QStringLiteral("Hostname"), &I::GetHostname, &I::SetHostname);
        d.Integer<I>(QStringLiteral("Port"), &I::GetPort, &I::SetPort);
        d.Enum<I, TBassStreamingFormat>(QStringLiteral("AudioFormat"), QStringLiteral("TBassStreamingFormat"),
                                        &I::GetAudioFormat, &I::SetAudioFormat);
        d.Integer<I>(QStringLiteral("Bitrate"), &I::GetBitrate, &I::SetBitrate);
        d.Enum<I, TAudioMode>(QStringLiteral("Mode"), QStringLiteral("TAudioMode"), &I::GetMode, &I::SetMode);
        d.String<I>(QStringLiteral("EncoderOptions"), &I::GetEncoderOptions, &I::SetEncoderOptions);
        d.String<I>(QStringLiteral("MimeType"), &I::GetMimeType, &I::SetMimeType);
        d.String<I>(QStringLiteral("Title"), &I::GetTitle, &I::SetTitle);
        d.String<I>(QStringLiteral("URL"), &I::GetURL, &I::SetURL);
        d.String<I>(QStringLiteral("Genre"), &I::GetGenre, &I::SetGenre);
        d.String<I>(QStringLiteral("AIM"), &I::GetAIM, &I::SetAIM);
        d.String<I>(QStringLiteral("IRC"), &I::GetIRC, &I::SetIRC);
        d.String<I>(QStringLiteral("ICQ"), &I::GetICQ, &I::SetICQ);
        d.String<I>(QStringLiteral("Description"), &I::GetDescription, &I::SetDescription);
        d.Boolean<I>(QStringLiteral("CountListeners"), &I::GetCountListeners, &I::SetCountListeners);
        // Scripts can only read this set; no setter is declared. The format numbers are the bit
        // positions of the mask, the same ordinals AudioFormat uses.
        d.Method(QStringLiteral("Function GetAllowedAudioFormats : TBassStreamingFormats"),
                 [](TPSCallArgs& a) { return SetValue(SelfAs<I>(a)->GetAllowedAudioFormats().Mask()); });
    }
    {
        using I = IBaseShoutcastEncoderConnection;
        d.Interface<I>(QStringLiteral("IBaseShoutcastEncoderConnection"), QStringLiteral("IBassEncEncoderConnection"));
        d.Integer<I>(QStringLiteral("TitleUpdateDelay"), &I::GetTitleUpdateDelay, &I::SetTitleUpdateDelay);
        d.Method(QStringLiteral("Function GetIncludeItemTypes : TPlaylistItemTypes"),
                 [](TPSCallArgs& a) { return SetValue(SelfAs<I>(a)->GetIncludeItemTypes().Mask()); });
        // The script's set passes through MaskOf into the typed set, so the item types given
        // replace the earlier ones, and an empty set leaves none.
        d.Method(QStringLiteral("Procedure SetIncludeItemTypes( iValue : TPlaylistItemTypes)"), [](TPSCallArgs& a) {
            SelfAs<I>(a)->SetIncludeItemTypes(TPlaylistItemTypes::FromMask(MaskOf(a[0])));
            return TPSValue();
        });
    }
    // The two interfaces add no methods of their own. They are declared so that scripts can name
    // them and query an object for them, which tells the two kinds of server connection apart.
    d.Interface<IShoutcastEncoderConnection>(QStringLiteral("IShoutcastEncoderConnection"), QStringLiteral("IBaseShoutcastEncoderConnection"));
    d.Interface<IIcecastEncoderConnection>(QStringLiteral("IIcecastEncoderConnection"), QStringLiteral("IBaseShoutcastEncoderConnection"));
}

// Comes after the connection list, which GetConnections returns. Only a part of the C++ interface
// is offered: level meters and the DSP chains of the stages, for example, are not registered.
void DeclareEncoder(TDeclarer& d)
{
    using I = IBassStreamingEncoder;
    d.Interface<I>(QStringLiteral("IBassStreamingEncoder"), QStringLiteral("IUpdateObject"));
    // Registered by hand and not through Integer, because that helper would also add a setter; for
    // scripts the encoder's rate is read-only, while a connection's rate can be set.
    d.Method(QStringLiteral("Function GetSamplerate : integer"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetSamplerate()); });
    d.Integer<I>(QStringLiteral("DuckLevel"), &I::GetDuckLevel, &I::SetDuckLevel);
    d.Integer<I>(QStringLiteral("DuckSpeed"), &I::GetDuckSpeed, &I::SetDuckSpeed);
    d.Integer<I>(QStringLiteral("SilenceLevel"), &I::GetSilenceLevel, &I::SetSilenceLevel);
    d.Integer<I>(QStringLiteral("HighPriorityFadeDuration"), &I::GetHighPriorityFadeDuration,
                 &I::SetHighPriorityFadeDuration);
    d.Method(QStringLiteral("Function GetInputEnabled( iInput : TEncoderInput) : boolean"), [](TPSCallArgs& a) {
        // EnumArg stops an unknown input number before it reaches the encoder, which keeps its
        // per-input data in a fixed array.
        return TPSValue::Bool(SelfAs<I>(a)->GetInputEnabled(EnumArg<TEncoderInput>(a[0])));
    });
    d.Method(QStringLiteral("Procedure SetInputEnabled( iInput : TEncoderInput; iValue : boolean)"), [](TPSCallArgs& a) {
        SelfAs<I>(a)->SetInputEnabled(EnumArg<TEncoderInput>(a[0]), a[1].B);
        return TPSValue();
    });
    d.Boolean<I>(QStringLiteral("LocalOutputEnabled"), &I::GetLocalOutputEnabled, &I::SetLocalOutputEnabled);
    d.Method(QStringLiteral("Function GetOptions : TEncoderOptions"),
             [](TPSCallArgs& a) { return SetValue(SelfAs<I>(a)->GetOptions().Mask()); });
    // Sets all options at once: those missing from the script's set are switched off. To change a
    // single one, a script starts from the result of GetOptions.
    d.Method(QStringLiteral("Procedure SetOptions( iValue : TEncoderOptions)"), [](TPSCallArgs& a) {
        SelfAs<I>(a)->SetOptions(TEncoderOptions::FromMask(MaskOf(a[0])));
        return TPSValue();
    });
    d.Method(QStringLiteral("Function GetState : TEncoderState"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetState()); });
    d.Method(QStringLiteral("Procedure Connect( iAsync : boolean)"), [](TPSCallArgs& a) {
        SelfAs<I>(a)->Connect(a[0].B);
        return TPSValue();
    });
    d.Method(QStringLiteral("Procedure Disconnect"), [](TPSCallArgs& a) {
        SelfAs<I>(a)->Disconnect();
        return TPSValue();
    });
    d.Method(QStringLiteral("Function GetConnections : IEncoderConnectionList"), [](TPSCallArgs& a) {
        return TPSValue::Intf(TRef<IInterface>(SelfAs<I>(a)->GetConnections().Get()));
    });
    d.Method(QStringLiteral("Function GetChannelCount : integer"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetChannelCount()); });
    d.Method(QStringLiteral("Function GetEffectiveRegionCount : integer"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetEffectiveRegionCount()); });
    d.Method(QStringLiteral("Function GetRegionCount : integer"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetRegionCount()); });
    // The audio sinks and sink providers are the engine's, not the scripts'.
    d.Placeholder();  // GetMixerAudioSink
    d.Placeholder();  // GetBusAudioSink
    d.Placeholder();  // GetInputMixer
    d.Placeholder();  // GetInputAudioSinkProvider
    d.Method(QStringLiteral("Function IsInputMuted( iInput : TEncoderInput) : boolean"), [](TPSCallArgs& a) {
        return TPSValue::Bool(SelfAs<I>(a)->IsInputMuted(EnumArg<TEncoderInput>(a[0])));
    });
    // The seconds are handed over as a real number, so fractions survive.
    d.Method(QStringLiteral("Function GetSilenceDuration : TTimeValue"),
             [](TPSCallArgs& a) { return TPSValue::Real(SelfAs<I>(a)->GetSilenceDuration()); });
    d.Method(QStringLiteral("Function ExecuteCommand( iCommand : string) : boolean"), [](TPSCallArgs& a) {
        return TPSValue::Bool(SelfAs<I>(a)->ExecuteCommand(a[0].S));
    });
    // GetListeners comes from a base of the C++ interface. The script type descends from
    // IUpdateObject alone, so the method has to be declared here to be reachable.
    d.Method(QStringLiteral("Function GetListeners : integer"),
             [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetListeners()); });
}

}  // namespace

// The names of the interfaces that CompileImport1 declares, in the same order. The two are kept in
// step by hand: an interface added or renamed there needs the same change here.
QStringList TPSImport_EncoderInterfaces::InterfaceNames()
{
    return {QStringLiteral("IEncoderConnection"),          QStringLiteral("IEncoderConnectionList"),
            QStringLiteral("IBassEncEncoderConnection"),   QStringLiteral("IBaseShoutcastEncoderConnection"),
            QStringLiteral("IShoutcastEncoderConnection"), QStringLiteral("IIcecastEncoderConnection"),
            QStringLiteral("IInternalServerEncoderConnection"), QStringLiteral("IAircheckEncoderConnection"),
            QStringLiteral("ILocalAudioEncoderConnection"),
            QStringLiteral("IBassStreamingEncoder"),       QStringLiteral("IEncoderModule"),
            QStringLiteral("IEncoderSwitchInputAction")};
}

// The order follows the dependencies: parents before children, and an interface before the headers
// that name it. IConfigObject, IConfigObjectList, IUpdateObject, IModule and IAction, as well as
// the enumeration and set types in the headers, are not declared here, so they must be known to
// the compiler before this runs.
void TPSImport_EncoderInterfaces::CompileImport1(TScriptCompiler& iCompiler)
{
    // One declarer serves all interfaces, which keeps the placeholder numbers running from 1 to 8
    // without a repeat.
    TDeclarer d(iCompiler);
    DeclareConnection(d);
    DeclareConnectionList(d);
    DeclareServerConnections(d);
    // Adds no methods; the server settings come from IBassEncEncoderConnection, declared just
    // before.
    d.Interface<IInternalServerEncoderConnection>(QStringLiteral("IInternalServerEncoderConnection"), QStringLiteral("IBassEncEncoderConnection"));
    {
        using I = IAircheckEncoderConnection;
        d.Interface<I>(QStringLiteral("IAircheckEncoderConnection"), QStringLiteral("IEncoderConnection"));
        d.String<I>(QStringLiteral("Directory"), &I::GetDirectory, &I::SetDirectory);
        d.String<I>(QStringLiteral("FilenameFormat"), &I::GetFilenameFormat, &I::SetFilenameFormat);
        d.Integer<I>(QStringLiteral("SplitDuration"), &I::GetSplitDuration, &I::SetSplitDuration);
        // Only a getter is declared, so a script works on the settings object it receives and
        // cannot put another in its place.
        d.Method(QStringLiteral("Function GetEncoderSettings : IFileEncoderSettings"), [](TPSCallArgs& a) {
            return TPSValue::Intf(TRef<IInterface>(SelfAs<I>(a)->GetEncoderSettings()));
        });
        d.Boolean<I>(QStringLiteral("CueSheetEnabled"), &I::GetCueSheetEnabled, &I::SetCueSheetEnabled);
        d.Method(QStringLiteral("Function GetCueSheetItemTypes : TPlaylistItemTypes"),
                 [](TPSCallArgs& a) { return SetValue(SelfAs<I>(a)->GetCueSheetItemTypes().Mask()); });
        d.Method(QStringLiteral("Procedure SetCueSheetItemTypes( iValue : TPlaylistItemTypes)"), [](TPSCallArgs& a) {
            SelfAs<I>(a)->SetCueSheetItemTypes(TPlaylistItemTypes::FromMask(MaskOf(a[0])));
            return TPSValue();
        });
    }
    {
        using I = ILocalAudioEncoderConnection;
        d.Interface<I>(QStringLiteral("ILocalAudioEncoderConnection"), QStringLiteral("IEncoderConnection"));
        d.String<I>(QStringLiteral("PlaybackDevice"), &I::GetPlaybackDevice, &I::SetPlaybackDevice);
    }
    DeclareEncoder(d);
    // Follows DeclareEncoder because the result type of GetEncoder is IBassStreamingEncoder.
    d.Interface<IEncoderModule>(QStringLiteral("IEncoderModule"), QStringLiteral("IModule"));
    d.Method(QStringLiteral("Function GetEncoder : IBassStreamingEncoder"), [](TPSCallArgs& a) {
        // The module's encoder is queried for IBassStreamingEncoder, so the script receives
        // exactly the interface the header promises. If the query finds none, the script value
        // holds an empty reference and no error is raised here.
        return TPSValue::Intf(TRef<IInterface>(Query<IBassStreamingEncoder>(SelfAs<IEncoderModule>(a)->GetEncoder().Get()).Get()));
    });
    {
        using I = IEncoderSwitchInputAction;
        d.Interface<I>(QStringLiteral("IEncoderSwitchInputAction"), QStringLiteral("IAction"));
        d.Method(QStringLiteral("Function GetInput : TEncoderInput"),
                 [](TPSCallArgs& a) { return TPSValue::Int(SelfAs<I>(a)->GetInput()); });
        d.Method(QStringLiteral("Procedure SetInput( iValue : TEncoderInput)"), [](TPSCallArgs& a) {
            // The input is checked as in the encoder's own methods, so the action never stores a
            // number outside TEncoderInput through this call.
            SelfAs<I>(a)->SetInput(EnumArg<TEncoderInput>(a[0]));
            return TPSValue();
        });
        d.Method(QStringLiteral("Function GetNewState : boolean"),
                 [](TPSCallArgs& a) { return TPSValue::Bool(SelfAs<I>(a)->GetNewState()); });
        d.Method(QStringLiteral("Procedure SetNewState( iValue : boolean)"), [](TPSCallArgs& a) {
            SelfAs<I>(a)->SetNewState(a[0].B);
            return TPSValue();
        });
    }
}
