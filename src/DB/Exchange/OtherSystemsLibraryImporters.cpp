/*
 * Imports library data from the exports of other systems: CSV with 45 or 50 columns, delimited
 * text and XML. The importers share one path: find the item by file name, clone it before the
 * first change, write the fields, and let Report compare the two. The CSV formats only update
 * items that the library knows, while the text and XML formats also create missing ones. In the
 * line-based formats BeginImport has to run before the first ImportLine, since it loads the
 * switches, the separator and the storage location. The XML importer replaces the whole loop and
 * takes extra attributes from a configured list of names and paths.
 */
#include "DB/Exchange/OtherSystemsLibraryImporters.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBTypes.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Formats/CSVPlaylistImporter.h"

#include <QRegularExpression>

namespace {

const QString cSAM4Section = QStringLiteral("SAM4Import");
const QString cDRS2006Section = QStringLiteral("DRS2006Import");
const QString cGSelectorSection = QStringLiteral("GSelectorImportAttributes");

// Binds the prefixes used in the queries below. XPath compares namespace URIs, not prefixes, so a
// file may use other prefixes for the same URIs. The paths from the configuration run against the
// same document, so prefixes that no fixed query here uses can still be needed by them.
const QString cGSelectorNamespaces = QStringLiteral(
    "xmlns:gs_pe=\"PEContentSchemaGS\" xmlns:gs_sl=\"SLContentSchemaGS\" xmlns:gs_g=\"GlobalSettingsSchemaGS\" "
    "xmlns:gs_s=\"SongSchemaGS\" xmlns:gs_l=\"LinkSchemaGS\" xmlns:gs_b=\"BreakSchemaGS\" "
    "xmlns:gs_st=\"StationSchemaGS\" xmlns:gs_n=\"NoteSchemaGS\" xmlns:gs_err=\"OperationStatusSchemaGS\" "
    "xmlns:gs_sch=\"ScheduleSchemaGS\" xmlns:gs_spot=\"SpotSchemaGS\" xmlns:gs_control=\"ControlSchemaGS\" "
    "xmlns:gs_pol=\"PolicySchemaGS\" xmlns:gs_syncpol=\"SynchronizationPolicySchemaGS\" "
    "xmlns:gs_root=\"GSelectorSchemaGS\"");

// Reads the switches once per import, so that a record does not go back to the configuration. A
// key that a format checks has to be in its list, or the hash holds no entry for it.
QHash<QString, bool> ReadSwitches(IInstanceData* iInstance, const QString& iSection, const QStringList& iKeys)
{
    QHash<QString, bool> switches;
    for (const QString& key : iKeys)
        switches.insert(key, ImportSettingOn(iInstance, iSection, key));
    return switches;
}

// Reports the item: new ones always, found ones when they changed.
void Report(IPlaylistItem* iItem, IPlaylistItem* iOriginal, const TItemCallback& iModified,
            const TItemCallback& iNew)
{
    // A null iOriginal marks an item created by this import. A found item that equals its clone
    // triggers neither callback.
    if (!iOriginal)
        iNew(iItem);
    else if (!PlaylistItemsEqual(iItem, iOriginal))
        iModified(iItem);
}

} // namespace

