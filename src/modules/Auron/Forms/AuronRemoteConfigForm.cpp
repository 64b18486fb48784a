/*
 * Edits the settings in fData, which DoLoad fills from the remote and DoSave hands back whole. The
 * player page shows one player at a time in shared widgets, so StorePlayer writes its changes into
 * fData at once; the cartwall boxes, lamp grid and command tree are read back when saving. Grid
 * rows, combo box items and tree rows are tied to the record by position, so the methods that
 * build them and those that copy values must keep the same order. ForEachCommandCell serves both
 * directions for the commands.
 */
#include "modules/Auron/Forms/AuronRemoteConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Forms/CommandGrid.h"
#include "Remotes/Forms/OptionsCheckList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QVBoxLayout>

using namespace AuronTypes;

namespace {

// A text without a translation in the "Kestrova" context comes back unchanged.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The lamps of these states are set in the form (and stored).
constexpr TPlayerState cColorStates[] = {psEmpty, psLoading, psPlaying, psFading, psError, psPaused, psStopped};

// "none", then "Channel 1" to "Channel 40": the item index is the module.
QComboBox* NewChannelBox(QWidget* iParent)
{
    auto* box = new QComboBox(iParent);
    box->addItem(Translated("none"));
    for (int module = 1; module <= cAuronModuleCount; ++module)
        box->addItem(Translated("Channel %1").arg(module));
    return box;
}

QComboBox* NewListBox(QWidget* iParent, const QStringList& iItems)
{
    auto* box = new QComboBox(iParent);
    box->addItems(iItems);
    return box;
}

// The order gives the button index in ChannelButtonCommands, so "ON" is [module][3]. There must be
// cAuronModuleButtonCount captions, because ForEachCommandCell asks for that many children per
// channel.
const QStringList& ModuleButtonCaptions()
{
    static const QStringList captions{QStringLiteral("MIC/LINE/CONN"), QStringLiteral("TB"), QStringLiteral("CUE"),
                                      QStringLiteral("ON")};
    return captions;
}

// The outer index is the column (0 for A, 1 for B), the inner one the button, as in
// CRMButtonCommands. BuildButtonTree reads cAuronSectionButtonCount captions from each list.
const std::array<QStringList, 2>& CRMButtonCaptions()
{
    static const std::array<QStringList, 2> captions{
        QStringList{QStringLiteral("PGM"), QStringLiteral("AUX"), QStringLiteral("EXT"), QStringLiteral("MST")},
        QStringList{QStringLiteral("SUB"), QStringLiteral("VT"), QStringLiteral("CUE"), QStringLiteral("NS")}};
    return captions;
}

const std::array<QStringList, 2>& StudioButtonCaptions()
{
    static const std::array<QStringList, 2> captions{
        QStringList{QStringLiteral("PGM"), QStringLiteral("AUX"), QStringLiteral("EXT"), QStringLiteral("TB PHONES")},
        QStringList{QStringLiteral("SUB"), QStringLiteral("VT"), QStringLiteral("CZE"), QStringLiteral("TB MON")}};
    return captions;
}

// With a null tree the item is created unattached, and the caller has to add it to a parent.
QTreeWidgetItem* NewSection(QTreeWidget* iTree, const QString& iCaption)
{
    auto* item = new QTreeWidgetItem(iTree, {iCaption});
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Tree items are not editable by default in Qt; without this flag the tree's edit triggers would
// open no editor on the row.
QTreeWidgetItem* NewButton(QTreeWidgetItem* iParent, const QString& iCaption)
{
    auto* item = new QTreeWidgetItem(iParent, {iCaption});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

} // namespace

// Commits an editor open on the current cell to the item before closing it; closing alone would
// drop the typed text. Does nothing when no editor is open there.
void TAuronButtonTree::EndEdit()
{
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

KV_DEFINE_CLASS(TAuronRemoteConfigForm, [](TClassInfoBuilder<TAuronRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAuronRemote::InterfaceID()));
})

TAuronRemoteConfigForm::TAuronRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    SetPlayersTabWanted(true);
    auto* playerPage = new QWidget(PlayersTab());
    auto* playerLayout = new QVBoxLayout(playerPage);
    auto* assignment = new QGroupBox(Translated("Assignment"), playerPage);
    fChannelBox = NewChannelBox(assignment);
    (new QFormLayout(assignment))->addRow(Translated("Channel used by this player:"), fChannelBox);
    playerLayout->addWidget(assignment);
    auto* options = new QGroupBox(Translated("Options"), playerPage);
    fOptionsList = NewOptionsCheckList(TEnumSet<TAuronPlayerOptions>::GetCaptions(), options);
    (new QVBoxLayout(options))->addWidget(fOptionsList);
    playerLayout->addWidget(options);
    playerLayout->addStretch();
    // The cast is unchecked: the base form's players tab must already have a QVBoxLayout.
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(playerPage);
    // Connected after the box and list are filled, because adding the first item already changes
    // the current index and would call StorePlayer during construction.
    connect(fChannelBox, &QComboBox::currentIndexChanged, this, [this] { StorePlayer(); });
    connect(fOptionsList, &QListWidget::itemChanged, this, [this] { StorePlayer(); });

