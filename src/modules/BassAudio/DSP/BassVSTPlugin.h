#pragma once

// The VST plug-in: one VST effect (a library the user chooses) on the audio
// of a chain, its parameter values kept in the configuration ("Param0",
// "Param1" ...). VST effects are Windows libraries, and no VST host runs on
// this system: the plug-in keeps its settings and its form, but starting it
// fails with "VST plug-ins cannot run on this system.", which the chain
// logs; the audio then passes untouched. A library is never opened.
//
// Parameter values are written with "." as the decimal separator whatever
// the locale, and read with "." or ",".

#include "modules/BassAudio/DSP/BaseBassDSPPlugin.h"

#include <QList>
#include <QString>

class IBassVSTPlugin : public virtual IDSPPlugin
{
    KV_INTERFACE_ID("{2D810B70-3239-4210-967F-62BCA6F5364B}")
public:
    virtual QString GetFilename() const = 0;
    // Marks only the status bit: a running effect is not restarted.
    virtual void SetFilename(const QString& iValue) = 0;
    // The loaded effect's handle; 0 when none is loaded.
    virtual quint32 GetHandle() const = 0;

protected:
    ~IBassVSTPlugin() override = default;
};

// A parameter value as stored: up to 15 significant digits, "." always.
QString FormatVSTParameter(float iValue);
// "." or ","; text that is no number reads as 0.
float ParseVSTParameter(const QString& iText);

class TBassVSTPlugin : public TBaseBassDSPPlugin,
                       public virtual IStreamDSPPlugin,
                       public TFileChainDSPPlugin,
                       public virtual IBassVSTPlugin
{
    KV_CLASS(TBassVSTPlugin, TBaseBassDSPPlugin)

public:
    explicit TBassVSTPlugin(IInstanceData* iInstance);

    QString GetFilename() const override;
    void SetFilename(const QString& iValue) override;
    quint32 GetHandle() const override;

    QList<float> GetParams() const;
    QString GetScreenObjectRemoteID() const;

protected:
    ~TBassVSTPlugin() override;

    // Raises EBassAudio: no VST host here.
    void DoAttach() override;
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    // The file name.
    QString GetDefaultCaption() const override;

private:
    QString fScreenObjectRemoteID;
    QString fFilename;
    QList<float> fParams;
};
