/*
 * Mixes channels by an array of input masks, one for each output, sent as the parameter row of the
 * engine's mix effect. The base constructor fills fMatrix with a straight pass-through and the
 * fixed variants overwrite it in their own constructors, while the custom variant changes it
 * through SetMatrix or DoSetConfig. The masks reach the effect through ApplyMatrix on two paths:
 * from DoAttach when processing starts, and from IncrementUpdateState when an update has marked
 * cdDSPParameters.
 */
#include "modules/BassAudio/DSP/BaseDownmixDSPPlugin.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/DSP/BaseParameterizedDSPPlugin.h"
#include "modules/BassAudio/DSP/DSPEffects.h"

namespace {

const QString cDownmixCategory = QStringLiteral("Downmix");

// Outputs 2p - 1 and 2p of every pair p take iMask(p).
template <class F>
void SetPairs(TInternalDownmixMatrix& oMatrix, F&& iMask)
{
    // Pairs count from 1 and the array from 0: pair 1 fills indexes 0 and 1, pair 2 fills 2 and 3.
    // The channel count has to be even, or the last output would keep its old mask.
    for (int pair = 1; pair <= cDownmixChannels / 2; ++pair) {
        oMatrix[size_t(2 * pair - 2)] = iMask(pair);
        oMatrix[size_t(2 * pair - 1)] = iMask(pair);
    }
}

} // namespace

KV_DEFINE_CLASS(TBaseDownmixDSPPlugin, [](TClassInfoBuilder<TBaseDownmixDSPPlugin>&) {})

TBaseDownmixDSPPlugin::TBaseDownmixDSPPlugin(IInstanceData* iInstance)
    : TBaseBassDSPPlugin(iInstance)
{
    // Output n starts with input n alone, so output 3 has mask 4.
    for (int n = 1; n <= cDownmixChannels; ++n)
        fMatrix[size_t(n - 1)] = ChannelNumberToMask(n);
}

TBaseDownmixDSPPlugin::~TBaseDownmixDSPPlugin() = default;

TInternalDownmixMatrix TBaseDownmixDSPPlugin::GetMasks() const
{
    return LockedRead(fMatrix);
}

void TBaseDownmixDSPPlugin::DoAttach()
{
    TBaseBassDSPPlugin::DoAttach();
    std::unique_ptr<TDSPEffect> effect = CreateDSPEffect(cFXMix, WorkerRate(), WorkerChannels());
    if (!effect)
        RaiseBassError(QStringLiteral("BASS_ChannelSetFX"), aleIllegalType);
    SetEffect(std::move(effect));
    // The new effect has not seen the masks yet, and changes made while there was no effect were
    // only stored, so the row goes out at each start.
    ApplyMatrix();
}

void TBaseDownmixDSPPlugin::DoDetach()
{
    RemoveEffect();
    TBaseBassDSPPlugin::DoDetach();
}

void TBaseDownmixDSPPlugin::IncrementUpdateState()
{
    TBaseBassDSPPlugin::IncrementUpdateState();
    if ((Changes() & cdDSPParameters) != 0 && Effect())
        ApplyMatrix();
}

void TBaseDownmixDSPPlugin::ApplyMatrix()
{
    TDSPEffect* const effect = Effect();
    if (!effect)
        return;
    QList<quint32> row;
    for (const quint32 mask : fMatrix)
        row.append(mask);
    // A refusal ends here as a log line, so neither DoAttach nor the end of an update fails
    // because of it.
    try {
        if (!effect->SetParameters(row))
            RaiseBassError(QStringLiteral("BASS_FXSetParameters"), aleIllegalParam);
    } catch (const Exception& error) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("%1 (%2)").arg(error.Message(), GetDefaultCaption()));
    }
}

// ---- the fixed variants ----

KV_DEFINE_CLASS(TLeftChannelOnlyDSPPlugin, [](TClassInfoBuilder<TLeftChannelOnlyDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("LeftChannelOnly")));
    b.Attribute(ClassCategoryAttribute(cDownmixCategory));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stereo to mono (left channel only)")));
})

TLeftChannelOnlyDSPPlugin::TLeftChannelOnlyDSPPlugin(IInstanceData* iInstance)
    : TBaseDownmixDSPPlugin(iInstance)
{
    // Both outputs of a pair take its odd channel: pair 2 gives outputs 3 and 4 the mask of
    // channel 3, which is 4.
    SetPairs(fMatrix, [](int iPair) { return ChannelNumberToMask(2 * iPair - 1); });
}

TLeftChannelOnlyDSPPlugin::~TLeftChannelOnlyDSPPlugin() = default;