KV_DEFINE_CLASS(TBaseSAM4DBImporter, [](TClassInfoBuilder<TBaseSAM4DBImporter>&) {})
KV_DEFINE_CLASS(TSAM4DBImporter, [](TClassInfoBuilder<TSAM4DBImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SAM4")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SAM4 CSV")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
})
KV_DEFINE_CLASS(TSAM4NewDBImporter, [](TClassInfoBuilder<TSAM4NewDBImporter>& b) {
    // Both CSV importers claim the same extension, so the extension cannot tell the layouts apart;
    // ImportLine checks the column count instead.
    b.Attribute(ClassIDAttribute(QStringLiteral("SAM4New")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SAM4 CSV New")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
})

void TBaseSAM4DBImporter::BeginImport(IDBAccess*)
{
    fSettings = ReadSwitches(Instance(), cSAM4Section,
                             {QStringLiteral("ImportArtist"), QStringLiteral("ImportTitle"),
                              QStringLiteral("ImportComment"), QStringLiteral("ImportCueIn"),
                              QStringLiteral("ImportRamp"), QStringLiteral("ImportFadeOut"),
                              QStringLiteral("ImportAttributes"), QStringLiteral("ImportSongtype")});
}

// Picks cue points out of one field that holds letter=number pairs in milliseconds. "c=1500
// f=180250" sets the cue in to 1.5 s and the fade out to 180.25 s. A letter that is missing, or
// whose switch is off, leaves the item's position as it was.
void TBaseSAM4DBImporter::ApplyCueField(IPlaylistItem* iItem, const QString& iField) const
{
    const auto apply = [&](const char* iLetter, TCuePositionType iType, const QString& iKey) {
        if (!Setting(iKey))
            return;
        // The pattern is not anchored, so the pair may stand anywhere in the field and the first
        // match counts. Only digits may follow the equals sign, so "c=-5" does not match.
        const QRegularExpression pattern(QString::fromLatin1(iLetter) + QStringLiteral("=(\\d+)"));
        const QRegularExpressionMatch match = pattern.match(iField);
        if (!match.hasMatch())
            return;
        bool ok = false;
        const qint32 milliseconds = match.captured(1).toInt(&ok);
        // The match is all digits, so the conversion fails only when the number exceeds
        // 2147483647. The exception is not caught in the record loop and ends the import.
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(match.captured(1)));
        // Dividing by 1000.0 rather than 1000 keeps the fraction of a second.
        iItem->SetCuePosition(iType, milliseconds / 1000.0);
    };
    apply("c", ptCueIn, QStringLiteral("ImportCueIn"));
    apply("i", ptRamp1, QStringLiteral("ImportRamp"));
    apply("f", ptFadeOut, QStringLiteral("ImportFadeOut"));
    // The start of the next item has no switch of its own and follows the one for the fade out.
    apply("x", ptStartNext, QStringLiteral("ImportFadeOut"));
}

void TSAM4DBImporter::ImportLine(IDBAccess* iDatabase, const QString& iLine, const TItemCallback& iCallbackModified,
                                 const TItemCallback& iCallbackNew, QString& oTitle)
{
    const QStringList fields = SplitCSVFields(iLine);
    // The fields are addressed by fixed positions up to 36, so a row of any other width is skipped
    // rather than read from shifted columns. The import goes on with the next row.
    if (fields.size() != 45) {
        oTitle = QStringLiteral("[wrong column count]");
        return;
    }
    // The header row is recognised by its first column and leaves the progress title empty.
    if (fields[0] == QLatin1String("ID"))
        return;
    // Set before the lookup, so the progress also names files that the library does not hold.
    oTitle = fields[1];
    const TRef<IPlaylistItem> item = LibraryReverseLookup(iDatabase, fields[1]);
    if (!item)
        return;
    // The clone must be taken before the first setter. Taken later, it would already contain the
    // changes and Report would see no difference.
    const TRef<IPlaylistItem> original = ClonePlaylistItem(item.Get());
    if (Setting(QStringLiteral("ImportArtist")))
        item->SetArtist(fields[14]);
    if (Setting(QStringLiteral("ImportTitle")))
        item->SetTitle(fields[15]);
    if (Setting(QStringLiteral("ImportComment")))
        item->SetComment(fields[29]);
    // Called without a switch around it because ApplyCueField checks one for each letter.
    ApplyCueField(item.Get(), fields[36]);
    if (Setting(QStringLiteral("ImportAttributes"))) {
        SetItemAttribute(item.Get(), TranslatedAttributeName("Album"), fields[16]);
        SetItemAttribute(item.Get(), TranslatedAttributeName("ISRC"), fields[21]);
        SetItemAttribute(item.Get(), TranslatedAttributeName("Year"), fields[25]);
        SetItemAttribute(item.Get(), TranslatedAttributeName("Genre"), fields[26]);
    }
    // The original is never null here, so only the callback for modified items can fire.
    Report(item.Get(), original.Get(), iCallbackModified, iCallbackNew);
}

void TSAM4NewDBImporter::ImportLine(IDBAccess* iDatabase, const QString& iLine,
                                    const TItemCallback& iCallbackModified, const TItemCallback& iCallbackNew,
                                    QString& oTitle)
{
    const QStringList fields = SplitCSVFields(iLine);
    // This layout has 50 columns, and most values sit at other positions than in the 45-column
    // one. The two sets of indexes must not be mixed.
    if (fields.size() != 50) {
        oTitle = QStringLiteral("[wrong column count]");
        return;
    }
    if (fields[0] == QLatin1String("songID")) {
        oTitle = QStringLiteral("(skipped)");
        return;
    }
    // The progress shows column 1, which is also the artist, while the lookup uses the file name
    // in column 6.
    oTitle = fields[1];
    const TRef<IPlaylistItem> item = LibraryReverseLookup(iDatabase, fields[6]);
    if (!item)
        return;
    const TRef<IPlaylistItem> original = ClonePlaylistItem(item.Get());
    if (Setting(QStringLiteral("ImportArtist")))
        item->SetArtist(fields[1]);
    if (Setting(QStringLiteral("ImportTitle")))
        item->SetTitle(fields[2]);
    if (Setting(QStringLiteral("ImportComment")))
        item->SetComment(fields[34]);
    // This attribute name is not translated, so it stays the same in every user interface
    // language, unlike the names further down.
    if (Setting(QStringLiteral("ImportSongtype")))
        SetItemAttribute(item.Get(), QStringLiteral("SAM4 Songtype"), fields[9]);
    ApplyCueField(item.Get(), fields[41]);
    if (Setting(QStringLiteral("ImportAttributes"))) {
        SetItemAttribute(item.Get(), TranslatedAttributeName("Album"), fields[21]);
        SetItemAttribute(item.Get(), TranslatedAttributeName("ISRC"), fields[26]);
        SetItemAttribute(item.Get(), TranslatedAttributeName("Year"), fields[30]);
        SetItemAttribute(item.Get(), TranslatedAttributeName("Genre"), fields[31]);
        SetItemAttribute(item.Get(), TranslatedAttributeName("Picture"), fields[36]);
    }
    Report(item.Get(), original.Get(), iCallbackModified, iCallbackNew);
}

KV_DEFINE_CLASS(TDRS2006v3DBImporter, [](TClassInfoBuilder<TDRS2006v3DBImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DRS2006v3")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DRS2006 v3 HRDat")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("txt")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("csv")));
})

