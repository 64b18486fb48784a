#include "Classes/FileAccess/SupportedFiles.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SupportedFilesTest, FindsTheAudioFilesTheFactoryKnows)
{
    BuildEnumerationTables();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    for (const char* name : {"b.mp3", "a.WAV", "notes.txt", ".hidden.mp3", "sub/c.mp3"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TFakeInstanceData instance;
    TFactory factory(&instance, {});
    factory.RegisterAudioFileExtension(QStringLiteral("mp3"));
    factory.RegisterAudioFileExtension(QStringLiteral("wav"));
    instance.SetFactory(&factory);

    const QString mask = dir.path() + QStringLiteral("/*.*");
    EXPECT_EQ(FindSupportedFiles(&instance, mask, true)->ToStringArray(),
              QStringList({dir.filePath("a.WAV"), dir.filePath("b.mp3"), dir.filePath("sub/c.mp3")}));
    EXPECT_EQ(FindSupportedFiles(&instance, mask, false)->GetCount(), 2);

    instance.SetFactory(nullptr);
    EXPECT_THROW(FindSupportedFiles(&instance, mask, false), EAssertionFailed);
}

} // namespace
