#pragma once

// The forms of the audio routing actions: tab "Audio Routing" with the node
// (its readable path, chosen in TSelectAudioRoutingNodeForm), the device
// (chosen in the kind's device chooser among the devices the node does not
// block, or reset to the default) and "Save new assignment to
// configuration". Choosing another node resets the device to the default.

#include "Actions/Forms/ActionConfigForms.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <memory>

class IAudioDeviceList;
class IAudioRouting;
class TBaseSelectAudioDeviceForm;

class TBaseAudioRoutingActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TBaseAudioRoutingActionConfigForm, TBaseActionConfigForm)

public:
    TBaseAudioRoutingActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseAudioRoutingActionConfigForm() override;

    QLabel* NodeLabel() const { return fNodeLabel; }
    QLabel* DeviceLabel() const { return fDeviceLabel; }
    QPushButton* SelectNodeButton() const { return fSelectNodeButton; }
    QPushButton* SelectDeviceButton() const { return fSelectDeviceButton; }
    QPushButton* ResetDeviceButton() const { return fResetDeviceButton; }
    QCheckBox* SaveToConfigCheck() const { return fSaveToConfigCheck; }
    QString NodeID() const { return fNodeID; }
    QString DeviceID() const { return fDeviceID; }

    // What the buttons do once their dialog closed with OK: another node
    // than the current one resets the device.
    void NodeSelected(const QString& iNodeID);
    void DeviceSelected(const QString& iDeviceID);
    void ResetDevice();
    // Empty when the form may be saved; otherwise the message, with the
    // control to focus in oFocus.
    QString Validate(QWidget*& oFocus) const;

    // Shows the validation message instead of closing.
    void accept() override;

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

    // Taken once, on first use; null without an audio engine.
    virtual TRef<IAudioRouting> GetRouting() const = 0;
    virtual TRef<IAudioDeviceList> GetDeviceList() const = 0;
    virtual std::unique_ptr<TBaseSelectAudioDeviceForm> CreateSelectDeviceForm(const QStringList& iBlockClasses,
                                                                               const QString& iDeviceID,
                                                                               IAudioDeviceList* iDevices) = 0;

private:
    IAudioRouting* Routing() const;
    void UpdateLabels();
    void SelectNode();
    void SelectDevice();

    mutable TRef<IAudioRouting> fRouting;
    mutable bool fRoutingTaken = false;
    QString fNodeID;
    QString fDeviceID;
    QLabel* fNodeLabel = nullptr;
    QLabel* fDeviceLabel = nullptr;
    QPushButton* fSelectNodeButton = nullptr;
    QPushButton* fSelectDeviceButton = nullptr;
    QPushButton* fResetDeviceButton = nullptr;
    QCheckBox* fSaveToConfigCheck = nullptr;
};

class TPlaybackAudioRoutingActionConfigForm : public TBaseAudioRoutingActionConfigForm
{
    KV_CLASS(TPlaybackAudioRoutingActionConfigForm, TBaseAudioRoutingActionConfigForm)

public:
    using TBaseAudioRoutingActionConfigForm::TBaseAudioRoutingActionConfigForm;

protected:
    TRef<IAudioRouting> GetRouting() const override;
    TRef<IAudioDeviceList> GetDeviceList() const override;
    std::unique_ptr<TBaseSelectAudioDeviceForm> CreateSelectDeviceForm(const QStringList& iBlockClasses,
                                                                       const QString& iDeviceID,
                                                                       IAudioDeviceList* iDevices) override;
};

class TRecordAudioRoutingActionConfigForm : public TBaseAudioRoutingActionConfigForm
{
    KV_CLASS(TRecordAudioRoutingActionConfigForm, TBaseAudioRoutingActionConfigForm)

public:
    using TBaseAudioRoutingActionConfigForm::TBaseAudioRoutingActionConfigForm;

protected:
    TRef<IAudioRouting> GetRouting() const override;
    TRef<IAudioDeviceList> GetDeviceList() const override;
    std::unique_ptr<TBaseSelectAudioDeviceForm> CreateSelectDeviceForm(const QStringList& iBlockClasses,
                                                                       const QString& iDeviceID,
                                                                       IAudioDeviceList* iDevices) override;
};
