/*
 * Lets the user manage a station's scheduling templates and assign them to the hours of a week,
 * per kind, sub-playlist and condition. The constructor loads the assignments of all kinds and
 * sub-playlists into fKinds; the tabs and the condition tree only choose which part the grid
 * shows. Assignment and season edits stay in memory until btnOkClick writes them, whereas adding,
 * editing or deleting a template reaches the database at once. fTemplates, the rows of
 * fTemplateList and the index fTemplateRows describe the same order and must change together. The
 * Hooks members, where set, replace the dialogs that would wait for a user.
 */
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/Scheduling/EditDBSeasonConfigForm.h"
#include "DB/GUI/Forms/Templates/DBAdminTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/DBMusicTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/DBTransitionTemplateEditForm.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "GUI/Tools/SelectItemForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TDBAdminManageTemplatesForm, [](TClassInfoBuilder<TDBAdminManageTemplatesForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("DBTemplates")));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
const QString cSection = QStringLiteral("DBTemplates");
constexpr int cConditionRole = Qt::UserRole;
// Marks the group nodes of the condition tree. It must stay outside the condition ordinals, which
// start at 0.
constexpr int cNoCondition = -1;
// The number of fixed actions at the top of the grid's menu, separators included: two assignment
// actions, a separator, import and export, and another separator make 6. A fixed entry added to
// the menu must be counted here, or RebuildAssignmentMenu would remove it as a template entry.
constexpr int cFirstTemplateMenuEntry = 6;

QByteArray MD5(const QString& iText)
{
    return QCryptographicHash::hash(iText.toUtf8(), QCryptographicHash::Md5);
}

// Derives the group from the position of the condition in its enum, so the ranges here must follow
// any change of that order. For example, ordinals 1 to 8 are seasons, 11 to 15 weekdays and 18 to
// 20 the three weeks of a three-week cycle. Anything above 35 counts as special.
TDBTemplateAssignmentConditionGroup GroupOf(TDBTemplateAssignmentCondition iCondition)
{
    const int ordinal = int(iCondition);
    if (ordinal == 0)
        return tacgDefault;
    if (ordinal <= 8)
        return tacgSeasons;
    if (ordinal <= 10)
        return tacgCalendarWeeks;
    if (ordinal <= 15)
        return tacgWeekdays;
    if (ordinal <= 17)
        return tacgWeekCycle2;
    if (ordinal <= 20)
        return tacgWeekCycle3;
    if (ordinal <= 24)
        return tacgWeekCycle4;
    if (ordinal <= 29)
        return tacgWeekCycle5;
    if (ordinal <= 35)
        return tacgWeekCycle6;
    return tacgSpecial;
}

bool IsSeason(TDBTemplateAssignmentCondition iCondition) { return GroupOf(iCondition) == tacgSeasons; }

// A null object and an object without a name both give an empty string, so callers need no check
// of their own. TemplateID works the same way.
QString TemplateName(const IPersistentObject* iObject)
{
    return iObject ? iObject->FindString(QStringLiteral("Name"), QString()) : QString();
}

QString TemplateID(const IPersistentObject* iObject)
{
    return iObject ? iObject->FindString(QStringLiteral("ID"), QString()) : QString();
}

} // namespace

// ---- shared pieces ----

QString TemplateKindPath(TDBTemplateKind iKind)
{
    // The enum key forms part of the request path here, and it also enters the colour hash and the
    // stored preference. Renaming a key therefore changes all three.
    return QStringLiteral("/templates/") + TEnum<TDBTemplateKind>::ToKey(iKind).toLower();
}

// The colour is taken from the last three bytes of the digest of the index written as text. It is
// thus the same in each run and needs no table.
QColor TemplateColor(int iIndex)
{
    const QByteArray digest = MD5(QString::number(iIndex));
    return QColor(quint8(digest[13]), quint8(digest[14]), quint8(digest[15]));
}

int TemplateToColorIndex(TDBTemplateKind iKind, const QString& iID)
{
    // The low six bits of the first digest byte give an index from 0 to 63: a byte of 200 gives 8.
    // The icon table must hold at least 64 entries for this. The kind is part of the hashed text,
    // so equal IDs of different kinds need not share a colour, while two templates of one kind may
    // do so.
    return quint8(MD5(TEnum<TDBTemplateKind>::ToKey(iKind) + u'-' + iID)[0]) & 63;
}

const QVector<QIcon>& TemplateColorIcons()
{
    // Made once and kept to the end of the process: pixmaps must not be
    // freed after the application object is gone.
    static const QVector<QIcon>* icons = [] {
        auto* result = new QVector<QIcon>;
        for (int index = 0; index < cTemplateColorCount; ++index) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            // A black 14 by 14 square is drawn first and a coloured 12 by 12 one over it, which
            // leaves a border one pixel wide.
            painter.setBrush(Qt::black);
            painter.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
            painter.setBrush(TemplateColor(index));
            painter.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
            // Painting has to end before the pixmap is copied into an icon.
            painter.end();
            result->append(QIcon(pixmap));
        }
        return result;
    }();
    return *icons;
}


// Returns a sorted copy and leaves the input alone, as the caller's row numbers depend on its
// order. Case counts, so "Zulu" comes before "alpha", and equal names keep their given order.
QList<TRef<IPersistentObject>> SortTemplatesByName(const QList<TRef<IPersistentObject>>& iTemplates)
{
    QList<TRef<IPersistentObject>> sorted = iTemplates;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TRef<IPersistentObject>& iA, const TRef<IPersistentObject>& iB) {
        return QString::compare(TemplateName(iA.Get()), TemplateName(iB.Get()), Qt::CaseSensitive) < 0;
    });
    return sorted;
}

