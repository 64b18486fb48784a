/*
 * Implements the music template dialog, with the entry list of a block and the tree view that
 * takes folders dropped on it. The dialog builds the folder tree once and shares it with the
 * available folders, the entry page and, through the page's context, the entry dialog. Each block
 * is cloned when the dialog opens; the tab bar decides which clone the combo boxes and the list
 * work on. btnOkClick copies the clones back into the template, so switching tabs keeps pending
 * changes and Cancel drops them.
 */
#include "DB/GUI/Forms/Templates/DBMusicTemplateEditForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/Templates/DBTransitionTemplateEditForm.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Windows/FormContext.h"
#include "Playlist/Importers/PlaylistImportSettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TEditDBMusicBlockConfigForm, [](TClassInfoBuilder<TEditDBMusicBlockConfigForm>& b) {
    b.Attribute(AddClassesGUIDAttribute(IDBMusicBlockConfigItem::InterfaceID()));
})
KV_DEFINE_CLASS(TDBAdminMusicTemplateEditForm, [](TClassInfoBuilder<TDBAdminMusicTemplateEditForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Columns are addressed by the enumerator's numeric value, so the captions given to SetColumns
// must stand in the same order as the enumerators.
constexpr int col(TDBMusicBlockColumn iColumn) { return int(iColumn); }

// FolderLevels builds the full name with this delimiter and splits it by the same one; both uses
// have to stay the same for the levels to come out right.
const QString cPathDelimiter = QStringLiteral(" > ");
const QString cPathEllipsis = QStringLiteral("... > ");
// The format under which Qt's item views offer dragged rows. It tells that rows are being dragged,
// not which folder, so the drop code reads the folder from the source tree's selection.
const QString cItemModelMimeType = QStringLiteral("application/x-qabstractitemmodeldatalist");

// Wraps the shared folder tree in a reference-counted interface, since context values are
// interfaces. The tree lives as long as any holder of the shared pointer, so a dialog may keep
// using it after the context is gone.
class TDBFolderTreeValue final : public TRefCounted, public IDBFolderTreeValue
{
public:
    explicit TDBFolderTreeValue(std::shared_ptr<const TDBFolderTreeNode> iFolders) : fFolders(std::move(iFolders)) {}
    std::shared_ptr<const TDBFolderTreeNode> Folders() const override { return fFolders; }

private:
    // Private, so that the object cannot be placed on the stack or deleted directly; its life ends
    // through the reference count.
    ~TDBFolderTreeValue() override = default;
    std::shared_ptr<const TDBFolderTreeNode> fFolders;
};

// The entry page's context: the library and the folder tree for the
// entry dialog.
TRef<TFormContext> BlockContext(IInterface* iContext, IDBAccess* iDatabase,
                                std::shared_ptr<const TDBFolderTreeNode> iFolders)
{
    // The values are set on a copy, which keeps them out of the context the caller goes on using.
    // The entry dialog reads both keys in its constructor and cannot be created without them.
    const TRef<TFormContext> context = TFormContext::CopyOf(iContext);
    context->SetValue(cMusicBlockDBAccessContext, TRef<IInterface>(iDatabase));
    context->SetValue(cMusicBlockFoldersContext, MakeRef<TDBFolderTreeValue>(std::move(iFolders)));
    return context;
}

// Draws a folder path shortened from the left.
class TFolderPathDelegate final : public QStyledItemDelegate
{
public:
    // The view is also the parent, so the delegate is destroyed with it and fView cannot outlive
    // its target.
    TFolderPathDelegate(TDBMusicBlockTreeView* iView) : QStyledItemDelegate(iView), fView(iView) {}

    void paint(QPainter* iPainter, const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const override
    {
        QStyleOptionViewItem option(iOption);
        initStyleOption(&option, iIndex);
        const TListTreeNode* node = fView->Model()->NodeOf(iIndex);
        IDBMusicBlockConfigItem* entry = TDBMusicBlockTreeView::GetItemOfNode(node);
        // Folder entries alone get the shortened path. Specific items, and nodes that hold no
        // entry, keep the text that initStyleOption took from the model.
        if (entry && entry->GetMode() == imFolder) {
            const QFontMetrics metrics(option.font);
            // Leaves 8 pixels of the cell unused so the text does not touch its edges; a cell 200
            // pixels wide gives the path 192.
            const int width = option.rect.width() - 8;
            // Two steps: ShortenFolderPath drops leading levels but keeps the last one, and
            // elidedText then cuts on the right if that last level is still too wide.
            option.text = metrics.elidedText(
                ShortenFolderPath(fView->FolderLevels(entry->GetFolder()), fView->RecursiveSuffix(entry->GetRecursive()),
                                  width, [&metrics](const QString& iText) { return metrics.horizontalAdvance(iText); }),
                Qt::ElideRight, width);
        }
        // Draws through the style directly. The inherited paint() would call initStyleOption again
        // and bring back the full path.
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &option, iPainter, option.widget);
    }

private:
    TDBMusicBlockTreeView* fView;
};

} // namespace

std::shared_ptr<const TDBFolderTreeNode> DBFoldersOf(IInterface* iContext)
{
    // The result is never null: a context value that carries no tree raises the error below, so
    // callers need no check of their own.
    const TRef<IDBFolderTreeValue> value = RequiredContextValue<IDBFolderTreeValue>(iContext, cMusicBlockFoldersContext);
    if (!value->Folders())
        throw EListError(QStringLiteral("Item not found: %1").arg(cMusicBlockFoldersContext));
    return value->Folders();
}

// Drops levels from the left until the whole text fits, measuring with the ellipsis and suffix
// included. Counting one unit per character, Music, Pop, 80s at width 12 measures 17, then "... >
// Pop > 80s" with 15, and ends as "... > 80s" with 9. The last level is kept even if it is too
// wide, so the result can exceed iWidth; an empty list gives no path.
QString ShortenFolderPath(const QStringList& iLevels, const QString& iSuffix, int iWidth,
                          const std::function<int(const QString&)>& iTextWidth)
{
    const auto withSuffix = [&iSuffix](const QString& iPath) {
        // Both texts go into one arg() call, which fills the places in a single pass; a folder
        // name containing "%2" therefore stays as it is.
        return iSuffix.isEmpty() ? iPath : QStringLiteral("%1 (+ %2)").arg(iPath, iSuffix);
    };
    QStringList rest = iLevels;
    bool dropped = false;
    while (rest.size() > 1 && iTextWidth(withSuffix((dropped ? cPathEllipsis : QString()) + rest.join(cPathDelimiter))) >
                                  iWidth) {
        rest.removeFirst();
        dropped = true;
    }
    return withSuffix((dropped ? cPathEllipsis : QString()) + rest.join(cPathDelimiter));
}

// ---- TDBMusicBlockTreeView ----

TDBMusicBlockTreeView::TDBMusicBlockTreeView(QWidget* iOwner, std::shared_ptr<const TDBFolderTreeNode> iFolders,
                                             IDBAccess* iDatabase, IInterface* iContext, IInstanceData* iInstance)
    : TSerializableListTreeView(iOwner, iInstance, iContext)
    , fFolders(std::move(iFolders))
    , fDatabase(iDatabase)
{
    SetColumns({QStringLiteral("#"), Tr("Folder/Item"), Tr("Filter")});
    setHeaderHidden(false);
    header()->setSortIndicatorShown(false);
    // The last column must not stretch, because the folder column is the one that takes up the
    // spare width while the filter column keeps its size.
    header()->setStretchLastSection(false);
    header()->resizeSection(col(TDBMusicBlockColumn::colNumber), 30);
    header()->resizeSection(col(TDBMusicBlockColumn::colFilter), 150);
    header()->setSectionResizeMode(col(TDBMusicBlockColumn::colFolderItem), QHeaderView::Stretch);
    setItemDelegateForColumn(col(TDBMusicBlockColumn::colFolderItem), new TFolderPathDelegate(this));
    setObjectName(QStringLiteral("vstBlock"));
}

// Gives null for a missing node and for an item that is not a music block entry. The pointer is
// borrowed from the node's reference, so it must not be kept after the node or its item has gone.
IDBMusicBlockConfigItem* TDBMusicBlockTreeView::GetItemOfNode(const TListTreeNode* iNode)
{
    return iNode ? dynamic_cast<IDBMusicBlockConfigItem*>(iNode->Item.Get()) : nullptr;
}

QStringList TDBMusicBlockTreeView::FolderLevels(const QString& iFolder) const
{
    // Without a tree the list is empty. An empty full name gives one empty level instead, since
    // split() returns at least one part.
    return fFolders ? fFolders->FullNameOfID(iFolder, cPathDelimiter).split(cPathDelimiter) : QStringList();
}

QString TDBMusicBlockTreeView::RecursiveSuffix(bool iRecursive) const
{
    // An empty text means no suffix at all to ShortenFolderPath, so entries without subfolders get
    // no brackets.
    return iRecursive ? Tr("subfolders") : QString();
}

QString TDBMusicBlockTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    IDBMusicBlockConfigItem* entry = GetItemOfNode(&iNode);
    if (!entry)
        return {};
    switch (TDBMusicBlockColumn(iColumn)) {
    case TDBMusicBlockColumn::colNumber:
        // The number is the position within the parent counted from 1, worked out at each request,
        // so it follows moves and removals without being stored. A node without a parent shows 0.
        return QString::number(iNode.Parent ? iNode.Parent->IndexOf(&iNode) + 1 : 0);
    case TDBMusicBlockColumn::colFolderItem: {
        if (entry->GetMode() == imSpecificItem) {
            const QString id = entry->GetItem();
            // Cell texts are requested on each repaint, so the title of an item is looked up at
            // its first display and then taken from fItemTexts. Without a database the ID itself
            // is shown and remembered.
            auto it = fItemTexts.constFind(id);
            if (it == fItemTexts.constEnd())
                it = fItemTexts.insert(id, fDatabase ? FormatItemIDAndTitle(fDatabase.Get(), id) : id);
            return it.value();
        }
        // The cell text is the full path; the shortening for narrow columns happens in
        // TFolderPathDelegate when it paints.
        const QString path = FolderLevels(entry->GetFolder()).join(cPathDelimiter);
        return entry->GetRecursive() ? QStringLiteral("%1 (+ %2)").arg(path, Tr("subfolders")) : path;
    }
    case TDBMusicBlockColumn::colFilter: {
        // The type and attribute conditions narrow a random choice from a folder, so the column
        // stays empty for a specific item even if the entry still holds such conditions.
        if (entry->GetMode() != imFolder)
            return {};
        QStringList parts;
        // An unknown type means no type condition and is left out, as are empty attribute lines. A
        // type with the caption Song and the line Genre=Rock give "Type=Song, Genre=Rock".
        if (const TPlaylistItemType type = entry->GetItemType(); type != pitUnknown)
            parts << QStringLiteral("Type=%1").arg(EnumTable(EnumTypeInfo<TPlaylistItemType>()).Caption(int(type), {}));
        if (const TRef<IStrings> attributes = entry->GetAttributes())
            for (int index = 0; index < attributes->GetCount(); ++index)
                if (!attributes->GetItem(index).isEmpty())
                    parts << attributes->GetItem(index);
        return parts.join(QStringLiteral(", "));
    }
    }
    return {};
}

