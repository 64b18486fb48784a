/*
 * Lets the user set up a scheduling run, adjust which templates its slots use and preview the
 * resulting playlists before saving. The parameters form restores the last choices from the
 * preferences, opens the hours and stations dialogs on request, and writes the choices back in
 * Start just before it closes; GetParameters then turns the widgets into the run's parameters. The
 * assignment and preview forms each keep their slot data in a member and draw from it, so a widget
 * is found through its row or stored index. Where one control changes another, an fUpdating flag
 * mutes the signals this causes, and code that sets linked controls must raise it first.
 */
#include "DB/GUI/Forms/Scheduling/DBSchedulerParametersForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TBaseModalDBForm, [](TClassInfoBuilder<TBaseModalDBForm>&) {})
KV_DEFINE_CLASS(TSelectHoursForm, [](TClassInfoBuilder<TSelectHoursForm>&) {})
KV_DEFINE_CLASS(TDBSchedulerParametersForm, [](TClassInfoBuilder<TDBSchedulerParametersForm>&) {})
KV_DEFINE_CLASS(TDBSchedulerAssignmentForm, [](TClassInfoBuilder<TDBSchedulerAssignmentForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("DBSchedulerAssignment")));
})
KV_DEFINE_CLASS(TDBSchedulerPreviewForm, [](TClassInfoBuilder<TDBSchedulerPreviewForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("DBSchedulerPreview")));
})

namespace {

// All texts here share one translation context instead of one per class, so moving a text between
// these forms keeps its translation.
QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
// In the preview tree this role holds a slot node's index in fEntries, or cNoEntry on station and
// day nodes. The next role, UserRole + 1, holds the name of the status image.
constexpr int cSlotRole = Qt::UserRole;
// Stands for "no index" both in the preview tree and while BuildMenu looks for the selected
// column. It must stay negative, because ShowSlot rejects headings by testing for an index below
// 0.
constexpr int cNoEntry = -1;

// Yields null without an instance. Callers must handle that: the constructor then uses its
// defaults and Start skips the saving.
IConfiguration* ConfigOf(IInstanceData* iInstance) { return iInstance ? iInstance->GetConfig() : nullptr; }

// Linear search by ID. An ID that is not in the list is returned as the name, so a stored station
// that no longer exists still shows something in the label.
QString StationName(const TDBStationInfoArray& iStations, const QString& iID)
{
    for (const TDBStationInfo& station : iStations)
        if (station.ID == iID)
            return station.Name;
    return iID;
}

} // namespace

// ---- TBaseModalDBForm ----

TBaseModalDBForm::TBaseModalDBForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext,
                                   IInstanceData* iInstance)
    : TBaseOkCancelForm(iOwner, iContext, iInstance)
    , fDBAccess(iDBAccess)
{
}

TBaseModalDBForm::~TBaseModalDBForm() = default;

// ---- presets and hours ----

bool SchedulerPresetPeriod(TDBSchedulerPeriodPreset iPreset, QDate iToday, int iFirstDayOfWeek, QDate& oFirstDay,
                           QDate& oLastDay)
{
    // Both days belong to the period, so a week is the first day plus 6. sppCustom returns false
    // and leaves the output dates untouched, which is how SetPreset knows to keep the dates
    // already shown. iFirstDayOfWeek must be 1 (Monday) to 7 (Sunday), or the search under
    // sppNextWeek never ends.
    switch (iPreset) {
    case sppCustom:
        return false;
    case sppToday:
        oFirstDay = oLastDay = iToday;
        return true;
    case sppTomorrow:
        oFirstDay = oLastDay = iToday.addDays(1);
        return true;
    case sppTodayOneWeek:
        oFirstDay = iToday;
        oLastDay = iToday.addDays(6);
        return true;
    case sppTomorrowOneWeek:
        oFirstDay = iToday.addDays(1);
        oLastDay = iToday.addDays(7);
        return true;
    case sppNextWeek: {
        // The first day after today that starts a week.
        QDate day = iToday.addDays(1);
        // Starting from tomorrow means that today never counts. With weeks starting on Monday, a
        // Monday steps on from Tuesday to the Monday 7 days ahead, while a Sunday stops at once on
        // the next day.
        while (day.dayOfWeek() != iFirstDayOfWeek)
            day = day.addDays(1);
        oFirstDay = day;
        oLastDay = day.addDays(6);
        return true;
    }
    }
    return false;
}

