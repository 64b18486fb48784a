// The Ember+ consumer remote against a provider of another implementation:
// the npm package node-emberplus, started by Node. Where our BER, Glow or
// S101 code and that package read the standard differently, these fail
// while the tests against our own fake provider pass.

#include "modules/EmberPlus/EmberPlusConsumerRemote.h"

#include "Actions/ActionEnumerationTables.h"
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"
#include "modules/EmberPlus/EmberPlusTreeJson.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/EmberPlusPeerProvider.h"
#include "Support/ScopedLocale.h"

#include <QJsonArray>

namespace {

class EmberPlusPeerTest : public TRemoteTest
{
protected:
    EmberPlusPeerTest()
    {
        RegisterActionEnumerationTables();
        RegisterEmberPlusEnumerationTables();
    }
    ~EmberPlusPeerTest() override
    {
        if (fRemote)
            fRemote->SetActive(false);
    }

    void SetUp() override
    {
        if (const QString reason = TEmberPlusPeerProvider::Unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }

    // Our remote, connected to the provider, once the provider saw it.
    TEmberPlusConsumerRemote& Connect(TEmberPlusPeerProvider& iProvider, qint32 iKeepaliveInterval = 0)
    {
        EXPECT_TRUE(iProvider.Available()) << iProvider.Error().toStdString();
        fRemote = Make<TEmberPlusConsumerRemote>();
        fRemote->SetHost("127.0.0.1");
        fRemote->SetPort(iProvider.Port());
        if (iKeepaliveInterval > 0)
            fRemote->SetKeepaliveInterval(iKeepaliveInterval);
        fRemote->SetActive(true);
        EXPECT_TRUE(iProvider.WaitFor("connected"));
        return *fRemote;
    }

    // The provider's own tree and ours agree (20 s at most: the package is
    // slow under load). Values of REAL parameters are left out: the package
    // writes them off the BER rules (see ThePackagesRealsAreReadAsTheirBytesSay).
    ::testing::AssertionResult TreesAgree(TEmberPlusPeerProvider& iProvider)
    {
        ReadMatrix({3});
        const QJsonArray expected = WithoutRealValues(Sorted(iProvider.Dump()));
        if (expected.isEmpty())
            return ::testing::AssertionFailure() << "the provider dumped no tree";
        QJsonArray ours;
        const bool agree = WaitUntil(
            [&] {
                const auto consumer = fRemote->Consumer();
                if (!consumer)
                    return false;
                TEmberPlusTreeLock tree(*consumer);
                ours = WithoutRealValues(TreeAsJson(*tree));
                return ours == expected;
            },
            20000);
        if (agree)
            return ::testing::AssertionSuccess();
        QStringList requests;
        for (const QJsonObject& record : iProvider.Records("request") + iProvider.Records("error"))
            requests.append(record.value("text").toString());
        return ::testing::AssertionFailure() << "requests the provider saw:\n"
                                             << requests.join('\n').toStdString() << "\nprovider:\n"
                                             << Pretty(expected).toStdString() << "ours:\n"
                                             << Pretty(ours).toStdString();
    }

    static QJsonArray WithoutRealValues(const QJsonArray& iTree)
    {
        QJsonArray result;
        for (const QJsonValue& value : iTree) {
            QJsonObject entry = value.toObject();
            if (entry.value("type").toInt() == GlowParameterType_Real)
                entry.remove("value");
            result.append(entry);
        }
        return result;
    }

    // The remote reads no matrix by itself (matrices are read on demand),
    // and the package sends a matrix's connections only when it is asked for.
    void ReadMatrix(const TGlowPath& iPath)
    {
        ASSERT_TRUE(WaitUntil([&] {
            const auto consumer = fRemote->Consumer();
            if (!consumer)
                return false;
            TEmberPlusTreeLock tree(*consumer);
            return dynamic_cast<TGlowTreeMatrix*>(tree->TryFindElementByPath(iPath)) != nullptr;
        }));
        fRemote->Consumer()->EnumeratePath(iPath);
    }

    TRef<TEmberPlusConsumerRemote> fRemote;
};

TEST_F(EmberPlusPeerTest, TheEnumeratedTreeEqualsThePackagesOwn)
{
    TScopedLocale locale{QLocale(QLocale::C)};
    TEmberPlusPeerProvider provider;
    TEmberPlusConsumerRemote& remote = Connect(provider);
    // Nodes, a parameter of every type the package can write (no trigger),
    // a matrix with connections, and "3rd", whose identifier begins with a digit.
    EXPECT_TRUE(TreesAgree(provider));
    EXPECT_EQ(remote.GetParameterValue("Studio/3rd/Mute"), "false");
    EXPECT_EQ(remote.GetParameterValue("/Ruby/Sources/MIC 1/DSP/Input/Channel On"), "false");
    EXPECT_EQ(provider.Count("error"), 0) << provider.Records("error").first().value("text").toString().toStdString();
}

// The package writes a REAL with a 1-octet exponent 1 and the mantissa
// 0x14000000000000 for 2.5: it means the mantissa as a fraction of 2^52,
// where BER means an integer. We read the bytes as BER says (so do other
// providers' values), which gives 2.5 * 2^52. Should either side change,
// this shows it.
TEST_F(EmberPlusPeerTest, ThePackagesRealsAreReadAsTheirBytesSay)
{
    TScopedLocale locale{QLocale(QLocale::C)};
    TEmberPlusPeerProvider provider;
    TEmberPlusConsumerRemote& remote = Connect(provider);
    ASSERT_TRUE(TreesAgree(provider));
    EXPECT_EQ(remote.GetParameterValue("Studio/Level"), QString::number(2.5 * 4503599627370496.0, 'g', 15));
}

TEST_F(EmberPlusPeerTest, AValueWeSetBecomesThePackagesValue)
{
    TScopedLocale locale{QLocale(QLocale::C)};
    TEmberPlusPeerProvider provider;
    TEmberPlusConsumerRemote& remote = Connect(provider);
    ASSERT_TRUE(TreesAgree(provider));

    struct Case {
        const char* Path;
        const char* Text;
        QJsonValue Expected; // as the package holds it
        QString Shown;       // as our tree shows it once the package answered
    };
    const Case cases[] = {
        {"Studio/Gain", "5", 5, "5"},
        {"Studio/Gain", "-128", -128, "-128"},
        // The package reads our REAL right but answers off the BER rules (see above).
        {"Studio/Level", "0.25", 0.25, QString::number(0.25 * 4503599627370496.0, 'g', 15)},
        {"Studio/Name", "MIC 2; PLAYER 1-1 STOP", "MIC 2; PLAYER 1-1 STOP", "MIC 2; PLAYER 1-1 STOP"},
        {"Studio/Name", "", "", ""},
        {"Studio/3rd/Mute", "TRUE", true, "true"},
        {"Ruby/Sources/MIC 1/States/Fader Result Start", "true", true, "true"},
    };
    int sets = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Path) + " = " + c.Text);
        remote.SetParameterValue(c.Path, c.Text);
        ASSERT_TRUE(provider.WaitFor("set", ++sets));
        const QJsonObject set = provider.Records("set").last();
        EXPECT_EQ(set.value("identifierPath").toString(), c.Path);
        EXPECT_EQ(set.value("value"), c.Expected);
        EXPECT_TRUE(WaitUntil([&] { return remote.GetParameterValue(c.Path) == c.Shown; }))
            << remote.GetParameterValue(c.Path).toStdString() << " instead of " << c.Shown.toStdString();
    }
    EXPECT_TRUE(TreesAgree(provider));
}

TEST_F(EmberPlusPeerTest, OurKeepAliveRequestsAreAnsweredByThePackage)
{
    TEmberPlusPeerProvider provider;
    Connect(provider, 1);
    ASSERT_TRUE(TreesAgree(provider));
    // After a second of silence our request goes out; the answer keeps the
    // link up, so requests go on and no read time-out comes.
    QJsonObject stats;
    EXPECT_TRUE(WaitUntil(
        [&] {
            stats = provider.Stats();
            return stats.value("keepAliveRequests").toObject().value("rx").toInt() >= 2 &&
                   stats.value("keepAliveResponses").toObject().value("tx").toInt() >= 2;
        },
        20000))
        << QJsonDocument(stats).toJson().toStdString();
    EXPECT_EQ(provider.Count("disconnected"), 0);
    EXPECT_FALSE(LogTexts().join('\n').contains("Read timeout")) << LogTexts().join('\n').toStdString();
}

} // namespace
