/*
 * Implements the mixdown's script functions on top of RenderMixdown. Values cross the border as
 * QVariants: a set is a list of ordinals, the options record a list of six fields, an interface a
 * TRef<IInterface>; the helpers convert them, and bad playlists, formats or records end in an
 * EMessage. OnCreate adds the unit that declares the record type, and OnCompile then ties one
 * lambda to each header by its index.
 */
#include "modules/Mixdown/Bindings/MixdownScriptPlugins.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/Mixdown/Mixdown.h"

namespace {

// A missing trailing argument reads as an invalid QVariant, which converts to 0, false, an empty
// string or an empty list. The fallback is static because a reference to it is returned. Only the
// upper end is checked, so iIndex must not be negative.
const QVariant& Argument(const QVariantList& iArguments, int iIndex)
{
    static const QVariant cNone;
    return iIndex < iArguments.size() ? iArguments.at(iIndex) : cNone;
}

TRef<IInterface> InterfaceOf(const QVariant& iValue)
{
    // A variant that holds something else yields a null reference, not an error.
    return iValue.value<TRef<IInterface>>();
}

TRef<IPlaylist> PlaylistArgument(const QVariantList& iArguments, int iIndex)
{
    const TRef<IPlaylist> playlist = Query<IPlaylist>(InterfaceOf(Argument(iArguments, iIndex)).Get());
    if (!playlist)
        throw EMessage(QStringLiteral("No playlist given"));
    return playlist;
}

// A set crosses as the list of its members.
TSetOfByte ByteSetOf(const QVariant& iValue)
{
    TSetOfByte result;
    for (const QVariant& member : iValue.toList()) {
        const qlonglong value = member.toLongLong();
        // Members outside 0..255 are skipped and duplicates fall together: the list 3, 300, 3
        // gives the set with only 3 in it.
        if (value >= 0 && value <= 255)
            result.set(size_t(value));
    }
    return result;
}

// The members come out in ascending order, whatever order the script once gave them in.
QVariantList ListOf(const TSetOfByte& iSet)
{
    QVariantList result;
    for (size_t i = 0; i < iSet.size(); ++i)
        if (iSet.test(i))
            result << int(i);
    return result;
}

TPlaylistItemTypes ItemTypesOf(const QVariant& iValue)
{
    quint32 mask = 0;
    for (const QVariant& member : iValue.toList()) {
        const qlonglong value = member.toLongLong();
        // Shifting a 32-bit value by 32 or more is undefined, so larger ordinals are dropped
        // before the shift. The list 0, 3 gives the mask 1 | 8 = 9.
        if (value >= 0 && value < 32)
            mask |= quint32(1) << value;
    }
    return TEnumSet<TPlaylistItemTypes>::FromIntegerSet(mask);
}

QVariantList ListOf(TPlaylistItemTypes iSet)
{
    QVariantList result;
    const quint32 mask = iSet.Mask();
    // The reverse of ItemTypesOf: mask 9 has bits 0 and 3 set and gives the list 0, 3.
    for (int i = 0; i < 32; ++i)
        if ((mask >> i) & 1u)
            result << i;
    return result;
}

// The record's fields in declaration order.
QVariantList RecordOf(const TMixdownOptions& iOptions)
{
    // The interfaces are wrapped as TRef<IInterface>, the one type that InterfaceOf reads back.
    return {iOptions.SampleRate,
            QVariant::fromValue(TRef<IInterface>(iOptions.EncoderSettings.Get())),
            QVariant::fromValue(TRef<IInterface>(iOptions.DSPPlugins.Get())),
            ListOf(iOptions.IncludedRegions),
            iOptions.CreateCueSheet,
            ListOf(iOptions.CueSheetItemTypes)};
}

TMixdownOptions OptionsOf(IInstanceData* iInstance, const QVariant& iValue)
{
    const QVariantList fields = iValue.toList();
    // Guards the fixed indexes 0 to 5 below; fields beyond the sixth are ignored.
    if (fields.size() < 6)
        throw EMessage(QStringLiteral("Invalid mixdown options"));
    // Starting from the defaults gives the record's two interface fields a fallback: where one
    // does not resolve, the fresh default object stays. The other four fields are taken as they
    // come, so an empty region list means no regions, not all of them.
    TMixdownOptions options = DefaultMixdownOptions(iInstance);
    options.SampleRate = fields.at(0).toInt();
    if (const TRef<IFileEncoderSettings> settings = Query<IFileEncoderSettings>(InterfaceOf(fields.at(1)).Get()))
        options.EncoderSettings = settings;
    if (const TRef<IStreamDSPPluginList> chain = Query<IStreamDSPPluginList>(InterfaceOf(fields.at(2)).Get()))
        options.DSPPlugins = chain;
    options.IncludedRegions = ByteSetOf(fields.at(3));
    options.CreateCueSheet = fields.at(4).toBool();
    options.CueSheetItemTypes = ItemTypesOf(fields.at(5));
    return options;
}

// Reads format, bitrate and stereo mode from positions 2, 3 and 4, which both headers that use it
// share. The options are const, but the settings object they refer to is changed, so the caller
// sees the result.
void SetFormat(const TMixdownOptions& iOptions, const QVariantList& iArguments)
{
    IFileEncoderSettings* settings = iOptions.EncoderSettings.Get();
    const int format = Argument(iArguments, 2).toInt();
    const int mode = Argument(iArguments, 4).toInt();
    // Both ordinals are checked before the first setter runs, so a rejected call leaves the
    // settings as they were. With a table of three entries, 0 to 2 would pass.
    if (format < 0 || format >= TEnum<TEncoderFileFormat>::Table().Count())
        throw EMessage(QStringLiteral("Invalid file format: %1").arg(format));
    if (mode < 0 || mode >= TEnum<TEncoderStereoMode>::Table().Count())
        throw EMessage(QStringLiteral("Invalid stereo mode: %1").arg(mode));
    settings->SetAudioFormat(TEncoderFileFormat(format));
    settings->SetBitrate(Argument(iArguments, 3).toInt());
    settings->SetMode(TEncoderStereoMode(mode));
}

} // namespace

