/*
 * Shows the items of a database in a sortable, filterable tree and lets the user move, export and
 * edit them. Each navigation call records what is shown in fNavigationState and then requests
 * "/items" with matching parameters; cut, copy, paste and drag read that same state to decide what
 * is allowed and what a paste changes. Rows are persistent objects as the server sent them,
 * enriched by PrepareObject and by cached values which the cell, sort and filter code reads. Item
 * data goes through the database connection or its facade, and hooks such as OnDropFiles or
 * OnEditItem hand work to the owner. The constructor fixes the column layout, on which the range
 * checks in the cell and sort code depend.
 */
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"

#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/FileAccess/FileManagerIntf.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Persistence/AttributeValueFormat.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBTools.h"
#include "Foundation/ColorTools.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "GUI/Core/ItemTypeColorTools.h"
#include "GUI/ItemEditing/MassEditItemForm.h"
#include "GUI/Skins/SkinPalette.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "modules/DBAdvertising/DBAdvertisingModuleIntf.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The context string is part of the lookup key for translations, so changing it would detach the
// captions here from their translated texts.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBItemTreeView", iText);
}

// Member names that begin with "Cache", and EffectiveDuration, are values this view writes into
// the row objects itself.
const QString cDatabaseID = QStringLiteral("DatabaseID");
const QString cEffectiveDuration = QStringLiteral("EffectiveDuration");
const QString cCacheFilename = QStringLiteral("CacheFilename");
const QString cDBServerPrefix = QStringLiteral("dbserver:");
const QString cFilenamePlaceholder = QStringLiteral("$FILENAME");

// Date values count in days, so seconds are divided by the 86400 seconds of a day: 5400 seconds
// become 0.0625, which the format "hh:nn:ss" shows as 01:30:00.
QString SecondsText(double iSeconds, const QString& iFormat)
{
    return FormatDateTimeEx(iFormat, true, TDateTime(iSeconds / 86400.0));
}

// "hh:nn:ss" with leading zeros and separators stripped up to the minute's
// last digit: 83 seconds show as 1:23.
QString MarkerText(double iSeconds)
{
    QString text = SecondsText(iSeconds, QStringLiteral("hh:nn:ss"));
    // Stopping at four characters keeps one minute digit, so 5 seconds show as 0:05. The loop also
    // ends at the first character that is neither zero nor colon: ten minutes go from 00:10:00 to
    // 10:00 and stay there.
    while (text.size() > 4 && (text.front() == u'0' || text.front() == u':'))
        text.remove(0, 1);
    return text;
}

// Gives -1, 0 or 1, as the sort expects. Values that are neither smaller nor larger, which
// includes a comparison with NaN, count as equal.
int CompareNumbers(double iA, double iB)
{
    return iA < iB ? -1 : (iA > iB ? 1 : 0);
}

// Reads one number from an object nested in the row, such as a cue position from "Markers". A
// missing nested object and a missing member both give iDefault, so callers choose a default that
// they can tell from a real value.
double MemberNumber(const IPersistentObject* iObject, const QString& iObjectName, const QString& iMember,
                    double iDefault)
{
    TRef<IPersistentObject> inner;
    if (!iObject->FindObject(iObjectName, inner) || !inner)
        return iDefault;
    return inner->FindNumber(iMember, iDefault);
}

// The row holds the type as its key text. A missing or unknown key becomes pitUnknown instead of
// raising an error, so that one odd row does not stop painting or sorting.
TPlaylistItemType TypeOfRow(const IPersistentObject* iObject)
{
    return TEnum<TPlaylistItemType>::FromKeyDef(iObject->FindString(QStringLiteral("Type"), {}), pitUnknown);
}

// Gives a fresh list on each call; callers fill it with request parameters or item IDs without
// touching anyone else's list.
TRef<IStrings> NewStrings()
{
    return MakeRef<TStringsAdapter>();
}

// Builds the request body for a paste: the IDs go out as strings in the order given, duplicates
// included.
TRef<IPersistentArray> IDArray(const QStringList& iIDs)
{
    const TRef<IPersistentArray> array = CreatePersistentArray();
    for (const QString& id : iIDs)
        array->Add(CreatePersistentString(id));
    return array;
}

// A user level of at least iLevel.
bool AtLeast(TDBUserLevel iLevel, TDBUserLevel iNeeded)
{
    // The comparison relies on the user levels being declared in order of rising rights. A new
    // level has to be put at its proper place in the enumeration.
    return static_cast<int>(iLevel) >= static_cast<int>(iNeeded);
}


} // namespace

// ---- the view ----

QString TDBItemTreeView::ClipboardFormatName(const QString& iDatabaseID)
{
    // The database ID is part of the format name, so a view on another database does not find the
    // format on the clipboard and offers no paste of IDs that mean nothing there.
    return QStringLiteral("KestrovaDB_LibraryTreeView_%1").arg(iDatabaseID);
}

