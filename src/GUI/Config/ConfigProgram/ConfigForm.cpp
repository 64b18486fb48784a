/*
 * Shows the program's configuration window: a menu tree on the left and a stack of pages on the
 * right, where a tree node carries the stack index of its page. The settings of playlists and
 * players are read into memory when the window is built, and one playlist page and one player page
 * are shared by all of them, refilled whenever another node is selected. Edits go to the settings
 * in memory through the current-config pointers, while fFilling keeps the refilling itself from
 * counting as an edit. Registered page classes add further pages. Nothing is written to the
 * configuration by these controls until Save, which also has the added pages apply and save
 * theirs.
 */
#include "GUI/Config/ConfigProgram/ConfigForm.h"

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/ColorTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/Vocabularies.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Skins/EditColorConfigForm.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/ControlPanelForm.h"
#include "GUI/Windows/SystemLogViewerForm.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Routing/PlayerRoutingNodes.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QStringList& StandardTimeFormats()
{
    static const QStringList formats = {QStringLiteral("hh:n!n:ss"), QStringLiteral("hh:nn:s!s"),
                                        QStringLiteral("hh:nn:ss"),  QStringLiteral("n!n:ss"),
                                        QStringLiteral("nn:ss"),     QStringLiteral("hh:n!n:ss.z"),
                                        QStringLiteral("n!n:ss.z"),  QStringLiteral("s!s.z")};
    return formats;
}

// The standard formats are suggestions: the box is editable, so a stored format outside the list
// can be shown and a new one typed.
QComboBox* NewTimeFormatBox(QWidget* iParent)
{
    auto* box = new QComboBox(iParent);
    box->setEditable(true);
    box->addItems(StandardTimeFormats());
    return box;
}

// The number kept in a node is the stack index of its page. A negative one, also returned for no
// node at all, means there is no page to show.
int StateIndexOf(const QTreeWidgetItem* iNode) { return iNode ? iNode->data(0, Qt::UserRole).toInt() : -1; }

// Without iParent the node becomes a top-level item of iTree. With one, iTree is not used, as the
// item joins the tree of its parent.
QTreeWidgetItem* NewNode(QTreeWidget* iTree, QTreeWidgetItem* iParent, const QString& iText, int iState)
{
    auto* node = iParent ? new QTreeWidgetItem(iParent) : new QTreeWidgetItem(iTree);
    node->setText(0, iText);
    node->setData(0, Qt::UserRole, iState);
    return node;
}

QWidget* AddSubTab(QTabWidget* iTabs, const char* iCaption, QWidget* iContent)
{
    iTabs->addTab(iContent, Translated(iCaption));
    return iContent;
}

// Hands the new list back through oList, so the caller can give it members and a handler. The tab
// is the list's parent and deletes it. An empty iText leaves out the label.
QWidget* ListTab(QWidget* iParent, const QString& iText, TOptionCheckList*& oList)
{
    auto* tab = new QWidget(iParent);
    auto* layout = new QVBoxLayout(tab);
    if (!iText.isEmpty())
        layout->addWidget(new QLabel(iText, tab));
    oList = new TOptionCheckList(tab);
    layout->addWidget(oList, 1);
    return tab;
}

} // namespace

// Reads a number typed by the user. With the range 0 to 1000 and a previous value of 5, "abc" and
// an empty text give 5, "-3" gives 0 and "1500" gives 1000. Parsing as 64 bits lets a number too
// large for int, such as 3000000000, be clamped like the others instead of being refused.
int ParseBoundedInteger(const QString& iText, int iPrevious, int iMin, int iMax)
{
    bool ok = false;
    const qlonglong value = iText.trimmed().toLongLong(&ok);
    if (!ok)
        return iPrevious;
    return int(std::clamp<qlonglong>(value, iMin, iMax));
}