// Serves as the full set to compare with, as the default for stored hours and as the mask that
// SetHours applies.
TSetOfByte AllSchedulerHours()
{
    TSetOfByte hours;
    for (int hour = 0; hour < 24; ++hour)
        hours.set(hour);
    return hours;
}

QString SchedulerHoursText(const TSetOfByte& iHours)
{
    // Only exactly the hours 0 to 23 give the short text; a set with one hour missing, or with a
    // value above 23, is spelled out by ByteSetToStr.
    return iHours == AllSchedulerHours() ? Tr("All hours (0-23)") : ByteSetToStr(iHours);
}

// ---- TSelectHoursForm ----

TSelectHoursForm::TSelectHoursForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseOkCancelForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Select Hours"));
    auto* grid = new QGridLayout;
    for (int hour = 0; hour < 24; ++hour) {
        fHours[hour] = new QCheckBox(QString::number(hour), this);
        // Six columns, filled column by column.
        grid->addWidget(fHours[hour], hour % 4, hour / 4);
        // Runs for changes by the user and by code alike; UpdateSelectAll itself ignores the calls
        // made while fUpdating is set.
        connect(fHours[hour], &QCheckBox::toggled, this, [this] { UpdateSelectAll(); });
    }
    MainLayout()->addLayout(grid);
    fSelectAll = new QCheckBox(Tr("Select all"), this);
    fSelectAll->setTristate(true);
    MainLayout()->addWidget(fSelectAll);
    // Passes a full or empty "Select all" on to the 24 boxes. A partial state gives no single
    // value for them, so it leaves them as they are.
    connect(fSelectAll, &QCheckBox::stateChanged, this, [this](int iState) {
        if (fUpdating || iState == Qt::PartiallyChecked)
            return;
        // Without the flag each box would call UpdateSelectAll while only some of them are set,
        // which would turn "Select all" partial in the middle of the loop.
        fUpdating = true;
        for (QCheckBox* box : fHours)
            box->setChecked(iState == Qt::Checked);
        fUpdating = false;
        UpdateSelectAll();
    });
    // No box is checked yet, so this starts "Select all" as unchecked; SetHours brings in the real
    // selection.
    UpdateSelectAll();
}

TSelectHoursForm::~TSelectHoursForm() = default;

void TSelectHoursForm::SetHours(const TSetOfByte& iHours)
{
    // The boxes change one by one under the flag and the summary is worked out once at the end,
    // from the final state.
    fUpdating = true;
    for (int hour = 0; hour < 24; ++hour)
        fHours[hour]->setChecked(iHours.test(hour));
    fUpdating = false;
    UpdateSelectAll();
}

// Reads the boxes directly, so the result holds hours 0 to 23 only and is empty when none is
// checked. "Select all" plays no part in it.
TSetOfByte TSelectHoursForm::GetHours() const
{
    TSetOfByte hours;
    for (int hour = 0; hour < 24; ++hour)
        if (fHours[hour]->isChecked())
            hours.set(hour);
    return hours;
}

void TSelectHoursForm::UpdateSelectAll()
{
    // Besides blocking recursion, this allows a call before the constructor has created "Select
    // all".
    if (fUpdating || !fSelectAll)
        return;
    const int checked = int(std::count_if(fHours.begin(), fHours.end(), [](QCheckBox* iBox) { return iBox->isChecked(); }));
    fUpdating = true;
    // 0 checked boxes give unchecked, 24 give checked, and anything between, such as 23, gives
    // partial. The flag around it stops the stateChanged handler from writing that state back to
    // the boxes.
    fSelectAll->setCheckState(checked == 0 ? Qt::Unchecked : checked == 24 ? Qt::Checked : Qt::PartiallyChecked);
    fUpdating = false;
}

// ---- TDBSchedulerParametersForm ----

