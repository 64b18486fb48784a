/*
 * Turns received bytes into tree updates and events, and the owner's calls into framed requests.
 * DataReceived feeds the Glow reader, whose callbacks each run a Handle method through Guarded.
 * That method finds or adds the element under its parent, fires the events and, for a new node or
 * matrix, may ask for its directory, so the tree is discovered level by level. Everything sent
 * leaves through Send. DataReceived and NoDataReceived share one time stamp and two sent flags,
 * from which silence is judged.
 */
#include "emberplus/EmberPlusConsumer.h"

#include "emberplus/EmberBer.h"
#include "emberplus/EmberFraming.h"
#include "emberplus/GlowOutput.h"

TEmberPlusConsumer::TEmberPlusConsumer()
{
    fGlowReader.OnNode = [this](const TGlowNodeRecord& iNode, GlowFieldFlags iFields, const TGlowPath& iPath) {
        Guarded("OnGlowNode", [&] { HandleNode(iNode, iFields, iPath); });
    };
    fGlowReader.OnParameter = [this](const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                     const TGlowPath& iPath) {
        Guarded("OnGlowParameter", [&] { HandleParameter(iParameter, iFields, iPath); });
    };
    fGlowReader.OnMatrix = [this](const TGlowMatrixRecord& iMatrix, const TGlowPath& iPath) {
        Guarded("OnGlowMatrix", [&] { HandleMatrix(iMatrix, iPath); });
    };
    fGlowReader.OnConnection = [this](const TGlowConnectionRecord& iConnection, const TGlowPath& iPath) {
        Guarded("OnGlowConnection", [&] { HandleConnection(iConnection, iPath); });
    };
    fGlowReader.OnOtherPackage = [this](const QByteArray& iMessage) {
        Guarded("OnGlowOtherPackage", [&] { HandleOtherPackage(iMessage); });
    };
    // A package that does not decode is dropped whole and reported.
    fGlowReader.OnPackageError = [this](const QString& iError) {
        // Thrown only to be caught by Guarded, so a decoding error takes the same route as a fault
        // in a Handle method.
        Guarded("OnGlowPackage", [&] { throw EEmberDecodeError(iError); });
    };
    // Silence counts from the link's creation, never from the clock's origin.
    fLastPacketReceived = Now();
}

TEmberPlusConsumer::~TEmberPlusConsumer() = default;

// Changes the body made before the fault stay in place; nothing is rolled back. Exceptions not
// derived from std::exception pass straight through.
template <class F>
void TEmberPlusConsumer::Guarded(const char* iHook, F&& iBody)
{
    try {
        iBody();
    } catch (const std::exception& e) {
        if (!OnDataReceivedException)
            throw;
        OnDataReceivedException(this, QString::fromLatin1(iHook), e);
    }
}

// Read when a new node arrives, so a change does not touch nodes already in the tree.
void TEmberPlusConsumer::SetDefaultEnumerateNode(bool iValue)
{
    std::lock_guard lock(fLock);
    fDefaultEnumerateNode = iValue;
}

void TEmberPlusConsumer::SetDefaultEnumerateMatrix(bool iValue)
{
    std::lock_guard lock(fLock);
    fDefaultEnumerateMatrix = iValue;
}

void TEmberPlusConsumer::SetKeepaliveInterval(int iSeconds)
{
    std::lock_guard lock(fLock);
    // A negative interval becomes 0, which NoDataReceived takes as switched off.
    fKeepaliveInterval = qMax(0, iSeconds);
}

void TEmberPlusConsumer::SetTickClock(TEmberTickClock iClock)
{
    std::lock_guard lock(fLock);
    // Takes fLock a second time, which works because the mutex is recursive.
    TEmberPlusBase::SetTickClock(std::move(iClock));
    // A stamp from the old clock means nothing on the new one, so it is taken again.
    fLastPacketReceived = Now();
}

void TEmberPlusConsumer::StartConnection()
{
    std::lock_guard lock(fLock);
    fTree.RootNode()->Clear();
    fGlowReader.Reset();
    fLastPacketReceived = Now();
    fKeepaliveSent = false;
    fTimeoutSent = false;
}

void TEmberPlusConsumer::DataReceived(const QByteArray& iData)
{
    std::lock_guard lock(fLock);
    // Stamped before the bytes are read, so half a frame or a package that fails to decode still
    // ends the silence.
    fLastPacketReceived = Now();
    fKeepaliveSent = false;
    fTimeoutSent = false;
    fGlowReader.ReadBytes(iData);
}

