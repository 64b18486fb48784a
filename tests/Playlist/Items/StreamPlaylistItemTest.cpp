#include "Playlist/Items/StreamPlaylistItem.h"

#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/BaseAudioSource.h"
#include "Playlist/Items/FiniteLiveFeedPlaylistItem.h"
#include "Playlist/Items/InfiniteLiveFeedPlaylistItem.h"
#include "Playlist/Items/InfiniteStreamPlaylistItem.h"
#include "Playlist/PlaylistItemTestSupport.h"
#include "Playlist/Sources/SlaveAudioSource.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList Lines(const IStrings& iStrings)
{
    QStringList result;
    for (int i = 0; i < iStrings.GetCount(); ++i)
        result.append(iStrings.GetItem(i));
    return result;
}

// The order in which iKeys appear as elements in iXML; absent ones are left out.
QStringList ElementOrder(const QString& iXML, const QStringList& iKeys)
{
    QList<std::pair<qsizetype, QString>> found;
    for (const QString& key : iKeys) {
        const qsizetype at = iXML.indexOf(u'<' + key + u'>');
        if (at >= 0)
            found.append({at, key});
    }
    std::sort(found.begin(), found.end());
    QStringList result;
    for (const auto& entry : found)
        result.append(entry.second);
    return result;
}

class TNamedStreamData final : public TRefCounted, public IStreamData
{
public:
    explicit TNamedStreamData(QString iURL) : fURL(std::move(iURL)) {}
    QString GetDescription() const override { return fURL; }
    quint32 CreateClientStream() override { return 0; }
    void FreeClientStream(quint32) override {}
    bool HasDynamicTitle() const override { return false; }
    QString GetDynamicTitle() const override { return QString(); }
    bool IsActive() const override { return !fURL.contains(QStringLiteral("offline")); }

private:
    ~TNamedStreamData() override = default;
    QString fURL;
};

// The engine's stream source as far as the items see it: what it was made with.
class TNotedStreamSource final : public TBaseAudioSource
{
    KV_CLASS(TNotedStreamSource, TBaseAudioSource)

public:
    TNotedStreamSource(IInstanceData* iInstance, IPlaylistItem* iItem, QString iNote)
        : TBaseAudioSource(iInstance, TRef<IPlaylistItem>(iItem))
        , Note(std::move(iNote))
    {
    }
    QString Note;

private:
    ~TNotedStreamSource() override = default;
};
KV_DEFINE_CLASS(TNotedStreamSource, [](TClassInfoBuilder<TNotedStreamSource>&) {})

class StreamPlaylistItemTest : public ::testing::Test
{
protected:
    StreamPlaylistItemTest()
    {
        TFactoryConstructors constructors = FakeItemFactoryConstructors();
        constructors.HTTPStreamData = [](IInstanceData*, const QString& iURL) -> TRef<IStreamData> {
            return MakeRef<TNamedStreamData>(iURL);
        };
        constructors.StreamAudioSource = [](IInstanceData* iInstance, double iSilenceDetection, double iFadeIn,
                                            double iDelay, qint32 iTimeout, IStreamData* iData,
                                            IPlaylistItem* iItem) -> TRef<IAudioSource> {
            return MakeInstanceObject<TNotedStreamSource>(iInstance, iItem,
                                                          QStringLiteral("%1 delay %2 fade %3 timeout %4 silence %5")
                                                              .arg(iData->GetDescription())
                                                              .arg(iDelay)
                                                              .arg(iFadeIn)
                                                              .arg(iTimeout)
                                                              .arg(iSilenceDetection));
        };
        fFactory = std::make_unique<TFactory>(&fEnvironment.Instance(), constructors);
        RegisterPlaylistItemClasses(*fFactory);
        fEnvironment.Instance().SetFactory(fFactory.get());
    }
    ~StreamPlaylistItemTest() override { fEnvironment.Instance().SetFactory(&fEnvironment.Factory()); }

    TRef<IPlaylistItem> Create(const QString& iClassID)
    {
        return QueryForced<IPlaylistItem>(fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), iClassID));
    }
    // The stream source inside what BuildSource gave, and the duration of its wrapper (-1: none).
    std::pair<QString, double> Built(IPlaylistItem& iItem)
    {
        const TRef<IAudioSource> source = iItem.BuildSource(apOnAir);
        if (const TRef<TSlaveAudioSource> wrapper = Query<TSlaveAudioSource>(source.Get()))
            return {QueryForced<TNotedStreamSource>(wrapper->Slave())->Note, wrapper->GetDuration()};
        return {QueryForced<TNotedStreamSource>(source.Get())->Note, -1.0};
    }

    TItemTestEnvironment fEnvironment;
    std::unique_ptr<TFactory> fFactory;
};

} // namespace

