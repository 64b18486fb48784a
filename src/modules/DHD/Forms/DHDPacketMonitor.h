#pragma once

// The packet monitor of the DHD and RM2200D remote dialogs and the console
// window: the last 50 lines of what the observed remote sent and received,
// each with the date and time, logic packets decoded as "SETLOGIC logic
// value", the RM2200D's button and audio source frames decoded as well.
//
// GUI objects: create and use them on the GUI thread; the remote's
// messages reach it through a queue of its own.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"

#include <QByteArray>
#include <QPlainTextEdit>
#include <QStringList>

class IInstanceData;
class IRemote;

// "receive: %.8x %s", with " (SETLOGIC %d %d)" ("?" for too few bytes)
// for the logic packets; "send: %.8x %s".
QString DHDReceivedText(quint32 iID, const QByteArray& iData);
QString DHDSentText(quint32 iID, const QByteArray& iData);
// "receive: <bytes> (Button %d on|off)", "receive: <bytes> (Audio Source
// ID %d assigned to fader %d)" or "receive: <bytes>"; "send: <bytes>".
QString RM2200DReceivedText(const QByteArray& iFrame);
QString RM2200DSentText(const QByteArray& iFrame);

class TDHDPacketMonitor : public QPlainTextEdit
{
public:
    static constexpr int cMonitorLines = 50;

    TDHDPacketMonitor(IInstanceData* iInstance, QWidget* iParent);
    ~TDHDPacketMonitor() override;

    // Stops observing the previous remote; null observes none.
    void Observe(IRemote* iRemote);
    void AddLine(const QString& iText);
    const QStringList& Lines() const { return fLines; }

private:
    void MessageReceived(const TMessageRec& iMessage);

    IInstanceData* fInstance;
    TMessageHandle fQueue = 0;
    TRef<IRemote> fObserved;
    QStringList fLines;
};
