/*
 * Moves the shared settings of a template item between the item object and a tabbed dialog. The
 * constructor takes the edit record from the context, installs the default item and folder pickers
 * and builds the controls; DoLoad then fills them from the item and DoSave writes them back.
 * Chosen items and folders live in ID strings beside the read-only edits, which show only a
 * readable form of them. The hour restrictions live in a separate grid model: clicks change the
 * model and the table is repainted from it. Combo and list rows double as enum values, so their
 * order matters.
 */
#include "DB/GUI/Forms/Templates/DBTemplateItemConfigForm.h"

#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/GUI/Forms/DBSelectItemForm.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "GUI/Windows/FormContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

// Ties the form to IDBTemplateItem by interface ID, the attribute through which it is declared as
// an editor for such objects.
KV_DEFINE_CLASS(TBaseDBTemplateItemConfigForm, [](TClassInfoBuilder<TBaseDBTemplateItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBTemplateItem::InterfaceID()));
})

namespace {

// Looks texts up under one fixed translation context, so free functions and methods here share the
// same translations.
QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Turns a click on a watched widget into a call.
class TClickFilter final : public QObject
{
public:
    // The parent owns the filter. OnEditClicked passes the watched edit itself, so both go away
    // together.
    TClickFilter(QObject* iParent, std::function<void()> iAction) : QObject(iParent), fAction(std::move(iAction)) {}

    // Acts on the release of whichever mouse button and consumes that event, so the watched widget
    // never handles it. Everything else, the press included, takes the normal path.
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::MouseButtonRelease) {
            fAction();
            return true;
        }
        return QObject::eventFilter(iWatched, iEvent);
    }

private:
    std::function<void()> fAction;
};

// Seconds are part of the display format because durations and fixed times are kept to the second.
// The object name lets the picker be found by name.
QTimeEdit* NewPicker(QWidget* iParent, const char* iName)
{
    auto* picker = new QTimeEdit(iParent);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    picker->setObjectName(QString::fromLatin1(iName));
    return picker;
}

} // namespace

// Goes from the context to its value and from there to the typed record. A context that does not
// offer IFormContext ends in the same EListError as a missing key, because both leave the value
// null. The record is returned by value.
TEditDBTemplateData EditDBTemplateDataOf(IInterface* iContext)
{
    const TRef<IFormContext> context = Query<IFormContext>(iContext);
    const TRef<IInterface> value = context ? context->GetValue(cEditDBTemplateDataContext) : TRef<IInterface>();
    if (!value)
        throw EListError(QStringLiteral("Item not found: %1").arg(cEditDBTemplateDataContext));
    const TRef<IEditDBTemplateDataValue> data = Query<IEditDBTemplateDataValue>(value.Get());
    if (!data)
        throw EIntfCastError(QStringLiteral("Invalid class typecast"));
    return data->Data();
}

// A second call on the same edit adds another filter. Qt runs the newest filter first, and since
// that one consumes the release, the earlier action no longer runs.
void OnEditClicked(QLineEdit* iEdit, std::function<void()> iAction)
{
    iEdit->installEventFilter(new TClickFilter(iEdit, std::move(iAction)));
}

void ShowItemInEdit(IDBAccess* iAccess, QLineEdit* iEdit, const QString& iID)
{
    if (iAccess) {
        DisplayItemInEdit(iAccess, iEdit, iID);
        return;
    }
    // Without a library only the reference itself can be shown.
    iEdit->setText(iID);
    // The clear action is offered only while there is a reference to clear.
    ItemEditClearAction(iEdit)->setVisible(!iID.isEmpty());
}

void SetPickerSeconds(QTimeEdit* iPicker, double iSeconds)
{
    // Negative input counts as 0 and whole days are dropped: 90000 s becomes 3600 s, shown as
    // 01:00:00. Rounding instead of truncating matters for values that come from a fraction of a
    // day, where 300 s may arrive as 299.9999999.
    const int seconds = int(std::llround(std::fmod(std::max(iSeconds, 0.0), 86400.0)));
    iPicker->setTime(QTime(0, 0).addSecs(seconds));
}

