/*
 * Turns each client's incoming bytes into tree lookups and framed replies. ClientDataReceived
 * finds the client under the lock and feeds its TGlowReader, whose hooks lead to HandleCommand,
 * HandleParameter or HandleOtherPackage. Replies are built in a TGlowOutput and leave through
 * Send, SendBytes and OnClientSendBytes. SetParameterValue works the other way: it changes the
 * tree first, then sends the value to the subscribed clients. The client methods take no lock
 * themselves and rely on the provider's entry points to hold it.
 */
#include "emberplus/EmberPlusProvider.h"

#include "emberplus/EmberFraming.h"
#include "emberplus/GlowOutput.h"

namespace {

// A GetDirectory without a mask (-1) or with Glow's "default" (0) asks for
// what the provider would send unasked: every field it knows.
GlowFieldFlags DirectoryFields(qint32 iDirFieldMask)
{
    // Any other negative mask also counts as no mask. A positive mask is passed on bit for bit as
    // the field flags.
    return iDirFieldMask <= 0 ? GlowField::cAll : GlowFieldFlags(iDirFieldMask);
}

} // namespace

// ---- TEmberPlusProviderClient ----

TEmberPlusProviderClient::TEmberPlusProviderClient(TEmberPlusProvider* iProvider, quint32 iHandle)
    : fProvider(iProvider)
    , fHandle(iHandle)
    , fLastPacketReceived(iProvider->Now())
{
    // The hooks capture this, which stays valid because the reader is a member and the class
    // cannot be copied.
    fGlowReader.OnCommand = [this](const TGlowCommandRecord& iCommand, const TGlowPath& iPath) {
        HandleCommand(iCommand, iPath);
    };
    fGlowReader.OnParameter = [this](const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                     const TGlowPath& iPath) { HandleParameter(iParameter, iFields, iPath); };
    fGlowReader.OnOtherPackage = [this](const QByteArray& iMessage) { HandleOtherPackage(iMessage); };
    fGlowReader.OnPackageError = [this](const QString& iError) {
        if (fProvider->OnClientError)
            fProvider->OnClientError(fProvider, fHandle, iError);
    };
}

void TEmberPlusProviderClient::DataReceived(const QByteArray& iData)
{
    // An empty read is no sign of life and must not restart the silence count.
    if (iData.isEmpty())
        return;
    // The silence state is reset before the bytes are parsed, so even a package that fails to
    // decode counts as activity.
    fLastPacketReceived = fProvider->Now();
    fKeepaliveSent = false;
    fTimeoutSent = false;
    fGlowReader.ReadBytes(iData);
}

void TEmberPlusProviderClient::NoDataReceived()
{
    const quint64 now = fProvider->Now();
    // The values are unsigned: if the clock read earlier than the last packet, a plain subtraction
    // would wrap to a huge silence and report a time-out at once.
    const quint64 silence = now > fLastPacketReceived ? now - fLastPacketReceived : 0;
    // The limit is in seconds and the silence in milliseconds; the cast keeps the product from
    // overflowing an int. With the default of 15, a silence of 15000 is not yet a time-out, 15001
    // is.
    if (!fTimeoutSent && silence > quint64(fProvider->fReadTimeout) * 1000) {
        // Set before the handler runs, so a nested call from the handler does not report the same
        // silence again.
        fTimeoutSent = true;
        if (fProvider->OnClientTimeout)
            fProvider->OnClientTimeout(fProvider, fHandle);
        return;
    }
    // Reaching the interval is enough here: with the default of 10, the request goes out at 10000.
    // DataReceived clears the flag, so the next silence gets its own request.
    if (!fKeepaliveSent && silence >= quint64(fProvider->fKeepaliveInterval) * 1000) {
        fKeepaliveSent = true;
        Send(EmberFraming::KeepAliveRequest());
    }
}

bool TEmberPlusProviderClient::IsParameterSubscribed(const TGlowTreeParameter* iParameter) const
{
    // Subscriptions are compared by the address of the tree's element, not by its path.
    return fSubscribedParameters.contains(iParameter);
}

