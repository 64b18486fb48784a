#pragma once

// A file that lives exactly as long as its stream object: the destructor
// closes and deletes it. Temporary copies and downloads are made only by
// Create, which makes a new file (never one that exists, nor through a
// symbolic link planted under its name) readable by the owner alone.

#include <QFile>
#include <QString>

#include <memory>

class TTempFileStream : public QFile
{
public:
    // A new file opened for reading and writing. Raises EFCreateError
    // naming the file when it exists already or cannot be made.
    static std::unique_ptr<TTempFileStream> Create(const QString& iFilename);

    ~TTempFileStream() override;

private:
    explicit TTempFileStream(const QString& iFilename);

    // Only a file this object made is deleted.
    bool fCreated = false;
};
