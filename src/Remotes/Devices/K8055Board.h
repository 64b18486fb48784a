#pragma once

// The Velleman K8055 (K8055N) USB experiment board as the K8055 remote
// drives it: the calls of the board's vendor library, which selects its
// board through one current-device setting, so every caller serialises all
// calls with K8055BoardLock().
//
// The program's implementation speaks to the boards over USB HID (vendor
// 0x10CF, product 0x5500 plus the card address): an output report carries
// the whole output state (eight digital outputs, two analog outputs), an
// input report the five digital inputs.

#include <QtGlobal>

#include <mutex>

class IK8055Board
{
public:
    virtual ~IK8055Board() = default;
    // The card address when the board is there, else something else (-1).
    virtual int OpenDevice(int iAddress) = 0;
    virtual void SetCurrentDevice(int iAddress) = 0;
    virtual void SetDigitalChannel(int iChannel) = 0;
    virtual void ClearDigitalChannel(int iChannel) = 0;
    virtual void ClearAllDigital() = 0;
    virtual void OutputAnalogChannel(int iChannel, int iValue) = 0;
    // Bit 0 = input 1; raises EMessage when the board cannot be read.
    virtual int ReadAllDigital() = 0;
    virtual void CloseDevice() = 0;
};

// The process's boards, unless a test set another (not owned).
IK8055Board& K8055Board();
void SetK8055Board(IK8055Board* iBoard);
// Held around every call of IK8055Board.
std::recursive_mutex& K8055BoardLock();