// Counts from midnight, so the result is a whole number from 0 to 86399.
double PickerSeconds(const QTimeEdit* iPicker)
{
    return QTime(0, 0).secsTo(iPicker->time());
}

// ---- TDBTemplateHourRestrictions ----

TDBTemplateHourRestrictions::TDBTemplateHourRestrictions() { Decode(QString()); }

// Replaces the whole grid, nothing of the previous state remains. Decode and Encode pass the same
// flag to their helpers so that a text written by one is read back on the same terms.
void TDBTemplateHourRestrictions::Decode(const QString& iText) { fHours = StringToHourGrid(iText, true); }

QString TDBTemplateHourRestrictions::Encode() const { return HourGridToString(fHours, true); }

// Indexes the grid without a range check, as the other click methods do; RestrictionCellClicked
// and RestrictionHeaderClicked check the ranges first.
void TDBTemplateHourRestrictions::ToggleCell(int iDay, int iHour) { fHours[iDay][iHour] = !fHours[iDay][iHour]; }

void TDBTemplateHourRestrictions::ClickHour(int iHour, bool iShift)
{
    // Shift rewrites all 168 cells: for hour 9 the seven cells of that hour become allowed and the
    // other 161 refused, whatever they were before.
    if (iShift) {
        for (int day = 0; day < 7; ++day)
            for (int hour = 0; hour < 24; ++hour)
                fHours[day][hour] = hour == iHour;
        return;
    }
    // A mixed hour is first made fully allowed. With six of seven days allowed, one click allows
    // all seven and the next refuses all seven.
    bool all = true;
    for (int day = 0; day < 7; ++day)
        all = all && fHours[day][iHour];
    for (int day = 0; day < 7; ++day)
        fHours[day][iHour] = !all;
}

// Follows the rule of ClickHour along the other axis: the 24 hours become refused only if all were
// allowed, otherwise all become allowed.
void TDBTemplateHourRestrictions::ClickDay(int iDay)
{
    bool all = true;
    for (int hour = 0; hour < 24; ++hour)
        all = all && fHours[iDay][hour];
    for (int hour = 0; hour < 24; ++hour)
        fHours[iDay][hour] = !all;
}

// The same rule over the whole grid, so one refused cell is enough for the click to allow
// everything.
void TDBTemplateHourRestrictions::ClickAll()
{
    bool all = true;
    for (const auto& day : fHours)
        for (bool cell : day)
            all = all && cell;
    for (auto& day : fHours)
        day.fill(!all);
}

// ---- TBaseDBTemplateItemConfigForm ----

TBaseDBTemplateItemConfigForm::TBaseDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
    , fEditData(EditDBTemplateDataOf(iContext))
    , fDBAccess(fEditData.Database)
{
    // The member initializers have already run: a missing or mistyped record has thrown before any
    // control exists. fDBAccess is read out of fEditData, so fEditData must stay declared before
    // it in the class.
    setWindowTitle(Tr("Edit Template Item"));
    // The picker function wants an edit to write to. A scratch one is passed because RunSelectItem
    // updates the visible field itself, and only after the pick was accepted.
    fSelectItem = [this](QString& ioID, double& oDuration) {
        QLineEdit scratch;
        return SelectItemForEditWithDuration(Instance(), Context(), fDBAccess.Get(), oDuration, ioID, &scratch);
    };
    // Without a folder tree there is nothing to choose from, which callers see as a cancelled
    // pick. The tree stays owned by the record and is only lent to the modal picker.
    fSelectFolder = [this](QString& ioID) {
        if (!fEditData.FolderTree)
            return false;
        TDBSelectFolderForm picker(this, Instance(), Context(), fDBAccess.Get(), fEditData.FolderTree.get(), ioID,
                                   false);
        if (picker.exec() != QDialog::Accepted)
            return false;
        ioID = picker.SelectedFolder();
        return true;
    };
    BuildControls();
}

