/*
 * Lets a user fill and change one playlist through a list page with buttons, a menu and a grid.
 * Playlist() is the gate: the actions ask it for the current list and give up when it returns
 * null, and those that change the list also stop on a read-only page. User interaction runs
 * through replaceable functions that the constructor presets with real dialogs, so a host can swap
 * them without touching the editing logic. A change is made on the playlist first and Refresh then
 * brings the grid up to date. Add and Load work on an object of their own until the user has
 * confirmed, so cancelling leaves the playlist as it was.
 */
#include "DB/GUI/Forms/Templates/PlaylistEditorForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileDialogFilters.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/ItemEditingIntf.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

KV_DEFINE_CLASS(TPlaylistEditorForm, [](TClassInfoBuilder<TPlaylistEditorForm>& b) {
    b.Attribute(AddClassesGUIDAttribute(IAddablePlaylistItem::InterfaceID()));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// The context of the grid: the page's, with the grid's settings section.
TRef<IInterface> GridContext(IInterface* iContext, const QString& iSection)
{
    TRef<IStrings> strings;
    // The strings are cloned because the section is written into them below; setting it on the
    // given object would change the caller's context. A context that offers no strings yields a
    // new list holding just the section.
    if (const TRef<IStrings> given = Query<IStrings>(iContext))
        strings = given->Clone();
    else
        strings = MakeRef<TStringsAdapter>();
    strings->SetValue(QStringLiteral("ColumnConfigSection"), iSection);
    return strings;
}

void ShowError(QWidget* iParent, const Exception& iError)
{
    QMessageBox::warning(iParent, QString(), iError.Message());
}

} // namespace

TPlaylistEditorForm::TPlaylistEditorForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext,
                                         const QString& iConfigSection)
    : TBaseListConfigPageForm(iParent, iInstance, iContext)
    , fConfigSection(iConfigSection)
{
    setWindowTitle(Tr("Playlist Editor"));
    RemoveButton()->setText(Tr("Delete"));
    ConfigureButton()->setText(Tr("Properties..."));
    fLoadButton = new QPushButton(Tr("Load..."), this);
    fLoadButton->setObjectName(QStringLiteral("acLoad"));
    fSaveAsButton = new QPushButton(Tr("Save As..."), this);
    fSaveAsButton->setObjectName(QStringLiteral("acSaveAs"));
    AddPageButton(fLoadButton);
    AddPageButton(fSaveAsButton);
    // Exceptions must not travel through Qt's signal delivery, so the handler ends them here as a
    // message box.
    connect(fLoadButton, &QPushButton::clicked, this, [this] {
        try {
            LoadPlaylist();
        } catch (const Exception& error) {
            ShowError(this, error);
        }
    });
    connect(fSaveAsButton, &QPushButton::clicked, this, [this] {
        try {
            SavePlaylistAs();
        } catch (const Exception& error) {
            ShowError(this, error);
        }
    });
    // The editing service is looked up on each call, not once at construction. Without it the
    // function throws, and as AddObject calls it before adding, the playlist stays unchanged. This
    // preset treats new and existing items alike; a function set by SetEditItem receives the flag
    // and may tell them apart.
    fEditItem = [this](IPlaylistItem* iItem, bool iIsNew) {
        IModuleList* modules = Instance() ? Instance()->GetModules() : nullptr;
        const TRef<IItemEditingService> editing =
            modules ? modules->Find<IItemEditingService>(false) : TRef<IItemEditingService>();
        if (!editing)
            throw EMessage(Tr("The item properties dialog is not available"));
        static_cast<void>(iIsNew);
        return editing->EditItem(this, iItem, Context(), false);
    };
    fSelectFiles = [this] {
        IFactory* factory = Instance()->GetFactory();
        QFileDialog dialog(this, Tr("Insert Files"));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDirectory(GetDefaultDirectory(Instance()->GetConfig(), ddInsertFiles));
        dialog.setNameFilter(GetAudioFileFilter(factory->GetAudioFileExtensions()->ToStringArray()));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    // The result tells OK from Cancel; the text alone could not, as an empty answer may also be
    // confirmed. InsertRemoteFile drops both cases.
    fAskURL = [this](QString& oURL) {
        bool ok = false;
        oURL = QInputDialog::getText(this, Tr("Insert remote file"), Tr("URL"), QLineEdit::Normal, QString(), &ok);
        return ok;
    };
    fFileDialog = StandardFileDialog(this);
    UpdateActions();
}

TPlaylistEditorForm::~TPlaylistEditorForm() = default;

IPlaylist* TPlaylistEditorForm::Playlist() const
{
    // The cast removes const so that GetList can be called from this const method. A missing list
    // or one that is not a playlist gives null, which callers read as nothing to edit.
    auto* self = const_cast<TPlaylistEditorForm*>(this);
    return dynamic_cast<IPlaylist*>(self->GetList());
}

void TPlaylistEditorForm::SetList(IBaseList* iList)
{
    TBaseListConfigPageForm::SetList(iList);
    // Button states depend on Playlist(), so they are worked out again once the base class has
    // taken the new list.
    UpdateActions();
}

TBaseListTreeView* TPlaylistEditorForm::CreateTreeView()
{
    const TRef<IInterface> context = GridContext(Context(), fConfigSection);
    auto* grid = new TTextPlaylistTreeView(this, Instance(), context.Get());
    grid->SetPlaylistOptions(TTextPlaylistTreeViewOptions{poDragSource, poDragDestination, poEditItem,
                                                          poEditItemOnDblClick, poItemColorsBackground});
    return grid;
}

QList<TRef<IFactoryClass>> TPlaylistEditorForm::LoadAddClasses()
{
    return TBaseListConfigPageForm::LoadAddClasses();
}

void TPlaylistEditorForm::UpdateActions()
{
    TBaseListConfigPageForm::UpdateActions();
    // Load and Add change the list and need a writable page. Save As merely reads it and stays
    // enabled on a read-only one.
    const bool hasList = Playlist() != nullptr && !ReadOnly();
    if (fLoadButton)
        fLoadButton->setEnabled(hasList);
    if (fSaveAsButton)
        fSaveAsButton->setEnabled(Playlist() != nullptr);
    // Set after the base class has updated its own actions, so this condition has the last word on
    // Add.
    AddButton()->setEnabled(hasList);
}

void TPlaylistEditorForm::AddMenuEntries(QMenu* iMenu)
{
    connect(iMenu->addAction(Tr("File(s)...")), &QAction::triggered, this, [this] { InsertFiles(); });
    connect(iMenu->addAction(Tr("File on HTTP/FTP server...")), &QAction::triggered, this,
            [this] { InsertRemoteFile(); });
    iMenu->addSeparator();
}

// An empty function counts as a cancelled dialog, so AddObject then adds nothing.
bool TPlaylistEditorForm::EditItem(IPlaylistItem* iItem, bool iIsNew) { return fEditItem && fEditItem(iItem, iIsNew); }

bool TPlaylistEditorForm::AddObject(IInterface* iObject)
{
    IPlaylist* playlist = Playlist();
    const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iObject);
    if (!playlist || !item || ReadOnly())
        return false;
    // The dialog comes before the Add call: Cancel or an exception leaves no half-configured item
    // in the playlist.
    if (!EditItem(item.Get(), true))
        return false;
    playlist->Add(item.Get());
    Refresh();
    // Focus follows Refresh, because the grid has to show the new item before it can be focused.
    TreeView()->SetFocusedListItem(item.Get());
    return true;
}