// Rows that are not objects are skipped, and a reply that is not an array gives an empty list. The
// result can therefore be shorter than the reply, and positions in the two need not match.
QList<TRef<IPersistentObject>> ReadTemplateObjects(IDBAccess* iDatabase, const QString& iStation,
                                                   TDBTemplateKind iKind)
{
    QList<TRef<IPersistentObject>> result;
    const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
        QStringLiteral("GET"), TemplateKindPath(iKind) + QStringLiteral("/items"), iStation, nullptr, nullptr, nullptr);
    if (const TRef<IPersistentArray> rows = Query<IPersistentArray>(reply.Get()))
        for (int index = 0; index < rows->GetCount(); ++index)
            if (const TRef<IPersistentObject> row = Query<IPersistentObject>(rows->GetItem(index).Get()))
                result.append(row);
    return result;
}

TDBTemplateAssignmentArray ReadTemplateAssignment(IDBAccess* iDatabase, const QString& iStation,
                                                  TDBTemplateKind iKind, int iSubPlaylist)
{
    TDBTemplateAssignmentArray result;
    const TRef<IPersistentStorage> reply = iDatabase->ProcessRequestForStation(
        QStringLiteral("GET"), TemplateKindPath(iKind) + QStringLiteral("/assignment/%1").arg(iSubPlaylist), iStation,
        nullptr, nullptr, nullptr);
    // A reply that is not an array leaves the result as it was constructed.
    if (const TRef<IPersistentArray> document = Query<IPersistentArray>(reply.Get()))
        LoadTemplateAssignments(document.Get(), result);
    return result;
}

void WriteTemplateAssignment(IDBAccess* iDatabase, const QString& iStation, TDBTemplateKind iKind, int iSubPlaylist,
                             const TDBTemplateAssignmentArray& iArray)
{
    // The document is held in a variable because the request takes a bare pointer, which must stay
    // valid until the call returns. The array is sent as a whole, with all its conditions, not
    // just the changed cells.
    const TRef<IPersistentArray> document = SaveTemplateAssignments(iArray);
    iDatabase->ProcessRequestForStation(QStringLiteral("PUT"),
                                        TemplateKindPath(iKind) + QStringLiteral("/assignment/%1").arg(iSubPlaylist),
                                        iStation, nullptr, document.Get(), nullptr);
}

TDBSeasonConfigArray ReadStationSeasons(IDBAccess* iDatabase, const QString& iStation)
{
    // The braces initialise each season, so one that the station's configuration does not mention
    // still has a defined value.
    TDBSeasonConfigArray seasons{};
    LoadSeasonConfigs(iDatabase->GetAllStationConfigValues(iStation).Get(), seasons);
    return seasons;
}

// ---- TDBAdminManageTemplatesForm ----