TConfigForm::TConfigForm(IInstanceData* iInstance, QWidget* iParent) : QWidget(iParent), fInstance(iInstance)
{
    // The form's questions, error messages and colour choice go through these three function
    // members, which start out with real dialogs.
    ConfirmDiscard = [](const QString& iText) { return ConfirmYesNo(iText, false); };
    ShowError = [this](const QString& iText) { QMessageBox::critical(this, QStringLiteral("Kestrova"), iText); };
    SelectColor = [this](QString& ioColor) {
        TEditColorConfigForm dialog(this, TColorConfig(ioColor), fSkinManager);
        // A cancelled dialog leaves ioColor untouched, and the false result tells
        // SelectColorClicked to keep the text as it is.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        ioColor = dialog.Config().ToString();
        return true;
    };
    // The local reference ends with the constructor. fSkinManager is a plain pointer that lives as
    // long as the form, so it takes a reference of its own, which the destructor releases.
    const TRef<ISkinManager> skins = GetInstanceSkinManager(iInstance);
    fSkinManager = skins.Get();
    if (fSkinManager)
        fSkinManager->AddRef();

    qint32 major = 0, minor = 0, release = 0, build = 0;
    QString beta;
    if (iInstance)
        iInstance->GetProductVersion(major, minor, release, build, beta);
    // For version 5.1 of an instance named "Studio" the title reads "Studio - Kestrova 5.1
    // Configuration". Without an instance the numbers stay 0 and the name is left out.
    QString caption = QStringLiteral("Kestrova %1.%2 ").arg(major).arg(minor) + Translated("Configuration");
    if (iInstance && !iInstance->GetInstanceName().isEmpty())
        caption = iInstance->GetInstanceName() + QStringLiteral(" - ") + caption;
    setWindowTitle(caption);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    fMenu = new QTreeWidget(this);
    fMenu->setHeaderHidden(true);
    fMenu->setColumnCount(1);
    fMenu->setMaximumWidth(260);
    body->addWidget(fMenu);
    fPageControl = new QStackedWidget(this);
    body->addWidget(fPageControl, 1);
    layout->addLayout(body, 1);

    // MenuNodeSelected uses the cft constants directly as stack indexes, so these four pages must
    // be added first and in the order of the constants.
    fPageControl->addWidget(BuildWelcomeTab());
    fPageControl->addWidget(BuildPlaylistsTab());
    fPageControl->addWidget(BuildPlaylistTab());
    fPageControl->addWidget(BuildPlayerTab());
    NewNode(fMenu, nullptr, Translated("Welcome"), cftWelcome);
    fPlaylistRootNode = NewNode(fMenu, nullptr, Translated("Playlists"), cftPlaylists);

    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // Keeps setValue from acting as a change by the user while the settings are still being read.
    fFilling = true;
    fPlaylistCount->setValue(config ? ReadPlaylistCount(config) : 1);
    // Reads the settings of all possible playlists and players, not just those in use. When a
    // count is raised later, the new nodes show what was stored for them. Without a configuration
    // the entries keep their initial values.
    for (int i = 0; i < cConfigMaxPlaylists; ++i) {
        if (config)
            fPlaylistConfig.at(size_t(i)) = ReadPlaylistConfig(config, i);
        for (int j = 0; j < cConfigMaxPlayers; ++j)
            if (config)
                fPlayerConfig.at(size_t(i)).at(size_t(j)) = ReadPlayerConfig(config, i, j);
    }
    fFilling = false;

    // The nodes need the player counts read above. The routing nodes are declared before the pages
    // are made, so a page can find them in its constructor, and empty folders can be recognised
    // only when every page has its place in the tree.
    BuildPlaylistNodes();
    UpdateRoutingNodes();
    CreatePages();
    RemoveEmptyFolders();

    // Made after the pages, so the keyboard goes from the tree through the
    // page shown to the buttons.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    fSaveButton = new QPushButton(Translated("&Save"), this);
    fCancelButton = new QPushButton(Translated("&Cancel"), this);
    buttons->addWidget(fSaveButton);
    buttons->addWidget(fCancelButton);
    layout->addLayout(buttons);
    connect(fSaveButton, &QPushButton::clicked, this, [this] { SaveClicked(); });
    connect(fCancelButton, &QPushButton::clicked, this, &TConfigForm::CancelClicked);

    // Connected only now, so that building the tree does not switch pages or fill controls on the
    // way.
    connect(fMenu, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* iNode) { MenuNodeSelected(iNode); });
    // Building the nodes expanded the whole tree. It starts folded, with its first entry opened
    // and selected.
    fMenu->collapseAll();
    if (fMenu->topLevelItemCount() > 0) {
        fMenu->topLevelItem(0)->setExpanded(true);
        fMenu->setCurrentItem(fMenu->topLevelItem(0));
    }
    // Selecting the first entry normally shows this page already. Setting it directly also covers
    // the case that the entry was current before and no signal came.
    fPageControl->setCurrentIndex(cftWelcome);
    fMenu->setFocus();
    resize(900, 620);
}

TConfigForm::~TConfigForm()
{
    // The pages go before the settings they may still look at.
    qDeleteAll(fPages);
    fPages.clear();
    if (fSkinManager)
        fSkinManager->Release();
}

QWidget* TConfigForm::BuildWelcomeTab()
{
    auto* tab = new QWidget(fPageControl);
    auto* layout = new QVBoxLayout(tab);
    auto* welcome = new QLabel(Translated("Welcome to the %1 configuration utility!").arg(QStringLiteral("Kestrova")), tab);
    QFont font = welcome->font();
    font.setPointSize(font.pointSize() + 4);
    welcome->setFont(font);
    layout->addWidget(welcome);
    layout->addStretch(1);
    return tab;
}

// Builds the page with the playlist count. Zero is a valid count and leaves the "Playlists" node
// without children, whereas a playlist has at least one player.
QWidget* TConfigForm::BuildPlaylistsTab()
{
    auto* tab = new QWidget(fPageControl);
    auto* layout = new QFormLayout(tab);
    fPlaylistCount = new QSpinBox(tab);
    fPlaylistCount->setRange(0, cConfigMaxPlaylists);
    layout->addRow(Translated("Number of playlists:"), fPlaylistCount);
    layout->addRow(new QLabel(Translated("Choose a playlist from the menu tree to configure it."), tab));
    connect(fPlaylistCount, &QSpinBox::valueChanged, this, [this] { PlaylistCountChanged(); });
    return tab;
}

