/*
 * Drives one engine effect from the plug-in's parameter values. DoAttach creates the effect for
 * the worker's rate and channel count, hands it over and sends the first row; later value changes
 * arrive at ApplyParameters through the parent's IncrementUpdateState and send a freshly built
 * row.
 */
#include "modules/BassAudio/DSP/BaseBassFXDSPPlugin.h"

#include "Foundation/LevelTools.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/DSP/DSPEffects.h"

KV_DEFINE_CLASS(TBaseBassFXDSPPlugin, [](TClassInfoBuilder<TBaseBassFXDSPPlugin>& b) {
    b.Implements<IBassFXDSPPlugin>();
})

TBaseBassFXDSPPlugin::TBaseBassFXDSPPlugin(IInstanceData* iInstance)
    : TBaseParameterizedDSPPlugin(iInstance)
{
}

TBaseBassFXDSPPlugin::~TBaseBassFXDSPPlugin() = default;

QList<quint32> TBaseBassFXDSPPlugin::BuildParameterRow() const
{
    return RunInRead([&] {
        QList<quint32> row;
        const qint32 count = qint32(fParameterList.size());
        qint32 parameter = 0;
        // There is one cell more than there are parameters, so parameter falls one behind cell
        // after the channel cell: with 3 parameters and fChannelParamPos 1 the row holds parameter
        // 0, the channel cell, parameter 1, parameter 2. fChannelParamPos must lie between 0 and
        // count.
        for (qint32 cell = 0; cell <= count; ++cell) {
            if (cell == fChannelParamPos) {
                row.append(IntegerCell(cFXAllChannels));
                continue;
            }
            QVariant value = fParameters[parameter];
            // value is a copy, so an adjustment reaches the row but not the stored parameter.
            AdjustParameterValue(parameter, value);
            switch (fParameterList[parameter].ParamType) {
            case ptDBAsLinear:
                row.append(FloatCell(DBToLinear(float(value.toDouble()))));
                break;
            case ptBool:
                row.append(IntegerCell(value.toBool() ? 1 : 0));
                break;
            default:
                row.append(FloatCell(float(value.toDouble())));
                break;
            }
            ++parameter;
        }
        return row;
    });
}

void TBaseBassFXDSPPlugin::DoAttach()
{
    TBaseParameterizedDSPPlugin::DoAttach();
    std::unique_ptr<TDSPEffect> effect = CreateDSPEffect(fFXType, WorkerRate(), WorkerChannels());
    if (!effect)
        RaiseBassError(QStringLiteral("BASS_ChannelSetFX"), aleIllegalType);
    SetEffect(std::move(effect));
    ApplyParameters();
}

void TBaseBassFXDSPPlugin::DoDetach()
{
    RemoveEffect();
    TBaseParameterizedDSPPlugin::DoDetach();
}

void TBaseBassFXDSPPlugin::ApplyParameters()
{
    TDSPEffect* const effect = Effect();
    // Without an effect the values just stay stored; DoAttach sends them at the next start.
    if (!effect)
        return;
    if (!effect->SetParameters(BuildParameterRow()))
        RaiseBassError(QStringLiteral("BASS_FXSetParameters"), aleIllegalParam);
}

void TBaseBassFXDSPPlugin::AdjustParameterValue(qint32, QVariant&) const
{
}