void TPlaylistEditorForm::ConfigureSelected()
{
    // A focused row that is not selected is ignored, so the dialog does not open on a row the user
    // has deselected.
    if (ReadOnly() || !TreeView()->IsFocusedNodeSelected())
        return;
    const TRef<IPlaylistItem> item = Query<IPlaylistItem>(TreeView()->FocusedListItem().Get());
    if (item && EditItem(item.Get(), false))
        Refresh();
}

void TPlaylistEditorForm::InsertFiles()
{
    IPlaylist* playlist = Playlist();
    if (!playlist || ReadOnly() || !fSelectFiles)
        return;
    const QStringList files = fSelectFiles();
    if (files.isEmpty())
        return;
    // The count as the insert position means behind the last item: with 3 items the files start at
    // index 3.
    playlist->InsertFiles(playlist->GetCount(), files, Instance()->GetFactory()->GetDefaultImportTasks());
    Refresh();
}

void TPlaylistEditorForm::InsertRemoteFile()
{
    if (!Playlist() || ReadOnly() || !fAskURL)
        return;
    QString url;
    if (!fAskURL(url) || url.trimmed().isEmpty())
        return;
    // Surrounding blanks of a pasted address are cut off. AddObject then shows the properties
    // dialog and sets the focus as for other new items.
    const TRef<IPlaylistItem> item = Instance()->GetFactory()->CreateFilePlaylistItem(url.trimmed(), {});
    AddObject(item.Get());
}

bool TPlaylistEditorForm::LoadPlaylist()
{
    IPlaylist* playlist = Playlist();
    if (!playlist || ReadOnly())
        return false;
    const TRef<IPlaylist> loaded = Instance()->GetFactory()->CreatePlaylist();
    if (!LoadPlaylistInteractive(Instance(), loaded.Get(), Tr("Load Playlist"), nullptr, nullptr, false, fFileDialog))
        return false;
    // The content is copied into the existing playlist instead of exchanging the object, so the
    // host's reference still points to the edited list.
    playlist->Copy(loaded.Get());
    Refresh();
    return true;
}

bool TPlaylistEditorForm::SavePlaylistAs()
{
    IPlaylist* playlist = Playlist();
    if (!playlist)
        return false;
    return SavePlaylistInteractive(Instance(), playlist, Tr("Save Playlist"), nullptr, fFileDialog);
}