KV_DEFINE_CLASS(TMixdownScriptPlugin, [](TClassInfoBuilder<TMixdownScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MixdownScriptPlugin")));
})

TMixdownScriptPlugin::TMixdownScriptPlugin(IInstanceData* iInstance)
    : TBaseScriptPlugin(iInstance)
{
}

TMixdownScriptPlugin::~TMixdownScriptPlugin() = default;

// OnCompile picks these by index and its lambdas read arguments by position, so a new header or a
// moved parameter needs the matching change there.
QStringList TMixdownScriptPlugin::FunctionHeaders()
{
    return {
        QStringLiteral("function DefaultMixdownOptions: TMixdownOptions"),
        QStringLiteral("procedure MixdownPlaylist(iItems: IPlaylist; iOutputFilename: string; iFileFormat: "
                       "TEncoderFileFormat; iBitrate: integer; iStereoMode: TEncoderStereoMode)"),
        QStringLiteral("procedure MixdownPlaylistEx(iItems: IPlaylist; iOutputFilename: string; iFileFormat: "
                       "TEncoderFileFormat; iBitrate: integer; iStereoMode: TEncoderStereoMode; iSampleRate: integer; "
                       "iEncoderOptions: string; iIncludedRegions: TSetOfByte)"),
        QStringLiteral("procedure MixdownPlaylistWithOptions(iItems: IPlaylist; iOutputFilename: string; iOptions: "
                       "TMixdownOptions);"),
    };
}

void TMixdownScriptPlugin::OnCreate(IScript* iScript)
{
    // The headers name TMixdownOptions, which this unit declares.
    iScript->AddPSPlugin(QStringLiteral("MixdownInterfaces"));
}

void TMixdownScriptPlugin::OnCompile(IScript* iScript)
{
    // The lambdas capture this pointer and not the plug-in, so they do not depend on the plug-in's
    // lifetime, only on the instance's.
    IInstanceData* instance = Instance();
    const QStringList headers = FunctionHeaders();
    // Each call builds new settings and a new chain, so a script can change its record without
    // touching another one.
    iScript->AddFunction(headers[0], [instance](const QVariantList&) {
        return QVariant(RecordOf(DefaultMixdownOptions(instance)));
    });
    iScript->AddFunction(headers[1], [instance](const QVariantList& iArguments) {
        const TRef<IPlaylist> items = PlaylistArgument(iArguments, 0);
        const TMixdownOptions options = DefaultMixdownOptions(instance);
        SetFormat(options, iArguments);
        RenderMixdown(instance, items.Get(), Argument(iArguments, 1).toString(), nullptr, options);
        return QVariant();
    });
    iScript->AddFunction(headers[2], [instance](const QVariantList& iArguments) {
        const TRef<IPlaylist> items = PlaylistArgument(iArguments, 0);
        TMixdownOptions options = DefaultMixdownOptions(instance);
        // Zero or a negative rate is allowed here; RenderMixdown then takes the system's rate.
        options.SampleRate = Argument(iArguments, 5).toInt();
        // Replaces the default of all regions, so an empty list includes none.
        options.IncludedRegions = ByteSetOf(Argument(iArguments, 7));
        SetFormat(options, iArguments);
        options.EncoderSettings->SetEncoderOptions(Argument(iArguments, 6).toString());
        RenderMixdown(instance, items.Get(), Argument(iArguments, 1).toString(), nullptr, options);
        return QVariant();
    });
    iScript->AddFunction(headers[3], [instance](const QVariantList& iArguments) {
        const TRef<IPlaylist> items = PlaylistArgument(iArguments, 0);
        RenderMixdown(instance, items.Get(), Argument(iArguments, 1).toString(), nullptr,
                      OptionsOf(instance, Argument(iArguments, 2)));
        return QVariant();
    });
}
