#pragma once

// The dialogs of the encoder's file and device outputs:
// - TAircheckEncoderConnectionConfigForm: page "General" (output folder,
//   name format, the file format's summary with "Change...", the minutes
//   after which a new file starts) and page "Cue Sheet"; the file format is
//   edited on a private copy that Save puts back;
// - TLocalAudioEncoderConnectionConfigForm: page "General" with the playback
//   device (the encoder's own devices are not offered; an unknown stored
//   device opens as the first one).
//
// GUI thread only.

#include "modules/Encoder/Forms/BaseEncoderConnectionConfigForm.h"

#include <QStringList>

class TBassFileEncoderSettings;

class TAircheckEncoderConnectionConfigForm : public TBaseEncoderConnectionConfigForm
{
    KV_CLASS(TAircheckEncoderConnectionConfigForm, TBaseEncoderConnectionConfigForm)

public:
    TAircheckEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TAircheckEncoderConnectionConfigForm() override;

    QLineEdit* DirectoryEdit() const { return edDirectory; }
    QLabel* FormatSummary() const { return lblFormat; }
    QSpinBox* SplitDuration() const { return udSplitDuration; }
    QListWidget* CueSheetItemTypes() const { return clbItemTypes; }
    TBassFileEncoderSettings* EncoderSettings() const { return fEncoderSettings.Get(); }
    void FormatChanged();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* edDirectory = nullptr;
    QLineEdit* edFilenameFormat = nullptr;
    QLabel* lblFormat = nullptr;
    QSpinBox* udSplitDuration = nullptr;
    QCheckBox* cbCueSheet = nullptr;
    QListWidget* clbItemTypes = nullptr;
    TRef<TBassFileEncoderSettings> fEncoderSettings;
};

class TLocalAudioEncoderConnectionConfigForm : public TBaseEncoderConnectionConfigForm
{
    KV_CLASS(TLocalAudioEncoderConnectionConfigForm, TBaseEncoderConnectionConfigForm)

public:
    TLocalAudioEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TLocalAudioEncoderConnectionConfigForm() override;

    QComboBox* DeviceCombo() const { return cbDevice; }
    const QStringList& DeviceIDs() const { return fDeviceIDs; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* cbDevice = nullptr;
    QStringList fDeviceIDs;
};
