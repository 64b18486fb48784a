/*
 * Runs the file helpers against real files in a temporary folder and checks their results,
 * exception classes and message texts. MessageOf turns an expected exception into its message, so
 * that a test can look for the path and the system's reason in it. Cases that differ only in their
 * data sit in tables, whose row names show up in a failure through SCOPED_TRACE. Tests that need a
 * small mount, device nodes or the rcc tool skip themselves where the machine does not provide
 * them.
 */
#include "Foundation/FileTools.h"

#include "Foundation/StringsAdapter.h"
#include "Support/SmallTmpfs.h"
#include "Support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Runs the action and returns the message of the E it throws. E cannot be deduced, so callers name
// it. If nothing is thrown, the test is marked as failed but goes on with an empty string; an
// exception of another class passes through to GoogleTest, which fails the test.
template <class E>
QString MessageOf(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const E& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. QTemporaryDir
// removes the folder with its contents when the fixture goes.
class FileToolsTest : public ::testing::Test
{
protected:
    QString PathOf(const QString& iName) const { return fDir.filePath(iName); }

    QTemporaryDir fDir;
};

TEST_F(FileToolsTest, CopyFileOrRaiseKeepsOrReplacesTheTarget)
{
    const QString source = PathOf(QStringLiteral("source.mp3"));
    const QString target = PathOf(QStringLiteral("target.mp3"));
    WriteTestFile(source, "new contents");
    // Mode 0640 differs from the 0644 that new files get under the usual umask of 022, so the
    // comparison below shows that the mode was copied and did not just come out alike.
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    CopyFileOrRaise(source, target, false);
    EXPECT_EQ(ReadTestFile(target), "new contents");
    EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(source).permissions());

    // Other contents than the source's, so that an overwrite despite the false flag would show in
    // the last check of this step.
    WriteTestFile(target, "old");
    const QString message = MessageOf<EInOutError>([&] { CopyFileOrRaise(source, target, false); });
    EXPECT_TRUE(message.contains(qt_error_string(EEXIST))) << message.toStdString();
    EXPECT_TRUE(message.contains(source) && message.contains(target)) << message.toStdString();
    EXPECT_EQ(ReadTestFile(target), "old");

    CopyFileOrRaise(source, target, true);
    EXPECT_EQ(ReadTestFile(target), "new contents");
    EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(source).permissions());
}

TEST_F(FileToolsTest, CopyFileOrRaiseReportsTheSystemsReason)
{
    const QString source = PathOf(QStringLiteral("source.mp3"));
    WriteTestFile(source, "x");
    const struct
    {
        const char* Name;
        QString Source;
        QString Target;
        bool Overwrite;
        // An empty reason matches any message, since contains() is true for an empty string. The
        // row with the missing target folder therefore only asks for an EInOutError.
        QString Reason;
    } rows[] = {
        {"missing source", PathOf(QStringLiteral("missing.mp3")), PathOf(QStringLiteral("t1.mp3")), false,
         qt_error_string(ENOENT)},
        {"missing source, overwriting", PathOf(QStringLiteral("missing.mp3")), PathOf(QStringLiteral("t2.mp3")), true,
         qt_error_string(ENOENT)},
        {"missing target folder", source, PathOf(QStringLiteral("no/such/t.mp3")), true, QString()},
        {"source is a folder", fDir.path(), PathOf(QStringLiteral("t3.mp3")), false, QStringLiteral("directory")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const QString message =
            MessageOf<EInOutError>([&] { CopyFileOrRaise(row.Source, row.Target, row.Overwrite); });
        EXPECT_TRUE(message.contains(row.Reason)) << message.toStdString();
        // A failed copy may not leave a target behind, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(row.Target));
    }
}

TEST_F(FileToolsTest, SizeAndBytes)
{
    const QString path = PathOf(QStringLiteral("a.bin"));
    // The length is given because the data starts with a zero byte, at which a plain literal would
    // end.
    WriteTestFile(path, QByteArray("\x00\x01\x02\xFF\x0A", 5));
    qint64 size = -1;
    EXPECT_TRUE(TryGetFileSize(path, size));
    EXPECT_EQ(size, 5);
    EXPECT_EQ(ReadFileBytes(path), QByteArray("\x00\x01\x02\xFF\x0A", 5));

    // Preset to a value that no file size can have: after a failure the caller's variable must
    // still hold it.
    size = -1;
    EXPECT_FALSE(TryGetFileSize(PathOf(QStringLiteral("missing")), size));
    EXPECT_EQ(size, -1);
    const QString message = MessageOf<EFOpenError>([&] { ReadFileBytes(PathOf(QStringLiteral("missing"))); });
    EXPECT_TRUE(message.contains(PathOf(QStringLiteral("missing")))) << message.toStdString();
}

TEST_F(FileToolsTest, WholeFileReadsTakeOnlyRegularFilesUpToTheCap)
{
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
    // of raising.
    const QString fifo = PathOf(QStringLiteral("fifo.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = PathOf(QStringLiteral("zero.ini"));
    // A symbolic link to an endless device. What counts is the file the link leads to, while the
    // message has to name the link's own path.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = PathOf(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {fifo, zero, folder}) {
        SCOPED_TRACE(path.toStdString());
        const QString message = MessageOf<EFOpenError>([&] { ReadFileBytes(path); });
        EXPECT_TRUE(message.contains(path) && message.contains(QStringLiteral("not a regular file")))
            << message.toStdString();
    }

    // Refused by its size alone: the sparse file takes no space.
    const QString huge = PathOf(QStringLiteral("huge.ini"));
    // One byte past the cap, the smallest size that must be refused.
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly) && hugeFile.resize(cMaxWholeFileSize + 1));
    hugeFile.close();
    const QString message = MessageOf<EInOutError>([&] { ReadFileBytes(huge); });
    EXPECT_TRUE(message.contains(huge) && message.contains(QString::number(cMaxWholeFileSize)))
        << message.toStdString();

    const QString small = PathOf(QStringLiteral("small.ini"));
    WriteTestFile(small, "0123456789");
    // The cap is inclusive: ten bytes pass with a cap of 10 and raise with a cap of 9.
    EXPECT_EQ(ReadFileBytes(small, 10), "0123456789");
    EXPECT_THROW(ReadFileBytes(small, 9), EInOutError);
}

