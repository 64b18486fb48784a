// Reads any bytes as what an Ember+ consumer sends to our provider: once as
// the payload of a Glow package (so the BER walk sees any content) and once
// as a raw byte stream in blocks (each first byte gives the length of the
// block after it), both into a provider with a tree of every parameter
// type. Nothing may be raised; every package the provider answers decodes
// again, and values are only reported for parameters of the tree.

#include "emberplus/EmberFraming.h"
#include "emberplus/EmberPlusProvider.h"
#include "emberplus/GlowReader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

void Declare(TEmberPlusProvider& ioProvider)
{
    ioProvider.DeclareParameterWithType("Studio/Mic/Level", "Level", GlowAccess_ReadWrite, GlowParameterType_Integer);
    ioProvider.DeclareParameterWithType("Studio/Gain", {}, GlowAccess_Write, GlowParameterType_Real);
    ioProvider.DeclareParameterWithType("Studio/Name", {}, GlowAccess_ReadWrite, GlowParameterType_String);
    ioProvider.DeclareParameterWithType("Studio/On Air", {}, GlowAccess_Read, GlowParameterType_Boolean);
    ioProvider.DeclareParameterWithType("Studio/Reset", {}, GlowAccess_ReadWrite, GlowParameterType_Trigger);
    ioProvider.SetParameterValue("Studio/Mic/Level", TGlowTreeValue::NewInteger(3));
    ioProvider.SetParameterValue("Studio/Name", TGlowTreeValue::NewString("A"));
    TEmberPlusTreeLock tree(ioProvider);
    tree->FindOrCreateNode("Empty");
}

void Run(const QByteArray& iStream, bool iInBlocks)
{
    TEmberPlusProvider provider;
    Declare(provider);
    TGlowReader answers;
    answers.OnPackageError = [](const QString&) { Check(false); };
    provider.OnClientSendBytes = [&](TEmberPlusProvider*, quint32 iHandle, const QByteArray& iBytes) {
        Check(iHandle == 1);
        answers.ReadBytes(iBytes);
    };
    provider.OnParameterValueReceived = [](TEmberPlusProvider*, TGlowTreeParameter* iParameter, const TGlowTreeValue&) {
        Check(iParameter != nullptr && !iParameter->Path().isEmpty());
    };
    provider.AddClient(1);
    try {
        if (!iInBlocks) {
            provider.ClientDataReceived(1, iStream);
        } else {
            qsizetype at = 0;
            while (at < iStream.size()) {
                const qsizetype length = quint8(iStream[at]) % 64 + 1;
                provider.ClientDataReceived(1, iStream.mid(at + 1, length));
                at += length + 1;
            }
        }
        // The tree still answers a full read and takes a change.
        provider.SetParameterValue("Studio/Mic/Level", TGlowTreeValue::NewInteger(4));
    } catch (...) {
        Check(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QByteArray data(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    Run(EmberFraming::EmberPackets(data), false);
    Run(data, true);
    return 0;
}