void TDRS2006v3DBImporter::BeginImport(IDBAccess* iDatabase)
{
    // File names in the export are joined to the location of the first storage; further storages
    // are not considered. Without a location no name could be resolved, so the import stops before
    // the file is opened.
    const TDBStorageInfoArray storages = iDatabase->GetStorages();
    if (storages.isEmpty() || storages.first().Location.isEmpty())
        throw EMessage(QStringLiteral("Cannot determine storage."));
    fStorageLocation = storages.first().Location;
    const QString delimiter = ImportSetting(Instance(), cDRS2006Section, QStringLiteral("Delimiter"), QStringLiteral(";"));
    // Only the first character of the setting counts: "||" separates at "|". A setting that is
    // present but empty falls back to the semicolon, which also avoids indexing an empty string.
    fSeparator = delimiter.isEmpty() ? u';' : delimiter[0];
    fSettings = ReadSwitches(Instance(), cDRS2006Section,
                             {QStringLiteral("ImportArtist"), QStringLiteral("ImportTitle"),
                              QStringLiteral("ImportAlbum"), QStringLiteral("ImportYear"),
                              QStringLiteral("ImportComment"), QStringLiteral("ImportEndType"),
                              QStringLiteral("ImportRamp"), QStringLiteral("ImportFadeOut"),
                              QStringLiteral("ImportCategory")});
}

