/*
 * Builds a modal week grid over a database connection and runs bulk operations on the hours it
 * shows. LoadWeek fills fData, indexed by day and then hour, from one request, and RepaintGrid
 * turns fData into texts, icons and colours for the current view tab. Operations take their cells
 * from the grid's focus or their start from fSelectedSlot, so FocusCell keeps the two in step. The
 * constructor creates all widgets and cell items before the first LoadWeek, because loading
 * repaints at once, and connects the navigation signals last, so that its own setup calls trigger
 * no further loads.
 */
#include "DB/GUI/Forms/Playlists/DBSelectPlaylistForm.h"

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Persistence/AttributeValueFormat.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBExceptions.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

KV_DEFINE_CLASS(TDBSelectPlaylistForm, [](TClassInfoBuilder<TDBSelectPlaylistForm>&) {})

const QString TDBSelectPlaylistForm::cIconOK = QStringLiteral("ok");
const QString TDBSelectPlaylistForm::cIconError = QStringLiteral("error");
const QString TDBSelectPlaylistForm::cIconQuestion = QStringLiteral("question-mark");

namespace {

// One fixed translation context serves every text here, including those of the free helpers, which
// have no class context of their own.
QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
// TDateTime values count days, so one hour is 1/24; adding whole numbers moves by days.
constexpr double cHour = 1.0 / 24;
// The backend's error code for a versioned save refused because the stored version is another one;
// UpdateAdvertising handles this code and rethrows the others.
constexpr int cConflict = 409;

// Rounds to whole seconds before splitting, so the parts always agree: 3725.4 becomes 3725 and
// gives "01:02:05". Hours are not wrapped at a day; 90000 seconds give "25:00:00".
QString DurationText(double iSeconds)
{
    const qint64 total = qRound64(iSeconds);
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

// Going through the date drops the time of day, which gives the midnight a whole-day range starts
// from.
TDateTime StartOfDay(TDateTime iValue) { return TDateTime::FromDate(iValue.ToQDate()); }

} // namespace

// Request errors of the setup are not caught here; they pass to the caller, and no dialog comes
// into being.
TDBSelectPlaylistForm::TDBSelectPlaylistForm(QWidget* iOwner, TDateTime iSlot, int iSubPlaylist,
                                             const QString& iStation, IDBAccess* iDBAccess, IInterface* iContext,
                                             IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDBAccess, iContext, iInstance)
    , fSubPlaylist(iSubPlaylist)
    , fStation(iStation)
    , fSelectedSlot(iSlot)
{
    setWindowTitle(Tr("Select Playlist"));
    setModal(true);
    resize(760, 620);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    btnPrevious = new QPushButton(QIcon::fromTheme(QStringLiteral("left")), QString(), this);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnNext = new QPushButton(QIcon::fromTheme(QStringLiteral("right")), QString(), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    lblWeek = new QLabel(this);
    lblWeek->setAlignment(Qt::AlignCenter);
    top->addWidget(btnPrevious);
    top->addWidget(lblWeek, 1);
    top->addWidget(btnNext);
    layout->addLayout(top);
    tcSubPlaylist = new QTabBar(this);
    tcSubPlaylist->setObjectName(QStringLiteral("tcSubPlaylist"));
    layout->addWidget(tcSubPlaylist);
    vstGrid = new QTableWidget(24, 8, this);
    vstGrid->setObjectName(QStringLiteral("vstGrid"));
    // Without this a double click would open a cell editor; here it picks the hour or shows its
    // errors.
    vstGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    vstGrid->setShowGrid(true);
    vstGrid->verticalHeader()->hide();
    vstGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(vstGrid, 1);
    tsViewMode = new QTabBar(this);
    tsViewMode->setObjectName(QStringLiteral("tsViewMode"));
    tsViewMode->setShape(QTabBar::RoundedSouth);
    // The first two tabs must stand in the order of TFixedView, since tab indices are compared
    // with its values. The attribute tabs added further down therefore start at index 2.
    tsViewMode->addTab(Tr("Duration"));
    tsViewMode->addTab(Tr("Error Check"));
    layout->addWidget(tsViewMode);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOk = new QPushButton(Tr("OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(Tr("Cancel"), this);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // RepaintGrid uses the item of every cell without a null check, so all 24 by 8 items must
    // exist before the first LoadWeek.
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 8; ++column) {
            auto* item = new QTableWidgetItem;
            // The hour column shows the hour and takes no focus.
            if (column == 0) {
                item->setText(QStringLiteral("%1:00").arg(row));
                item->setFlags(Qt::ItemIsEnabled);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            vstGrid->setItem(row, column, item);
        }
    vstGrid->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));

    // The grid's menu: each operation for the hour, its day and the week.
    mnuGrid = new QMenu(this);
    // Wraps each menu action so that an Exception ends it here instead of leaving the Qt slot:
    // EAbort ends it silently, others are shown. The object name is what MenuAction searches for.
    const auto addEntry = [this](const QString& iName, const QString& iCaption, const QString& iSuffix,
                                 std::function<void()> iAction) {
        QAction* action = mnuGrid->addAction(iCaption + u' ' + iSuffix);
        action->setObjectName(iName);
        connect(action, &QAction::triggered, this, [this, action = std::move(iAction)] {
            try {
                action();
            } catch (const EAbort&) {
            } catch (const Exception& error) {
                ShowMessage(error.Message());
            }
        });
        return action;
    };
    const QString slotSuffix = Tr("(this playlist only)");
    const QString daySuffix = Tr("(entire day)");
    const QString weekSuffix = Tr("(entire week)");
    const QString check = Tr("Check for Errors");
    const QString advertising = Tr("Update Advertising");
    const QString remove = Tr("Delete");
    addEntry(QStringLiteral("miErrorCheckSlot"), check, slotSuffix, [this] { ErrorCheck(rgSlot); });
    addEntry(QStringLiteral("miErrorCheckDay"), check, daySuffix, [this] { ErrorCheck(rgDay); });
    addEntry(QStringLiteral("miErrorCheckWeek"), check, weekSuffix, [this] { ErrorCheck(rgWeek); });
    mnuGrid->addSeparator();
    // The entries of a braced list are evaluated from left to right, so the menu shows hour, day
    // and week in this order while the actions are collected for the visibility switch below.
    QList<QAction*> advertisingEntries{
        addEntry(QStringLiteral("miUpdateAdvertisingSlot"), advertising, slotSuffix,
                 [this] { UpdateAdvertising(rgSlot); }),
        addEntry(QStringLiteral("miUpdateAdvertisingDay"), advertising, daySuffix, [this] { UpdateAdvertising(rgDay); }),
        addEntry(QStringLiteral("miUpdateAdvertisingWeek"), advertising, weekSuffix,
                 [this] { UpdateAdvertising(rgWeek); })};
    mnuGrid->addSeparator();
    QList<QAction*> deleteEntries{
        addEntry(QStringLiteral("miDeleteSlot"), remove, slotSuffix, [this] { Delete(rgSlot); }),
        addEntry(QStringLiteral("miDeleteDay"), remove, daySuffix, [this] { Delete(rgDay); }),
        addEntry(QStringLiteral("miDeleteWeek"), remove, weekSuffix, [this] { Delete(rgWeek); })};
    IModuleList* modules = Instance() ? Instance()->GetModules() : nullptr;
    // Without an instance, a module list or a registered IAdvertisingUpdater the advertising
    // entries are hidden. The false argument belongs to a lookup whose empty result is a normal
    // case here.
    const bool advertisingLoaded = modules && modules->Find<IAdvertisingUpdater>(false);
    for (QAction* action : advertisingEntries)
        action->setVisible(advertisingLoaded);
    const TRef<IDBPermissions> permissions = fDBAccess->GetPermissions();
    // No permissions object counts as no right: the delete entries show from user level dbulDJ
    // upwards.
    const bool mayDelete = permissions && permissions->GetUserLevel() >= dbulDJ;
    for (QAction* action : deleteEntries)
        action->setVisible(mayDelete);
    // A scroll area reports the menu position in viewport coordinates, so it is mapped through the
    // viewport and not through the table itself, whose header would shift it.
    connect(vstGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& iPosition) { mnuGrid->popup(vstGrid->viewport()->mapToGlobal(iPosition)); });

    // Sub-playlists: tabs only when there is more than one.
    fSubPlaylists = fDBAccess->GetSubPlaylists();
    // The number is both an index into fSubPlaylists and the value sent with requests. With three
    // sub-playlists a requested 5 becomes 2; with an empty list it becomes 0, and TargetDuration
    // then uses its fallback.
    fSubPlaylist = std::clamp(fSubPlaylist, 0, std::max(0, int(fSubPlaylists.size()) - 1));
    if (fSubPlaylists.size() > 1) {
        for (const TDBSubPlaylistInfo& info : std::as_const(fSubPlaylists))
            tcSubPlaylist->addTab(info.Name);
        tcSubPlaylist->setCurrentIndex(fSubPlaylist);
    } else {
        tcSubPlaylist->hide();
    }

    // The week from the database's first day on or before the slot.
    const int firstDay = fDBAccess->GetFirstDayOfWeek();
    QDate start = fSelectedSlot.ToQDate();
    while (start.dayOfWeek() != firstDay)
        start = start.addDays(-1);
    LoadWeek(TDateTime::FromDate(start));
    // The day's fraction times 24 gives the hour. The small addend keeps a full hour whose
    // fraction lies a rounding error too low from falling into the hour before. A slot at 14:30
    // gives 14.5 and thus row 14.
    const int hour = qBound(0, int(std::floor((fSelectedSlot.Value() - std::floor(fSelectedSlot.Value())) * 24 + 1e-6)), 23);
    const int column = int(fSelectedSlot.ToQDate().toJulianDay() - start.toJulianDay()) + 1;
    // Also aligns fSelectedSlot: FocusCell replaces the slot passed in by the start of its cell,
    // so 14:30 becomes 14:00. Delete relies on this when it uses the slot as the start of an hour.
    FocusCell(hour, column);

    fStandardAttributes = fDBAccess->GetPlaylistStandardAttributes();
    if (fStandardAttributes)
        for (int index = 0; index < fStandardAttributes->GetCount(); ++index)
            tsViewMode->addTab(fStandardAttributes->GetItem(index)->GetName());
    // Read after the attribute tabs were added, since the index is clamped to the tabs present. A
    // stored 4 becomes 2 when the database has one attribute, which makes three tabs; clamped any
    // earlier, a stored attribute view would be lost.
    int viewMode = 0;
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        viewMode = config->ReadInteger(cPreferences, SettingsSection(), QStringLiteral("ViewMode"), 0);
    SetViewMode(std::clamp(viewMode, 0, tsViewMode->count() - 1));

    // A failing request is shown; the week stays cleared.
    const auto guarded = [this](const std::function<void()>& iAction) {
        try {
            iAction();
        } catch (const Exception& error) {
            ShowMessage(error.Message());
        }
    };
    // From here on user actions reach the methods through guarded. The signals are connected after
    // the setup, so choosing the sub-playlist tab, the cell and the view above started none of
    // these handlers.
    connect(btnPrevious, &QPushButton::clicked, this, [this, guarded] { guarded([this] { PreviousWeek(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this, guarded] { guarded([this] { NextWeek(); }); });
    connect(tcSubPlaylist, &QTabBar::currentChanged, this, [this, guarded](int iIndex) {
        // A tab bar reports -1 when it has no current tab, which is no usable sub-playlist.
        if (iIndex < 0)
            return;
        // Set before LoadWeek, which reads it for the request and, through the repaint, for the
        // target duration.
        fSubPlaylist = iIndex;
        guarded([this] { LoadWeek(fWeek); });
    });
    connect(tsViewMode, &QTabBar::currentChanged, this, [this] { RepaintGrid(); });
    connect(vstGrid, &QTableWidget::currentCellChanged, this,
            [this](int iRow, int iColumn) { FocusCell(iRow, iColumn); });
    connect(vstGrid, &QTableWidget::cellDoubleClicked, this, [guarded, this](int iRow, int iColumn) {
        guarded([&] { CellDoubleClicked(iRow, iColumn); });
    });
}

TDBSelectPlaylistForm::~TDBSelectPlaylistForm() = default;

// The database ID in the section name keeps the settings of databases apart, as their attribute
// tabs can differ and a tab index of one may mean nothing in another.
QString TDBSelectPlaylistForm::SettingsSection() const
{
    return QStringLiteral("DBSelectPlaylist ") + fDBAccess->GetDatabaseID();
}

// Accepting and rejecting both end here, so the view is stored even on Cancel. An error check
// switches the view too, and that choice is stored like one made by hand.
void TDBSelectPlaylistForm::done(int iResult)
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        config->WriteInteger(cPreferences, SettingsSection(), QStringLiteral("ViewMode"), ViewMode());
    TBaseDBAccessForm::done(iResult);
}

// Null when no entry has the name. Separators are among the searched actions but were given no
// name.
QAction* TDBSelectPlaylistForm::MenuAction(const QString& iObjectName) const
{
    for (QAction* action : mnuGrid->actions())
        if (action->objectName() == iObjectName)
            return action;
    return nullptr;
}

// Day 2 and hour 6 give fWeek plus 2.25. The result is relative to the week on display, so a slot
// must be computed anew after the week changes.
TDateTime TDBSelectPlaylistForm::SlotOf(int iDay, int iHour) const
{
    return TDateTime(fWeek.Value() + iDay + iHour * cHour);
}

// One hour, 3600 seconds, stands in when the database lists no sub-playlists.
double TDBSelectPlaylistForm::TargetDuration() const
{
    return fSubPlaylist < fSubPlaylists.size() ? fSubPlaylists[fSubPlaylist].TargetDuration : 3600.0;
}

// Replaces the whole week on display. The new week is set and the cells are cleared before the
// request, so after an error the heading, fWeek and the empty cells belong together and nothing of
// the former week remains.
void TDBSelectPlaylistForm::LoadWeek(TDateTime iFirstDay)
{
    fWeek = iFirstDay;
    for (auto& day : fData)
        for (TDBSelectPlaylistData& cell : day)
            cell = TDBSelectPlaylistData{0, 0, MakeRef<TStringsAdapter>(), {}};
    // Captions first, so a failing request leaves a labelled, empty week.
    for (int day = 0; day < 7; ++day)
        vstGrid->setHorizontalHeaderItem(
            day + 1, new QTableWidgetItem(FormatDateTimeEx(QStringLiteral("ddd ddddd"), false, TDateTime(fWeek.Value() + day))));
    int year = 0;
    // The week's year can differ from the date's: 30 December 2024 lies in week 1 of 2025. The
    // label therefore takes the year from weekNumber and not from the date.
    const int week = fWeek.ToQDate().weekNumber(&year);
    lblWeek->setText(Tr("Week %1/%2").arg(week).arg(year));
    // Runs on each way out, be it a missing reply, an exception or the normal end, so the grid
    // shows the cleared or filled cells in every case.
    const auto repaint = qScopeGuard([this] { RepaintGrid(); });

    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->AddValue(QStringLiteral("subplaylist"), QString::number(fSubPlaylist));
    parameters->AddValue(QStringLiteral("from"), DateTimeToISO(fWeek));
    parameters->AddValue(QStringLiteral("to"), DateTimeToISO(TDateTime(fWeek.Value() + 7)));
    const TRef<IPersistentStorage> reply = fDBAccess->ProcessRequestForStation(
        QStringLiteral("GET"), QStringLiteral("/playlists"), fStation, parameters.Get(), nullptr, nullptr);
    const TRef<IPersistentArray> rows = reply ? reply->AsArray() : TRef<IPersistentArray>();
    if (!rows)
        return;
    for (int index = 0; index < rows->GetCount(); ++index) {
        const TRef<IPersistentObject> row = rows->GetItem(index)->AsObject();
        if (!row)
            continue;
        TDateTime time;
        if (!TryISOToDateTime(row->FindString(QStringLiteral("Time"), QString()), time))
            continue;
        // Distance from the week's start in days, split into day and hour: 2.25 gives day 2 and
        // 0.25 * 24 = hour 6. The tolerances catch values a rounding error below a full day or
        // hour.
        const double offset = time.Value() - fWeek.Value();
        const int day = int(std::floor(offset + 1e-6));
        const int hour = int(std::floor((offset - day) * 24 + 1e-6));
        // Protects the array access: a row at the range's end, exactly seven days on, would be day
        // 7 and is skipped, as are rows before the week.
        if (day < 0 || day >= 7 || hour < 0 || hour >= 24)
            continue;
        // Hours without a row keep the zero count set above and are painted as empty. If two rows
        // fall into the same hour, the later one overwrites count and duration.
        TDBSelectPlaylistData& cell = fData[day][hour];
        cell.Count = int(row->FindNumber(QStringLiteral("ItemCount"), 0));
        cell.Duration = row->FindNumber(QStringLiteral("Duration"), 0);
        TRef<IPersistentObject> attributes;
        if (row->FindObject(QStringLiteral("Attributes"), attributes) && attributes)
            for (const QString& name : attributes->GetNamesArray())
                cell.Attributes->AddValue(name, attributes->FindString(name, QString()));
    }
}

// The slot moves by the same seven days as the week, so it still matches the focused cell, which
// stays where it is. It moves first: LoadWeek sets fWeek before its request, so the two agree even
// when the request fails.
void TDBSelectPlaylistForm::PreviousWeek()
{
    fSelectedSlot = TDateTime(fSelectedSlot.Value() - 7);
    LoadWeek(TDateTime(fWeek.Value() - 7));
}

void TDBSelectPlaylistForm::NextWeek()
{
    fSelectedSlot = TDateTime(fSelectedSlot.Value() + 7);
    LoadWeek(TDateTime(fWeek.Value() + 7));
}

void TDBSelectPlaylistForm::SetViewMode(int iIndex)
{
    tsViewMode->setCurrentIndex(iIndex);
    // Needed when the index is already the current one, as the tab bar then sends no signal, and
    // during construction, when the signal is not connected yet.
    RepaintGrid();
}

int TDBSelectPlaylistForm::ViewMode() const { return tsViewMode->currentIndex(); }

// Common path for clicks, double clicks and the setup. An hour-column cell or a position outside
// the grid, such as -1 for no cell, leaves slot and focus unchanged.
void TDBSelectPlaylistForm::FocusCell(int iRow, int iColumn)
{
    if (iRow < 0 || iRow >= 24 || iColumn < 1 || iColumn > 7)
        return;
    fSelectedSlot = SlotOf(iColumn - 1, iRow);
    if (vstGrid->currentRow() != iRow || vstGrid->currentColumn() != iColumn) {
        // setCurrentCell would send currentCellChanged, which is connected to this method;
        // blocking it avoids a nested call. When a click caused the call, the cell is already
        // current and this step is skipped.
        const QSignalBlocker blocker(vstGrid);
        vstGrid->setCurrentCell(iRow, iColumn);
    }
    // The highlighted hour in column 0 depends on the focused row, so a change of focus needs a
    // repaint too.
    RepaintGrid();
}

// Derives every cell anew from fData, the view tab and the focused row. It keeps no state and
// sends no request, so it may be called at any time once the widgets and items exist.
void TDBSelectPlaylistForm::RepaintGrid()
{
    const int view = tsViewMode->currentIndex();
    TRef<IStandardAttribute> attribute;
    // Attribute tabs follow the two fixed ones, so tab 3 shows attribute 1. Without a matching
    // attribute the cells get neither text nor icon.
    if (view >= 2 && fStandardAttributes && view - 2 < fStandardAttributes->GetCount())
        attribute = fStandardAttributes->GetItem(view - 2);
    const TRef<ISkinManager> skins = GetInstanceSkinManager(Instance());
    const QColor filled = TColorToQColor(ResolveSkinColor(skins.Get(), TColorConfig(scSelectPlaylistOK)));
    const QColor empty = TColorToQColor(ResolveSkinColor(skins.Get(), TColorConfig(scSelectPlaylistError)));
    const double target = TargetDuration();
    const int focusedRow = vstGrid->currentRow();
    for (int hour = 0; hour < 24; ++hour) {
        QTableWidgetItem* hourItem = vstGrid->item(hour, 0);
        // An empty brush returns the row to the table's normal background, which removes the
        // highlight of the row focused before.
        hourItem->setBackground(hour == focusedRow ? palette().brush(QPalette::Highlight) : QBrush());
        for (int day = 0; day < 7; ++day) {
            const TDBSelectPlaylistData& cell = fData[day][hour];
            QString text;
            QString icon;
            if (view == vmDuration) {
                if (cell.Count > 0) {
                    text = DurationText(cell.Duration);
                    // Whole seconds decide, as the durations are shown.
                    icon = qRound64(cell.Duration * 1000) >= qRound64(target * 1000) ? cIconOK : cIconError;
                }
            } else if (view == vmErrorCheck) {
                if (cell.Count != 0) {
                    // Null and empty differ: null means the hour was not checked and gives the
                    // question mark, an empty list means the check found nothing and gives "OK".
                    if (!cell.Errors)
                        icon = cIconQuestion;
                    else {
                        const int errors = cell.Errors->GetCount();
                        text = errors == 0 ? Tr("OK") : Tr("%1 errors").arg(errors);
                        icon = errors == 0 ? cIconOK : cIconError;
                    }
                }
            } else if (attribute) {
                const QString value = cell.Attributes ? cell.Attributes->GetValue(attribute->GetName()) : QString();
                // For a check attribute any non-empty value counts as set; the cell then shows the
                // attribute's name instead of the value.
                if (attribute->GetKind() == akCheck) {
                    text = value.isEmpty() ? QString() : attribute->GetName();
                    icon = value.isEmpty() ? QString() : cIconOK;
                } else {
                    text = FormatAttributeValue(attribute->GetKind(), value);
                }
            }
            QTableWidgetItem* item = vstGrid->item(hour, day + 1);
            item->setText(text);
            // The icon's name is stored beside the icon itself, as a QIcon from a theme may be
            // empty while the name still tells the cell's state.
            item->setData(cIconRole, icon);
            item->setIcon(icon.isEmpty() ? QIcon() : QIcon::fromTheme(icon));
            item->setBackground(cell.Count != 0 ? filled : empty);
        }
    }
}

void TDBSelectPlaylistForm::resizeEvent(QResizeEvent* iEvent)
{
    TBaseDBAccessForm::resizeEvent(iEvent);
    SizeColumns();
}

void TDBSelectPlaylistForm::SizeColumns()
{
    vstGrid->setColumnWidth(0, 50);
    // The division's remainder goes to the first columns, one pixel each. At a grid width of 720,
    // 654 pixels remain: 93 per day and 3 left over, so three days get 94 and four get 93. Below
    // 66 the day columns get width 0.
    const int width = std::max(0, vstGrid->width() - 66);
    for (int day = 0; day < 7; ++day)
        vstGrid->setColumnWidth(day + 1, width / 7 + (day < width % 7 ? 1 : 0));
}

// In the error view a double click never closes the dialog: an unchecked hour is checked first,
// and a checked one shows its result. In the other views it accepts the dialog with the clicked
// hour.
void TDBSelectPlaylistForm::CellDoubleClicked(int iRow, int iColumn)
{
    if (iRow < 0 || iRow >= 24 || iColumn < 1 || iColumn > 7)
        return;
    // The clicked cell is the chosen one.
    FocusCell(iRow, iColumn);
    if (ViewMode() != vmErrorCheck) {
        accept();
        return;
    }
    const TDBSelectPlaylistData& cell = fData[iColumn - 1][iRow];
    if (cell.Count == 0) {
        ShowMessage(Tr("The selected playlist is empty."));
    } else if (!cell.Errors) {
        ErrorCheck(rgSlot);
    } else if (cell.Errors->GetCount() == 0) {
        ShowMessage(Tr("There are no errors in this playlist."));
    } else {
        ShowMessage(cell.Errors->GetText());
    }
}

// The week needs no focus and comes day by day; hour and day are taken from the focused cell. An
// empty result means there is nothing to work on, and the callers return before opening a progress
// window.
QVector<TDBSelectPlaylistForm::TCell> TDBSelectPlaylistForm::CellsOf(TRange iRange) const
{
    QVector<TCell> cells;
    const int row = vstGrid->currentRow();
    const int column = vstGrid->currentColumn();
    if (iRange == rgWeek) {
        for (int day = 0; day < 7; ++day)
            for (int hour = 0; hour < 24; ++hour)
                cells.append({day, hour});
        return cells;
    }
    // The hour and day entries need a focused day cell.
    if (row < 0 || column < 1)
        return cells;
    if (iRange == rgSlot)
        cells.append({column - 1, row});
    else
        for (int hour = 0; hour < 24; ++hour)
            cells.append({column - 1, hour});
    return cells;
}

TRef<IProgressIndicator> TDBSelectPlaylistForm::Progress(const QString& iTitle)
{
    TRef<IProgressIndicator> progress;
    if (Hooks.CreateProgress)
        progress = Hooks.CreateProgress(iTitle);
    else
        progress = MakeRef<TProgressFormIndicator>(this, false, acAlways, iTitle, Context(), Instance());
    EnsureProgressIndicator(progress);
    return progress;
}

void TDBSelectPlaylistForm::ErrorCheck(TRange iRange)
{
    const QVector<TCell> cells = CellsOf(iRange);
    if (cells.isEmpty())
        return;
    SetViewMode(vmErrorCheck);
    // Repaints also when a request or the progress ends the loop with an exception, so results
    // gathered so far stay visible.
    const auto repaint = qScopeGuard([this] { RepaintGrid(); });
    const TRef<IProgressIndicator> indicator = Progress(Tr("Check playlist for errors"));
    const TRef<ISimpleProgressIndicatorAccess> progress = indicator->StartSimpleProgress(cells.size(), rmNumber);
    for (const TCell& cell : cells) {
        TDBSelectPlaylistData& data = fData[cell.Day][cell.Hour];
        const TDateTime slot = SlotOf(cell.Day, cell.Hour);
        // A fresh list per run, so checking an hour again replaces its old findings instead of
        // adding to them.
        data.Errors = MakeRef<TStringsAdapter>();
        TPlaylistVersionInfo version;
        // The check works on the playlist as stored now and not on the figures loaded with the
        // week. The version is required by the call and not used further, as nothing is saved.
        const TRef<IPlaylist> playlist = fDBAccess->GetPlaylist(slot, fStation, fSubPlaylist, version);
        progress->SetCurrentItem(FormatDateTimeEx(QStringLiteral("dddddd t"), false, slot));
        if (playlist) {
            playlist->ErrorCheck(data.Errors.Get(), nullptr);
            // All underruns of an hour make one entry: two findings and five underruns are shown
            // as "3 errors".
            if (playlist->GetUnderrunCount() > 0)
                data.Errors->Add(Tr("Playlist has %1 underruns").arg(playlist->GetUnderrunCount()));
        }
        RepaintGrid();
        progress->StepIt();
    }
}

void TDBSelectPlaylistForm::UpdateAdvertising(TRange iRange)
{
    const QVector<TCell> cells = CellsOf(iRange);
    if (cells.isEmpty())
        return;
    // The save with a version check belongs to TDBAccess. When the connection does not provide it,
    // the pointer is null and changed hours go through the plain SavePlaylist below.
    TDBAccess* facade = Query<TDBAccess>(fDBAccess.Get()).Get();
    QStringList messages;
    int inspected = 0;
    int changed = 0;
    {
        const auto repaint = qScopeGuard([this] { RepaintGrid(); });
        const TRef<IProgressIndicator> indicator = Progress(Tr("Update advertising"));
        const TRef<ISimpleProgressIndicatorAccess> progress = indicator->StartSimpleProgress(cells.size(), rmNumber);
        for (const TCell& cell : cells) {
            // Steps at the start, because the loop has several continue branches; a step at the
            // end would miss the skipped hours and the bar would not reach its full count.
            progress->StepIt();
            if (fData[cell.Day][cell.Hour].Count < 1)
                continue;
            const TDateTime slot = SlotOf(cell.Day, cell.Hour);
            const QString slotText = FormatDateTimeEx(QStringLiteral("dddddd t"), false, slot);
            TPlaylistVersionInfo version;
            const TRef<IPlaylist> playlist = fDBAccess->GetPlaylist(slot, fStation, fSubPlaylist, version);
            progress->SetCurrentItem(slotText);
            if (!playlist)
                continue;
            // The leading :: is needed, as the member function of the same name hides the free
            // one.
            const TAdvertisingUpdateResult result = ::UpdateAdvertising(Instance(), playlist.Get(), nullptr);
            inspected += result.Inspected;
            changed += result.Changed;
            messages += result.Errors;
            // Unchanged hours are not written, so they keep their stored version and cause no
            // needless conflicts for others editing them.
            if (result.Changed < 1)
                continue;
            if (!facade) {
                fDBAccess->SavePlaylist(fStation, slot, fSubPlaylist, playlist.Get());
                continue;
            }
            // Saved against the version read: an hour stored by someone else
            // since then keeps their content.
            try {
                facade->SavePlaylistEx(fStation, slot, fSubPlaylist, playlist.Get(), version, false);
            } catch (const EDBBackendException& error) {
                // A conflict concerns this hour alone, so it is noted and the loop goes on. Other
                // backend errors end the run; hours saved before them stay saved.
                if (error.Code() != cConflict)
                    throw;
                messages << Tr("The playlist for %1 was changed meanwhile and was not updated.").arg(slotText);
            }
        }
    }
    if (!messages.isEmpty())
        ShowMessage(messages.join(u'\n'));
    ShowMessage(Tr("Advertising containers inspected: %1, changed: %2").arg(inspected).arg(changed));
}

// Deletes by time range with a single request instead of cell by cell. Hour and day start from
// fSelectedSlot, the week from fWeek; for a slot at 14:00 the day's range runs from its midnight
// to the next one.
void TDBSelectPlaylistForm::Delete(TRange iRange)
{
    TDateTime from;
    double length = 0;
    QString question;
    switch (iRange) {
    case rgSlot:
        from = fSelectedSlot;
        length = cHour;
        question = Tr("Delete playlist for %1?").arg(FormatDateTimeEx(QStringLiteral("dddd ddddd hh:00"), false, from));
        break;
    case rgDay:
        from = StartOfDay(fSelectedSlot);
        length = 1;
        question = Tr("Delete all playlists for %1?").arg(FormatDateTimeEx(QStringLiteral("dddd ddddd"), false, from));
        break;
    case rgWeek:
        from = fWeek;
        length = 7;
        question = Tr("Delete all playlists for the current week?");
        break;
    }
    if (!Ask(question))
        return;
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    // A name without a value; it marks this POST to the playlists as a deletion of the range given
    // below.
    parameters->Add(QStringLiteral("delete"));
    parameters->AddValue(QStringLiteral("subplaylist"), QString::number(fSubPlaylist));
    parameters->AddValue(QStringLiteral("from"), DateTimeToISO(from));
    parameters->AddValue(QStringLiteral("to"), DateTimeToISO(TDateTime(from.Value() + length)));
    fDBAccess->ProcessRequestForStation(QStringLiteral("POST"), QStringLiteral("/playlists"), fStation,
                                        parameters.Get(), nullptr, nullptr);
    // Shows what the database holds after the deletion. A failed request passes on before this
    // line, so the grid then keeps its cells.
    LoadWeek(fWeek);
}

void TDBSelectPlaylistForm::ShowMessage(const QString& iMessage)
{
    if (Hooks.ShowMessage)
        Hooks.ShowMessage(iMessage);
    else
        QMessageBox::information(this, windowTitle(), iMessage);
}

// No is the default button, so pressing Enter without reading the question does not confirm a
// deletion.
bool TDBSelectPlaylistForm::Ask(const QString& iQuestion)
{
    if (Hooks.AskYesNo)
        return Hooks.AskYesNo(iQuestion);
    return QMessageBox::question(this, windowTitle(), iQuestion, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}
