#pragma once

// TDMAXRemote ("DMAX"): a Barth D.MAX console on its serial interface. The
// console reports per fader the routed input channel, GO (fader start),
// PFL, NEXT, the OPT keys and the fader volume; the remote runs the
// commands configured per key, input channel and new state, so a command
// follows its source wherever the console routes it. Scripts set the GO
// lamps and the PFL (SetGoStatus, SetPFL).
//
// Frames are STX, a command byte, data of a length fixed by the command,
// ETX, without escaping (TDMAXFrameReader). TDMAXConsoleState keeps what
// the console reported and turns each frame into commands.

#include "Remotes/Serial/SerialRemote.h"
#include "modules/DMAX/DMAXTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <mutex>

inline constexpr int cDMAXFaderCount = 12;
inline constexpr int cDMAXOPTCount = 32;
inline constexpr int cDMAXChannelCount = 256;
// The input channels that are stored and edited.
inline constexpr int cDMAXInputMin = 1;
inline constexpr int cDMAXInputMax = 32;
// The volume that is 0 dB.
inline constexpr int cDMAXUnityVolume = 12288;

class TDMAXFrameReader
{
public:
    // Bytes without an ETX beyond this are dropped: no frame is that long.
    static constexpr qsizetype cMaxBuffered = 4096;

    // The frames iData completes, each without STX and ETX (command byte
    // first). A frame whose ETX is not where its length puts it ends at the
    // first ETX; garbage before an STX is dropped.
    QList<QByteArray> Feed(const QByteArray& iData);
    void Reset() { fBuffer.clear(); }
    qsizetype Buffered() const { return fBuffer.size(); }

private:
    QByteArray fBuffer;
};

// The commands of a D-MAX remote: per key, input channel 0 .. 255 and new
// state, and a volume template per input channel.
struct TDMAXCommands
{
    std::array<std::array<std::array<QString, 2>, cDMAXChannelCount>, 4> Commands;
    std::array<QString, cDMAXChannelCount> VolumeCommands;

    QString& Command(TDMAXKey iKey, int iChannel, bool iStatus)
    {
        return Commands[std::size_t(iKey)][std::size_t(iChannel & 0xFF)][iStatus];
    }
    const QString& Command(TDMAXKey iKey, int iChannel, bool iStatus) const
    {
        return Commands[std::size_t(iKey)][std::size_t(iChannel & 0xFF)][iStatus];
    }

    // "FaderOn1", "OPTOff3", "Volume12" ... for the channels 1 .. 32, only
    // those not empty; reading keeps a missing key's value.
    void WriteConfig(IConfigValues* ioConfig) const;
    void ReadConfig(const IConfigValues* iConfig);

    friend bool operator==(const TDMAXCommands&, const TDMAXCommands&) = default;
};

class TDMAXConsoleState
{
public:
    // The commands the frame runs, in order.
    QStringList Handle(const QByteArray& iFrame, const TDMAXCommands& iCommands);

    int ChannelOfFader(int iFader) const;
    // 0 when no fader carries the channel.
    int FaderOfChannel(int iChannel) const;
    bool GoStatus(int iFader) const { return fGoStatus[std::size_t(iFader - 1)]; }
    void SetGoStatus(int iFader, bool iValue) { fGoStatus[std::size_t(iFader - 1)] = iValue; }
    // Bit n-1 is fader n.
    quint16 GoMask() const;

    // "$VALUE" and "$DB" of a volume template filled in.
    static QString ExpandVolume(const QString& iTemplate, int iVolume);

private:
    void Masked(quint16 iMask, std::array<bool, cDMAXFaderCount>& ioStates, TDMAXKey iKey,
                const TDMAXCommands& iCommands, QStringList& ioResult) const;

    std::array<quint8, cDMAXFaderCount> fInputRouter{};
    std::array<quint16, cDMAXFaderCount> fVolume{};
    std::array<bool, cDMAXFaderCount> fGoStatus{};
    std::array<bool, cDMAXFaderCount> fPFLStatus{};
    std::array<bool, cDMAXFaderCount> fNextStatus{};
    std::array<bool, cDMAXOPTCount> fOPTStatus{};
};

class IDMAXRemote : public virtual IBaseComPortRemote
{
    KV_INTERFACE_ID("{C84E1F27-6B93-4D05-A2E8-71F0B3D95C46}")
public:
    virtual QString GetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus) const = 0;
    virtual void SetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus, const QString& iValue) = 0;
    virtual QString GetVolumeCommand(quint8 iChannel) const = 0;
    virtual void SetVolumeCommand(quint8 iChannel, const QString& iValue) = 0;
    virtual quint8 GetChannelOfFader(quint8 iFader) const = 0;
    virtual quint8 GetFaderOfChannel(quint8 iChannel) const = 0;
    // Faders outside 1 .. 12 are ignored; raises while the port is not open.
    virtual void SetGoStatus(quint8 iFader, bool iStatus) = 0;
    // Fader 0: no PFL; above 12 ignored.
    virtual void SetPFL(quint8 iFader) = 0;

protected:
    ~IDMAXRemote() override = default;
};

class TDMAXRemote final : public TBaseComPortRemote, public virtual IDMAXRemote
{
    KV_CLASS(TDMAXRemote, TBaseComPortRemote)

public:
    explicit TDMAXRemote(IInstanceData* iInstance);

    QString GetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus) const override;
    void SetCommand(TDMAXKey iKey, quint8 iChannel, bool iStatus, const QString& iValue) override;
    QString GetVolumeCommand(quint8 iChannel) const override;
    void SetVolumeCommand(quint8 iChannel, const QString& iValue) override;
    quint8 GetChannelOfFader(quint8 iFader) const override;
    quint8 GetFaderOfChannel(quint8 iChannel) const override;
    void SetGoStatus(quint8 iFader, bool iStatus) override;
    void SetPFL(quint8 iFader) override;

protected:
    ~TDMAXRemote() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoTurnOn() override;
    void DoTurnOff() override;
    void DoDataReceived(const QByteArray& iData) override;

private:
    void Send(const QByteArray& iFrame);

    TDMAXCommands fCommands;
    // The remote's queue only.
    TDMAXFrameReader fReader;
    // The console's state and the port scripts send on; kept over a restart.
    mutable std::mutex fStateLock;
    TDMAXConsoleState fState;
    IComPort* fSendPort = nullptr;
};