TDBAdminManageTemplatesForm::TDBAdminManageTemplatesForm(QWidget* iOwner, const QString& iStation,
                                                         IDBAccess* iDatabase, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDatabase, iContext, iInstance)
    , fStation(iStation)
{
    setWindowTitle(Tr("Manage Templates"));
    setModal(true);
    resize(1100, 700);
    // Keeps the tab and tree handlers quiet until the data they work on has been loaded.
    fLoading = true;

    acTemplateNew = new QAction(Tr("New"), this);
    acTemplateCopy = new QAction(Tr("Copy"), this);
    acTemplateDelete = new QAction(Tr("Delete"), this);
    acTemplateEdit = new QAction(Tr("Edit"), this);
    acSelectTemplate = new QAction(Tr("Select Template..."), this);
    acClearAssignment = new QAction(Tr("Clear"), this);
    acImportAssignment = new QAction(Tr("Import from file..."), this);
    acExportAssignment = new QAction(Tr("Export to file..."), this);
    acConditions = new QAction(Tr("Conditions..."), this);
    acConditions->setCheckable(true);
    acConditions->setChecked(true);
    acEditSeason = new QAction(Tr("Edit Season..."), this);
    // Wraps an action's method so that an Exception ends in a message. Qt does not support
    // exceptions that leave a slot and pass through its event loop.
    const auto guarded = [this](QAction* iAction, void (TDBAdminManageTemplatesForm::*iMethod)()) {
        connect(iAction, &QAction::triggered, this, [this, iMethod] {
            try {
                (this->*iMethod)();
            } catch (const Exception& error) {
                Show(error.Message());
            }
        });
    };
    guarded(acTemplateNew, &TDBAdminManageTemplatesForm::NewTemplate);
    guarded(acTemplateCopy, &TDBAdminManageTemplatesForm::CopyTemplate);
    guarded(acTemplateDelete, &TDBAdminManageTemplatesForm::DeleteTemplate);
    guarded(acTemplateEdit, &TDBAdminManageTemplatesForm::EditFocusedTemplate);
    guarded(acSelectTemplate, &TDBAdminManageTemplatesForm::SelectTemplate);
    guarded(acImportAssignment, &TDBAdminManageTemplatesForm::ImportAssignment);
    guarded(acExportAssignment, &TDBAdminManageTemplatesForm::ExportAssignment);
    guarded(acEditSeason, &TDBAdminManageTemplatesForm::EditSeason);
    // Connected directly because the method needs an argument. An empty ID clears the selected
    // cells, and this changes memory only.
    connect(acClearAssignment, &QAction::triggered, this, [this] { AssignToSelection(QString()); });

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);

    // "Available Templates"
    auto* available = new QGroupBox(Tr("Available Templates"), splitter);
    available->setObjectName(QStringLiteral("gbTemplates"));
    auto* availableLayout = new QVBoxLayout(available);
    fKindTabs = new QTabBar(available);
    // The tabs must stand in the order of the enum, because the tab index is cast to
    // TDBTemplateKind and back.
    for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions})
        fKindTabs->addTab(QIcon::fromTheme(QStringLiteral("templatekind\\") + TEnum<TDBTemplateKind>::ToKey(kind).toLower()),
                          TEnum<TDBTemplateKind>::ToCaption(kind));
    availableLayout->addWidget(fKindTabs);
    auto* templateTools = new QToolBar(available);
    templateTools->addActions({acTemplateNew, acTemplateCopy, acTemplateDelete, acTemplateEdit});
    availableLayout->addWidget(templateTools);
    fTemplateList = new QListWidget(available);
    fTemplateList->setIconSize(QSize(16, 16));
    availableLayout->addWidget(fTemplateList, 1);

    // "Assignment"
    auto* assignment = new QGroupBox(Tr("Assignment"), splitter);
    auto* assignmentLayout = new QVBoxLayout(assignment);
    fSubPlaylistTabs = new QTabBar(assignment);
    for (const TDBSubPlaylistInfo& subPlaylist : iDatabase->GetSubPlaylists())
        fSubPlaylistTabs->addTab(subPlaylist.Name);
    // There is at least one sub-playlist even if the database lists none. The count is then 1, and
    // the "Default" tab added below stands for index 0.
    fSubPlaylistCount = std::max(1, fSubPlaylistTabs->count());
    if (fSubPlaylistTabs->count() == 0)
        fSubPlaylistTabs->addTab(Tr("Default"));
    assignmentLayout->addWidget(fSubPlaylistTabs);
    auto* assignmentTools = new QToolBar(assignment);
    assignmentTools->addActions({acSelectTemplate, acClearAssignment});
    assignmentTools->addSeparator();
    assignmentTools->addActions({acImportAssignment, acExportAssignment});
    assignmentTools->addSeparator();
    assignmentTools->addActions({acConditions, acEditSeason});
    assignmentLayout->addWidget(assignmentTools);
    fInstruction = new QLabel(
        Tr("To change an assignment, select one or more slots and then right-click your selection."), assignment);
    assignmentLayout->addWidget(fInstruction);
    auto* gridRow = new QHBoxLayout;
    fConditions = new QTreeWidget(assignment);
    fConditions->setHeaderHidden(true);
    fConditions->setMaximumWidth(200);
    gridRow->addWidget(fConditions);
    fGrid = new QTableWidget(cDBHours, cDBWeekdays, assignment);
    fGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    fGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    fGrid->setIconSize(QSize(16, 16));
    fGrid->verticalHeader()->setFixedWidth(60);
    gridRow->addWidget(fGrid, 1);
    assignmentLayout->addLayout(gridRow, 1);
    splitter->setStretchFactor(1, 1);
    AddOKCancelButtons(this, layout, [this] {
        try {
            btnOkClick();
        } catch (const Exception& error) {
            Show(error.Message());
        }
    });

    // The entries added here are the fixed ones that cFirstTemplateMenuEntry counts. The template
    // entries follow the last separator and are replaced whenever the templates are loaded or
    // changed.
    fGridMenu = new QMenu(this);
    fGridMenu->addActions({acSelectTemplate, acClearAssignment});
    fGridMenu->addSeparator();
    fGridMenu->addActions({acImportAssignment, acExportAssignment});
    fGridMenu->addSeparator();

    BuildConditionTree();
    fSeasons = ReadStationSeasons(iDatabase, fStation);
    // A value outside 1 to 7 is brought into range, since the conversions between weekdays and
    // columns below rely on it.
    fFirstDayOfWeek = std::clamp(iDatabase->GetFirstDayOfWeek(), 1, 7);

    // The weekday names stand in the columns the first day of the week gives them.
    QStringList weekdays(cDBWeekdays);
    // WeekdayToColumn counts columns from 1 and the label list from 0, hence the - 1. The same
    // shift appears wherever a table column meets CellID or ColumnToWeekday.
    for (int weekday = 1; weekday <= cDBWeekdays; ++weekday)
        weekdays[WeekdayToColumn(weekday, fFirstDayOfWeek) - 1] = QLocale().standaloneDayName(weekday, QLocale::LongFormat);
    fGrid->setHorizontalHeaderLabels(weekdays);
    QStringList hours;
    for (int hour = 0; hour < cDBHours; ++hour)
        hours << QString::number(hour);
    fGrid->setVerticalHeaderLabels(hours);
    fGrid->setCornerButtonEnabled(false);

    // Everything is read up front, so switching tabs keeps unsaved edits and needs no further
    // assignment request. With two sub-playlists this makes 3 * 2 = 6 requests.
    for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions}) {
        TTemplateKindInfo& info = fKinds[int(kind)];
        info.Assignment.resize(fSubPlaylistCount);
        info.AssignmentChanged.fill(false, fSubPlaylistCount);
        for (int subPlaylist = 0; subPlaylist < fSubPlaylistCount; ++subPlaylist)
            info.Assignment[subPlaylist] = ReadTemplateAssignment(iDatabase, fStation, kind, subPlaylist);
    }

    TDBTemplateKind kind = tkHour;
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr) {
        // A missing or unknown key falls back to hour templates.
        kind = TEnum<TDBTemplateKind>::FromKeyDef(
            config->ReadString(cPreferences, cSection, QStringLiteral("TemplateKind"), QString()), tkHour);
        const int width = config->ReadInteger(cPreferences, cSection, QStringLiteral("TemplatesWidth"), 0);
        // The 1100 is the width the dialog was given above. A stored width of 300 leaves 800 for
        // the assignment, and one of 1050 still leaves it the minimum of 100.
        if (width > 0)
            splitter->setSizes({width, std::max(100, 1100 - width)});
    }

    connect(fKindTabs, &QTabBar::currentChanged, this, [this](int iIndex) {
        if (!fLoading && iIndex >= 0)
            SetKind(TDBTemplateKind(iIndex));
    });
    connect(fSubPlaylistTabs, &QTabBar::currentChanged, this, [this](int iIndex) {
        if (!fLoading && iIndex >= 0)
            SetSubPlaylist(iIndex);
    });
    connect(fConditions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* iItem) {
        if (fLoading || !iItem)
            return;
        // Group nodes carry cNoCondition and must not be cast to a condition, which would later
        // index the arrays with -1.
        const int ordinal = iItem->data(0, cConditionRole).toInt();
        if (ordinal != cNoCondition)
            SetCondition(TDBTemplateAssignmentCondition(ordinal));
    });
    connect(fConditions, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* iItem) {
        // The action is enabled for season conditions only, so a double click on another condition
        // does nothing.
        if (iItem && iItem->data(0, cConditionRole).toInt() != cNoCondition && acEditSeason->isEnabled())
            acEditSeason->trigger();
    });
    connect(fTemplateList, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
    connect(fTemplateList, &QListWidget::itemDoubleClicked, this, [this] { acTemplateEdit->trigger(); });
    connect(fGrid, &QTableWidget::cellClicked, this, [this](int iRow, int iColumn) { GridClicked(iRow, iColumn); });
    connect(fGrid, &QTableWidget::cellDoubleClicked, this, [this](int iRow, int iColumn) {
        GridClicked(iRow, iColumn);
        if (!CellID(iColumn + 1, iRow).isEmpty())
            acTemplateEdit->trigger();
    });
    // The position arrives in coordinates of the viewport, not of the table with its headers, so
    // the viewport has to map it.
    connect(fGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& iPosition) { fGridMenu->popup(fGrid->viewport()->mapToGlobal(iPosition)); });
    connect(acConditions, &QAction::toggled, this, [this](bool iShown) {
        fConditions->setVisible(iShown);
        UpdateActions();
        ResizeGrid();
    });

    fLoading = false;
    // The tab bar emits nothing if this tab is current already, as it is for the hour kind. The
    // explicit SetKind makes sure the templates and the grid are loaded in that case too.
    fKindTabs->setCurrentIndex(int(kind));
    SetKind(kind);
}

