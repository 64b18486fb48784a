/*
 * Edits which folders a library item belongs to and when it may be scheduled, for one station of
 * the database. DoLoadItem requests both from the database and fills the controls; the click
 * handlers change the tree or the hour grid and mark that part as changed; DoSaveItem sends back
 * only the marked parts. The flag fLoading separates the user's edits from changes the code makes,
 * because Qt sends the same signals for both. The hour grid lives in fRestrictionHours, and the
 * table is merely painted from it.
 */
#include "DB/GUI/Forms/ItemPages/DBEditPlaylistItemPageForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBAccessIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBEditPlaylistItemPageForm, [](TClassInfoBuilder<TDBEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DB")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Scheduling")));
    b.Attribute(ClassPriorityAttribute(98));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("DBScheduling", iText); }

// Each tree node carries its folder's ID and whether it is a smart folder, so the handlers need no
// lookup in fFolders.
constexpr int cFolderIDRole = Qt::UserRole;
constexpr int cSmartFolderRole = Qt::UserRole + 1;

bool AllAllowed(const THourGrid& iGrid)
{
    for (const auto& day : iGrid)
        for (const bool allowed : day)
            if (!allowed)
                return false;
    return true;
}

// "yyyy-mm-ddThh:nn:ss" of a checked box's day and time, else null.
TRef<IPersistentStorage> RestrictionTime(const QCheckBox* iCheck, const QDateEdit* iDate, const QTimeEdit* iTime)
{
    // An unchecked box is sent as an explicit null rather than left out of the request.
    if (!iCheck->isChecked())
        return CreatePersistentNull();
    const QDate day = iDate->date();
    const QTime time = iTime->time();
    // Zero padding gives fixed widths: 5 March 2024, 7:08:09 becomes "2024-03-05T07:08:09".
    return CreatePersistentString(QString::asprintf("%.04d-%.02d-%.02dT%.02d:%.02d:%.02d", day.year(), day.month(),
                                                    day.day(), time.hour(), time.minute(), time.second()));
}

// A stored time above 0 checks its box and sets the pickers; else today.
void ShowRestrictionTime(const QString& iText, QCheckBox* iCheck, QDateEdit* iDate, QTimeEdit* iTime)
{
    const TDateTime value = ISOToDateTimeDef(iText, TDateTime());
    const bool set = value.Value() > 0;
    iCheck->setChecked(set);
    const QDateTime shown = set ? value.ToQDateTime() : QDateTime::currentDateTime();
    iDate->setDate(shown.date());
    // With no stored time the picker shows midnight, so ticking the box starts at 00:00:00 of
    // today.
    iTime->setTime(set ? shown.time() : QTime(0, 0));
}

} // namespace

