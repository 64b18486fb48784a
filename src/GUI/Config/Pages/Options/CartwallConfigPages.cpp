/*
 * Implements three cartwall settings pages: general settings, option lists and favourites. Their
 * constructors read the configuration, falling back to defaults or an empty list without one, and
 * their SaveConfig methods write to the same categories, sections and keys, so both sides have to
 * be changed together. The general page does more than save: a change of the grid size goes
 * straight to the cartwall module through GridChanged. The option page uses the same sets of shown
 * options for reading and writing.
 */
#include "GUI/Config/Pages/Options/CartwallConfigPages.h"

#include "Cartwall/CartwallModuleIntf.h"
#include "Cartwall/CartwallTypes.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/Config/Pages/GUIConfigPage.h"
#include "GUI/Config/Pages/Options/NumberedItems.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString cMain = QStringLiteral("Kestrova");
const QString cGUI = QStringLiteral("gui");
const QString cCartwall = QStringLiteral("Cartwall");
const QString cFavorites = QStringLiteral("Cartwall Favorites");
// Limits one direction of the grid, so the page allows at most 32 x 32 = 1024 players.
constexpr int cMaxGrid = 32;

// Yields null when either the instance or its configuration is missing, so callers need a single
// check.
IConfiguration* ConfigOf(IInstanceData* iInstance) { return iInstance ? iInstance->GetConfig() : nullptr; }

QComboBox* NewTimeFormatBox(QWidget* iParent, const QString& iText)
{
    auto* box = new QComboBox(iParent);
    box->setEditable(true);
    QStringList formats;
    AddTimeFormats(formats);
    box->addItems(formats);
    // Set after the items because filling an empty combo box selects its first entry and would
    // replace the text. The text need not be one of the listed formats.
    box->setEditText(iText);
    return box;
}

// Dropping an entry onto another of the same list swaps the two; drops
// from elsewhere are refused.
class TSwapListWidget : public QListWidget
{
public:
    explicit TSwapListWidget(QWidget* iParent) : QListWidget(iParent)
    {
        // Several entries can be selected, which the Remove button uses to delete them together.
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragDropMode(QAbstractItemView::InternalMove);
    }

protected:
    void dropEvent(QDropEvent* iEvent) override
    {
        // Null when the drop lands on empty space below the entries; the list then stays as it is.
        QListWidgetItem* target = itemAt(iEvent->position().toPoint());
        // Pressing the mouse to start the drag makes that entry the current one, so this is the
        // dragged entry. With several selected, only the current one is swapped.
        QListWidgetItem* source = currentItem();
        // After a drag that ends as a move, the view removes the dragged rows itself. Reporting
        // IgnoreAction prevents that, as the rows stay in place and only their texts change. The
        // base class handler is not called for the same reason.
        iEvent->setDropAction(Qt::IgnoreAction);
        iEvent->accept();
        if (iEvent->source() != this || !target || !source || target == source)
            return;
        // Dragging A onto D in the list A, B, C, D gives D, B, C, A; the entries between keep
        // their places, unlike in an ordinary move. Only the text is exchanged, so other data set
        // on an item would stay with its row.
        const QString text = source->text();
        source->setText(target->text());
        target->setText(text);
        clearSelection();
        // The selection follows the dragged text to its new row.
        setCurrentItem(target);
    }
};

const TCartwallOptions cCartwallDefault{coLogging,   coAlwaysShowGrid, coAlwaysShowGridNumbers, coOnAirButton,
                                        coPFLButton, coShowIcons,      coFlashEOFWarning,       coSaveConfirmation};
// The progress bar options the page offers. pboNearestRamp is among them but missing from the
// default set below, so it starts switched off.
const TProgressBarOptions cProgressBarShown{pboEnabled, pboRamp, pboSplit, pboNearestRamp};
const TProgressBarOptions cProgressBarDefault{pboEnabled, pboRamp, pboSplit};
const TWaveformOptions cWaveformDefault{woVisible, woCurrentPositionLine, woCurrentPositionColor, woCueData,
                                        woMouseNavigation};
const TCartwallWindowOptions cWindowDefault{cwwoRememberPosition, cwwoAlwaysShowButton};