KV_DEFINE_CLASS(TRightChannelOnlyDSPPlugin, [](TClassInfoBuilder<TRightChannelOnlyDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("RightChannelOnly")));
    b.Attribute(ClassCategoryAttribute(cDownmixCategory));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stereo to mono (right channel only)")));
})

TRightChannelOnlyDSPPlugin::TRightChannelOnlyDSPPlugin(IInstanceData* iInstance)
    : TBaseDownmixDSPPlugin(iInstance)
{
    // Both outputs take the even channel: for pair 2 that is channel 4, mask 8.
    SetPairs(fMatrix, [](int iPair) { return ChannelNumberToMask(2 * iPair); });
}

TRightChannelOnlyDSPPlugin::~TRightChannelOnlyDSPPlugin() = default;

KV_DEFINE_CLASS(TStereoToMonoDSPPlugin, [](TClassInfoBuilder<TStereoToMonoDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("StereoToMono")));
    b.Attribute(ClassCategoryAttribute(cDownmixCategory));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stereo to mono (left + right)")));
})

TStereoToMonoDSPPlugin::TStereoToMonoDSPPlugin(IInstanceData* iInstance)
    : TBaseDownmixDSPPlugin(iInstance)
{
    // Two bits in a mask make the effect average the pair: pair 2 gives outputs 3 and 4 the mask 4
    // | 8 = 12.
    SetPairs(fMatrix,
             [](int iPair) { return ChannelNumberToMask(2 * iPair - 1) | ChannelNumberToMask(2 * iPair); });
}

TStereoToMonoDSPPlugin::~TStereoToMonoDSPPlugin() = default;

// ---- TCustomDownmixDSPPlugin ----

KV_DEFINE_CLASS(TCustomDownmixDSPPlugin, [](TClassInfoBuilder<TCustomDownmixDSPPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin, ICustomDownmixDSPPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("CustomDownmix")));
    b.Attribute(ClassCategoryAttribute(cDownmixCategory));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Custom downmix/remap")));
})

TCustomDownmixDSPPlugin::TCustomDownmixDSPPlugin(IInstanceData* iInstance)
    : TBaseDownmixDSPPlugin(iInstance)
{
}

TCustomDownmixDSPPlugin::~TCustomDownmixDSPPlugin() = default;

TDownmixMatrix TCustomDownmixDSPPlugin::GetMatrix() const
{
    return RunInRead([&] {
        TDownmixMatrix matrix{};
        for (int o = 0; o < cDownmixChannels; ++o) {
            // Rows are outputs and columns inputs, both 0-based: mask 5 at index 0 gives true in
            // columns 0 and 2 of row 0.
            for (int i = 0; i < cDownmixChannels; ++i)
                matrix[size_t(o)][size_t(i)] = (fMatrix[size_t(o)] & ChannelNumberToMask(i + 1)) != 0;
        }
        return matrix;
    });
}

void TCustomDownmixDSPPlugin::SetMatrix(const TDownmixMatrix& iValue)
{
    RunInUpdate([&] {
        for (int o = 0; o < cDownmixChannels; ++o) {
            // Built from zero so that inputs cleared in iValue drop out; a row with no input set
            // gives mask 0.
            quint32 mask = 0;
            for (int i = 0; i < cDownmixChannels; ++i) {
                if (iValue[size_t(o)][size_t(i)])
                    mask |= ChannelNumberToMask(i + 1);
            }
            fMatrix[size_t(o)] = mask;
        }
        // Marked even when the matrix is the same, so a running effect gets the row again when the
        // update ends.
        MarkChanged(cdDSPParameters);
    });
}

TRef<IConfigValues> TCustomDownmixDSPPlugin::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseDownmixDSPPlugin::DoGetConfig();
    // The highest bit used is 29, for channel 30, so a mask made of channel bits stays positive as
    // a signed integer.
    for (int n = 1; n <= cDownmixChannels; ++n)
        config->WriteInteger(QStringLiteral("Channel%1").arg(n), qint32(fMatrix[size_t(n - 1)]));
    return config;
}

void TCustomDownmixDSPPlugin::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseDownmixDSPPlugin::DoSetConfig(iConfig);
    for (int n = 1; n <= cDownmixChannels; ++n) {
        const QString key = QStringLiteral("Channel%1").arg(n);
        // The mask in force is passed as the default for the read.
        fMatrix[size_t(n - 1)] = quint32(iConfig->ReadInteger(key, qint32(fMatrix[size_t(n - 1)])));
    }
    MarkChanged(cdDSPParameters);
}
