/*
 * Turns library items into CSV rows and CSV rows back into library items. On export, BeginExport
 * settles the column list first, and the header line and DoGenerateLine then both work from that
 * list, so it must run before them. On import, BeginImport resets the state, PrepareRecords
 * fetches the items of a group of records by ID in one request, and ImportLine takes the first
 * record as the header and each later one as an item. ImportLine changes a copy of the item it
 * finds and compares the two to decide whether to report it. Columns that ApplyFields does not
 * know end up as attributes.
 */
#include "DB/Exchange/CSVLibraryExchange.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBExceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString cCSVExportSection = QStringLiteral("CSVDBExport");

// Uses a point as decimal separator whatever the locale, so 12.3456 becomes "12.346".
QString Fixed3(double iValue)
{
    return QString::number(iValue, 'f', 3);
}

// Exactly zero becomes an empty cell. ApplyFields reads an empty cell back as 0, so the value
// survives the round trip.
QString SecondsOrEmpty(double iValue)
{
    return iValue == 0 ? QString() : Fixed3(iValue);
}

// Drops the two-letter prefix of the enumerator, so ptCueIn gives the column "CueIn". The importer
// builds its column names with this same function, which keeps both sides in step.
QString CueKey(TCuePositionType iType)
{
    return EnumName(iType).mid(2);
}

// Swaps the enumerator's prefix for "Level", so ltPeak gives "LevelPeak".
QString LevelKey(TLevelType iType)
{
    return QStringLiteral("Level") + EnumName(iType).mid(2);
}

// Drops the prefix "pit", which ApplyFields puts back before it looks the name up.
QString ItemTypeKey(TPlaylistItemType iType)
{
    return EnumName(iType).mid(3);
}

// Accepts a decimal comma as well as a point: "3,5" gives 3.5. Thousands separators are not
// understood: "1.234,5" turns into "1.234.5" and fails. Empty text fails too, and the callers then
// choose their own fallback.
double ParseDecimal(const QString& iText, bool& oOK)
{
    QString text = iText;
    text.replace(u',', u'.');
    return text.toDouble(&oOK);
}

// Compares in whole thousandths, the precision of the file. A stored 12.3456 is exported as
// 12.346; both round to 12346, so reading the row back does not count as a change.
bool DiffersAt3(double iFirst, double iSecond)
{
    return std::llround(iFirst * 1000) != std::llround(iSecond * 1000);
}

// Takes a value out of the row: true when the column was there.
bool Take(QMap<QString, QString>& ioRow, const QString& iName, QString& oValue)
{
    // The entry is removed because ApplyFields stores whatever is left in the row as attributes.
    // When the column is missing, oValue keeps its former content, so callers must look at the
    // result first.
    const auto found = ioRow.find(iName);
    if (found == ioRow.end())
        return false;
    oValue = found.value();
    ioRow.erase(found);
    return true;
}

// The delimiter (decided once, from the header) and the column names.
void HeaderFields(const QString& iLine, QChar& oDelimiter, QStringList& oFields)
{
    oDelimiter = DetectCSVDelimiter(iLine);
    oFields = SplitCSVRecord(iLine, oDelimiter);
    for (QString& field : oFields)
        field = field.trimmed();
}

} // namespace

const QStringList& CSVLibraryFixedColumns()
{
    // Built once on the first call; the returned reference stays valid from then on. The order
    // here is the column order of the file.
    static const QStringList columns = [] {
        QStringList names{QStringLiteral("ID"),       QStringLiteral("ExternalID"), QStringLiteral("Filename"),
                          QStringLiteral("Title"),    QStringLiteral("Artist"),     QStringLiteral("Comment"),
                          QStringLiteral("ItemType"), QStringLiteral("EndType"),    QStringLiteral("Duration"),
                          QStringLiteral("EffectiveDuration")};
        for (int type = 0; type < cCuePositionCount; ++type)
            names << CueKey(TCuePositionType(type));
        names << QStringLiteral("Amplification");
        for (const TLevelType type : {ltPeak, ltTruePeak, ltLoudness})
            names << LevelKey(type);
        return names;
    }();
    return columns;
}