TEST_F(FileToolsTest, WriteFileBytesReplacesTheWholeFile)
{
    const QString path = PathOf(QStringLiteral("a.bin"));
    WriteTestFile(path, "older and longer contents");
    // Three bytes go over 25 older ones, so any remainder of the old contents would show. The data
    // holds a zero byte and a byte that is not valid UTF-8, which must both arrive unchanged.
    WriteFileBytes(path, QByteArray("\x00\xFF\x0A", 3));
    EXPECT_EQ(ReadTestFile(path), QByteArray("\x00\xFF\x0A", 3));

    // Missing parent folders are an error and are not created on the way.
    const QString missingFolder = PathOf(QStringLiteral("no/such/a.bin"));
    const QString message = MessageOf<EFCreateError>([&] { WriteFileBytes(missingFolder, "x"); });
    EXPECT_TRUE(message.contains(missingFolder)) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
}

TEST_F(FileToolsTest, SavesOnAFullDiskRaiseAndKeepTheOldFile)
{
    TSmallTmpfs disk;
    if (!disk.IsMounted())
        GTEST_SKIP() << "Cannot mount a small tmpfs (" << disk.Reason() << "), so the full-disk case is not tested";
    // The source lies in the test's ordinary folder, so that only the writing side meets the full
    // disk.
    const QString source = PathOf(QStringLiteral("source.txt"));
    WriteTestFile(source, "new contents");
    const QString target = disk.FilePath(QStringLiteral("target.txt"));
    // Has to be written before Fill(), which leaves no room for it.
    WriteTestFile(target, "old contents");
    const QString newTarget = disk.FilePath(QStringLiteral("new.txt"));
    disk.Fill();

    // Each save is far below Qt's write buffer, so only the final flush
    // meets the full disk.
    const struct
    {
        const char* Name;
        // The actions capture the local paths by reference and run only in the loop below, while
        // those locals still exist.
        std::function<void()> Save;
        QString Target;
        QByteArray Kept; // empty: no file may be left
    } rows[] = {
        {"whole-file write", [&] { WriteFileBytes(target, "new contents"); }, target, "old contents"},
        {"copy over a file", [&] { CopyFileOrRaise(source, target, true); }, target, "old contents"},
        {"copy to a new file", [&] { CopyFileOrRaise(source, newTarget, false); }, newTarget, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A save that loses the error of its last flush would return normally here, and MessageOf
        // would report that no exception came.
        const QString message = MessageOf<EInOutError>(row.Save);
        EXPECT_TRUE(message.contains(row.Target)) << message.toStdString();
        EXPECT_TRUE(message.contains(qt_error_string(ENOSPC))) << message.toStdString();
        // The old file must survive whole, and a target that did not exist before must not appear
        // as an empty or partial file.
        if (row.Kept.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(row.Target));
        else
            EXPECT_EQ(ReadTestFile(row.Target), row.Kept);
    }
    // No temporary file is left behind.
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("filler"), QStringLiteral("target.txt")}));
}

