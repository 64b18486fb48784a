/*
 * Declares one base class per file format, each with a plain and a shuffled class below it. The
 * base class decides how lines look; the shuffled classes add nothing but a true answer from
 * IsShuffled. The rotation base overrides more steps than the album base because its lines carry
 * numbers, which have to start afresh with each export and stay in sequence after shuffling.
 */
#pragma once

// The album and rotation files of the Raduga playout system, each in the
// list's order or shuffled: one file name per line, or numbered entries
// under a "[playlist]" header. Only file items can be written.

#include "Playlist/Importers/LineBasedDBLibraryExporter.h"

// Album lines stand on their own, without number or header, so they can change places as they are
// and only the line itself is defined here.
class TBaseRadugaAlbumDBExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TBaseRadugaAlbumDBExporter, TLineBasedDBLibraryExporter)

public:
    using TLineBasedDBLibraryExporter::TLineBasedDBLibraryExporter;

protected:
    ~TBaseRadugaAlbumDBExporter() override = default;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
};

// Adds no behaviour; it is a separate type so that it can be registered with its own ID and
// description.
class TRadugaAlbumDBExporter : public TBaseRadugaAlbumDBExporter
{
    KV_CLASS(TRadugaAlbumDBExporter, TBaseRadugaAlbumDBExporter)

public:
    using TBaseRadugaAlbumDBExporter::TBaseRadugaAlbumDBExporter;

protected:
    ~TRadugaAlbumDBExporter() override = default;
};

class TShuffledRadugaAlbumDBExporter : public TBaseRadugaAlbumDBExporter
{
    KV_CLASS(TShuffledRadugaAlbumDBExporter, TBaseRadugaAlbumDBExporter)

public:
    using TBaseRadugaAlbumDBExporter::TBaseRadugaAlbumDBExporter;

protected:
    ~TShuffledRadugaAlbumDBExporter() override = default;
    bool IsShuffled() const override { return true; }
};

class TBaseRadugaRotationDBExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TBaseRadugaRotationDBExporter, TLineBasedDBLibraryExporter)

public:
    using TLineBasedDBLibraryExporter::TLineBasedDBLibraryExporter;

protected:
    ~TBaseRadugaRotationDBExporter() override = default;
    void BeginExport(IDBAccess* iDatabase) override;
    void GetHeaderLines(IDBAccess* iDatabase, int iCount, QStringList& ioLines) override;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
    // The files change places; the entries stay numbered from 1.
    void ShuffleItemLines(QStringList& ioLines, quint32 iSeed) override;

private:
    // The number of the entry written last, 0 before the first. It belongs to one running export,
    // so a single object cannot serve two at once.
    int fIndex = 0;
};

class TRadugaRotationDBExporter : public TBaseRadugaRotationDBExporter
{
    KV_CLASS(TRadugaRotationDBExporter, TBaseRadugaRotationDBExporter)

public:
    using TBaseRadugaRotationDBExporter::TBaseRadugaRotationDBExporter;

protected:
    ~TRadugaRotationDBExporter() override = default;
};

class TShuffledRadugaRotationDBExporter : public TBaseRadugaRotationDBExporter
{
    KV_CLASS(TShuffledRadugaRotationDBExporter, TBaseRadugaRotationDBExporter)

public:
    using TBaseRadugaRotationDBExporter::TBaseRadugaRotationDBExporter;

protected:
    ~TShuffledRadugaRotationDBExporter() override = default;
    bool IsShuffled() const override { return true; }
};
