#pragma once

// TArtNetDMXRemote: text commands drive DMX channels sent as Art-Net ArtDMX
// packets over UDP. "<RemoteID> SET u c v" sets channel c (1..512) of
// universe u to v at once; "<RemoteID> FADE u c f t ms" fades it linearly
// from f to t over ms milliseconds on the fade thread ("ArtDMX FadeThread").
// A changed universe is sent at once, and every known universe again every
// 2 s (the "FLUSH" ticker). It only sends.
//
// Nothing is sent while the remote is not running (enabled and active), and
// there is no destination until one is configured: the Art-Net broadcast
// address is a public address range, so it is never assumed.

#include "Remotes/Network/NetworkClientRemote.h"
#include "Remotes/Network/UDPSender.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#pragma pack(push, 1)
// The packet exactly as it goes on the wire.
struct TArtDMXPacket
{
    std::array<char, 8> ID{'A', 'r', 't', '-', 'N', 'e', 't', '\0'};
    // OpDmx 0x5000, low byte first.
    std::uint8_t OpcodeHigh = 0x00;
    std::uint8_t OpcodeLow = 0x50;
    std::uint8_t VersionHigh = 0;
    std::uint8_t VersionLow = 14;
    // 1..255; 0 is never sent.
    std::uint8_t Sequence = 1;
    std::uint8_t Physical = 0;
    std::uint8_t UniverseLow = 0;
    std::uint8_t UniverseHigh = 0;
    std::uint8_t LengthHigh = 2;
    std::uint8_t LengthLow = 0;
    // Channel 1 first.
    std::array<std::uint8_t, 512> DMXData{};
};
#pragma pack(pop)
static_assert(sizeof(TArtDMXPacket) == 530, "an ArtDMX packet is 530 bytes");

struct TDMXFadeInfo
{
    std::uint8_t FromValue = 0;
    std::uint8_t ToValue = 0;
    qint64 FromTS = 0;
    qint64 ToTS = 0;
};

class TArtDMXUniverse
{
public:
    explicit TArtDMXUniverse(int iIndex);

    void AddFade(int iChannel, int iFromValue, int iToValue, qint64 iPeriod, qint64 iNow);
    QByteArray PacketBytes() const;
    // After each send: 255 is followed by 1.
    void AdvanceSequence();

    const int Index;
    TArtDMXPacket Packet;
    std::map<int, TDMXFadeInfo> Fades;
};

// The value of a fade at iNow: linear, rounded half to even, clamped.
std::uint8_t FadeValueAt(const TDMXFadeInfo& iFade, qint64 iNow);

struct TArtNetCommand
{
    enum TKind
    {
        ckSet,
        ckFade
    };
    TKind Kind = ckSet;
    int Universe = 0;
    int Channel = 0;
    // SET: the value; FADE: the start value.
    int Value = 0;
    int ToValue = 0;
    int Period = 0;
};

// The text after the remote ID and its blank. Empty for a text that is no
// command; raises EConvertError for a number beyond 32 bits and
// EArgumentOutOfRangeException for a value above 255, before anything changes.
std::optional<TArtNetCommand> ParseArtNetCommand(const QString& iText);

class IArtNetDMXRemote : public virtual INetworkClientRemote
{
    KV_INTERFACE_ID("{6B0D3F84-95A2-4E17-8C3B-2F7A1E9D5C60}")

protected:
    ~IArtNetDMXRemote() override = default;
};

class TArtNetDMXRemote : public TBaseNetworkClientRemote, public virtual IArtNetDMXRemote
{
    KV_CLASS(TArtNetDMXRemote, TBaseNetworkClientRemote)

public:
    explicit TArtNetDMXRemote(IInstanceData* iInstance);

    // The channel's present value (0 for an unknown universe), under the lock.
    int GetChannelValue(int iUniverse, int iChannel) const;

protected:
    ~TArtNetDMXRemote() override;

    void AfterConstruction() override;
    void SetDefaults() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void DoTicker(const QString& iName) override;
    void DoTurnOn() override;
    void DoTurnOff() override;

private:
    TArtDMXUniverse& Universe(int iUniverse);
    void SetChannelValue(int iUniverse, int iChannel, std::uint8_t iValue);
    void StartFade(int iUniverse, int iChannel, std::uint8_t iFrom, std::uint8_t iTo, int iPeriod);
    void SendUniverse(int iUniverse);
    void FadeThreadProc();

    QString fBindIP;
    QString fRemoteID;
    TUDPSender fSender;
    std::map<int, std::unique_ptr<TArtDMXUniverse>> fUniverses;
    std::unique_ptr<TSimpleThread> fFadeThread;
    TSimpleThread* fFadeThreadBody = nullptr;
};