void TDRS2006v3DBImporter::ImportLine(IDBAccess* iDatabase, const QString& iLine,
                                      const TItemCallback& iCallbackModified, const TItemCallback& iCallbackNew,
                                      QString& oTitle)
{
    const QStringList fields = SplitLooseFields(iLine, fSeparator);
    // The highest index read is 14, so 15 fields are the minimum. Additional fields are ignored,
    // unlike in the CSV formats, which demand an exact count.
    if (fields.size() < 15) {
        oTitle = QStringLiteral("?");
        return;
    }
    oTitle = fields[1];
    const QString filename = JoinStoragePath(fStorageLocation, fields[4]);
    TRef<IPlaylistItem> item = LibraryReverseLookup(iDatabase, filename);
    // Stays null when the library has no such item. Both isNew and Report rely on that to tell a
    // created item from a found one.
    TRef<IPlaylistItem> original;
    if (item)
        original = ClonePlaylistItem(item.Get());
    else
        item = CreateImportedFileItem(Factory(), filename, true);
    const bool isNew = !original;
    // The switches protect only the data of items that already exist. A new item has nothing to
    // protect and takes every field, even with all switches off.
    const auto wanted = [&](const char* iKey) { return isNew || Setting(QString::fromLatin1(iKey)); };
    if (wanted("ImportArtist"))
        item->SetArtist(fields[0]);
    if (wanted("ImportTitle"))
        item->SetTitle(fields[1]);
    // The new item was created without import tasks, so its duration comes from the record. A
    // found item keeps its own duration, and no switch changes that.
    if (isNew)
        item->SetDuration(ParseImportedDuration(fields[2]));
    if (wanted("ImportCategory"))
        SetItemAttribute(item.Get(), QStringLiteral("DRS2006 Category"), fields[3]);
    if (wanted("ImportAlbum"))
        SetItemAttribute(item.Get(), TranslatedAttributeName("Album"), fields[5]);
    if (wanted("ImportYear"))
        SetItemAttribute(item.Get(), TranslatedAttributeName("Year"), fields[6]);
    if (wanted("ImportComment"))
        item->SetComment(fields[14]);
    if (wanted("ImportEndType"))
        item->SetEndType(fields[8]);
    if (wanted("ImportRamp"))
        item->SetCuePosition(ptRamp1, ParseImportedDuration(fields[9]));
    if (wanted("ImportFadeOut"))
        item->SetCuePosition(ptFadeOut, ParseImportedDuration(fields[12]));
    // A new item is reported even if its fields were empty; a found one only if a field really
    // changed it.
    Report(item.Get(), original.Get(), iCallbackModified, iCallbackNew);
}

KV_DEFINE_CLASS(TBaseGSelectorDBImporter, [](TClassInfoBuilder<TBaseGSelectorDBImporter>&) {})
KV_DEFINE_CLASS(TGSelectorDBImporter, [](TClassInfoBuilder<TGSelectorDBImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("GSelector")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("GSelector Song XML")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("xml")));
})
KV_DEFINE_CLASS(TGSelectorLinkDBImporter, [](TClassInfoBuilder<TGSelectorLinkDBImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("GSelectorLink")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("GSelector Link XML")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("xml")));
})

