/*
 * Runs the keep-alive as a chain of delayed messages, each scheduling its successor, and resets
 * the line reader on every connect. AfterConstruction starts the chain once; another
 * ScheduleKeepAlive call from elsewhere would add a second chain beside it.
 */
#include "modules/WheatNet/BaseWheatNetRemote.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/KestrovaAttributes.h"
#include "SimpleTCPClient/SimpleTCPClient.h"

KV_DEFINE_CLASS(TBaseWheatNetRemote, [](TClassInfoBuilder<TBaseWheatNetRemote>&) {})

TBaseWheatNetRemote::TBaseWheatNetRemote(IInstanceData* iInstance)
    : TBaseAsyncSimpleTCPClientRemote(iInstance)
{
}

TBaseWheatNetRemote::~TBaseWheatNetRemote() = default;

void TBaseWheatNetRemote::AfterConstruction()
{
    TBaseAsyncSimpleTCPClientRemote::AfterConstruction();
    ScheduleKeepAlive();
}

void TBaseWheatNetRemote::SetKeepAlivePoster(TKeepAlivePoster iPoster)
{
    std::lock_guard lock(fPosterLock);
    fPoster = std::move(iPoster);
}

void TBaseWheatNetRemote::ScheduleKeepAlive()
{
    TKeepAlivePoster poster;
    {
        std::lock_guard lock(fPosterLock);
        poster = fPoster;
    }
    // Called outside the lock, so a poster may itself call SetKeepAlivePoster without deadlocking.
    if (poster) {
        poster(cKeepAliveInterval);
        return;
    }
    PostMessageDelayedEx(GetMessageHandle(), cKeepAliveInterval, MSG_WHEATSTONE_KEEPALIVE, {}, {});
}

void TBaseWheatNetRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseAsyncSimpleTCPClientRemote::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_WHEATSTONE_KEEPALIVE)
        return;
    if (TCPClient() && TCPClient()->State() == csConnected) {
        try {
            WriteLine(QStringLiteral("<SYS?MODEL>"));
        } catch (const Exception&) {
            // The connection went meanwhile; the client reconnects by itself.
        }
    }
    // Reached while disconnected and after a failed send too; skipping it even once would end the
    // chain for good.
    ScheduleKeepAlive();
}

void TBaseWheatNetRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseAsyncSimpleTCPClientRemote::DoAfterConnect(iSender);
    // Drops what the previous connection left unfinished, so it cannot run into the first line of
    // the new one.
    fLines.Reset();
}

QList<QByteArray> TBaseWheatNetRemote::ReadLines(TBaseSimpleTCPClient* iSender)
{
    return fLines.Read(iSender->Connection(), 1000);
}
