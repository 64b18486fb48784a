#pragma once

// A tmpfs of a few pages mounted on a temporary folder, for tests of what a
// save does when the disk is full. Mounting needs the right to mount (root
// here); where it is refused the test skips with the system's reason.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class TSmallTmpfs
{
public:
    explicit TSmallTmpfs(int iKilobytes = 256)
    {
        if (!fDir.isValid()) {
            fReason = "no temporary folder";
            return;
        }
        const std::string options = "size=" + std::to_string(iKilobytes) + "k";
        if (mount("tmpfs", Path().constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            fReason = std::strerror(errno);
            return;
        }
        fMounted = true;
    }
    ~TSmallTmpfs()
    {
        if (fMounted)
            umount2(Path().constData(), MNT_DETACH);
    }
    TSmallTmpfs(const TSmallTmpfs&) = delete;
    TSmallTmpfs& operator=(const TSmallTmpfs&) = delete;

    bool IsMounted() const { return fMounted; }
    const std::string& Reason() const { return fReason; }
    QString FilePath(const QString& iName) const { return fDir.filePath(iName); }

    // Takes every free block with one file, so that the next byte written
    // anywhere on the mount fails with ENOSPC.
    void Fill() const
    {
        const int file = open(FilePath(QStringLiteral("filler")).toLocal8Bit().constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0) << std::strerror(errno);
        const QByteArray block(512, 'f');
        while (write(file, block.constData(), static_cast<size_t>(block.size())) > 0) {
        }
        const int error = errno;
        close(file);
        ASSERT_EQ(error, ENOSPC) << std::strerror(error);
    }

private:
    QByteArray Path() const { return fDir.path().toLocal8Bit(); }

    QTemporaryDir fDir;
    bool fMounted = false;
    std::string fReason;
};

