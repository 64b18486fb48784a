/*
 * Supplies the number fields, grids and tab page from which DHD configuration forms are put
 * together, and converts between their text and the configuration records. Numbers travel as text,
 * with an empty field standing for the caller's "none" value. Filling methods copy records into
 * the widgets, and reading methods copy them back by the same row or state index. Most readers
 * update records passed in by the caller, so entries and fields that have no widget keep their
 * former values.
 */
#include "modules/DHD/Forms/DHDConfigPages.h"

#include "Actions/RemoteTypes.h"
#include "Foundation/EnumHelpers.h"
#include "GUI/Tools/SelectItemForm.h"
#include "Remotes/Forms/OptionsCheckList.h"
#include "modules/DHD/Forms/DHDSelectLogicForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Nine digits give at most 999999999, which fits a qint32, so typed input cannot overflow. A minus
// sign is refused, while an empty field is accepted and means "none".
void LimitToDigits(QLineEdit* iEdit)
{
    iEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), iEdit));
}

// Empty text, text that is not a number and a number too large for 32 bits all clear the flag and
// give iNone. A 0 that was typed is a valid number and is returned as 0, whatever iNone is.
qint32 ParseNumber(const QString& iText, qint32 iNone)
{
    bool ok = false;
    const qint32 value = iText.trimmed().toInt(&ok);
    return ok ? value : iNone;
}

// Mirror of ParseNumber: with iNone 0, the value 0 becomes an empty text and is read back as 0,
// while 12 becomes "12" and is read back as 12.
QString NumberText(qint32 iValue, qint32 iNone)
{
    return iValue == iNone ? QString() : QString::number(iValue);
}

// The kind of a cart player's start logic, picked from its captions.
class TLogicTypeDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(iParent);
        box->addItems(TEnum<TDHDLogicType>::GetCaptions());
        return box;
    }
    void setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const override
    {
        // The box is not editable, so setCurrentText selects the entry with this caption; a text
        // that matches no entry leaves the first one selected.
        static_cast<QComboBox*>(iEditor)->setCurrentText(iIndex.data().toString());
    }
    void setModelData(QWidget* iEditor, QAbstractItemModel* iModel, const QModelIndex& iIndex) const override
    {
        // The cell stores the caption itself, not an index. TDHDCartPlayerGrid::Type later looks
        // the caption up again, so both sides must use the same caption list.
        iModel->setData(iIndex, static_cast<QComboBox*>(iEditor)->currentText());
    }
};

} // namespace

QLineEdit* NewDHDNumberEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    LimitToDigits(edit);
    return edit;
}

void ShowDHDNumber(QLineEdit* iEdit, qint32 iValue, qint32 iNone)
{
    iEdit->setText(NumberText(iValue, iNone));
}

// Pass the same iNone as to ShowDHDNumber; with a different one, an untouched empty field would
// come back as another value than the one shown.
qint32 DHDNumber(const QLineEdit* iEdit, qint32 iNone)
{
    return ParseNumber(iEdit->text(), iNone);
}

// ---- TLogicEditLink ----

TLogicEditLink::TLogicEditLink(QWidget* iParent, TDHDLogicDescriptionSource iDescriptions)
    : TInputAndButtonEditLink(iParent)
    , fDescriptions(std::move(iDescriptions))
{
    LimitToDigits(Edit());
}

void TLogicEditLink::ButtonClick()
{
    // The descriptions are fetched anew on each click, so the picker shows the names as they are
    // at that moment. Without a source it gets an empty list.
    TDHDSelectLogicForm::PickInto(Edit(), fDescriptions ? fDescriptions() : QStringList(), this);
}

// The outer iParent owns the delegate, which matters because item views do not take ownership of
// one. The lambda's own iParent is the parent of the cell editor. The source is captured by copy,
// so it outlives this call.
QAbstractItemDelegate* NewLogicEditDelegate(TDHDLogicDescriptionSource iDescriptions, QObject* iParent)
{
    return new TInputAndButtonEditDelegate(
        [iDescriptions](QWidget* iParent, const QModelIndex&) { return new TLogicEditLink(iParent, iDescriptions); },
        iParent);
}

