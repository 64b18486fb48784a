#include "Classes/FileAccess/HTTPServerAuthorization.h"

#include <gtest/gtest.h>

namespace {

TEST(HTTPServerAuthorizationTest, AHeaderGoesOnlyBelowItsBaseOnTheSameServer)
{
    THTTPServerAuthorizations& registry = THTTPServerAuthorizations::Instance();
    const THTTPServerAuthorization base(QStringLiteral("http://Media.Example:8840/lib/api/v1/"), "Basic base");
    const THTTPServerAuthorization deeper(QStringLiteral("http://media.example:8840/lib/api/v1/storages/2"),
                                          "Bearer deeper");
    const THTTPServerAuthorization secure(QStringLiteral("https://media.example/"), "Bearer secure");
    const struct
    {
        const char* URL;
        const char* Value;
    } cases[] = {
        {"http://media.example:8840/lib/api/v1/storages/1/files/a.mp3?quality=low", "Basic base"},
        {"http://MEDIA.example:8840/lib/api/v1/", "Basic base"},
        {"http://media.example:8840/lib/api/v1/storages/2/files/a.mp3", "Bearer deeper"},
        {"http://media.example:8840/lib/api/v1/storages/20/files/a.mp3", "Basic base"},
        {"http://media.example:8840/lib/api/v10/x", ""},
        {"http://media.example:8841/lib/api/v1/x", ""},
        {"https://media.example:8840/lib/api/v1/x", ""},
        {"http://other.example:8840/lib/api/v1/x", ""},
        {"https://media.example:443/anything", "Bearer secure"},
        {"ftp://media.example/lib/api/v1/x", ""},
        {"not a URL", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.URL);
        EXPECT_EQ(registry.Find(QString::fromLatin1(c.URL)), QByteArray(c.Value));
    }
}

TEST(HTTPServerAuthorizationTest, ARegistrationEndsWithItsOwnerAndTheLatestOfEqualBasesWins)
{
    THTTPServerAuthorizations& registry = THTTPServerAuthorizations::Instance();
    const QString url = QStringLiteral("http://127.0.0.9:1/api/v1/x");
    {
        const THTTPServerAuthorization first(QStringLiteral("http://127.0.0.9:1/api/v1/"), "Basic first");
        {
            THTTPServerAuthorization second(QStringLiteral("http://127.0.0.9:1/api/v1/"), "Basic second");
            EXPECT_EQ(registry.Find(url), "Basic second");
            second.Set(QStringLiteral("http://127.0.0.9:1/api/v1/"), QByteArray());
            EXPECT_EQ(registry.Find(url), "Basic first");
        }
        EXPECT_EQ(registry.Find(url), "Basic first");
    }
    EXPECT_TRUE(registry.Find(url).isEmpty());
    EXPECT_EQ(THTTPServerAuthorizations::BasicValue(QStringLiteral("j\u00fcrgen"), QStringLiteral("a:b")),
              "Basic " + QByteArray("j\xc3\xbcrgen:a:b").toBase64());
}

} // namespace