// The base class registers without attributes. The three concrete exporters share the extension
// csv, so the class ID is what tells them apart.
KV_DEFINE_CLASS(TBaseCSVDBExporter, [](TClassInfoBuilder<TBaseCSVDBExporter>&) {})
KV_DEFINE_CLASS(TCSVDBExporter, [](TClassInfoBuilder<TCSVDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CSV")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("CSV file")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
})
KV_DEFINE_CLASS(TCSVNoIDsDBExporter, [](TClassInfoBuilder<TCSVNoIDsDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CSVNoIDs")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("CSV file (without IDs)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
})
KV_DEFINE_CLASS(TCSVZeroPadDBExporter, [](TClassInfoBuilder<TCSVZeroPadDBExporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CSV0Pad")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("CSV file (zero-padded IDs)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
})

TBaseCSVDBExporter::TBaseCSVDBExporter(IInstanceData* iInstance)
    : TLineBasedDBLibraryExporter(iInstance)
{
    // The setting may hold a backslash followed by "t" to mean a tab. Of any other text just the
    // first character counts, and an empty setting keeps the comma.
    const QString delimiter = ImportSetting(iInstance, cCSVExportSection, QStringLiteral("Delimiter"), QStringLiteral(","));
    if (delimiter == QLatin1String("\\t"))
        fCSVDelimiter = u'\t';
    else if (!delimiter.isEmpty())
        fCSVDelimiter = delimiter[0];
    // An empty setting turns quoting off; fCSVQuoteChar then keeps its default but is passed on
    // together with fQuoted = false.
    const QString quote = ImportSetting(iInstance, cCSVExportSection, QStringLiteral("QuoteChar"), QStringLiteral("\""));
    fQuoted = !quote.isEmpty();
    if (fQuoted)
        fCSVQuoteChar = quote[0];
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    fCSVFilterNewline =
        config && config->ReadOnOff(iInstance->GetProductName(), cCSVExportSection, QStringLiteral("FilterNewline"), false);
}

void TBaseCSVDBExporter::BeginExport(IDBAccess* iDatabase)
{
    // The fixed columns come first, so an attribute of the same name finds its column taken and
    // adds none.
    fFields = CSVLibraryFixedColumns();
    QStringList extra;
    if (const TRef<IStandardAttributeList> standard = iDatabase->GetStandardAttributes()) {
        const TRef<IStrings> names = standard->GetNames();
        for (int index = 0; index < names->GetCount(); ++index)
            extra << names->GetItem(index);
    }
    // Asks the station for its attribute names. The reply may list plain strings or objects with a
    // "name"; a reply that is not an array adds no columns.
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->SetValue(QStringLiteral("attributes"), QStringLiteral("1"));
    const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
        QStringLiteral("GET"), QStringLiteral("/items"), iDatabase->GetDefaultStation(), parameters.Get(), nullptr,
        nullptr);
    if (reply && reply->GetType() == ptArray) {
        const TRef<IPersistentArray> array = reply->AsArray();
        for (int index = 0; index < array->GetCount(); ++index) {
            const TRef<IPersistentStorage> element = array->GetItem(index);
            if (element && element->GetType() == ptString)
                extra << element->AsString()->GetValue();
            else if (element && element->GetType() == ptObject)
                extra << element->AsObject()->FindString(QStringLiteral("name"), QString());
        }
    }
    // Both sources can give the same name, and an object without a name gives an empty one.
    // Neither may become a column: a second column of one name would never be filled, because
    // fFieldColumns holds one index per name.
    for (const QString& name : extra)
        if (!name.isEmpty() && !fFields.contains(name))
            fFields << name;
    // Must be rebuilt whenever fFields changes, since DoGenerateLine finds its cells through these
    // indexes.
    fFieldColumns.clear();
    for (qsizetype column = 0; column < fFields.size(); ++column)
        fFieldColumns.insert(fFields[column], column);
}