// List rows follow the order of iCaptions. Callers rely on this when they address an item by its
// enum value.
QListWidget* AddDHDOptionsGroup(QWidget* iPage, QVBoxLayout* iLayout, const QStringList& iCaptions)
{
    auto* group = new QGroupBox(Translated("Options"), iPage);
    QListWidget* list = NewOptionsCheckList(iCaptions, group);
    (new QVBoxLayout(group))->addWidget(list);
    iLayout->addWidget(group);
    return list;
}

int ChooseDHDItem(QWidget* iParent, const QString& iCaption, const QStringList& iItems, int iCurrent)
{
    int chosen = -1;
    return SelectSingleItem(iCaption, iItems, chosen, iCurrent, iParent) ? chosen : -1;
}

void ShowDHDNumberCell(QTableWidget* iGrid, int iRow, int iColumn, qint32 iValue, qint32 iNone)
{
    // An existing cell is reused so that its flags and other item data survive; a missing one is
    // created and handed to the grid, which owns it from then on.
    if (QTableWidgetItem* cell = iGrid->item(iRow, iColumn))
        cell->setText(NumberText(iValue, iNone));
    else
        iGrid->setItem(iRow, iColumn, new QTableWidgetItem(NumberText(iValue, iNone)));
}

qint32 DHDNumberCell(const QTableWidget* iGrid, int iRow, int iColumn, qint32 iNone)
{
    const QTableWidgetItem* cell = iGrid->item(iRow, iColumn);
    return cell ? ParseNumber(cell->text(), iNone) : iNone;
}

// ---- TDHDStateLogicsGrid ----

TDHDStateLogicsGrid::TDHDStateLogicsGrid(TDHDLogicDescriptionSource iDescriptions, QWidget* iParent)
    : QTableWidget(int(TDHDStateLogics().size()), 1, iParent)
{
    setHorizontalHeaderLabels({Translated("Logic")});
    setVerticalHeaderLabels(TEnum<TDHDPlayerState>::GetCaptions());
    horizontalHeader()->setStretchLastSection(true);
    setItemDelegateForColumn(0, NewLogicEditDelegate(std::move(iDescriptions), this));
    // Creates the cells at construction, from value-initialized logics.
    Show({});
}

void TDHDStateLogicsGrid::Show(const TDHDStateLogics& iLogics)
{
    // Keeps the grid from emitting its change signals while it is filled by code, so listeners do
    // not mistake loading for a user's edit. The model is a separate object, so the view still
    // repaints.
    const QSignalBlocker blocker(this);
    for (int row = 0; row < rowCount(); ++row)
        ShowDHDNumberCell(this, row, 0, iLogics[std::size_t(row)]);
}

TDHDStateLogics TDHDStateLogicsGrid::Logics() const
{
    TDHDStateLogics logics{};
    for (int row = 0; row < rowCount(); ++row)
        logics[std::size_t(row)] = DHDNumberCell(this, row, 0);
    return logics;
}

// ---- TDHDCartPlayerGrid ----

TDHDCartPlayerGrid::TDHDCartPlayerGrid(int iCartPlayers, TDHDLogicDescriptionSource iDescriptions, QWidget* iParent)
    : QTableWidget(std::clamp(iCartPlayers, 0, cDHDCartPlayerCount), cFirstStateColumn, iParent)
{
    QStringList headers{QStringLiteral("#"), Translated("Start"), Translated("Type")};
    // Without a description source the grid ends before the state columns. The loops that run up
    // to columnCount() then skip them, and ReadCartPlayers leaves the StateLogic values of the
    // records alone.
    if (iDescriptions) {
        headers += TEnum<TDHDPlayerState>::GetKeys();
        // The columns have to exist before the loops below, which take their upper bound from
        // columnCount().
        setColumnCount(int(headers.size()));
        QAbstractItemDelegate* logics = NewLogicEditDelegate(iDescriptions, this);
        for (int column = cStartColumn; column < columnCount(); ++column)
            if (column != cTypeColumn)
                setItemDelegateForColumn(column, logics);
    }
    setHorizontalHeaderLabels(headers);
    setItemDelegateForColumn(cTypeColumn, new TLogicTypeDelegate(this));
    verticalHeader()->hide();
    for (int row = 0; row < rowCount(); ++row) {
        // Row 0 is labelled 1: the label is the player number, the row is the index into the
        // configurations. The cell is made read-only since no code reads it back.
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        setItem(row, 0, number);
        for (int column = cStartColumn; column < columnCount(); ++column)
            setItem(row, column, new QTableWidgetItem());
        // Must follow the loop above, because ShowType writes to the cell's item without testing
        // that it exists.
        ShowType(row, ltPulse);
    }
}

