#include "Foundation/LocalSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString cComputer = QStringLiteral("studio-pc");

TProgramVersion Version83()
{
    TProgramVersion version;
    version.Major = 8;
    version.Minor = 3;
    return version;
}

class LocalSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override { FinalizeLocalSettings(); }

    QString Folder() const { return fDir.path() + u'/'; }

    void WriteFile(const QString& iRelativeName, const QByteArray& iBytes)
    {
        const QString filename = Folder() + iRelativeName;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(filename).absolutePath()));
        QFile file(filename);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(iBytes), iBytes.size());
    }

    void Load() { LoadLocalSettings(Folder(), Version83(), cComputer); }

    QTemporaryDir fDir;
};

TEST_F(LocalSettingsTest, LaterSectionsOfTheLayerOrderWin)
{
    // Written in reverse: the order of application is fixed, not the file's.
    const char* sections[] = {"feature/mixer", "studio-pc", "Kestrova 8.3", "Kestrova 8", "Kestrova",
                              "8.3",           "8",         "All",          "Default"};
    WriteFile(QStringLiteral(".git/HEAD"), "ref: refs/heads/feature/mixer\n");
    for (int applied = 1; applied <= 9; ++applied) {
        QByteArray text;
        for (int i = 9 - applied; i < 9; ++i)
            text += QByteArray("[") + sections[i] + "]\r\nKey=" + sections[i] + "\r\nOnly" + QByteArray::number(i) + "=x\r\n";
        WriteFile(QStringLiteral("LocalSettings.ini"), text);
        Load();
        const char* expected = sections[9 - applied];
        SCOPED_TRACE(expected);
        EXPECT_EQ(GetLocalSetting(QStringLiteral("key")), QString::fromLatin1(expected));
        for (int i = 9 - applied; i < 9; ++i)
            EXPECT_EQ(GetLocalSetting(QStringLiteral("Only") + QString::number(i)), QStringLiteral("x"));
    }
}

TEST_F(LocalSettingsTest, OnlyABranchReferenceInGitHeadAddsASection)
{
    WriteFile(QStringLiteral("LocalSettings.ini"),
              "[Default]\nKey=default\n[studio-pc]\nKey=machine\n"
              "[main]\nKey=branch main\n[0123456789abcdef0123456789abcdef01234567]\nKey=detached\n");
    struct Row
    {
        const char* Name;
        QByteArray Head;
        const char* Expected;
    };
    const Row rows[] = {
        {"branch", "ref: refs/heads/main\r\n", "branch main"},
        {"detached head", "0123456789abcdef0123456789abcdef01234567\n", "machine"},
        {"other reference", "ref: refs/tags/main\n", "machine"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        WriteFile(QStringLiteral(".git/HEAD"), row.Head);
        Load();
        EXPECT_EQ(GetLocalSetting(QStringLiteral("Key")), QString::fromLatin1(row.Expected));
    }
    ASSERT_TRUE(QFile::remove(Folder() + QStringLiteral(".git/HEAD")));
    Load();
    EXPECT_EQ(GetLocalSetting(QStringLiteral("Key")), QStringLiteral("machine"));
}

TEST_F(LocalSettingsTest, ValuesAreTakenAsTheyStandAndOddLinesIgnored)
{
    WriteFile(QStringLiteral("LocalSettings.ini"),
              "Outside=1\n"
              "[default]\n"
              "NoSeparator\n"
              "=empty name\n"
              "Quoted=\"as written\"\n"
              "Multi=**multiline**a,b\n"
              "Twice=first\n"
              "Twice=second\n"
              "Reset=default value\n"
              "[All]\n"
              "Reset=\n");
    Load();
    EXPECT_EQ(GetLocalSetting(QStringLiteral("Outside"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(GetLocalSetting(QStringLiteral("NoSeparator"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(GetLocalSetting(QString(), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(GetLocalSetting(QStringLiteral("QUOTED")), QStringLiteral("\"as written\""));
    EXPECT_EQ(GetLocalSetting(QStringLiteral("Multi")), QStringLiteral("**multiline**a,b"));
    EXPECT_EQ(GetLocalSetting(QStringLiteral("Twice")), QStringLiteral("second"));
    // An empty value in a later section brings the default back.
    EXPECT_EQ(GetLocalSetting(QStringLiteral("Reset"), QStringLiteral("-")), QStringLiteral("-"));
}

TEST_F(LocalSettingsTest, PlaceholdersAreReplacedInValuesAndDefaults)
{
    WriteFile(QStringLiteral("LocalSettings.ini"),
              "[Default]\nRootFolder=/srv/kestrova/$RELEASE/$HOSTNAME\nBoth=$MAJORRELEASE-$RELEASE-$release\n");
    Load();
    EXPECT_EQ(GetLocalSetting(QStringLiteral("RootFolder")), QStringLiteral("/srv/kestrova/8.3/studio-pc"));
    EXPECT_EQ(GetLocalSetting(QStringLiteral("Both")), QStringLiteral("8-8.3-$release"));
    EXPECT_EQ(GetLocalSetting(QStringLiteral("Absent"), QStringLiteral("v$MAJORRELEASE")), QStringLiteral("v8"));
    EXPECT_EQ(GetLocalSettingPath(QStringLiteral("RootFolder")), QStringLiteral("/srv/kestrova/8.3/studio-pc/"));
    EXPECT_EQ(GetLocalSettingPath(QStringLiteral("Absent")), QString());
}

TEST_F(LocalSettingsTest, AMissingFileGivesDefaultsEverywhere)
{
    WriteFile(QStringLiteral(".git/HEAD"), "ref: refs/heads/main\n");
    Load();
    EXPECT_EQ(GetLocalSetting(QStringLiteral("RunMode"), QStringLiteral("playout")), QStringLiteral("playout"));
    EXPECT_EQ(GetConfigAlias(QStringLiteral("gui")), QStringLiteral("gui"));
    EXPECT_EQ(GetConfigRedirect(QStringLiteral("gui")), QString());
}

} // namespace