void TBaseCSVDBExporter::GetHeaderLines(IDBAccess*, int, QStringList& ioLines)
{
    // The names go through the same quoting and delimiter as the rows, so a name that contains the
    // delimiter is treated like any such value.
    ioLines << JoinValues(fFields);
}

QString TBaseCSVDBExporter::ExportedID(IPlaylistItem* iItem) const
{
    return iItem->GetDatabaseID();
}

QString TCSVNoIDsDBExporter::ExportedID(IPlaylistItem*) const
{
    // The ID column stays in the file with empty cells. On import an empty ID makes ImportLine go
    // on to the file name, the external ID and then artist and title.
    return {};
}

QString TCSVZeroPadDBExporter::ExportedID(IPlaylistItem* iItem) const
{
    bool ok = false;
    const qint64 id = iItem->GetDatabaseID().toLongLong(&ok);
    // Pads to eight digits, so 42 becomes "00000042"; longer numbers are not cut. An ID that is
    // not a number is written as "00000000".
    return QStringLiteral("%1").arg(ok ? id : 0, 8, 10, QChar(u'0'));
}

void TBaseCSVDBExporter::DoGenerateLine(IDBAccess*, IPlaylistItem* iItem, QString& oLine)
{
    // One cell per column; a column's first value counts, so an attribute
    // never replaces a fixed column of the same name.
    QStringList row(fFields.size());
    // Kept apart from the cell text because an empty value counts as filled too: an item with an
    // empty title keeps that cell empty even if it has an attribute named "Title".
    std::vector<bool> filled(size_t(fFields.size()), false);
    const auto fill = [&](const QString& iName, const QString& iValue) {
        // Gives -1 for a name without a column. An attribute that BeginExport did not learn of is
        // therefore left out of the file, as the header is already fixed.
        const qsizetype column = fFieldColumns.value(iName, -1);
        if (column >= 0 && !filled[size_t(column)]) {
            row[column] = iValue;
            filled[size_t(column)] = true;
        }
    };
    // A value that cannot be read leaves its column empty.
    const auto put = [&fill](const QString& iName, const auto& iValue) {
        try {
            fill(iName, iValue());
        } catch (const std::exception&) {
        }
    };
    put(QStringLiteral("ID"), [&] { return ExportedID(iItem); });
    put(QStringLiteral("ExternalID"), [&] { return iItem->GetExternalID(); });
    // Null for anything but a file item; the file name and the levels below depend on it.
    const TRef<IFilePlaylistItem> file = iItem->IsFile() ? iItem->AsFile() : TRef<IFilePlaylistItem>();
    put(QStringLiteral("Filename"), [&] { return file ? file->GetFilename() : QString(); });
    put(QStringLiteral("Title"), [&] { return iItem->GetTitle(); });
    put(QStringLiteral("Artist"), [&] { return iItem->GetArtist(); });
    put(QStringLiteral("Comment"), [&] { return iItem->GetComment(); });
    put(QStringLiteral("ItemType"), [&] { return ItemTypeKey(iItem->GetItemType()); });
    put(QStringLiteral("EndType"), [&] { return iItem->GetEndType(); });
    put(QStringLiteral("Duration"), [&] { return SecondsOrEmpty(iItem->GetDuration()); });
    put(QStringLiteral("EffectiveDuration"), [&] { return SecondsOrEmpty(iItem->GetEffectivePlaybackDuration()); });
    if (iItem->IsCueable())
        for (int type = 0; type < cCuePositionCount; ++type)
            put(CueKey(TCuePositionType(type)),
                [&] { return SecondsOrEmpty(iItem->GetCuePosition(TCuePositionType(type))); });
    if (iItem->IsPlayable())
        put(QStringLiteral("Amplification"), [&] { return Fixed3(iItem->GetAmplification()); });
    if (file)
        for (const TLevelType type : {ltPeak, ltTruePeak, ltLoudness})
            put(LevelKey(type), [&] {
                // A level of -1000 is written as an empty cell, and ApplyFields turns an empty
                // cell back into -1000.
                const double level = file->GetLevel(type);
                return level == -1000 ? QString() : Fixed3(level);
            });
    const TRef<IStrings> attributes = iItem->GetAttributes();
    for (int index = 0; attributes && index < attributes->GetCount(); ++index) {
        const QString entry = attributes->GetItem(index);
        // Splits at the first "=", so "Note=a=b" gives the name "Note" and the value "a=b".
        // Entries without "=" or without a name are passed over.
        const qsizetype separator = entry.indexOf(u'=');
        if (separator > 0)
            fill(entry.left(separator), entry.mid(separator + 1));
    }
    // Runs after every cell is filled, so attributes are covered as well. A carriage return and
    // line feed pair ends up as one space. With the setting off, line breaks stay inside the value
    // and ReadRecord has to join the lines again.
    if (fCSVFilterNewline)
        for (QString& value : row) {
            value.replace(u'\r', u' ');
            value.remove(u'\n');
        }
    oLine = JoinValues(row);
}