// Stores the view settings however the dialog was closed, with OK or without. The child widgets
// still exist here, as QObject deletes them only after this body has run. The group box was a
// local of the constructor, so it is found by its object name, which must match the one set there.
TDBAdminManageTemplatesForm::~TDBAdminManageTemplatesForm()
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        config->WriteString(cPreferences, cSection, QStringLiteral("TemplateKind"), TEnum<TDBTemplateKind>::ToKey(fKind));
        if (auto* box = findChild<QGroupBox*>(QStringLiteral("gbTemplates")))
            config->WriteInteger(cPreferences, cSection, QStringLiteral("TemplatesWidth"), box->width());
    }
}

void TDBAdminManageTemplatesForm::BuildConditionTree()
{
    fConditions->clear();
    for (int groupOrdinal = 0; groupOrdinal <= int(tacgSpecial); ++groupOrdinal) {
        const auto group = TDBTemplateAssignmentConditionGroup(groupOrdinal);
        QList<TDBTemplateAssignmentCondition> members;
        for (int ordinal = 0; ordinal < cDBTemplateAssignmentConditionCount; ++ordinal)
            if (GroupOf(TDBTemplateAssignmentCondition(ordinal)) == group)
                members.append(TDBTemplateAssignmentCondition(ordinal));
        QTreeWidgetItem* parent = nullptr;
        // A group with a single condition gets no parent node, and its condition stands at the top
        // level. The default group, which holds only ordinal 0, is such a case.
        if (members.size() > 1) {
            parent = new QTreeWidgetItem(fConditions, {TEnum<TDBTemplateAssignmentConditionGroup>::ToCaption(group)});
            parent->setData(0, cConditionRole, cNoCondition);
            // The focus goes to conditions only.
            parent->setFlags(Qt::ItemIsEnabled);
        }
        for (const TDBTemplateAssignmentCondition condition : members) {
            auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(fConditions);
            node->setData(0, cConditionRole, int(condition));
            // Nodes are kept by ordinal so that captions and the current item can be set without a
            // search. The node has no text yet; RefreshConditionTree gives it one.
            fConditionNodes[int(condition)] = node;
        }
    }
    RefreshConditionTree();
    fConditions->setCurrentItem(fConditionNodes[int(tacDefault)]);
}

void TDBAdminManageTemplatesForm::RefreshConditionTree()
{
    for (int ordinal = 0; ordinal < cDBTemplateAssignmentConditionCount; ++ordinal) {
        const auto condition = TDBTemplateAssignmentCondition(ordinal);
        QString caption = TEnum<TDBTemplateAssignmentCondition>::ToCaption(condition);
        // A season's own name takes precedence over the general caption. The array counts from 0,
        // so the ordinal is taken relative to tacSeason1. EditSeason calls this method again so
        // that a changed name appears in the tree.
        if (IsSeason(condition) && !fSeasons[ordinal - int(tacSeason1)].Name.isEmpty())
            caption = fSeasons[ordinal - int(tacSeason1)].Name;
        fConditionNodes[ordinal]->setText(0, caption);
    }
}

QString TDBAdminManageTemplatesForm::TemplatePath() const { return TemplateKindPath(fKind); }

// The reference points into fKinds and belongs to the kind and sub-playlist current at the time of
// the call. It must not be kept across a tab change.
TDBTemplateAssignmentArray& TDBAdminManageTemplatesForm::CurrentArray()
{
    return fKinds[int(fKind)].Assignment[fSubPlaylist];
}

