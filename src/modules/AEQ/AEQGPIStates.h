#pragma once

// TAEQGPIStates reads the virtual GPIO datagrams of AEQ consoles: exactly
// ten bytes, "AEQ_RUN:", the GPI 0 .. 255 and its state (1 on, anything
// else off); anything else is ignored. It keeps the 256 states, all off at
// first, and gives a change only when a datagram changes one.

#include <QByteArray>

#include <array>
#include <optional>

inline constexpr int cAEQGPICount = 256;

struct TAEQGPIChange
{
    int GPI = 0;
    bool On = false;

    friend bool operator==(const TAEQGPIChange&, const TAEQGPIChange&) = default;
};

// The states of the 256 GPIs, all off at first; a datagram that changes
// one gives the change.
class TAEQGPIStates
{
public:
    std::optional<TAEQGPIChange> Handle(const QByteArray& iDatagram);
    bool State(int iGPI) const { return fStates[std::size_t(iGPI & 0xFF)]; }

private:
    std::array<bool, cAEQGPICount> fStates{};
};

