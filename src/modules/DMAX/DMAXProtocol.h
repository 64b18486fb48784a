#pragma once

// The D-MAX console's serial interface. Frames are STX, a command byte,
// data of a length fixed by the command, ETX, without escaping
// (TDMAXFrameReader). TDMAXConsoleState keeps what the console reported
// (routing, volumes, GO, PFL, NEXT and OPT states) and turns each frame
// into the commands of the keys, input channels and states that changed.

#include "modules/DMAX/DMAXTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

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