void TEmberPlusConsumer::NoDataReceived()
{
    std::lock_guard lock(fLock);
    if (fKeepaliveInterval == 0)
        return;
    const quint64 now = Now();
    // The subtraction is unsigned: with a clock behind the stamp it would wrap to a huge silence
    // and report a time-out at once.
    const quint64 silence = now > fLastPacketReceived ? now - fLastPacketReceived : 0;
    // Widened before multiplying, since an int would overflow from 2147484 seconds on.
    const quint64 interval = quint64(fKeepaliveInterval) * 1000;
    // With an interval of 10 seconds the request goes out at 10000 ms of silence and the time-out
    // is reported past 15000 ms, which leaves the provider 5 seconds to answer. The time-out is
    // tested first, so one call does one or the other.
    if (!fTimeoutSent && silence > interval + 5000) {
        // Set before the event, because a handler may call StartConnection, and the flag that
        // clears must stay cleared.
        fTimeoutSent = true;
        if (OnReadTimeout)
            OnReadTimeout(this);
        return;
    }
    if (!fKeepaliveSent && silence >= interval) {
        fKeepaliveSent = true;
        Send(EmberFraming::KeepAliveRequest());
    }
}

void TEmberPlusConsumer::EnumerateRoot()
{
    EnumeratePath({});
}

void TEmberPlusConsumer::EnumeratePath(const TGlowPath& iPath)
{
    std::lock_guard lock(fLock);
    // A path not in the tree counts as no matrix, and the request is sent all the same.
    const bool isMatrix = dynamic_cast<TGlowTreeMatrix*>(fTree.TryFindElementByPath(iPath)) != nullptr;
    SendGetDirectory(iPath, isMatrix);
}

void TEmberPlusConsumer::ClearTree()
{
    std::lock_guard lock(fLock);
    fTree.RootNode()->Clear();
}

void TEmberPlusConsumer::SendParameterValue(const TGlowPath& iPath, const TGlowTreeValue& iValue)
{
    std::lock_guard lock(fLock);
    TGlowParameterRecord parameter;
    parameter.Value = iValue.ToGlowValue(fTree.Encoding());
    TGlowOutput output;
    output.BeginPackage();
    output.WriteQualifiedParameter(parameter, GlowField::cValue, iPath);
    Send(output.FinishPackage());
}

void TEmberPlusConsumer::SendParameterValueByIdentifierPath(const QString& iIdentifierPath,
                                                            const TGlowTreeValue& iValue)
{
    // Held from the lookup to the send, so no other thread can change the tree under the element
    // pointer. SendParameterValue takes the lock again.
    std::lock_guard lock(fLock);
    TGlowTreeElement* element = fTree.TryFindElementByIdentifierPath(iIdentifierPath);
    // These errors go straight to the caller, not through Guarded.
    if (!element)
        throw EGlowTreeError(QStringLiteral("Unknown identifier path: %1").arg(iIdentifierPath));
    auto* parameter = dynamic_cast<TGlowTreeParameter*>(element);
    if (!parameter)
        throw EGlowTreeError(QStringLiteral("Not a parameter: %1").arg(iIdentifierPath));
    SendParameterValue(parameter->Path(), iValue.ToType(parameter->GetEffectiveParameterType()));
}

void TEmberPlusConsumer::Send(const QByteArray& iFramed)
{
    // Without a handler the bytes are dropped silently.
    if (!iFramed.isEmpty() && OnSendBytes)
        OnSendBytes(this, iFramed);
}

void TEmberPlusConsumer::SendGetDirectory(const TGlowPath& iPath, bool iForMatrix)
{
    TGlowOutput output;
    output.BeginPackage();
    output.WriteQualifiedCommand(cGlowCommandGetDirectory, iPath, -1, iForMatrix);
    Send(output.FinishPackage());
}

// For path 1.2.3 this looks up 1.2. The result is also null when the parent is not known yet or is
// not a node. An empty path gives null too, which is what lets the Handle methods call
// iPath.back() after their test of the parent.
TGlowTreeNode* TEmberPlusConsumer::ParentOf(const TGlowPath& iPath) const
{
    if (iPath.isEmpty())
        return nullptr;
    return dynamic_cast<TGlowTreeNode*>(fTree.TryFindElementByPath(iPath.first(iPath.size() - 1)));
}