void TDHDCartPlayerGrid::ShowType(int iRow, TDHDLogicType iType)
{
    item(iRow, cTypeColumn)->setText(TEnum<TDHDLogicType>::GetCaptions().value(int(iType)));
}

TDHDLogicType TDHDCartPlayerGrid::Type(int iRow) const
{
    // A caption that is not found gives -1 and the first caption gives 0; both end as ltPulse. The
    // caption at index 1 gives ltTally.
    const int index = int(TEnum<TDHDLogicType>::GetCaptions().indexOf(item(iRow, cTypeColumn)->text()));
    return index > 0 ? TDHDLogicType(index) : ltPulse;
}

// Row n shows entry n, with no bounds check, so iConfigs needs at least rowCount() entries. The
// constructor caps the rows at cDHDCartPlayerCount for this reason. State columns are shifted by
// cFirstStateColumn, so the first of them shows StateLogic[0], the psIdle logic.
void TDHDCartPlayerGrid::ShowCartPlayers(const TDHDCartPlayerConfigs& iConfigs)
{
    const QSignalBlocker blocker(this);
    for (int row = 0; row < rowCount(); ++row) {
        const TDHDCartPlayerConfig& config = iConfigs[std::size_t(row)];
        ShowDHDNumberCell(this, row, cStartColumn, config.StartLogic);
        ShowType(row, config.StartLogicType);
        for (int column = cFirstStateColumn; column < columnCount(); ++column)
            ShowDHDNumberCell(this, row, column, config.StateLogic[std::size_t(column - cFirstStateColumn)]);
    }
}

// Writes just the rows on show. With a grid of 10 players, entries 0 to 9 are replaced and those
// from 10 on keep what they held.
void TDHDCartPlayerGrid::ReadCartPlayers(TDHDCartPlayerConfigs& ioConfigs) const
{
    for (int row = 0; row < rowCount(); ++row) {
        TDHDCartPlayerConfig& config = ioConfigs[std::size_t(row)];
        config.StartLogic = DHDNumberCell(this, row, cStartColumn);
        config.StartLogicType = Type(row);
        for (int column = cFirstStateColumn; column < columnCount(); ++column)
            config.StateLogic[std::size_t(column - cFirstStateColumn)] = DHDNumberCell(this, row, column);
    }
}

// ---- TDHDNumberedCommandGrid ----

TDHDNumberedCommandGrid::TDHDNumberedCommandGrid(const QString& iNumberHeader, int iFirst, int iLast,
                                                 IStrings* iCommandList, QWidget* iParent)
    : TCommandGrid(iLast - iFirst + 1, {iNumberHeader, Translated("On"), Translated("Off")}, {1, 2}, iCommandList,
                   iParent)
    , fFirst(iFirst)
{
    // Both ends of the range count: 0 to 4095 makes 4096 rows, and row 0 carries the number
    // fFirst.
    for (int row = 0; row < rowCount(); ++row)
        SetFixed(row, 0, QString::number(fFirst + row));
}

void TDHDNumberedCommandGrid::ShowCommands(const TDHDNumberedCommands& iCommands)
{
    for (int row = 0; row < rowCount(); ++row) {
        // Entries are indexed by the number, not the row; with fFirst 1, row 0 shows entry 1 and
        // entry 0 is not displayed.
        const std::size_t number = std::size_t(fFirst + row);
        // The pair is indexed by the state, 0 for off and 1 for on, while the grid puts On first.
        // Column 1 therefore takes index 1 and column 2 index 0, and ReadCommands must cross them
        // the same way.
        SetCommand(row, 1, number < iCommands.size() ? iCommands[number][1] : QString());
        SetCommand(row, 2, number < iCommands.size() ? iCommands[number][0] : QString());
    }
}