QString TBaseCSVDBExporter::JoinValues(const QStringList& iValues) const
{
    // Room for two quotes and a delimiter per value. This is an estimate to save reallocations;
    // the string still grows when a value needs more.
    qsizetype size = 0;
    for (const QString& value : iValues)
        size += value.size() + 3;
    QString line;
    line.reserve(size);
    for (qsizetype index = 0; index < iValues.size(); ++index) {
        if (index > 0)
            line += fCSVDelimiter;
        AppendCSVValue(line, iValues[index], fCSVQuoteChar, fQuoted);
    }
    return line;
}

// The importers share the extension csv and differ in class ID. Their behaviour differs in
// fExactMatch alone, which turns off the search by artist and title.
KV_DEFINE_CLASS(TBaseCSVDBImporter, [](TClassInfoBuilder<TBaseCSVDBImporter>&) {})
KV_DEFINE_CLASS(TCSVDBImporter, [](TClassInfoBuilder<TCSVDBImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CSV")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("CSV file")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
})
KV_DEFINE_CLASS(TExactCSVDBImporter, [](TClassInfoBuilder<TExactCSVDBImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CSVExact")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("CSV file (exact match)")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
})

void TBaseCSVDBImporter::BeginImport(IDBAccess*)
{
    // Forgets the header of an earlier import, so that the next record handed to ImportLine is
    // read as column names.
    fFields.clear();
    fFirstLine = true;
    fGroupIDs.clear();
    fGroupItems.clear();
}