// Shared by drops and by the double click in the folder tree. Returns false when the view has no
// list; otherwise the new entry is in the list and has the focus.
bool TDBMusicBlockTreeView::InsertFolderEntry(const QString& iFolder, TListTreeNode* iNode, TDropMode iMode)
{
    IBaseList* list = List();
    if (!list)
        return false;
    const TRef<TDBMusicBlockConfigItem> entry = MakeInstanceObject<TDBMusicBlockConfigItem>(Instance());
    entry->SetFolder(iFolder);
    TListTreeNode* nodeOfList = nullptr;
    IBaseList* target = nullptr;
    int index = list->GetCount();
    // GetInsertionPoint writes to index even when the point it finds is not in this list, so the
    // index is set to the end again in that case. With four entries, a point before the second
    // gives 1 and leads to Insert, while no node gives 4 and leads to Add.
    if (!iNode || !GetInsertionPoint(iNode, iMode, nodeOfList, index, target) || target != list)
        index = list->GetCount();
    if (index >= list->GetCount())
        list->Add(entry.Get());
    else
        list->Insert(index, entry.Get());
    // The nodes must be brought in line with the list first, so that the new entry has a node that
    // can take the focus.
    SyncNodes();
    SetFocusedListItem(entry.Get());
    return true;
}

