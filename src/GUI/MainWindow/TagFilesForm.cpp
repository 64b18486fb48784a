/*
 * Shows a browser beside a panel in which the properties of one chosen file are edited. Files
 * reach InsertItems by two ways, the browser's insert callback and the drop target on the right
 * panel, and only the first item of a list is used. The editor is made by a service looked up
 * among the instance's modules, and a hint label takes its place while none is open. Window
 * position, browser width and browser panes are restored at the start and written back by the
 * destructor.
 */
#include "GUI/MainWindow/TagFilesForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/NewBrowserHostForm.h"
#include "GUI/Browsers/OldBrowserHostForm.h"
#include "GUI/ItemEditingIntf.h"
#include "GUI/MainWindow/MainForm.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("TTagFilesForm", iText); }

constexpr int cDefaultBrowserWidth = 320;
const QString cBrowserStateFile = QStringLiteral("KestrovaTag.kvb");

} // namespace

TTagFilesForm::TTagFilesForm(IInstanceData* iInstance, QWidget* iParent)
    : QMainWindow(iParent)
    , fInstance(iInstance)
{
    setObjectName(QStringLiteral("TagFilesForm"));
    setWindowTitle(QStringLiteral("Kestrova ") + Tr("File Tagger"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // The splitter lines up its children in the order they are made, so the browser panel must
    // come before the right one to stand on the left.
    fBrowserPanel = new QWidget(splitter);
    fBrowserPanel->setObjectName(QStringLiteral("pnlBrowser"));
    fRightPanel = new QWidget(splitter);
    fRightPanel->setObjectName(QStringLiteral("pnlRight"));
    // An embedded editor fills the panel from its top-left corner.
    auto* rightLayout = new QVBoxLayout(fRightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    fRightLabel = new QLabel(Tr("Double click an audio file to start tagging."), fRightPanel);
    fRightLabel->setAlignment(Qt::AlignCenter);
    // The label also shows item titles, and plain text keeps markup characters in a title from
    // being interpreted.
    fRightLabel->setTextFormat(Qt::PlainText);
    rightLayout->addWidget(fRightLabel);
    setCentralWidget(splitter);
    // Without an instance the left panel stays empty and fBrowserHost stays null.
    if (iInstance)
        CreateBrowserHost();
    // Every drop is taken; its items are edited as if inserted at the top.
    fDropTarget = std::make_unique<TPlaylistDropTarget>(iInstance, fRightPanel);
    fDropTarget->SetOnCanDrop([](QWidget*, const TPlaylistDropInfo&, bool& ioAccept) { ioAccept = true; });
    fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) { InsertItems(iInfo.Items.Get()); });
}

void TTagFilesForm::CreateBrowserHost()
{
    // The style the main window's browser has.
    if (ReadMainFormSettings(fInstance).BrowserOptions.Contains(boOldStyle))
        fBrowserHost = new TOldBrowserHostForm(nullptr, nullptr, fInstance);
    else
        fBrowserHost = new TNewBrowserHostForm(nullptr, nullptr, fInstance);
    // The host is created without an owner and then put into the panel as a plain child widget,
    // not a window. From here the panel owns it.
    fBrowserHost->setParent(fBrowserPanel, Qt::Widget);
    auto* layout = new QVBoxLayout(fBrowserPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fBrowserHost);
    // The wanted insert position is ignored, as there is no playlist here to insert into.
    fBrowserHost->SetOnInsert([this](TBaseBrowserHostForm*, IPlaylist* iItems, TInsertPosition) { InsertItems(iItems); });
    fBrowserHost->show();
    // A missing or damaged file leaves the default pane.
    try {
        fBrowserHost->LoadFromFile(BrowserStateFilename());
    } catch (const Exception&) {
    }
    // This also covers a state file that loads well but holds no panes: the user gets a directory
    // tree of the desktop folder.
    if (fBrowserHost->GetCount() == 0)
        fBrowserHost->AddBrowser(new TDirectoryTreeBrowserForm(
            fBrowserHost, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QString(), nullptr,
            fInstance));
}

QString TTagFilesForm::BrowserStateFilename() const
{
    // Without an instance there is no root folder, and the bare name is relative to the current
    // directory.
    return fInstance ? QDir(fInstance->GetRootFolder()).filePath(cBrowserStateFile) : cBrowserStateFile;
}

TTagFilesForm::~TTagFilesForm()
{
    // Its callback calls InsertItems on this window, so it goes before anything that call needs.
    fDropTarget.reset();
    // Every item editor closes; the embedded ones go at once, while this
    // window's members still exist (their end shows the hint again).
    if (const TRef<IItemEditingService> editing = ItemEditing())
        editing->CloseItemEditors();
    qDeleteAll(fRightPanel->findChildren<QDialog*>(Qt::FindDirectChildrenOnly));
    if (!fInstance)
        return;
    if (fBrowserHost) {
        // The panes are kept for the next start; a failed save loses only them.
        try {
            fBrowserHost->SaveToFile(BrowserStateFilename());
        } catch (const Exception&) {
        }
    }
    // Position and width use the same "TagMain" names that showEvent reads; change them in both
    // places.
    SaveFormPosition(fInstance, QStringLiteral("TagMain"), *this);
    if (IConfiguration* config = fInstance->GetConfig())
        config->WriteInteger(QStringLiteral("preferences"), QStringLiteral("TagMain"), QStringLiteral("BrowserWidth"),
                             fBrowserPanel->width());
}

TRef<IItemEditingService> TTagFilesForm::ItemEditing() const
{
    // Looked up at each use and not kept. The reference is null without an instance, a module list
    // or the service.
    IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
    return modules ? modules->Find<IItemEditingService>(false) : TRef<IItemEditingService>();
}

QString TTagFilesForm::RightPanelText() const { return fRightLabel->text(); }

void TTagFilesForm::InsertItems(IPlaylist* iItems)
{
    if (!iItems || iItems->GetCount() == 0)
        return;
    const TRef<IPlaylistItem> item = iItems->GetItem(0);
    if (!item)
        return;
    const TRef<IItemEditingService> editing = ItemEditing();
    if (!editing) {
        // The title replaces the hint text.
        fRightLabel->setText(item->GetTitle());
        return;
    }
    // The earlier editor is closed before the new one is requested. If none can be made for this
    // item, the method ends with the earlier one already closed.
    editing->CloseItemEditors();
    QWidget* editor = editing->EmbedItemEditor(fRightPanel, item.Get(), nullptr);
    if (!editor)
        return;
    fItemEditor = editor;
    fRightPanel->layout()->addWidget(editor);
    fRightLabel->hide();
    // Once the last editor is gone (OK, Cancel) the hint shows again.
    // (The widget's end tells before the pointer to it is cleared.)
    QObject::connect(editor, &QObject::destroyed, fRightLabel, [this](QObject* iGone) {
        // An earlier editor may be destroyed after its successor was stored. With A closed and B
        // open, the pointer is B and iGone is A, so the hint stays hidden; when B goes, the
        // pointer is B or already null and the hint returns.
        if (!fItemEditor || static_cast<QObject*>(fItemEditor.data()) == iGone)
            fRightLabel->show();
    });
    editor->show();
}

void TTagFilesForm::showEvent(QShowEvent* iEvent)
{
    QMainWindow::showEvent(iEvent);
    // Later shows must not undo what the user has moved or resized since.
    if (!fFirstShow)
        return;
    fFirstShow = false;
    if (!fInstance)
        return;
    // Comes before the splitter sizes, which are worked out from the restored window width.
    RestoreFormPosition(fInstance, QStringLiteral("TagMain"), *this, false);
    IConfiguration* config = fInstance->GetConfig();
    const int width = config ? config->ReadInteger(QStringLiteral("preferences"), QStringLiteral("TagMain"),
                                                   QStringLiteral("BrowserWidth"), cDefaultBrowserWidth)
                             : cDefaultBrowserWidth;
    // In a window 1000 wide, a stored 320 gives 320 and 680. A stored 10 is raised to 50, and a
    // stored 950 still asks for 200 on the right; the splitter then scales the two to the space it
    // has.
    if (auto* splitter = qobject_cast<QSplitter*>(centralWidget()))
        splitter->setSizes({std::clamp(width, 50, 4000), std::max(200, this->width() - width)});
}