void TBaseCSVDBImporter::PrepareRecords(IDBAccess* iDatabase, const QStringList& iRecords)
{
    // Cleared before any return below; otherwise ItemByID would answer from the items of the
    // previous group.
    fGroupIDs.clear();
    fGroupItems.clear();
    qsizetype first = 0;
    QChar delimiter = fDelimiter;
    QStringList fields = fFields;
    // In the first group the header has not reached ImportLine yet, so it is parsed here into
    // local copies. fFirstLine and the members stay untouched because ImportLine will still
    // receive the same record and must skip it as the header.
    if (fFirstLine) {
        if (iRecords.isEmpty())
            return;
        HeaderFields(iRecords[0], delimiter, fields);
        first = 1;
    }
    // The row keeps the last of two columns of one name.
    const qsizetype column = fields.lastIndexOf(QStringLiteral("ID"));
    if (column < 0)
        return;
    QStringList ids;
    for (qsizetype index = first; index < iRecords.size(); ++index) {
        const QStringList values = SplitCSVRecord(iRecords[index], delimiter);
        if (column >= values.size())
            continue;
        const QString id = values[column].trimmed();
        bool isNumber = false;
        const qint64 number = id.toLongLong(&isNumber);
        // Takes just the plain form of a number from 0 to 2147483647, because the reply is matched
        // by text. "42" passes, while "0042" and "+42" do not, since the number prints as "42";
        // ItemByID looks those up singly. A repeated ID is requested once.
        if (!isNumber || number < 0 || number > std::numeric_limits<qint32>::max() || QString::number(number) != id
            || fGroupIDs.contains(id))
            continue;
        // Membership means that the ID was asked for, not that it was found. ItemByID relies on
        // this difference.
        fGroupIDs.insert(id);
        ids << id;
    }
    if (ids.isEmpty())
        return;
    const TRef<IPersistentArray> objects =
        iDatabase->GetPlaylistItemDataMulti(MakeRef<TStringsAdapter>(ids).Get(), true, nullptr);
    for (int index = 0; objects && index < objects->GetCount(); ++index) {
        const TRef<IPersistentStorage> element = objects->GetItem(index);
        if (element && element->GetType() == ptObject) {
            const TRef<IPersistentObject> object = element->AsObject();
            fGroupItems.insert(object->FindString(QStringLiteral("DatabaseID"), QString()), object);
        }
    }
}

TRef<IPlaylistItem> TBaseCSVDBImporter::ItemByID(IDBAccess* iDatabase, const QString& iID)
{
    if (fGroupIDs.contains(iID)) {
        // An ID that was asked for but is absent from the reply gives null here, so the line is
        // skipped without a second request.
        const TRef<IPersistentObject> object = fGroupItems.value(iID);
        return object ? iDatabase->DeserializePlaylistItem(object.Get()) : TRef<IPlaylistItem>();
    }
    try {
        return iDatabase->CreatePlaylistItem(iID, false);
    } catch (const EDBBackendException& e) {
        // An unknown ID skips the line; any other failure ends the import.
        if (e.Code() != 404)
            throw;
    }
    return {};
}

bool TBaseCSVDBImporter::ReadRecord(TImportLineReader& ioReader, QString& oRecord)
{
    QString ending;
    // Fails only when no line is left at the start of a record. The line break comes separately in
    // ending, so that it can be put back if the record continues.
    if (!ioReader.ReadLine(oRecord, &ending))
        return false;
    QString next;
    // A quoted value goes on over its line breaks, kept as they were.
    while (!CSVRecordComplete(oRecord)) {
        // Checked before each further line is added, so a quote that is never closed cannot gather
        // the rest of a large file in memory.
        if (oRecord.size() > cMaxImportRecordBytes)
            throw EInOutError(QStringLiteral("A record is longer than %1 bytes.").arg(cMaxImportRecordBytes));
        // Saved first because the next ReadLine overwrites ending with the break of the following
        // line.
        const QString lineEnd = ending;
        // At the end of the input an unfinished quoted value is kept, and what was read so far
        // counts as the record.
        if (!ioReader.ReadLine(next, &ending))
            break;
        oRecord += lineEnd;
        oRecord += next;
    }
    return true;
}