// Builds the one page that serves all playlists. Its controls belong to no particular playlist:
// ShowPlaylist points them at one, and the handlers connected below write to whichever is current.
QWidget* TConfigForm::BuildPlaylistTab()
{
    auto* tabs = new QTabWidget(fPageControl);
    auto* general = new QWidget(tabs);
    auto* form = new QFormLayout(general);
    fPlayerCount = new QSpinBox(general);
    fPlayerCount->setRange(1, cConfigMaxPlayers);
    fMaxHistory = new QSpinBox(general);
    fMaxHistory->setRange(0, 10000);
    fPrebuffer = new QSpinBox(general);
    fPrebuffer->setRange(0, 10000);
    form->addRow(Translated("Player count:"), fPlayerCount);
    form->addRow(Translated("Number of items to keep in the playlist history:"), fMaxHistory);
    form->addRow(Translated("Number of prebuffered items:"), fPrebuffer);
    AddSubTab(tabs, "General", general);
    AddSubTab(tabs, "Options", ListTab(tabs, {}, fPlaylistOptions));
    AddSubTab(tabs, "GUI Options", ListTab(tabs, {}, fPlaylistGUIOptions));
    AddSubTab(tabs, "Control Bar", ListTab(tabs, {}, fControlBarOptions));
    AddSubTab(tabs, "Progress Bar", ListTab(tabs, {}, fPlaylistProgressBar));
    auto* display = new QWidget(tabs);
    auto* displayForm = new QFormLayout(display);
    // The order of these labels is shared with the formats array below and with the indexes 0 to 3
    // in ShowPlaylist. A change to one must be made in all three.
    const char* labels[] = {"Duration:", "Ramp:", "Ramp Overlay:", "EOF Warning Overlay:"};
    for (size_t i = 0; i < fPlaylistTimeFormats.size(); ++i) {
        fPlaylistTimeFormats.at(i) = NewTimeFormatBox(display);
        displayForm->addRow(Translated(labels[i]), fPlaylistTimeFormats.at(i));
    }
    fAutoComment = new QPlainTextEdit(display);
    displayForm->addRow(Translated("Auto Comment"), fAutoComment);
    AddSubTab(tabs, "Display", display);

    fPlaylistOptions->SetMembersOf<TPlaybackControlOptions>();
    fPlaylistGUIOptions->SetMembersOf<TPlaylistGUIOptions>();
    fControlBarOptions->SetMembersOf<TControlBarOptions>();
    fPlaylistProgressBar->SetMembersOf<TProgressBarOptions>(ShownProgressBarOptions());

    // Wraps an update of the current playlist's settings into a handler that does nothing while
    // the controls are being filled or before a playlist has been shown. The update is captured by
    // value because the handler outlives this method.
    const auto store = [this](auto iUpdate) {
        return [this, iUpdate] {
            if (!fFilling && fCurrentPlaylistConfig)
                iUpdate(*fCurrentPlaylistConfig);
        };
    };
    // Does not use the wrapper, because a new player count also changes the tree and the routing
    // nodes.
    connect(fPlayerCount, &QSpinBox::valueChanged, this, [this] { PlayerCountChanged(); });
    connect(fMaxHistory, &QSpinBox::valueChanged, this,
            store([this](TPlaylistConfig& c) { c.MaxHistoryCount = fMaxHistory->value(); }));
    connect(fPrebuffer, &QSpinBox::valueChanged, this,
            store([this](TPlaylistConfig& c) { c.PrebufferCount = fPrebuffer->value(); }));
    fPlaylistOptions->SetOnChange(store([this](TPlaylistConfig& c) {
        c.ControlOptions = TPlaybackControlOptions::FromMask(fPlaylistOptions->Mask());
    }));
    fPlaylistGUIOptions->SetOnChange(store([this](TPlaylistConfig& c) {
        c.GUIOptions = TPlaylistGUIOptions::FromMask(fPlaylistGUIOptions->Mask());
    }));
    fControlBarOptions->SetOnChange(store([this](TPlaylistConfig& c) {
        c.ControlBarOptions = TControlBarOptions::FromMask(fControlBarOptions->Mask());
    }));
    fPlaylistProgressBar->SetOnChange(store([this](TPlaylistConfig& c) {
        c.ProgressBarOptions = TProgressBarOptions::FromMask(fPlaylistProgressBar->Mask());
    }));
    // Pointers to members let one loop connect the four boxes, each to its own field.
    QString TPlaylistConfig::*formats[] = {&TPlaylistConfig::TimeFormatDuration, &TPlaylistConfig::TimeFormatRamp,
                                           &TPlaylistConfig::TimeFormatRampOverlay,
                                           &TPlaylistConfig::TimeFormatEOFWarningOverlay};
    for (size_t i = 0; i < fPlaylistTimeFormats.size(); ++i) {
        QComboBox* box = fPlaylistTimeFormats.at(i);
        auto field = formats[i];
        // Follows typed text as well as a chosen entry. Box and field are captured by value, since
        // the loop's variables are gone when the signal comes.
        connect(box, &QComboBox::currentTextChanged, this,
                store([box, field](TPlaylistConfig& c) { c.*field = box->currentText(); }));
    }
    connect(fAutoComment, &QPlainTextEdit::textChanged, this,
            store([this](TPlaylistConfig& c) { c.AutoCommentFormat = fAutoComment->toPlainText(); }));
    return tabs;
}