bool TDBMusicBlockTreeView::CanDropOther(const QMimeData* iData) const
{
    // A folder source of null refuses the drop, which is how the dialog shuts drops off for users
    // who may not edit. The selection must not be empty because DropOther takes its first item.
    return fFolderSource && iData->hasFormat(cItemModelMimeType) && !fFolderSource->selectedItems().isEmpty();
}

bool TDBMusicBlockTreeView::DropOther(const QMimeData* iData, TListTreeNode* iNode, TDropMode iMode,
                                      Qt::KeyboardModifiers)
{
    if (!CanDropOther(iData))
        return false;
    // The folder's ID is in the user role of the tree's first column, where the double click
    // handler reads it too. Of several selected folders the first one is added.
    const QString folder = fFolderSource->selectedItems().first()->data(0, Qt::UserRole).toString();
    return InsertFolderEntry(folder, iNode, iMode);
}

// ---- TEditDBMusicBlockConfigForm ----

TEditDBMusicBlockConfigForm::TEditDBMusicBlockConfigForm(QWidget* iOwner,
                                                         std::shared_ptr<const TDBFolderTreeNode> iFolders,
                                                         IDBAccess* iDatabase, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseListConfigPageForm(iOwner, iInstance, BlockContext(iContext, iDatabase, iFolders).Get())
    , fFolders(std::move(iFolders))
    , fDatabase(iDatabase)
{
    // Called for its effect: the tree is created here, in the body, because CreateTreeView needs
    // fFolders and fDatabase, which are not yet set while the base constructor runs.
    static_cast<void>(TreeView());
    SetReadOnly(!CanEditDBTemplates(iDatabase));
}

TBaseListTreeView* TEditDBMusicBlockConfigForm::CreateTreeView()
{
    // Passes on the page's own context, extended by BlockContext, so that entry dialogs opened
    // from the tree find the library and the folders.
    return new TDBMusicBlockTreeView(this, fFolders, fDatabase.Get(), Context(), Instance());
}

QList<TRef<IFactoryClass>> TEditDBMusicBlockConfigForm::LoadAddClasses()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    // Offers the factory classes that support the entry interface. Without an instance or a
    // factory the list is empty and there is nothing to add.
    return factory ? factory->GetClasses(IDBMusicBlockConfigItem::InterfaceID()) : QList<TRef<IFactoryClass>>();
}

