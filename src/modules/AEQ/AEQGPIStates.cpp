/*
 * Decodes a datagram and compares it with the remembered state, so repeats give no change.
 */
#include "modules/AEQ/AEQGPIStates.h"

namespace {

const QByteArray cHeader = QByteArrayLiteral("AEQ_RUN:");
constexpr qsizetype cDatagramSize = 10;

} // namespace

std::optional<TAEQGPIChange> TAEQGPIStates::Handle(const QByteArray& iDatagram)
{
    if (iDatagram.size() != cDatagramSize || !iDatagram.startsWith(cHeader))
        return std::nullopt;
    // Unsigned, byte 0xC8 gives index 200; as a signed char it could be -56.
    const int gpi = static_cast<quint8>(iDatagram.at(8));
    const bool on = static_cast<quint8>(iDatagram.at(9)) == 1;
    bool& state = fStates[std::size_t(gpi)];
    if (state == on)
        return std::nullopt;
    state = on;
    return TAEQGPIChange{gpi, on};
}
