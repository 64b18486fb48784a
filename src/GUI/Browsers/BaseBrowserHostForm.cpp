/*
 * Keeps an ordered stack of browser panes and carries out what the user, the message queue or a
 * preset asks of it. The Add menu's entries run their work through Guarded; text commands enter at
 * DoProcessMessage and pass through ExecuteCommand to HandleBrowserCommand, then to the active
 * pane. Insert requests, raised by a pane or by a command, meet in HandleInsert and leave through
 * fOnInsert. A pane's position in fBrowsers is the index that GetIndex, SetIndex, DeleteBrowser
 * and the preset's active page share, so a descendant has to present the panes in that same order.
 */
#include "GUI/Browsers/BaseBrowserHostForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/MessageDialogEx.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/BrowserOptions.h"
#include "GUI/Browsers/RecycleBinBrowserForm.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cBrowsers = QStringLiteral("Browsers");
const QString cActivePage = QStringLiteral("ActivePage");
const QString cDefaultPreset = QStringLiteral("default.kvb");
const QString cPresetFilter = QStringLiteral("Browser Preset (*.kvb);;All Files (*)");

// Looks texts up under the host's class name, so the free functions and the lambdas here share one
// translation context.
QString Tr(const char* iText) { return QCoreApplication::translate("TBaseBrowserHostForm", iText); }

// The pane classes after whose entries the Add menu draws a line.
bool SeparatorFollows(const QString& iClassID)
{
    return iClassID == QLatin1String("PlaylistFileBrowser") || iClassID == QLatin1String("DatabasePlaylistBrowser") ||
           iClassID == QLatin1String("CommentViewerBrowser");
}

// LoadPreset compares element names with this ID, so it is what ties a saved pane to its class.
QString ClassIDOf(TClass iClass) { return TBaseInstanceForm::GetClassConfig(iClass).ID(); }

} // namespace

QString HotDirCaption(const QString& iValue)
{
    // "+D:\R&B" becomes "D:\R&&B", which a menu shows as "D:\R&B"; a single "&" would be taken as
    // the mnemonic mark and disappear from the text.
    QString caption = iValue.startsWith(u'+') ? iValue.mid(1) : iValue;
    return caption.replace(QStringLiteral("&"), QStringLiteral("&&"));
}

KV_DEFINE_CLASS(TBaseBrowserHostForm, [](TClassInfoBuilder<TBaseBrowserHostForm>&) {})

