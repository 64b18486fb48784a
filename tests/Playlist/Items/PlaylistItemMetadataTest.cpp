/*
 * Checks the playback metadata of a playlist item: the stored part with ID, state and flags, and
 * the run-time part with status flags, start times and calculated durations. Changes flow from a
 * setter through an optional update block to a callback, which the fixture turns into a list of
 * change bits. Further tests compare the stored XML and JSON, what Assign and Clone carry over,
 * and the lock shared with an owning list. The message dispatchers must exist before metadata is
 * created and go away after it, which SetUp and TearDown take care of.
 */
#include "Playlist/Items/PlaylistItemMetadata.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/PlaylistItemTypes.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <functional>
#include <thread>
#include <vector>

namespace {

class PlaylistItemMetadataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test body. The metadata a test holds in local references is released at
        // the end of the body, before TearDown finalizes the dispatchers.
        InitializeSharedMessageDispatchers();
        // The tests compare stored names such as Played, Skipped and Dummy, so the enumerations
        // are registered before anything is written or read.
        RegisterPlaylistItemMetadataEnumerations();
    }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    // Records the change bits of every change the metadata announces.
    TRef<TPlaylistItemMetadata> NewMetadata(TSerializableList* iOwner = nullptr)
    {
        // Without an owner the metadata stands alone; with a list as owner it takes part in that
        // list's locking.
        TRef<TPlaylistItemMetadata> metadata = MakeInstanceObject<TPlaylistItemMetadata>(&fInstance, iOwner);
        // The callback is attached after construction, so fChanges holds only what happens later.
        // It captures the fixture, which outlives the metadata because tests keep it in local
        // variables.
        metadata->SetOnSyncChange(
            [this](TInstanceObject*, TObjectID, TMessageType, quint32 iChanges) { fChanges.push_back(iChanges); });
        return metadata;
    }

    static TRef<ISXMLNode> SavedElement(const TPlaylistItemMetadata& iMetadata, quint32 iFilter)
    {
        const TRef<ISXMLDocument> document = CreateXMLDoc();
        const TRef<ISXMLNode> element = document->CreateElement(QStringLiteral("Item"));
        document->SetDocumentElement(element.Get());
        iMetadata.SaveXMLData(element.Get(), iFilter);
        // The local document reference ends here, so callers rely on the returned element staying
        // usable without holding the document themselves.
        return element;
    }

    TFakeInstanceData fInstance;
    // A std::vector: QList's == hands memcmp a null pointer for empty lists,
    // which the sanitizer build stops at.
    std::vector<quint32> fChanges;
};

TEST_F(PlaylistItemMetadataTest, NewMetadataIsNormalWithoutResults)
{
    const auto metadata = NewMetadata();

    EXPECT_EQ(metadata->GetUniqueID(), QString());
    EXPECT_EQ(metadata->GetState(), pisNormal);
    EXPECT_TRUE(metadata->GetFlags().IsEmpty());
    EXPECT_TRUE(metadata->GetStatusFlags().IsEmpty());
    // Counting through the enumeration includes start time types added later, as long as the count
    // constant grows with them.
    for (int type = 0; type < cStartTimeTypeCount; ++type)
        EXPECT_EQ(metadata->GetStartTime(static_cast<TStartTimeType>(type)), cNoStartTime) << type;
    for (int type = 0; type < cCalculatedDurationTypeCount; ++type)
        EXPECT_EQ(metadata->GetCalculatedDuration(static_cast<TCalculatedDurationType>(type)), 0.0) << type;
}

TEST_F(PlaylistItemMetadataTest, WritesIDStateAndFlagsIntoTheItemElement)
{
    struct TRow
    {
        const char* Name;
        std::function<void(TPlaylistItemMetadata&)> Prepare;
        // Zero leaves nothing out. With pidMetadata the ID, the state and the flags all disappear,
        // and the bare element remains.
        quint32 Filter;
        QString Expected;
    };
    const QList<TRow> rows = {
        {"new", [](TPlaylistItemMetadata&) {}, 0, QStringLiteral(R"(<Item State="Normal"/>)")},
        {"all fields",
         [](TPlaylistItemMetadata& m) {
             m.SetUniqueID(QStringLiteral("{A1}"));
             m.SetState(pisPlayed);
             m.SetFlags({pifDummy});
         },
         0, QStringLiteral(R"(<Item ID="{A1}" State="Played"><Flags><Flag Name="Dummy" Value="on"/></Flags></Item>)")},
        {"run-time values are not stored",
         [](TPlaylistItemMetadata& m) {
             // These three setters change values that must not reach the element, so the result
             // equals that of new metadata.
             m.SetStatusFlags({pisfError});
             m.SetStartTime(sttCalculated, TDateTime(46000.5));
             m.SetCalculatedDuration(cdtRemaining, 12.0);
         },
         0, QStringLiteral(R"(<Item State="Normal"/>)")},
        {"filtered out",
         [](TPlaylistItemMetadata& m) {
             m.SetUniqueID(QStringLiteral("{A1}"));
             m.SetFlags({pifDummy});
         },
         pidMetadata, QStringLiteral("<Item/>")},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto metadata = NewMetadata();
        row.Prepare(*metadata);
        EXPECT_EQ(SavedElement(*metadata, row.Filter)->GetXML(false), row.Expected);
    }
}