TBaseDBTemplateItemConfigForm::~TBaseDBTemplateItemConfigForm() = default;

// Gives the page a top-aligned box layout, so groups keep their height instead of spreading over
// the page. Callers add their groups through the page's layout().
QWidget* TBaseDBTemplateItemConfigForm::AddPage(const QString& iCaption, int iIndex)
{
    auto* page = new QWidget(fPages);
    (new QVBoxLayout(page))->setAlignment(Qt::AlignTop);
    if (iIndex < 0)
        fPages->addTab(page, iCaption);
    else
        fPages->insertTab(iIndex, page, iCaption);
    return page;
}

// The handlers keep a pointer to ioID, not a copy of its text, so they work on the current ID at
// each click. The string must therefore outlive the edit; BuildControls passes members of the
// form.
QLineEdit* TBaseDBTemplateItemConfigForm::NewItemEdit(QWidget* iParent, QString& ioID, const char* iName)
{
    auto* edit = new QLineEdit(iParent);
    edit->setReadOnly(true);
    edit->setPlaceholderText(Tr("Select..."));
    edit->setObjectName(QString::fromLatin1(iName));
    QString* id = &ioID;
    OnEditClicked(edit, [this, id, edit] { RunSelectItem(*id, edit); });
    // The ID is emptied before the field is refreshed, so that the display follows the stored
    // value.
    QObject::connect(ItemEditClearAction(edit), &QAction::triggered, edit,
                     [this, id, edit] {
                         id->clear();
                         ShowItemInEdit(fDBAccess.Get(), edit, *id);
                     });
    return edit;
}

// Lets the picker work on copies. A cancelled pick, or a missing picker function, returns false
// and leaves ioID, the field and oDuration as they were.
bool TBaseDBTemplateItemConfigForm::RunSelectItem(QString& ioID, QLineEdit* iEdit, double* oDuration)
{
    QString id = ioID;
    double duration = 0;
    if (!fSelectItem || !fSelectItem(id, duration))
        return false;
    ioID = id;
    if (oDuration)
        *oDuration = duration;
    ShowItemInEdit(fDBAccess.Get(), iEdit, ioID);
    return true;
}

// Keeps ioID on cancel as RunSelectItem does, but shows nothing; the caller has to update its own
// field.
bool TBaseDBTemplateItemConfigForm::RunSelectFolder(QString& ioID)
{
    QString id = ioID;
    if (!fSelectFolder || !fSelectFolder(id))
        return false;
    ioID = id;
    return true;
}

// Gives an empty name for an empty ID, a missing tree or an ID the tree does not know. An empty
// name therefore does not mean that no folder is set.
QString TBaseDBTemplateItemConfigForm::FolderName(const QString& iID) const
{
    const TDBFolderTreeNode* node = nullptr;
    if (iID.isEmpty() || !fEditData.FolderTree || !fEditData.FolderTree->FindByID(iID, node) || !node)
        return QString();
    return node->Name;
}

void TBaseDBTemplateItemConfigForm::SelectOpener() { RunSelectItem(fOpenerID, edOpener); }
void TBaseDBTemplateItemConfigForm::SelectCloser() { RunSelectItem(fCloserID, edCloser); }
void TBaseDBTemplateItemConfigForm::SelectFillerItem() { RunSelectItem(fRegionContainerFillerItem, edFillerItem); }

void TBaseDBTemplateItemConfigForm::SelectFillerFolder()
{
    if (RunSelectFolder(fRegionContainerFillerFolder))
        edFillerFolder->setText(FolderName(fRegionContainerFillerFolder));
}

