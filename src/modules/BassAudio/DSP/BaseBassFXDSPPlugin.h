#pragma once

// The plug-ins over one of the engine's effects (DSPEffects.h): the
// subclass names the effect type (fFXType) and where the channel cell
// sits in the effect's row (fChannelParamPos), and defines one parameter
// per other cell in row order. Processing starts with the effect set on
// the worker and the row applied; a change of values passes the whole row
// again to the running effect.
//
// The row: one 4-byte cell per parameter, the channel cell -1 (every
// selected channel) inserted at fChannelParamPos; ptDBAsLinear values go
// as DBToLinear of the value, ptBool as the integer 1 or 0, the others as
// floats, each after AdjustParameterValue.

#include "modules/BassAudio/DSP/BaseParameterizedDSPPlugin.h"

class TBaseBassFXDSPPlugin : public TBaseParameterizedDSPPlugin, public virtual IBassFXDSPPlugin
{
    KV_CLASS(TBaseBassFXDSPPlugin, TBaseParameterizedDSPPlugin)

public:
    explicit TBaseBassFXDSPPlugin(IInstanceData* iInstance);

    // The row the values give now.
    QList<quint32> BuildParameterRow() const;

protected:
    ~TBaseBassFXDSPPlugin() override;

    // Sets the effect (raises EBassAudio "BASS_ChannelSetFX" when it cannot
    // be made), then applies the values.
    void DoAttach() override;
    void DoDetach() override;
    // Only while the effect exists; raises EBassAudio "BASS_FXSetParameters"
    // when the effect refuses the row.
    void ApplyParameters() override;
    // May change the value of parameter iIndex before it goes into the row.
    virtual void AdjustParameterValue(qint32 iIndex, QVariant& ioValue) const;

    quint32 fFXType = 0;
    qint32 fChannelParamPos = 0;
};
