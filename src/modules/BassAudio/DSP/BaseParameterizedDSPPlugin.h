#pragma once

// A plug-in whose settings are a list of typed parameters (TDSPParameter),
// defined once by the subclass (DefineParameters, run by the constructor
// of each concrete class) and stored as one configuration key each after
// the base keys: on/off for ptBool, a float for the others. A changed
// value marks change bit cdDSPParameters; when the outermost update ends
// the values are applied once (ApplyParameters), without a restart.

#include "modules/BassAudio/DSP/BaseBassDSPPlugin.h"

// Parameter values changed.
inline constexpr quint32 cdDSPParameters = 0x1000;

class TBaseParameterizedDSPPlugin : public TBaseBassDSPPlugin, public virtual IParameterizedDSPPlugin
{
    KV_CLASS(TBaseParameterizedDSPPlugin, TBaseBassDSPPlugin)

public:
    explicit TBaseParameterizedDSPPlugin(IInstanceData* iInstance);

    TDSPParameterList GetParameterList() const override;
    QVariant GetParameter(qint32 iIndex) const override;
    void SetParameter(qint32 iIndex, const QVariant& iValue) override;
    TDSPParameterValues GetAllParameters() const override;
    void SetAllParameters(const TDSPParameterValues& iValue) override;

protected:
    ~TBaseParameterizedDSPPlugin() override;

    // Fills fParameterList; a concrete class's constructor calls
    // InitializeParameters, which runs it and takes the defaults.
    virtual void DefineParameters() = 0;
    void InitializeParameters();
    // Passes the values on; nothing here.
    virtual void ApplyParameters();

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void IncrementUpdateState() override;

    TDSPParameterList fParameterList;
    TDSPParameterValues fParameters;

private:
    void CheckIndex(qint32 iIndex) const;
};