bool TDBAdminManageTemplatesForm::IsManager() const
{
    const TRef<IDBPermissions> permissions = fDBAccess->GetPermissions();
    // Without permissions the user does not count as a manager.
    return permissions && permissions->GetUserLevel() >= dbulManager;
}

void TDBAdminManageTemplatesForm::SetKind(TDBTemplateKind iKind)
{
    fKind = iKind;
    if (fKindTabs->currentIndex() != int(iKind)) {
        // The handler of the tab bar calls this method, so its signal is blocked to keep the
        // templates from being loaded twice.
        const QSignalBlocker block(fKindTabs);
        fKindTabs->setCurrentIndex(int(iKind));
    }
    LoadKind();
}

void TDBAdminManageTemplatesForm::LoadKind()
{
    fTemplateRows.clear();
    fTemplateList->clear();
    fTemplates = ReadTemplateObjects(fDBAccess.Get(), fStation, fKind);
    // The index from ID to row must be complete before RefreshGrid runs, because a cell whose ID
    // it does not find is shown as "?".
    for (int row = 0; row < fTemplates.size(); ++row)
        fTemplateRows.insert(TemplateID(fTemplates[row].Get()), row);
    RebuildAssignmentMenu();
    RefreshGrid();
    UpdateActions();
}

void TDBAdminManageTemplatesForm::RebuildAssignmentMenu()
{
    // Works on a copy of the action list, as removing actions changes the menu's own. An entry is
    // deleted through the event loop, so one whose signal is still being delivered is not
    // destroyed under it.
    const QList<QAction*> entries = fGridMenu->actions();
    for (int index = cFirstTemplateMenuEntry; index < entries.size(); ++index) {
        fGridMenu->removeAction(entries[index]);
        entries[index]->deleteLater();
    }
    // Clearing the list also drops the current row. A caller that wants to keep the focus has to
    // save the row and set it again, as EditFocusedTemplate does.
    fTemplateList->clear();
    // List items are added in the order of fTemplates, which is why FocusedTemplate can use the
    // list's row as an index into it.
    for (const TRef<IPersistentObject>& object : fTemplates) {
        const QString id = TemplateID(object.Get());
        const QIcon& icon = TemplateColorIcons()[TemplateToColorIndex(fKind, id)];
        fTemplateList->addItem(new QListWidgetItem(icon, TemplateName(object.Get())));
        QAction* entry = fGridMenu->addAction(icon, TemplateName(object.Get()));
        // The ID is captured by value, so the entry does not depend on the row, which may shift
        // when a template is deleted.
        connect(entry, &QAction::triggered, this, [this, id] { AssignToSelection(id); });
    }
}

QString TDBAdminManageTemplatesForm::CellID(int iColumn, int iHour) const
{
    // Columns count from 1 and hours from 0. The column is turned into a weekday first, so the
    // stored data does not depend on which day the week starts with.
    return fKinds[int(fKind)].Assignment[fSubPlaylist].At(fCondition, ColumnToWeekday(iColumn, fFirstDayOfWeek), iHour);
}

void TDBAdminManageTemplatesForm::RefreshGrid()
{
    for (int column = 1; column <= cDBWeekdays; ++column)
        for (int hour = 0; hour < cDBHours; ++hour) {
            QTableWidgetItem* cell = fGrid->item(hour, column - 1);
            // The cell items are created on the first refresh and reused afterwards.
            if (!cell) {
                cell = new QTableWidgetItem;
                fGrid->setItem(hour, column - 1, cell);
            }
            const QString id = CellID(column, hour);
            const auto known = fTemplateRows.constFind(id);
            if (id.isEmpty()) {
                cell->setText(QString());
                cell->setIcon(QIcon());
            } else if (known != fTemplateRows.constEnd()) {
                cell->setText(TemplateName(fTemplates[*known].Get()));
                cell->setIcon(TemplateColorIcons()[TemplateToColorIndex(fKind, id)]);
            } else {
                // The slot names a template that is not in the loaded list. The ID stays in the
                // array and is written back unchanged unless the user assigns something else.
                cell->setText(QStringLiteral("?"));
                cell->setIcon(QIcon());
            }
        }
}

void TDBAdminManageTemplatesForm::UpdateActions()
{
    const bool focused = fTemplateList->currentRow() >= 0;
    const bool manager = IsManager();
    acTemplateNew->setEnabled(true);
    acTemplateEdit->setEnabled(focused);
    // Copying and deleting need both a focused template and manager rights. Their methods ask for
    // this enabled state again, so a direct call meets the same condition.
    acTemplateCopy->setEnabled(focused && manager);
    acTemplateDelete->setEnabled(focused && manager);
    acEditSeason->setEnabled(IsSeason(fCondition));
    acEditSeason->setVisible(acConditions->isChecked());
}

void TDBAdminManageTemplatesForm::SetSubPlaylist(int iIndex)
{
    // The index is limited to the loaded sub-playlists, since it is used for Assignment and
    // AssignmentChanged without another check.
    fSubPlaylist = std::clamp(iIndex, 0, fSubPlaylistCount - 1);
    if (fSubPlaylistTabs->currentIndex() != fSubPlaylist) {
        const QSignalBlocker block(fSubPlaylistTabs);
        fSubPlaylistTabs->setCurrentIndex(fSubPlaylist);
    }
    // Only the grid depends on the sub-playlist; the templates are those of the kind and stay
    // loaded.
    RefreshGrid();
}

void TDBAdminManageTemplatesForm::SetCondition(TDBTemplateAssignmentCondition iCondition)
{
    fCondition = iCondition;
    if (fConditions->currentItem() != fConditionNodes[int(iCondition)]) {
        const QSignalBlocker block(fConditions);
        fConditions->setCurrentItem(fConditionNodes[int(iCondition)]);
    }
    RefreshGrid();
    UpdateActions();
}