// Devices of our own in the test's folder (the machine's /dev/full and
// /dev/null would be lost to a write that replaces its target).
TEST_F(FileToolsTest, WholeFileWritesReachADeviceInPlace)
{
    const QString full = PathOf(QStringLiteral("full"));
    const QString null = PathOf(QStringLiteral("null"));
    // Making device nodes needs privileges that an ordinary user lacks, hence the skip. The
    // numbers 1,7 and 1,3 are those of Linux's /dev/full and /dev/null.
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0
        || ::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "Cannot make device nodes here: " << qt_error_string(errno).toStdString();
    // stat() follows the path afresh each time, so it tells whether the node is still there or a
    // regular file has taken its place.
    const auto isDevice = [](const QString& iPath) {
        struct stat info;
        return ::stat(QFile::encodeName(iPath).constData(), &info) == 0 && S_ISCHR(info.st_mode);
    };
    const QString message = MessageOf<EInOutError>([&] { WriteFileBytes(full, "bytes"); });
    EXPECT_TRUE(message.contains(qt_error_string(ENOSPC))) << message.toStdString();
    QBuffer source;
    source.setData(QByteArray(3000, 'x'));
    source.open(QIODevice::ReadOnly);
    // The message is not looked at, but MessageOf still fails the test if the write raises no
    // EInOutError.
    MessageOf<EInOutError>([&] { WriteFileFromStream(full, source, 3000, 1000); });
    // This write succeeds, and asks for permissions as well. Even then the node has to stay a
    // device, which a write to a temporary file followed by a rename would not achieve.
    WriteFileBytes(null, "bytes", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(isDevice(full));
    EXPECT_TRUE(isDevice(null));
    // QDir::System makes the listing include device nodes. Exactly the two nodes may be there, so
    // a leftover temporary file would be counted too.
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
}

TEST_F(FileToolsTest, ReadTextFileLinesByByteOrderMark)
{
    // The mark picks the encoding, and without one the bytes are read as Windows-1252: C3 84 then
    // gives two characters, not one. CR LF, LF and CR each end a line, and a line break at the end
    // adds no empty line. The UTF-16 rows give their length because they contain zero bytes.
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        QStringList Lines;
    } rows[] = {
        {"UTF-8", "\xEF\xBB\xBF\xC3\x84rger\r\nzwei\r\n", {"Ärger", "zwei"}},
        {"UTF-16LE", QByteArray("\xFF\xFE\xC4\x00\n\x00\x62\x00", 8), {"Ä", "b"}},
        {"UTF-16BE", QByteArray("\xFE\xFF\x00\xC4\x00\r\x00\x62", 8), {"Ä", "b"}},
        {"Windows-1252", "\xC4 \x80\nb\rc", {"Ä €", "b", "c"}},
        {"UTF-8 without mark", "\xC3\x84", {"Ã„"}},
        {"empty", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The row's name also serves as the file name, so names must differ and contain no slash.
        const QString path = PathOf(QString::fromLatin1(row.Name));
        WriteTestFile(path, row.Bytes);
        EXPECT_EQ(ReadTextFileLines(path), row.Lines);
    }
    EXPECT_THROW(ReadTextFileLines(PathOf(QStringLiteral("missing"))), EFOpenError);
}

TEST_F(FileToolsTest, FindFilesIsBreadthFirstAndSkipsRecycleBins)
{
    // Ends in a slash, so that the patterns and the expected paths can be built by plain
    // concatenation.
    const QString root = fDir.path() + u'/';
    for (const char* name : {"b.mp3", "A.MP3", ".hidden.mp3", "[Live] f.mp3", "notes.txt", "README", "sub1/c.mp3",
                             "sub1/deeper/d.mp3", "sub2/e.mp3", "$Recycle.Bin/r1.mp3", "$RECYCLE.BIN/r2.mp3",
                             "$recycle.bin/r3.mp3", ".AppleDouble/x.mp3", ".hiddendir/h.mp3"})
        WriteTestFile(root + QString::fromUtf8(name), "x");
    // The link leads back to the root, so a search that followed folder links would find the same
    // files again and again. The dangling link and the pipe below match the pattern by name, but
    // must not be reported.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("sub2/loop")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("gone.mp3"), root + QStringLiteral("broken.mp3")));
    ASSERT_EQ(mkfifo((root + QStringLiteral("pipe.mp3")).toLocal8Bit().constData(), 0600), 0);

    // Hidden files count, and the pattern ignores case, as A.MP3 shows. The bracket comes before
    // the letters although its code (0x5B) lies above that of A (0x41), so sorting by plain
    // character codes would fail here.
    const QStringList topLevel{root + ".hidden.mp3", root + "[Live] f.mp3", root + "A.MP3", root + "b.mp3"};
    EXPECT_EQ(FindFiles(root + QStringLiteral("*.mp3"), false)->ToStringArray(), topLevel);
    // Breadth first: sub2/e.mp3 comes before sub1/deeper/d.mp3, because a whole level is listed
    // before the next one. Nothing from the recycle bins, in any of the three spellings, or from
    // the two dot folders appears.
    EXPECT_EQ(FindFiles(root + QStringLiteral("*.mp3"), true)->ToStringArray(),
              topLevel + QStringList({root + "sub1/c.mp3", root + "sub2/e.mp3", root + "sub1/deeper/d.mp3"}));

    // The brackets stand for themselves; read as a character class they would match one letter and
    // miss this file.
    EXPECT_EQ(FindFiles(root + QStringLiteral("[Live] f.mp3"), false)->ToStringArray(),
              QStringList{root + "[Live] f.mp3"});
    // As on Windows, *.* also matches names without a dot.
    const QStringList everything = FindFiles(root + QStringLiteral("*.*"), false)->ToStringArray();
    EXPECT_TRUE(everything.contains(root + "README"));
    EXPECT_TRUE(everything.contains(root + "notes.txt"));
    EXPECT_EQ(FindFiles(root + QStringLiteral("missing/*.mp3"), true)->GetCount(), 0);

    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + QStringLiteral("sub1")));
    // A pattern without a folder searches the working directory and gives paths relative to it,
    // without a leading "./".
    const QStringList relative = FindFiles(QStringLiteral("*.mp3"), true)->ToStringArray();
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked.
    QDir::setCurrent(current);
    EXPECT_EQ(relative, (QStringList{"c.mp3", "deeper/d.mp3"}));
}