    auto* cartwall = new QWidget(MainTabs());
    // Has to exist before BuildColorGrid, which fetches it through the page's layout() and appends
    // the grid to it.
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    auto* cartwallGroup = new QGroupBox(Translated("Cartwall"), cartwall);
    auto* cartwallForm = new QFormLayout(cartwallGroup);
    fCartwallChannelBox = NewChannelBox(cartwallGroup);
    cartwallForm->addRow(Translated("Channel used by cartwall:"), fCartwallChannelBox);
    // DoLoad and DoSave convert between item index and enumeration value by a cast, so the
    // captions have to come in enumeration order.
    fCartwallButtonsBox = NewListBox(cartwallGroup, TEnum<TAuronCartwallButtons>::GetCaptions());
    cartwallForm->addRow(Translated("Buttons to use for Cartwall"), fCartwallButtonsBox);
    cartwallLayout->addWidget(cartwallGroup);
    BuildColorGrid(cartwall);
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* buttons = new QWidget(MainTabs());
    // This page is passed without a layout; BuildButtonTree installs one itself.
    BuildButtonTree(buttons);
    MainTabs()->addTab(buttons, Translated("Buttons"));
}

TAuronRemoteConfigForm::~TAuronRemoteConfigForm() = default;

// Makes one row per entry of cColorStates. ShowColors and StoreColors find the state again by row
// number and cast the cell widgets without a check, so the widget type in each column must match
// there.
void TAuronRemoteConfigForm::BuildColorGrid(QWidget* iParent)
{
    auto* group = new QGroupBox(Translated("Color Settings"), iParent);
    fColorGrid = new QTableWidget(int(std::size(cColorStates)), 5, group);
    fColorGrid->setHorizontalHeaderLabels(
        {Translated("State"), Translated("Color"), Translated("Blink"), Translated("Blink Color"), Translated("Speed")});
    fColorGrid->verticalHeader()->hide();
    // The item index is the enumeration value: "yellow" at 3 is aucYellow, and "fast" at 3 in the
    // next list is aubsFast.
    const QStringList colors{Translated("off"), Translated("red"), Translated("green"), Translated("yellow")};
    const QStringList speeds{Translated("off"), Translated("slow"), Translated("normal"), Translated("fast")};
    for (int row = 0; row < fColorGrid->rowCount(); ++row) {
        auto* state = new QTableWidgetItem(TEnum<TPlayerState>::ToKey(cColorStates[row]));
        state->setFlags(state->flags() & ~Qt::ItemIsEditable);
        fColorGrid->setItem(row, 0, state);
        fColorGrid->setCellWidget(row, 1, NewListBox(fColorGrid, colors));
        fColorGrid->setCellWidget(row, 2, new QCheckBox(fColorGrid));
        fColorGrid->setCellWidget(row, 3, NewListBox(fColorGrid, colors));
        fColorGrid->setCellWidget(row, 4, NewListBox(fColorGrid, speeds));
    }
    (new QVBoxLayout(group))->addWidget(fColorGrid);
    static_cast<QVBoxLayout*>(iParent->layout())->addWidget(group);
}

