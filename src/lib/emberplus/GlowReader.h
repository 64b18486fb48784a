#pragma once

// Reads Glow packages from a received byte stream: S101 frames are
// reassembled across calls, the packets of one package joined (at most
// cMaxPackageSize bytes), and the package's elements walked with their
// number paths; each element goes to its hook in the order it stands,
// a parent before its children. Messages that carry no Glow data (keep-alive
// requests and responses among them) go to OnOtherPackage as they are.
// A package that does not decode is reported through OnPackageError and
// dropped whole; the elements before the fault have already been handed on.

#include "emberplus/EmberFraming.h"
#include "emberplus/GlowTypes.h"

#include <QString>

#include <functional>

class TGlowReader
{
public:
    // The most bytes of one package (all its packets together).
    static constexpr qsizetype cMaxPackageSize = 4 * 1024 * 1024;

    TGlowReader();

    std::function<void(const TGlowNodeRecord& iNode, GlowFieldFlags iFields, const TGlowPath& iPath)> OnNode;
    std::function<void(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields, const TGlowPath& iPath)>
        OnParameter;
    std::function<void(const TGlowMatrixRecord& iMatrix, const TGlowPath& iPath)> OnMatrix;
    // iPath is the matrix's.
    std::function<void(const TGlowConnectionRecord& iConnection, const TGlowPath& iPath)> OnConnection;
    // iPath is the element the command is for (empty for the root).
    std::function<void(const TGlowCommandRecord& iCommand, const TGlowPath& iPath)> OnCommand;
    // The unescaped message: slot, message type, command, ...
    std::function<void(const QByteArray& iMessage)> OnOtherPackage;
    std::function<void(const QString& iError)> OnPackageError;

    void ReadBytes(const quint8* iData, std::size_t iSize);
    void ReadBytes(const QByteArray& iData);
    // Forgets a half-received frame or package (after a new connection).
    void Reset();

    // Walks one Glow payload (no framing); raises EEmberDecodeError. The
    // reader uses it for each package; tests and tools may call it alone.
    void ReadPayload(const QByteArray& iPayload);

private:
    void HandleMessage(const QByteArray& iMessage);

    TS101Unframer fUnframer;
    QByteArray fPackage;
    bool fPackageOpen = false;
    bool fPackageOverflow = false;
};