TWaveformOptions WaveformShown()
{
    // Starts from the full set and takes two away, so an option added to TWaveformOptions later is
    // offered here unless it is excluded too.
    TWaveformOptions shown = TEnumSet<TWaveformOptions>::AllValues();
    shown.Exclude(woCueDataTest);
    shown.Exclude(woTitles);
    return shown;
}

} // namespace

// ---- general ----

KV_DEFINE_CLASS(TCartwallGeneralConfigPageForm, [](TClassInfoBuilder<TCartwallGeneralConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Cartwall\\General")));
})

TCartwallGeneralConfigPageForm::TCartwallGeneralConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = ConfigOf(iInstance);
    // Reads from section "Cartwall" of the given category and returns the default without a
    // configuration, so the page can be built in that case too.
    auto readInt = [config](const QString& iCategory, const char* iKey, int iDefault) {
        return config ? config->ReadInteger(iCategory, cCartwall, QLatin1String(iKey), iDefault) : iDefault;
    };
    auto readString = [config](const QString& iCategory, const char* iKey, const QString& iDefault) {
        return config ? config->ReadString(iCategory, cCartwall, QLatin1String(iKey), iDefault) : iDefault;
    };
    auto* layout = new QVBoxLayout(this);
    fEnabled = new QCheckBox(PageText("Enable Cartwall"), this);
    fEnabled->setChecked(config ? config->ReadOnOff(cMain, cCartwall, QStringLiteral("Enabled"), true) : true);
    layout->addWidget(fEnabled);

    fGridGroup = new QGroupBox(PageText("Grid Size (Maximum Player Count)"), this);
    auto* gridLayout = new QHBoxLayout(fGridGroup);
    fWidth = new TUpDownEdit(fGridGroup, 1, cMaxGrid);
    // Without stored values the grid is 3 wide and 1 high, which makes 3 players.
    fWidth->SetPosition(readInt(cMain, "PlayerCountX", 3));
    fHeight = new TUpDownEdit(fGridGroup, 1, cMaxGrid);
    fHeight->SetPosition(readInt(cMain, "PlayerCountY", 1));
    fPlayers = new QLabel(fGridGroup);
    gridLayout->addWidget(new QLabel(PageText("Width:"), fGridGroup));
    gridLayout->addWidget(fWidth);
    gridLayout->addWidget(new QLabel(PageText("Height:"), fGridGroup));
    gridLayout->addWidget(fHeight);
    gridLayout->addWidget(fPlayers, 1);
    layout->addWidget(fGridGroup);

    auto* form = new QFormLayout;
    fNumbering = new QComboBox(this);
    fNumbering->addItems(TEnum<TCartwallNumbering>::GetCaptions());
    // The box index is the ordinal of the numbering, and SaveConfig casts it back, so the captions
    // have to be listed in ordinal order.
    fNumbering->setCurrentIndex(int(TEnum<TCartwallNumbering>::FromKeyDef(
        readString(cMain, "Numbering", TEnum<TCartwallNumbering>::ToKey(cnLeftToRight)), cnLeftToRight)));
    form->addRow(PageText("Numbering:"), fNumbering);
    fStartMode = new QComboBox(this);
    // The mode VT is not one to start in.
    for (const TCartwallOnAirMode mode : {oamOnAir, oamOffAir, oamPFL})
        fStartMode->addItem(TEnum<TCartwallOnAirMode>::ToCaption(mode));
    const TCartwallOnAirMode mode = TEnum<TCartwallOnAirMode>::FromKeyDef(
        readString(cMain, "DefaultOnAirMode", TEnum<TCartwallOnAirMode>::ToKey(oamOnAir)), oamOnAir);
    // The box index doubles as the mode's ordinal, here and in SaveConfig, so oamOnAir, oamOffAir
    // and oamPFL must be the values 0, 1 and 2 in the order in which they are added. A stored
    // oamVT has no entry and falls back to the first one, oamOnAir.
    fStartMode->setCurrentIndex(mode == oamVT ? 0 : int(mode));
    form->addRow(PageText("Start in mode:"), fStartMode);
    fEOFWarning = new TUpDownEdit(this, 0, 1000);
    fEOFWarning->SetPosition(readInt(cMain, "EOFWarning", 10));
    form->addRow(PageText("EOF warning:"), fEOFWarning);
    fFade = new TUpDownEdit(this, 0, 20000, 100);
    fFade->SetPosition(readInt(cMain, "FadeDuration", 0));
    form->addRow(PageText("Fade duration:"), fFade);
    fTimeFormat = NewTimeFormatBox(this, readString(cGUI, "TimeFormatRemain", QStringLiteral("hh:n!n:ss")));
    form->addRow(PageText("Time format:"), fTimeFormat);
    fRampFormat = NewTimeFormatBox(this, readString(cGUI, "TimeFormatRamp", QStringLiteral("ss")));
    form->addRow(PageText("Ramp format:"), fRampFormat);
    layout->addLayout(form);

    auto* positionGroup = new QGroupBox(PageText("Position and Window Options"), this);
    auto* positionLayout = new QVBoxLayout(positionGroup);
    auto* positionRow = new QHBoxLayout;
    fPosition = new QComboBox(positionGroup);
    // Two fixed entries precede the monitors, so monitor i sits at index i + 1, one further down
    // than in the box on the general GUI page.
    fPosition->addItem(PageText("Embedded in main window"));
    fPosition->addItem(PageText("Separate window - restore last position or use layout"));
    const int screens = int(QGuiApplication::screens().size());
    for (int i = 1; i <= screens; ++i)
        fPosition->addItem(PageText("Separate window - maximize on monitor %1").arg(i));
    const bool ownWindow = config && config->ReadOnOff(cGUI, cCartwall, QStringLiteral("OwnWindow"), false);
    // The stored monitor is shifted by one to make room for the embedded entry: 0 selects entry 1,
    // the window's last position, and 2 selects entry 3, monitor 2. With a single screen the box
    // has 3 entries, so a stored 2 is clamped from 3 to 2 and shows monitor 1. Without an own
    // window the stored monitor is ignored.
    fPosition->setCurrentIndex(ownWindow ? MonitorEntryOf(readInt(cGUI, "Monitor", 0) + 1, fPosition->count()) : 0);
    fIdentify = new QPushButton(PageText("Identify Monitors"), positionGroup);
    connect(fIdentify, &QPushButton::clicked, this, [] { IdentifyMonitors(); });
    positionRow->addWidget(fPosition, 1);
    positionRow->addWidget(fIdentify);
    positionLayout->addLayout(positionRow);
    fWindowOptions = new TOptionCheckList(positionGroup);
    fWindowOptions->SetMembersOf<TCartwallWindowOptions>();
    // The check list gets its members first and the mask afterwards; without a configuration the
    // mask comes from the default set.
    fWindowOptions->SetMask(
        (config ? TEnumSetConfig<TCartwallWindowOptions>::FromConfig(config, cGUI, cCartwall, cWindowDefault, {}, {})
                : cWindowDefault)
            .Mask());
    positionLayout->addWidget(fWindowOptions);
    layout->addWidget(positionGroup, 1);

    // Typing reaches the up-down first (it connected before), the arrows set its text.
    for (TUpDownEdit* edit : {fWidth, fHeight}) {
        connect(edit->Edit(), &QLineEdit::textEdited, this, [this] { GridChanged(); });
        // The arrows set the text by code, which emits textChanged but not textEdited, so this
        // connection is the one that catches them. Typing emits both, so one keystroke runs
        // GridChanged twice.
        connect(edit->Edit(), &QLineEdit::textChanged, this, [this] { GridChanged(); });
    }
    connect(fEnabled, &QCheckBox::toggled, this, [this] { GridChanged(); });
    // Fills the player label for the first time and passes the stored grid's size to the module.
    // It needs both edits and the label, so it cannot move up before they are created.
    GridChanged();
}