TDBSchedulerParametersForm::TDBSchedulerParametersForm(QWidget* iOwner, int iSubPlaylist,
                                                       const QString& iCurrentStation, IDBAccess* iDatabase,
                                                       IInterface* iContext, IInstanceData* iInstance)
    : TBaseModalDBForm(iOwner, iDatabase, iContext, iInstance)
    , fSubPlaylist(iSubPlaylist)
    , fCurrentStation(iCurrentStation)
{
    setWindowTitle(Tr("Mini Scheduler"));
    OKButton()->setText(Tr("Start"));
    // Drops every connection from the button to this form, so that a click runs Start alone. Start
    // must therefore call accept itself, after it has saved the choices.
    disconnect(OKButton(), nullptr, this, nullptr);
    connect(OKButton(), &QPushButton::clicked, this, &TDBSchedulerParametersForm::Start);

    // Kept as "ID=Name" lines, which ChangeStations takes apart again at the first equals sign.
    for (const TDBStationInfo& station : iDatabase->GetStations())
        fAvailableStations << station.ID + u'=' + station.Name;
    const TDBSubPlaylistInfoArray subPlaylists = iDatabase->GetSubPlaylists();
    // The title names the sub-playlist only when there are several to tell apart; the range check
    // keeps an unknown index from reaching the array.
    if (subPlaylists.size() > 1 && iSubPlaylist >= 0 && iSubPlaylist < subPlaylists.size())
        setWindowTitle(Tr("Scheduler - %1").arg(subPlaylists[iSubPlaylist].Name));
    // Database and sub-playlist are both part of the section name, so each combination remembers
    // its own period, hours, stations and options.
    fSection = QStringLiteral("DBScheduler %1 SubPlaylist %2").arg(iDatabase->GetDatabaseID()).arg(iSubPlaylist);
    // Keeps the value in the range that the sppNextWeek loop needs in order to end.
    fFirstDayOfWeek = std::clamp(iDatabase->GetFirstDayOfWeek(), 1, 7);

    auto* period = new QGroupBox(Tr("Period"), this);
    auto* periodLayout = new QFormLayout(period);
    fPreset = new QComboBox(period);
    // The captions must stand in enum order, since the combo box index is cast straight to the
    // preset and back.
    fPreset->addItems(TEnum<TDBSchedulerPeriodPreset>::GetCaptions());
    // Both dates start as today. They stay so when the stored preset is sppCustom, because the
    // dates themselves are not among the stored values.
    fFirstDay = new QDateEdit(QDate::currentDate(), period);
    fLastDay = new QDateEdit(QDate::currentDate(), period);
    for (QDateEdit* edit : {fFirstDay, fLastDay}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    }
    periodLayout->addRow(Tr("Select:"), fPreset);
    periodLayout->addRow(Tr("First day:"), fFirstDay);
    periodLayout->addRow(Tr("Last day:"), fLastDay);
    MainLayout()->addWidget(period);

    auto* hours = new QGroupBox(Tr("Hours"), this);
    auto* hoursLayout = new QHBoxLayout(hours);
    fHoursLabel = new QLabel(hours);
    auto* changeHours = new QPushButton(Tr("Change..."), hours);
    hoursLayout->addWidget(fHoursLabel, 1);
    hoursLayout->addWidget(changeHours);
    MainLayout()->addWidget(hours);

    auto* options = new QGroupBox(Tr("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    fOptions = new QListWidget(options);
    optionsLayout->addWidget(fOptions);
    MainLayout()->addWidget(options);

    auto* stations = new QGroupBox(Tr("Stations"), this);
    auto* stationsLayout = new QHBoxLayout(stations);
    fStationsLabel = new QLabel(stations);
    fStationsLabel->setWordWrap(true);
    auto* changeStations = new QPushButton(Tr("Change..."), stations);
    stationsLayout->addWidget(fStationsLabel, 1);
    stationsLayout->addWidget(changeStations);
    MainLayout()->addWidget(stations);

    IConfiguration* config = ConfigOf(iInstance);
    // Every setting read through this helper gets its default when there is no configuration, so
    // the form also works without an instance.
    const auto read = [&](const QString& iKey, const QString& iDefault) {
        return config ? config->ReadString(cPreferences, fSection, iKey, iDefault) : iDefault;
    };
    const TDBSchedulerPeriodPreset preset =
        TEnum<TDBSchedulerPeriodPreset>::FromKeyDef(read(QStringLiteral("PeriodPreset"), QString()), sppTomorrow);
    fHours = StrToByteSet(read(QStringLiteral("Hours"), QStringLiteral("0-23")), AllSchedulerHours());
    const QString storedStations = read(QStringLiteral("Stations"), QString());
    // An empty entry means "the current station", whichever that is at this opening. Start writes
    // it that way when only the current station is chosen.
    fStationsToSchedule = storedStations.isEmpty() ? QStringList{fCurrentStation} : storedStations.split(u',');
    // dbsroDebugLogOpen is taken as the last option and the ordinals as gapless. An option added
    // after it would be neither listed nor saved unless both this bound and the one in Start
    // change.
    for (int ordinal = 0; ordinal <= int(dbsroDebugLogOpen); ++ordinal) {
        const auto option = TDBSchedulerRuntimeOption(ordinal);
        const bool byDefault = option == dbsroPreview || option == dbsroOverwritePrompt;
        const QString key = TEnum<TDBSchedulerRuntimeOption>::ToKey(option);
        const bool on = config ? config->ReadOnOff(cPreferences, fSection, key, byDefault) : byDefault;
        // Rows are added in enum order and GetParameters casts the row back to the option, so this
        // list must not be sorted or filtered.
        auto* item = new QListWidgetItem(TEnum<TDBSchedulerRuntimeOption>::ToCaption(option), fOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    connect(fPreset, &QComboBox::currentIndexChanged, this, [this](int iIndex) {
        if (!fUpdating && iIndex >= 0)
            SetPreset(TDBSchedulerPeriodPreset(iIndex));
    });
    connect(fFirstDay, &QDateEdit::dateChanged, this, [this] { FirstDayChanged(); });
    connect(fLastDay, &QDateEdit::dateChanged, this, [this] { LastDayChanged(); });
    connect(changeHours, &QPushButton::clicked, this, &TDBSchedulerParametersForm::ChangeHours);
    connect(changeStations, &QPushButton::clicked, this, &TDBSchedulerParametersForm::ChangeStations);

    // Needs the date editors and fFirstDayOfWeek to be set. The dates are computed afresh from
    // today, so a stored "Tomorrow" means the day after this opening, not the day after the last
    // one.
    SetPreset(preset);
    // Comes last because it needs the restored hours and stations. It also sets
    // fOnlyCurrentStation, which Start relies on even if the user changes nothing.
    UpdateLabels();
}

TDBSchedulerParametersForm::~TDBSchedulerParametersForm() = default;

TDBSchedulerPeriodPreset TDBSchedulerParametersForm::Preset() const
{
    // A combo box without a selection reports -1, which is raised to 0 here so that the cast gets
    // a listed entry.
    return TDBSchedulerPeriodPreset(std::max(0, fPreset->currentIndex()));
}

void TDBSchedulerParametersForm::SetPreset(TDBSchedulerPeriodPreset iPreset)
{
    // Setting the dates fires dateChanged. Without the flag, FirstDayChanged would switch the
    // preset that was just chosen back to sppCustom.
    fUpdating = true;
    fPreset->setCurrentIndex(int(iPreset));
    QDate first;
    QDate last;
    if (SchedulerPresetPeriod(iPreset, QDate::currentDate(), fFirstDayOfWeek, first, last)) {
        fFirstDay->setDate(first);
        fLastDay->setDate(last);
    }
    fUpdating = false;
}

void TDBSchedulerParametersForm::FirstDayChanged()
{
    if (fUpdating)
        return;
    fUpdating = true;
    // Keeps the period from running backwards by moving the other end along: with 5 to 8 May, a
    // first day of 10 May gives 10 to 10 May. The preset turns to sppCustom even if the new date
    // happens to match one.
    if (fLastDay->date() < fFirstDay->date())
        fLastDay->setDate(fFirstDay->date());
    fPreset->setCurrentIndex(int(sppCustom));
    fUpdating = false;
}

void TDBSchedulerParametersForm::LastDayChanged()
{
    if (fUpdating)
        return;
    fUpdating = true;
    // The mirror of FirstDayChanged: here the last day wins, so with 5 to 8 May a last day of 3
    // May gives 3 to 3 May.
    if (fFirstDay->date() > fLastDay->date())
        fFirstDay->setDate(fLastDay->date());
    fPreset->setCurrentIndex(int(sppCustom));
    fUpdating = false;
}

void TDBSchedulerParametersForm::SetHours(const TSetOfByte& iHours)
{
    // The mask removes values of 24 and above, which a byte set can hold but no hour of the day
    // matches.
    fHours = iHours & AllSchedulerHours();
    UpdateLabels();
}

void TDBSchedulerParametersForm::UpdateLabels()
{
    fHoursLabel->setText(SchedulerHoursText(fHours));
    const TDBStationInfoArray stations = fDBAccess->GetStations();
    // Start reads this flag to decide what to store, so each change of fStationsToSchedule has to
    // be followed by a call of this method. A list that holds the current station among others
    // does not count.
    fOnlyCurrentStation = fStationsToSchedule == QStringList{fCurrentStation};
    if (fOnlyCurrentStation) {
        fStationsLabel->setText(StationName(stations, fCurrentStation) + u' ' + Tr("(current)"));
        return;
    }
    QStringList names;
    for (const QString& id : fStationsToSchedule)
        names << StationName(stations, id);
    fStationsLabel->setText(names.join(QStringLiteral(", ")));
}

void TDBSchedulerParametersForm::ChangeHours()
{
    TSelectHoursForm dialog(this, Context(), Instance());
    // The dialog works on its own boxes, so Cancel leaves fHours as it was.
    dialog.SetHours(fHours);
    // A hook that is set replaces exec and supplies the dialog result, so the form can be driven
    // without a modal loop.
    const int result = Hooks.RunSelectHours ? Hooks.RunSelectHours(dialog) : dialog.exec();
    if (result == QDialog::Accepted)
        SetHours(dialog.GetHours());
}

void TDBSchedulerParametersForm::ChangeStations()
{
    TSelectItemsForm dialog(this);
    dialog.setWindowTitle(Tr("Select Stations"));
    QStringList names;
    QStringList ids;
    // Splits at the first equals sign only: "A=Rock=Pop" gives the ID "A" and the name "Rock=Pop".
    // Both lists grow in step, so an index in the dialog is also an index in ids.
    for (const QString& line : fAvailableStations) {
        ids << line.section(u'=', 0, 0);
        names << line.section(u'=', 1);
    }
    // The items have to be in place before the loop below can select them by index.
    dialog.SetItems(names);
    for (int index = 0; index < ids.size(); ++index)
        dialog.SetSelected(index, fStationsToSchedule.contains(ids[index]));
    const int result = Hooks.RunSelectStations ? Hooks.RunSelectStations(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // Rebuilt from the available stations, in their order. With A and B available, a stored "B,A"
    // becomes "A,B" on OK, and an ID that is no longer available drops out.
    fStationsToSchedule.clear();
    for (int index = 0; index < ids.size(); ++index)
        if (dialog.GetSelected(index))
            fStationsToSchedule << ids[index];
    UpdateLabels();
}

TDBSchedulerParameters TDBSchedulerParametersForm::GetParameters() const
{
    // Built from the widgets and fHours on each call, so it can be read both by Start and after
    // the dialog has closed. The stations are not part of the result.
    TDBSchedulerParameters parameters;
    parameters.FirstDay = TDateTime::FromDate(fFirstDay->date());
    parameters.LastDay = TDateTime::FromDate(fLastDay->date());
    parameters.Hours = fHours;
    for (int row = 0; row < fOptions->count(); ++row)
        if (fOptions->item(row)->checkState() == Qt::Checked)
            parameters.Options.Include(TDBSchedulerRuntimeOption(row));
    return parameters;
}

void TDBSchedulerParametersForm::Start()
{
    // Reached only through the button, so Cancel stores nothing. Preset and options are written as
    // enum keys rather than numbers, which keeps stored values valid if the enum order changes.
    if (IConfiguration* config = ConfigOf(Instance())) {
        config->WriteString(cPreferences, fSection, QStringLiteral("PeriodPreset"),
                            TEnum<TDBSchedulerPeriodPreset>::ToKey(Preset()));
        config->WriteString(cPreferences, fSection, QStringLiteral("Hours"), ByteSetToStr(fHours));
        // Only the current station: the next opening follows whichever station is current then.
        config->WriteString(cPreferences, fSection, QStringLiteral("Stations"),
                            fOnlyCurrentStation ? QString() : fStationsToSchedule.join(u','));
        const TDBSchedulerRuntimeOptions options = GetParameters().Options;
        // Writes the options that are off as well; otherwise one that is on by default, such as
        // dbsroPreview, would come back checked at the next opening.
        for (int ordinal = 0; ordinal <= int(dbsroDebugLogOpen); ++ordinal) {
            const auto option = TDBSchedulerRuntimeOption(ordinal);
            config->WriteOnOff(cPreferences, fSection, TEnum<TDBSchedulerRuntimeOption>::ToKey(option),
                               options.Contains(option));
        }
    }
    accept();
}

// ---- TDBSchedulerAssignmentForm ----

TDBSchedulerAssignmentForm::TDBSchedulerAssignmentForm(QWidget* iOwner, const QString& iStation,
                                                       IDBAccess* iDatabase, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDatabase, iContext, iInstance)
    , fStation(iStation)
{
    setModal(true);
    setWindowTitle(Tr("Adjust Template Assignment"));
    const TDBStationInfoArray stations = iDatabase->GetStations();
    if (stations.size() > 1)
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + StationName(stations, iStation));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        Tr("To change an assignment, select one or more slots and then right-click your selection."), this));
    fGrid = new QTableWidget(0, 4, this);
    fGrid->setHorizontalHeaderLabels({QString(), Tr("Hour Template"), Tr("Music Template"), Tr("Transition Template")});
    fGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    fGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    fGrid->verticalHeader()->hide();
    fGrid->setColumnWidth(0, 180);
    // The three template columns get 203 pixels each, which with the 180 of the slot column makes
    // 789 of the form's 800.
    for (int column = 1; column <= 3; ++column)
        fGrid->setColumnWidth(column, (800 - 190) / 3);
    layout->addWidget(fGrid, 1);
    fMenu = new QMenu(this);
    // The menu is rebuilt at each request because its entries depend on which column is selected
    // at that moment.
    connect(fGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& iPosition) {
        BuildMenu();
        fMenu->popup(fGrid->viewport()->mapToGlobal(iPosition));
    });
    AddOKCancelButtons(this, layout);

    for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions}) {
        // Filled by kind but read elsewhere as column - 1, so the kinds must keep the values 0, 1
        // and 2 in the order of the column headers.
        TTemplateKindInfo& info = fKinds[int(kind)];
        info.Templates = SortTemplatesByName(ReadTemplateObjects(iDatabase, fStation, kind));
        for (int index = 0; index < info.Templates.size(); ++index) {
            const QString id = info.Templates[index]->FindString(QStringLiteral("ID"), QString());
            // Lets ShowRow find a template by its ID without a search. The colour index lies in 0
            // to 63, matching the 64 shared icons.
            info.TemplatesDict.insert(id, TTemplateInfo{index, info.Templates[index], TemplateToColorIndex(kind, id)});
        }
    }
}

