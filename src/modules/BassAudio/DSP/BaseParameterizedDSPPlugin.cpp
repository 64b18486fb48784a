/*
 * Keeps a list of parameter definitions and a parallel list of values, and turns value changes
 * into a call of ApplyParameters. The setters and DoSetConfig write fParameters and mark
 * cdDSPParameters; IncrementUpdateState looks for that bit and passes the values on.
 * InitializeParameters has to run first, since it fills both lists and the other methods rely on
 * their equal length and order.
 */
#include "modules/BassAudio/DSP/BaseParameterizedDSPPlugin.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"

KV_DEFINE_CLASS(TBaseParameterizedDSPPlugin, [](TClassInfoBuilder<TBaseParameterizedDSPPlugin>& b) {
    b.Implements<IParameterizedDSPPlugin>();
})

TBaseParameterizedDSPPlugin::TBaseParameterizedDSPPlugin(IInstanceData* iInstance)
    : TBaseBassDSPPlugin(iInstance)
{
}

TBaseParameterizedDSPPlugin::~TBaseParameterizedDSPPlugin() = default;

// Left to the concrete class's constructor because DefineParameters is pure virtual here, and a
// subclass's override cannot be reached while this base is being constructed.
void TBaseParameterizedDSPPlugin::InitializeParameters()
{
    fParameterList.clear();
    DefineParameters();
    fParameters.clear();
    for (const TDSPParameter& parameter : fParameterList)
        fParameters.append(parameter.DefaultValue);
}

void TBaseParameterizedDSPPlugin::ApplyParameters()
{
}

TDSPParameterList TBaseParameterizedDSPPlugin::GetParameterList() const
{
    return LockedRead(fParameterList);
}

void TBaseParameterizedDSPPlugin::CheckIndex(qint32 iIndex) const
{
    if (iIndex < 0 || iIndex >= fParameters.size())
        throw EArgumentOutOfRangeException(QStringLiteral("Parameter index out of range: %1").arg(iIndex));
}

QVariant TBaseParameterizedDSPPlugin::GetParameter(qint32 iIndex) const
{
    return RunInRead([&] {
        CheckIndex(iIndex);
        return fParameters[iIndex];
    });
}

void TBaseParameterizedDSPPlugin::SetParameter(qint32 iIndex, const QVariant& iValue)
{
    RunInUpdate([&] {
        CheckIndex(iIndex);
        // An equal value returns before the change is marked, so the same values are not applied
        // again.
        if (fParameters[iIndex] == iValue)
            return;
        fParameters[iIndex] = iValue;
        MarkChanged(cdDSPParameters);
    });
}

TDSPParameterValues TBaseParameterizedDSPPlugin::GetAllParameters() const
{
    return LockedRead(fParameters);
}

void TBaseParameterizedDSPPlugin::SetAllParameters(const TDSPParameterValues& iValue)
{
    RunInUpdate([&] {
        // The loop follows the plug-in's own parameters, so iValue needs a value for each of them,
        // and extra ones are ignored.
        for (qint32 index = 0; index < fParameters.size(); ++index) {
            if (index >= iValue.size())
                throw EArgumentOutOfRangeException(QStringLiteral("Parameter index out of range: %1").arg(index));
            if (fParameters[index] == iValue[index])
                continue;
            fParameters[index] = iValue[index];
            MarkChanged(cdDSPParameters);
        }
    });
}

TRef<IConfigValues> TBaseParameterizedDSPPlugin::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseBassDSPPlugin::DoGetConfig();
    for (qsizetype index = 0; index < fParameterList.size(); ++index) {
        const TDSPParameter& parameter = fParameterList[index];
        // The type picks the written form, and DoSetConfig has to pick the same one for the key to
        // be read back.
        if (parameter.ParamType == ptBool)
            config->WriteOnOff(parameter.Name, fParameters[index].toBool());
        else
            config->WriteFloat(parameter.Name, fParameters[index].toDouble());
    }
    return config;
}

void TBaseParameterizedDSPPlugin::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseBassDSPPlugin::DoSetConfig(iConfig);
    for (qsizetype index = 0; index < fParameterList.size(); ++index) {
        const TDSPParameter& parameter = fParameterList[index];
        // The current value is passed as the default for the read.
        const QVariant value = parameter.ParamType == ptBool
                                   ? QVariant(iConfig->ReadOnOff(parameter.Name, fParameters[index].toBool()))
                                   : QVariant(iConfig->ReadFloat(parameter.Name, fParameters[index].toDouble()));
        if (value != fParameters[index]) {
            fParameters[index] = value;
            MarkChanged(cdDSPParameters);
        }
    }
}

void TBaseParameterizedDSPPlugin::IncrementUpdateState()
{
    TBaseBassDSPPlugin::IncrementUpdateState();
    // However many values the update changed, the bit is tested once here.
    if ((Changes() & cdDSPParameters) != 0)
        ApplyParameters();
}