void TDBAdminManageTemplatesForm::FocusTemplate(int iRow)
{
    fTemplateList->setCurrentRow(iRow);
    // The list reports a row only when it changes, so the actions are updated here in any case.
    UpdateActions();
}

void TDBAdminManageTemplatesForm::SelectCells(int iFirstColumn, int iFirstHour, int iLastColumn, int iLastHour)
{
    fGrid->clearSelection();
    // Columns come in from 1 and hours from 0, and the range takes top, left, bottom, right.
    // Columns 1 to 2 with hours 6 to 9 select table rows 6 to 9 in table columns 0 to 1.
    fGrid->setRangeSelected(QTableWidgetSelectionRange(iFirstHour, iFirstColumn - 1, iLastHour, iLastColumn - 1), true);
}

void TDBAdminManageTemplatesForm::GridClicked(int iRow, int iColumn)
{
    const auto known = fTemplateRows.constFind(CellID(iColumn + 1, iRow));
    // An empty slot or an unknown ID leaves the focus in the template list where it was.
    if (known == fTemplateRows.constEnd())
        return;
    fTemplateList->setCurrentRow(*known);
    fTemplateList->scrollToItem(fTemplateList->item(*known));
}

TRef<IPersistentObject> TDBAdminManageTemplatesForm::FocusedTemplate() const
{
    const int row = fTemplateList->currentRow();
    return row >= 0 && row < fTemplates.size() ? fTemplates[row] : TRef<IPersistentObject>();
}

// Writes one ID into each selected slot of the current condition; an empty ID clears them. A table
// row is the hour itself, while the column has to be converted to a weekday.
void TDBAdminManageTemplatesForm::AssignToSelection(const QString& iID)
{
    TDBTemplateAssignmentArray& array = CurrentArray();
    for (const QTableWidgetSelectionRange& range : fGrid->selectedRanges())
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            for (int column = range.leftColumn(); column <= range.rightColumn(); ++column)
                array.At(fCondition, ColumnToWeekday(column + 1, fFirstDayOfWeek), row) = iID;
    // This flag makes btnOkClick write the array. Code that changes an array without setting it
    // would lose the change when the dialog closes.
    fKinds[int(fKind)].AssignmentChanged[fSubPlaylist] = true;
    RefreshGrid();
}

void TDBAdminManageTemplatesForm::SelectTemplate()
{
    // The template every filled cell of the selection shares, if they share one.
    QString preselected;
    bool differ = false;
    for (const QTableWidgetSelectionRange& range : fGrid->selectedRanges())
        for (int column = range.leftColumn(); column <= range.rightColumn(); ++column)
            for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
                const QString id = CellID(column + 1, row);
                if (id.isEmpty())
                    continue;
                // The first filled cell sets the candidate, and a later filled cell with another
                // ID sets differ. A selection of A, empty, A preselects A, while A, B, A
                // preselects nothing.
                if (preselected.isEmpty() && !differ)
                    preselected = id;
                else if (id != preselected)
                    differ = true;
            }
    if (differ)
        preselected.clear();
    // The chooser shows the names sorted, so its index belongs to sorted and not to fTemplates.
    // Both the preselection and the result are looked up there.
    const QList<TRef<IPersistentObject>> sorted = SortTemplatesByName(fTemplates);
    QStringList names;
    int initial = -1;
    for (int index = 0; index < sorted.size(); ++index) {
        names << TemplateName(sorted[index].Get());
        if (!preselected.isEmpty() && TemplateID(sorted[index].Get()) == preselected)
            initial = index;
    }
    int chosen = -1;
    if (SelectSingleItem(Tr("Select Template"), names, chosen, initial, this, Hooks.RunSelectTemplate) && chosen >= 0 &&
        chosen < sorted.size())
        AssignToSelection(TemplateID(sorted[chosen].Get()));
}

bool TDBAdminManageTemplatesForm::EditTemplate(IPersistentObject* iObject, bool iIsNew, TRef<IPersistentObject>& oSaved)
{
    IInstanceData* instance = Instance();
    // Keeps the template alive after the local reference of its case has gone out of scope. As
    // edited is declared before editor, the dialog is destroyed first and the template it worked
    // on afterwards.
    TRef<IDBSchedulingTemplate> edited;
    std::unique_ptr<QDialog> editor;
    switch (fKind) {
    case tkHour: {
        TRef<IDBTemplate> hour;
        if (iObject) {
            hour = ParseDBTemplateJSON(instance, iObject);
        } else {
            hour = NewHourTemplate(instance);
            hour->SetName(Tr("New template"));
        }
        edited = hour;
        editor = std::make_unique<TDBAdminTemplateEditForm>(this, iIsNew, hour.Get(), fStation, fDBAccess.Get(),
                                                            nullptr, instance);
        break;
    }
    case tkMusic: {
        const TRef<TDBMusicTemplate> music = MakeInstanceObject<TDBMusicTemplate>(instance);
        if (iObject)
            music->Load(iObject);
        else
            music->SetName(Tr("New music template"));
        edited = TRef<IDBSchedulingTemplate>(music.Get());
        editor = std::make_unique<TDBAdminMusicTemplateEditForm>(this, iIsNew, music.Get(), fDBAccess.Get(), nullptr,
                                                                 instance);
        break;
    }
    case tkTransitions: {
        const TRef<TDBTransitionTemplate> transitions = MakeInstanceObject<TDBTransitionTemplate>(instance);
        if (iObject)
            transitions->Load(iObject);
        else
            transitions->SetName(Tr("New transition template"));
        edited = TRef<IDBSchedulingTemplate>(transitions.Get());
        editor = std::make_unique<TDBAdminTransitionTemplateEditForm>(this, iIsNew, transitions.Get(),
                                                                      fDBAccess.Get(), nullptr, instance);
        break;
    }
    }
    const int result = Hooks.RunEditor ? Hooks.RunEditor(*editor) : editor->exec();
    if (result != QDialog::Accepted)
        return false;
    // The dialog edits the template object itself, so the accepted result is read from that
    // object. After a cancel oSaved stays untouched.
    oSaved = edited->Save(0);
    return true;
}

