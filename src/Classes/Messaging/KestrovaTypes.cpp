/*
 * Builds message records and level states. Both Create overloads start from the default
 * constructor, which stamps the tick count; a change message gets its data later, through
 * TakePendingChanges.
 */
#include "Classes/Messaging/KestrovaTypes.h"

#include "Foundation/TickCount.h"

TMessageRec::TMessageRec()
    : Created(static_cast<qint64>(TickCount64()))
{
}

TMessageRec TMessageRec::Create(TObjectID iSender, TMessageType iMessageType, TRef<IInterface> iExtData)
{
    TMessageRec message;
    message.Sender = iSender;
    message.MessageType = iMessageType;
    message.ExtData = std::move(iExtData);
    return message;
}

TMessageRec TMessageRec::Create(TObjectID iSender, TMessageType iMessageType, TVariantArray iData,
                                TRef<IInterface> iExtData)
{
    TMessageRec message = Create(iSender, iMessageType, std::move(iExtData));
    message.Data = std::move(iData);
    return message;
}

void TMessageRec::TakePendingChanges()
{
    if (!PendingChanges)
        return;
    // Empties the cell shared by the message's copies: collected bits 1 and 4 give Data[0] = 5,
    // and another copy taking afterwards gets 0.
    const quint32 bits = PendingChanges->Take();
    PendingChanges.reset();
    Data = TVariantArray{QVariant(static_cast<qint32>(bits))};
}

TLevelState TLevelState::Empty()
{
    return {};
}

TLevelState TLevelState::Silence(int iChannelCount)
{
    TLevelState state;
    // A negative count is treated as 0.
    state.ChannelLevels.resize(qMax(iChannelCount, 0));
    return state;
}
