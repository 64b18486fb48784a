#pragma once

// The file-data layer: random-access audio bytes wherever they are (a local
// or network file, a cached or in-memory copy, generated audio), which may
// still be arriving, and the program's read stream over them.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

// An opened audio file from which audio sources and analysers read. Any
// thread may call any operation.
class IFileData : public virtual IInterface
{
    KV_INTERFACE_ID("{A3182931-58EF-47C5-B750-ECAABA8AAFC3}")
public:
    // Bytes in total; -1 while the total is not yet known (a download).
    virtual qint64 GetSize() const = 0;
    // Bytes available now from the start; the size for complete data.
    virtual qint64 GetDownloadPosition() const = 0;
    // Blocks until iPosition bytes are available or no more will come;
    // returns at once for complete data.
    virtual void WaitForPosition(qint64 iPosition) = 0;
    // Copies up to iCount bytes from iOffset and returns how many it copied:
    // fewer at the end, 0 at or past it.
    virtual qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) = 0;
    // True while more bytes may still arrive (a download in progress).
    virtual bool IsIncomplete() const = 0;
    // One line for diagnostics.
    virtual QString GetSummary() const = 0;

protected:
    ~IFileData() override = default;
};

// File data that grows at its end (recordings, copies being made).
class IWritableFileData : public virtual IFileData
{
    KV_INTERFACE_ID("{5C0F6E3B-7A14-4B9D-8E52-3D6A1F0C9B27}")
public:
    // Adds iCount bytes at the end; returns how many were added.
    virtual qint32 Append(const void* iBuffer, qint32 iCount) = 0;

protected:
    ~IWritableFileData() override = default;
};

KV_ENUM(TSeekOrigin, quint8, soBeginning, soCurrent, soEnd)

// The program's own read stream (not the operating system's). One reader
// at a time moves the position; Lock/Unlock make several calls one step.
class IStream : public virtual IInterface
{
    KV_INTERFACE_ID("{85E3537C-6C56-4E08-951A-11F095A77F7A}")
public:
    // Re-entrant.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The new position, clamped to 0..size. From soEnd a positive offset
    // counts back from the end.
    virtual qint64 Seek(qint64 iOffset, TSeekOrigin iOrigin) = 0;
    // Bytes read at the position, which advances by as many.
    virtual qint32 Read(void* iBuffer, qint32 iCount) = 0;
    virtual qint64 GetSize() const = 0;

protected:
    ~IStream() override = default;
};

// A stream that can also be written; Append writes at the end, CopyFrom
// appends what a source stream reads from its position on.
class IWritableStream : public virtual IStream
{
    KV_INTERFACE_ID("{E8B3C1A6-2D49-4F7E-9A05-6C1D7B3E8F42}")
public:
    virtual qint32 Write(const void* iBuffer, qint32 iCount) = 0;
    virtual qint32 Append(const void* iBuffer, qint32 iCount) = 0;
    virtual void CopyFrom(IStream* iSource) = 0;

protected:
    ~IWritableStream() override = default;
};