// ---- TDBAdminMusicTemplateEditForm ----

TDBAdminMusicTemplateEditForm::TDBAdminMusicTemplateEditForm(QWidget* iOwner, bool iIsNew,
                                                             IDBMusicTemplate* iTemplate, IDBAccess* iDatabase,
                                                             IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDatabase, iContext, iInstance)
    , fTemplate(iTemplate)
    , fCanEdit(CanEditDBTemplates(iDatabase))
{
    setWindowTitle(Tr("Edit Music Template"));
    setModal(true);
    resize(900, 640);
    // Built before the pages because the entry page and tvFolders both use it. It is a single
    // snapshot of the folders, so a folder created elsewhere while the dialog is open does not
    // appear.
    fFolders = std::shared_ptr<const TDBFolderTreeNode>(BuildFolderTree(iDatabase->GetFolders(), true));
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    fPages->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(fPages, 1);

    AddNameDescriptionPage(fPages, edName, edDescription);

    auto* blocks = new QWidget(fPages);
    auto* blocksLayout = new QHBoxLayout(blocks);
    auto* blockSide = new QWidget(blocks);
    auto* blockSideLayout = new QVBoxLayout(blockSide);
    blockSideLayout->setContentsMargins(0, 0, 0, 0);
    tsBlocks = new QTabBar(blockSide);
    tsBlocks->setObjectName(QStringLiteral("tsBlocks"));
    // Blocks count from 1 and tabs from 0, so tab 0 is block 1. The handlers below add 1 to the
    // tab index to get the block.
    for (int block = 1; block <= MAX_DB_PLAYLIST_BLOCK; ++block)
        tsBlocks->addTab(Tr("Block %1").arg(block));
    blockSideLayout->addWidget(tsBlocks);
    auto* settings = new QGroupBox(Tr("Settings"), blockSide);
    auto* settingsLayout = new QFormLayout(settings);
    cbSource = new QComboBox(settings);
    cbSource->setObjectName(QStringLiteral("cbSource"));
    // The captions must follow the numeric values of the enumeration, since the index is cast to
    // TDBMusicSource and back. The same holds for cbMode below.
    cbSource->addItems(EnumTable(EnumTypeInfo<TDBMusicSource>()).Captions({}));
    btnConfigure = new QPushButton(Tr("Configure..."), settings);
    btnConfigure->setObjectName(QStringLiteral("btnConfigure"));
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(cbSource, 1);
    sourceRow->addWidget(btnConfigure);
    cbMode = new QComboBox(settings);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    cbMode->addItems(EnumTable(EnumTypeInfo<TDBMusicBlockMode>()).Captions({}));
    settingsLayout->addRow(Tr("Source:"), sourceRow);
    settingsLayout->addRow(Tr("Mode:"), cbMode);
    blockSideLayout->addWidget(settings);
    fBlockPage = new TEditDBMusicBlockConfigForm(blockSide, fFolders, iDatabase, iContext, iInstance);
    blockSideLayout->addWidget(fBlockPage, 1);
    blocksLayout->addWidget(blockSide, 3);
    auto* available = new QGroupBox(Tr("Available Folders"), blocks);
    auto* availableLayout = new QVBoxLayout(available);
    tvFolders = new QTreeWidget(available);
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setHeaderHidden(true);
    tvFolders->setDragEnabled(true);
    tvFolders->setDragDropMode(QAbstractItemView::DragOnly);
    FillFolderTree(tvFolders, *fFolders, QString(), false);
    availableLayout->addWidget(tvFolders);
    blocksLayout->addWidget(available, 1);
    // Below "Manager" folders dropped on the list add nothing.
    fBlockPage->BlockTree()->SetFolderSource(fCanEdit ? tvFolders : nullptr);
    fPages->addTab(blocks, Tr("Block Definition"));

    auto* transitions = new QWidget(fPages);
    auto* transitionsLayout = new QVBoxLayout(transitions);
    auto* explanation = new QLabel(
        Tr("Rules on attributes of the music items put transition jingles between songs added by music block or "
           "music fill items. The first matching rule will determine the transition."),
        transitions);
    explanation->setWordWrap(true);
    transitionsLayout->addWidget(explanation);
    fRulesPage = new TEditDBTransitionRuleListForm(transitions, iDatabase, iContext, iInstance);
    transitionsLayout->addWidget(fRulesPage, 1);
    fPages->addTab(transitions, Tr("Transitions"));

    fOK = AddOKCancelButtons(this, layout, [this] { btnOkClick(); });
    fOK->setObjectName(QStringLiteral("btnOk"));

    fRulesPage->SetList(fTemplate->GetTransitionRules().Get());
    edName->setText(fTemplate->GetName());
    edDescription->setText(fTemplate->GetDescription());
    // Clones keep changes away from the template until OK. The array counts from 0, so block 1 is
    // in fBlocks[0].
    for (int block = 1; block <= MAX_DB_PLAYLIST_BLOCK; ++block)
        fBlocks[block - 1] = Query<IDBMusicBlockConfig>(fTemplate->GetBlockConfig(block)->Clone().Get());
    // There is one set of import settings for the whole template, not one per block: Configure
    // opens the same clone whichever block is shown.
    fImportSettings = Query<IPlaylistImportSettings>(fTemplate->GetImportSettings()->Clone().Get());

    connect(tsBlocks, &QTabBar::currentChanged, this, [this](int iTab) { ShowBlock(iTab); });
    // Writes the choice to the clone of the current tab. It is skipped while ShowBlock fills the
    // boxes and when nothing is selected, as -1 is not a source.
    connect(cbSource, &QComboBox::currentIndexChanged, this, [this](int iIndex) {
        if (fShowing || iIndex < 0)
            return;
        if (IDBMusicBlockConfig* block = BlockClone(tsBlocks->currentIndex() + 1))
            block->SetSource(TDBMusicSource(iIndex));
        UpdateConfigure();
    });
    connect(cbMode, &QComboBox::currentIndexChanged, this, [this](int iIndex) {
        if (fShowing || iIndex < 0)
            return;
        if (IDBMusicBlockConfig* block = BlockClone(tsBlocks->currentIndex() + 1))
            block->SetMode(TDBMusicBlockMode(iIndex));
    });
    // The function is looked up at the click and not when connecting, so it can be assigned
    // further down or replaced later.
    connect(btnConfigure, &QPushButton::clicked, this, [this] {
        if (fConfigureImport)
            fConfigureImport(fImportSettings.Get());
    });
    fConfigureImport = [this](IPlaylistImportSettings* iSettings) {
        TBaseConfigForm::AutoRunForExistingObject(this, Instance(), iSettings, Context());
    };
    connect(tvFolders, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* iItem) {
        if (iItem)
            AddFolderEntry(iItem->data(0, Qt::UserRole).toString());
    });
    // Without edit rights the tab bar stays usable, so the blocks can still be looked through.
    // btnConfigure is not in the list because UpdateConfigure includes the right in its own
    // condition.
    for (QWidget* control : std::initializer_list<QWidget*>{fOK, edName, edDescription, cbSource, cbMode})
        control->setEnabled(fCanEdit);
    // Tab 0 was already current before the signal was connected, so the first block has to be
    // shown by hand. The clones must exist by now.
    ShowBlock(0);
    // A new template opens on the name page, an existing one on its block definition.
    fPages->setCurrentIndex(iIsNew ? 0 : 1);
}