void TBaseGSelectorDBImporter::ImportWithCallback(IDBAccess* iDatabase, const QString& iFilename,
                                                  const TItemCallback& iCallbackModified,
                                                  const TItemCallback& iCallbackNew,
                                                  IProgressIndicator* iProgressIndicator)
{
    // Pairs of attribute name and XPath, kept in the order of the configuration. Without an
    // instance or configuration the list stays empty and only the fixed fields are imported.
    QList<std::pair<QString, QString>> mapping;
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        if (const TRef<IConfigValues> lines =
                config->ReadSectionValues(Instance()->GetProductName(), cGSelectorSection))
            for (int index = 0; index < lines->GetCount(); ++index) {
                const QString line = lines->GetItem(index);
                // Splitting at the first equals sign leaves later ones in the path:
                // "Mood=gs_s:A[@n='1']" gives the name "Mood" and the path "gs_s:A[@n='1']".
                const qsizetype separator = line.indexOf(u'=');
                // Drops lines without an equals sign (-1) and lines with an empty name (0).
                if (separator > 0)
                    mapping.append({line.left(separator), line.mid(separator + 1)});
            }
    const TRef<IProgressIndicator> progress = ProgressOrDummy(iProgressIndicator);
    const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
    // The whole file is loaded and parsed at once, so neither the record cap nor the grouping of
    // the line-based importers applies here.
    document->SetXMLUTF8(ReadFileBytes(iFilename));
    // Has to come before the first query, which already uses these prefixes.
    document->SetSelectionNamespaces(cGSelectorNamespaces);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    const TRef<ISXMLNodeList> records =
        root->SelectNodes(IsLink() ? QStringLiteral("/gs_root:GSelector/gs_l:Link")
                                   : QStringLiteral("/gs_root:GSelector/gs_s:Song"));
    const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(records->GetCount(), rmNumber);
    for (int index = 0; index < records->GetCount(); ++index) {
        const TRef<ISXMLNode> record = records->GetItem(index);
        // Filled only when the record has a media node. The file name stays empty otherwise, so
        // media is set whenever the block below runs.
        TRef<ISXMLNode> media;
        const QString filename =
            record->TrySelectNode(QStringLiteral("gs_pe:Media"), media) ? media->GetAttribute(QStringLiteral("fileName"))
                                                                       : QString();
        if (!filename.isEmpty()) {
            if (access)
                access->SetCurrentItem(filename);
            // The name is looked up as it stands in the file, without joining it to a storage
            // location.
            TRef<IPlaylistItem> item = LibraryReverseLookup(iDatabase, filename);
            TRef<IPlaylistItem> original;
            if (item)
                original = ClonePlaylistItem(item.Get());
            else
                item = CreateImportedFileItem(Factory(), filename, false);
            // Applies to found items as well: a link always becomes a jingle and loses its artist.
            if (IsLink()) {
                item->SetItemType(pitJingle);
                item->SetArtist(QString());
            }
            item->SetExternalID(media->GetAttribute(QStringLiteral("ID")));
            TRef<ISXMLNode> node;
            // A missing title or artist node leaves the item's present value alone.
            if (IsLink()) {
                if (record->TrySelectNode(QStringLiteral("gs_l:Title"), node))
                    item->SetTitle(node->GetAttribute(QStringLiteral("name")));
            } else {
                if (record->TrySelectNode(QStringLiteral("gs_s:Artist"), node))
                    item->SetArtist(node->GetAttribute(QStringLiteral("name")));
                if (record->TrySelectNode(QStringLiteral("gs_s:Title"), node))
                    item->SetTitle(node->GetAttribute(QStringLiteral("name")));
            }
            const std::pair<const char*, TCuePositionType> cues[] = {{"intro1", ptRamp1},   {"intro2", ptRamp2},
                                                                     {"intro3", ptRamp3},   {"hookStart", ptHookIn},
                                                                     {"hookEnd", ptHookFade}};
            // No switch guards the cue points, the external ID or the end type, so an import
            // writes them on found items too.
            for (const auto& [name, type] : cues)
                item->SetCuePosition(type, ParseImportedDuration(media->GetAttribute(QString::fromLatin1(name))));
            item->SetEndType(media->GetAttribute(QStringLiteral("ending")));
            // The paths are evaluated relative to the record. A path without a match leaves the
            // attribute unchanged, and if a name is listed twice, the later matching line wins.
            for (const auto& [name, path] : mapping) {
                if (!record->TrySelectNode(path, node))
                    continue;
                // A reserved name that sets the item's icon instead of an attribute.
                if (name == QLatin1String("$ICONFILENAME")) {
                    // Clears the icon data held so far, so that an old picture does not remain
                    // beside the new file name.
                    item->SetIconData(QByteArray());
                    item->SetIconFilename(node->GetNodeText());
                } else {
                    SetItemAttribute(item.Get(), name, node->GetNodeText());
                }
            }
            Report(item.Get(), original.Get(), iCallbackModified, iCallbackNew);
        }
        // Stands outside the file name test, so skipped records also advance the progress and it
        // reaches the announced count.
        if (access)
            access->StepIt();
    }
}