void TEmberPlusConsumer::HandleNode(const TGlowNodeRecord& iNode, GlowFieldFlags iFields, const TGlowPath& iPath)
{
    TGlowTreeNode* parent = ParentOf(iPath);
    if (!parent)
        return;
    TGlowTreeElement* existing = parent->TryFindElementByNumber(iPath.back());
    if (existing) {
        auto* node = dynamic_cast<TGlowTreeNode*>(existing);
        // The number already belongs to another kind of element, which is kept; the record is
        // ignored.
        if (!node)
            return;
        node->ReadGlowNode(iNode, iFields);
        if (OnElementReceived)
            OnElementReceived(this, node, iFields, false);
        if (OnNodeReceived)
            OnNodeReceived(this, node, iFields, false);
        return;
    }
    // A new node needs an identifier to be added under, so an update for an unknown node is
    // dropped.
    if ((iFields & GlowField::cIdentifier) == 0)
        return;
    TGlowTreeNode* node = parent->AddNodeWithNumber(iPath.back(), DecodeGlowText(iNode.Identifier, fTree.Encoding()));
    node->ReadGlowNode(iNode, iFields);
    if (OnElementReceived)
        OnElementReceived(this, node, iFields, true);
    if (OnNodeReceived)
        OnNodeReceived(this, node, iFields, true);
    // The default is only a starting value: OnEnumerateNode is called even when it is false and
    // can turn the request on or off for this node. Known nodes returned above, so a repeated
    // record does not ask again.
    bool enumerate = fDefaultEnumerateNode;
    if (OnEnumerateNode)
        OnEnumerateNode(this, node, enumerate);
    if (enumerate)
        SendGetDirectory(node->Path(), false);
}

// Follows the same steps as HandleNode, but a new parameter is never followed by a directory
// request.
void TEmberPlusConsumer::HandleParameter(const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                         const TGlowPath& iPath)
{
    TGlowTreeNode* parent = ParentOf(iPath);
    if (!parent)
        return;
    TGlowTreeElement* existing = parent->TryFindElementByNumber(iPath.back());
    if (existing) {
        auto* parameter = dynamic_cast<TGlowTreeParameter*>(existing);
        if (!parameter)
            return;
        parameter->ReadGlowParameter(iParameter, iFields);
        if (OnElementReceived)
            OnElementReceived(this, parameter, iFields, false);
        if (OnParameterReceived)
            OnParameterReceived(this, parameter, iFields, false);
        return;
    }
    if ((iFields & GlowField::cIdentifier) == 0)
        return;
    TGlowTreeParameter* parameter =
        parent->AddParameterWithNumber(iPath.back(), DecodeGlowText(iParameter.Identifier, fTree.Encoding()));
    parameter->ReadGlowParameter(iParameter, iFields);
    if (OnElementReceived)
        OnElementReceived(this, parameter, iFields, true);
    if (OnParameterReceived)
        OnParameterReceived(this, parameter, iFields, true);
}

// A matrix record comes without field flags, so OnElementReceived gets 0 for them and a new matrix
// is added without a test for an identifier.
void TEmberPlusConsumer::HandleMatrix(const TGlowMatrixRecord& iMatrix, const TGlowPath& iPath)
{
    TGlowTreeNode* parent = ParentOf(iPath);
    if (!parent)
        return;
    TGlowTreeElement* existing = parent->TryFindElementByNumber(iPath.back());
    if (existing) {
        auto* matrix = dynamic_cast<TGlowTreeMatrix*>(existing);
        if (!matrix)
            return;
        matrix->ReadGlowMatrix(iMatrix);
        if (OnElementReceived)
            OnElementReceived(this, matrix, 0, false);
        if (OnMatrixReceived)
            OnMatrixReceived(this, matrix, false);
        return;
    }
    TGlowTreeMatrix* matrix =
        parent->AddMatrixWithNumber(iPath.back(), DecodeGlowText(iMatrix.Identifier, fTree.Encoding()));
    matrix->ReadGlowMatrix(iMatrix);
    if (OnElementReceived)
        OnElementReceived(this, matrix, 0, true);
    if (OnMatrixReceived)
        OnMatrixReceived(this, matrix, true);
    bool enumerate = fDefaultEnumerateMatrix;
    if (OnEnumerateMatrix)
        OnEnumerateMatrix(this, matrix, enumerate);
    if (enumerate)
        SendGetDirectory(matrix->Path(), true);
}

void TEmberPlusConsumer::HandleConnection(const TGlowConnectionRecord& iConnection, const TGlowPath& iPath)
{
    // The path names the matrix itself, so it is looked up directly and not through ParentOf.
    auto* matrix = dynamic_cast<TGlowTreeMatrix*>(fTree.TryFindElementByPath(iPath));
    if (!matrix)
        return;
    // Read in before the event, so a handler given only the target finds the new connection in the
    // matrix.
    matrix->ReadGlowConnection(iConnection);
    if (OnMatrixConnectionChanged)
        OnMatrixConnectionChanged(this, matrix, iConnection.Target);
}

// Bytes 0, 1 and 2 are slot, message type and command, hence the size test. The answer goes back
// on the sender's slot: a request starting 05 0E 01 is answered on slot 5. Other messages get no
// answer.
void TEmberPlusConsumer::HandleOtherPackage(const QByteArray& iMessage)
{
    if (iMessage.size() > 2 && quint8(iMessage[1]) == EmberFraming::cMessageEmber &&
        quint8(iMessage[2]) == EmberFraming::cCommandKeepAliveRequest)
        Send(EmberFraming::KeepAliveResponse(quint8(iMessage[0])));
}