TBaseBrowserHostForm::TBaseBrowserHostForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    // ok tells a cancelled box from a blank answer: blank is a valid name that brings the default
    // caption back, so the text alone could not show a cancel.
    AskRename = [this](const QString& iCurrent, QString& oValue) {
        bool ok = false;
        oValue = QInputDialog::getText(this, Tr("Rename browser"), Tr("Enter new name (blank=default):"),
                                       QLineEdit::Normal, iCurrent, &ok);
        return ok;
    };
    ConfirmSaveDefault = [] { return ConfirmYesNo(Tr("Save current browsers as default preset?"), true); };
    AskLoadPresetFile = [this] {
        QFileDialog dialog(this, Tr("Load Preset..."), QString(), cPresetFilter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("kvb"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    AskSavePresetFile = [this] {
        QFileDialog dialog(this, Tr("Save Preset..."), QString(), cPresetFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets this one: "jazz" is saved as "jazz.kvb".
        dialog.setDefaultSuffix(QStringLiteral("kvb"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    ShowError = [this](const QString& iMessage) { QMessageBox::warning(this, QStringLiteral("Kestrova"), iMessage); };
    FormCreate();
}

TBaseBrowserHostForm::~TBaseBrowserHostForm()
{
    if (TMessageQueue* queue = MessageQueue())
        if (Instance() && Instance()->GetRemoteController())
            if (const TRef<IObservable> remotes = Query<IObservable>(Instance()->GetRemoteController()))
                queue->EndObserve(remotes.Get());
    // Destroys the panes while the host's members still exist. Panes made with the host as owner
    // are its Qt children too; a child deleted first leaves its parent's list, so it is not
    // deleted twice. The list is cleared directly, since virtual calls made from a destructor no
    // longer reach a descendant's Clear or DeleteBrowser.
    fBrowsers.clear();
}

void TBaseBrowserHostForm::FormCreate()
{
    setWindowTitle(Tr("Browser"));
    fOptions = ReadBrowserOptions(Instance() ? Instance()->GetConfig() : nullptr);
    if (fOptions.Contains(boSeparateWindow)) {
        // A window of its own with a task-bar entry and a sizeable border.
        setWindowFlags(Qt::Window);
        // setWindowFlags replaces the whole set while setWindowFlag changes one bit. The on-top
        // bit therefore has to be added after the call above, and is masked back in when the set
        // is replaced once more below.
        if (fOptions.Contains(boAlwaysOnTop))
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Nothing could bring it back: the window manager offers no close.
        if (!fOptions.Contains(boToolbarButton))
            setWindowFlags((windowFlags() & Qt::WindowStaysOnTopHint) | Qt::Window | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    } else {
        setWindowFlags(Qt::Widget);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fToolbar = new QToolBar(this);
    fToolbar->setObjectName(QStringLiteral("tbMain"));
    layout->addWidget(fToolbar);
    const auto button = [this](const QString& iName, const QString& iCaption) {
        auto* toolButton = new QToolButton(fToolbar);
        toolButton->setObjectName(iName);
        toolButton->setText(iCaption);
        fToolbar->addWidget(toolButton);
        return toolButton;
    };
    fRefreshButton = button(QStringLiteral("tbRefresh"), Tr("Refresh"));
    fAddButton = button(QStringLiteral("tbAdd"), Tr("Add"));
    fCloseButton = button(QStringLiteral("tbClose"), Tr("Close"));
    // A pane's reload may raise, so it runs guarded; CloseActive checks its index before it
    // deletes.
    connect(fRefreshButton, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshActive(); }); });
    connect(fCloseButton, &QToolButton::clicked, this, [this] { CloseActive(); });
    fAddMenu = new QMenu(this);
    fAddMenu->setObjectName(QStringLiteral("mnuAdd"));
    fAddButton->setMenu(fAddMenu);
    // A click opens the menu at once, which is why the Add button needs no clicked handler.
    fAddButton->setPopupMode(QToolButton::InstantPopup);
    auto* mainPanel = new QWidget(this);
    mainPanel->setObjectName(QStringLiteral("pnlMain"));
    fMainPanel = new QVBoxLayout(mainPanel);
    fMainPanel->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mainPanel, 1);
    fHeaderMenu = new QMenu(this);
    fHeaderMenu->setObjectName(QStringLiteral("mnuHeader"));
    fRenameAction = fHeaderMenu->addAction(Tr("Rename"));
    fRenameAction->setObjectName(QStringLiteral("miRename"));
    connect(fRenameAction, &QAction::triggered, this, [this] { RenameActive(); });

    // Both lists have to be filled before BuildAddMenu, which makes an entry for each of their
    // elements. LoadPreset searches fBrowserClasses too, so a class missing from it is neither
    // offered in the menu nor restored from a preset.
    fBrowserClasses = RegisteredBrowserPaneClasses();
    ReadHotDirs();
    BuildAddMenu();
    // Skipped without a queue, an instance, a remote controller or its IObservable; the destructor
    // repeats these tests so that BeginObserve and EndObserve stay paired.
    if (TMessageQueue* queue = MessageQueue())
        if (Instance() && Instance()->GetRemoteController())
            if (const TRef<IObservable> remotes = Query<IObservable>(Instance()->GetRemoteController()))
                queue->BeginObserve(remotes.Get());
}

void TBaseBrowserHostForm::ReadHotDirs()
{
    fHotDirs.clear();
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // The entries are numbered from Item0 without gaps, and the first empty or absent value ends
    // the list: with Item0, Item1 and Item3 set, only the first two are read.
    for (int index = 0;; ++index) {
        const QString value = config->ReadString(QStringLiteral("gui"), QStringLiteral("HotDirs"),
                                                 QStringLiteral("Item%1").arg(index), QString());
        if (value.isEmpty())
            break;
        fHotDirs.append(value);
    }
}

// Starts from an empty menu, so another call does not double the entries. The handlers capture the
// class or the hot-dir text by value and so do not depend on the lists staying as they were.
void TBaseBrowserHostForm::BuildAddMenu()
{
    fAddMenu->clear();
    for (int index = 0; index < fBrowserClasses.size(); ++index) {
        const TClass cls = fBrowserClasses[index];
        QAction* action = fAddMenu->addAction(GetClassConfig(cls).Description());
        action->setData(index);
        connect(action, &QAction::triggered, this, [this, cls] { Guarded([this, cls] { AddBrowserOfClass(cls); }); });
        if (SeparatorFollows(ClassIDOf(cls)))
            fAddMenu->addSeparator();
    }
    // Without hot dirs this separator and the next one stand side by side; QMenu collapses
    // neighbouring separators by default, so one line shows.
    fAddMenu->addSeparator();
    for (const QString& value : fHotDirs) {
        QAction* action = fAddMenu->addAction(HotDirCaption(value));
        connect(action, &QAction::triggered, this, [this, value] { Guarded([this, value] { AddHotDir(value); }); });
    }
    fAddMenu->addSeparator();
    connect(fAddMenu->addAction(Tr("Load Preset...")), &QAction::triggered, this, [this] {
        Guarded([this] {
            const QString file = AskLoadPresetFile();
            if (!file.isEmpty())
                LoadFromFile(file);
        });
    });
    connect(fAddMenu->addAction(Tr("Save Preset...")), &QAction::triggered, this, [this] {
        Guarded([this] {
            const QString file = AskSavePresetFile();
            if (!file.isEmpty())
                SaveToFile(file);
        });
    });
    fAddMenu->addSeparator();
    connect(fAddMenu->addAction(Tr("Load Default Preset")), &QAction::triggered, this,
            [this] { Guarded([this] { LoadDefaultPreset(); }); });
    connect(fAddMenu->addAction(Tr("Save Default Preset")), &QAction::triggered, this,
            [this] { Guarded([this] { SaveDefaultPreset(); }); });
}

// Handlers run from Qt's event loop, which an exception must not cross. EAbort stands for a silent
// cancel and is caught ahead of the handler that shows a message.
void TBaseBrowserHostForm::Guarded(const std::function<void()>& iWork)
{
    try {
        iWork();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

// Turns the flags that LoadSkin stored into a toolbar style, so the skin's choice takes effect
// here only if LoadSkin ran earlier. Captions switched off win over List and give icons only;
// captions with List put the text beside the icon, captions alone show text only.
void TBaseBrowserHostForm::RestorePosition()
{
    TBaseInstanceForm::RestorePosition();
    const Qt::ToolButtonStyle style = !fToolbarCaptions ? Qt::ToolButtonIconOnly
                                      : fToolbarList     ? Qt::ToolButtonTextBesideIcon
                                                         : Qt::ToolButtonTextOnly;
    fToolbar->setToolButtonStyle(style);
    if (!fToolbarCaptions)
        for (QToolButton* toolButton : {fRefreshButton, fCloseButton})
            toolButton->setFixedHeight(fAddButton->sizeHint().height());
}

// Each section is optional. Where the skin manager returns none, the palette, the visibility and
// the toolbar flags keep the values they had.
void TBaseBrowserHostForm::LoadSkin()
{
    ISkinManager* skin = SkinManager();
    if (!skin)
        return;
    if (const TRef<IConfigValues> browser = skin->GetSectionValues(QStringLiteral("Browser"))) {
        QPalette palette = this->palette();
        const QColor background = TColorToQColor(skin->GetEffectiveColorFromString(
            browser->ReadString(QStringLiteral("WindowBackgroundColor"), QString()),
            QColorToTColor(palette.color(QPalette::Window))));
        palette.setColor(QPalette::Window, background);
        setPalette(palette);
    }
    if (const TRef<IConfigValues> toolbar = skin->GetSectionValues(QStringLiteral("BrowserToolbar")))
        fToolbar->setVisible(toolbar->ReadOnOff(QStringLiteral("Visible"), true));
    if (const TRef<IConfigValues> both =
            skin->GetSectionValuesEx({QStringLiteral("BrowserToolbar"), QStringLiteral("Browser")})) {
        fToolbarList = both->ReadOnOff(QStringLiteral("List"), false);
        fToolbarCaptions = both->ReadOnOff(QStringLiteral("Captions"), true);
        fToolbarAutoSize = both->ReadOnOff(QStringLiteral("AutoSize"), false);
        fAddButton->setVisible(both->ReadOnOff(QStringLiteral("ShowAdd"), true));
        fRefreshButton->setVisible(both->ReadOnOff(QStringLiteral("ShowRefresh"), true));
        fCloseButton->setVisible(both->ReadOnOff(QStringLiteral("ShowClose"), true));
    }
}

void TBaseBrowserHostForm::closeEvent(QCloseEvent* iEvent)
{
    // Closing only hides, and only when the toolbar button can bring it back.
    if (!fOptions.Contains(boToolbarButton)) {
        iEvent->ignore();
        return;
    }
    // Ignored on this path too, so Qt does not go on to close the form; the panes keep their state
    // while it is hidden.
    iEvent->ignore();
    hide();
}

void TBaseBrowserHostForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseInstanceForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_EXECUTE)
        return;
    try {
        // Empty message data gives an empty text, which matches no command. The result is dropped,
        // so a text that is not a browser command passes without an error.
        ExecuteCommand(iMessage.Data.value(0).toString());
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

bool TBaseBrowserHostForm::ExecuteCommand(const QString& iCommand)
{
    // Builds the text of each command in turn and compares it exactly, case included, so a new
    // TBrowserCommand value is recognised here without a further change.
    for (int value = 0; value < EnumTypeInfo<TBrowserCommand>().Count(); ++value) {
        const auto command = static_cast<TBrowserCommand>(value);
        if (iCommand != QStringLiteral("BROWSER ") + ListCommandToString(command))
            continue;
        HandleBrowserCommand(command);
        // Looked up after the host's part, because bcNext and bcPrevious may have changed the
        // active pane; the command then goes to the newly active one. A pane that also acted on
        // bcReload or on an insert command would repeat what the host has just done.
        if (TBaseBrowserForm* active = ActiveBrowser())
            active->ExecuteBrowserCommand(command);
        return true;
    }
    return false;
}

void TBaseBrowserHostForm::HandleBrowserCommand(TBrowserCommand iCommand)
{
    // Takes the selection from the pane and goes straight to HandleInsert, bypassing the pane's
    // own InsertSelection. Nothing is sent for an empty selection, and items holds its reference
    // only until the call returns.
    const auto insert = [this](TInsertPosition iPosition) {
        TBaseBrowserForm* active = ActiveBrowser();
        if (!active)
            return;
        const TRef<IPlaylist> items = active->GetSelection();
        if (items && items->GetCount() > 0)
            HandleInsert(active, items.Get(), iPosition);
    };
    switch (iCommand) {
    case bcReload: RefreshActive(); break;
    case bcInsert: insert(ipAuto); break;
    case bcInsertCursor: insert(ipCursor); break;
    case bcInsertNext: insert(ipNext); break;
    case bcInsertTop: insert(ipTop); break;
    case bcInsertBottom: insert(ipBottom); break;
    case bcPrevious: StepIndex(-1); break;
    case bcNext: StepIndex(1); break;
    // Other commands have no host part but still reach the active pane through ExecuteCommand.
    default: break;
    }
}

void TBaseBrowserHostForm::StepIndex(int iStep)
{
    const int count = GetCount();
    if (count == 0)
        return;
    const int current = GetIndex();
    // The inner % can give a negative result in C++, hence the added count: with 3 panes, stepping
    // -1 from index 0 gives -1, then 2, the last pane. Stepping 1 from index 2 gives 0. When no
    // pane is active, either direction starts at the first.
    SetIndex(current < 0 ? 0 : ((current + iStep) % count + count) % count);
}

// The pane is not passed on: the owner sees the host as the sender. Without a handler the request
// is dropped.
void TBaseBrowserHostForm::HandleInsert(TBaseBrowserForm* /*iSender*/, IPlaylist* iItems, TInsertPosition iPosition)
{
    if (fOnInsert)
        fOnInsert(this, iItems, iPosition);
}

void TBaseBrowserHostForm::Clear()
{
    // Deletes through the virtual DeleteBrowser so that a descendant can take down what it shows
    // for each pane. Index 0 serves throughout because the rest move down; an override must
    // shorten the list, or this loop would not end.
    while (GetCount() > 0)
        DeleteBrowser(0);
}

void TBaseBrowserHostForm::AddBrowser(TBaseBrowserForm* iForm)
{
    // Replaces any handler the pane had. Capturing the bare host pointer fits the ownership: the
    // pane lives in the host's list and goes with it.
    iForm->SetOnInsert([this](TBaseBrowserForm* iSender, IPlaylist* iItems, TInsertPosition iPosition) {
        HandleInsert(iSender, iItems, iPosition);
    });
    fBrowsers.emplace_back(iForm);
}

void TBaseBrowserHostForm::DeleteBrowser(int iIndex)
{
    if (iIndex < 0 || iIndex >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
    // The pane is destroyed here, so pointers to it from GetBrowser or ActiveBrowser become
    // invalid, and the panes behind it move down by one index.
    fBrowsers.erase(fBrowsers.begin() + iIndex);
}

TBaseBrowserForm* TBaseBrowserHostForm::GetBrowser(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
    return fBrowsers[iIndex].get();
}

// Gives null where GetBrowser would raise, both for a negative index and for one that a descendant
// reports beyond the list, so callers need just one test.
TBaseBrowserForm* TBaseBrowserHostForm::ActiveBrowser() const
{
    const int index = GetIndex();
    return index >= 0 && index < GetCount() ? fBrowsers[index].get() : nullptr;
}

TRef<ISXMLNode> TBaseBrowserHostForm::SaveAsXML(ISXMLDocument* iDocument)
{
    const TRef<ISXMLNode> root = iDocument->CreateElement(cBrowsers);
    // Written in list order and added back in the same order by LoadPreset, so an active page of 2
    // means the third pane on both sides.
    for (const auto& browser : fBrowsers)
        root->AppendChild(browser->SaveAsXML(iDocument).Get());
    const int active = GetIndex();
    if (active >= 0 && active < GetCount())
        root->SetAttribute(cActivePage, QString::number(active));
    return root;
}

void TBaseBrowserHostForm::SaveToFile(const QString& iFilename)
{
    const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
    document->SetDocumentElement(SaveAsXML(document.Get()).Get());
    document->SaveToFile(iFilename, true);
}

void TBaseBrowserHostForm::LoadFromFile(const QString& iFilename)
{
    // Parsed whole before anything changes: a broken file keeps the panes.
    LoadPreset(ParseBrowserPreset(ReadFileBytes(iFilename, cMaxPresetFileSize)));
}

// Goes by way of text, so an element of any document passes through the same ParseBrowserPreset as
// a file does. As in LoadFromFile, parsing is finished before LoadPreset removes the old panes.
void TBaseBrowserHostForm::LoadFromXML(ISXMLNode* iXML)
{
    const TRef<TSXMLDocument> document = MakeRef<TSXMLDocument>();
    document->SetXML(iXML->GetXML(false));
    LoadPreset(ParseBrowserPreset(document->GetXMLUTF8(false)));
}

void TBaseBrowserHostForm::LoadPreset(const TBrowserPreset& iPreset)
{
    // The old panes are gone from here on, which is why callers parse first.
    Clear();
    for (const TRef<ISXMLNode>& element : iPreset.Panes) {
        const QString name = element->GetNodeName();
        // An element whose name matches no registered class ID is passed over and makes no pane.
        for (const TClass cls : fBrowserClasses) {
            if (ClassIDOf(cls) != name)
                continue;
            if (TBaseBrowserForm* form =
                    BrowserPaneConstructors(cls).CreateFromXML(this, element.Get(), Context(), Instance()))
                AddBrowser(form);
            break;
        }
    }
    // Tested against the panes really made, since elements passed over can leave fewer than the
    // preset lists. With an index out of range, SetIndex is not called.
    if (iPreset.ActivePage >= 0 && iPreset.ActivePage < GetCount())
        SetIndex(iPreset.ActivePage);
}

QString TBaseBrowserHostForm::DefaultPresetFilename() const
{
    // Without an instance there is no configuration folder, and the bare name is resolved against
    // the working directory.
    return Instance() ? QDir(Instance()->GetConfigFolder()).filePath(cDefaultPreset) : cDefaultPreset;
}

void TBaseBrowserHostForm::LoadDefaultPreset()
{
    const QString file = DefaultPresetFilename();
    // An existing file replaces whatever panes are open; without one, open panes are left alone.
    if (QFileInfo::exists(file)) {
        LoadFromFile(file);
        return;
    }
    if (GetCount() == 0)
        AddRecycleBinBrowser();
}

void TBaseBrowserHostForm::SaveDefaultPreset()
{
    if (ConfirmSaveDefault())
        SaveToFile(DefaultPresetFilename());
}

void TBaseBrowserHostForm::AddRecycleBinBrowser()
{
    // The cast also matches descendants of the recycle-bin pane.
    for (const auto& browser : fBrowsers)
        if (dynamic_cast<TRecycleBinBrowserForm*>(browser.get()))
            return;
    AddBrowser(new TRecycleBinBrowserForm(this, QString(), Context(), Instance()));
}

void TBaseBrowserHostForm::AddBrowserOfClass(TClass iClass)
{
    // Null means the user cancelled, and the stack stays as it is. The two interactive and default
    // makers take the instance before the context, while CreateFromXML takes the context first.
    if (TBaseBrowserForm* form = BrowserPaneConstructors(iClass).CreateInteractive(this, Instance(), Context()))
        AddBrowser(form);
}

void TBaseBrowserHostForm::AddHotDir(const QString& iValue)
{
    // "+D:\Music" opens a folder tree on D:\Music, "D:\Music" a flat list. The empty caption lets
    // the pane show its path.
    if (iValue.startsWith(u'+'))
        AddBrowser(new TDirectoryTreeBrowserForm(this, iValue.mid(1), QString(), Context(), Instance()));
    else
        AddBrowser(new TDirectoryBrowserForm(this, iValue, QString(), Context(), Instance()));
}

void TBaseBrowserHostForm::RenameActive()
{
    const int index = GetIndex();
    TBaseBrowserForm* active = ActiveBrowser();
    if (!active)
        return;
    QString value;
    if (!AskRename(active->GetCustomCaption(), value))
        return;
    // Trimmed, so a name of blanks alone counts as empty and restores the default caption.
    // UpdateCaption is what makes a descendant show the change; the base version does nothing.
    active->SetCustomCaption(value.trimmed());
    UpdateCaption(index);
}

void TBaseBrowserHostForm::CloseActive()
{
    const int index = GetIndex();
    // The range test keeps DeleteBrowser from raising when no pane is active.
    if (index >= 0 && index < GetCount())
        DeleteBrowser(index);
}

void TBaseBrowserHostForm::RefreshActive()
{
    if (TBaseBrowserForm* active = ActiveBrowser())
        active->Reload();
}
