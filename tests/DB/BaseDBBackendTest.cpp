/*
 * Checks how the backend base class turns a ProcessRequest2 call into a request record and runs
 * requests one after another. The recording backend overrides the processing step, keeps the last
 * request and counts how many run at once. Its two promises let a test stop a request halfway: the
 * test waits on fEntered, looks at the lock, then sets fRelease.
 */
#include "DB/Backend/BaseDBBackend.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "DB/DBExceptions.h"
#include "Foundation/PersistentStorage.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace {

// Records the requests it gets; a request to "/wait" holds until released,
// one to "/fail" raises.
class TRecordingBackend final : public TBaseDBBackend
{
    KV_CLASS(TRecordingBackend, TBaseDBBackend)

public:
    explicit TRecordingBackend(IInstanceData* iInstance)
        : TBaseDBBackend(iInstance)
    {
        fCapabilities = {dbcEditItems, dbcReturnIDs};
    }

    TRef<IDBPermissions> GetPermissions() override { return {}; }

    TDBRequest fLast;
    std::atomic<int> fRunning{0};
    std::atomic<int> fMostAtOnce{0};
    // Both promises are single use, so one backend object can serve just one "/wait" request.
    std::promise<void> fEntered;
    std::promise<void> fRelease;

protected:
    ~TRecordingBackend() override = default;

    TRef<IPersistentStorage> DoProcessRequest(const TDBRequest& iRequest, IProgressIndicator*) override
    {
        const int running = ++fRunning;
        fMostAtOnce = std::max(fMostAtOnce.load(), running);
        fLast = iRequest;
        if (iRequest.Document == QStringLiteral("/wait")) {
            fEntered.set_value();
            fRelease.get_future().wait();
        }
        // Counted down before the throw below, so a failed request does not stay counted as
        // running.
        --fRunning;
        if (iRequest.Document == QStringLiteral("/fail"))
            throw EDBBackendException404(iRequest.Document);
        // The reply echoes method and document, for example "GET /stations", so a test can tell
        // which request it answers.
        return MakeRef<TPersistentString>(iRequest.Method + u' ' + iRequest.Document);
    }
};

KV_DEFINE_CLASS(TRecordingBackend, [](TClassInfoBuilder<TRecordingBackend>&) {})

class BaseDBBackendTest : public ::testing::Test
{
protected:
    TFakeInstanceData fInstance;
    TRef<TRecordingBackend> fBackend = MakeInstanceObject<TRecordingBackend>(&fInstance);
};

TEST_F(BaseDBBackendTest, ProcessRequest2SendsAPlainVersion1Request)
{
    const TRef<IPersistentStorage> reply =
        fBackend->ProcessRequest2(QStringLiteral("GET"), QStringLiteral("/stations"), QString());
    EXPECT_EQ(reply->AsString()->GetValue(), QStringLiteral("GET /stations"));
    EXPECT_EQ(fBackend->fLast.APIVersion, 1);
    EXPECT_EQ(fBackend->fLast.Method, QStringLiteral("GET"));
    EXPECT_EQ(fBackend->fLast.Document, QStringLiteral("/stations"));
    EXPECT_TRUE(fBackend->fLast.Station.isEmpty());
    EXPECT_FALSE(fBackend->fLast.Parameters);
    EXPECT_FALSE(fBackend->fLast.UploadDocument);
    EXPECT_EQ(fBackend->GetCapabilities(), TDBCapabilities({dbcEditItems, dbcReturnIDs}));
    EXPECT_TRUE(fBackend->IsConnectionAlive());
}

TEST_F(BaseDBBackendTest, OneRequestAtATimeAndAFailureReleasesTheLock)
{
    auto first = std::async(std::launch::async, [&] {
        fBackend->ProcessRequest2(QStringLiteral("GET"), QStringLiteral("/wait"), QString());
    });
    fBackend->fEntered.get_future().wait();
    // The second request must wait for the first: it cannot get the lock now.
    auto second = std::async(std::launch::async, [&] {
        fBackend->ProcessRequest2(QStringLiteral("PUT"), QStringLiteral("/fail"), QStringLiteral("1"));
    });
    // This has to be an EXPECT: an ASSERT would leave the test before fRelease is set, and the
    // futures from std::async would then block for ever in their destructors.
    EXPECT_FALSE(fBackend->BeginUpdateWithTimeout(0));
    fBackend->fRelease.set_value();
    first.get();
    // get() rethrows the exception on this thread and also makes sure the second request is over
    // before fLast is read.
    EXPECT_THROW(second.get(), EDBBackendException404);
    EXPECT_EQ(fBackend->fMostAtOnce, 1);
    EXPECT_EQ(fBackend->fLast.Station, QStringLiteral("1"));
    ASSERT_TRUE(fBackend->BeginUpdateWithTimeout(10000)) << "the failed request left the lock held";
    fBackend->EndUpdate();
}

} // namespace