// Builds the controls and leaves them without data; the signals are connected here once and stay
// connected through each load, which is why the handlers test fLoading.
TDBEditPlaylistItemPageForm::TDBEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QHBoxLayout(this);
    auto* folders = new QGroupBox(Tr("Folder Assignment"), this);
    vstFolders = new QTreeWidget(folders);
    vstFolders->setHeaderHidden(true);
    vstFolders->setIconSize(QSize(16, 16));
    (new QVBoxLayout(folders))->addWidget(vstFolders);
    layout->addWidget(folders, 1);
    connect(vstFolders, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* iNode, int) {
        if (!fLoading)
            FolderCheckChanged(iNode);
    });

    auto* right = new QVBoxLayout;
    auto* settings = new QGroupBox(Tr("Settings"), this);
    auto* grid = new QGridLayout(settings);
    // Creates one line of check box, date and time and stores the widgets in the members passed by
    // reference. Those members must be set for both rows before a box is toggled, because
    // UpdateEnabled uses all of them.
    const auto row = [&](int iRow, const QString& iCaption, QCheckBox*& oCheck, QDateEdit*& oDate, QTimeEdit*& oTime) {
        oCheck = new QCheckBox(iCaption, settings);
        oDate = new QDateEdit(settings);
        oDate->setCalendarPopup(true);
        oTime = new QTimeEdit(settings);
        oTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        grid->addWidget(oCheck, iRow, 0);
        grid->addWidget(oDate, iRow, 1);
        grid->addWidget(oTime, iRow, 2);
        connect(oCheck, &QCheckBox::toggled, this, [this] {
            UpdateEnabled();
            RestrictionsEdited();
        });
        connect(oDate, &QDateEdit::dateChanged, this, [this] { RestrictionsEdited(); });
        connect(oTime, &QTimeEdit::timeChanged, this, [this] { RestrictionsEdited(); });
    };
    row(0, Tr("Don't schedule before"), cbNotBefore, dtpNotBeforeDate, dtpNotBeforeTime);
    row(1, Tr("Don't schedule after"), cbNotAfter, dtpNotAfterDate, dtpNotAfterTime);
    cbApplyToAll = new QCheckBox(Tr("Apply date and hour restrictions to all stations"), settings);
    grid->addWidget(cbApplyToAll, 2, 0, 1, 3);
    connect(cbApplyToAll, &QCheckBox::toggled, this, [this] { RestrictionsEdited(); });
    right->addWidget(settings);

    auto* restrictions = new QGroupBox(Tr("Hour Restrictions"), this);
    // 24 rows for the hours and 8 columns: column 0 shows the hour, columns 1 to 7 the days. Day
    // column n belongs to fRestrictionHours[n - 1].
    vstRestrictions = new QTableWidget(24, 8, restrictions);
    vstRestrictions->verticalHeader()->hide();
    vstRestrictions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstRestrictions->setSelectionMode(QAbstractItemView::NoSelection);
    vstRestrictions->setColumnWidth(0, 32);
    for (int column = 1; column <= 7; ++column)
        vstRestrictions->setColumnWidth(column, 24);
    // Every cell gets its item now, since PaintGrid uses the items without testing for null.
    for (int hour = 0; hour < 24; ++hour)
        for (int column = 0; column < 8; ++column)
            vstRestrictions->setItem(hour, column, new QTableWidgetItem(column == 0 ? QString::number(hour) : QString()));
    connect(vstRestrictions, &QTableWidget::cellClicked, this, [this](int iRow, int iColumn) {
        ClickHourCell(iRow, iColumn, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    connect(vstRestrictions->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int iColumn) { ClickDayTitle(iColumn); });
    (new QVBoxLayout(restrictions))->addWidget(vstRestrictions);
    right->addWidget(restrictions, 1);
    layout->addLayout(right, 1);
    // Until an item is loaded, each hour counts as allowed.
    for (auto& day : fRestrictionHours)
        day.fill(true);
}

TDBEditPlaylistItemPageForm::~TDBEditPlaylistItemPageForm() = default;

// The page needs a database and can be switched off by an instance option; with no instance only
// the database counts.
bool TDBEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    IInstanceData* instance = Instance();
    return iItemInfo.DBAccess && !(instance && instance->GetOptions().Contains(goDisableSchedulingTab));
}

IDBAccess* TDBEditPlaylistItemPageForm::Access() const
{
    // The database of the item being edited goes before the form's own.
    return ItemInfo().DBAccess ? ItemInfo().DBAccess.Get() : DBAccess();
}

void TDBEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    // Clearing and filling the controls below sends change signals. While this is set, they
    // neither run the folder rules nor mark anything as changed.
    fLoading = true;
    vstFolders->clear();
    IDBAccess* access = Access();
    fDatabaseID = Item() ? Item()->GetDatabaseID() : QString();
    // An item that is not in the database yet has no folders or restrictions to request. The tree
    // stays empty, and DoSaveItem stops at the same test of the ID. The loading flag has to be
    // reset on this way out as well.
    if (!access || fDatabaseID.isEmpty()) {
        fLoading = false;
        return;
    }
    const TRef<IDBPermissions> permissions = access->GetPermissions();
    // The level must be above dbulFolderManager; that level itself, or missing permissions, makes
    // the page read-only.
    fCanEdit = permissions && permissions->GetUserLevel() > dbulFolderManager;
    fFolders = access->GetFolders();

    fStationIDs.clear();
    // The default station is used unless DBStation() names one in the database's list; an ID not
    // in the list is ignored. The load and a normal save both use the result.
    fEffectiveStation = access->GetDefaultStation();
    for (const TDBStationInfo& station : access->GetStations()) {
        fStationIDs << station.ID;
        if (!DBStation().isEmpty() && station.ID == DBStation())
            fEffectiveStation = station.ID;
    }

    QStringList assigned;
    const auto folderPath = QStringLiteral("/items/%1/folders").arg(fDatabaseID);
    if (const TRef<IPersistentStorage> reply =
            access->ProcessRequestForStation(QStringLiteral("GET"), folderPath, fEffectiveStation, nullptr, nullptr, nullptr))
        if (const TRef<IPersistentArray> ids = reply->AsArray())
            for (int index = 0; index < ids->GetCount(); ++index)
                if (const TRef<IPersistentString> id = ids->GetItem(index)->AsString())
                    assigned << id->GetValue();
    // Roots are the folders whose parent is not one of the listed folders.
    QStringList known;
    for (const TDBFolderInfo& folder : std::as_const(fFolders))
        known << folder.ID;
    // Several folders can share one unlisted parent. If F1 and F2 both have parent P, the call for
    // F1 adds both, and the call for F2 finds them already in the tree and adds nothing.
    for (const TDBFolderInfo& folder : std::as_const(fFolders))
        if (!known.contains(folder.Parent))
            AddFolders(nullptr, folder.Parent, assigned);
    // Each root parent once.
    if (!fCanEdit)
        for (QTreeWidgetItemIterator it(vstFolders); *it; ++it)
            (*it)->setDisabled(true);

    const QLocale locale;
    // Qt counts days from 1 for Monday, so column 1 and fRestrictionHours[0] are Monday. The
    // header shows the first letter of the short name in the user's language.
    for (int day = 1; day <= 7; ++day)
        vstRestrictions->setHorizontalHeaderItem(day, new QTableWidgetItem(locale.dayName(day, QLocale::ShortFormat).left(1)));
    vstRestrictions->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    QString hours;
    QString notBefore;
    QString notAfter;
    if (const TRef<IPersistentStorage> reply = access->ProcessRequestForStation(
            QStringLiteral("GET"), QStringLiteral("/items/%1/restrictions").arg(fDatabaseID), fEffectiveStation, nullptr,
            nullptr, nullptr))
        if (const TRef<IPersistentObject> object = reply->AsObject()) {
            hours = object->FindString(QStringLiteral("Hours"), QString());
            notBefore = object->FindString(QStringLiteral("NotBefore"), QString());
            notAfter = object->FindString(QStringLiteral("NotAfter"), QString());
        }
    // With no restrictions received, the three texts are empty and the controls are still reset,
    // so nothing remains from the item loaded before.
    fRestrictionHours = StringToHourGrid(hours, true);
    ShowRestrictionTime(notBefore, cbNotBefore, dtpNotBeforeDate, dtpNotBeforeTime);
    ShowRestrictionTime(notAfter, cbNotAfter, dtpNotAfterDate, dtpNotAfterTime);
    // The box is offered only when stations are listed, and it is cleared on each load so that one
    // item's choice does not carry over to the next.
    cbApplyToAll->setVisible(!fStationIDs.isEmpty());
    cbApplyToAll->setChecked(false);
    UpdateEnabled();
    PaintGrid();
    // Reset at the end of the load, so that a save without edits sends no request.
    fFoldersChanged = false;
    fRestrictionsChanged = false;
    fLoading = false;
}

// Adds the folders below one parent, each followed at once by its own subfolders. The parent node
// exists with its check state before its children are added, which the marking of parents relies
// on.
void TDBEditPlaylistItemPageForm::AddFolders(QTreeWidgetItem* iParent, const QString& iParentID,
                                             const QStringList& iAssigned)
{
    for (const TDBFolderInfo& folder : std::as_const(fFolders)) {
        // The search keeps each ID to one node, which also bounds the recursion.
        if (folder.Parent != iParentID || FindFolder(folder.ID))
            continue;
        auto* node = iParent ? new QTreeWidgetItem(iParent) : new QTreeWidgetItem(vstFolders);
        node->setText(0, folder.Name);
        node->setData(0, cFolderIDRole, folder.ID);
        node->setData(0, cSmartFolderRole, folder.IsSmartFolder);
        // A smart folder's content is its query's: no check box.
        if (!folder.IsSmartFolder) {
            node->setCheckState(0, iAssigned.contains(folder.ID) ? Qt::Checked : Qt::Unchecked);
            // An assigned folder opens the path down to it and marks the folders above as mixed. A
            // parent that is assigned itself stays checked, and a smart folder is opened but gets
            // no mark.
            if (iAssigned.contains(folder.ID))
                for (QTreeWidgetItem* parent = iParent; parent; parent = parent->parent()) {
                    parent->setExpanded(true);
                    if (parent->data(0, cSmartFolderRole).toBool() == false && parent->checkState(0) != Qt::Checked)
                        parent->setCheckState(0, Qt::PartiallyChecked);
                }
        }
        AddFolders(node, folder.ID, iAssigned);
    }
}

QTreeWidgetItem* TDBEditPlaylistItemPageForm::FindFolder(const QString& iFolderID) const
{
    for (QTreeWidgetItemIterator it(vstFolders); *it; ++it)
        if ((*it)->data(0, cFolderIDRole).toString() == iFolderID)
            return *it;
    return nullptr;
}

