#pragma once

// The message record every notification travels in, the kinds of delivery
// queue, the typed payload wrapper and the small records shared across the
// subsystems.

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/ParameterInfo.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

class TInstanceObject;

// The random ID of a program object; never negative.
using TObjectID = qint64;
// The handle of a message queue on the bus: counted up from 1, never reused.
using TMessageHandle = quint64;

// Positional message arguments. Copies share the elements (implicit sharing),
// so copying a message never copies its data.
using TVariantArray = QList<QVariant>;

// How an object's messages are delivered: no queue, one of the three shared
// dispatch threads, a thread of the object's own, or the GUI thread.
KV_ENUM(TMessageQueueType, quint8, mqtNone, mqtDefault, mqtAudio, mqtLogging, mqtThread, mqtVCL)

// The state of a player. Playout control gives the states their meaning;
// the cartwall state record only needs the type.
KV_ENUM(TPlayerState, quint8, psEmpty, psLoading, psLoaded, psPlaying, psFading, psEOF, psError, psPaused,
        psStopped, psPFL, psFlashEOF, psNext, psPlayed, psSkipped, psOverflow, psRegion, psOffAir)

// The change bits one object has collected for one observer. While a change
// message carrying the cell is on its way, later changes only OR their bits
// in; the receiver takes them all when the message is delivered, and the
// next change after that sends a new message.
class TPendingChanges
{
public:
    // The bits held before: 0 means that no message carries them yet.
    quint32 Add(quint32 iChanges) { return fBits.fetch_or(iChanges, std::memory_order_acq_rel); }
    quint32 Take() { return fBits.exchange(0, std::memory_order_acq_rel); }
    bool IsPending() const { return fBits.load(std::memory_order_acquire) != 0; }

private:
    std::atomic<quint32> fBits{0};
};

// One notification. A posted message is treated as immutable by everybody,
// which is what makes sharing Data and ExtData between copies safe (the one
// exception: a change message's bits are filled in when it is delivered).
struct TMessageRec
{
    // The sending object's ID; 0 when the sender is no object.
    TObjectID Sender = 0;
    TMessageType MessageType = MSG_NONE;
    TVariantArray Data;
    // Structured payload, as a rule an IDataWrapper<T>.
    TRef<IInterface> ExtData;
    // The 64-bit millisecond tick counter when the record came into existence.
    qint64 Created;
    // A change message to one observer: its bits are still collected here
    // and become Data[0] when the message reaches its receiver.
    std::shared_ptr<TPendingChanges> PendingChanges;

    TMessageRec();

    // Takes the collected bits into Data[0] (as qint32, as every change
    // message carries them) and lets go of the cell, so a copy passed on
    // takes nothing again. Nothing for other messages.
    void TakePendingChanges();

    static TMessageRec Create(TObjectID iSender, TMessageType iMessageType, TRef<IInterface> iExtData);
    static TMessageRec Create(TObjectID iSender, TMessageType iMessageType, TVariantArray iData,
                              TRef<IInterface> iExtData);
};

// What the bus calls to hand a message to a queue.
using TMessageProc = std::function<void(const TMessageRec& iMessage)>;
// A queue's plain delivery callback.
using TMessageEvent = std::function<void(const TMessageRec& iMessage)>;
// A queue's batch-aware delivery callback: iRemaining messages are still
// queued after this one; iIsLast ends a delivery batch.
using TMessageExEvent = std::function<void(const TMessageRec& iMessage, int iRemaining, bool iIsLast)>;
// Called on the updating thread right after an object's change message went out.
using TSyncChangeEvent =
    std::function<void(TInstanceObject* iSender, TObjectID iObjectID, TMessageType iChangeMessage, quint32 iChanges)>;

// A typed record carried in a message's ExtData. Every T makes a distinct
// interface, so asking a payload for the wrong record type finds nothing.
template <class T>
class IDataWrapper : public virtual IInterface
{
public:
    // Derived from the record's type, so each instantiation has its own.
    static const QUuid& InterfaceID()
    {
        static const QUuid id = QUuid::createUuidV5(QUuid(QStringLiteral("{529E21D7-4DED-4469-A7DD-EAB570030409}")),
                                                    QString::fromLatin1(typeid(T).name()));
        return id;
    }

    virtual T GetData() const = 0;

protected:
    ~IDataWrapper() override = default;
};

template <class T>
class TDataWrapper final : public TRefCounted, public IDataWrapper<T>
{
public:
    explicit TDataWrapper(T iData) : fData(std::move(iData)) {}

    static TRef<IDataWrapper<T>> Create(T iData) { return MakeRef<TDataWrapper>(std::move(iData)); }

    T GetData() const override { return fData; }

private:
    ~TDataWrapper() override = default;

    T fData;
};

// The level of one channel, linear.
struct TChannelLevelState
{
    float Peak = 0.0f;
};

using TChannelLevelStateArray = QList<TChannelLevelState>;

// One entry per audio channel.
struct TLevelState
{
    TChannelLevelStateArray ChannelLevels;

    static TLevelState Empty();
    // iChannelCount channels at peak 0.
    static TLevelState Silence(int iChannelCount);
};

struct TCartwallPlayerStateInfo
{
    TPlayerState State = psEmpty;
    QString Artist;
    QString Title;
    bool Selected = false;
};

// A logic parameter's ID and its new value.
struct TSetLogicParameterInfo
{
    QString ID;
    TParameterValue Value;
};

// One object's accumulated change bits.
struct TObjectChanges
{
    TObjectID ObjectID = 0;
    quint32 ChangedDetails = 0;
};

using TObjectChangesArray = QList<TObjectChanges>;
