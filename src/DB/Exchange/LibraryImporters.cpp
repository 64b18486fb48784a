/*
 * Reads text files as bounded lines and drives the record loop that the text importers plug into,
 * along with small helpers for lookup, settings and attributes. TLineBasedDBImporter runs
 * BeginImport, opens the reader, counts lines for the progress, then alternates between reading a
 * group of records, passing it to PrepareRecords and passing its records to ImportLine. Results
 * leave through the two callbacks, which ImportFile ties to two playlists. No exception is caught
 * here, so one raised in a record ends the import; items already reported stay reported.
 */
#include "DB/Exchange/LibraryImporters.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBExceptions.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>

TImportLineReader::TImportLineReader(const QString& iFilename, TTextEncoding iEncoding, qint64 iMaxLineBytes)
    : fFilename(iFilename)
    , fFile(iFilename)
    , fEncoding(iEncoding)
    , fMaxLineBytes(iMaxLineBytes)
{
    // Opened without text mode, so carriage returns reach ReadLine and can be handed back in
    // oEnding.
    if (!fFile.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(iFilename, fFile.errorString()));
}

bool TImportLineReader::ReadLine(QString& oLine, QString* oEnding)
{
    if (fFile.atEnd())
        return false;
    // One byte more than the cap tells a line at the cap from a longer one.
    QByteArray bytes = fFile.readLine(fMaxLineBytes + 2);
    // A blank line still carries its line feed here, so an empty result together with an error
    // means that the read failed.
    if (bytes.isEmpty() && fFile.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read file \"%1\". %2").arg(fFilename, fFile.errorString()));
    const bool ended = bytes.endsWith('\n');
    QString ending = ended ? QStringLiteral("\n") : QString();
    if (ended)
        bytes.chop(1);
    if (bytes.endsWith('\r')) {
        bytes.chop(1);
        ending.prepend(u'\r');
    }
    if (oEnding)
        *oEnding = ending;
    // With a cap of 10, a 10-byte line plus "\r\n" fills the 12 bytes asked for and passes. An
    // 11-byte line plus "\n" leaves 11 bytes and raises. A much longer line arrives without its
    // line feed while the file has more to give, which the second test catches.
    if (bytes.size() > fMaxLineBytes || (!ended && !fFile.atEnd()))
        throw EInOutError(
            QStringLiteral("A line of \"%1\" is longer than %2 bytes.").arg(fFilename).arg(fMaxLineBytes));
    if (fFirst && bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        fFirst = false;
        oLine = QString::fromUtf8(bytes);
        return true;
    }
    fFirst = false;
    oLine = fEncoding == TTextEncoding::Ansi ? AnsiBytesToString(bytes) : QString::fromUtf8(bytes);
    return true;
}

qint64 TImportLineReader::CountLines()
{
    // The position is put back at the end, so counting does not disturb a reading in progress.
    const qint64 position = fFile.pos();
    fFile.seek(0);
    qint64 count = 0;
    // Starting with a line feed makes an empty file count as 0 lines. "a\nb" has one line feed but
    // ends in "b", so the unfinished last line brings it to 2.
    char last = '\n';
    QByteArray chunk;
    while (!(chunk = fFile.read(1 << 16)).isEmpty()) {
        count += chunk.count('\n');
        last = chunk.back();
    }
    if (last != '\n')
        ++count;
    fFile.seek(position);
    return count;
}

KV_DEFINE_CLASS(TBaseDBImporter, [](TClassInfoBuilder<TBaseDBImporter>& b) {
    b.Implements<IDBLibraryImporter>();
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Database import filter")));
})

void TBaseDBImporter::ImportFile(IDBAccess* iDatabase, const QString& iFilename, IPlaylist* iPlaylistModified,
                                 IPlaylist* iPlaylistNew, IProgressIndicator* iProgressIndicator)
{
    // The lambdas hold plain pointers, so both playlists must outlive the call and must not be
    // null once an item is reported.
    ImportWithCallback(
        iDatabase, iFilename, [iPlaylistModified](IPlaylistItem* iItem) { iPlaylistModified->Add(iItem); },
        [iPlaylistNew](IPlaylistItem* iItem) { iPlaylistNew->Add(iItem); }, iProgressIndicator);
}