void TBaseCSVDBImporter::ImportLine(IDBAccess* iDatabase, const QString& iLine, const TItemCallback& iCallbackModified,
                                    const TItemCallback& iCallbackNew, QString& oTitle)
{
    if (fFirstLine) {
        fFirstLine = false;
        HeaderFields(iLine, fDelimiter, fFields);
        return;
    }
    const QStringList values = SplitCSVRecord(iLine, fDelimiter);
    QMap<QString, QString> row;
    // Values beyond the header have no name and are dropped. Columns missing at the end of a short
    // line do not enter the row, so those fields of the item stay as they are.
    for (qsizetype index = 0; index < std::min(values.size(), fFields.size()); ++index) {
        // A cell holding just "-" leaves its field alone, as if the column were missing. An empty
        // cell is different: it enters the row and, for example, clears the title.
        if (values[index] == QLatin1String("-"))
            continue;
        row.insert(fFields[index], values[index].trimmed());
    }
    TRef<IPlaylistItem> found;
    QString id;
    // A filled ID decides alone. When the library does not know it, the line is skipped and
    // neither the file name nor the other keys are tried.
    if (Take(row, QStringLiteral("ID"), id) && !id.isEmpty()) {
        found = ItemByID(iDatabase, id);
        if (!found)
            return;
    }
    QString filename;
    // Taken out before the lookups, so neither key can end up as an attribute. The file name
    // serves to find or create an item; it is not written to an item that was found.
    const bool hasFilename = Take(row, QStringLiteral("Filename"), filename);
    QString externalID;
    const bool hasExternalID = Take(row, QStringLiteral("ExternalID"), externalID);
    if (!found && hasFilename && !filename.isEmpty())
        found = LibraryReverseLookup(iDatabase, filename);
    if (!found && hasExternalID && !externalID.isEmpty()) {
        // Unlike an unknown ID, an unknown external ID does not end the line: the search goes on
        // with artist and title. Other backend errors leave the import.
        try {
            found = iDatabase->CreatePlaylistItem(externalID, true);
        } catch (const EDBBackendException& e) {
            if (e.Code() != 404)
                throw;
        }
    }
    // Read without removing them, because ApplyFields still has to set both on the item.
    const QString artist = row.value(QStringLiteral("Artist"));
    const QString title = row.value(QStringLiteral("Title"));
    if (!found && !fExactMatch && !artist.isEmpty() && !title.isEmpty())
        found = FindByArtistAndTitle(iDatabase, artist, title);
    TRef<IPlaylistItem> item;
    if (found) {
        // The changes go to a copy, and found stays as the library has it for the comparison at
        // the end.
        item = ClonePlaylistItem(found.Get());
    } else {
        item = !filename.isEmpty() ? CreateImportedFileItem(Factory(), filename, false)
                                   : Factory().CreateDummyPlaylistItem();
        // A new item must not claim a place in a database, so both marks are emptied.
        item->SetDatabase(QString());
        item->SetDatabaseID(QString());
    }
    // Without an ExternalID column the item keeps its external ID.
    if (hasExternalID)
        item->SetExternalID(externalID);
    ApplyFields(item.Get(), row);
    // Read after the fields are applied, so the caller sees the title from the file.
    oTitle = item->GetTitle();
    // A new item is reported in any case, a found one only when the row really changed something.
    if (!found)
        iCallbackNew(item.Get());
    else if (!PlaylistItemsEqual(item.Get(), found.Get()))
        iCallbackModified(item.Get());
}

TRef<IPlaylistItem> TBaseCSVDBImporter::FindByArtistAndTitle(IDBAccess* iDatabase, const QString& iArtist,
                                                             const QString& iTitle)
{
    // Lower case serves as cache key and for the comparisons, so "ABC" and "abc" share one
    // request. Further titles by the same artist are answered from the cache.
    const QString artist = iArtist.toLower();
    auto cached = fTitleCache.find(artist);
    if (cached == fTitleCache.end()) {
        const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
        parameters->SetValue(QStringLiteral("fields"), QStringLiteral("Artist"));
        parameters->SetValue(QStringLiteral("search"), artist);
        const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
            QStringLiteral("GET"), QStringLiteral("/items"), iDatabase->GetDefaultStation(), parameters.Get(),
            nullptr, nullptr);
        // A reply that is not an array is cached as an empty one, so the same artist is not asked
        // for again.
        cached = fTitleCache.insert(artist, reply && reply->GetType() == ptArray ? reply->AsArray()
                                                                                 : CreatePersistentArray());
    }
    const QString title = iTitle.toLower();
    const TRef<IPersistentArray>& objects = cached.value();
    for (int index = 0; index < objects->GetCount(); ++index) {
        const TRef<IPersistentStorage> element = objects->GetItem(index);
        if (!element || element->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> object = element->AsObject();
        // The search reply is not taken at its word: artist and title must both match in full
        // apart from case. The first such item wins.
        if (object->FindString(QStringLiteral("Artist"), QString()).toLower() == artist
            && object->FindString(QStringLiteral("Title"), QString()).toLower() == title)
            return iDatabase->DeserializePlaylistItem(object.Get());
    }
    return {};
}

