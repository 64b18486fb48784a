#pragma once

// Writes one Glow package: the qualified elements and commands written
// between BeginPackage and FinishPackage form its root collection, and
// FinishPackage gives the framed bytes to send (S101 packets of at most
// EmberFraming::cMaxPacketPayload bytes of payload each).

#include "emberplus/GlowTypes.h"

class TGlowOutput
{
public:
    explicit TGlowOutput(quint8 iSlot = 0);

    void BeginPackage();
    // Writes the fields named in iFields.
    void WriteQualifiedNode(const TGlowNodeRecord& iNode, GlowFieldFlags iFields, const TGlowPath& iPath);
    void WriteQualifiedParameter(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                 const TGlowPath& iPath);
    // A command for the element at iPath (the root when empty), wrapped as
    // a qualified node, or a qualified matrix when iForMatrix; iDirFieldMask
    // is written unless it is -1. Raises EAssertionFailed beyond
    // cGlowMaxPathLength numbers.
    void WriteQualifiedCommand(qint32 iCommand, const TGlowPath& iPath, qint32 iDirFieldMask = -1,
                               bool iForMatrix = false);
    // Empty when nothing was written.
    QByteArray FinishPackage();

private:
    quint8 fSlot;
    QByteArray fElements;
    int fCount = 0;
};

// The Glow encodings the reader and the output share.
namespace GlowEncode {
QByteArray Value(const TGlowValue& iValue);
QByteArray MinMax(const TGlowMinMax& iValue);
} // namespace GlowEncode