TEST_F(StreamPlaylistItemTest, NewItemsOfTheFourKinds)
{
    struct TCase
    {
        QString ClassID;
        QString Title;
        TPlaylistItemType Type;
        TPlaylistItemCategory Category;
        TPlaylistItemCapabilities Capabilities;
        QStringList Lines;
    };
    const TPlaylistItemCapabilities finite{picPlayable, picCueable, picEditDuration};
    const QList<TCase> cases{
        {"Stream", "Stream", pitStream, picStream, finite,
         {"URL must not be empty.", "Duration should be greater than 0 seconds."}},
        {"InfiniteStream", "Stream (infinite)", pitStream, picStream, {picPlayable}, {"URL must not be empty."}},
        {"LiveFeed", "Live Feed", pitUnknown, picOther, finite, {"Duration should be greater than 0 seconds."}},
        {"InfiniteLiveFeed", "Live Feed (infinite)", pitUnknown, picOther, {picPlayable}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ClassID.toStdString());
        const TRef<IPlaylistItem> item = Create(c.ClassID);
        EXPECT_EQ(item->GetTitle(), c.Title);
        EXPECT_EQ(item->GetItemType(), c.Type);
        EXPECT_EQ(item->GetItemCategory(), c.Category);
        EXPECT_EQ(item->GetCapabilities(), c.Capabilities);
        EXPECT_EQ(Lines(*item->ConsistencyCheck()), c.Lines);
        EXPECT_EQ(item->GetDuration(), 0.0);
        EXPECT_TRUE(Supports<IAddablePlaylistItem>(item.Get()) && Supports<IDBAddablePlaylistItem>(item.Get()));
    }
    const TRef<IStreamPlaylistItem> stream = QueryForced<IStreamPlaylistItem>(Create(QStringLiteral("Stream")));
    EXPECT_EQ(stream->GetTimeout(), 10);
    EXPECT_EQ(stream->GetFadeIn(), 0);
    EXPECT_EQ(stream->GetSilenceDetection(), 0);
    stream->SetURL(QStringLiteral("http://radio.test/live"));
    EXPECT_EQ(stream->GetSummary(), QStringLiteral("http://radio.test/live"));
    const TRef<IStreamPlaylistItem> endless =
        QueryForced<IStreamPlaylistItem>(Create(QStringLiteral("InfiniteStream")));
    endless->SetURL(QStringLiteral("http://radio.test/live"));
    EXPECT_TRUE(Lines(*endless->ConsistencyCheck()).isEmpty());
    EXPECT_EQ(endless->GetSummary(), QStringLiteral("Stream (infinite) (Stream (infinite))"));
    const TRef<ILiveFeedPlaylistItem> live = QueryForced<ILiveFeedPlaylistItem>(Create(QStringLiteral("LiveFeed")));
    EXPECT_EQ(live->GetRecordDeviceIndex(), 1);
    EXPECT_EQ(live->GetDelay(), 0.0);
    EXPECT_TRUE(Supports<IFiniteStreamPlaylistItem>(fFactory->CreateStreamPlaylistItem().Get()));
}

