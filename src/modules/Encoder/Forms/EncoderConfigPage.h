#pragma once

// The "Encoder" page of the configuration dialog (also in the running
// instance's Control Panel). It edits the live streaming encoder:
// - tab "Connections": the encoder's connection list (add, configure,
//   remove; TEncoderConnectionsConfigPageForm);
// - tab "Options": the sample rate, the ducking level and speed, the
//   high-priority fade, the silence level, the region count (stored only:
//   the next start builds the regions) and the options;
// - tab "Sound Processing": the DSP chains of the mixers, buses and inputs.
// ApplyConfig puts the options and levels into the running encoder (a sample
// rate outside 8000..192000 Hz, or text that is no number, keeps the current
// rate); SaveConfig writes everything to category "encoder".
//
// Without an encoder (an instance without audio) the page shows a note
// instead and applies and saves nothing.
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"
#include "modules/Encoder/EncoderConfigPageTypes.h"

#include <QList>
#include <QStringList>

class IBassStreamingEncoder;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabBar;
class QTabWidget;
class TBassDSPPluginsConfigPageForm;

// How the connection list shows its connections: "Server" and, in the
// playout run mode, "Status" and "Listeners" (listeners only while connected).
class TEncoderConnectionListTreeView
{
public:
    TEncoderConnectionListTreeView() = delete;

    static QList<TListColumn> Columns(bool iPlayoutMode);
    // Empty for an object that is no connection.
    static QStringList CellTexts(IInterface* iObject, bool iPlayoutMode);
};

class TEncoderConnectionsConfigPageForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TEncoderConnectionsConfigPageForm, TConfigObjectListConfigPageForm)

public:
    TEncoderConnectionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TEncoderConnectionsConfigPageForm() override;
};

class TEncoderConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TEncoderConfigPageForm, TBaseConfigPageForm)

public:
    TEncoderConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TEncoderConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    // The rate ApplyConfig gives the encoder for the text in the sample rate
    // box: the number when it lies within 8000..192000 Hz, else iCurrent.
    static qint32 SamplerateFromText(const QString& iText, qint32 iCurrent);

    IBassStreamingEncoder* Encoder() const { return fEncoder.Get(); }
    QTabWidget* Pages() const { return pcMain; }
    TEncoderConnectionsConfigPageForm* ConnectionsPage() const { return fConnectionsPage; }
    TBassDSPPluginsConfigPageForm* DSPPage() const { return fDSPPage; }
    QLineEdit* SamplerateEdit() const { return edSamplerate; }
    QSpinBox* DuckLevel() const { return udDuckLevel; }
    QSpinBox* DuckSpeed() const { return udDuckSpeed; }
    QSpinBox* HighPriorityFadeDuration() const { return udHighPriorityFadeDuration; }
    QSpinBox* SilenceLevel() const { return udSilenceLevel; }
    QSpinBox* RegionCount() const { return udRegionCount; }
    QListWidget* Options() const { return clbOptions; }
    QTabBar* PluginKinds() const { return tcDSPPluginsKind; }
    QTabBar* PluginTabs() const { return tcDSPPlugins; }

    void tcDSPPluginsKindChange();
    void tcDSPPluginsChange();

private:
    TRef<IBassStreamingEncoder> fEncoder;
    TDSPPluginKind fSelectedKind = pkMixes;
    QTabWidget* pcMain = nullptr;
    TEncoderConnectionsConfigPageForm* fConnectionsPage = nullptr;
    TBassDSPPluginsConfigPageForm* fDSPPage = nullptr;
    QLineEdit* edSamplerate = nullptr;
    QSpinBox* udDuckLevel = nullptr;
    QSpinBox* udDuckSpeed = nullptr;
    QSpinBox* udHighPriorityFadeDuration = nullptr;
    QSpinBox* udSilenceLevel = nullptr;
    QSpinBox* udRegionCount = nullptr;
    QListWidget* clbOptions = nullptr;
    QTabBar* tcDSPPluginsKind = nullptr;
    QTabBar* tcDSPPlugins = nullptr;
};