// Runs once, from the constructor. It leaves the enabled states of the timing controls to DoLoad,
// which calls UpdateTimingControls after filling them.
void TBaseDBTemplateItemConfigForm::BuildControls()
{
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main);
    fPages = new QTabWidget(main);
    fPages->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(fPages);

    fGeneralPage = AddPage(Tr("General"));
    auto* duration = new QGroupBox(Tr("Duration"), fGeneralPage);
    auto* durationLayout = new QFormLayout(duration);
    dtpDuration = NewPicker(duration, "dtpDuration");
    cbInfinite = new QCheckBox(Tr("Infinite/fill"), duration);
    cbInfinite->setObjectName(QStringLiteral("cbInfinite"));
    dtpExtraDuration = NewPicker(duration, "dtpExtraDuration");
    durationLayout->addRow(Tr("Estimated duration:"), dtpDuration);
    durationLayout->addRow(QString(), cbInfinite);
    durationLayout->addRow(Tr("Overflow by:"), dtpExtraDuration);
    fGeneralPage->layout()->addWidget(duration);
    connect(cbInfinite, &QCheckBox::toggled, this, [this] { UpdateTimingControls(); });

    fSettingsPage = AddPage(Tr("Settings"));
    auto* timing = new QGroupBox(Tr("Timing"), fSettingsPage);
    auto* timingLayout = new QFormLayout(timing);
    cbTiming = new QComboBox(timing);
    cbTiming->setObjectName(QStringLiteral("cbTiming"));
    // The row index is used directly as the TTiming value in DoLoad, DoSave and
    // UpdateTimingControls. Sorting the captions or inserting a row would change what gets saved.
    cbTiming->addItems(EnumTable(EnumTypeInfo<TTiming>()).Captions({}));
    dtpFixTime = NewPicker(timing, "dtpFixTime");
    cbBeforeTopOfHour = new QCheckBox(Tr("before top of the hour"), timing);
    cbBeforeTopOfHour->setObjectName(QStringLiteral("cbBeforeTopOfHour"));
    auto* fixRow = new QHBoxLayout;
    fixRow->addWidget(dtpFixTime);
    fixRow->addWidget(cbBeforeTopOfHour);
    edTimeFrame = new QLineEdit(timing);
    edTimeFrame->setObjectName(QStringLiteral("edTimeFrame"));
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(edTimeFrame);
    frameRow->addWidget(new QLabel(Tr("seconds"), timing));
    timingLayout->addRow(Tr("Timing:"), cbTiming);
    timingLayout->addRow(Tr("Fixed time:"), fixRow);
    timingLayout->addRow(Tr("Time frame:"), frameRow);
    fSettingsPage->layout()->addWidget(timing);
    // Connected only after the box is filled and the fixed time and time frame fields exist.
    // Adding the first entries moves the current index from -1 to 0, and UpdateTimingControls
    // would then use null pointers.
    connect(cbTiming, &QComboBox::currentIndexChanged, this, [this] { UpdateTimingControls(); });

    gbOpenerCloser = new QGroupBox(Tr("Opener and Closer"), fSettingsPage);
    auto* openerLayout = new QFormLayout(gbOpenerCloser);
    edOpener = NewItemEdit(gbOpenerCloser, fOpenerID, "edOpener");
    edCloser = NewItemEdit(gbOpenerCloser, fCloserID, "edCloser");
    openerLayout->addRow(Tr("Opener:"), edOpener);
    openerLayout->addRow(Tr("Closer:"), edCloser);
    fSettingsPage->layout()->addWidget(gbOpenerCloser);

    auto* options = new QGroupBox(Tr("Options"), fSettingsPage);
    clbOptions = new QListWidget(options);
    clbOptions->setObjectName(QStringLiteral("clbOptions"));
    // As with the timing box, the row number is the TDBTemplateItemOption value when loading and
    // saving.
    for (const QString& caption : EnumTable(EnumTypeInfo<TDBTemplateItemOption>()).Captions({})) {
        auto* entry = new QListWidgetItem(caption, clbOptions);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, the flag alone is not enough.
        entry->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(options))->addWidget(clbOptions);
    fSettingsPage->layout()->addWidget(options);

    auto* filler = new QGroupBox(Tr("Set/Replace Region Container Filler Items"), fSettingsPage);
    auto* fillerLayout = new QFormLayout(filler);
    edFillerItem = NewItemEdit(filler, fRegionContainerFillerItem, "edFillerItem");
    edFillerFolder = new QLineEdit(filler);
    edFillerFolder->setReadOnly(true);
    edFillerFolder->setObjectName(QStringLiteral("edFillerFolder"));
    // The edit and the "..." button open the same picker.
    OnEditClicked(edFillerFolder, [this] { SelectFillerFolder(); });
    QObject::connect(ItemEditClearAction(edFillerFolder), &QAction::triggered, edFillerFolder, [this] {
        fRegionContainerFillerFolder.clear();
        edFillerFolder->clear();
    });
    btnFillerFolder = new QPushButton(QStringLiteral("..."), filler);
    btnFillerFolder->setObjectName(QStringLiteral("btnFillerFolder"));
    connect(btnFillerFolder, &QPushButton::clicked, this, [this] { SelectFillerFolder(); });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edFillerFolder, 1);
    folderRow->addWidget(btnFillerFolder);
    fillerLayout->addRow(Tr("Specific item:"), edFillerItem);
    fillerLayout->addRow(Tr("Random from folder:"), folderRow);
    fSettingsPage->layout()->addWidget(filler);

    QWidget* restrictionsPage = AddPage(Tr("Restrictions"));
    auto* restrictions = new QGroupBox(Tr("Hour Restrictions"), restrictionsPage);
    auto* restrictionsLayout = new QVBoxLayout(restrictions);
    restrictionsLayout->addWidget(new QLabel(Tr("Only use this template item on the following days and hours:")));
    // Rows are hours. Column 0 holds the hour labels and columns 1 to 7 are Monday to Sunday, so
    // grid day = column - 1, and the table is transposed against the [day][hour] model.
    sgRestrictions = new QTableWidget(24, 8, restrictions);
    sgRestrictions->setObjectName(QStringLiteral("sgRestrictions"));
    sgRestrictions->verticalHeader()->hide();
    sgRestrictions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Monday 1 January 1900 to Sunday 7 January 1900, by the locale's short names.
    QStringList headers{QString()};
    // QLocale numbers Monday as 1 and Sunday as 7, which matches the column numbers. Only the
    // first letter is kept to save width.
    for (int day = 1; day <= 7; ++day)
        headers << QLocale().dayName(day, QLocale::ShortFormat).left(1);
    sgRestrictions->setHorizontalHeaderLabels(headers);
    // Every cell needs an item: QTableWidget::item() returns null for an unset cell, and
    // UpdateRestrictionGrid uses the result unchecked.
    for (int hour = 0; hour < 24; ++hour)
        for (int column = 0; column < 8; ++column) {
            auto* cell = new QTableWidgetItem(column == 0 ? QString::number(hour) : QString());
            sgRestrictions->setItem(hour, column, cell);
        }
    // cellClicked does not carry modifiers, so Shift is read from the application at the time of
    // the click and handed on as a plain flag.
    connect(sgRestrictions, &QTableWidget::cellClicked, this, [this](int iRow, int iColumn) {
        RestrictionCellClicked(iRow, iColumn, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    connect(sgRestrictions->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int iColumn) { RestrictionHeaderClicked(iColumn); });
    restrictionsLayout->addWidget(sgRestrictions);
    restrictionsPage->layout()->addWidget(restrictions);

    QWidget* replacementPage = AddPage(Tr("Replacement"));
    auto* note = new QLabel(Tr("In replacement mode, the scheduler will look for a (dummy) item with specific "
                               "properties, generated by other parts of the template, and replace it with content "
                               "generated by this template item."),
                            replacementPage);
    note->setWordWrap(true);
    replacementPage->layout()->addWidget(note);
    auto* replace = new QGroupBox(Tr("Properties of Item To Replace"), replacementPage);
    auto* replaceLayout = new QFormLayout(replace);
    edReplaceTitle = new QLineEdit(replace);
    edReplaceTitle->setObjectName(QStringLiteral("edReplaceTitle"));
    replaceLayout->addRow(Tr("Title:"), edReplaceTitle);
    replacementPage->layout()->addWidget(replace);
    // Colours the cells for the initial grid, so the table is consistent before an item is loaded.
    UpdateRestrictionGrid();
}

// Column 0 acts on the hour over all days, the others on a single cell: row 14, column 3 toggles
// day 2 (Wednesday) at 14 h. Shift counts only in column 0. The range check protects the unchecked
// array access in the model.
void TBaseDBTemplateItemConfigForm::RestrictionCellClicked(int iRow, int iColumn, bool iShift)
{
    if (iRow < 0 || iRow >= 24 || iColumn < 0 || iColumn > 7)
        return;
    if (iColumn == 0)
        fRestrictionHours.ClickHour(iRow, iShift);
    else
        fRestrictionHours.ToggleCell(iColumn - 1, iRow);
    UpdateRestrictionGrid();
}

// Column 0 toggles the whole grid and columns 1 to 7 one day, so column 7 is day 6, Sunday. Other
// indexes change nothing and skip the repaint.
void TBaseDBTemplateItemConfigForm::RestrictionHeaderClicked(int iColumn)
{
    if (iColumn == 0)
        fRestrictionHours.ClickAll();
    else if (iColumn >= 1 && iColumn <= 7)
        fRestrictionHours.ClickDay(iColumn - 1);
    else
        return;
    UpdateRestrictionGrid();
}

// Repaints all day cells from the model, which has to follow each change of fRestrictionHours.
void TBaseDBTemplateItemConfigForm::UpdateRestrictionGrid()
{
    static const QColor allowed(0x2E, 0xCC, 0x71);
    static const QColor refused(0xE7, 0x4C, 0x3C);
    for (int hour = 0; hour < 24; ++hour)
        for (int day = 0; day < 7; ++day) {
            QTableWidgetItem* cell = sgRestrictions->item(hour, day + 1);
            const bool isAllowed = fRestrictionHours.Allowed(day, hour);
            cell->setBackground(isAllowed ? allowed : refused);
            // Stores the state as data too, so it can be read from the cell without comparing
            // colours.
            cell->setData(Qt::UserRole, isAllowed);
            cell->setToolTip(isAllowed ? Tr("Allowed") : Tr("Not allowed"));
        }
}

// Hard timing enables the fixed time, soft timing also the time frame, other timings neither. The
// infinite box swaps the estimated duration for the overflow. Disabled controls keep their values,
// and DoSave writes them all the same.
void TBaseDBTemplateItemConfigForm::UpdateTimingControls()
{
    const int timing = cbTiming->currentIndex();
    dtpFixTime->setEnabled(timing == timHard || timing == timSoft);
    edTimeFrame->setEnabled(timing == timSoft);
    dtpDuration->setEnabled(!cbInfinite->isChecked());
    dtpExtraDuration->setEnabled(cbInfinite->isChecked());
}

void TBaseDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    // Set again after the base load, so that this title stands whatever the base did.
    setWindowTitle(Tr("Edit Template Item"));
    const TRef<IDBTemplateItem> item = QueryForced<IDBTemplateItem>(iObject);
    cbTiming->setCurrentIndex(int(item->GetTiming()));
    // The fixed time is a fraction of a day, and its sign carries the "before top of the hour"
    // box. For example, -300/86400 loads as 00:05:00 with the box checked.
    const double fixTime = item->GetFixTime().Value();
    SetPickerSeconds(dtpFixTime, std::fabs(fixTime) * 86400.0);
    cbBeforeTopOfHour->setChecked(fixTime < 0);
    const qint32 frame = item->GetFixTimeFrame();
    // Frames below 1 are shown as an empty field, and DoSave turns an empty field back into 0.
    edTimeFrame->setText(frame < 1 ? QString() : QString::number(frame));
    SetPickerSeconds(dtpDuration, item->GetDuration());
    SetPickerSeconds(dtpExtraDuration, item->GetExtraDuration());
    cbInfinite->setChecked(item->GetInfinite());
    // An ID of "0" also means that no item is set. Turning it into an empty string gives both
    // forms the same empty state; saving then writes the empty form.
    const auto noneForZero = [](const QString& iID) { return iID == QLatin1String("0") ? QString() : iID; };
    fOpenerID = noneForZero(item->GetOpener());
    fCloserID = noneForZero(item->GetCloser());
    fRegionContainerFillerItem = item->GetRegionContainerFillerItem();
    fRegionContainerFillerFolder = item->GetRegionContainerFillerFolder();
    const TDBTemplateItemOptions options = item->GetOptions();
    for (int row = 0; row < clbOptions->count(); ++row)
        clbOptions->item(row)->setCheckState(options.Contains(TDBTemplateItemOption(row)) ? Qt::Checked
                                                                                         : Qt::Unchecked);
    // Decoding only changes the model, the repaint has to come after it.
    fRestrictionHours.Decode(item->GetHourRestrictions());
    UpdateRestrictionGrid();
    // Only hides the group for items without this capability. Their opener and closer IDs are
    // still loaded and written back by DoSave.
    gbOpenerCloser->setVisible(item->GetCapabilities().Contains(ticOpenerCloser));
    edReplaceTitle->setText(item->GetReplaceTitle());
    edFillerFolder->setText(FolderName(fRegionContainerFillerFolder));
    // Depends on the ID, not on the shown name, so a folder the tree does not know can still be
    // cleared although its field is blank.
    ItemEditClearAction(edFillerFolder)->setVisible(!fRegionContainerFillerFolder.isEmpty());
    ShowItemInEdit(fDBAccess.Get(), edOpener, fOpenerID);
    ShowItemInEdit(fDBAccess.Get(), edCloser, fCloserID);
    ShowItemInEdit(fDBAccess.Get(), edFillerItem, fRegionContainerFillerItem);
    // Needed besides the signals, which fire only when a value changes: an item that matches the
    // current timing and infinite state would otherwise leave the enabled states untouched.
    UpdateTimingControls();
}

