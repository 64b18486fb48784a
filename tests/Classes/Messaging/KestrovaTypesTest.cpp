/*
 * Pins down the message types and the small records that travel with messages. The enumeration
 * tests fix numbers, names and sizes, partly at compile time. The others build messages and check
 * their default state, their time stamp, the sharing of their data and the way a typed payload is
 * found again through its interface.
 */
#include "Classes/Messaging/KestrovaTypes.h"

#include "Foundation/TickCount.h"

#include <gtest/gtest.h>

TEST(KestrovaTypes, MessageTypesKeepTheirNumbersAndFullNames)
{
    // The values run from 0 to 221, so the count is 222. Adding or removing a message type changes
    // it and needs an update here.
    EXPECT_EQ(EnumTypeInfo<TMessageType>().Count(), 222);
    static_assert(sizeof(TMessageType) == 4);

    struct TRow
    {
        TMessageType Value;
        int Number;
        const char* Key;
    };
    // The samples are spread over the whole range, so a type inserted or removed in between shifts
    // the number of a later row. The keys are compared letter by letter, so their spelling is
    // fixed too.
    const TRow rows[] = {
        {MSG_NONE, 0, "MSG_NONE"},
        {MSG_EXECUTE, 3, "MSG_EXECUTE"},
        {MSG_CHANGE, 9, "MSG_CHANGE"},
        {MSG_LOGICENGINE_UPDATEPARAMETER, 38, "MSG_LOGICENGINE_UPDATEPARAMETER"},
        {MSG_REMOTE_COMMAND, 108, "MSG_REMOTE_COMMAND"},
        {MSG_ENCODERCONNETION_TITLEUPDATE, 142, "MSG_ENCODERCONNETION_TITLEUPDATE"},
        {MSG_MAMBANET_COMMAND, 207, "MSG_MAMBANET_COMMAND"},
        {MSG_PLAYBACKCONTROL_PLAY_DETACHED, 221, "MSG_PLAYBACKCONTROL_PLAY_DETACHED"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Key);
        EXPECT_EQ(static_cast<int>(row.Value), row.Number);
        EXPECT_EQ(EnumName(row.Value), QLatin1String(row.Key));
        // This looks the value up the other way, from name to position. Position and number agree
        // because the enumeration has no gaps.
        EXPECT_EQ(EnumTypeInfo<TMessageType>().OrdinalOf(QLatin1String(row.Key)), row.Number);
    }
}

TEST(KestrovaTypes, QueueTypesAreOneByteInOrder)
{
    static_assert(sizeof(TMessageQueueType) == 1);
    // The list is compared as a whole, so both the names and their order are fixed.
    EXPECT_EQ(EnumTypeInfo<TMessageQueueType>().Names,
              QStringList({"mqtNone", "mqtDefault", "mqtAudio", "mqtLogging", "mqtThread", "mqtVCL"}));
    EXPECT_EQ(EnumTypeInfo<TPlayerState>().Count(), 17);
    EXPECT_EQ(EnumName(psOffAir), QStringLiteral("psOffAir"));
}

TEST(KestrovaTypes, FreshMessageIsEmptyAndStamped)
{
    // Reading the clock before and after construction brackets the stamp without any assumed
    // tolerance. Equal ticks pass as well.
    const qint64 before = static_cast<qint64>(TickCount64());
    const TMessageRec message;
    const qint64 after = static_cast<qint64>(TickCount64());

    EXPECT_EQ(message.Sender, 0);
    EXPECT_EQ(message.MessageType, MSG_NONE);
    EXPECT_TRUE(message.Data.isEmpty());
    EXPECT_FALSE(message.ExtData);
    EXPECT_GE(message.Created, before);
    EXPECT_LE(message.Created, after);
}

// Create comes with and without a data array, and the payload is held by reference in both.
// isSharedWith is true only while two arrays use the same buffer, so it proves that neither Create
// nor copying a message duplicates the data.
TEST(KestrovaTypes, CreateSetsFieldsAndCopiesShareData)
{
    const TRef<IInterface> payload = TDataWrapper<TObjectChanges>::Create({42, 7});

    const TMessageRec withoutData = TMessageRec::Create(5, MSG_TIMER, payload);
    EXPECT_EQ(withoutData.Sender, 5);
    EXPECT_EQ(withoutData.MessageType, MSG_TIMER);
    EXPECT_TRUE(withoutData.Data.isEmpty());
    EXPECT_EQ(withoutData.ExtData, payload);

    const TVariantArray data{QVariant(3), QVariant(QStringLiteral("x"))};
    const TMessageRec withData = TMessageRec::Create(6, MSG_CHANGE, data, payload);
    EXPECT_TRUE(withData.Data.isSharedWith(data));

    const TMessageRec copy = withData;
    EXPECT_TRUE(copy.Data.isSharedWith(withData.Data));
    EXPECT_EQ(copy.ExtData, withData.ExtData);
    // A copy keeps the time of the original instead of getting a stamp of its own.
    EXPECT_EQ(copy.Created, withData.Created);
}

TEST(KestrovaTypes, DataWrapperIsFoundOnlyForItsOwnRecordType)
{
    TParameterInfo info;
    info.ID = QStringLiteral("Volume");
    const TMessageRec message = TMessageRec::Create(1, MSG_LOGICENGINE_DECLAREPARAMETER,
                                                    TDataWrapper<TParameterInfo>::Create(info));

    // The payload holds a TParameterInfo, so asking for a wrapper of another record type must give
    // null. The interface ID differs per record type, which is what keeps a receiver from reading
    // the wrong record.
    EXPECT_FALSE(Query<IDataWrapper<TSetLogicParameterInfo>>(message.ExtData));
    const TRef<IDataWrapper<TParameterInfo>> wrapper = Query<IDataWrapper<TParameterInfo>>(message.ExtData);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->GetData().ID, QStringLiteral("Volume"));
    EXPECT_NE(IDataWrapper<TParameterInfo>::InterfaceID(), IDataWrapper<TSetLogicParameterInfo>::InterfaceID());
}

TEST(KestrovaTypes, LevelStates)
{
    EXPECT_TRUE(TLevelState::Empty().ChannelLevels.isEmpty());
    // Zero channels give the same empty list as Empty.
    EXPECT_TRUE(TLevelState::Silence(0).ChannelLevels.isEmpty());

    const TLevelState stereo = TLevelState::Silence(2);
    // An ASSERT, because the next lines index both channels.
    ASSERT_EQ(stereo.ChannelLevels.size(), 2);
    EXPECT_EQ(stereo.ChannelLevels[0].Peak, 0.0f);
    EXPECT_EQ(stereo.ChannelLevels[1].Peak, 0.0f);
}