TEST_F(PlaylistItemMetadataTest, StoredFormsReadBack)
{
    const auto source = NewMetadata();
    source->SetUniqueID(QStringLiteral("{B2}"));
    source->SetState(pisSkipped);
    source->SetFlags({pifDummy});

    const auto fromXML = NewMetadata();
    fromXML->LoadFromXML(SavedElement(*source, 0).Get());
    const TRef<IPersistentObject> json = source->Save(0);
    const auto fromJSON = NewMetadata();
    // Goes through JSON text and back instead of handing over the saved object, so the written
    // text has to be readable as well.
    fromJSON->Load(JSONToPersistentStorage(json->AsJSon(false, true)).Get());

    EXPECT_EQ(json->AsJSon(false, false), QStringLiteral(R"({"ID":"{B2}","State":"Skipped","Flags":["Dummy"]})"));
    for (const TPlaylistItemMetadata* loaded : {fromXML.Get(), fromJSON.Get()}) {
        EXPECT_EQ(loaded->GetUniqueID(), QStringLiteral("{B2}"));
        EXPECT_EQ(loaded->GetState(), pisSkipped);
        EXPECT_EQ(loaded->GetFlags(), TPlaylistItemFlags({pifDummy}));
    }
}

TEST_F(PlaylistItemMetadataTest, SettersMarkTheirChangeOnlyWhenTheValueChanges)
{
    struct TRow
    {
        const char* Name;
        std::function<void(TPlaylistItemMetadata&)> Change;
        // One entry for each announcement, holding its combined change bits; an empty list means
        // that nothing was announced.
        std::vector<quint32> Expected;
    };
    const QList<TRow> rows = {
        {"same state", [](TPlaylistItemMetadata& m) { m.SetState(pisNormal); }, {}},
        {"played", [](TPlaylistItemMetadata& m) { m.SetState(pisPlayed); }, {cdMDState}},
        {"ID", [](TPlaylistItemMetadata& m) { m.SetUniqueID(QStringLiteral("x")); }, {cdMDGeneral}},
        {"same ID", [](TPlaylistItemMetadata& m) { m.SetUniqueID(QString()); }, {}},
        {"flags", [](TPlaylistItemMetadata& m) { m.SetFlags({pifDummy}); }, {cdMDFlags}},
        {"status flags", [](TPlaylistItemMetadata& m) { m.SetStatusFlags({pisfOverflow}); }, {cdMDStatus}},
        {"duration", [](TPlaylistItemMetadata& m) { m.SetCalculatedDuration(cdtUnderrun, 3.5); }, {cdMDStatus}},
        {"start time alone", [](TPlaylistItemMetadata& m) { m.SetStartTime(sttCalculated, TDateTime(1.0)); }, {}},
        {"duration set and reset in one update",
         [](TPlaylistItemMetadata& m) {
             // Inside the block the duration goes from 0.0 to 12.0 and back to 0.0. Nothing may be
             // announced at EndUpdate, because the net result is unchanged.
             m.BeginUpdate();
             m.SetCalculatedDuration(cdtTotal, 12.0);
             m.SetCalculatedDuration(cdtTotal, 0.0);
             m.EndUpdate();
         },
         {}},
        {"one change for a whole calculation",
         [](TPlaylistItemMetadata& m) {
             // Six setters run in one block and end in a single announcement that joins the status
             // and state bits. The start time adds no bit of its own, as the row for a start time
             // alone shows.
             m.BeginUpdate();
             m.SetStatusFlags({pisfFixedStart});
             m.SetStatusFlags({pisfFixedStart, pisfRealtime});
             m.SetCalculatedDuration(cdtRemaining, 60.0);
             m.SetCalculatedDuration(cdtOffset, 2.0);
             m.SetStartTime(sttSinceLastBreak, TDateTime(0.01));
             m.SetState(pisPlaying);
             m.EndUpdate();
         },
         {cdMDStatus | cdMDState}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto metadata = NewMetadata();
        // The list belongs to the fixture and is shared by all rows, so what the previous row left
        // behind must go first.
        fChanges.clear();
        row.Change(*metadata);
        EXPECT_EQ(fChanges, row.Expected);
    }
}

TEST_F(PlaylistItemMetadataTest, CopiesTakeThePersistedFieldsAndTheStartedTime)
{
    const auto source = NewMetadata();
    source->SetUniqueID(QStringLiteral("{C3}"));
    source->SetState(pisPlaying);
    source->SetFlags({pifDummy});
    source->SetStatusFlags({pisfWasStarted, pisfError});
    // Every slot gets a different value, 46000.0 plus its type number, so a copy that took the
    // time from a wrong slot would be noticed.
    for (int type = 0; type < cStartTimeTypeCount; ++type)
        source->SetStartTime(static_cast<TStartTimeType>(type), TDateTime(46000.0 + type));
    for (int type = 0; type < cCalculatedDurationTypeCount; ++type)
        source->SetCalculatedDuration(static_cast<TCalculatedDurationType>(type), 10.0 + type);

    const auto assigned = NewMetadata();
    assigned->Assign(source.Get());
    const TRef<IPlaylistItemMetadata> cloned = QueryForced<IPlaylistItemMetadata>(source->Clone());

    // The cast brings both pointers to the same interface type, which the braced list needs, and
    // one set of checks then covers Assign and Clone.
    for (const IPlaylistItemMetadata* copy : {static_cast<IPlaylistItemMetadata*>(assigned.Get()), cloned.Get()}) {
        EXPECT_EQ(copy->GetUniqueID(), QStringLiteral("{C3}"));
        EXPECT_EQ(copy->GetState(), pisPlaying);
        EXPECT_EQ(copy->GetFlags(), TPlaylistItemFlags({pifDummy}));
        EXPECT_EQ(copy->GetStartTime(sttStarted), TDateTime(46000.0 + static_cast<int>(sttStarted)));
        // All start times but sttStarted are results of a calculation for the source's own place
        // and must be unset in the copy.
        for (TStartTimeType type : {sttCalculated, sttReal, sttSinceLastBreak, sttExpected})
            EXPECT_EQ(copy->GetStartTime(type), cNoStartTime) << type;
        for (int type = 0; type < cCalculatedDurationTypeCount; ++type)
            EXPECT_EQ(copy->GetCalculatedDuration(static_cast<TCalculatedDurationType>(type)), 0.0) << type;
        // The source had pisfWasStarted set. The copy loses this flag although it keeps the
        // started time.
        EXPECT_TRUE(copy->GetStatusFlags().IsEmpty());
    }
}

TEST_F(PlaylistItemMetadataTest, AssigningPersistentMetadataKeepsTheRunTimeValues)
{
    // This source is of the persistent class, so the state is taken over while the target's own
    // started time has to survive. A full metadata source, as in the test above, passes its
    // started time on.
    const auto source = MakeInstanceObject<TPersistentPlaylistItemMetadata>(&fInstance);
    source->SetState(pisPlayed);
    const auto target = NewMetadata();
    target->SetStartTime(sttStarted, TDateTime(46000.0));

    target->Assign(source.Get());

    EXPECT_EQ(target->GetState(), pisPlayed);
    EXPECT_EQ(target->GetStartTime(sttStarted), TDateTime(46000.0));
}

TEST_F(PlaylistItemMetadataTest, LocksWithItsOwnersLock)
{
    const auto list = MakeInstanceObject<TSerializableList>(&fInstance, true);
    const auto metadata = NewMetadata(list.Get());
    // The attempt is made on a second thread, since the thread that holds the list's update could
    // get into its own lock again.
    const auto tryUpdate = [&] {
        bool locked = false;
        std::thread other([&] {
            // A timeout of 0 gives up at once, so the join below cannot hang while the list is
            // locked. EndUpdate belongs only to a successful attempt and has to run on the thread
            // that got the lock.
            locked = metadata->BeginUpdateWithTimeout(0);
            if (locked)
                metadata->EndUpdate();
        });
        other.join();
        return locked;
    };

    list->BeginUpdate();
    // The result is kept and checked after EndUpdate, so the list is already released when the
    // expectations run.
    const bool lockedDuringListUpdate = tryUpdate();
    list->EndUpdate();

    EXPECT_FALSE(lockedDuringListUpdate);
    // The same attempt succeeds once the list is free, which shows that the refusal came from the
    // list's lock.
    EXPECT_TRUE(tryUpdate());
}

} // namespace
