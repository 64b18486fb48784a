/*
 * Reads default folders per kind from an ini file and changes the working directory to them. The
 * fixture writes the file by hand, with one usable folder, one fixed path, one empty value and one
 * folder that is never created, then opens it as a configuration. The tests check the fallback and
 * that unusable entries leave the working directory alone.
 */
#include "Classes/Instance/DefaultDirectories.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/LocalSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DefaultDirectoriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(fDir.filePath(QStringLiteral("defaultdirectories.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The two-argument form of arg fills both places in one pass, so a percent sign inside the
        // first path is not taken for a placeholder.
        file.write(QStringLiteral("[DefaultDirectories]\r\nFileRecorder=%1\r\nAddDirectoryBrowser=/srv/audio\r\n"
                                  "ImportCueSheet=\r\nLoadHourTemplate=%2\r\n")
                       .arg(fDir.path(), fDir.filePath(QStringLiteral("gone")))
                       .toUtf8());
        fConfig = MakeRef<TIniFileConfiguration>(fDir.path());
    }

    void TearDown() override { FinalizeLocalSettings(); }

    QTemporaryDir fDir;
    TRef<IConfiguration> fConfig;
};

TEST_F(DefaultDirectoriesTest, ReadsTheFolderStoredUnderTheKindsKey)
{
    const QString fallback = QStringLiteral("/fallback");
    EXPECT_EQ(GetDefaultDirectory(fConfig.Get(), ddFileRecorder, fallback), fDir.path());
    EXPECT_EQ(GetDefaultDirectory(fConfig.Get(), ddAddDirectoryBrowser, fallback), QStringLiteral("/srv/audio"));
    // A key with an empty value and a key that is absent both give the fallback.
    EXPECT_EQ(GetDefaultDirectory(fConfig.Get(), ddImportCueSheet, fallback), fallback);
    EXPECT_EQ(GetDefaultDirectory(fConfig.Get(), ddMiniSchedulerLog, fallback), fallback);
    EXPECT_EQ(DefaultDirectoryKey(ddSchedulerSaveList), QStringLiteral("SchedulerSaveList"));
    // Adding or removing a kind changes this count, and the test has to follow.
    EXPECT_EQ(EnumTypeInfo<TDefaultDirectory>().Count(), 20);
}

TEST_F(DefaultDirectoriesTest, ChangeToDefaultDirectoryIgnoresWhatCannotBeUsed)
{
    // The working directory belongs to the whole process, so it is restored before the checks
    // below and later tests do not start in a temporary folder.
    const QString start = QDir::currentPath();
    ChangeToDefaultDirectory(fConfig.Get(), ddFileRecorder);
    const QString changed = QDir::currentPath();
    ChangeToDefaultDirectory(fConfig.Get(), ddLoadHourTemplate);
    ChangeToDefaultDirectory(fConfig.Get(), ddImportCueSheet);
    const QString afterFailures = QDir::currentPath();
    QDir::setCurrent(start);

    // The temporary path may contain symbolic links, while the current path is reported resolved;
    // comparing canonical forms avoids a false mismatch.
    EXPECT_EQ(changed, QFileInfo(fDir.path()).canonicalFilePath());
    EXPECT_EQ(afterFailures, changed);
}

} // namespace