void TDBAdminManageTemplatesForm::AddTemplate(IPersistentObject* iObject)
{
    TRef<IPersistentObject> saved;
    if (!EditTemplate(iObject, true, saved))
        return;
    // The database gives the new template its ID.
    saved->DeleteValue(QStringLiteral("ID"));
    fDBAccess->ProcessRequestForStation(QStringLiteral("POST"), TemplatePath() + QStringLiteral("/items"), fStation,
                                        nullptr, saved.Get(), nullptr);
    // Reads the list again instead of appending the saved object, as that one has no ID and could
    // not be assigned.
    LoadKind();
}

void TDBAdminManageTemplatesForm::NewTemplate() { AddTemplate(nullptr); }

void TDBAdminManageTemplatesForm::CopyTemplate()
{
    const TRef<IPersistentObject> focused = FocusedTemplate();
    if (!focused || !acTemplateCopy->isEnabled())
        return;
    // The copy starts from the template as the database holds it now, not from the row loaded
    // earlier. Nothing is stored until the user accepts it in the editor, which AddTemplate opens.
    const TRef<IPersistentObject> copy = Query<IPersistentObject>(
        fDBAccess
            ->ProcessRequestForStation(QStringLiteral("GET"),
                                       TemplatePath() + QStringLiteral("/items/%1").arg(TemplateID(focused.Get())),
                                       fStation, nullptr, nullptr, nullptr)
            .Get());
    if (!copy)
        throw EMessage(Tr("The template could not be read."));
    // The ID goes before the editor opens, so the new template is not edited under the identity of
    // the old one.
    copy->DeleteValue(QStringLiteral("ID"));
    copy->SetString(QStringLiteral("Name"), TemplateName(copy.Get()) + u' ' + Tr("(Copy)"));
    AddTemplate(copy.Get());
}

void TDBAdminManageTemplatesForm::EditFocusedTemplate()
{
    const TRef<IPersistentObject> focused = FocusedTemplate();
    if (!focused)
        return;
    const QString id = TemplateID(focused.Get());
    const QString path = TemplatePath() + QStringLiteral("/items/%1").arg(id);
    const TRef<IPersistentObject> stored = Query<IPersistentObject>(
        fDBAccess->ProcessRequestForStation(QStringLiteral("GET"), path, fStation, nullptr, nullptr, nullptr).Get());
    if (!stored)
        throw EMessage(Tr("The template could not be read."));
    TRef<IPersistentObject> saved;
    if (!EditTemplate(stored.Get(), false, saved))
        return;
    fDBAccess->ProcessRequestForStation(QStringLiteral("PUT"), path, fStation, nullptr, saved.Get(), nullptr);
    // The row needs its ID whether or not the editor's result carries one: cells, menu entries and
    // colours are found through it.
    saved->SetString(QStringLiteral("ID"), id);
    const int row = fTemplateList->currentRow();
    fTemplates[row] = saved;
    // The new name has to reach the list and the menu. The template keeps its ID and row, so
    // fTemplateRows stays valid and is not rebuilt. The current row is lost in the rebuild and set
    // again afterwards.
    RebuildAssignmentMenu();
    fTemplateList->setCurrentRow(row);
    RefreshGrid();
}

void TDBAdminManageTemplatesForm::DeleteTemplate()
{
    const TRef<IPersistentObject> focused = FocusedTemplate();
    if (!focused || !acTemplateDelete->isEnabled())
        return;
    if (!Ask(Tr("Delete template? This cannot be undone.")))
        return;
    const QString id = TemplateID(focused.Get());
    // The request comes before any local change. If it throws, the guarded handler shows the
    // message and the lists and assignments are as they were.
    fDBAccess->ProcessRequestForStation(QStringLiteral("DELETE"), TemplatePath() + QStringLiteral("/items/%1").arg(id),
                                        fStation, nullptr, nullptr, nullptr);
    // Goes through all conditions, not just the one shown, and reports whether any slot held the
    // ID. An array without it is neither marked nor written.
    const auto clear = [&id](TDBTemplateAssignmentArray& ioArray) {
        bool cleared = false;
        for (auto& condition : ioArray.Cells)
            for (auto& day : condition)
                for (QString& cell : day)
                    if (cell == id) {
                        cell.clear();
                        cleared = true;
                    }
        return cleared;
    };
    TTemplateKindInfo& info = fKinds[int(fKind)];
    for (int subPlaylist = 0; subPlaylist < fSubPlaylistCount; ++subPlaylist) {
        if (clear(info.Assignment[subPlaylist]))
            info.AssignmentChanged[subPlaylist] = true;
        // The stored cells go at once, so that no stored assignment names
        // the deleted template, whatever the dialog ends with; other
        // unsaved edits of that sub-playlist still wait for OK.
        TDBTemplateAssignmentArray stored = ReadTemplateAssignment(fDBAccess.Get(), fStation, fKind, subPlaylist);
        if (clear(stored))
            WriteTemplateAssignment(fDBAccess.Get(), fStation, fKind, subPlaylist, stored);
    }
    const int row = fTemplateList->currentRow();
    fTemplates.removeAt(row);
    // The rows behind the deleted one move up, so the index is built anew: after row 2 is removed,
    // the former row 3 is row 2.
    fTemplateRows.clear();
    for (int index = 0; index < fTemplates.size(); ++index)
        fTemplateRows.insert(TemplateID(fTemplates[index].Get()), index);
    RebuildAssignmentMenu();
    RefreshGrid();
    UpdateActions();
}