void TEmberPlusProviderClient::SendElement(const TGlowTreeElement* iElement, GlowFieldFlags iFieldMask, bool)
{
    // Each message is a package of its own (the output always marks it last).
    TGlowOutput output;
    output.BeginPackage();
    iElement->WriteGlowOutput(output, iFieldMask);
    Send(output.FinishPackage());
}

void TEmberPlusProviderClient::HandleCommand(const TGlowCommandRecord& iCommand, const TGlowPath& iPath)
{
    // Other commands get no reply, not even an error.
    if (iCommand.Number != cGlowCommandGetDirectory)
        return;
    // A path the tree does not know is dropped silently as well.
    const TGlowTreeElement* element = fProvider->fTree.TryFindElementByPath(iPath);
    if (!element)
        return;
    const GlowFieldFlags fields = DirectoryFields(iCommand.DirFieldMask);
    const auto* node = dynamic_cast<const TGlowTreeNode*>(element);
    // A parameter has no children to list, so it answers with itself. An element that is neither
    // node nor parameter gets no answer.
    if (!node) {
        if (dynamic_cast<const TGlowTreeParameter*>(element))
            SendElement(element, fields);
        return;
    }
    const QList<TGlowTreeElement*> children = node->GetChildren();
    // A childless node below the root is sent back with an empty field mask, so the consumer still
    // gets a reply to its request.
    if (children.isEmpty()) {
        // The root has no form of its own on the wire: an empty tree
        // answers nothing.
        if (!node->IsRoot() && node->Parent())
            SendElement(node, 0);
        return;
    }
    for (qsizetype index = 0; index < children.size(); ++index) {
        const TGlowTreeElement* child = children[index];
        // Only direct children are subscribed; parameters deeper down need a GetDirectory on their
        // own node. Asking again changes nothing, since the set keeps each parameter once.
        if (const auto* parameter = dynamic_cast<const TGlowTreeParameter*>(child))
            fSubscribedParameters.insert(parameter);
        SendElement(child, fields, index + 1 == children.size());
    }
}

void TEmberPlusProviderClient::HandleParameter(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                               const TGlowPath& iPath)
{
    // Without the value flag the record's Value holds just its default, which must not be taken
    // for a write.
    if ((iFields & GlowField::cValue) == 0)
        return;
    auto* parameter = dynamic_cast<TGlowTreeParameter*>(fProvider->fTree.TryFindElementByPath(iPath));
    if (!parameter || iPath.isEmpty())
        return;
    // The value is only handed to the owner here; the tree does not change. If the owner accepts
    // it by calling SetParameterValue, the subscribed clients get it from there, the writer
    // included if it is subscribed.
    try {
        const TGlowTreeValue value = TGlowTreeValue::FromGlowValue(iParameter.Value, fProvider->fTree.Encoding());
        if (fProvider->OnParameterValueReceived)
            fProvider->OnParameterValueReceived(fProvider, parameter, value);
    } catch (const std::exception& e) {
        // One bad value must not end the client's other elements.
        if (fProvider->OnClientError)
            fProvider->OnClientError(fProvider, fHandle, QString::fromUtf8(e.what()));
    }
}

void TEmberPlusProviderClient::HandleOtherPackage(const QByteArray& iMessage)
{
    // The size test comes first because bytes 1 and 2 are read: slot, type and command. The
    // response goes back on the request's slot. A keep-alive response needs no handling, as
    // DataReceived has already restarted the silence count.
    if (iMessage.size() > 2 && quint8(iMessage[1]) == EmberFraming::cMessageEmber &&
        quint8(iMessage[2]) == EmberFraming::cCommandKeepAliveRequest)
        Send(EmberFraming::KeepAliveResponse(quint8(iMessage[0])));
}

void TEmberPlusProviderClient::Send(const QByteArray& iFramed)
{
    // FinishPackage gives empty bytes when no element was written, and those must not reach the
    // owner as a send.
    if (!iFramed.isEmpty())
        fProvider->SendBytes(fHandle, iFramed);
}

// ---- TEmberPlusProvider ----

TEmberPlusProvider::TEmberPlusProvider() = default;

TEmberPlusProvider::~TEmberPlusProvider() = default;

