#pragma once

// A MIDI device layer for the MIDI module's tests and those of the remotes
// on it.

#include "modules/WindowsMidi/MidiDeviceLayer.h"

#include <QStringList>

#include <memory>
#include <mutex>

// The named inputs and outputs; records what is opened and sent, and delivers
// the messages a test injects as the sequencer's thread would.
class TFakeMidiLayer final : public IMidiDeviceLayer
{
public:
    struct TState
    {
        std::mutex Lock;
        TMidiInputHandler Handler;
        QStringList Calls;
    };

    TFakeMidiLayer(std::shared_ptr<TState> iState, QStringList iInputs, QStringList iOutputs)
        : fState(std::move(iState))
        , fInputs(std::move(iInputs))
        , fOutputs(std::move(iOutputs))
    {
    }

    QStringList InputDeviceNames() const override { return fInputs; }
    QStringList OutputDeviceNames() const override { return fOutputs; }
    void SetInputHandler(TMidiInputHandler iHandler) override
    {
        const std::lock_guard lock(fState->Lock);
        fState->Handler = std::move(iHandler);
    }
    void OpenInput(int iDevice) override { Record(QStringLiteral("open in %1").arg(iDevice)); }
    void CloseInput(int iDevice) override { Record(QStringLiteral("close in %1").arg(iDevice)); }
    void OpenOutput(int iDevice) override { Record(QStringLiteral("open out %1").arg(iDevice)); }
    void CloseOutput(int iDevice) override { Record(QStringLiteral("close out %1").arg(iDevice)); }
    void SendShort(int iDevice, quint8 iStatus, quint8 iData1, quint8 iData2) override
    {
        Record(QStringLiteral("short %1 %2 %3 %4").arg(iDevice).arg(iStatus).arg(iData1).arg(iData2));
    }
    void SendSysEx(int iDevice, const QByteArray& iData) override
    {
        Record(QStringLiteral("sysex %1 %2").arg(iDevice).arg(QString::fromLatin1(iData.toHex())));
    }

private:
    void Record(const QString& iCall)
    {
        const std::lock_guard lock(fState->Lock);
        fState->Calls.append(iCall);
    }

    std::shared_ptr<TState> fState;
    QStringList fInputs;
    QStringList fOutputs;
};