// An unknown folder and a smart folder, which has no check state, both report as unchecked.
Qt::CheckState TDBEditPlaylistItemPageForm::FolderState(const QString& iFolderID) const
{
    const QTreeWidgetItem* node = FindFolder(iFolderID);
    return node ? node->checkState(0) : Qt::Unchecked;
}

// Does what a click on the check box does: the changed state sends itemChanged, and
// FolderCheckChanged then updates the parents. Setting the state a node already has sends nothing.
void TDBEditPlaylistItemPageForm::SetFolderChecked(const QString& iFolderID, bool iChecked)
{
    QTreeWidgetItem* node = FindFolder(iFolderID);
    if (!node || !fCanEdit || node->data(0, cSmartFolderRole).toBool())
        return;
    node->setCheckState(0, iChecked ? Qt::Checked : Qt::Unchecked);
}

// Keeps the parents' marks in line with the node the user changed. Checked means that the item is
// in that folder, mixed only that it is in one somewhere below, so a parent is never checked
// because of a child.
void TDBEditPlaylistItemPageForm::FolderCheckChanged(QTreeWidgetItem* iNode)
{
    if (iNode->data(0, cSmartFolderRole).toBool())
        return;
    fFoldersChanged = true;
    // The rules change other nodes' states: their signals are not a user's.
    fLoading = true;
    if (iNode->checkState(0) == Qt::Checked) {
        for (QTreeWidgetItem* parent = iNode->parent(); parent; parent = parent->parent())
            if (!parent->data(0, cSmartFolderRole).toBool() && parent->checkState(0) != Qt::Checked)
                parent->setCheckState(0, Qt::PartiallyChecked);
    } else {
        // Up while the node is not checked: a checked or mixed child keeps
        // it mixed and ends the walk.
        for (QTreeWidgetItem* node = iNode; node && node->checkState(0) != Qt::Checked; node = node->parent()) {
            if (node->data(0, cSmartFolderRole).toBool())
                break;
            bool childHolds = false;
            for (int index = 0; index < node->childCount(); ++index)
                if (node->child(index)->checkState(0) != Qt::Unchecked &&
                    !node->child(index)->data(0, cSmartFolderRole).toBool())
                    childHolds = true;
            if (childHolds) {
                node->setCheckState(0, Qt::PartiallyChecked);
                break;
            }
            node->setCheckState(0, Qt::Unchecked);
        }
    }
    fLoading = false;
}

// Gathers the IDs in tree order. Mixed folders are left out since they only point to a checked one
// below, but the search still goes through them and through smart folders.
void TDBEditPlaylistItemPageForm::CollectChecked(QTreeWidgetItem* iNode, QStringList& ioIDs) const
{
    if (!iNode->data(0, cSmartFolderRole).toBool() && iNode->checkState(0) == Qt::Checked)
        ioIDs << iNode->data(0, cFolderIDRole).toString();
    for (int index = 0; index < iNode->childCount(); ++index)
        CollectChecked(iNode->child(index), ioIDs);
}

// A day cell flips one hour of one day. The hour column acts on all seven days: a plain click
// switches that hour, and with Shift it becomes the only allowed hour.
void TDBEditPlaylistItemPageForm::ClickHourCell(int iHour, int iColumn, bool iShift)
{
    if (!fCanEdit || iHour < 0 || iHour >= 24 || iColumn < 0 || iColumn > 7)
        return;
    if (iColumn >= 1) {
        fRestrictionHours[iColumn - 1][iHour] = !fRestrictionHours[iColumn - 1][iHour];
    } else if (iShift) {
        // Shift on hour 5 sets each day to true at index 5 and false at the other 23, whatever was
        // set before.
        for (auto& day : fRestrictionHours)
            for (int hour = 0; hour < 24; ++hour)
                day[hour] = hour == iHour;
    } else {
        // One day that forbids the hour is enough to allow it everywhere: allowed on six days, the
        // first click makes it seven, and the next click clears all seven.
        bool all = true;
        for (const auto& day : fRestrictionHours)
            all = all && day[iHour];
        for (auto& day : fRestrictionHours)
            day[iHour] = !all;
    }
    RestrictionsEdited();
    PaintGrid();
}

// Works like the hour column: a day that is not fully allowed becomes allowed for 24 hours, and a
// fully allowed one is cleared. Column 0 does the same for the whole week.
void TDBEditPlaylistItemPageForm::ClickDayTitle(int iColumn)
{
    if (!fCanEdit || iColumn < 0 || iColumn > 7)
        return;
    if (iColumn == 0) {
        const bool all = AllAllowed(fRestrictionHours);
        for (auto& day : fRestrictionHours)
            day.fill(!all);
    } else {
        auto& day = fRestrictionHours[iColumn - 1];
        const bool all = std::all_of(day.begin(), day.end(), [](bool iAllowed) { return iAllowed; });
        day.fill(!all);
    }
    RestrictionsEdited();
    PaintGrid();
}