// Builds the one page that serves the players of all playlists, in the same way as the playlist
// page. ShowPlayer fills it and sets the player that the handlers write to.
QWidget* TConfigForm::BuildPlayerTab()
{
    auto* tabs = new QTabWidget(fPageControl);
    auto* general = new QWidget(tabs);
    auto* form = new QFormLayout(general);
    fPlayerName = new QLineEdit(general);
    form->addRow(Translated("Caption:"), fPlayerName);
    auto* colorRow = new QHBoxLayout;
    fPlayerColor = new QLineEdit(general);
    fPlayerColorSample = new QLabel(general);
    fPlayerColorSample->setFixedSize(40, 20);
    fPlayerColorSample->setAutoFillBackground(true);
    fSelectColor = new QPushButton(Translated("Select..."), general);
    colorRow->addWidget(fPlayerColor, 1);
    colorRow->addWidget(fPlayerColorSample);
    colorRow->addWidget(fSelectColor);
    form->addRow(Translated("Color:"), colorRow);
    auto* eofRow = new QHBoxLayout;
    fEOFWarning = new QLineEdit(general);
    eofRow->addWidget(fEOFWarning);
    eofRow->addWidget(new QLabel(Translated("seconds before reaching EOF"), general));
    form->addRow(Translated("EOF warning:"), eofRow);
    auto* fadeRow = new QHBoxLayout;
    fFadeDuration = new QLineEdit(general);
    fadeRow->addWidget(fFadeDuration);
    fadeRow->addWidget(new QLabel(Translated("(0 = default)"), general));
    form->addRow(Translated("Fade duration (ms):"), fadeRow);
    fDisplayMode = new QComboBox(general);
    fDisplayMode->addItems(TEnum<TPlayerDisplayMode>::GetCaptions());
    form->addRow(Translated("Default time display mode:"), fDisplayMode);
    fClickCommand = new QComboBox(general);
    // One command is left out, so the row of a later command is one less than its value. The value
    // is therefore stored as item data, and reading and selecting go through the data, never
    // through the row.
    for (int c = 0; c < TEnum<TPlayerCommand>::Table().Count(); ++c) {
        const auto command = static_cast<TPlayerCommand>(c);
        if (command == pcPausePauseStop)
            continue;
        fClickCommand->addItem(command == pcNone ? Translated("(none)") : PlayerCommandToStr(command), c);
    }
    form->addRow(Translated("Command when clicked:"), fClickCommand);
    // The same order is used by the formats array further down and by the indexes 0 to 2 in
    // ShowPlayer.
    const char* labels[] = {"Remaining time:", "Elapsed time:", "Ramp:"};
    for (size_t i = 0; i < fPlayerTimeFormats.size(); ++i) {
        fPlayerTimeFormats.at(i) = NewTimeFormatBox(general);
        form->addRow(Translated(labels[i]), fPlayerTimeFormats.at(i));
    }
    AddSubTab(tabs, "General", general);
    AddSubTab(tabs, "Options", ListTab(tabs, {}, fPlayerControlOptions));
    AddSubTab(tabs, "GUI Options", ListTab(tabs, {}, fPlayerGUIOptions));
    AddSubTab(tabs, "Buttons", ListTab(tabs, {}, fPlayerButtons));
    AddSubTab(tabs, "Progress Bar", ListTab(tabs, {}, fPlayerProgressBar));
    AddSubTab(tabs, "Waveform", ListTab(tabs, {}, fWaveformOptions));
    AddSubTab(tabs, "Item Types",
              ListTab(tabs, Translated("Only auto-load items of the following types:"), fItemTypes));

    fPlayerControlOptions->SetMembersOf<TPlayerControlOptions>();
    fPlayerGUIOptions->SetMembersOf<TPlayerOptions>(ShownPlayerOptions());
    fPlayerButtons->SetMembersOf<TPlayerButtons>();
    fPlayerProgressBar->SetMembersOf<TProgressBarOptions>(ShownProgressBarOptions());
    fWaveformOptions->SetMembersOf<TWaveformOptions>(ShownWaveformOptions());
    // Captions for the item types can be set in the configuration. Without a configuration an
    // empty list is passed in their place.
    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    fItemTypes->SetMembersOf<TPlaylistItemTypes>(
        TEnumSet<TPlaylistItemTypes>::AllValues(),
        config ? TEnumSetConfig<TPlaylistItemTypes>::ReadCustomCaptions(config, QStringLiteral("gui"),
                                                                        QStringLiteral("PlaylistItemTypeCaptions"))
               : QStringList());

    // The counterpart of the wrapper in BuildPlaylistTab, for the current player.
    const auto store = [this](auto iUpdate) {
        return [this, iUpdate] {
            if (!fFilling && fCurrentPlayerConfig)
                iUpdate(*fCurrentPlayerConfig);
        };
    };
    connect(fPlayerName, &QLineEdit::textChanged, this,
            store([this](TPlayerConfig& c) { c.Name = fPlayerName->text(); }));
    // The sample follows the text while the user types. During filling this handler is silent, so
    // ShowPlayer updates the sample itself.
    connect(fPlayerColor, &QLineEdit::textChanged, this, store([this](TPlayerConfig& c) {
                c.Color = fPlayerColor->text();
                UpdateColorSample();
            }));
    connect(fSelectColor, &QPushButton::clicked, this, &TConfigForm::SelectColorClicked);
    // Runs at every keystroke, with the stored number as the fallback. Clearing the field
    // therefore keeps the last number, and typing 1500 stores 1 and 15, then 150, then 1000, while
    // the text stays as typed.
    connect(fEOFWarning, &QLineEdit::textChanged, this, store([this](TPlayerConfig& c) {
                c.EOFWarning = ParseBoundedInteger(fEOFWarning->text(), c.EOFWarning, 0, 1000);
            }));
    connect(fFadeDuration, &QLineEdit::textChanged, this, store([this](TPlayerConfig& c) {
                c.FadeDuration = ParseBoundedInteger(fFadeDuration->text(), c.FadeDuration, 0, 20000);
            }));
    // The row is taken as the enum value, which relies on the captions being added in enum order
    // with none left out. An empty selection has the index -1 and is not stored.
    connect(fDisplayMode, &QComboBox::currentIndexChanged, this, store([this](TPlayerConfig& c) {
                if (fDisplayMode->currentIndex() >= 0)
                    c.DisplayMode = static_cast<TPlayerDisplayMode>(fDisplayMode->currentIndex());
            }));
    connect(fClickCommand, &QComboBox::currentIndexChanged, this, store([this](TPlayerConfig& c) {
                if (fClickCommand->currentIndex() >= 0)
                    c.ClickCommand = static_cast<TPlayerCommand>(fClickCommand->currentData().toInt());
            }));
    QString TPlayerConfig::*formats[] = {&TPlayerConfig::TimeFormatRemain, &TPlayerConfig::TimeFormatElapsed,
                                         &TPlayerConfig::TimeFormatRamp};
    for (size_t i = 0; i < fPlayerTimeFormats.size(); ++i) {
        QComboBox* box = fPlayerTimeFormats.at(i);
        auto field = formats[i];
        connect(box, &QComboBox::currentTextChanged, this,
                store([box, field](TPlayerConfig& c) { c.*field = box->currentText(); }));
    }
    fPlayerControlOptions->SetOnChange(store([this](TPlayerConfig& c) {
        c.ControlOptions = TPlayerControlOptions::FromMask(fPlayerControlOptions->Mask());
    }));
    fPlayerGUIOptions->SetOnChange(store([this](TPlayerConfig& c) {
        // Members not shown keep their bit: they are never written.
        const quint32 hidden = c.GUIOptions.Mask() & ~ShownPlayerOptions().Mask();
        // With shown members 0111, a stored mask of 1010 and 0101 ticked in the list, the hidden
        // part is 1000 and the result 1101.
        c.GUIOptions = TPlayerOptions::FromMask(fPlayerGUIOptions->Mask() | hidden);
    }));
    fPlayerButtons->SetOnChange(
        store([this](TPlayerConfig& c) { c.Buttons = TPlayerButtons::FromMask(fPlayerButtons->Mask()); }));
    fPlayerProgressBar->SetOnChange(store([this](TPlayerConfig& c) {
        c.ProgressBarOptions = TProgressBarOptions::FromMask(fPlayerProgressBar->Mask());
    }));
    fWaveformOptions->SetOnChange(store([this](TPlayerConfig& c) {
        c.WaveformOptions = TWaveformOptions::FromMask(fWaveformOptions->Mask());
    }));
    fItemTypes->SetOnChange(
        store([this](TPlayerConfig& c) { c.AutoLoadItemTypes = TPlaylistItemTypes::FromMask(fItemTypes->Mask()); }));
    return tabs;
}