TDBSchedulerAssignmentForm::~TDBSchedulerAssignmentForm() = default;

void TDBSchedulerAssignmentForm::SetSlotAssignments(const TDBSlotAssignmentArray& iValue)
{
    // The edits go to fSlots and the grid only; nothing in this form writes them to the database.
    // Row n of the grid is always fSlots[n].
    fSlots = iValue;
    fGrid->setRowCount(int(fSlots.size()));
    for (int row = 0; row < fSlots.size(); ++row)
        ShowRow(row);
}

void TDBSchedulerAssignmentForm::ShowRow(int iRow)
{
    const QDateTime slot = fSlots[iRow].Slot.ToQDateTime();
    const QLocale locale;
    // setItem takes ownership and deletes the item it replaces, so a row can be redrawn as often
    // as needed.
    fGrid->setItem(iRow, 0,
                   new QTableWidgetItem(locale.dayName(slot.date().dayOfWeek(), QLocale::ShortFormat) +
                                        QStringLiteral(", ") + locale.toString(slot.date(), QLocale::ShortFormat) +
                                        QStringLiteral(", ") + locale.toString(slot.time(), QLocale::LongFormat)));
    for (int column = 1; column <= 3; ++column) {
        const QString& id = fSlots[iRow].Templates[column - 1];
        const TTemplateKindInfo& info = fKinds[column - 1];
        auto* cell = new QTableWidgetItem;
        // Three cases: a known ID shows colour and name, an ID without a template shows "?", and
        // an empty ID leaves the cell blank. The unknown ID stays in fSlots until the user assigns
        // something else.
        if (const auto known = info.TemplatesDict.constFind(id); !id.isEmpty() && known != info.TemplatesDict.constEnd()) {
            cell->setIcon(TemplateColorIcons()[known->IconIndex]);
            cell->setText(known->TemplateObject->FindString(QStringLiteral("Name"), QString()));
        } else if (!id.isEmpty()) {
            cell->setText(QStringLiteral("?"));
        }
        fGrid->setItem(iRow, column, cell);
    }
}