void TEmberPlusProvider::SetKeepaliveInterval(int iSeconds)
{
    std::lock_guard lock(fLock);
    // At least one second: with 0, every silence would already satisfy the test in NoDataReceived.
    fKeepaliveInterval = qMax(1, iSeconds);
}

void TEmberPlusProvider::SetReadTimeout(int iSeconds)
{
    std::lock_guard lock(fLock);
    // A time-out shorter than the keep-alive interval is reported before any request is sent.
    fReadTimeout = qMax(1, iSeconds);
}

void TEmberPlusProvider::AddClient(quint32 iHandle)
{
    std::lock_guard lock(fLock);
    // Adding a handle again replaces its client: partly read data and subscriptions are gone and
    // the silence starts anew.
    fClients[iHandle] = std::make_unique<TEmberPlusProviderClient>(this, iHandle);
}

void TEmberPlusProvider::RemoveClient(quint32 iHandle)
{
    std::lock_guard lock(fLock);
    // A handle that was not added is ignored here, unlike in ClientOf.
    fClients.erase(iHandle);
}

// The reference points into fClients, so the caller must hold the lock for as long as it uses it.
TEmberPlusProviderClient& TEmberPlusProvider::ClientOf(quint32 iHandle) const
{
    const auto found = fClients.find(iHandle);
    if (found == fClients.end())
        throw EGlowTreeError(QStringLiteral("Invalid client handle"));
    return *found->second;
}

void TEmberPlusProvider::ClientDataReceived(quint32 iHandle, const QByteArray& iData)
{
    std::lock_guard lock(fLock);
    ClientOf(iHandle).DataReceived(iData);
}

void TEmberPlusProvider::ClientNoDataReceived(quint32 iHandle)
{
    std::lock_guard lock(fLock);
    ClientOf(iHandle).NoDataReceived();
}

int TEmberPlusProvider::ClientCount() const
{
    // The method is const but has to lock the mutex, hence the cast. The mutex is recursive, so a
    // handler running under the lock can call this too.
    std::lock_guard lock(const_cast<std::recursive_mutex&>(fLock));
    return int(fClients.size());
}

TGlowTreeParameter* TEmberPlusProvider::DeclareParameterWithType(const QString& iIdentifierPath,
                                                                 const QString& iDescription, EGlowAccess iAccess,
                                                                 EGlowParameterType iType)
{
    std::lock_guard lock(fLock);
    TGlowTreeParameter* parameter = fTree.FindOrCreateParameter(iIdentifierPath);
    if (!iDescription.isEmpty())
        parameter->SetDescription(iDescription);
    // Access and type are overwritten on each call, also for a parameter that already existed.
    // Nothing is sent to the clients.
    parameter->SetAccess(iAccess);
    parameter->SetParameterType(iType);
    return parameter;
}

void TEmberPlusProvider::SetParameterValue(const QString& iIdentifierPath, const TGlowTreeValue& iValue,
                                           bool iAutoCreate)
{
    std::lock_guard lock(fLock);
    TGlowTreeElement* element = fTree.TryFindElementByIdentifierPath(iIdentifierPath);
    if (!element) {
        if (!iAutoCreate)
            throw EGlowTreeError(QStringLiteral("Unknown parameter: %1").arg(iIdentifierPath));
        element = fTree.FindOrCreateParameter(iIdentifierPath);
    }
    // An element that was found may be a node; a freshly created one passes this test.
    auto* parameter = dynamic_cast<TGlowTreeParameter*>(element);
    if (!parameter)
        throw EGlowTreeError(QStringLiteral("Not a parameter: %1").arg(iIdentifierPath));
    // Stored before the loop, because SendElement reads the value from the tree. There is no
    // comparison with the old value, so setting an equal one is sent again.
    parameter->SetValue(iValue);
    for (const auto& [handle, client] : fClients)
        if (client->IsParameterSubscribed(parameter))
            client->SendElement(parameter, GlowField::cValue);
}

void TEmberPlusProvider::SendBytes(quint32 iHandle, const QByteArray& iBytes)
{
    // Without a handler the bytes are dropped.
    if (OnClientSendBytes)
        OnClientSendBytes(this, iHandle, iBytes);
}
