#pragma once

// Importers of the Carmen playout system's Access files ("digital.mdb" for
// music, "jingles.mdb" for jingles): they update cue points, titles,
// external IDs and attributes of library items and never create items.
// The files are read read-only through unixODBC with the mdbtools driver;
// the record mapping sees them only through a table reader, so a test
// hands it the rows.

#include "DB/Exchange/LibraryImporters.h"

#include <QVariant>

#include <functional>
#include <memory>

// One table, read forwards.
class TImportTableReader
{
public:
    virtual ~TImportTableReader() = default;
    virtual int RecordCount() const = 0;
    // Moves to the next record; false after the last.
    virtual bool Next() = 0;
    // The field of the current record by name; raises for an unknown name.
    virtual QVariant Field(const QString& iName) const = 0;
};

using TImportTableReaderFactory =
    std::function<std::unique_ptr<TImportTableReader>(const QString& iFilename, const QString& iTable)>;

// The ODBC connection string of an Access file, the name brace-quoted;
// raises EMessage for a name holding "}" (it would end the value).
QString AccessConnectionString(const QString& iFilename);
// The reader over unixODBC and mdbtools. Not tested on real files: Debian
// has no writer of Access files to make one.
std::unique_ptr<TImportTableReader> OpenAccessTable(const QString& iFilename, const QString& iTable);
// The reader the importers use (OpenAccessTable unless a test sets one).
void SetImportTableReaderFactory(TImportTableReaderFactory iFactory);

class TBaseMDBDBImporter : public TBaseDBImporter
{
    KV_CLASS(TBaseMDBDBImporter, TBaseDBImporter)

public:
    using TBaseDBImporter::TBaseDBImporter;

    void ImportWithCallback(IDBAccess* iDatabase, const QString& iFilename, const TItemCallback& iCallbackModified,
                            const TItemCallback& iCallbackNew, IProgressIndicator* iProgressIndicator) override;

protected:
    ~TBaseMDBDBImporter() override = default;

    virtual QString GetTableName() const = 0;
    virtual void ImportRecord(IDBAccess* iDatabase, const TImportTableReader& iRecord, QString& oTitle,
                              const TItemCallback& iCallbackNew, const TItemCallback& iCallbackModified) = 0;
};

class TBaseCarmenDBImporter : public TBaseMDBDBImporter
{
    KV_CLASS(TBaseCarmenDBImporter, TBaseMDBDBImporter)

public:
    using TBaseMDBDBImporter::TBaseMDBDBImporter;

protected:
    ~TBaseCarmenDBImporter() override = default;

    static QString Text(const TImportTableReader& iRecord, const char* iName);
    static double Milliseconds(const TImportTableReader& iRecord, const char* iName);
};

class TCarmenDigitalDBImporter : public TBaseCarmenDBImporter
{
    KV_CLASS(TCarmenDigitalDBImporter, TBaseCarmenDBImporter)

public:
    using TBaseCarmenDBImporter::TBaseCarmenDBImporter;

protected:
    ~TCarmenDigitalDBImporter() override = default;
    QString GetTableName() const override { return QStringLiteral("audio"); }
    void ImportRecord(IDBAccess* iDatabase, const TImportTableReader& iRecord, QString& oTitle,
                      const TItemCallback& iCallbackNew, const TItemCallback& iCallbackModified) override;
};

class TCarmenJinglesDBImporter : public TBaseCarmenDBImporter
{
    KV_CLASS(TCarmenJinglesDBImporter, TBaseCarmenDBImporter)

public:
    using TBaseCarmenDBImporter::TBaseCarmenDBImporter;

protected:
    ~TCarmenJinglesDBImporter() override = default;
    QString GetTableName() const override { return QStringLiteral("Jingles"); }
    void ImportRecord(IDBAccess* iDatabase, const TImportTableReader& iRecord, QString& oTitle,
                      const TItemCallback& iCallbackNew, const TItemCallback& iCallbackModified) override;
};