// Repaints all 168 cells from fRestrictionHours, so it must follow each change of the grid. Table
// columns are one ahead of the day index because of the hour column.
void TDBEditPlaylistItemPageForm::PaintGrid()
{
    for (int hour = 0; hour < 24; ++hour)
        for (int day = 0; day < 7; ++day) {
            QTableWidgetItem* cell = vstRestrictions->item(hour, day + 1);
            const bool allowed = fRestrictionHours[day][hour];
            cell->setText(allowed ? QStringLiteral("\u2713") : QStringLiteral("\u2717"));
            cell->setToolTip(allowed ? Tr("May be scheduled") : Tr("Not scheduled"));
            cell->setForeground(allowed ? QColor(Qt::darkGreen) : QColor(Qt::darkRed));
        }
}

// A date and time can be edited only while their box is checked and the user may edit. It runs
// after each toggle and at the end of a load, when fCanEdit is known.
void TDBEditPlaylistItemPageForm::UpdateEnabled()
{
    cbNotBefore->setEnabled(fCanEdit);
    cbNotAfter->setEnabled(fCanEdit);
    cbApplyToAll->setEnabled(fCanEdit);
    for (QWidget* picker : {static_cast<QWidget*>(dtpNotBeforeDate), static_cast<QWidget*>(dtpNotBeforeTime)})
        picker->setEnabled(fCanEdit && cbNotBefore->isChecked());
    for (QWidget* picker : {static_cast<QWidget*>(dtpNotAfterDate), static_cast<QWidget*>(dtpNotAfterTime)})
        picker->setEnabled(fCanEdit && cbNotAfter->isChecked());
}

// The controls' signals also arrive during a load, and those must not lead to a save.
void TDBEditPlaylistItemPageForm::RestrictionsEdited()
{
    if (!fLoading)
        fRestrictionsChanged = true;
}

// Sends folders and restrictions as separate requests, each only if it was edited. A flag is
// cleared after its request, so if the request throws, the part still counts as changed at the
// next save.
void TDBEditPlaylistItemPageForm::DoSaveItem()
{
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    IDBAccess* access = Access();
    if (!fCanEdit || !access || fDatabaseID.isEmpty())
        return;
    if (fFoldersChanged) {
        QStringList ids;
        // The body is the complete list of checked folders, not the difference to the loaded one.
        // An empty array is sent when none is checked.
        for (int index = 0; index < vstFolders->topLevelItemCount(); ++index)
            CollectChecked(vstFolders->topLevelItem(index), ids);
        const TRef<IPersistentArray> body = CreatePersistentArray();
        for (const QString& id : std::as_const(ids))
            body->AddString(id);
        access->ProcessRequestForStation(QStringLiteral("PUT"), QStringLiteral("/items/%1/folders").arg(fDatabaseID),
                                         fEffectiveStation, nullptr, body.Get(), nullptr);
        fFoldersChanged = false;
    }
    if (fRestrictionsChanged) {
        const TRef<IPersistentObject> body = CreatePersistentObject();
        // A grid without any forbidden hour is sent as null, meaning no hour restriction, instead
        // of a text that lists all hours.
        if (AllAllowed(fRestrictionHours))
            body->SetNull(QStringLiteral("Hours"));
        else
            body->SetString(QStringLiteral("Hours"), HourGridToString(fRestrictionHours, false));
        body->SetValue(QStringLiteral("NotBefore"), RestrictionTime(cbNotBefore, dtpNotBeforeDate, dtpNotBeforeTime));
        body->SetValue(QStringLiteral("NotAfter"), RestrictionTime(cbNotAfter, dtpNotAfterDate, dtpNotAfterTime));
        // The same body goes to each listed station in turn, or only to the one that was loaded.
        // Folder changes above go to the loaded station alone, even when this box is checked.
        const QStringList stations = cbApplyToAll->isChecked() ? fStationIDs : QStringList{fEffectiveStation};
        for (const QString& station : stations)
            access->ProcessRequestForStation(QStringLiteral("PUT"),
                                             QStringLiteral("/items/%1/restrictions").arg(fDatabaseID), station, nullptr,
                                             body.Get(), nullptr);
        fRestrictionsChanged = false;
    }
}
