#pragma once

// The dialogs of the encoder's connections, one class per kind, each
// chosen for its connection's interface (SupportsObjectAttribute):
// - TBaseEncoderConnectionConfigForm ("Configure Encoder Connection", any
//   connection): page "Regions" (the regions whose signal the connection
//   takes; shown only when the encoder has regions), page "Sound
//   Processing" (the connection's own DSP chain, edited live) and page
//   "Advanced" (custom caption, sample rate: empty or no number saves 0,
//   the bus's rate; the audio bus);
// - TBaseBassEncEncoderConnectionConfigForm (streaming connections): the
//   server, the stream format ("Audio Format:" lists only the formats the
//   connection allows and falls back to the first; a bit rate not in the
//   list opens as the first entry, "24") and the stream metadata;
// - TBaseShoutcastEncoderConnectionConfigForm, TShoutcastEncoderConnection-
//   ConfigForm, TIcecastEncoderConnectionConfigForm: the source login (the
//   password is masked), reconnect and listener polling, title updates;
// - TInternalServerEncoderConnectionConfigForm: the local server, without
//   the metadata page.
//
// GUI thread only.

#include "Foundation/PlaylistItemTypes.h"
#include "GUI/BaseConfigForm.h"
#include "modules/Encoder/EncoderTypes.h"

#include <QList>

#include <functional>

class IBassStreamingEncoder;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TBassDSPPluginsConfigPageForm;
class TSelectItemsForm;

class TBaseEncoderConnectionConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseEncoderConnectionConfigForm, TBaseConfigForm)

public:
    TBaseEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseEncoderConnectionConfigForm() override;

    // The sample rate the text stands for: 0 (the bus's rate) when it is empty or no number.
    static qint32 SamplerateFromText(const QString& iText);

    QTabWidget* Pages() const { return fPages; }
    QWidget* RegionsPage() const { return tsRegions; }
    QListWidget* RegionList() const { return clbRegions; }
    TBassDSPPluginsConfigPageForm* DSPPage() const { return fDSPPage; }
    QLineEdit* CustomCaptionEdit() const { return edCustomCaption; }
    QLineEdit* SamplerateEdit() const { return edSamplerate; }
    QComboBox* BusCombo() const { return cbBus; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

    IBassStreamingEncoder* Encoder() const { return fEncoder.Get(); }

private:
    TRef<IBassStreamingEncoder> fEncoder;
    QTabWidget* fPages = nullptr;
    QWidget* tsRegions = nullptr;
    QListWidget* clbRegions = nullptr;
    TBassDSPPluginsConfigPageForm* fDSPPage = nullptr;
    QLineEdit* edCustomCaption = nullptr;
    QLineEdit* edSamplerate = nullptr;
    QComboBox* cbBus = nullptr;
};

class TBaseBassEncEncoderConnectionConfigForm : public TBaseEncoderConnectionConfigForm
{
    KV_CLASS(TBaseBassEncEncoderConnectionConfigForm, TBaseEncoderConnectionConfigForm)

public:
    TBaseBassEncEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseBassEncEncoderConnectionConfigForm() override;

    // The bit rate the list entry stands for: 128 when it is no number.
    static qint32 BitrateFromText(const QString& iText);

