/*
 * Shows the audio and playlist files of a folder, either as a flat list with an optional duration
 * column or as a tree, and turns the selected paths into a playlist. Each concrete constructor
 * calls CreateTree, which builds the view, lets the virtual DoConfigureTree set it up and then
 * gives it the folder. In the flat list, painting a cell asks for a duration; a miss queues a job
 * on a single worker thread, and the result returns to the GUI thread, is cached and causes a
 * repaint. A generation counter, raised by Reload, marks results that come too late.
 */
#include "GUI/Browsers/BaseDirectoryBrowserForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/Browsers/FileSystemTreeView.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString cDirectory = QStringLiteral("Directory");

QString Tr(const char* iText) { return QCoreApplication::translate("TBaseDirectoryBrowserForm", iText); }

TFolderPicker DefaultFolderPicker()
{
    return [](QWidget* iOwner, const QString& iTitle, const QString& iFolder) {
        return QFileDialog::getExistingDirectory(iOwner, iTitle, iFolder);
    };
}

TFolderPicker& FolderPicker()
{
    // One picker for the whole process, made on first use; SetFolderPicker replaces it for every
    // pane.
    static TFolderPicker picker = DefaultFolderPicker();
    return picker;
}

} // namespace

KV_DEFINE_CLASS(TBaseDirectoryBrowserForm, [](TClassInfoBuilder<TBaseDirectoryBrowserForm>&) {})

KV_DEFINE_CLASS(TDirectoryBrowserForm, [](TClassInfoBuilder<TDirectoryBrowserForm>& b) {
    // Serves as the element name in saved presets, so changing it would keep existing presets from
    // finding this class.
    b.Attribute(ClassIDAttribute(QStringLiteral("DirectoryBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Folder")));
    b.Attribute(BrowserPaneAttribute(
        PathPaneConstructors<TDirectoryBrowserForm>(&TBaseDirectoryBrowserForm::PickFolder)));
})

KV_DEFINE_CLASS(TDirectoryTreeBrowserForm, [](TClassInfoBuilder<TDirectoryTreeBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DirectoryTreeBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Folder Tree")));
    b.Attribute(BrowserPaneAttribute(
        PathPaneConstructors<TDirectoryTreeBrowserForm>(&TBaseDirectoryBrowserForm::PickFolder)));
})

// ---- TBaseDirectoryBrowserForm ----

TBaseDirectoryBrowserForm::TBaseDirectoryBrowserForm(QWidget* iOwner, const QString& iDirectory,
                                                     const QString& iCustomCaption, IInterface* iContext,
                                                     IInstanceData* iInstance)
    : TBaseVTBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
    , fDirectory(iDirectory)
{
}

// A null element is accepted and gives an empty folder.
TBaseDirectoryBrowserForm::TBaseDirectoryBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                                     IInstanceData* iInstance)
    : TBaseVTBrowserForm(iOwner, iXML, iContext, iInstance)
    , fDirectory(iXML ? iXML->GetAttribute(cDirectory) : QString())
{
}

TBaseDirectoryBrowserForm::~TBaseDirectoryBrowserForm() = default;

void TBaseDirectoryBrowserForm::SetFolderPicker(TFolderPicker iPicker)
{
    // An empty function restores the system dialog, so FolderPicker can be called without a test.
    FolderPicker() = iPicker ? std::move(iPicker) : DefaultFolderPicker();
}

QString TBaseDirectoryBrowserForm::PickFolder(QWidget* iOwner, IInstanceData* iInstance)
{
    const QString start =
        GetDefaultDirectory(iInstance ? iInstance->GetConfig() : nullptr, ddAddDirectoryBrowser, QString());
    // The dialog returns an empty string when cancelled, which PathPaneConstructors takes as "make
    // no pane".
    return FolderPicker()(iOwner, Tr("Add Folder"), start);
}

// Has to run from the constructor of the concrete class: called from this base's constructor, the
// virtual DoConfigureTree would not reach the override. The filter and the other handlers are
// installed before the view gets its folder.
void TBaseDirectoryBrowserForm::CreateTree()
{
    fTree = new TFileSystemTreeView(this);
    TreePanel()->addWidget(fTree);
    SetVirtualTree(fTree);
    DoConfigureTree();
    fTree->SetAutoUpdate(Options().Contains(boDirectoryAutoUpdate));
    fTree->SetRootPath(fDirectory);
    LoadSkin();
}