// The order of steps matters here: permissions and modules are read before the menu is built, and
// the attribute list has to be known before the columns are laid out.
TDBItemTreeView::TDBItemTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess,
                                 const QString& iStation)
    : TDBQueryTreeView(iOwner, iInstance, iDBAccess, iStation)
    , fFacade(QueryForced<TDBAccess>(iDBAccess).Get())
{
    SetIDField(cDatabaseID);
    fAttributes = GetCombinedStandardAttributes(iInstance, iDBAccess);
    try {
        fPermissions = iDBAccess->GetPermissions();
    } catch (const Exception&) {
        // A connection that cannot tell gets the read-only menu.
    }
    // Without a permissions object both members keep their initial values, and the checks in
    // CanCut, CanPasteData and UpdateContextMenu work on those.
    if (fPermissions) {
        fUserLevel = fPermissions->GetUserLevel();
        fGeneralPermissions = fPermissions->GetGeneralPermissions();
    }
    fDatabaseID = iDBAccess->GetDatabaseID();
    if (IModuleList* modules = iInstance->GetModules())
        fHasAdvertisingModule = static_cast<bool>(modules->Find<IDBAdvertisingModule>(false));
    if (IModuleList* modules = iInstance->GetModules())
        fCoreGUIModule = modules->Find<ICoreGUIModule>(false);
    // Needs fCoreGUIModule, so it follows the module lookup. The observation started next is what
    // brings later colour changes to DoProcessMessage.
    LoadItemTypeColors();
    if (fCoreGUIModule && MessageQueue())
        if (const TRef<IObservable> observable = Query<IObservable>(fCoreGUIModule.Get()))
            MessageQueue()->BeginObserve(observable.Get());
    fClipboardFormat = ClipboardFormatName(fDatabaseID);

    // The order of the captions has to match the column constants used in CellText and
    // CompareRows, and the list of widths runs parallel to it. A new fixed column needs an entry
    // in both lists and a constant at the same position.
    QStringList captions{Tr("ID"),       Tr("Ext. ID"),        Tr("Title"),          Tr("Artist"),
                         Tr("Type"),     Tr("Duration"),       Tr("Filename"),       Tr("Folders"),
                         Tr("Created"),  Tr("Updated"),        Tr("Last Scheduled"), Tr("Next Scheduled"),
                         Tr("Last Played"), Tr("Comment"),     Tr("Ending"),         Tr("Amplification")};
    QList<int> widths{50, 60, 300, 300, 100, 70, 200, 100, 120, 120, 120, 120, 120, 200, 80, 80};
    // One column for each cue position, in the order of the enumeration, because CellText and
    // CompareRows get the type back by subtracting fFirstMarkerColumn from the column number.
    for (int type = 0; type < cCuePositionCount; ++type) {
        captions << TEnum<TCuePositionType>::ToCaption(static_cast<TCuePositionType>(type));
        widths << 40;
    }
    // Marks the end of the marker range and the start of the attributes. The 16 fixed columns plus
    // cCuePositionCount markers come before it, so the value moves along when a cue type is added.
    fFirstAttributeColumn = int(captions.size());
    const int attributeCount = fAttributes ? fAttributes->GetCount() : 0;
    for (int index = 0; index < attributeCount; ++index) {
        captions << fAttributes->GetItem(index)->GetName();
        widths << 120;
    }
    // Attributes fill the columns from fFirstAttributeColumn up to here, one for each index of
    // fAttributes. With five attributes this lies five above the first of them; with none the two
    // bounds are equal and the attribute range is empty.
    fFirstLevelColumn = int(captions.size());
    // The range checks elsewhere in the class take the level columns to be three wide. Another
    // level type would need those checks changed together with this loop.
    for (int type = 0; type <= ltLoudness; ++type) {
        captions << TEnum<TLevelType>::ToCaption(static_cast<TLevelType>(type));
        widths << 40;
    }
    // The sections have to exist before they can be sized, hidden or given a resize mode, so the
    // columns are set first.
    SetColumns(captions);
    for (int column = 0; column < widths.size(); ++column)
        setColumnWidth(column, widths[column]);
    // Marker columns start hidden, as do the level columns below; they hold data all the same, and
    // showing one needs no further loading.
    for (int column = fFirstMarkerColumn; column < fFirstAttributeColumn; ++column)
        setColumnHidden(column, true);
    for (int column = fFirstLevelColumn; column < fFirstLevelColumn + 3; ++column)
        setColumnHidden(column, true);
    header()->setSortIndicatorShown(true);
    header()->setVisible(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(colTitle, QHeaderView::Stretch);
    HeaderClick(colTitle);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    BuildContextMenu();
    // These hooks get working defaults here and can be replaced by the owner, for instance to run
    // without dialogs. The process is started detached, so it goes on running after the local
    // QProcess object is gone.
    OnStartProgram = [](const QString& iProgram, const QStringList& iArguments, QString& oError) {
        QProcess process;
        process.setProgram(iProgram);
        process.setArguments(iArguments);
        if (process.startDetached())
            return true;
        oError = process.errorString();
        return false;
    };
    // An empty result means that the user cancelled, and the export code then stops without a
    // message.
    OnChooseExportFile = [this](const QString& iProposedName, const QString& iExtension) {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(GetDefaultDirectory(Instance()->GetConfig(), ddExportAudio));
        dialog.setNameFilter(QStringLiteral("*.%1").arg(iExtension));
        dialog.setDefaultSuffix(iExtension);
        dialog.selectFile(iProposedName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // The folder dialog likewise gives an empty string on cancel, which ExportSelection takes as
    // the end of the export.
    OnChooseExportFolder = [this] {
        return QFileDialog::getExistingDirectory(this, Tr("Destination folder"),
                                                 GetDefaultDirectory(Instance()->GetConfig(), ddExportAudio));
    };
}

TDBItemTreeView::~TDBItemTreeView() = default;

// Colours are looked up while painting, so a repaint is enough and no row has to be touched.
void TDBItemTreeView::SetShowItemColors(TShowItemColors iValue)
{
    fShowItemColors = iValue;
    viewport()->update();
}

void TDBItemTreeView::LoadItemTypeColors()
{
    // The list is indexed by item type, and RowColor reads it for rows without a colour of their
    // own. It is a snapshot, hence the reload when the module reports a change.
    fItemTypeColors = ItemTypeColorsOf(fCoreGUIModule.Get());
}

// The base class sees each message first. A change of the type colours reloads the snapshot before
// the repaint, otherwise the old colours would be drawn again.
void TDBItemTreeView::DoProcessMessage(const TMessageRec& iMessage)
{
    TDBQueryTreeView::DoProcessMessage(iMessage);
    if (IsItemTypeColorChange(iMessage, fCoreGUIModule.Get())) {
        LoadItemTypeColors();
        viewport()->update();
    }
}

// A row's own colour wins over the colour of its type. Text that cannot be read as a colour gives
// white, while a type outside the list or without a colour gives an invalid QColor, which
// CellStyle turns into no background.
QColor TDBItemTreeView::RowColor(IPersistentObject* iObject) const
{
    const QString text = iObject->FindString(QStringLiteral("Color"), {});
    if (!text.isEmpty())
        return TColorToQColor(StrToColorDef(text, TColor(0xFFFFFF)));
    // The cast to an unsigned type makes a negative enumerator a huge number, so the single size
    // check covers both ends of the list.
    const size_t type = size_t(TypeOfRow(iObject));
    const TColor color = type < fItemTypeColors.size() ? fItemTypeColors[type] : clNone;
    return color == clNone ? QColor() : TColorToQColor(color);
}

// Answers for alignment and background; for other roles the empty value leaves the default in
// place.
QVariant TDBItemTreeView::CellStyle(IPersistentObject* iObject, int iColumn, int iRole) const
{
    if (!iObject)
        return {};
    if (iRole == Qt::TextAlignmentRole) {
        // Duration, markers and levels are aligned right so that their digits line up. The other
        // columns, the ID among them, keep the default alignment.
        const bool numeric = iColumn == colDuration || (iColumn >= fFirstMarkerColumn && iColumn < fFirstAttributeColumn) ||
                             (iColumn >= fFirstLevelColumn && iColumn < fFirstLevelColumn + 3);
        return numeric ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    }
    if (iRole != Qt::BackgroundRole || fShowItemColors == sicOff)
        return {};
    // Asks the header which column is at the far left at the moment, so the colour stays in the
    // first position when the user moves columns.
    if (fShowItemColors == sicFirstColumn && header()->logicalIndex(0) != iColumn)
        return {};
    const QColor color = RowColor(iObject);
    return color.isValid() ? QVariant(color) : QVariant();
}

// Parses the ISO text of a date once and keeps the result as a number in the row, because sorting
// asks for it again and again. "Created" is kept as "CacheCreated". Code that changes a date in an
// existing row has to replace the cached number too, or the old date stays visible.
double TDBItemTreeView::CachedDate(IPersistentObject* iObject, const QString& iMember) const
{
    const QString cacheName = QStringLiteral("Cache") + iMember;
    TRef<IPersistentStorage> cached;
    if (iObject->TryGetValue(cacheName, cached) && cached && cached->GetType() == ptNumber)
        return cached->AsNumber()->GetValue();
    TDateTime value;
    // A missing or unreadable date is stored as 0 as well, so it is not parsed again. DateCell
    // shows 0 as blank, and in sorting it comes before later dates.
    const double days = TryISOToDateTime(iObject->FindString(iMember, {}), value) ? value.Value() : 0.0;
    iObject->SetNumber(cacheName, days);
    return days;
}

QString TDBItemTreeView::DateCell(IPersistentObject* iObject, const QString& iMember, const QString& iFormat) const
{
    const double days = CachedDate(iObject, iMember);
    return days == 0 ? QString() : FormatDateTimeEx(iFormat, true, TDateTime(days));
}

// With the database ID "main", "dbserver:main:5:music/a:b.wav" becomes "music/a:b.wav". A name
// that belongs to another database or lacks the storage part comes back unchanged.
QString TDBItemTreeView::StoragePathOfDBServerName(const QString& iFilename, const QString& iDatabaseID)
{
    // The database ID is matched as text and the storage ID ends at the
    // first colon, so a path holding colons stays whole.
    if (!iFilename.startsWith(cDBServerPrefix))
        return iFilename;
    // The ID is escaped because characters such as dots or braces would otherwise act as part of
    // the pattern. The dot option lets the path part match line breaks too.
    const QRegularExpression pattern(
        QStringLiteral("^dbserver:%1:([^:]+):(.*)$").arg(QRegularExpression::escape(iDatabaseID)),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(iFilename);
    return match.hasMatch() ? match.captured(2) : iFilename;
}

// The adjusted name is stored in the row, so the facade is asked once for each filename and not at
// each repaint. An empty cached text counts as not cached yet, which AddItem makes use of.
QString TDBItemTreeView::FilenameCell(IPersistentObject* iObject) const
{
    const QString cached = iObject->FindString(cCacheFilename, {});
    if (!cached.isEmpty())
        return cached;
    const QString filename = iObject->FindString(QStringLiteral("Filename"), {});
    if (filename.isEmpty())
        return {};
    // The adjustment comes first, since its result may be a dbserver name, and that is then cut
    // down to the path within the storage.
    const QString shown = StoragePathOfDBServerName(fFacade->AdjustSingleFilenameForward(filename), fDatabaseID);
    iObject->SetString(cCacheFilename, shown);
    return shown;
}

// iIndex counts from the first attribute column, not from the first column of the view. The raw
// text is formatted by the kind of the attribute, and a row without attributes shows a blank cell.
QString TDBItemTreeView::AttributeCell(IPersistentObject* iObject, int iIndex) const
{
    TRef<IPersistentObject> attributes;
    if (!iObject->FindObject(QStringLiteral("Attributes"), attributes) || !attributes)
        return {};
    const TRef<IStandardAttribute> attribute = fAttributes->GetItem(iIndex);
    return FormatAttributeValue(attribute->GetKind(), attributes->FindString(attribute->GetName(), {}));
}

// Gives the text that is painted, and also the text that ApplyTextFilter searches and CompareRows
// falls back on. A change to the format of a cell therefore changes filtering, and for text
// columns the sort order.
QString TDBItemTreeView::CellText(IPersistentObject* iObject, int iColumn) const
{
    if (!iObject)
        return {};
    switch (iColumn) {
    case colID:
        return iObject->FindString(cDatabaseID, {});
    case colExternalID:
        return iObject->FindString(QStringLiteral("ExternalID"), {});
    case colTitle:
        return iObject->FindString(QStringLiteral("Title"), {});
    case colArtist:
        return iObject->FindString(QStringLiteral("Artist"), {});
    case colType:
        return TEnum<TPlaylistItemType>::ToCaption(TypeOfRow(iObject));
    case colDuration: {
        const double seconds = iObject->FindNumber(cEffectiveDuration, 0);
        // A duration of 0 stands for unknown or unreadable and is left blank, in line with what
        // PrepareObject stores on failure.
        return seconds == 0 ? QString() : SecondsText(seconds, QStringLiteral("hh:nn:ss"));
    }
    case colFilename:
        return FilenameCell(iObject);
    // An item can be in several folders; their names are joined with commas in the order sent.
    // Entries that are not objects are skipped.
    case colFolders: {
        QStringList names;
        TRef<IPersistentArray> folders;
        if (iObject->FindArray(QStringLiteral("Folders"), folders) && folders)
            for (int index = 0; index < folders->GetCount(); ++index)
                if (const TRef<IPersistentObject> folder = folders->GetItem(index)->AsObject())
                    names << folder->FindString(QStringLiteral("Name"), {});
        return names.join(QStringLiteral(", "));
    }
    case colCreated:
        return DateCell(iObject, QStringLiteral("Created"), QStringLiteral("ddddd t"));
    case colUpdated:
        return DateCell(iObject, QStringLiteral("Updated"), QStringLiteral("ddddd t"));
    case colLastScheduled:
        return DateCell(iObject, QStringLiteral("LastUse"), QStringLiteral("ddddd t"));
    case colNextScheduled:
        return DateCell(iObject, QStringLiteral("NextUse"), QStringLiteral("ddddd t"));
    case colLastPlayed:
        return DateCell(iObject, QStringLiteral("LastPlayed"), QStringLiteral("ddddd t"));
    case colComment:
        // Line breaks become spaces so that a comment of several lines fits into a single row.
        return iObject->FindString(QStringLiteral("Comment"), {}).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    case colEnding:
        return iObject->FindString(QStringLiteral("EndType"), {});
    case colAmplification: {
        const double value = iObject->FindNumber(QStringLiteral("Amplification"), 0);
        return value == 0 ? QString() : QString::asprintf("%.2f", value);
    }
    default:
        break;
    }
    // The variable columns cannot be case labels, since their bounds are known only at run time.
    // Each range includes its first column and excludes its end.
    if (iColumn >= fFirstMarkerColumn && iColumn < fFirstAttributeColumn) {
        const auto type = static_cast<TCuePositionType>(iColumn - fFirstMarkerColumn);
        // A cue position of 0 is shown as blank, the same as one that is missing; AddItem leaves
        // out zero positions for the same reason.
        const double seconds = MemberNumber(iObject, QStringLiteral("Markers"), TEnum<TCuePositionType>::ToKey(type), 0);
        return seconds == 0 ? QString() : MarkerText(seconds);
    }
    if (iColumn >= fFirstAttributeColumn && iColumn < fFirstLevelColumn)
        return AttributeCell(iObject, iColumn - fFirstAttributeColumn);
    if (iColumn >= fFirstLevelColumn && iColumn < fFirstLevelColumn + 3) {
        const auto type = static_cast<TLevelType>(iColumn - fFirstLevelColumn);
        // Levels use cUnknownLevel as the mark for a missing value instead of the plain 0 that
        // markers use.
        const double value =
            MemberNumber(iObject, QStringLiteral("Levels"), TEnum<TLevelType>::ToKey(type), cUnknownLevel);
        return value == cUnknownLevel ? QString() : QString::asprintf("%.1f", value);
    }
    return {};
}

// Compares typed columns by value and the rest by their shown text in natural order, where "Track
// 9" comes before "Track 10". The columns handled by value here have to be the ones for which
// ComparesAsText returns false.
int TDBItemTreeView::CompareRows(IPersistentObject* iA, IPersistentObject* iB, int iColumn) const
{
    switch (iColumn) {
    // IDs are stored as text but compared as numbers. An ID that is not a number converts to 0, so
    // such rows count as equal to one another.
    case colID:
        return CompareNumbers(double(iA->FindString(cDatabaseID, {}).toLongLong()),
                              double(iB->FindString(cDatabaseID, {}).toLongLong()));
    // Sorts by the position of the type in the enumeration, not by the translated caption, so the
    // order does not depend on the language.
    case colType:
        return CompareNumbers(TypeOfRow(iA), TypeOfRow(iB));
    case colDuration:
        return CompareNumbers(iA->FindNumber(cEffectiveDuration, 0), iB->FindNumber(cEffectiveDuration, 0));
    case colCreated:
    case colUpdated:
    case colLastScheduled:
    case colNextScheduled:
    case colLastPlayed: {
        // The entries follow the order of the date columns, because the index is the distance from
        // colCreated: the column for Last Scheduled is two further on and picks "LastUse".
        static const QString members[] = {QStringLiteral("Created"), QStringLiteral("Updated"),
                                          QStringLiteral("LastUse"), QStringLiteral("NextUse"),
                                          QStringLiteral("LastPlayed")};
        const QString& member = members[iColumn - colCreated];
        return CompareNumbers(CachedDate(iA, member), CachedDate(iB, member));
    }
    default:
        break;
    }
    // Compares the stored seconds and not the cell text, whose leading zeros have been stripped.
    if (iColumn >= fFirstMarkerColumn && iColumn < fFirstAttributeColumn) {
        const QString key = TEnum<TCuePositionType>::ToKey(static_cast<TCuePositionType>(iColumn - fFirstMarkerColumn));
        return CompareNumbers(MemberNumber(iA, QStringLiteral("Markers"), key, 0),
                              MemberNumber(iB, QStringLiteral("Markers"), key, 0));
    }
    if (iColumn >= fFirstLevelColumn && iColumn < fFirstLevelColumn + 3) {
        const QString key = TEnum<TLevelType>::ToKey(static_cast<TLevelType>(iColumn - fFirstLevelColumn));
        return CompareNumbers(MemberNumber(iA, QStringLiteral("Levels"), key, cUnknownLevel),
                              MemberNumber(iB, QStringLiteral("Levels"), key, cUnknownLevel));
    }
    return CompareTextNatural(CellText(iA, iColumn), CellText(iB, iColumn));
}

// Mirrors the branches of CompareRows. A column that gets a comparison by value there has to be
// listed here too.
bool TDBItemTreeView::ComparesAsText(int iColumn) const
{
    switch (iColumn) {
    case colID:
    case colType:
    case colDuration:
    case colCreated:
    case colUpdated:
    case colLastScheduled:
    case colNextScheduled:
    case colLastPlayed:
        return false;
    default:
        break;
    }
    return !(iColumn >= fFirstMarkerColumn && iColumn < fFirstAttributeColumn) &&
           !(iColumn >= fFirstLevelColumn && iColumn < fFirstLevelColumn + 3);
}

// Computes the effective duration once for a row and stores it where the cell, the sorting and the
// selection total read it. A row that already has the value is left alone, so the row from
// AddItem, which brings its own duration, does not go through the factory.
void TDBItemTreeView::PrepareObject(IPersistentObject* iObject)
{
    if (!iObject || iObject->HasName(cEffectiveDuration))
        return;
    double duration = 0;
    try {
        const TRef<IPlaylistItem> item = Instance()->GetFactory()->CreatePlaylistItemFromPersistentObject(iObject);
        if (item)
            duration = item->GetEffectivePlaybackDuration();
    } catch (const Exception&) {
        // A row the factory cannot read shows no duration.
    }
    // Stored after a failure too, as 0, so that a row the factory rejects is not tried again.
    iObject->SetNumber(cEffectiveDuration, duration);
}

// ---- navigation ----

void TDBItemTreeView::SetItemFilter(IStrings* iFilter, const QString& iURL)
{
    // The list passed in is changed, not copied: the two settings below are added to the caller's
    // own object. A null filter stands for no restriction and gets a new list.
    const TRef<IStrings> parameters = iFilter ? TRef<IStrings>(iFilter) : NewStrings();
    parameters->SetValue(QStringLiteral("sorted"), QStringLiteral("false"));
    parameters->SetValue(QStringLiteral("return"), QStringLiteral("summary"));
    SetURLAndParameters(iURL, parameters.Get());
    fHidden.clear();
    // Filtering works by hiding rows, so the text typed earlier has to be applied again to the
    // rows of the new query.
    ApplyTextFilter();
}

namespace {

// Turns name and value pairs into a parameter list. The names are read as Latin-1, which suits the
// plain literals used by the callers.
TRef<IStrings> Params(std::initializer_list<std::pair<const char*, QString>> iValues)
{
    const TRef<IStrings> parameters = NewStrings();
    for (const auto& [name, value] : iValues)
        parameters->SetValue(QString::fromLatin1(name), value);
    return parameters;
}

} // namespace

// Resets the state along with the query, so that a later cut or paste does not act on the place
// shown before.
void TDBItemTreeView::NavigateNowhere()
{
    fNavigationState = TNavigationState();
    SetURLAndParameters(QString(), nullptr);
    fHidden.clear();
}

// For folder 12 with iRecursive set, the request to "/items" carries folder=12, recursive=true,
// sorted=false and return=summary. The recursive flag is not part of the state, so a paste goes to
// the folder itself.
void TDBItemTreeView::NavigateToFolder(const QString& iID, bool iRecursive)
{
    fNavigationState = TNavigationState{dtFolder, iID};
    const TRef<IStrings> parameters = Params({{"folder", iID}});
    if (iRecursive)
        parameters->SetValue(QStringLiteral("recursive"), QStringLiteral("true"));
    SetItemFilter(parameters.Get(), QStringLiteral("/items"));
}

// The server takes this as a special folder ID, but the state has a display type of its own,
// because a paste here removes items from their folders instead of adding them to one.
void TDBItemTreeView::NavigateToUnsorted()
{
    fNavigationState = TNavigationState{dtUnsorted};
    SetItemFilter(Params({{"folder", cDBUnsortedFolderID}}).Get(), QStringLiteral("/items"));
}

// The state keeps the name as well as the display type: PasteByItemEdit writes it into pasted
// items, and CanPasteData uses it to recognise a paste into the same artist.
void TDBItemTreeView::NavigateToArtist(const QString& iName)
{
    fNavigationState = TNavigationState{dtArtist};
    fNavigationState.Artist = iName;
    SetItemFilter(Params({{"artist", iName}}).Get(), QStringLiteral("/items"));
}

void TDBItemTreeView::NavigateToAttribute(const QString& iName)
{
    fNavigationState = TNavigationState{dtAttribute};
    fNavigationState.Attribute = iName;
    SetItemFilter(Params({{"attribute", iName}}).Get(), QStringLiteral("/items"));
}

// Unlike the view of a whole attribute, this one fixes both name and value, so a pasted item can
// be given exactly that value. That is why paste is supported here and not in NavigateToAttribute.
void TDBItemTreeView::NavigateToAttributeValue(const QString& iName, const QString& iValue)
{
    fNavigationState = TNavigationState{dtAttributeValue};
    fNavigationState.Attribute = iName;
    fNavigationState.AttributeValue = iValue;
    SetItemFilter(Params({{"attribute", iName}, {"value", iValue}}).Get(), QStringLiteral("/items"));
}

// A prefix matches a group of values and names no single value to assign, so this display type
// accepts no cut or paste.
void TDBItemTreeView::NavigateToAttributeRange(const QString& iName, const QString& iPrefix)
{
    fNavigationState = TNavigationState{dtAttributeRange};
    fNavigationState.Attribute = iName;
    fNavigationState.AttributePrefix = iPrefix;
    SetItemFilter(Params({{"attribute", iName}, {"prefix", iPrefix}}).Get(), QStringLiteral("/items"));
}

void TDBItemTreeView::NavigateToStorage(const QString& iID)
{
    fNavigationState = TNavigationState{dtStorage};
    fNavigationState.Storage = iID;
    SetItemFilter(Params({{"storage", iID}}).Get(), QStringLiteral("/items"));
}

// The request carries the key text of the type, while the state keeps the enumerator that a paste
// assigns.
void TDBItemTreeView::NavigateToItemType(TPlaylistItemType iItemType)
{
    fNavigationState = TNavigationState{dtItemType};
    fNavigationState.ItemType = iItemType;
    SetItemFilter(Params({{"type", TEnum<TPlaylistItemType>::ToKey(iItemType)}}).Get(), QStringLiteral("/items"));
}

// The two campaign views differ in the value of "withcampaign" and have separate display types;
// neither allows cut or paste.
void TDBItemTreeView::NavigateToCurrentCampaigns()
{
    fNavigationState = TNavigationState{dtCurrentCampaigns};
    SetItemFilter(Params({{"withcampaign", QStringLiteral("current")}}).Get(), QStringLiteral("/items"));
}

void TDBItemTreeView::NavigateToAllCampaigns()
{
    fNavigationState = TNavigationState{dtAllCampaigns};
    SetItemFilter(Params({{"withcampaign", QStringLiteral("all")}}).Get(), QStringLiteral("/items"));
}

// The null filter makes SetItemFilter build a list that holds just its two fixed settings, so no
// restriction is sent.
void TDBItemTreeView::NavigateToEverything()
{
    fNavigationState = TNavigationState{dtEverything};
    SetItemFilter(nullptr, QStringLiteral("/items"));
}

// Empty in each view that does not show a folder, so callers can use it directly to ask whether
// there is a target folder.
QString TDBItemTreeView::GetEffectiveFolder() const
{
    return fNavigationState.DisplayType == dtFolder ? fNavigationState.Folder : QString();
}

// ---- rows ----

void TDBItemTreeView::SetTextFilter(const QString& iValue)
{
    // The text is kept as typed and survives navigation; trimming and lower case are applied when
    // the filter runs.
    fTextFilter = iValue;
    ApplyTextFilter();
}

bool TDBItemTreeView::IsRowVisible(int iRow) const
{
    return !isRowHidden(iRow, QModelIndex());
}

// A row stays visible if each word of the filter occurs in at least one searched column, and the
// words may be found in different columns. "blue 3:45" finds the title "Blue Sky" with the
// duration 00:03:45. An empty filter shows all rows again.
void TDBItemTreeView::ApplyTextFilter()
{
    static const QRegularExpression cWhiteSpace(QStringLiteral("\\s+"));
    const QString filter = fTextFilter.trimmed().toLower();
    const QStringList words = filter.isEmpty() ? QStringList() : filter.split(cWhiteSpace, Qt::SkipEmptyParts);
    // Filename, comment and dates are not searched, but the attribute columns are, including any
    // the user has hidden.
    QList<int> columns{colArtist, colTitle, colDuration, colID, colExternalID};
    for (int column = fFirstAttributeColumn; column < fFirstLevelColumn; ++column)
        columns << column;
    // Painting is held back while rows are hidden and shown, so a long list is not redrawn for
    // each of them. The matching call after the loop has to be reached, or the view stays frozen.
    setUpdatesEnabled(false);
    for (int row = 0; row < RowCount(); ++row) {
        bool visible = true;
        if (!words.isEmpty()) {
            IPersistentObject* object = GetObject(row);
            QStringList texts;
            for (const int column : columns)
                texts << CellText(object, column).toLower();
            for (const QString& word : words) {
                const bool found = std::any_of(texts.cbegin(), texts.cend(),
                                               [&](const QString& iText) { return iText.contains(word); });
                if (!found) {
                    visible = false;
                    break;
                }
            }
        }
        // Set for each row in both directions, so rows hidden by an earlier filter reappear when
        // they match again.
        setRowHidden(row, QModelIndex(), !visible);
    }
    setUpdatesEnabled(true);
}

QStringList TDBItemTreeView::GetSelectedIDs() const
{
    QList<int> rows = SelectedRows();
    // Selected rows need not be reported in order, so they are sorted to return the IDs from top
    // to bottom. Copying, exporting and dragging follow this order.
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (const int row : rows)
        ids << GetDatabaseID(row);
    return ids;
}

QStringList TDBItemTreeView::GetAllIDs() const
{
    QStringList ids;
    for (int row = 0; row < RowCount(); ++row)
        ids << GetDatabaseID(row);
    return ids;
}

// Fetches data for the IDs in portions of cItemDataChunk, which bounds the length of each request.
// An empty list sends no request and gives an empty array.
TRef<IPersistentArray> TDBItemTreeView::GetItemData(const QStringList& iIDs)
{
    const TRef<IPersistentArray> result = CreatePersistentArray();
    for (qsizetype start = 0; start < iIDs.size(); start += cItemDataChunk) {
        const QStringList chunk = iIDs.mid(start, cItemDataChunk);
        const TRef<IStrings> parameters = Params({{"ids", chunk.join(u',')}});
        const TRef<IPersistentStorage> reply = DBAccess()->ProcessRequestForStation(
            QStringLiteral("GET"), QStringLiteral("/items"), GetStation(), parameters.Get(), nullptr, nullptr);
        // Replies are indexed by ID because their order need not be that of the request. If 7, 3
        // and 9 are asked for and the reply holds 9 and 7, the result is 7, 9.
        QHash<QString, TRef<IPersistentObject>> byID;
        if (const TRef<IPersistentArray> objects = reply ? reply->AsArray() : TRef<IPersistentArray>())
            for (int index = 0; index < objects->GetCount(); ++index)
                if (const TRef<IPersistentObject> object = objects->GetItem(index)->AsObject())
                    byID.insert(object->FindString(cDatabaseID, {}), object);
        // IDs without an object in the reply are left out silently, so the result can be shorter
        // than iIDs and its positions cannot be matched with it.
        for (const QString& id : chunk)
            if (const TRef<IPersistentObject> object = byID.value(id))
                result->Add(object);
    }
    return result;
}

TRef<IPersistentArray> TDBItemTreeView::GetSelectedItemData()
{
    return GetItemData(GetSelectedIDs());
}

TRef<IPersistentArray> TDBItemTreeView::GetAllItemData()
{
    return GetItemData(GetAllIDs());
}

// Adds up the durations already stored in the rows, without asking the server. The sum includes
// selected rows that the text filter has hidden.
double TDBItemTreeView::GetSelectionEffectiveDuration() const
{
    double total = 0;
    for (const int row : SelectedRows())
        total += GetObject(row)->FindNumber(cEffectiveDuration, 0);
    return total;
}

TRef<IPlaylist> TDBItemTreeView::LoadItems(const QStringList& iIDs)
{
    const TRef<IStrings> ids = NewStrings();
    ids->AddStringArray(iIDs);
    return fFacade->CreatePlaylistItemMulti(ids.Get(), true, nullptr);
}

// Creates playlist items for the selected IDs instead of using the summary rows. Copy, export,
// drag and mass edit all start from here; iProgress may be null.
TRef<IPlaylist> TDBItemTreeView::GetSelection(IProgressIndicator* iProgress)
{
    const TRef<IStrings> ids = NewStrings();
    ids->AddStringArray(GetSelectedIDs());
    return fFacade->CreatePlaylistItemMulti(ids.Get(), true, iProgress);
}

// A linear search that gives -1 when the item is not shown. Row numbers change with sorting and
// removal, so callers search again after such steps instead of keeping the number.
int TDBItemTreeView::NodeOfID(const QString& iID) const
{
    for (int row = 0; row < RowCount(); ++row)
        if (GetDatabaseID(row) == iID)
            return row;
    return -1;
}

// Replaces the selection with the given rows and scrolls to the first of them. An empty list just
// clears the selection.
void TDBItemTreeView::SelectRows(const QList<int>& iRows)
{
    QItemSelectionModel* selection = selectionModel();
    selection->clearSelection();
    bool first = true;
    for (const int row : iRows) {
        const QModelIndex index = model()->index(row, 0);
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (first) {
            // NoUpdate moves the current row without touching the selection built so far.
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            scrollTo(index);
            first = false;
        }
    }
}

// Asks the server for the item under the parameters of the current view, so that the server
// decides whether it still belongs here. After an artist was changed, for instance, the reply for
// the old artist's view is empty and the row goes away.
void TDBItemTreeView::UpdateItem(IPlaylistItem* iItem)
{
    const QString id = iItem ? iItem->GetDatabaseID() : QString();
    if (id.isEmpty())
        return;
    const int row = NodeOfID(id);
    if (row < 0) {
        ApplyTextFilter();
        return;
    }
    // The copy keeps the added "id" out of the view's own parameters; otherwise the next reload
    // would bring back this one item alone.
    const TRef<IStrings> parameters = Parameters() ? Parameters()->Clone() : NewStrings();
    parameters->SetValue(QStringLiteral("id"), id);
    const TRef<IPersistentStorage> reply =
        DBAccess()->ProcessRequestForStation(QStringLiteral("GET"), GetURL(), GetStation(), parameters.Get(), nullptr, nullptr);
    const TRef<IPersistentArray> objects = reply ? reply->AsArray() : TRef<IPersistentArray>();
    if (!objects || objects->GetCount() == 0) {
        RemoveRow(row);
        return;
    }
    const TRef<IPersistentObject> object = objects->GetItem(0)->AsObject();
    // Done before the assignment, so that the new duration reaches the row together with the other
    // values.
    PrepareObject(object.Get());
    GetObject(row)->Assign(*object);
    Resort();
    // Sorting may have moved the row, so its number from above is out of date and the ID is looked
    // up once more.
    if (const int moved = NodeOfID(id); moved >= 0)
        scrollTo(model()->index(moved, 0));
    ApplyTextFilter();
}

// Builds a row from the item itself, without a request, under the member names that CellText and
// CompareRows read. A new column based on another member needs that member filled in here as well.
void TDBItemTreeView::AddItem(IPlaylistItem* iItem)
{
    const TRef<IPersistentObject> row = CreatePersistentObject();
    row->SetString(cDatabaseID, iItem->GetDatabaseID());
    row->SetString(QStringLiteral("ExternalID"), iItem->GetExternalID());
    row->SetString(QStringLiteral("Title"), iItem->GetTitle());
    row->SetString(QStringLiteral("Artist"), iItem->GetArtist());
    row->SetString(QStringLiteral("Type"), TEnum<TPlaylistItemType>::ToKey(iItem->GetItemType()));
    // The duration goes where the column and the selection total read it.
    row->SetNumber(cEffectiveDuration, iItem->GetEffectivePlaybackDuration());
    row->SetString(QStringLiteral("Color"), ColorToHTML(iItem->GetColor()));
    const TRef<IPersistentObject> attributes = CreatePersistentObject();
    if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem)) {
        row->SetString(QStringLiteral("Filename"), file->GetFilename());
        // Leaves the cache empty, so FilenameCell works out the shown name when the cell is first
        // needed.
        row->SetString(cCacheFilename, QString());
    }
    if (iItem->GetCapabilities().Contains(picCueable)) {
        const TRef<IPersistentObject> markers = CreatePersistentObject();
        // Zero positions are left out; the cell and sort code read a missing marker as 0, so the
        // result is the same.
        for (int type = 0; type < cCuePositionCount; ++type) {
            const double position = iItem->GetCuePosition(static_cast<TCuePositionType>(type));
            if (position != 0)
                markers->SetNumber(TEnum<TCuePositionType>::ToKey(static_cast<TCuePositionType>(type)), position);
        }
        row->SetValue(QStringLiteral("Markers"), markers);
    }
    if (const TRef<IStrings> values = iItem->GetAttributes())
        for (int index = 0; index < values->GetCount(); ++index)
            attributes->SetString(values->GetName(index), values->GetValueFromIndex(index));
    row->SetValue(QStringLiteral("Attributes"), attributes);
    PrepareObject(row.Get());
    const TRef<IPersistentArray> rows = CreatePersistentArray();
    rows->Add(row);
    AppendRows(*rows);
    // The new row takes its sorted place first and is then found by its ID, since its position is
    // not known beforehand.
    Resort();
    const int added = NodeOfID(iItem->GetDatabaseID());
    SelectRows({added});
}

// Rows are looked up after the reload because it may change their order. IDs that the view no
// longer holds are skipped.
void TDBItemTreeView::ReloadAndSelect(const QStringList& iIDs)
{
    Reload(false);
    QList<int> rows;
    for (const QString& id : iIDs)
        if (const int row = NodeOfID(id); row >= 0)
            rows << row;
    SelectRows(rows);
    ApplyTextFilter();
}

// Brings the given items up to date without reloading the list: known rows are overwritten in
// place and the others appended. A paste ends with this, which makes the pasted items visible and
// selected.
void TDBItemTreeView::MergeAndSelect(const QStringList& iIDs)
{
    const TRef<IStrings> ids = NewStrings();
    ids->AddStringArray(iIDs);
    const TRef<IPersistentArray> objects = DBAccess()->GetPlaylistItemDataMulti(ids.Get(), false, nullptr);
    const TRef<IPersistentArray> added = CreatePersistentArray();
    QStringList handled;
    for (int index = 0; index < objects->GetCount(); ++index) {
        // The view gets an object of its own, since PrepareObject and the cell caches write extra
        // members into it.
        const TRef<IPersistentObject> object = QueryForced<IPersistentObject>(objects->GetItem(index)->Clone().Get());
        const QString id = object->FindString(GetIDField(), {});
        PrepareObject(object.Get());
        if (const int row = NodeOfID(id); row >= 0)
            GetObject(row)->Assign(*object);
        else
            added->Add(object);
        // Collects the IDs the server really returned, so an item deleted in the meantime is not
        // looked for later.
        handled << id;
    }
    AppendRows(*added);
    // Runs after the append, because new items have no row number before that.
    QList<int> rows;
    for (const QString& id : handled)
        if (const int row = NodeOfID(id); row >= 0)
            rows << row;
    SelectRows(rows);
    viewport()->update();
    ApplyTextFilter();
}

// ---- clipboard ----

bool TDBItemTreeView::CanCut() const
{
    // Checks the selection first, then whether the place shown allows items to be taken away. A
    // folder needs a lower rank than artist, attribute value and item type, where moving an item
    // means editing it.
    if (SelectedRows().isEmpty())
        return false;
    switch (fNavigationState.DisplayType) {
    case dtFolder:
        return AtLeast(fUserLevel, dbulFolderManager);
    case dtArtist:
    case dtAttributeValue:
    case dtItemType:
        return AtLeast(fUserLevel, dbulManager);
    default:
        return false;
    }
}

// Returns false for foreign data and for data of another database, as both lack this format. oData
// is to be used only when the result is true.
bool TDBItemTreeView::ReadClipboardData(const QMimeData* iMime, TClipboardData& oData) const
{
    if (!iMime || !iMime->hasFormat(fClipboardFormat))
        return false;
    return ParseItemListClipboard(iMime->data(fClipboardFormat), oData);
}

// Decides by the place shown here, the place the items came from and the user level. Pasting back
// into the same place is refused: items cut in folder 12 can go to folder 13 but not to 12.
bool TDBItemTreeView::CanPasteData(const TClipboardData& iData) const
{
    const TNavigationState& shown = fNavigationState;
    const TNavigationState& source = iData.State;
    switch (shown.DisplayType) {
    case dtFolder:
        return AtLeast(fUserLevel, dbulFolderManager) &&
               !(source.DisplayType == dtFolder && source.Folder == shown.Folder);
    // A copy cannot be pasted here, because an item counts as unsorted by being in no folder; only
    // a move makes sense.
    case dtUnsorted:
        return AtLeast(fUserLevel, dbulFolderManager) && iData.Operation != coCopy &&
               source.DisplayType != dtUnsorted;
    case dtArtist:
        return AtLeast(fUserLevel, dbulManager) &&
               !(source.DisplayType == dtArtist && source.Artist == shown.Artist);
    case dtAttributeValue:
        return AtLeast(fUserLevel, dbulManager) &&
               !(source.DisplayType == dtAttributeValue && source.Attribute == shown.Attribute &&
                 source.AttributeValue == shown.AttributeValue);
    case dtItemType:
        return AtLeast(fUserLevel, dbulManager) &&
               !(source.DisplayType == dtItemType && source.ItemType == shown.ItemType);
    default:
        return false;
    }
}

bool TDBItemTreeView::CanPaste() const
{
    TClipboardData data;
    return ReadClipboardData(QApplication::clipboard()->mimeData(), data) && CanPasteData(data);
}

// Puts the IDs and their origin on the clipboard and changes nothing in the database; the move
// happens when the items are pasted. The clipboard takes ownership of the mime object.
void TDBItemTreeView::Cut()
{
    TClipboardData data;
    data.Operation = coCut;
    data.State = fNavigationState;
    data.Items = GetSelectedIDs();
    auto* mime = new QMimeData;
    mime->setData(fClipboardFormat, data.ToPersistentObject()->AsJSon(true, false).toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

void TDBItemTreeView::Copy()
{
    // The playlist formats first, then the list's own document beside them.
    GetSelection(nullptr)->CopyToClipboard();
    // Setting mime data replaces the whole clipboard, so the formats put there by the playlist are
    // carried over into a new object, to which the list's own format is then added.
    auto* mime = new QMimeData;
    if (const QMimeData* current = QApplication::clipboard()->mimeData())
        for (const QString& format : current->formats())
            mime->setData(format, current->data(format));
    TClipboardData data;
    data.Operation = coCopy;
    data.State = fNavigationState;
    data.Items = GetSelectedIDs();
    mime->setData(fClipboardFormat, data.ToPersistentObject()->AsJSon(true, false).toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

void TDBItemTreeView::Paste()
{
    // Checked again at this point, because the clipboard or the view may have changed since the
    // menu item was last updated.
    TClipboardData data;
    if (!ReadClipboardData(QApplication::clipboard()->mimeData(), data) || !CanPasteData(data))
        return;
    PasteData(data);
}

// Carries out a paste by the kind of place shown: a folder and the unsorted view change folder
// membership with one request, the others edit the items. The checks are repeated here for callers
// that do not come through Paste.
void TDBItemTreeView::PasteData(const TClipboardData& iData)
{
    if (!CanPasteData(iData) || iData.Items.isEmpty())
        return;
    const TRef<IPersistentArray> ids = IDArray(iData.Items);
    switch (fNavigationState.DisplayType) {
    case dtFolder: {
        const TRef<IStrings> parameters = NewStrings();
        // The origin matters for a folder. Items cut in folder 12 and pasted into 15 are posted to
        // "/folders/15/items" with movefrom=12; copied items are sent with "add", and items cut in
        // a view that is no folder with "move".
        if (iData.Operation == coCut && iData.State.DisplayType == dtFolder)
            parameters->SetValue(QStringLiteral("movefrom"), iData.State.Folder);
        else if (iData.Operation == coCopy)
            parameters->Add(QStringLiteral("add"));
        else
            parameters->Add(QStringLiteral("move"));
        DBAccess()->ProcessRequestForStation(QStringLiteral("POST"),
                                             QStringLiteral("/folders/%1/items").arg(fNavigationState.Folder),
                                             GetStation(), parameters.Get(), ids.Get(), nullptr);
        break;
    }
    case dtUnsorted: {
        const TRef<IStrings> parameters = NewStrings();
        // Unsorted is not a folder that could receive items, so the request takes them out of
        // their folders instead.
        parameters->Add(QStringLiteral("deletefromallfolders"));
        DBAccess()->ProcessRequestForStation(QStringLiteral("POST"), QStringLiteral("/items"), GetStation(),
                                             parameters.Get(), ids.Get(), nullptr);
        break;
    }
    default:
        PasteByItemEdit(iData);
        break;
    }
    MergeAndSelect(iData.Items);
}

// Loads the pasted items, gives each the one property that defines the place shown, and saves them
// together. The values come from this view's state; iData supplies just the IDs.
void TDBItemTreeView::PasteByItemEdit(const TClipboardData& iData)
{
    const TRef<IPlaylist> items = LoadItems(iData.Items);
    for (int index = 0; index < items->GetCount(); ++index) {
        const TRef<IPlaylistItem> item = items->GetItem(index);
        switch (fNavigationState.DisplayType) {
        case dtArtist:
            item->SetArtist(fNavigationState.Artist);
            break;
        case dtAttributeValue:
            item->GetAttributes()->SetValue(fNavigationState.Attribute, fNavigationState.AttributeValue);
            break;
        case dtItemType:
            item->SetItemType(fNavigationState.ItemType);
            break;
        default:
            break;
        }
    }
    fFacade->UpdatePlaylistItems(items.Get(), nullptr);
}

// ---- export and the audio editor ----

void TDBItemTreeView::Message(const QString& iText) const
{
    // With OnMessage set no dialog appears, so the owner decides how texts are shown. The cast is
    // needed because a message box wants a parent that is not const, while this method is.
    if (OnMessage)
        OnMessage(iText);
    else
        QMessageBox::information(const_cast<TDBItemTreeView*>(this), QApplication::applicationDisplayName(), iText);
}

namespace {

// Complete file data read as a device, for the atomic save.
class TFileDataDevice final : public QIODevice
{
public:
    // The device opens itself, ready for reading. It keeps a plain pointer and does not own the
    // data, so the data has to outlive it.
    explicit TFileDataDevice(IFileData* iData)
        : fData(iData)
    {
        open(QIODevice::ReadOnly);
    }
    // Declared sequential because reading goes forward only; the position is kept in fPosition and
    // seeking is not offered.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* oData, qint64 iMaxSize) override
    {
        // Limits one read to 1048576 bytes, which also makes sure that the 64-bit request fits the
        // 32-bit count. Larger requests are served by further calls.
        const qint32 count = fData->Read(fPosition, oData, qint32(std::min<qint64>(iMaxSize, 1 << 20)));
        fPosition += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    IFileData* fData;
    qint64 fPosition = 0;
};

} // namespace

void TDBItemTreeView::ExportFileData(const QString& iSource, const QString& iDestinationFilename)
{
    IFileManager* manager = Instance()->GetFileManager();
    // Raised as an exception so that ExportAudioFile reports it in the same way as its other
    // failures.
    if (!manager)
        throw EMessage(Tr("Cannot resolve URL: %1").arg(iSource));
    const TRef<IFileData> data = manager->CreateFileDataForFile(iSource, apExport, false);
    // Until the download has ended (or failed): then its length is known.
    data->WaitForPosition(std::numeric_limits<qint64>::max());
    // A negative size means that the length was not announced; after the wait, the number of bytes
    // received serves as the length.
    const qint64 size = data->GetSize() >= 0 ? data->GetSize() : data->GetDownloadPosition();
    TFileDataDevice device(data.Get());
    WriteFileFromStream(iDestinationFilename, device, size);
}

// Chooses the way of copying by the form of the source name: database server, local path, web, FTP
// or file URL. Failures are set on the progress indicator, so apart from EAbort a caller learns of
// them there and not by an exception.
void TDBItemTreeView::ExportAudioFile(const QString& iSourceFilename, const QString& iDestinationFilename,
                                      IProgressIndicator* iProgressIndicator)
{
    // The dummy stands in for a null indicator, so the code below needs no checks for it.
    const TRef<IProgressIndicator> progress = iProgressIndicator ? TRef<IProgressIndicator>(iProgressIndicator)
                                                                 : TRef<IProgressIndicator>(MakeRef<TDummyProgressIndicator>());
    try {
        const TRef<ISimpleProgressIndicatorAccess> access = progress->StartSimpleProgress(1, rmNone);
        if (iSourceFilename.isEmpty())
            throw EMessage(Tr("No filename given"));
        QString source = iSourceFilename;
        if (source.startsWith(QStringLiteral("ram:"), Qt::CaseInsensitive))
            throw EMessage(Tr("Cannot access RAM data from here."));
        if (source.startsWith(cDBServerPrefix, Qt::CaseInsensitive)) {
            QString resolved;
            // Serves as a check that the name can be resolved; the download that follows starts
            // from the original name, not from the resolved one.
            if (!ResolveDBServerURL(Instance(), source, apExport, resolved))
                throw EMessage(Tr("Cannot resolve URL: %1").arg(source));
            // The file manager downloads it with the client's credentials
            // in the header; the resolved URL carries none.
            ExportFileData(source, iDestinationFilename);
            access->StepIt();
            return;
        }
        const QUrl url(source);
        const QString scheme = url.scheme().toLower();
        // "C:\music\a.wav" parses as the scheme "c" and "/music/a.wav" as none, so both lengths, 1
        // and 0, mean a path on disk.
        if (scheme.size() <= 1) {
            // A local path (a single letter is no protocol here either).
            CopyFileOrRaise(source, iDestinationFilename, true);
        } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            TIdHTTPEx::GetFileSync(Instance(), source, iDestinationFilename);
        } else if (scheme == QLatin1String("ftp")) {
            // An empty port means 21; the path is sent as it is, not encoded.
            DownloadFTPFile(Instance(), url.host(), url.port() < 0 ? QString() : QString::number(url.port()),
                            url.path(QUrl::FullyDecoded), iDestinationFilename, url.userName(QUrl::FullyDecoded),
                            url.password(QUrl::FullyDecoded));
        } else if (scheme == QLatin1String("file")) {
            CopyFileOrRaise(url.toLocalFile(), iDestinationFilename, true);
        } else {
            throw EMessage(Tr("Invalid protocol: %1").arg(scheme));
        }
        access->StepIt();
    } catch (const EAbort&) {
        // Passed on untouched, which also ends the loop in ExportSelection instead of going on
        // with the next file.
        throw;
    } catch (const Exception& e) {
        progress->SetError(e.Message());
    }
}

// Exports in two phases: first all items are checked and all target names fixed, then the files
// are copied. Cancelling a dialog or having an unsuitable item in the selection therefore leaves
// nothing half exported.
void TDBItemTreeView::ExportSelection(bool iWithKMD)
{
    const TRef<IPlaylist> items = GetSelection(nullptr);
    if (items->GetCount() == 0)
        return;
    QList<TRef<IFilePlaylistItem>> files;
    for (int index = 0; index < items->GetCount(); ++index) {
        const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(items->GetItem(index).Get());
        // A single item that is no file stops the whole export.
        if (!file) {
            Message(Tr("Only file items can be exported."));
            return;
        }
        files << file;
    }
    QStringList targets;
    // One file gets a dialog for its name, with the number 0 passed for the proposal. Several
    // files get a folder, and their names are made with the numbers 1, 2, 3 and so on. Entries of
    // targets and files correspond by index.
    if (files.size() == 1) {
        const QString extension = QFileInfo(files.first()->GetFilename()).suffix();
        const QString target =
            OnChooseExportFile ? OnChooseExportFile(GetExportFileName(Instance(), files.first().Get(), 0), extension)
                               : QString();
        if (target.isEmpty())
            return;
        targets << target;
    } else {
        const QString folder = OnChooseExportFolder ? OnChooseExportFolder() : QString();
        if (folder.isEmpty())
            return;
        for (int index = 0; index < files.size(); ++index)
            targets << QDir(folder).filePath(GetExportFileName(Instance(), files[index].Get(), index + 1));
    }
    for (int index = 0; index < files.size(); ++index) {
        ExportAudioFile(files[index]->GetFilename(), targets[index], ExportProgress.Get());
        if (iWithKMD) {
            // The loaded item is pointed at the exported copy before SaveKMD is called. This
            // concerns the item in memory; no update is sent to the database.
            files[index]->SetFilename(targets[index]);
            files[index]->SaveKMD();
        }
    }
}

// Splits the text into arguments first and inserts the filename afterwards, so a name with spaces
// remains one argument: -new "$FILENAME" with "my song.wav" gives two arguments, "-new" and "my
// song.wav".
QStringList TDBItemTreeView::AudioEditorArguments(const QString& iParameters, const QString& iFilename)
{
    QStringList arguments = QProcess::splitCommand(iParameters);
    for (QString& argument : arguments)
        argument.replace(cFilenamePlaceholder, iFilename);
    return arguments;
}

void TDBItemTreeView::EditAudioFile()
{
    IConfiguration* config = Instance()->GetConfig();
    const QString category = QStringLiteral("Kestrova");
    const QString section = QStringLiteral("AudioEditor");
    const QString executable =
        config ? config->ReadString(category, section, QStringLiteral("Executable"), QString()) : QString();
    // Without a setting the editor gets the filename as its single argument.
    const QString parameters = config ? config->ReadString(category, section, QStringLiteral("Parameters"),
                                                           QStringLiteral("\"$FILENAME\""))
                                      : QStringLiteral("\"$FILENAME\"");
    if (executable.isEmpty()) {
        Message(Tr("Please set up the audio editor in the configuration first."));
        return;
    }
    const QList<int> rows = SelectedRows();
    // Works on exactly one item; with none or several it ends without a message.
    if (rows.size() != 1)
        return;
    // Fetches the item from the database, since the row holds just a summary of it.
    const TRef<IPlaylistItem> item = DBAccess()->CreatePlaylistItem(GetDatabaseID(rows.first()), false);
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item.Get());
    if (!file) {
        Message(Tr("Only file items can be exported."));
        return;
    }
    const QString extension = QFileInfo(file->GetFilename()).suffix();
    const QString target =
        OnChooseExportFile ? OnChooseExportFile(GetExportFileName(Instance(), file.Get(), 0), extension) : QString();
    if (target.isEmpty())
        return;
    ExportAudioFile(file->GetFilename(), target, nullptr);
    QString error;
    const QStringList arguments = AudioEditorArguments(parameters, target);
    // Without a start hook the result is false and the error text empty, so the failure is still
    // raised.
    const bool started = OnStartProgram ? OnStartProgram(executable, arguments, error) : false;
    if (!started)
        throw EMessage(Tr("Error starting audio editor: %1").arg(error));
}

// ---- the context menu ----

void TDBItemTreeView::BuildContextMenu()
{
    fContextMenu = new QMenu(this);
    // Creates the action with its translated caption and connects it with the view as context, so
    // the connection ends when the view is destroyed.
    const auto add = [&](const char* iCaption, auto iAction) {
        QAction* action = fContextMenu->addAction(Tr(iCaption));
        connect(action, &QAction::triggered, this, iAction);
        return action;
    };
    // Calls an owner's hook if one is set. The menu lambdas read the hook members when the item is
    // clicked, so hooks assigned after construction take effect.
    const auto raise = [this](const std::function<void(TDBItemTreeView*)>& iEvent) {
        if (iEvent)
            iEvent(this);
    };
    fMICut = add("Cut", [this] { Cut(); });
    fMICut->setShortcut(QKeySequence::Cut);
    fMICopy = add("Copy", [this] { Copy(); });
    fMICopy->setShortcut(QKeySequence::Copy);
    fMIPaste = add("Paste", [this] { Paste(); });
    fMIPaste->setShortcut(QKeySequence::Paste);
    // The actions are added to the view as well as to the menu, which lets the shortcuts work
    // while the menu is closed. The widget context limits them to the view having the focus, so
    // text fields nearby keep their own cut, copy and paste.
    for (QAction* action : {fMICut, fMICopy, fMIPaste}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        addAction(action);
    }
    fContextMenu->addSeparator();
    fMIDuplicateItem = add("Duplicate", [=, this] { raise(OnDuplicateItem); });
    fMIShowInExplorer = add("Show in Explorer", [this] {
        const QList<int> rows = SelectedRows();
        if (rows.size() != 1)
            return;
        const QString path = fFacade->AdjustSingleFilenameForward(
            GetObject(rows.first())->FindString(QStringLiteral("Filename"), {}));
        // The desktop's file manager opens the folder holding the file.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    });
    fContextMenu->addSeparator();
    fMIExportAudioFiles = add("Export...", [this] { ExportSelection(false); });
    fMIExportAudioFilesKMD = add("Export with KMD...", [this] { ExportSelection(true); });
    fMIEditAudioFile = add("Export and open in audio editor...", [this] { EditAudioFile(); });
    fContextMenu->addSeparator();
    fMIReplaceDummyByFile = add("Upload audio file for dummy", [=, this] { raise(OnReplaceDummyByFile); });
    fMIReplaceFileByFile = add("Replace audio file", [=, this] { raise(OnReplaceFileByFile); });
    fMIReplaceFileByDummy = add("Convert into dummy", [=, this] { raise(OnReplaceFileByDummy); });
    fContextMenu->addSeparator();
    fMICreateCampaign = add("Create Advertising Campaign...", [=, this] { raise(OnCreateCampaign); });
    fContextMenu->addSeparator();
    fMIMassEditItem = add("Mass Edit", [this] {
        // The items are loaded before the dialog opens and are saved only if it is accepted. The
        // reload then fetches the rows afresh, since the edit may have changed their values or
        // moved them out of this view.
        const TRef<IPlaylist> items = GetSelection(nullptr);
        TMassEditItemForm form(this, Instance(), items.Get(), false, DBAccess());
        if (form.exec() != QDialog::Accepted)
            return;
        fFacade->UpdatePlaylistItems(items.Get(), nullptr);
        Reload(false);
    });
    fMIEditItem = add("Properties", [=, this] { raise(OnEditItem); });
    fContextMenu->setDefaultAction(fMIEditItem);
}

// Runs right before the menu opens. Clipboard actions are greyed out when unavailable, while the
// others are hidden.
void TDBItemTreeView::UpdateContextMenu()
{
    const QList<int> rows = SelectedRows();
    const bool one = rows.size() == 1;
    // The class decides about the file actions and is read for a single selection only; otherwise
    // it stays empty and those actions are hidden.
    const QString itemClass = one ? GetObject(rows.first())->FindString(QStringLiteral("Class"), {}) : QString();
    const bool isFile = itemClass == QLatin1String("File");
    const bool manager = AtLeast(fUserLevel, dbulManager);
    fMICut->setEnabled(CanCut());
    fMICopy->setEnabled(!rows.isEmpty());
    fMIPaste->setEnabled(CanPaste());
    fMIDuplicateItem->setVisible(manager && one);
    bool localFile = false;
    if (one && isFile) {
        const QString name =
            fFacade->AdjustSingleFilenameForward(GetObject(rows.first())->FindString(QStringLiteral("Filename"), {}));
        // The adjusted name has to be an absolute path on this machine; names that still carry the
        // server prefix have no folder that could be opened.
        localFile = !name.isEmpty() && QDir::isAbsolutePath(name) && !name.startsWith(cDBServerPrefix);
    }
    fMIShowInExplorer->setVisible(localFile);
    // Export depends on the download permission and not on the user level, and it works for
    // several items at once.
    const bool mayExport = fGeneralPermissions.Contains(gpDownloadFiles) && !rows.isEmpty();
    fMIExportAudioFiles->setVisible(mayExport);
    fMIExportAudioFilesKMD->setVisible(mayExport);
    fMIEditAudioFile->setVisible(manager && one && isFile);
    // Items of the class "Error" are offered the upload too, just like dummies.
    fMIReplaceDummyByFile->setVisible(manager && one &&
                                      (itemClass == QLatin1String("Dummy") || itemClass == QLatin1String("Error")));
    fMIReplaceFileByFile->setVisible(manager && one && isFile);
    fMIReplaceFileByDummy->setVisible(manager && one && isFile);
    fMICreateCampaign->setVisible(one && fHasAdvertisingModule);
    // Mass edit and properties exclude each other: two or more selected rows show the first,
    // exactly one shows the second.
    fMIMassEditItem->setVisible(rows.size() > 1);
    fMIEditItem->setVisible(one);
}

void TDBItemTreeView::contextMenuEvent(QContextMenuEvent* iEvent)
{
    UpdateContextMenu();
    // popup returns at once, so the state set above has to be complete before this call.
    fContextMenu->popup(iEvent->globalPos());
}

// ---- drag and drop ----

bool TDBItemTreeView::HasDragData(const QUuid& iGUID) const
{
    // Playlists are the one data type offered to drop targets; GetDragData refuses anything else
    // with an exception.
    return iGUID == IPlaylist::InterfaceID();
}

TRef<ISerializableList> TDBItemTreeView::GetDragData(const QUuid& iGUID)
{
    if (!HasDragData(iGUID))
        throw Exception(Tr("Invalid data type"));
    // The items are loaded when a target asks for them and not when the drag starts, so the result
    // follows the selection at that moment.
    return GetSelection(nullptr);
}

int TDBItemTreeView::GetDragDataLevel(const ISerializableList*) const
{
    return -1;
}

TSerializableListMimeData* TDBItemTreeView::CreateDragData()
{
    // Created with the first drag and kept in the member afterwards, so later drags use the same
    // token.
    if (!fDragSourceRegistration)
        fDragSourceRegistration = std::make_unique<TDragSourceRegistration>(this, this);
    const TRef<IPlaylist> playlistTemplate = Instance()->GetFactory()->CreatePlaylist();
    TSerializableListMimeData* mime = CreateListDataObject(Instance(), fDragSourceRegistration->Token(), playlistTemplate.Get());
    TClipboardData data;
    // The view's own format travels along, marked as a copy and with the place of origin, so a
    // target that reads it can treat the drag like a paste of copied items.
    data.Operation = coCopy;
    data.State = fNavigationState;
    data.Items = GetSelectedIDs();
    mime->setData(fClipboardFormat, data.ToPersistentObject()->AsJSon(true, false).toUtf8());
    return mime;
}

void TDBItemTreeView::startDrag(Qt::DropActions iSupportedActions)
{
    // A drag without selected rows would carry an empty list, so none is started.
    if (SelectedRows().isEmpty())
        return;
    RunListDragDrop(this, CreateDragData(),
                    iSupportedActions & (Qt::CopyAction | Qt::MoveAction));
}

// Picks out the local files of a drop that can become items. Web addresses are skipped, and so are
// kmd and dbx files, whatever the case of their suffix: of a.wav, a.KMD and b.mp3 the first and
// the last remain.
QStringList TDBItemTreeView::DroppedFiles(const QMimeData* iMime)
{
    QStringList files;
    if (!iMime || !iMime->hasUrls())
        return files;
    for (const QUrl& url : iMime->urls()) {
        // The limit counts the accepted files, not the entries looked at, so skipped ones do not
        // use it up.
        if (files.size() >= cMaxClipboardItems)
            break;
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("kmd") || suffix == QLatin1String("dbx"))
            continue;
        files << path;
    }
    return files;
}

// File drops are possible only while OnDropFiles is set. dropEvent relies on this check when it
// calls the hook without testing it again.
bool TDBItemTreeView::AcceptsFileDrop(const QMimeData* iMime) const
{
    // Drags of the program's own lists go through their own handling.
    return OnDropFiles && iMime && iMime->hasUrls() && !iMime->hasFormat(fClipboardFormat);
}

void TDBItemTreeView::dragEnterEvent(QDragEnterEvent* iEvent)
{
    if (AcceptsFileDrop(iEvent->mimeData())) {
        // Set to copy even if the source proposes a move, since a source may delete its files
        // after a move.
        iEvent->setDropAction(Qt::CopyAction);
        iEvent->accept();
        return;
    }
    iEvent->ignore();
}

void TDBItemTreeView::dragMoveEvent(QDragMoveEvent* iEvent)
{
    // The same test as on entering, because Qt asks again while the pointer moves, and a different
    // answer here would change the cursor and block the drop.
    if (AcceptsFileDrop(iEvent->mimeData())) {
        iEvent->setDropAction(Qt::CopyAction);
        iEvent->accept();
        return;
    }
    iEvent->ignore();
}

void TDBItemTreeView::dropEvent(QDropEvent* iEvent)
{
    if (!AcceptsFileDrop(iEvent->mimeData())) {
        iEvent->ignore();
        return;
    }
    // The paths are taken from the mime data before the hook runs. A drop with nothing usable, for
    // instance a lone kmd file, is accepted but does not reach the hook.
    const QStringList files = DroppedFiles(iEvent->mimeData());
    iEvent->setDropAction(Qt::CopyAction);
    iEvent->accept();
    if (!files.isEmpty())
        OnDropFiles(this, files);
}