    QWidget* ServerPage() const { return tsServer; }
    QWidget* MetadataPage() const { return tsMetadata; }
    QGroupBox* ConnectionGroup() const { return gbConnection; }
    QGroupBox* SettingsGroup() const { return gbSettings; }
    QGroupBox* MetadataGroup() const { return gbMetadata; }
    QLabel* HostLabel() const { return lblHostname; }
    QLineEdit* HostEdit() const { return edHostname; }
    QLineEdit* PortEdit() const { return edPort; }
    QComboBox* AudioFormatCombo() const { return cbAudioFormat; }
    QComboBox* BitrateCombo() const { return cbBitrate; }
    QComboBox* ModeCombo() const { return cbMode; }
    QLineEdit* MimeTypeEdit() const { return edMimeType; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void AudioFormatChanged();

    QWidget* tsServer = nullptr;
    QWidget* tsMetadata = nullptr;
    QGroupBox* gbConnection = nullptr;
    QGroupBox* gbSettings = nullptr;
    QGroupBox* gbMetadata = nullptr;
    QLabel* lblHostname = nullptr;
    QLineEdit* edHostname = nullptr;
    QLineEdit* edPort = nullptr;
    QComboBox* cbAudioFormat = nullptr;
    QComboBox* cbBitrate = nullptr;
    QComboBox* cbMode = nullptr;
    QLineEdit* edEncoderOptions = nullptr;
    QLineEdit* edMimeType = nullptr;
    QCheckBox* cbCountListeners = nullptr;
    QLineEdit* edTitle = nullptr;
    QLineEdit* edURL = nullptr;
    QLineEdit* edGenre = nullptr;
    QLineEdit* edDescription = nullptr;
    QLineEdit* edAIM = nullptr;
    QLineEdit* edIRC = nullptr;
    QLineEdit* edICQ = nullptr;
    // The formats in list order.
    QList<TBassStreamingFormat> fFormats;
    int fCustomFormatIndex = -1;
};

class TBaseShoutcastEncoderConnectionConfigForm : public TBaseBassEncEncoderConnectionConfigForm
{
    KV_CLASS(TBaseShoutcastEncoderConnectionConfigForm, TBaseBassEncEncoderConnectionConfigForm)

public:
    TBaseShoutcastEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseShoutcastEncoderConnectionConfigForm() override;

    // "Select Item Types": iShow runs the dialog (default exec()); OK takes
    // the checked types as the pending set, Cancel keeps it.
    void SelectItemTypes(const std::function<int(TSelectItemsForm&)>& iShow = {});
    TPlaylistItemTypes PendingItemTypes() const { return fIncludeItemTypes; }

    QLineEdit* PasswordEdit() const { return edPassword; }
    QLineEdit* UserEdit() const { return edUser; }
    QSpinBox* FetchListenersInterval() const { return udFetchListenersInterval; }
    QComboBox* CharsetCombo() const { return cbCharset; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

    QFormLayout* ConnectionLayout() const;

private:
    QLineEdit* edPassword = nullptr;
    QLineEdit* edUser = nullptr;
    QSpinBox* udConnectDelay = nullptr;
    QSpinBox* udReconnectDelay = nullptr;
    QCheckBox* cbNoStreaming = nullptr;
    QSpinBox* udFetchListenersInterval = nullptr;
    QCheckBox* cbFlipBitSupport = nullptr;
    QCheckBox* cbPublic = nullptr;
    QLineEdit* edLogFormat = nullptr;
    QPushButton* btnSelectItemTypes = nullptr;
    QSpinBox* udTitleUpdateDelay = nullptr;
    QComboBox* cbCharset = nullptr;
    QCheckBox* cbForwardMetadata = nullptr;
    QLineEdit* edNotPlayingLogFormat = nullptr;
    QSpinBox* udNotPlayingDelay = nullptr;
    TPlaylistItemTypes fIncludeItemTypes;
};

class TShoutcastEncoderConnectionConfigForm : public TBaseShoutcastEncoderConnectionConfigForm
{
    KV_CLASS(TShoutcastEncoderConnectionConfigForm, TBaseShoutcastEncoderConnectionConfigForm)

public:
    TShoutcastEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TShoutcastEncoderConnectionConfigForm() override;

private:
    QLineEdit* edStreamID = nullptr;
};

class TIcecastEncoderConnectionConfigForm : public TBaseShoutcastEncoderConnectionConfigForm
{
    KV_CLASS(TIcecastEncoderConnectionConfigForm, TBaseShoutcastEncoderConnectionConfigForm)

public:
    TIcecastEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TIcecastEncoderConnectionConfigForm() override;

    QLineEdit* MountEdit() const { return edMount; }

private:
    QLineEdit* edMount = nullptr;
};

class TInternalServerEncoderConnectionConfigForm : public TBaseBassEncEncoderConnectionConfigForm
{
    KV_CLASS(TInternalServerEncoderConnectionConfigForm, TBaseBassEncEncoderConnectionConfigForm)

public:
    TInternalServerEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TInternalServerEncoderConnectionConfigForm() override;
};
