/*
 * Reads tables from Access files and brings their data into items the library already has.
 * ImportWithCallback opens the table, through a replaceable factory or else through ODBC, and
 * passes row after row to the ImportRecord of the concrete importer. That method finds the item by
 * the row's path, edits it and reports it as modified if it now differs from a copy made
 * beforehand. Rows without a matching item are skipped, and neither importer reports new items.
 * The factory is shared state guarded by gReaderLock.
 */
#include "DB/Exchange/CarmenLibraryImporters.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <mutex>

namespace {

// Guards the factory below, which may be replaced while an import starts on another thread.
std::mutex gReaderLock;
// Created on first use and empty until one is set. Callers must hold gReaderLock while they use
// the reference.
TImportTableReaderFactory& ReaderFactory()
{
    static TImportTableReaderFactory factory;
    return factory;
}

// The rows of one table through a connection of its own, closed with it.
class TODBCTableReader final : public TImportTableReader
{
public:
    TODBCTableReader(const QString& iFilename, const QString& iTable)
        : fConnectionName(QStringLiteral("mdb-import-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        // Qt keeps connections in a registry by name, and adding a name again replaces the old
        // connection. The random part of the name keeps simultaneous readers apart.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), fConnectionName);
        database.setDatabaseName(AccessConnectionString(iFilename));
        database.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
        if (!database.open())
            Fail(database.lastError().text());
        fQuery = std::make_unique<QSqlQuery>(database);
        // The rows are read once from front to back, so the driver need not keep those already
        // passed.
        fQuery->setForwardOnly(true);
        // The table names are the importers' own constants.
        if (!fQuery->exec(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(iTable)) || !fQuery->next())
            Fail(fQuery->lastError().text());
        // Must be read before the next exec, which reuses the same query and discards the count.
        fCount = fQuery->value(0).toInt();
        if (!fQuery->exec(QStringLiteral("SELECT * FROM [%1]").arg(iTable)))
            Fail(fQuery->lastError().text());
    }
    ~TODBCTableReader() override
    {
        // The order matters: Qt wants no query left on a connection when it is removed. The false
        // keeps database() from opening the connection again just to close it.
        fQuery.reset();
        QSqlDatabase::database(fConnectionName, false).close();
        QSqlDatabase::removeDatabase(fConnectionName);
    }

    int RecordCount() const override { return fCount; }
    // The query starts before its first row, so Next must succeed once before Field can be read.
    bool Next() override { return fQuery->next(); }
    QVariant Field(const QString& iName) const override
    {
        // A missing column raises instead of reading as empty; otherwise a table of another layout
        // would blank the fields of the items it matches.
        const int index = fQuery->record().indexOf(iName);
        if (index < 0)
            throw EMessage(QStringLiteral("Field '%1' not found").arg(iName));
        return fQuery->value(index);
    }

private:
    // Called from the constructor, where a throw means that the destructor will not run. The query
    // and the registered connection therefore have to be dropped here.
    [[noreturn]] void Fail(const QString& iMessage)
    {
        fQuery.reset();
        QSqlDatabase::removeDatabase(fConnectionName);
        throw EMessage(iMessage);
    }

    QString fConnectionName;
    std::unique_ptr<QSqlQuery> fQuery;
    int fCount = 0;
};

} // namespace

QString AccessConnectionString(const QString& iFilename)
{
    // The braces let the name contain a semicolon: "a;b.mdb" gives "DBQ={a;b.mdb};". A closing
    // brace would end the value early, so such names are refused.
    if (iFilename.contains(u'}'))
        throw EMessage(QStringLiteral("The file name \"%1\" cannot be opened: it contains \"}\".").arg(iFilename));
    return QStringLiteral("Driver={MDBTools};DBQ={%1};").arg(iFilename);
}

std::unique_ptr<TImportTableReader> OpenAccessTable(const QString& iFilename, const QString& iTable)
{
    return std::make_unique<TODBCTableReader>(iFilename, iTable);
}

void SetImportTableReaderFactory(TImportTableReaderFactory iFactory)
{
    // An empty factory brings back the ODBC reader. Imports that have already copied the old
    // factory go on with it.
    const std::lock_guard lock(gReaderLock);
    ReaderFactory() = std::move(iFactory);
}

KV_DEFINE_CLASS(TBaseMDBDBImporter, [](TClassInfoBuilder<TBaseMDBDBImporter>&) {})

void TBaseMDBDBImporter::ImportWithCallback(IDBAccess* iDatabase, const QString& iFilename,
                                            const TItemCallback& iCallbackModified,
                                            const TItemCallback& iCallbackNew, IProgressIndicator* iProgressIndicator)
{
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgressIndicator);
    TImportTableReaderFactory factory;
    {
        // The lock is held just for the copy. Opening the table can take long and runs outside it.
        const std::lock_guard lock(gReaderLock);
        factory = ReaderFactory();
    }
    const std::unique_ptr<TImportTableReader> table =
        factory ? factory(iFilename, GetTableName()) : OpenAccessTable(iFilename, GetTableName());
    const TRef<ISimpleProgressIndicatorAccess> access =
        progress->StartSimpleProgress(table->RecordCount(), rmNumber);
    while (table->Next()) {
        QString title;
        // ImportRecord takes the callback for new items first, the reverse of this method's order.
        // Both have the same type, so the compiler would not notice a swap.
        ImportRecord(iDatabase, *table, title, iCallbackNew, iCallbackModified);
        if (access) {
            if (!title.isEmpty())
                access->SetCurrentItem(title);
            // Counts skipped rows as well, which keeps the steps in line with RecordCount. A row
            // without a title leaves the previous caption standing.
            access->StepIt();
        }
    }
}