// Makes one page for each registered page class, puts it on the stack and enters it in the menu
// tree under the path its class gives.
void TConfigForm::CreatePages()
{
    const TClass base = ClassOf<TBaseConfigPageForm>();
    QList<TClass> classes;
    // The base class and the placeholder for unavailable pages are not pages to offer, and a class
    // registered twice gets one page.
    for (const TClass cls : TBaseInstanceForm::GetRegisteredClasses(base))
        if (cls != base && cls != ClassOf<TNotAvailableConfigPageForm>() && !classes.contains(cls))
            classes.append(cls);
    for (const TClass cls : classes) {
        // The page is created as a child of its own sheet, which joins the stack only once the
        // page exists.
        auto* sheet = new QWidget(fPageControl);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        TBaseConfigPageForm* page = nullptr;
        try {
            page = cls->NewInstance<TBaseConfigPageForm>(static_cast<QWidget*>(sheet), fInstance);
        } catch (const Exception& e) {
            // One page that cannot be made leaves the others usable.
            if (ISystemLog* log = fInstance ? fInstance->GetSystemLog() : nullptr)
                log->Log(lcError, QStringLiteral("%1: %2").arg(cls->ClassName(), e.Message()));
            // Also deletes anything that the failed page left behind as a child of the sheet.
            // Since the sheet was never added to the stack, the indexes of the other pages are not
            // affected.
            delete sheet;
            continue;
        }
        sheetLayout->addWidget(page);
        page->SetOnRequestClose([this](TBaseConfigPageForm*) { close(); });
        page->show();
        // This index becomes the number in the page's tree node. It follows those of the four
        // built-in pages, so it cannot be mistaken for one of the cft constants.
        const int index = fPageControl->addWidget(sheet);
        fPages.append(page);
        QStringList parts;
        // A path such as "Modules\Audio" gives the parts "Modules" and "Audio", each translated on
        // its own, and doubled or trailing backslashes add no empty parts. A page without a path
        // is entered under its class name.
        for (const QString& part : TBaseConfigPageForm::GetClassConfig(cls).ConfigPath().split(u'\\', Qt::SkipEmptyParts))
            parts.append(QCoreApplication::translate("Kestrova", part.toUtf8().constData()));
        if (parts.isEmpty())
            parts.append(cls->ClassName());
        InsertConfigPagePath(*fMenu, parts, index);
    }
}