// Builds the four sections in the order that ForEachCommandCell expects: channels, control, CRM,
// studio. An added or moved row has to be matched there, or commands end up with the wrong button.
void TAuronRemoteConfigForm::BuildButtonTree(QWidget* iParent)
{
    fButtonTree = new TAuronButtonTree(iParent);
    fButtonTree->setHeaderLabels({Translated("Button"), Translated("Press"), Translated("Release")});
    fButtonTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
    // One delegate serves both command columns; the view does not take ownership of it.
    QAbstractItemDelegate* delegate = NewCommandDelegate(CommandList(), fButtonTree);
    fButtonTree->setItemDelegateForColumn(cPressColumn, delegate);
    fButtonTree->setItemDelegateForColumn(cReleaseColumn, delegate);
    QTreeWidgetItem* channels = NewSection(fButtonTree, Translated("Channel"));
    for (int module = 1; module <= cAuronModuleCount; ++module) {
        // Created without a tree, since passing fButtonTree would make it a top-level row and
        // shift the section positions.
        QTreeWidgetItem* channel = NewSection(nullptr, Translated("Channel %1").arg(module));
        channels->addChild(channel);
        for (const QString& caption : ModuleButtonCaptions())
            NewButton(channel, caption);
    }
    QTreeWidgetItem* control = NewSection(fButtonTree, Translated("Control"));
    for (const char* column : {"A", "B"})
        for (int button = 1; button <= cAuronControlButtonCount; ++button)
            NewButton(control, QStringLiteral("%1%2").arg(QLatin1String(column)).arg(button));
    QTreeWidgetItem* crm = NewSection(fButtonTree, Translated("CRM"));
    QTreeWidgetItem* studio = NewSection(fButtonTree, Translated("Studio"));
    // CRM and studio rows are made in the same pass, but each section still gets its A buttons as
    // children 0 to 3 and its B buttons as 4 to 7.
    for (int column = 0; column < 2; ++column)
        for (int button = 0; button < cAuronSectionButtonCount; ++button) {
            const QString prefix = column == 0 ? QStringLiteral("A: ") : QStringLiteral("B: ");
            NewButton(crm, prefix + CRMButtonCaptions()[column][button]);
            NewButton(studio, prefix + StudioButtonCaptions()[column][button]);
        }
    (new QVBoxLayout(iParent))->addWidget(fButtonTree);
}