TDBAdminMusicTemplateEditForm::~TDBAdminMusicTemplateEditForm() = default;

IDBMusicBlockConfig* TDBAdminMusicTemplateEditForm::BlockClone(int iBlock) const
{
    // Numbers outside the range give null. That covers a tab bar without a current tab, whose
    // index of -1 becomes block 0. The clone stays owned by fBlocks.
    return iBlock >= 1 && iBlock <= MAX_DB_PLAYLIST_BLOCK ? fBlocks[iBlock - 1].Get() : nullptr;
}

void TDBAdminMusicTemplateEditForm::ShowBlock(int iTab)
{
    IDBMusicBlockConfig* block = BlockClone(iTab + 1);
    if (!block)
        return;
    // Setting the combo boxes fires their change handlers; the flag stops these from writing the
    // displayed values back into the block. They skip UpdateConfigure as well, so it is called
    // explicitly at the end.
    fShowing = true;
    fBlockPage->SetList(block);
    cbSource->setCurrentIndex(int(block->GetSource()));
    cbMode->setCurrentIndex(int(block->GetMode()));
    fShowing = false;
    UpdateConfigure();
}

void TDBAdminMusicTemplateEditForm::UpdateConfigure()
{
    IDBMusicBlockConfig* block = BlockClone(tsBlocks->currentIndex() + 1);
    // The internal source uses the entry list and has no import to set up; the other sources
    // enable the button if the user may edit.
    btnConfigure->setEnabled(fCanEdit && block && block->GetSource() != msInternal);
}