void TDBAdminManageTemplatesForm::ImportAssignment()
{
    const QString filename = Hooks.AskFile
                                 ? Hooks.AskFile(false)
                                 : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                Tr("XML file (*.xml);;All files (*)"));
    // An empty name means that the user cancelled the file dialog.
    if (!filename.isEmpty())
        ImportAssignmentFile(filename);
}

bool TDBAdminManageTemplatesForm::ImportAssignmentFile(const QString& iFilename)
{
    // The file is loaded into a copy, so a rejected file leaves the current assignment as it was,
    // even if some slots had already been filled. The copy replaces the array only after success,
    // and is stored with OK like any other edit.
    TDBTemplateAssignmentArray array = CurrentArray();
    if (!LoadAssignmentFile(ReadFileBytes(iFilename, cMaxAssignmentFileSize), array, fCondition)) {
        Show(Tr("Invalid input file."));
        return false;
    }
    CurrentArray() = array;
    fKinds[int(fKind)].AssignmentChanged[fSubPlaylist] = true;
    RefreshGrid();
    return true;
}

void TDBAdminManageTemplatesForm::ExportAssignment()
{
    QString filename =
        Hooks.AskFile ? Hooks.AskFile(true) : QFileDialog::getSaveFileName(this, QString(), QString(), Tr("XML File (*.xml)"));
    if (filename.isEmpty())
        return;
    // Only a name without any suffix gets one: "week" becomes "week.xml", while "week.txt" and
    // "plan.v2" stay as they are.
    if (QFileInfo(filename).suffix().isEmpty())
        filename += QStringLiteral(".xml");
    ExportAssignmentFile(filename);
}

void TDBAdminManageTemplatesForm::ExportAssignmentFile(const QString& iFilename)
{
    WriteFileBytes(iFilename, SaveAssignmentFile(CurrentArray(), fCondition));
}

void TDBAdminManageTemplatesForm::EditSeason()
{
    if (!IsSeason(fCondition))
        return;
    // The dialog is reached for season conditions only, so the index stays within fSeasons. The
    // first season has index 0.
    const int index = int(fCondition) - int(tacSeason1);
    TEditDBSeasonConfigForm dialog(this, fSeasons[index], fCondition, Context(), Instance());
    const int result = Hooks.RunSeason ? Hooks.RunSeason(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // The new settings are kept in memory and go to the station with btnOkClick.
    fSeasons[index] = dialog.GetConfig();
    RefreshConditionTree();
}

void TDBAdminManageTemplatesForm::btnOkClick()
{
    for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions}) {
        TTemplateKindInfo& info = fKinds[int(kind)];
        for (int subPlaylist = 0; subPlaylist < fSubPlaylistCount; ++subPlaylist)
            if (info.AssignmentChanged[subPlaylist]) {
                WriteTemplateAssignment(fDBAccess.Get(), fStation, kind, subPlaylist, info.Assignment[subPlaylist]);
                // Each flag is cleared right after its own write. If a later request throws,
                // accept is not reached and the dialog stays open; pressing OK again then writes
                // only the assignments still marked.
                info.AssignmentChanged[subPlaylist] = false;
            }
    }
    // The seasons are written each time, changed or not. The keys count from 1 and the array from
    // 0, so SeasonConfig3 comes from fSeasons[2].
    for (int number = 1; number <= MAX_DB_SEASON; ++number)
        fDBAccess->SetStationConfigValue(fStation, QStringLiteral("SeasonConfig%1").arg(number),
                                         fSeasons[number - 1].GetConfig()->AsJSon(false, false));
    TDBAccessCachedConfigParts parts;
    parts.Include(ccpStationConfig);
    // The cached station configuration is dropped after the last season write. Done earlier, a
    // read in between could bring old values back into the cache.
    fDBAccess->InvalidateConfigCache(parts);
    accept();
}

void TDBAdminManageTemplatesForm::resizeEvent(QResizeEvent* iEvent)
{
    TBaseDBAccessForm::resizeEvent(iEvent);
    ResizeGrid();
}

// Divides the width among the seven weekdays, less the scroll bar if it is visible. A remaining
// width of 700 gives columns of 100, while 210 would give 30 and is raised to the minimum of 40.
void TDBAdminManageTemplatesForm::ResizeGrid()
{
    int width = fGrid->viewport()->width() + fGrid->verticalHeader()->width() - 70;
    if (fGrid->verticalScrollBar()->isVisible())
        width -= fGrid->verticalScrollBar()->width();
    for (int column = 0; column < cDBWeekdays; ++column)
        fGrid->setColumnWidth(column, std::max(40, width / 7));
}

bool TDBAdminManageTemplatesForm::Ask(const QString& iQuestion)
{
    if (Hooks.AskYesNo)
        return Hooks.AskYesNo(iQuestion);
    // No is the default button, and any answer other than Yes counts as a refusal.
    return QMessageBox::question(this, QString(), iQuestion, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

// The guarded action handlers and the OK button report their errors through this method. A hook
// set for it takes the message in place of the modal box, which would wait for a user.
void TDBAdminManageTemplatesForm::Show(const QString& iMessage)
{
    if (Hooks.ShowMessage)
        Hooks.ShowMessage(iMessage);
    else
        QMessageBox::warning(this, QString(), iMessage);
}