void TDBSchedulerAssignmentForm::BuildMenu()
{
    // Also deletes the old entries together with their connections, so they cannot pile up from
    // one request to the next.
    fMenu->clear();
    const QList<QTableWidgetSelectionRange> ranges = fGrid->selectedRanges();
    int column = cNoEntry;
    for (const QTableWidgetSelectionRange& range : ranges) {
        // Only a selection within a single column gets entries, since each column takes templates
        // of a different kind. Cells in columns 1 and 2 together end here with an empty menu.
        if (range.leftColumn() != range.rightColumn() || (column != cNoEntry && column != range.leftColumn()))
            return;
        column = range.leftColumn();
    }
    // Turns away the slot column 0 and an empty selection, where column is still cNoEntry.
    if (column < 1 || column > 3)
        return;
    // Clearing is an assignment of the empty ID, which ShowRow draws as a blank cell.
    connect(fMenu->addAction(Tr("Clear")), &QAction::triggered, this, [this, column] { AssignToSelection(column, {}); });
    fMenu->addSeparator();
    for (const TRef<IPersistentObject>& object : fKinds[column - 1].Templates) {
        const QString id = object->FindString(QStringLiteral("ID"), QString());
        QAction* entry = fMenu->addAction(TemplateColorIcons()[fKinds[column - 1].TemplatesDict.value(id).IconIndex],
                                          object->FindString(QStringLiteral("Name"), QString()));
        // Column and ID are captured by value because the entry is triggered after this method has
        // returned.
        connect(entry, &QAction::triggered, this, [this, column, id] { AssignToSelection(column, id); });
    }
}

