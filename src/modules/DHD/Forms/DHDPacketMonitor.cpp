/*
 * Formats console packets as text and shows the latest ones of a single observed remote. A message
 * passes the type filter in the queue's callback, is posted to MessageReceived, which drops other
 * senders, and ends in AddLine, which adds the time and redraws. The queue made in the constructor
 * is also what Observe registers with the remote, so it has to exist for as long as a remote is
 * observed.
 */
#include "modules/DHD/Forms/DHDPacketMonitor.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/BlockingCall.h"
#include "modules/DHD/DHDRemoteIntf.h"

#include <QDateTime>
#include <QScrollBar>

namespace {

// The identifiers of logic packets: TCP and firmware framing, the two of the RM3200D.
bool IsLogicPacket(quint32 iID)
{
    return iID == 0x110E0000 || iID == 0x0000010E || iID == 0x0000050E;
}

QString HexBytes(const QByteArray& iData)
{
    return QString::fromLatin1(iData.toHex(' ').toUpper());
}

QString HexID(quint32 iID)
{
    // Pads to eight lower-case digits, so 0x10E becomes "0000010e"; the data bytes are written in
    // upper case.
    return QStringLiteral("%1").arg(iID, 8, 16, QLatin1Char('0'));
}

} // namespace

QString DHDReceivedText(quint32 iID, const QByteArray& iData)
{
    QString text = QStringLiteral("receive: %1 %2").arg(HexID(iID), HexBytes(iData));
    if (IsLogicPacket(iID)) {
        // The first two bytes are the logic, high byte first, and the third is the value: 01 02 01
        // gives "SETLOGIC 258 1". The casts keep bytes from 0x80 up from counting as negative
        // where char is signed.
        const QString decoded = iData.size() < 3 ? QStringLiteral("?")
                                                 : QStringLiteral("SETLOGIC %1 %2")
                                                       .arg(quint8(iData[0]) * 256 + quint8(iData[1]))
                                                       .arg(quint8(iData[2]));
        text += QStringLiteral(" (%1)").arg(decoded);
    }
    return text;
}

QString DHDSentText(quint32 iID, const QByteArray& iData)
{
    return QStringLiteral("send: %1 %2").arg(HexID(iID), HexBytes(iData));
}

QString RM2200DReceivedText(const QByteArray& iFrame)
{
    QString decoded;
    // Only four-byte frames with a known first byte are decoded; others show their bytes alone. 47
    // 00 05 01 gives "Button 5 on", and CB 03 01 02 gives "Audio Source ID 258 assigned to fader
    // 3".
    if (iFrame.size() == 4 && quint8(iFrame[0]) == 0x47)
        decoded = QStringLiteral("Button %1 %2")
                      .arg(quint8(iFrame[2]))
                      .arg(iFrame[3] != 0 ? QStringLiteral("on") : QStringLiteral("off"));
    else if (iFrame.size() == 4 && quint8(iFrame[0]) == 0xCB)
        decoded = QStringLiteral("Audio Source ID %1 assigned to fader %2")
                      .arg(quint8(iFrame[2]) * 256 + quint8(iFrame[3]))
                      .arg(quint8(iFrame[1]));
    return decoded.isEmpty() ? QStringLiteral("receive: %1").arg(HexBytes(iFrame))
                             : QStringLiteral("receive: %1 (%2)").arg(HexBytes(iFrame), decoded);
}

QString RM2200DSentText(const QByteArray& iFrame)
{
    return QStringLiteral("send: %1").arg(HexBytes(iFrame));
}

TDHDPacketMonitor::TDHDPacketMonitor(IInstanceData* iInstance, QWidget* iParent)
    : QPlainTextEdit(iParent)
    , fInstance(iInstance)
{
    setReadOnly(true);
    fQueue = iInstance->GetMessageDispatcher()->CreateQueue(
        [this](const TMessageRec& iMessage) {
            // The message is copied into the posted call because the reference need not outlast
            // the callback. The text widget is touched only in that call.
            if (iMessage.MessageType == MSG_DHD_RECEIVE || iMessage.MessageType == MSG_DHD_SEND ||
                iMessage.MessageType == MSG_RM2200D_RECEIVE || iMessage.MessageType == MSG_RM2200D_SEND)
                PostCall(this, [this, iMessage] { MessageReceived(iMessage); });
        },
        false);
}

TDHDPacketMonitor::~TDHDPacketMonitor()
{
    // The remote must let go of the queue before the queue is deleted.
    Observe(nullptr);
    fInstance->GetMessageDispatcher()->DeleteQueue(fQueue);
}

void TDHDPacketMonitor::Observe(IRemote* iRemote)
{
    if (fObserved)
        fObserved->RemoveObserver(fQueue);
    // The reference keeps the remote alive until RemoveObserver has been called on it.
    fObserved = TRef<IRemote>(iRemote);
    if (fObserved)
        fObserved->AddObserver(fQueue);
}

void TDHDPacketMonitor::MessageReceived(const TMessageRec& iMessage)
{
    // A posted message can arrive after Observe has switched, so the sender is compared again with
    // the remote observed now.
    if (!fObserved || iMessage.Sender != fObserved->GetObjectID())
        return;
    switch (iMessage.MessageType) {
    case MSG_RM2200D_RECEIVE:
        AddLine(RM2200DReceivedText(iMessage.Data.value(0).toByteArray()));
        return;
    case MSG_RM2200D_SEND:
        AddLine(RM2200DSentText(iMessage.Data.value(0).toByteArray()));
        return;
    default:
        break;
    }
    // The RM2200D messages carry their frame in the first value; these carry the identifier first
    // and the bytes second. A missing value reads as 0 or as no bytes.
    const quint32 id = quint32(iMessage.Data.value(0).toLongLong());
    const QByteArray data = iMessage.Data.value(1).toByteArray();
    AddLine(iMessage.MessageType == MSG_DHD_RECEIVE ? DHDReceivedText(id, data) : DHDSentText(id, data));
}

void TDHDPacketMonitor::AddLine(const QString& iText)
{
    fLines.append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(": ") +
                  iText);
    // Drops the oldest line once a 51st is added.
    while (fLines.size() > cMonitorLines)
        fLines.removeFirst();
    // The whole text is rebuilt from fLines, which resets the view, so the scroll bar is moved to
    // the end afterwards.
    setPlainText(fLines.join(QLatin1Char('\n')));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