void TDHDNumberedCommandGrid::ReadCommands(TDHDNumberedCommands& ioCommands)
{
    // Runs before the first cell is read, so that a command still being edited is finished and
    // included.
    EndEdit();
    for (int row = 0; row < rowCount(); ++row) {
        const std::size_t number = std::size_t(fFirst + row);
        // Numbers rise with the row, so once one lies past the end, the remaining rows do too.
        if (number >= ioCommands.size())
            break;
        ioCommands[number][1] = Command(row, 1);
        ioCommands[number][0] = Command(row, 2);
    }
}

// ---- TDHDLogicPage ----

TDHDLogicPage::TDHDLogicPage(bool iOutgoingLogic, TDHDLogicDescriptionSource iDescriptions, IStrings* iCommandList,
                             QWidget* iParent)
    : QTabWidget(iParent)
{
    fStateTabs = new QTabWidget(this);
    const QStringList captions = TEnum<TRemoteGlobalState>::GetCaptions();
    // The state value serves as tab index, caption index and index into the widget arrays, so tabs
    // have to be added in enum order without gaps.
    for (int state = 0; state < cStateCount; ++state) {
        auto* page = new QWidget(fStateTabs);
        auto* layout = new QVBoxLayout(page);
        auto* form = new QFormLayout();
        form->addRow(Translated("Logic:"), fLogic[std::size_t(state)] = new TLogicEditLink(page, iDescriptions));
        // When the outgoing logic is not wanted, no field is made for it; Show and Read test the
        // pointer, and Read then leaves OutLogic of the record unchanged.
        if (iOutgoingLogic)
            form->addRow(Translated("Outgoing Logic:"),
                         fOutLogic[std::size_t(state)] = new TLogicEditLink(page, iDescriptions));
        layout->addLayout(form);
        QListWidget* options = AddDHDOptionsGroup(page, layout, TEnumSet<TDHDGlobalStateOptions>::GetCaptions());
        // Console mastery can be chosen for just these two states. In the other tabs the item
        // stays visible but disabled, which keeps the list rows equal to the enum values.
        if (state != gsOnAir && state != gsAutomation1) {
            QListWidgetItem* master = options->item(int(gsoConsoleIsMaster));
            master->setFlags(master->flags() & ~Qt::ItemIsEnabled);
        }
        fOptions[std::size_t(state)] = options;
        fStateTabs->addTab(page, captions.value(state));
    }
    addTab(fStateTabs, Translated("States"));
    fCommands = new TDHDNumberedCommandGrid(Translated("Address"), MIN_DHD_LOGIC, MAX_DHD_LOGIC, iCommandList, this);
    addTab(fCommands, Translated("Commands"));
}

void TDHDLogicPage::Show(const TDHDGlobalStateConfigs& iStates, const TDHDLogicCommands& iCommands)
{
    for (std::size_t state = 0; state < std::size_t(cStateCount); ++state) {
        ShowDHDNumber(fLogic[state]->Edit(), iStates[state].Logic);
        if (fOutLogic[state])
            ShowDHDNumber(fOutLogic[state]->Edit(), iStates[state].OutLogic);
        SetCheckedOptions(fOptions[state], iStates[state].Options.Mask());
    }
    fCommands->ShowCommands(iCommands);
}

void TDHDLogicPage::Read(TDHDGlobalStateConfigs& ioStates, TDHDLogicCommands& ioCommands)
{
    for (std::size_t state = 0; state < std::size_t(cStateCount); ++state) {
        ioStates[state].Logic = DHDNumber(fLogic[state]->Edit());
        if (fOutLogic[state])
            ioStates[state].OutLogic = DHDNumber(fOutLogic[state]->Edit());
        // Disabling an item stops the user from changing it, but Show can still check it from a
        // stored record. The option is therefore removed again here for states that do not offer
        // it, by the same condition as in the constructor.
        TDHDGlobalStateOptions options = TDHDGlobalStateOptions::FromMask(CheckedOptions(fOptions[state]));
        if (state != std::size_t(gsOnAir) && state != std::size_t(gsAutomation1))
            options.Exclude(gsoConsoleIsMaster);
        ioStates[state].Options = options;
    }
    fCommands->ReadCommands(ioCommands);
}