void TBaseDirectoryBrowserForm::DoConfigureTree()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    fTree->SetOnFilterItem([factory](const QString& iPath, bool& oAccept, bool iIsFolder) {
        // Folders pass whatever the pane shows; files need the factory to know them as audio or
        // playlist, so without a factory no file is accepted.
        oAccept = iIsFolder || (factory && (factory->IsAudioFile(iPath) || factory->IsPlaylistFile(iPath)));
    });
    fTree->SetOnNodeDblClick([this] {
        const QStringList paths = fTree->SelectedPaths();
        // Judged by the first selected path: a double click on a folder inserts nothing.
        if (!paths.isEmpty() && !fTree->GetNodeIsFolder(fTree->IndexOfPath(paths.first())))
            InsertSelection(ipAuto);
    });
}

QString TBaseDirectoryBrowserForm::GetCaption() const
{
    return GetCustomCaption().isEmpty() ? fDirectory : GetCustomCaption();
}

TRef<IPlaylist> TBaseDirectoryBrowserForm::GetSelection()
{
    const TRef<IPlaylist> selection = NewPlaylist();
    const QStringList paths = fTree ? fTree->SelectedPaths() : QStringList();
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    // No selected path or no factory gives the playlist back empty, which InsertSelection does not
    // send on.
    if (!selection || paths.isEmpty() || !factory)
        return selection;
    const TRef<TProgressFormIndicator> progress = MakeRef<TProgressFormIndicator>(
        this, false, acAlways, Tr("Insert Files"), Context(), Instance());
    selection->InsertFilesEx(0, paths, factory->GetDefaultImportTasks(), progress.Get());
    return selection;
}

void TBaseDirectoryBrowserForm::Reload()
{
    if (fTree)
        fTree->SetRootPath(fDirectory);
}

TRef<ISXMLNode> TBaseDirectoryBrowserForm::SaveAsXML(ISXMLDocument* iDocument)
{
    const TRef<ISXMLNode> node = TBaseVTBrowserForm::SaveAsXML(iDocument);
    // Saves the folder the view is on now, which may differ from fDirectory; the latter is the
    // fallback while there is no view.
    node->SetAttribute(cDirectory, fTree ? fTree->RootPath() : fDirectory);
    return node;
}

// ---- TDirectoryBrowserForm ----

TDirectoryBrowserForm::TDirectoryBrowserForm(QWidget* iOwner, const QString& iDirectory,
                                             const QString& iCustomCaption, IInterface* iContext,
                                             IInstanceData* iInstance)
    : TBaseDirectoryBrowserForm(iOwner, iDirectory, iCustomCaption, iContext, iInstance)
{
    CreateTree();
}

TDirectoryBrowserForm::TDirectoryBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                             IInstanceData* iInstance)
    : TBaseDirectoryBrowserForm(iOwner, iXML, iContext, iInstance)
{
    CreateTree();
}

TDirectoryBrowserForm::~TDirectoryBrowserForm()
{
    // Jobs hold a bare pointer to this form, so it must outlive them: clear drops those not yet
    // started, and waitForDone blocks until the running one ends. Results already posted to the
    // form are discarded by Qt when it is destroyed.
    if (fWorker) {
        fWorker->clear();
        fWorker->waitForDone();
    }
}

void TDirectoryBrowserForm::DoConfigureTree()
{
    TBaseDirectoryBrowserForm::DoConfigureTree();
    TFileSystemTreeView* tree = Tree();
    tree->SetShowFolders(false);
    tree->SetFoldersExpandable(false);
    tree->setIndentation(0);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->SetColumns({Tr("Name"), Tr("Duration")});
    tree->SetColumnRightAligned(cDurationColumn);
    QHeaderView* header = tree->header();
    header->setVisible(true);
    header->setFixedHeight(17);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(cDurationColumn, 54);
    header->setSectionHidden(cDurationColumn, !Options().Contains(boFileDuration));
    tree->setSortingEnabled(true);
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->SetOnGetText([this](const TFileSystemNodeData& iNode, int iColumn) {
        // Returns before GetFileDuration when the option is off, so no file is opened for a hidden
        // column.
        if (iColumn != cDurationColumn || !Options().Contains(boFileDuration))
            return QString();
        const double seconds = GetFileDuration(iNode.Path, iNode.IsFolder);
        // Both 0 (folder or unreadable) and -1 (still pending) leave the cell blank.
        return seconds > 0 ? FormatDuration(QStringLiteral("hh:n!n:ss"), true, seconds) : QString();
    });
    tree->SetOnCompareNodes([this](const TFileSystemNodeData& iA, const TFileSystemNodeData& iB, int iColumn) {
        if (iColumn != cDurationColumn)
            return 0;
        // Reads the cache without requesting anything, so sorting starts no jobs; a file whose
        // duration has not arrived counts as 0.
        const double a = fDurationCache.value(iA.Path, 0);
        const double b = fDurationCache.value(iB.Path, 0);
        return a < b ? -1 : (a > b ? 1 : 0);
    });
    // Comes last, so the default columns and widths set above cannot overwrite what it applies.
    ApplyXMLColumnSettings();
}

