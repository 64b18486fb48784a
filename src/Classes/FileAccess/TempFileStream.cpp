/*
 * Creates a file exclusively and deletes it again together with its stream object.
 */
#include "Classes/FileAccess/TempFileStream.h"

#include "Foundation/Exceptions.h"

TTempFileStream::TTempFileStream(const QString& iFilename)
    : QFile(iFilename)
{
}

TTempFileStream::~TTempFileStream()
{
    close();
    if (fCreated)
        remove();
}

std::unique_ptr<TTempFileStream> TTempFileStream::Create(const QString& iFilename)
{
    std::unique_ptr<TTempFileStream> stream(new TTempFileStream(iFilename));
    // NewOnly is O_CREAT|O_EXCL: an existing file or link is never opened.
    if (!stream->open(QIODevice::ReadWrite | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(iFilename, stream->errorString()));
    }
    // Set only after a successful open: when Create throws because the name is taken, the stream's
    // destructor leaves the existing file alone.
    stream->fCreated = true;
    return stream;
}
