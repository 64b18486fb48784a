#pragma once

// The library's own CSV format: a header line of column names, then one
// line per item with every field, cue position, level and attribute. The
// exporters write it, the importers find the item each line describes (by
// ID, file name, external ID or artist and title) and report it as
// modified or new.

#include "DB/Exchange/LibraryImporters.h"
#include "Foundation/DelimitedText.h"
#include "Playlist/Importers/LineBasedDBLibraryExporter.h"

#include <QHash>
#include <QSet>
#include <QMap>

class IPersistentArray;

// The fixed columns in the order the exporter writes them.
const QStringList& CSVLibraryFixedColumns();

class TBaseCSVDBExporter : public TLineBasedDBLibraryExporter
{
    KV_CLASS(TBaseCSVDBExporter, TLineBasedDBLibraryExporter)

public:
    // Reads "CSVDBExport" of the main configuration category.
    explicit TBaseCSVDBExporter(IInstanceData* iInstance);

protected:
    ~TBaseCSVDBExporter() override = default;

    void BeginExport(IDBAccess* iDatabase) override;
    void GetHeaderLines(IDBAccess* iDatabase, int iCount, QStringList& ioLines) override;
    void DoGenerateLine(IDBAccess* iDatabase, IPlaylistItem* iItem, QString& oLine) override;
    TTextEncoding GetEncoding() const override { return TTextEncoding::UTF8; }
    virtual QString ExportedID(IPlaylistItem* iItem) const;

private:
    QString JoinValues(const QStringList& iValues) const;

    QStringList fFields;
    // Each field's column in fFields.
    QHash<QString, qsizetype> fFieldColumns;
    QChar fCSVDelimiter = u',';
    QChar fCSVQuoteChar = u'"';
    bool fQuoted = true;
    bool fCSVFilterNewline = false;
};

class TCSVDBExporter : public TBaseCSVDBExporter
{
    KV_CLASS(TCSVDBExporter, TBaseCSVDBExporter)

public:
    using TBaseCSVDBExporter::TBaseCSVDBExporter;

protected:
    ~TCSVDBExporter() override = default;
};

class TCSVNoIDsDBExporter : public TBaseCSVDBExporter
{
    KV_CLASS(TCSVNoIDsDBExporter, TBaseCSVDBExporter)

public:
    using TBaseCSVDBExporter::TBaseCSVDBExporter;

protected:
    ~TCSVNoIDsDBExporter() override = default;
    QString ExportedID(IPlaylistItem* iItem) const override;
};

class TCSVZeroPadDBExporter : public TBaseCSVDBExporter
{
    KV_CLASS(TCSVZeroPadDBExporter, TBaseCSVDBExporter)

public:
    using TBaseCSVDBExporter::TBaseCSVDBExporter;

protected:
    ~TCSVZeroPadDBExporter() override = default;
    QString ExportedID(IPlaylistItem* iItem) const override;
};

class TBaseCSVDBImporter : public TLineBasedDBImporter
{
    KV_CLASS(TBaseCSVDBImporter, TLineBasedDBImporter)

public:
    using TLineBasedDBImporter::TLineBasedDBImporter;

protected:
    ~TBaseCSVDBImporter() override = default;

    void BeginImport(IDBAccess* iDatabase) override;
    // The items of the group's IDs in one request (IDs as the library
    // writes them; any other form is looked up on its own line).
    void PrepareRecords(IDBAccess* iDatabase, const QStringList& iRecords) override;
    void ImportLine(IDBAccess* iDatabase, const QString& iLine, const TItemCallback& iCallbackModified,
                    const TItemCallback& iCallbackNew, QString& oTitle) override;
    TTextEncoding GetEncoding() const override { return TTextEncoding::UTF8; }
    // A quoted value may hold line breaks: the record goes on to its end.
    bool ReadRecord(TImportLineReader& ioReader, QString& oRecord) override;

    bool fExactMatch = false;

private:
    // The item of an ID, or none when the library has no such item; other
    // failures pass to the caller.
    TRef<IPlaylistItem> ItemByID(IDBAccess* iDatabase, const QString& iID);
    TRef<IPlaylistItem> FindByArtistAndTitle(IDBAccess* iDatabase, const QString& iArtist, const QString& iTitle);
    static void ApplyFields(IPlaylistItem* iItem, QMap<QString, QString>& ioRow);

    QStringList fFields;
    bool fFirstLine = true;
    QChar fDelimiter = u',';
    QHash<QString, TRef<IPersistentArray>> fTitleCache;
    // The current group's looked-up IDs and the items found among them.
    QSet<QString> fGroupIDs;
    QHash<QString, TRef<IPersistentObject>> fGroupItems;
};

class TCSVDBImporter : public TBaseCSVDBImporter
{
    KV_CLASS(TCSVDBImporter, TBaseCSVDBImporter)

public:
    using TBaseCSVDBImporter::TBaseCSVDBImporter;

protected:
    ~TCSVDBImporter() override = default;
};

class TExactCSVDBImporter : public TBaseCSVDBImporter
{
    KV_CLASS(TExactCSVDBImporter, TBaseCSVDBImporter)

public:
    explicit TExactCSVDBImporter(IInstanceData* iInstance)
        : TBaseCSVDBImporter(iInstance)
    {
        fExactMatch = true;
    }

protected:
    ~TExactCSVDBImporter() override = default;
};