void TCartwallGeneralConfigPageForm::GridChanged()
{
    // Computed anew from both fields: 8 wide and 4 high gives 32 players. The number goes to the
    // module as soon as the grid changes, not only when the page is saved.
    const int players = fWidth->Position() * fHeight->Position();
    fPlayers->setText(PageText("= %1 players").arg(players));
    // The playback routing holds a pair of nodes for every cart player there can be.
    if (IModuleList* modules = Instance() ? Instance()->GetModules() : nullptr)
        if (const TRef<ICartwallModule> cartwall = modules->Find<ICartwallModule>(false))
            cartwall->RecreateDeviceConfig(players);
}

void TCartwallGeneralConfigPageForm::SaveConfig()
{
    IConfiguration* config = ConfigOf(Instance());
    if (!config)
        return;
    config->WriteOnOff(cMain, cCartwall, QStringLiteral("Enabled"), fEnabled->isChecked());
    config->WriteInteger(cMain, cCartwall, QStringLiteral("PlayerCountX"), fWidth->Position());
    config->WriteInteger(cMain, cCartwall, QStringLiteral("PlayerCountY"), fHeight->Position());
    // qMax turns the -1 of a box without a selection into the first entry before the cast to the
    // enum.
    config->WriteString(cMain, cCartwall, QStringLiteral("Numbering"),
                        TEnum<TCartwallNumbering>::ToKey(TCartwallNumbering(qMax(0, fNumbering->currentIndex()))));
    config->WriteString(cMain, cCartwall, QStringLiteral("DefaultOnAirMode"),
                        TEnum<TCartwallOnAirMode>::ToKey(TCartwallOnAirMode(qMax(0, fStartMode->currentIndex()))));
    config->WriteInteger(cMain, cCartwall, QStringLiteral("EOFWarning"), fEOFWarning->Position());
    config->WriteInteger(cMain, cCartwall, QStringLiteral("FadeDuration"), fFade->Position());
    config->WriteString(cGUI, cCartwall, QStringLiteral("TimeFormatRemain"), fTimeFormat->currentText());
    config->WriteString(cGUI, cCartwall, QStringLiteral("TimeFormatRamp"), fRampFormat->currentText());
    // Reverses the mapping in the constructor: entry 0 switches the own window off, entry 1 stores
    // monitor 0 and entry 3 stores monitor 2.
    const int entry = qMax(0, fPosition->currentIndex());
    config->WriteOnOff(cGUI, cCartwall, QStringLiteral("OwnWindow"), entry > 0);
    // An embedded cartwall has no monitor, so a number left from an earlier choice is removed. If
    // the own window is switched on again, the missing key reads as 0, the last position.
    if (entry == 0)
        config->DeleteKey(cGUI, cCartwall, QStringLiteral("Monitor"));
    else
        config->WriteInteger(cGUI, cCartwall, QStringLiteral("Monitor"), entry - 1);
    TEnumSetConfig<TCartwallWindowOptions>::ToConfig(
        config, cGUI, cCartwall, TCartwallWindowOptions::FromMask(fWindowOptions->Mask()), {}, {});
}