void TBaseCSVDBImporter::ApplyFields(IPlaylistItem* iItem, QMap<QString, QString>& ioRow)
{
    // Each known column is taken out of the row as it is applied, because the loop at the end
    // stores the remainder as attributes.
    QString value;
    if (Take(ioRow, QStringLiteral("Title"), value))
        iItem->SetTitle(value);
    if (Take(ioRow, QStringLiteral("Artist"), value))
        iItem->SetArtist(value);
    if (Take(ioRow, QStringLiteral("Comment"), value))
        iItem->SetComment(value);
    if (Take(ioRow, QStringLiteral("EndType"), value))
        iItem->SetEndType(value);
    if (Take(ioRow, QStringLiteral("ItemType"), value)) {
        // A type name that is not in the enumeration is ignored and the item keeps its type; the
        // column is used up either way.
        const int ordinal = EnumTypeInfo<TPlaylistItemType>().OrdinalOf(QStringLiteral("pit") + value);
        if (ordinal >= 0)
            iItem->SetItemType(TPlaylistItemType(ordinal));
    }
    bool ok = false;
    if (Take(ioRow, QStringLiteral("Duration"), value)) {
        double duration = ParseDecimal(value, ok);
        if (!ok)
            duration = 0;
        // Setting the value only on a visible difference keeps the finer stored value, and an
        // unchanged row does not make the item look modified.
        if (DiffersAt3(duration, iItem->GetDuration()))
            iItem->SetDuration(duration);
    }
    // Exported for information and not applied; it is removed so that it does not become an
    // attribute.
    ioRow.remove(QStringLiteral("EffectiveDuration"));
    if (iItem->IsCueable())
        for (int type = 0; type < cCuePositionCount; ++type)
            if (Take(ioRow, CueKey(TCuePositionType(type)), value)) {
                double position = ParseDecimal(value, ok);
                if (!ok)
                    position = 0;
                if (DiffersAt3(position, iItem->GetCuePosition(TCuePositionType(type))))
                    iItem->SetCuePosition(TCuePositionType(type), position);
            }
    if (iItem->IsPlayable() && Take(ioRow, QStringLiteral("Amplification"), value)) {
        double amplification = ParseDecimal(value, ok);
        if (!ok)
            amplification = 0;
        if (DiffersAt3(amplification, iItem->GetAmplification()))
            iItem->SetAmplification(amplification);
    }
    if (iItem->IsFile()) {
        const TRef<IFilePlaylistItem> file = iItem->AsFile();
        for (const TLevelType type : {ltPeak, ltTruePeak, ltLoudness})
            if (Take(ioRow, LevelKey(type), value)) {
                double level = ParseDecimal(value, ok);
                // Falls back to -1000 and not 0, matching the empty cell that the exporter writes
                // for that value.
                if (!ok)
                    level = -1000;
                if (DiffersAt3(level, file->GetLevel(type)))
                    file->SetLevel(type, level);
            }
    }
    // What is left is treated as attributes, named by their column headers. Values that already
    // match are not written again.
    const TRef<IStrings> attributes = iItem->GetAttributes();
    for (auto entry = ioRow.cbegin(); entry != ioRow.cend(); ++entry)
        if (attributes->GetValue(entry.key()) != entry.value())
            attributes->SetValue(entry.key(), entry.value());
}