// Removes nodes that have neither a page nor children. Removing one can leave its parent empty, so
// the passes repeat until one removes nothing: for a folder A holding just an empty folder B, the
// first pass removes B, the second A, and the third ends the loop.
void TConfigForm::RemoveEmptyFolders()
{
    bool removed = true;
    while (removed) {
        removed = false;
        QList<QTreeWidgetItem*> pending;
        for (int i = 0; i < fMenu->topLevelItemCount(); ++i)
            pending.append(fMenu->topLevelItem(i));
        while (!pending.isEmpty()) {
            QTreeWidgetItem* node = pending.takeFirst();
            if (StateIndexOf(node) < 0 && node->childCount() == 0) {
                // Deleting an item also takes it out of the tree. It has no children, so no entry
                // in pending is left pointing to a deleted item.
                delete node;
                removed = true;
                continue;
            }
            for (int c = 0; c < node->childCount(); ++c)
                pending.append(node->child(c));
        }
    }
}

void TConfigForm::showEvent(QShowEvent* iEvent)
{
    QWidget::showEvent(iEvent);
    // Only the first show counts. Clearing the flag also lets PlaylistCountChanged begin to react.
    if (fFirstShow) {
        fFirstShow = false;
        if (fInstance && fInstance->GetSystemLog() && qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMetaObject::invokeMethod(
                this, [this] { TLiveSystemLogViewerForm::CheckStartupErrors(fInstance, true); }, Qt::QueuedConnection);
    }
}

// Gives null for a number without a node, as QTreeWidgetItem::child does for an index out of
// range.
QTreeWidgetItem* TConfigForm::PlaylistNode(int iPlaylist) const
{
    return fPlaylistRootNode ? fPlaylistRootNode->child(iPlaylist) : nullptr;
}

QTreeWidgetItem* TConfigForm::PlayerNode(int iPlaylist, int iPlayer) const
{
    QTreeWidgetItem* playlist = PlaylistNode(iPlaylist);
    return playlist ? playlist->child(iPlayer) : nullptr;
}

// Shows the page of a node and, for a playlist or player, fills the shared page first. Nodes
// without a page are ignored, so the page shown before stays.
void TConfigForm::MenuNodeSelected(QTreeWidgetItem* iNode)
{
    const int state = StateIndexOf(iNode);
    if (state < 0)
        return;
    // ShowPlayer works from the tree's current item, so the node must be current. Setting it sends
    // the signal that calls this method again for the same node. That inner call finds the node
    // current and goes no deeper.
    if (fMenu->currentItem() != iNode)
        fMenu->setCurrentItem(iNode);
    if (state == cftPlaylist) {
        // The position below the "Playlists" node is the index of the playlist's settings. A node
        // without a parent gives -1, which ShowPlaylist refuses.
        fCurrentPlaylist = iNode->parent() ? iNode->parent()->indexOfChild(iNode) : -1;
        ShowPlaylist();
    } else if (state == cftPlayer) {
        ShowPlayer();
    }
    fPageControl->setCurrentIndex(state);
    iNode->setExpanded(true);
}

void TConfigForm::ShowPlaylist()
{
    if (fCurrentPlaylist < 0 || fCurrentPlaylist >= cConfigMaxPlaylists)
        return;
    fCurrentPlaylistConfig = &fPlaylistConfig.at(size_t(fCurrentPlaylist));
    const TPlaylistConfig& c = *fCurrentPlaylistConfig;
    // Without this flag, setting the player count would rebuild the player nodes, and a number
    // outside a box's range would be stored clipped. So a history count of 20000 is shown as 10000
    // but kept as 20000 until the user changes it.
    fFilling = true;
    fPlayerCount->setValue(c.PlayerCount);
    fMaxHistory->setValue(c.MaxHistoryCount);
    fPrebuffer->setValue(c.PrebufferCount);
    fPlaylistOptions->SetMask(c.ControlOptions.Mask());
    fPlaylistGUIOptions->SetMask(c.GUIOptions.Mask());
    fControlBarOptions->SetMask(c.ControlBarOptions.Mask());
    fPlaylistProgressBar->SetMask(c.ProgressBarOptions.Mask());
    fPlaylistTimeFormats.at(0)->setCurrentText(c.TimeFormatDuration);
    fPlaylistTimeFormats.at(1)->setCurrentText(c.TimeFormatRamp);
    fPlaylistTimeFormats.at(2)->setCurrentText(c.TimeFormatRampOverlay);
    fPlaylistTimeFormats.at(3)->setCurrentText(c.TimeFormatEOFWarningOverlay);
    fAutoComment->setPlainText(c.AutoCommentFormat);
    fFilling = false;
}

void TConfigForm::ShowPlayer()
{
    // Playlist and player are both found from the position in the tree. For the first player below
    // the second playlist this gives playlist 1 and player 0. An item less than two levels deep
    // cannot be a player.
    QTreeWidgetItem* node = fMenu->currentItem();
    if (!node || !node->parent() || !node->parent()->parent())
        return;
    const int playlist = node->parent()->parent()->indexOfChild(node->parent());
    const int player = node->parent()->indexOfChild(node);
    if (playlist < 0 || playlist >= cConfigMaxPlaylists || player < 0 || player >= cConfigMaxPlayers)
        return;
    fCurrentPlayerConfig = &fPlayerConfig.at(size_t(playlist)).at(size_t(player));
    const TPlayerConfig& c = *fCurrentPlayerConfig;
    fFilling = true;
    fPlayerName->setText(c.Name);
    fPlayerColor->setText(c.Color);
    fEOFWarning->setText(QString::number(c.EOFWarning));
    fFadeDuration->setText(QString::number(c.FadeDuration));
    fDisplayMode->setCurrentIndex(int(c.DisplayMode));
    // A stored command that is not offered gives the index -1 and an empty box. It stays stored
    // unless the user picks another.
    fClickCommand->setCurrentIndex(fClickCommand->findData(int(c.ClickCommand)));
    fPlayerTimeFormats.at(0)->setCurrentText(c.TimeFormatRemain);
    fPlayerTimeFormats.at(1)->setCurrentText(c.TimeFormatElapsed);
    fPlayerTimeFormats.at(2)->setCurrentText(c.TimeFormatRamp);
    fPlayerControlOptions->SetMask(c.ControlOptions.Mask());
    fPlayerGUIOptions->SetMask(c.GUIOptions.Mask());
    fPlayerButtons->SetMask(c.Buttons.Mask());
    fPlayerProgressBar->SetMask(c.ProgressBarOptions.Mask());
    fWaveformOptions->SetMask(c.WaveformOptions.Mask());
    fItemTypes->SetMask(c.AutoLoadItemTypes.Mask());
    fFilling = false;
    // Must come after the texts are set, since it reads the colour from the edit field and not
    // from the settings.
    UpdateColorSample();
}

void TConfigForm::UpdateColorSample()
{
    const TColorConfig color(fPlayerColor->text());
    // The skin manager resolves the colour when there is one. Otherwise the fixed colour is taken
    // as it is.
    const TColor effective = fSkinManager ? fSkinManager->GetEffectiveColor(color) : color.FixedColor;
    QPalette palette = fPlayerColorSample->palette();
    // When no colour is set, the sample takes the background colour of an input field.
    palette.setColor(QPalette::Window, effective == clNone ? palette.color(QPalette::Base)
                                                           : QColor(ColorToHTML(ColorToRGB(effective))));
    fPlayerColorSample->setPalette(palette);
}

void TConfigForm::SelectColorClicked()
{
    QString color = fPlayerColor->text();
    // Setting the text is enough: its change signal stores the colour and updates the sample.
    if (SelectColor && SelectColor(color))
        fPlayerColor->setText(color);
}

// Replaces all playlist nodes and their player nodes to match the count in the spin box, which may
// not have been saved yet. Captions count from 1, the settings from 0.
void TConfigForm::BuildPlaylistNodes()
{
    fMenu->setUpdatesEnabled(false);
    // takeChildren detaches the nodes first, so the list being deleted does not change underneath.
    qDeleteAll(fPlaylistRootNode->takeChildren());
    for (int i = 0; i < fPlaylistCount->value(); ++i) {
        NewNode(fMenu, fPlaylistRootNode, Translated("Playlist %1").arg(i + 1), cftPlaylist);
        BuildPlayerNodes(i);
    }
    fMenu->setUpdatesEnabled(true);
    fMenu->expandAll();
}

// Replaces the player nodes of one playlist, whose own node must exist already. The count is
// clamped to at least 1, so a stored 0 still gives one player to configure.
void TConfigForm::BuildPlayerNodes(int iPlaylist)
{
    QTreeWidgetItem* playlist = PlaylistNode(iPlaylist);
    if (!playlist)
        return;
    qDeleteAll(playlist->takeChildren());
    const int players = std::clamp(fPlaylistConfig.at(size_t(iPlaylist)).PlayerCount, 1, cConfigMaxPlayers);
    for (int j = 0; j < players; ++j)
        NewNode(fMenu, playlist, Translated("Player %1").arg(j + 1), cftPlayer);
    fMenu->expandAll();
}

// Declares the routing nodes for the counts as they stand in the form, before they are saved, and
// then tells the pages. That order lets a page find the new nodes when it reacts. Without an audio
// module or its routing the pages are told all the same.
void TConfigForm::UpdateRoutingNodes()
{
    IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
    const TRef<IBassAudioModule> audio = modules ? modules->Find<IBassAudioModule>(false) : TRef<IBassAudioModule>();
    if (const TRef<IPlaybackAudioRouting> routing = audio ? audio->GetPlaybackRouting() : TRef<IPlaybackAudioRouting>()) {
        TPlayoutConfig config;
        config.PlaybackControlCount = fPlaylistCount->value();
        // Bounded by both limits, because one array is sized for this form and the other for the
        // routing configuration.
        for (int i = 0; i < cConfigMaxPlaylists && i < cMaxPlaylistCount; ++i)
            config.PlayerCount.at(size_t(i)) = fPlaylistConfig.at(size_t(i)).PlayerCount;
        DeclarePlayerRoutingNodes(*routing, config);
    }
    for (TBaseConfigPageForm* page : fPages)
        page->ConfigChanged();
}

void TConfigForm::PlaylistCountChanged()
{
    // Before the first show the constructor builds the nodes itself. Afterwards, lowering the
    // count removes nodes but not their settings in memory, so going from 3 to 2 and back to 3
    // brings the third playlist back with its edits.
    if (fFilling || fFirstShow)
        return;
    BuildPlaylistNodes();
    UpdateRoutingNodes();
}

void TConfigForm::PlayerCountChanged()
{
    if (fFilling || !fCurrentPlaylistConfig)
        return;
    // Stored first, because both calls below read the count from the settings and not from the
    // spin box.
    fCurrentPlaylistConfig->PlayerCount = fPlayerCount->value();
    BuildPlayerNodes(fCurrentPlaylist);
    UpdateRoutingNodes();
}

// Closes the form only after a complete save. On an error the form stays open with its settings,
// and the result is false.
bool TConfigForm::SaveClicked()
{
    try {
        Save();
    } catch (const Exception& e) {
        ShowError(e.Message());
        return false;
    }
    close();
    return true;
}

void TConfigForm::Save()
{
    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    if (config) {
        // Playlists beyond the count are not written, nor are players beyond a playlist's own
        // count. With two playlists of 3 and 1 players, players 0 to 2 of the first and player 0
        // of the second are written. The clamp matches BuildPlayerNodes, so the players written
        // are those that have a node.
        const int playlists = fPlaylistCount->value();
        WritePlaylistCount(config, playlists);
        for (int i = 0; i < playlists; ++i) {
            const TPlaylistConfig& playlist = fPlaylistConfig.at(size_t(i));
            WritePlaylistConfig(config, i, playlist);
            for (int j = 0; j < std::clamp(playlist.PlayerCount, 1, cConfigMaxPlayers); ++j)
                WritePlayerConfig(config, i, j, fPlayerConfig.at(size_t(i)).at(size_t(j)));
        }
    }
    // The pages save even without a configuration. An error raised by one of them ends the method,
    // so later pages are not saved and Flush is not reached.
    for (TBaseConfigPageForm* page : fPages) {
        page->ApplyConfig();
        page->SaveConfig();
    }
    // Comes last, so that it covers what the pages have written to the configuration as well.
    if (config)
        config->Flush();
}

// Asks whether or not anything was changed, as the form does not keep track of changes.
void TConfigForm::CancelClicked()
{
    if (ConfirmDiscard(Translated("Discard all changes and close?")))
        close();
}

// Needs an existing QApplication. By Qt's default the event loop ends when the last window is
// closed, and the form is destroyed only after that.
void RunConfigForm(IInstanceData* iInstance)
{
    TConfigForm form(iInstance);
    form.show();
    QApplication::exec();
}