TEST_F(StreamPlaylistItemTest, FieldsAreStoredInTheirOrderOnlyWhenNotDefault)
{
    const QStringList streamKeys{"URL", "Timeout", "FadeIn", "SilenceDetection"};
    const TRef<IStreamPlaylistItem> plain = QueryForced<IStreamPlaylistItem>(Create(QStringLiteral("Stream")));
    EXPECT_TRUE(ElementOrder(ElementXML(*plain), streamKeys).isEmpty());
    plain->SetTimeout(0);
    EXPECT_EQ(ElementOrder(ElementXML(*plain), streamKeys), QStringList{"Timeout"});

    struct TCase
    {
        QString ClassID;
        QStringList Order;
    };
    for (const TCase& c : QList<TCase>{{"Stream", {"Timeout", "URL", "FadeIn", "SilenceDetection"}},
                                       {"InfiniteStream", {"URL", "Timeout", "FadeIn", "SilenceDetection"}}}) {
        SCOPED_TRACE(c.ClassID.toStdString());
        const TRef<IStreamPlaylistItem> item = QueryForced<IStreamPlaylistItem>(Create(c.ClassID));
        item->SetURL(QStringLiteral("http://radio.test/a&b"));
        item->SetTimeout(-1);
        item->SetFadeIn(3);
        item->SetSilenceDetection(20);
        const QString xml = ElementXML(*item);
        EXPECT_EQ(ElementOrder(xml, streamKeys), c.Order);
        const TRef<IStreamPlaylistItem> back = QueryForced<IStreamPlaylistItem>(fFactory->CreatePlaylistItemFromXMLString(xml));
        EXPECT_EQ(back->GetObjectClassID(), c.ClassID);
        EXPECT_EQ(back->GetURL(), QStringLiteral("http://radio.test/a&b"));
        EXPECT_EQ(back->GetTimeout(), -1);
        EXPECT_EQ(back->GetFadeIn(), 3);
        EXPECT_EQ(back->GetSilenceDetection(), 20);
    }

    const QStringList liveKeys{"RecordDeviceIndex", "RecordDelay", "FadeIn", "SilenceDetection"};
    for (const QString& classID : {QStringLiteral("LiveFeed"), QStringLiteral("InfiniteLiveFeed")}) {
        SCOPED_TRACE(classID.toStdString());
        const TRef<ILiveFeedPlaylistItem> item = QueryForced<ILiveFeedPlaylistItem>(Create(classID));
        EXPECT_TRUE(ElementOrder(ElementXML(*item), liveKeys).isEmpty());
        item->SetSilenceDetection(5);
        item->SetFadeIn(2);
        item->SetDelay(1.5);
        item->SetRecordDeviceIndex(4);
        const QString xml = ElementXML(*item);
        EXPECT_EQ(ElementOrder(xml, liveKeys), liveKeys);
        EXPECT_TRUE(xml.contains(QStringLiteral("<RecordDelay>1.500</RecordDelay>")));
        const TRef<ILiveFeedPlaylistItem> back =
            QueryForced<ILiveFeedPlaylistItem>(fFactory->CreatePlaylistItemFromXMLString(xml));
        EXPECT_EQ(back->GetRecordDeviceIndex(), 4);
        EXPECT_EQ(back->GetDelay(), 1.5);
        EXPECT_EQ(back->GetFadeIn(), 2);
        EXPECT_EQ(back->GetSilenceDetection(), 5);
    }
}

TEST_F(StreamPlaylistItemTest, TheFiniteKindWrapsTheStreamForItsDuration)
{
    const TRef<IStreamPlaylistItem> finite = QueryForced<IStreamPlaylistItem>(Create(QStringLiteral("Stream")));
    finite->SetURL(QStringLiteral("http://radio.test/live"));
    finite->SetDuration(30.0);
    finite->SetFadeIn(2);
    finite->SetSilenceDetection(7);
    const TRef<IAudioSource> source = finite->BuildSource(apOnAir);
    EXPECT_TRUE(source->IsCueable());
    EXPECT_EQ(Built(*finite), (std::pair<QString, double>{"http://radio.test/live delay 0 fade 2 timeout 10 silence 7",
                                                          30.0}));

    const TRef<IStreamPlaylistItem> endless =
        QueryForced<IStreamPlaylistItem>(Create(QStringLiteral("InfiniteStream")));
    endless->SetURL(QStringLiteral("http://radio.test/live"));
    endless->SetTimeout(-1);
    EXPECT_EQ(Built(*endless),
              (std::pair<QString, double>{"http://radio.test/live delay 0 fade 0 timeout -1 silence 0", -1.0}));
    endless->SetURL(QStringLiteral("http://radio.test/offline"));
    try {
        endless->BuildSource(apOnAir);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream not available"));
    }
}

TEST_F(StreamPlaylistItemTest, PlaceholdersInTheURLAreExpandedOnlyWithTheOption)
{
    const TRef<IStreamPlaylistItem> item = QueryForced<IStreamPlaylistItem>(Create(QStringLiteral("InfiniteStream")));
    const QString stored = QStringLiteral("http://radio.test/%X.mp3");
    item->SetURL(stored);
    bool changed = false;
    item->ExpandVariables(TDateTime::Now(), changed);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(Built(*item).first.startsWith(stored));

    item->SetOptions({pioExpandVariables});
    EXPECT_TRUE(Built(*item).first.startsWith(QStringLiteral("http://radio.test/Test.mp3 ")));
    EXPECT_EQ(item->GetURL(), stored);
    item->ExpandVariables(TDateTime::Now(), changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(item->GetURL(), QStringLiteral("http://radio.test/Test.mp3"));
    changed = false;
    item->ExpandVariables(TDateTime::Now(), changed);
    EXPECT_FALSE(changed);
}