// Descends one level per path entry and takes the first child whose first column equals it. The
// path holds the captions as displayed, in untranslated form for example "Channel", "Channel 5",
// "ON" or "CRM", "B: VT". An empty path or an entry without a match gives null.
QTreeWidgetItem* TAuronRemoteConfigForm::ButtonItem(const QStringList& iPath) const
{
    QTreeWidgetItem* item = nullptr;
    for (const QString& caption : iPath) {
        QTreeWidgetItem* next = nullptr;
        const int count = item ? item->childCount() : fButtonTree->topLevelItemCount();
        for (int index = 0; index < count && !next; ++index) {
            QTreeWidgetItem* child = item ? item->child(index) : fButtonTree->topLevelItem(index);
            if (child->text(0) == caption)
                next = child;
        }
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

// Calls iProc with each button's row and a reference to its commands in fData, so the same walk
// can fill the cells or store them. Rows are reached by position without null checks, so the tree
// must be complete.
template <class F>
void TAuronRemoteConfigForm::ForEachCommandCell(F&& iProc)
{
    QTreeWidgetItem* channels = fButtonTree->topLevelItem(0);
    for (int module = 0; module < cAuronModuleCount; ++module)
        for (int button = 0; button < cAuronModuleButtonCount; ++button)
            iProc(channels->child(module)->child(button), fData.ChannelButtonCommands[module][button]);
    QTreeWidgetItem* control = fButtonTree->topLevelItem(1);
    // Both columns lie in one flat list of children: column 1, button 2 is child 1 * 8 + 2 = 10,
    // the row "B3".
    for (int column = 0; column < 2; ++column)
        for (int button = 0; button < cAuronControlButtonCount; ++button)
            iProc(control->child(column * cAuronControlButtonCount + button), fData.ControlButtonCommands[column][button]);
    QTreeWidgetItem* crm = fButtonTree->topLevelItem(2);
    QTreeWidgetItem* studio = fButtonTree->topLevelItem(3);
    for (int column = 0; column < 2; ++column)
        for (int button = 0; button < cAuronSectionButtonCount; ++button) {
            iProc(crm->child(column * cAuronSectionButtonCount + button), fData.CRMButtonCommands[column][button]);
            iProc(studio->child(column * cAuronSectionButtonCount + button), fData.StudioButtonCommands[column][button]);
        }
}

// Copies the lamps from fData into the grid. Columns 3 and 4 are blink colour and speed, the
// reverse of the field order used when the configuration is written.
void TAuronRemoteConfigForm::ShowColors()
{
    for (int row = 0; row < fColorGrid->rowCount(); ++row) {
        const TAuronColorConfig& lamp = fData.CartwallLEDConfig[cColorStates[row]];
        static_cast<QComboBox*>(fColorGrid->cellWidget(row, 1))->setCurrentIndex(int(lamp.Color));
        static_cast<QCheckBox*>(fColorGrid->cellWidget(row, 2))->setChecked(lamp.Blink);
        static_cast<QComboBox*>(fColorGrid->cellWidget(row, 3))->setCurrentIndex(int(lamp.BlinkColor));
        static_cast<QComboBox*>(fColorGrid->cellWidget(row, 4))->setCurrentIndex(int(lamp.BlinkSpeed));
    }
}

// The reverse of ShowColors. Lamps of states without a row are not touched, so they go back to the
// remote as they were loaded.
void TAuronRemoteConfigForm::StoreColors()
{
    for (int row = 0; row < fColorGrid->rowCount(); ++row) {
        TAuronColorConfig& lamp = fData.CartwallLEDConfig[cColorStates[row]];
        lamp.Color = TAuronColor(static_cast<QComboBox*>(fColorGrid->cellWidget(row, 1))->currentIndex());
        lamp.Blink = static_cast<QCheckBox*>(fColorGrid->cellWidget(row, 2))->isChecked();
        lamp.BlinkColor = TAuronColor(static_cast<QComboBox*>(fColorGrid->cellWidget(row, 3))->currentIndex());
        lamp.BlinkSpeed = TAuronBlinkSpeed(static_cast<QComboBox*>(fColorGrid->cellWidget(row, 4))->currentIndex());
    }
}

void TAuronRemoteConfigForm::DoLoad(IInterface* iObject)
{
    // Takes the whole record, so values the form does not show also survive a save.
    fData = QueryForced<IAuronRemote>(iObject)->GetConfigData();
    // A channel outside 0 to 40 has no item and is shown as "none"; saving then stores 0 in its
    // place.
    fCartwallChannelBox->setCurrentIndex(
        fData.CartwallChannel >= 0 && fData.CartwallChannel <= cAuronModuleCount ? fData.CartwallChannel : 0);
    fCartwallButtonsBox->setCurrentIndex(int(fData.CartwallButtons));
    ShowColors();
    // Column and array index differ: the press command is index 1 and goes to column 1, the
    // release command is index 0 and goes to column 2.
    ForEachCommandCell([](QTreeWidgetItem* iItem, const TAuronButtonCommands& iCommands) {
        iItem->setText(cPressColumn, iCommands[1]);
        iItem->setText(cReleaseColumn, iCommands[0]);
    });
    // Called last, so that fData already holds the loaded settings while the base class does its
    // part.
    TBaseTCPRemoteConfigForm::DoLoad(iObject);
}

void TAuronRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoSave(iObject);
    // Must come before the cells are read, or a command still being typed would be missing from
    // the saved record.
    fButtonTree->EndEdit();
    fData.CartwallChannel = fCartwallChannelBox->currentIndex();
    fData.CartwallButtons = TAuronCartwallButtons(fCartwallButtonsBox->currentIndex());
    StoreColors();
    // Trimming turns a cell of blanks into an empty command.
    ForEachCommandCell([](QTreeWidgetItem* iItem, TAuronButtonCommands& ioCommands) {
        ioCommands[1] = iItem->text(cPressColumn).trimmed();
        ioCommands[0] = iItem->text(cReleaseColumn).trimmed();
    });
    // The player settings need no step of their own here, as StorePlayer has kept them current in
    // fData.
    QueryForced<IAuronRemote>(iObject)->SetConfigData(fData);
}

// Shows the selected player's settings. A selection that the player array does not hold leaves the
// widgets as they are.
void TAuronRemoteConfigForm::DoPlayerTabChange()
{
    if (!TPlayerConfigArray<TAuronPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    const TAuronPlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // Setting the channel box can signal a change before the option list is updated. Without the
    // flag, StorePlayer would then save the previous player's ticks into the newly selected
    // player.
    fShowing = true;
    // An out-of-range channel such as 41 appears as "none", yet stays in fData until the user
    // changes something on this page.
    fChannelBox->setCurrentIndex(player.Channel >= 0 && player.Channel <= cAuronModuleCount ? player.Channel : 0);
    SetCheckedOptions(fOptionsList, player.Options.Mask());
    fShowing = false;
}

// Runs on a change of the channel box or an option and stores both together, so the two widgets
// must belong to the same player whenever fShowing is false.
void TAuronRemoteConfigForm::StorePlayer()
{
    if (fShowing || !TPlayerConfigArray<TAuronPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TAuronPlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    player.Channel = fChannelBox->currentIndex();
    player.Options = TAuronPlayerOptions::FromMask(CheckedOptions(fOptionsList));
}
