#pragma once

// The Advanced ICY connection's interface and its per-bitrate and per-item-type settings.

#include "Foundation/PlaylistItemTypes.h"
#include "modules/Encoder/EncoderConnection.h"
#include "modules/Encoder/YbridTypes.h"

#include <QString>

#include <array>

struct TARAICBitrateConfig
{
    bool Enabled = false;
    TLameStereoMode2 Mode = smJointStereo;
    qint32 Quality = 4;

    bool operator==(const TARAICBitrateConfig&) const = default;
};

// The fixed bitrates of the push, kbit/s, in table order.
inline constexpr std::array<qint32, 16> cARAICBitrates{8, 16, 24, 32, 40, 48, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

using TARAICBitrateConfigArray = std::array<TARAICBitrateConfig, cARAICBitrates.size()>;
// The Advanced ICY item type sent for items of each type; empty: no metadata.
using TARAICItemTypeMapping = std::array<QString, cPlaylistItemTypeCount>;

class IARAICYPEncoderConnection : public virtual IEncoderConnection
{
    KV_INTERFACE_ID("{D9A96795-1FF5-4E0E-AF76-E07B5E09E154}")
public:
    virtual TARAICBitrateConfigArray GetBitrateConfig() const = 0;
    virtual void SetBitrateConfig(const TARAICBitrateConfigArray& iValue) = 0;
    virtual TARAICItemTypeMapping GetItemTypeMapping() const = 0;
    virtual void SetItemTypeMapping(const TARAICItemTypeMapping& iValue) = 0;

protected:
    ~IARAICYPEncoderConnection() override = default;
};