// ---- options ----

KV_DEFINE_CLASS(TCartwallOptionsConfigPageForm, [](TClassInfoBuilder<TCartwallOptionsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Cartwall\\Options")));
})

TCartwallOptionsConfigPageForm::TCartwallOptionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = ConfigOf(iInstance);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    // Adds a tab holding an empty check list and returns the list, which the caller still has to
    // give its members and mask. Qt's parent chain from tabs down to the list owns the widgets.
    auto addTab = [tabs](const QString& iCaption) {
        auto* tab = new QWidget(tabs);
        auto* tabLayout = new QVBoxLayout(tab);
        auto* list = new TOptionCheckList(tab);
        tabLayout->addWidget(list);
        tabs->addTab(tab, iCaption);
        return list;
    };
    fGeneral = addTab(PageText("General"));
    fGeneral->SetMembersOf<TCartwallOptions>();
    fProgressBar = addTab(PageText("Progress Bar"));
    fProgressBar->SetMembersOf<TProgressBarOptions>(cProgressBarShown);
    fWaveform = addTab(PageText("Waveform"));
    fWaveform->SetMembersOf<TWaveformOptions>(WaveformShown());
    if (config) {
        fGeneral->SetMask(
            TEnumSetConfig<TCartwallOptions>::FromConfig(config, cMain, cCartwall, cCartwallDefault, {}, {}).Mask());
        // Progress bar and waveform options share category "gui" and section "Cartwall" and are
        // read with the names "ProgressBar" and "Waveform". SaveConfig has to pass the same names
        // and shown sets, or the choices would not be found again.
        fProgressBar->SetMask(TEnumSetConfig<TProgressBarOptions>::FromConfigFiltered(
                                  config, cGUI, cCartwall, cProgressBarDefault, QStringLiteral("ProgressBar"), {},
                                  cProgressBarShown)
                                  .Mask());
        fWaveform->SetMask(TEnumSetConfig<TWaveformOptions>::FromConfigFiltered(
                               config, cGUI, cCartwall, cWaveformDefault, QStringLiteral("Waveform"), {}, WaveformShown())
                               .Mask());
    } else {
        fGeneral->SetMask(cCartwallDefault.Mask());
        fProgressBar->SetMask(cProgressBarDefault.Mask());
        // The default set holds none of the hidden options at present, so the mask changes
        // nothing; it keeps a hidden option out of the list should the defaults ever gain one.
        fWaveform->SetMask(cWaveformDefault.Mask() & WaveformShown().Mask());
    }
}

