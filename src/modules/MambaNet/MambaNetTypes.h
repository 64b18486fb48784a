#pragma once

// How the MambaNet node reaches its network.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

namespace MambaNetTypes {

KV_ENUM(TCommunicationMode, quint8, cmTCP, cmUDP, cmEthernet)

} // namespace MambaNetTypes