KV_DEFINE_CLASS(TLineBasedDBImporter, [](TClassInfoBuilder<TLineBasedDBImporter>&) {})

void TLineBasedDBImporter::ImportWithCallback(IDBAccess* iDatabase, const QString& iFilename,
                                              const TItemCallback& iCallbackModified,
                                              const TItemCallback& iCallbackNew,
                                              IProgressIndicator* iProgressIndicator)
{
    // Runs before the file is opened, so a format can refuse the import without touching the file.
    BeginImport(iDatabase);
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgressIndicator);
    TImportLineReader reader(iFilename, GetEncoding());
    const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(reader.CountLines(), rmNumber);
    QStringList group;
    QString record;
    bool more = true;
    while (more) {
        group.clear();
        qint64 chars = 0;
        // The limits are tested before ReadRecord, so no record is read and then dropped when a
        // group is full. The character limit can be overshot by the last record. 250 short records
        // give groups of 100, 100 and 50.
        while (group.size() < cRecordGroup && chars < cRecordGroupChars && (more = ReadRecord(reader, record))) {
            chars += record.size();
            group.append(record);
        }
        // Reached when the file is empty or its records ended exactly at a group border, for
        // example after 100 records.
        if (group.isEmpty())
            break;
        PrepareRecords(iDatabase, group);
        for (const QString& line : std::as_const(group)) {
            QString title;
            ImportLine(iDatabase, line, iCallbackModified, iCallbackNew, title);
            if (access) {
                access->SetCurrentItem(title);
                access->StepIt();
            }
        }
    }
}

TRef<IPlaylistItem> LibraryReverseLookup(IDBAccess* iDatabase, const QString& iFilename)
{
    auto* access = dynamic_cast<TDBAccess*>(iDatabase);
    // A null database fails the cast as well and raises the same exception.
    if (!access)
        throw EDBNotSupported(QStringLiteral("The database cannot look items up by file name."));
    return access->ReverseLookup(iFilename);
}

TRef<IPlaylistItem> ClonePlaylistItem(IPlaylistItem* iItem)
{
    return QueryForced<IPlaylistItem>(iItem->Clone());
}

bool PlaylistItemsEqual(IPlaylistItem* iFirst, IPlaylistItem* iSecond)
{
    return iFirst->Equals(iSecond, 0);
}

TRef<IPlaylistItem> CreateImportedFileItem(IFactory& iFactory, const QString& iFilename, bool iNoTasks)
{
    TFileImportTasks tasks = iNoTasks ? TFileImportTasks() : iFactory.GetDefaultImportTasks();
    tasks.Exclude(fitAutoSaveKMD);
    return iFactory.CreatePlaylistItemFromFile(iFilename, tasks, nullptr);
}

bool ImportSettingOn(IInstanceData* iInstance, const QString& iSection, const QString& iKey)
{
    // Without an instance or configuration the switch counts as on, the same as for a key that is
    // not set.
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    return config ? config->ReadOnOff(iInstance->GetProductName(), iSection, iKey, true) : true;
}

QString ImportSetting(IInstanceData* iInstance, const QString& iSection, const QString& iKey,
                      const QString& iDefault)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    return config ? config->ReadString(iInstance->GetProductName(), iSection, iKey, iDefault) : iDefault;
}

void SetItemAttribute(IPlaylistItem* iItem, const QString& iName, const QString& iValue)
{
    const TRef<IStrings> attributes = iItem->GetAttributes();
    if (attributes->GetValue(iName) != iValue)
        attributes->SetValue(iName, iValue);
}

QString TranslatedAttributeName(const char* iName)
{
    // Qt returns the source text when no translation is loaded, so the name under which a value is
    // stored depends on the language in use.
    return QCoreApplication::translate("Attributes", iName);
}