// The reset precedes the base reload, so requests made by the refreshed view carry the new
// generation. fPending must be emptied as well: a stale result is dropped without removing its
// path, and that path would not be requested again.
void TDirectoryBrowserForm::Reload()
{
    fDurationCache.clear();
    fPending.clear();
    ++*fGeneration;
    TBaseDirectoryBrowserForm::Reload();
}

double TDirectoryBrowserForm::GetFileDuration(const QString& iPath, bool iIsFolder)
{
    if (iIsFolder)
        return 0;
    const auto found = fDurationCache.constFind(iPath);
    if (found != fDurationCache.constEnd())
        return *found;
    // The answer comes later through DurationArrived, whose repaint asks again and then finds the
    // cached value.
    RequestDuration(iPath);
    return -1;
}

void TDirectoryBrowserForm::RequestDuration(const QString& iPath)
{
    // Repaints ask for the same cell many times; one job per path is enough.
    if (fPending.contains(iPath))
        return;
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory) {
        // Caching 0 stops further requests that could not be answered.
        fDurationCache.insert(iPath, 0);
        return;
    }
    fPending.insert(iPath);
    if (!fWorker) {
        fWorker = std::make_unique<QThreadPool>();
        // One thread reads the files one after another, in the background.
        fWorker->setMaxThreadCount(1);
    }
    TFileImportTasks tasks = factory->GetDefaultImportTasks();
    tasks.Exclude(fitAutoCue);
    tasks.Exclude(fitNormalize);
    const int generation = fGeneration->load();
    const std::shared_ptr<std::atomic<int>> current = fGeneration;
    fWorker->start([this, factory, tasks, iPath, generation, current] {
        // After a Reload the jobs still queued end here without opening their file.
        if (current->load() != generation)
            return;
        double seconds = 0;
        // An exception leaving a pool thread would end the program. The 0 is still delivered, so
        // the path leaves fPending and is not tried again until a Reload.
        try {
            if (const TRef<IPlaylistItem> item = factory->CreateFilePlaylistItem(iPath, tasks))
                seconds = item->GetDuration();
        } catch (...) {
            // An unreadable file shows no duration.
            seconds = 0;
        }
        // The cache and fPending belong to the GUI thread, so the result is posted there. The
        // generation is tested again on arrival because a Reload may have come in between.
        QMetaObject::invokeMethod(
            this,
            [this, iPath, seconds, generation, current] {
                if (current->load() == generation)
                    DurationArrived(iPath, seconds);
            },
            Qt::QueuedConnection);
    });
}

void TDirectoryBrowserForm::DurationArrived(const QString& iPath, double iSeconds)
{
    fPending.remove(iPath);
    fDurationCache.insert(iPath, iSeconds);
    // Many arrive at once: one repaint of the column for them all.
    if (fColumnUpdatePosted)
        return;
    fColumnUpdatePosted = true;
    QTimer::singleShot(50, this, [this] {
        fColumnUpdatePosted = false;
        if (Tree())
            Tree()->viewport()->update();
    });
}

// For the GUI thread: once the worker is idle its results are merely posted, and sendPostedEvents
// runs them, so the cache is filled on return. The delayed repaint may still be outstanding.
void TDirectoryBrowserForm::WaitForDurations()
{
    if (fWorker)
        fWorker->waitForDone();
    QCoreApplication::sendPostedEvents(this);
}

// ---- TDirectoryTreeBrowserForm ----

TDirectoryTreeBrowserForm::TDirectoryTreeBrowserForm(QWidget* iOwner, const QString& iDirectory,
                                                     const QString& iCustomCaption, IInterface* iContext,
                                                     IInstanceData* iInstance)
    : TBaseDirectoryBrowserForm(iOwner, iDirectory, iCustomCaption, iContext, iInstance)
{
    CreateTree();
}

TDirectoryTreeBrowserForm::TDirectoryTreeBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                                     IInstanceData* iInstance)
    : TBaseDirectoryBrowserForm(iOwner, iXML, iContext, iInstance)
{
    CreateTree();
}

TDirectoryTreeBrowserForm::~TDirectoryTreeBrowserForm() = default;

QString TDirectoryTreeBrowserForm::GetHintCaption() const { return Tr("%1 (Tree)").arg(GetCaption()); }

void TDirectoryTreeBrowserForm::DoConfigureTree()
{
    TBaseDirectoryBrowserForm::DoConfigureTree();
    TFileSystemTreeView* tree = Tree();
    tree->SetShowFolders(true);
    tree->SetFoldersExpandable(true);
    tree->setRootIsDecorated(true);
    tree->header()->setFixedHeight(17);
    ApplyXMLColumnSettings();
}