KV_DEFINE_CLASS(TBaseCarmenDBImporter, [](TClassInfoBuilder<TBaseCarmenDBImporter>&) {})

QString TBaseCarmenDBImporter::Text(const TImportTableReader& iRecord, const char* iName)
{
    const QVariant value = iRecord.Field(QString::fromLatin1(iName));
    return value.isNull() ? QString() : value.toString();
}

double TBaseCarmenDBImporter::Milliseconds(const TImportTableReader& iRecord, const char* iName)
{
    // NULL becomes 0, as does text that is not a number. The value stays in milliseconds, and
    // callers divide by 1000 for the seconds that items use.
    const QVariant value = iRecord.Field(QString::fromLatin1(iName));
    return value.isNull() ? 0 : value.toDouble();
}

KV_DEFINE_CLASS(TCarmenDigitalDBImporter, [](TClassInfoBuilder<TCarmenDigitalDBImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CarmenDigital")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Carmen digital.mdb")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("mdb")));
})

void TCarmenDigitalDBImporter::ImportRecord(IDBAccess* iDatabase, const TImportTableReader& iRecord, QString& oTitle,
                                            const TItemCallback&, const TItemCallback& iCallbackModified)
{
    const TRef<IPlaylistItem> item = LibraryReverseLookup(iDatabase, Text(iRecord, "path"));
    if (!item)
        return;
    // Here the copy keeps the old state and the item itself is edited, so the copy must be made
    // before the first setter.
    const TRef<IPlaylistItem> original = ClonePlaylistItem(item.Get());
    item->SetArtist(Text(iRecord, "Artiest"));
    item->SetTitle(Text(iRecord, "Titel"));
    const double duration = item->GetDuration();
    // Zero and NULL mean that the row has no such position, and the item keeps its own. An intro
    // of 12500 becomes 12.5 seconds.
    if (const double intro = Milliseconds(iRecord, "Intro"); intro > 0)
        item->SetCuePosition(ptRamp1, intro / 1000);
    if (const double start = Milliseconds(iRecord, "StartPos"); start > 0)
        item->SetCuePosition(ptCueIn, start / 1000);
    // Counted back from the end of the item: with a duration of 200 seconds, 15000 puts the outro
    // at 185.
    if (const double outro = Milliseconds(iRecord, "Outtro"); outro > 0)
        item->SetCuePosition(ptOutro, duration - outro / 1000);
    if (const double mix = Milliseconds(iRecord, "OuttroMix"); mix > 0)
        item->SetCuePosition(ptFadeOut, duration - mix / 1000);
    item->SetExternalID(Text(iRecord, "TrackID"));
    SetItemAttribute(item.Get(), TranslatedAttributeName("Composer"), Text(iRecord, "Componist"));
    SetItemAttribute(item.Get(), TranslatedAttributeName("Year"), Text(iRecord, "Jaartal"));
    SetItemAttribute(item.Get(), TranslatedAttributeName("Language"), Text(iRecord, "Taal"));
    SetItemAttribute(item.Get(), TranslatedAttributeName("Tempo"), Text(iRecord, "Tempo"));
    SetItemAttribute(item.Get(), TranslatedAttributeName("Genre"), Text(iRecord, "Genre"));
    if (!PlaylistItemsEqual(item.Get(), original.Get()))
        iCallbackModified(item.Get());
    // Set even when nothing changed, so the progress display still names the item.
    oTitle = item->GetSummary();
}

KV_DEFINE_CLASS(TCarmenJinglesDBImporter, [](TClassInfoBuilder<TCarmenJinglesDBImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CarmenJingles")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Carmen jingles.mdb")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("mdb")));
})

void TCarmenJinglesDBImporter::ImportRecord(IDBAccess* iDatabase, const TImportTableReader& iRecord, QString& oTitle,
                                            const TItemCallback&, const TItemCallback& iCallbackModified)
{
    const TRef<IPlaylistItem> item = LibraryReverseLookup(iDatabase, Text(iRecord, "path"));
    if (!item)
        return;
    const TRef<IPlaylistItem> original = ClonePlaylistItem(item.Get());
    // In this table "Titel" fills the artist and "Omschrijving" the title, unlike in the importer
    // above.
    item->SetArtist(Text(iRecord, "Titel"));
    item->SetTitle(Text(iRecord, "Omschrijving"));
    const double duration = item->GetDuration();
    // These three positions are written without a test for zero. With a duration of 10 seconds, an
    // "Outtro" of 2000 puts the outro at 8, and 0 or NULL puts it at 10.
    item->SetCuePosition(ptRamp1, Milliseconds(iRecord, "Intro") / 1000);
    item->SetCuePosition(ptOutro, duration - Milliseconds(iRecord, "Outtro") / 1000);
    item->SetCuePosition(ptFadeOut, duration - Milliseconds(iRecord, "Mix") / 1000);
    item->SetExternalID(Text(iRecord, "IDtext"));
    SetItemAttribute(item.Get(), TranslatedAttributeName("Tempo"), Text(iRecord, "Tempo"));
    // This attribute has a fixed name, whereas "Tempo" goes through TranslatedAttributeName.
    SetItemAttribute(item.Get(), QStringLiteral("Carmen Jingle Category"), Text(iRecord, "Categorie"));
    if (!PlaylistItemsEqual(item.Get(), original.Get()))
        iCallbackModified(item.Get());
    oTitle = item->GetSummary();
}