void TDBAdminMusicTemplateEditForm::AddFolderEntry(const QString& iFolder)
{
    // Needed besides the folder source of null, which stops drops alone: a double click in the
    // folder tree still arrives here.
    if (!fCanEdit)
        return;
    // With no node the entry goes to the end of the list of the block currently shown.
    fBlockPage->BlockTree()->InsertFolderEntry(iFolder, nullptr, dmNowhere);
}

void TDBAdminMusicTemplateEditForm::btnOkClick()
{
    // The slot is public to callers other than the button, and a disabled button means the user
    // may not edit, so nothing is written then.
    if (!fOK->isEnabled())
        return;
    {
        // Groups the changes to the template into one update. The inner braces end it before
        // accept(), so the update is complete when the dialog closes.
        const TUpdateScope update(*fTemplate);
        fTemplate->SetName(edName->text());
        fTemplate->SetDescription(edDescription->text());
        // Writes all blocks, not just the one shown, because changes may be pending in any clone.
        // AssignCopy fills the template's existing block objects, so references to them held
        // elsewhere stay valid.
        for (int block = 1; block <= MAX_DB_PLAYLIST_BLOCK; ++block)
            fTemplate->GetBlockConfig(block)->AssignCopy(fBlocks[block - 1].Get());
        fTemplate->GetImportSettings()->AssignCopy(fImportSettings.Get());
    }
    accept();
}
