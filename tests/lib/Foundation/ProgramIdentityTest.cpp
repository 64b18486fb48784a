/*
 * Checks version formatting, the version of the running executable, host and user names, atomic
 * counters, thread ids and the default state of debug output. Expected version values are read
 * from the CMake cache of the build tree, so the test follows the configured version without
 * numbers of its own. The names are read both before and after the initializing call, and that
 * order is part of the check.
 */
#include "Foundation/ProgramIdentity.h"

#include "Foundation/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The value of a CMake cache entry of this build tree ("NAME:TYPE=value").
QString CMakeCacheValue(const QString& iName)
{
    // The search climbs from the test's build directory to the nearest parent holding a
    // CMakeCache.txt. At the file system root cdUp fails, and the result is empty.
    QDir dir(QStringLiteral(KESTROVA_TEST_BUILD_DIR));
    while (!dir.exists(QStringLiteral("CMakeCache.txt")))
        if (!dir.cdUp())
            return {};
    QFile file(dir.filePath(QStringLiteral("CMakeCache.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // For the name X, the line "X:STRING=100" gives "100". The leading anchor and the colon keep
    // longer names that merely contain X from matching.
    const QRegularExpression entry(QStringLiteral("^%1:[A-Z]+=(.*)$").arg(iName));
    while (!file.atEnd()) {
        // readLine keeps the line break, and chopped(1) takes it off. An entry with an empty value
        // matches and gives an empty string, which callers can't tell from a missing entry.
        const QRegularExpressionMatch match = entry.match(QString::fromUtf8(file.readLine()).chopped(1));
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

TEST(ProgramIdentityTest, ToStringForms)
{
    // The build number shows only when both flags are set. Without the release flag the text is
    // just major and minor, and even the beta name is left out. With it, a beta name takes the
    // place of the patch number: 8.3.2 with "beta2" becomes "8.3-beta2".
    const struct
    {
        const char* Name;
        TProgramVersion Version;
        bool WithRelease;
        bool WithBuild;
        QString Expected;
    } rows[] = {
        {"both flags", {8, 3, 2, 100, {}}, true, true, QStringLiteral("8.3.2 Build 100")},
        {"build flag alone", {8, 3, 2, 100, {}}, false, true, QStringLiteral("8.3")},
        {"no flags", {8, 3, 2, 100, {}}, false, false, QStringLiteral("8.3")},
        {"release flag", {8, 3, 2, 100, {}}, true, false, QStringLiteral("8.3.2")},
        {"beta with build", {8, 3, 2, 4711, QStringLiteral("beta2")}, true, true, QStringLiteral("8.3-beta2 Build 4711")},
        {"beta without build", {8, 3, 2, 4711, QStringLiteral("beta2")}, true, false, QStringLiteral("8.3-beta2")},
        {"beta hidden without release", {8, 3, 2, 4711, QStringLiteral("beta2")}, false, true, QStringLiteral("8.3")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Version.ToString(row.WithRelease, row.WithBuild), row.Expected);
    }
}

TEST(ProgramIdentityTest, CurrentIsTheConfiguredVersion)
{
    const QString projectVersion = CMakeCacheValue(QStringLiteral("CMAKE_PROJECT_VERSION"));
    // An empty result means that the cache or the entry was not found, so the comparisons below
    // would have nothing to compare with.
    ASSERT_FALSE(projectVersion.isEmpty());
    const TProgramVersion current = TProgramVersion::Current();
    EXPECT_EQ(QStringLiteral("%1.%2.%3").arg(current.Major).arg(current.Minor).arg(current.Patch), projectVersion);
    EXPECT_EQ(QString::number(current.Build), CMakeCacheValue(QStringLiteral("KESTROVA_VERSION_BUILD")));
    EXPECT_EQ(current.BetaName, CMakeCacheValue(QStringLiteral("KESTROVA_BETA_NAME")));
    EXPECT_EQ(GetProgramVersion(), current);

    // The -1 start values make a number that the call leaves unset show up in the comparison.
    qint32 major = -1, minor = -1, release = -1, build = -1;
    ASSERT_TRUE(GetExeFileVersion(major, minor, release, build));
    // The file version carries four numbers and no beta name, so that name is taken from the
    // current version to allow comparing whole objects.
    EXPECT_EQ(TProgramVersion({major, minor, release, build, current.BetaName}), current);
}

TEST(ProgramIdentityTest, OnlyTheRunningExecutableHasAVersion)
{
    // /proc/self/exe is a symbolic link on Linux, and the canonical path names the real executable
    // behind it.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    TProgramVersion version;
    ASSERT_TRUE(TProgramVersion::TryRetrieve(self, version));
    EXPECT_EQ(version, TProgramVersion::Current());
    EXPECT_EQ(TProgramVersion::Retrieve(self), TProgramVersion::Current());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A link leads to the same file and is accepted. The copy further down has the same bytes
    // under another path and is refused, so what counts is which file it is, not its content.
    const QString link = dir.filePath(QStringLiteral("link-to-self"));
    ASSERT_TRUE(QFile::link(self, link));
    EXPECT_TRUE(TProgramVersion::TryRetrieve(link, version));

    const QString copy = dir.filePath(QStringLiteral("copy-of-self"));
    ASSERT_TRUE(QFile::copy(self, copy));
    // A copy, a missing file and an empty name must fail alike: TryRetrieve returns false and
    // Retrieve raises one fixed message.
    for (const QString& other : {copy, dir.filePath(QStringLiteral("missing")), QString()}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_FALSE(TProgramVersion::TryRetrieve(other, version));
        try {
            TProgramVersion::Retrieve(other);
            ADD_FAILURE() << "Retrieve did not raise";
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unable to retrieve VersionInfo"));
        }
    }
}

TEST(ProgramIdentityTest, ProgramFolderHoldsTheExecutable)
{
    const QString folder = GetProgramFolder();
    ASSERT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("FoundationTests")));
}

TEST(ProgramIdentityTest, NamesMatchTheSystemBeforeAndAfterInitializing)
{
    const QString hostName = QSysInfo::machineHostName();
    const QString userName = GetLocalUserName();
    EXPECT_EQ(GetLocalComputerName(), hostName);
    // The variable may be unset, for instance in a container, and then an empty user name is
    // accepted.
    if (!qEnvironmentVariableIsEmpty("USER")) {
        EXPECT_FALSE(userName.isEmpty());
    }
    EXPECT_LE(userName.size(), 260);

    // Both names were read before this call, so the checks below show that initializing doesn't
    // change them.
    InitializeProgramIdentity();
    EXPECT_EQ(GetLocalComputerName(), hostName);
    EXPECT_EQ(GetLocalUserName(), userName);
}

TEST(ProgramIdentityTest, InterlockedCountersReturnTheNewValueAcrossThreads)
{
    // The counter goes 0, 1, 0, -1, 0. Each call has to return the value after its own change, and
    // values below zero are allowed.
    std::atomic<int> counter{0};
    EXPECT_EQ(InterlockedInc(counter), 1);
    EXPECT_EQ(InterlockedDec(counter), 0);
    EXPECT_EQ(InterlockedDec(counter), -1);
    EXPECT_EQ(InterlockedInc(counter), 0);

    constexpr int cThreads = 8;
    constexpr int cRounds = 10000;
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&counter] {
            // Each round adds two and takes one away, a net gain of one. Eight threads of 10000
            // rounds must end at 80000, and a lost update would shift that total.
            for (int i = 0; i < cRounds; ++i) {
                InterlockedInc(counter);
                InterlockedInc(counter);
                InterlockedDec(counter);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter.load(), cThreads * cRounds);
}

TEST(ProgramIdentityTest, ThreadIdsDifferBetweenThreads)
{
    const qint64 mainId = CurrentThreadID();
    // Starting with the main thread's id makes the test fail if the other thread stores nothing.
    // The join comes before otherId is read, so there is no data race.
    qint64 otherId = mainId;
    std::thread([&otherId] { otherId = CurrentThreadID(); }).join();
    EXPECT_GT(mainId, 0);
    EXPECT_NE(otherId, mainId);
    EXPECT_EQ(CurrentThreadID(), mainId);
}

TEST(ProgramIdentityTest, DebugOutputIsOffByDefault)
{
    // Rules from this environment variable can switch categories on, so the default can't be
    // observed while it is set.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        GTEST_SKIP() << "logging rules set in the environment";
    EXPECT_FALSE(DebugOutputCategory().isDebugEnabled());
    // No result is checked here. The call only has to get through while its category is switched
    // off.
    DebugOutputFmt(QStringLiteral("%1 %2"), 42, QStringLiteral("ignored"));
}

} // namespace