// Reverses DoLoad field by field on the item it is given. The IDs come from the members, since the
// edits hold only display text.
void TBaseDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IDBTemplateItem> item = QueryForced<IDBTemplateItem>(iObject);
    // A combo box without a selection reports -1, which is saved as the first timing value.
    item->SetTiming(TTiming(std::max(cbTiming->currentIndex(), 0)));
    // Rebuilds the signed day fraction: 00:05:00 with the box checked is stored as -300/86400.
    const double fixTime = PickerSeconds(dtpFixTime) / 86400.0;
    item->SetFixTime(TDateTime(cbBeforeTopOfHour->isChecked() ? -fixTime : fixTime));
    // " 30 " gives 30, while an empty field, other text or a number beyond 32 bits fails to
    // convert and is stored as 0.
    bool isNumber = false;
    const qint32 frame = edTimeFrame->text().trimmed().toInt(&isNumber);
    item->SetFixTimeFrame(isNumber ? frame : 0);
    item->SetDuration(PickerSeconds(dtpDuration));
    item->SetExtraDuration(PickerSeconds(dtpExtraDuration));
    item->SetInfinite(cbInfinite->isChecked());
    item->SetOpener(fOpenerID);
    item->SetCloser(fCloserID);
    item->SetRegionContainerFillerItem(fRegionContainerFillerItem);
    item->SetRegionContainerFillerFolder(fRegionContainerFillerFolder);
    // The set is built anew from the checked rows, so unchecking a row removes its option.
    TDBTemplateItemOptions options;
    for (int row = 0; row < clbOptions->count(); ++row)
        if (clbOptions->item(row)->checkState() == Qt::Checked)
            options.Include(TDBTemplateItemOption(row));
    item->SetOptions(options);
    item->SetHourRestrictions(fRestrictionHours.Encode());
    item->SetReplaceTitle(edReplaceTitle->text());
}
