#pragma once

// The bases of the library importers: one that hands every record to the
// two callbacks, one that reads a text file record by record as a stream
// (never whole into memory, each record bounded), and the lookups the
// formats share.

#include "DB/DBLibraryImporterIntf.h"
#include "Playlist/Formats/BaseFileStorage.h"
#include "Playlist/Formats/LineBasedPlaylistImporter.h"

#include <QFile>

#include <memory>

class IStrings;

// The longest record a text import accepts; a longer one ends the import.
constexpr qint64 cMaxImportRecordBytes = 1 << 20;

// Reads a text file line by line in one encoding, without the line ends
// and a leading UTF-8 byte order mark. Raises EInOutError when the file
// cannot be opened or a line exceeds the cap.
class TImportLineReader
{
public:
    TImportLineReader(const QString& iFilename, TTextEncoding iEncoding, qint64 iMaxLineBytes = cMaxImportRecordBytes);

    // False at the end of the file; oEnding gets the line end as read.
    bool ReadLine(QString& oLine, QString* oEnding = nullptr);
    // The number of lines of the file, counted without keeping them.
    qint64 CountLines();

private:
    QString fFilename;
    QFile fFile;
    TTextEncoding fEncoding;
    qint64 fMaxLineBytes;
    bool fFirst = true;
};

class TBaseDBImporter : public TBaseFileStorage, public virtual IDBLibraryImporter
{
    KV_CLASS(TBaseDBImporter, TBaseFileStorage)

public:
    using TBaseFileStorage::TBaseFileStorage;

    void ImportFile(IDBAccess* iDatabase, const QString& iFilename, IPlaylist* iPlaylistModified,
                    IPlaylist* iPlaylistNew, IProgressIndicator* iProgressIndicator) override;

protected:
    ~TBaseDBImporter() override = default;
};

class TLineBasedDBImporter : public TBaseDBImporter
{
    KV_CLASS(TLineBasedDBImporter, TBaseDBImporter)

public:
    using TBaseDBImporter::TBaseDBImporter;

    void ImportWithCallback(IDBAccess* iDatabase, const QString& iFilename, const TItemCallback& iCallbackModified,
                            const TItemCallback& iCallbackNew, IProgressIndicator* iProgressIndicator) override;

protected:
    ~TLineBasedDBImporter() override = default;

    // Records are read ahead in groups (cRecordGroup records, fewer once
    // they hold cRecordGroupChars characters together) and each group goes
    // to PrepareRecords before its records are imported one by one: a format
    // can look the group's items up with one request.
    static constexpr int cRecordGroup = 100;
    static constexpr qint64 cRecordGroupChars = 4 * 1024 * 1024;

    virtual void BeginImport(IDBAccess* iDatabase) { Q_UNUSED(iDatabase); }
    virtual void PrepareRecords(IDBAccess* iDatabase, const QStringList& iRecords)
    {
        Q_UNUSED(iDatabase);
        Q_UNUSED(iRecords);
    }
    // One record; oTitle is shown in the progress (may stay empty).
    virtual void ImportLine(IDBAccess* iDatabase, const QString& iLine, const TItemCallback& iCallbackModified,
                            const TItemCallback& iCallbackNew, QString& oTitle) = 0;
    virtual TTextEncoding GetEncoding() const { return TTextEncoding::Ansi; }
    // The next record of the file: one line here; a format whose values
    // may hold line breaks reads on to the end of its record.
    virtual bool ReadRecord(TImportLineReader& ioReader, QString& oRecord) { return ioReader.ReadLine(oRecord); }
};

// The library item of a file name, or none.
TRef<IPlaylistItem> LibraryReverseLookup(IDBAccess* iDatabase, const QString& iFilename);
// A changeable copy of an item, to compare the changed item with.
TRef<IPlaylistItem> ClonePlaylistItem(IPlaylistItem* iItem);
bool PlaylistItemsEqual(IPlaylistItem* iFirst, IPlaylistItem* iSecond);
// A file item for an imported file name: the default import tasks less
// the automatic saving of cue files, or none at all with iNoTasks.
TRef<IPlaylistItem> CreateImportedFileItem(IFactory& iFactory, const QString& iFilename, bool iNoTasks);
// "On" unless the key says otherwise, in the main configuration category.
bool ImportSettingOn(IInstanceData* iInstance, const QString& iSection, const QString& iKey);
QString ImportSetting(IInstanceData* iInstance, const QString& iSection, const QString& iKey,
                      const QString& iDefault);
// Sets the attribute unless it already holds the value.
void SetItemAttribute(IPlaylistItem* iItem, const QString& iName, const QString& iValue);
// An attribute name that the user interface translates.
QString TranslatedAttributeName(const char* iName);
