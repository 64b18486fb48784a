#pragma once

// Bounded readers of the blocks inside audio files that the tag library
// does not give: the RIFF chunks of WAV files (INFO, DISP, bext), the DigAS
// header and the Radiohost trailer of MPEG files, the ID3v2 size and the
// MP4 atom path to a cover. Every size, count and offset read from a file is
// checked against the file before it is used.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Random access to a file's bytes: reads up to iCount bytes at iOffset into
// oBuffer and returns the bytes read (fewer at the end, -1 on an error).
struct TByteSource
{
    qint64 Size = 0;
    std::function<qint64(qint64 iOffset, char* oBuffer, qint64 iCount)> Read;

    // Exactly iCount bytes at iOffset, or nothing.
    std::optional<QByteArray> ReadExactly(qint64 iOffset, qint64 iCount) const;
    static TByteSource FromBytes(const QByteArray& iBytes);
};

// 7 bits per byte, most significant first.
quint32 DecodeSyncSafeInteger(const uchar* iBytes);
// The whole tag's size from its 10-byte header (footer included); 0 when
// the bytes do not start an ID3v2 tag.
qint64 ID3v2BlockSize(const QByteArray& iHeader);

struct TRiffBlocks
{
    // INFO sub-chunks in file order: ID and text (8-bit, up to the first NUL).
    QList<QPair<QString, QString>> Info;
    bool HasInfo = false;
    // Text of the DISP chunk (clipboard text type only).
    QString Disp;
    // The first 412 bytes of the bext chunk, zero-padded; empty without one.
    QByteArray Bext;
};

// Walks the chunks of a RIFF or RF64 WAVE file. Nothing for other files.
TRiffBlocks ReadRiffBlocks(const TByteSource& iSource);

// The bext fields the handler uses.
struct TBextShort
{
    QString Description;
    QString Originator;
};
TBextShort ParseBextShort(const QByteArray& iBext412);

// One location record of the DigAS header (44 bytes in the file).
struct TDigasLocInfo
{
    quint32 Frame = 0;
    quint16 Offset = 0;
    quint16 Type = 0;
    quint32 Colour = 0;
    QString Name;
};
struct TDigasHeader
{
    QList<TDigasLocInfo> Locations;
    // The header's frame count; 0 when unknown.
    quint32 FrameCount = 0;
};
// The DigAS header at the start of an MPEG file, if it has one.
std::optional<TDigasHeader> ReadDigasHeader(const TByteSource& iSource);

struct TRadiohostHead
{
    quint32 CutStart = 0;
    quint32 CutEnd = 0;
    quint32 FadeIn = 0;
    quint32 FadeOut = 0;
    quint32 Overlap = 0;
    // Seconds; 0 when the trailer names none.
    double Intro = 0.0;
};
// The Radiohost cue trailer at the end of an MPEG file, if it has one.
std::optional<TRadiohostHead> ReadRadiohostTrailer(const TByteSource& iSource);
// Radiohost positions count 50 ms ticks from 1; never negative.
double RadiohostTicksToSeconds(qint64 iTicks);

struct TMP4Atom
{
    // Where the atom's content begins (after its header) and its whole size.
    qint64 ContentOffset = 0;
    qint64 Size = 0;
};
// Follows a dotted atom path ("moov.udta.meta.ilst.covr.data") from the top.
std::optional<TMP4Atom> FindMP4Atom(const TByteSource& iSource, const QString& iPath);
// The cover of an MP4 file: MIME type and bytes.
std::optional<QPair<QString, QByteArray>> ReadMP4Cover(const TByteSource& iSource);
