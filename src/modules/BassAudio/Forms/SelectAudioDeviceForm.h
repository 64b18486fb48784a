#pragma once

// The device choosers of the routing dialogs ("Select Audio Device"): the
// devices of a list not of a blocked class, ordered by sort order and then
// by name (numbers in names compared as numbers), after the entry "Not set
// (use default)". With "Test" ticked the chosen device is tried at once:
// TSelectPlaybackDeviceForm plays a 1000 Hz tone on it,
// TSelectRecordDeviceForm shows its input level. The box's state is kept
// for the process (not in the configuration) and shared by all choosers.

#include "GUI/BaseConfigForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QStringList>

class IAudioDevice;
class IAudioDeviceList;
class IAudioSink;
class IAudioSource;
class IPlaylistItem;
class IRecordDevice;
class QVBoxLayout;
class TPeakmeter;

// Orders iDevices by GetSortOrder, then by display name with digit runs
// compared as numbers ("Card 2" before "Card 10").
void SortAudioDevices(QList<TRef<IAudioDevice>>& ioDevices);

class TBaseSelectAudioDeviceForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseSelectAudioDeviceForm, TBaseInstanceForm)

public:
    TBaseSelectAudioDeviceForm(QWidget* iOwner, const QStringList& iBlockClasses, const QString& iSelectedDeviceID,
                               IAudioDeviceList* iDevices, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSelectAudioDeviceForm() override;

    // Empty for "Not set (use default)".
    QString GetSelectedID() const;
    QListWidget* DeviceList() const { return fList; }
    QCheckBox* TestCheck() const { return fTestCheck; }
    // The message of the last test that failed; empty after a good start.
    QString TestError() const { return fErrorLabel->text(); }

    // The shared state of the "Test" boxes.
    static bool RememberedTestState();
    static void SetRememberedTestState(bool iValue);

    // Closing stops the test and remembers the box.
    void done(int iResult) override;

protected:
    // Both are called with a device of the list; StopTest also when no test runs.
    virtual void StartTest(IAudioDevice* iDevice) = 0;
    virtual void StopTest() = 0;
    // The first show starts a test when the box is ticked and a device chosen.
    void RestorePosition() override;
    // Where subclasses put their test's controls (below the list).
    QVBoxLayout* TestLayout() const { return fTestLayout; }
    void SetTestError(const QString& iText);

private:
    IAudioDevice* SelectedDevice() const;
    // Stops the running test and starts one on the chosen device, if any.
    void RestartTest();

    QList<TRef<IAudioDevice>> fDevices;
    QString fSelectedDeviceID;
    QListWidget* fList = nullptr;
    QCheckBox* fTestCheck = nullptr;
    QVBoxLayout* fTestLayout = nullptr;
    QLabel* fErrorLabel = nullptr;
};

class TSelectPlaybackDeviceForm : public TBaseSelectAudioDeviceForm
{
    KV_CLASS(TSelectPlaybackDeviceForm, TBaseSelectAudioDeviceForm)

public:
    TSelectPlaybackDeviceForm(QWidget* iOwner, const QStringList& iBlockClasses, const QString& iSelectedDeviceID,
                              IAudioDeviceList* iDevices, IInterface* iContext, IInstanceData* iInstance);
    ~TSelectPlaybackDeviceForm() override;

    // The playing tone; null while none plays.
    IAudioSource* TestSource() const { return fTestSource.Get(); }

protected:
    void StartTest(IAudioDevice* iDevice) override;
    void StopTest() override;

private:
    TRef<IPlaylistItem> fTestItem;
    TRef<IAudioSink> fTestSink;
    TRef<IAudioSource> fTestSource;
};

class TSelectRecordDeviceForm : public TBaseSelectAudioDeviceForm
{
    KV_CLASS(TSelectRecordDeviceForm, TBaseSelectAudioDeviceForm)

public:
    TSelectRecordDeviceForm(QWidget* iOwner, const QStringList& iBlockClasses, const QString& iSelectedDeviceID,
                            IAudioDeviceList* iDevices, IInterface* iContext, IInstanceData* iInstance);
    ~TSelectRecordDeviceForm() override;

    TPeakmeter* Meter() const { return fMeter; }
    // The device held for the meter; null while none is.
    IRecordDevice* TestDevice() const { return fTestDevice.Get(); }

protected:
    void StartTest(IAudioDevice* iDevice) override;
    void StopTest() override;

private:
    TPeakmeter* fMeter = nullptr;
    TRef<IRecordDevice> fTestDevice;
};