void TDBSchedulerAssignmentForm::AssignToSelection(int iColumn, const QString& iID)
{
    // Takes only the rows from the selection; the column comes from the caller and must be 1 to 3.
    // Without a selection nothing changes.
    for (const QTableWidgetSelectionRange& range : fGrid->selectedRanges())
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            // The slot has to be changed before the redraw, because ShowRow takes the ID from
            // fSlots.
            fSlots[row].Templates[iColumn - 1] = iID;
            ShowRow(row);
        }
}

// ---- TDBSchedulerPreviewForm ----

TDBSchedulerPreviewForm::TDBSchedulerPreviewForm(QWidget* iOwner, const TDBSlotPlaylists& iSlotPlaylists,
                                                 IDBAccess* iDatabase, IInterface* iContext, IInstanceData* iInstance)
    : TBaseModalDBForm(iOwner, iDatabase, iContext, iInstance)
    , fEntries(iSlotPlaylists)
{
    setWindowTitle(Tr("Mini Scheduler - Preview"));
    OKButton()->setText(Tr("Save"));
    resize(900, 600);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    fTree = new QTreeWidget(splitter);
    fTree->setHeaderHidden(true);
    fPlaylist = new QTreeWidget(splitter);
    fPlaylist->setRootIsDecorated(false);
    fPlaylist->setHeaderLabels({Tr("Title"), Tr("Artist"), Tr("Duration")});
    splitter->setStretchFactor(1, 1);
    MainLayout()->addWidget(splitter, 1);

    const TDBStationInfoArray stations = iDatabase->GetStations();
    bool severalStations = false;
    // Decides whether the tree gets a station level at all; with one station the days become the
    // top level.
    for (const TDBSlotPlaylistsEntry& entry : fEntries)
        severalStations = severalStations || entry.Station != fEntries.first().Station;
    QTreeWidgetItem* stationNode = nullptr;
    QTreeWidgetItem* dayNode = nullptr;
    QString lastStation;
    QDate lastDay;
    QTreeWidgetItem* firstSlot = nullptr;
    for (int index = 0; index < fEntries.size(); ++index) {
        const TDBSlotPlaylistsEntry& entry = fEntries[index];
        bool stationAdded = false;
        // Each entry is compared only with the one before it, so fEntries should be grouped by
        // station and day. Stations in the order A, B, A would give two nodes for A.
        if (severalStations && (!stationNode || entry.Station != lastStation)) {
            stationNode = new QTreeWidgetItem(fTree, {StationName(stations, entry.Station)});
            stationNode->setData(0, cSlotRole, cNoEntry);
            stationAdded = true;
        }
        lastStation = entry.Station;
        const QDateTime slot = entry.Slot.ToQDateTime();
        // The stationAdded test matters when the date stays the same: if A ends on 3 May and B
        // starts on 3 May, B still needs a day node of its own.
        if (!dayNode || stationAdded || slot.date() != lastDay) {
            const QString dayText = QLocale().toString(slot.date(), QLocale::LongFormat);
            dayNode = stationNode ? new QTreeWidgetItem(stationNode, {dayText}) : new QTreeWidgetItem(fTree, {dayText});
            dayNode->setData(0, cSlotRole, cNoEntry);
        }
        lastDay = slot.date();
        auto* slotNode = new QTreeWidgetItem(dayNode, {QLocale().toString(slot.time(), QLocale::ShortFormat)});
        // Ties the node to its entry by position, so fEntries must not be reordered while the tree
        // exists.
        slotNode->setData(0, cSlotRole, index);
        const IPlaylist* playlist = entry.Playlist.Get();
        // The worst finding decides: a missing playlist or at least one error gives "cancel",
        // otherwise an underrun gives "error", and only a playlist with neither gives "ok".
        const QString image = !playlist                        ? QStringLiteral("cancel")
                              : playlist->GetErrorCount() >= 1    ? QStringLiteral("cancel")
                              : playlist->GetUnderrunCount() >= 1 ? QStringLiteral("error")
                                                                  : QStringLiteral("ok");
        // The name is kept next to the icon because fromTheme may return an empty icon, from which
        // the status could not be read back.
        slotNode->setData(0, Qt::UserRole + 1, image);
        slotNode->setIcon(0, QIcon::fromTheme(image));
        if (!firstSlot)
            firstSlot = slotNode;
    }
    if (fTree->topLevelItemCount() == 1)
        fTree->topLevelItem(0)->setExpanded(true);
    // Connected before the first slot is made current, so that this selection already fills the
    // playlist on the right.
    connect(fTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* iNode) { ShowSlot(iNode); });
    if (firstSlot) {
        // Opens the day and, if present, the station above the first slot, so that the selected
        // node is visible.
        for (QTreeWidgetItem* parent = firstSlot->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        fTree->setCurrentItem(firstSlot);
    }
}

TDBSchedulerPreviewForm::~TDBSchedulerPreviewForm() = default;

void TDBSchedulerPreviewForm::ShowSlot(QTreeWidgetItem* iNode)
{
    // Cleared before any check, so that a station or day heading, or a slot without a playlist,
    // shows an empty list instead of the previous slot's items.
    fPlaylist->clear();
    // The node is null when the tree has no current item; this is then treated like a heading.
    const int index = iNode ? iNode->data(0, cSlotRole).toInt() : cNoEntry;
    if (index < 0 || index >= fEntries.size() || !fEntries[index].Playlist)
        return;
    IPlaylist* playlist = fEntries[index].Playlist.Get();
    for (int row = 0; row < playlist->GetCount(); ++row) {
        const TRef<IPlaylistItem> item = playlist->GetItem(row);
        new QTreeWidgetItem(fPlaylist, {item->GetTitle(), item->GetArtist(),
                                        QString::number(item->GetDuration(), 'f', 1)});
    }
}