// Qt resources come from rcc; the test builds a resource file with it.
TEST_F(FileToolsTest, ResourcesByTypeAndName)
{
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    if (!QFileInfo(rcc).isExecutable())
        GTEST_SKIP() << "no rcc at " << rcc.toStdString();
    // The literal is split because e is a hex digit and would otherwise be taken into the \x9F
    // escape.
    WriteTestFile(PathOf(QStringLiteral("greeting.txt")), "Gr\xC3\xBC\xC3\x9F" "e");
    // The prefix plays the part of the resource type, and the file's name that of the resource
    // name.
    WriteTestFile(PathOf(QStringLiteral("test.qrc")),
              "<RCC><qresource prefix=\"/KVTEST\"><file>greeting.txt</file></qresource></RCC>");
    const QString binary = PathOf(QStringLiteral("test.rcc"));
    QProcess process;
    // rcc is given test.qrc as a relative name, so it has to run in the folder that holds it.
    process.setWorkingDirectory(fDir.path());
    process.start(rcc, {QStringLiteral("--binary"), QStringLiteral("-o"), binary, QStringLiteral("test.qrc")});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Registration holds for the whole process, so the file is unregistered at the end; only
    // non-fatal checks stand in between, and a failed one does not skip that.
    ASSERT_TRUE(QResource::registerResource(binary));

    EXPECT_EQ(LoadResourceBytes(QStringLiteral("greeting.txt"), QStringLiteral("KVTEST")), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(LoadResourceStringUTF8(QStringLiteral("greeting.txt"), QStringLiteral("KVTEST")),
              QString::fromUtf8("Grüße"));
    // Read as Latin-1, each UTF-8 byte becomes a character of its own: C3 BC turns into Ã¼, and C3
    // 9F into Ã and U+009F.
    EXPECT_EQ(LoadResourceString(QStringLiteral("greeting.txt"), QStringConverter::Latin1, QStringLiteral("KVTEST")),
              QString::fromUtf8("GrÃ¼Ã\u009Fe"));
    EXPECT_EQ(MessageOf<EResNotFound>(
                  [] { LoadResourceBytes(QStringLiteral("missing.txt"), QStringLiteral("KVTEST")); }),
              QStringLiteral("Resource missing.txt not found"));
    // The right name under another type is not found either.
    EXPECT_THROW(LoadResourceBytes(QStringLiteral("greeting.txt"), QStringLiteral("OTHER")), EResNotFound);
    QResource::unregisterResource(binary);
}

} // namespace