void TCartwallOptionsConfigPageForm::SaveConfig()
{
    IConfiguration* config = ConfigOf(Instance());
    if (!config)
        return;
    // The general options go to category "Kestrova", unlike the two sets below, and are written
    // unfiltered because the page offers the whole set.
    TEnumSetConfig<TCartwallOptions>::ToConfig(config, cMain, cCartwall, TCartwallOptions::FromMask(fGeneral->Mask()),
                                               {}, {});
    TEnumSetConfig<TProgressBarOptions>::ToConfigFiltered(config, cGUI, cCartwall,
                                                          TProgressBarOptions::FromMask(fProgressBar->Mask()),
                                                          QStringLiteral("ProgressBar"), {}, cProgressBarShown);
    TEnumSetConfig<TWaveformOptions>::ToConfigFiltered(config, cGUI, cCartwall,
                                                       TWaveformOptions::FromMask(fWaveform->Mask()),
                                                       QStringLiteral("Waveform"), {}, WaveformShown());
}

// ---- favourites ----

KV_DEFINE_CLASS(TCartwallFavoritesConfigPageForm, [](TClassInfoBuilder<TCartwallFavoritesConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Cartwall\\Favorites")));
})

TCartwallFavoritesConfigPageForm::TCartwallFavoritesConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QHBoxLayout(this);
    // The order of the entries matters because they are saved as numbered items; dragging one onto
    // another swaps their numbers.
    fFavorites = new TSwapListWidget(this);
    if (IConfiguration* config = ConfigOf(iInstance))
        fFavorites->addItems(ReadNumberedItems(config, cGUI, cFavorites));
    layout->addWidget(fFavorites, 1);
    auto* buttons = new QVBoxLayout;
    fAddPage = new QPushButton(PageText("Add Page..."), this);
    fAddFolder = new QPushButton(PageText("Add Folder..."), this);
    fRemove = new QPushButton(PageText("Remove"), this);
    for (QPushButton* button : {fAddPage, fAddFolder, fRemove})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(fAddPage, &QPushButton::clicked, this, [this] {
        // SelectPage, when set, answers in place of the file dialog; left empty, the dialog opens.
        // An empty result means cancelled and adds nothing.
        const QString file =
            SelectPage ? SelectPage()
                       : QFileDialog::getOpenFileName(this, PageText("Load cart set"), QString(),
                                                      PageText("Cartwall Page (*.kcp);;Cart Set (*.kvc);;All Files (*)"));
        if (!file.isEmpty())
            fFavorites->addItem(file);
    });
    connect(fAddFolder, &QPushButton::clicked, this, [this] {
        const QString folder =
            SelectFolder ? SelectFolder() : QFileDialog::getExistingDirectory(this, PageText("Add folder"));
        if (!folder.isEmpty())
            fFavorites->addItem(folder);
    });
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a separate
    // list of pointers, so the removal does not disturb the loop, and without a selection nothing
    // happens.
    connect(fRemove, &QPushButton::clicked, this, [this] { qDeleteAll(fFavorites->selectedItems()); });
}

void TCartwallFavoritesConfigPageForm::SaveConfig()
{
    IConfiguration* config = ConfigOf(Instance());
    if (!config)
        return;
    // Collects the texts from top to bottom, so the order on screen becomes the stored order. An
    // empty list is passed on as well, so removing the last favourite is handed to the
    // configuration too.
    QStringList items;
    for (int i = 0; i < fFavorites->count(); ++i)
        items.append(fFavorites->item(i)->text());
    WriteNumberedItems(config, cGUI, cFavorites, items);
}
