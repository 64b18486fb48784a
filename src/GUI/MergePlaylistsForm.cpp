/*
 * Lets the user settle the conflicts of a playlist merge and see the outcome at once. The tree has
 * one line per merger item in the same order, so a row number means the same in the tree, the
 * delegate and the merger. A choice is written into the merger, the affected lines are drawn again
 * from it, and UpdateResult tries the whole merge anew. That attempt decides whether the preview
 * or a message is seen and whether Save can be pressed.
 */
#include "GUI/MergePlaylistsForm.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int cLocalColumn = 0;
constexpr int cRemoteColumn = 1;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// "%s - %s" (artist, title) or the title alone; a fixed-time item shows its
// time first, a backtimed one "<< ".
QString ItemText(IPlaylistItem* iItem)
{
    if (!iItem)
        return QString();
    const QString artist = iItem->GetArtist();
    // Both texts go in with one arg call, so a "%2" inside an artist's name is not taken for a
    // placeholder.
    QString text = artist.isEmpty() ? iItem->GetTitle() : QStringLiteral("%1 - %2").arg(artist, iItem->GetTitle());
    switch (iItem->GetTiming()) {
    case timHard:
    case timSoft:
        // For example "14:30:00: Artist - Title".
        return iItem->GetFixTime().ToQTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ") + text;
    case timBacktimed:
        return QStringLiteral("<< ") + text;
    default:
        return text;
    }
}

QString StateIconName(TDiffState iState)
{
    switch (iState) {
    case dsOnlyHere: return QStringLiteral("plus");
    case dsOnlyThere: return QStringLiteral("minus");
    case dsDifferent: return QStringLiteral("edit");
    default: return QString();
    }
}

QColor StateColor(TDiffState iState)
{
    switch (iState) {
    case dsOnlyHere: return QColor(0xB6, 0xF8, 0xCE);
    case dsOnlyThere: return QColor(0xF6, 0xC8, 0xC8);
    case dsDifferent: return QColor(0xF8, 0xF3, 0xB6);
    default: return QColor(Qt::white);
    }
}

// The icons by the names the rows carry, from the desktop's icon theme.
QIcon IconNamed(const QString& iName)
{
    static const QHash<QString, QString> cThemeNames{
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("minus"), QStringLiteral("list-remove")},
        {QStringLiteral("edit"), QStringLiteral("document-edit")},
        {QStringLiteral("error"), QStringLiteral("dialog-error")},
        {QStringLiteral("checkmark"), QStringLiteral("dialog-ok")},
    };
    // A name outside the table, or one the desktop theme lacks, gives an empty icon and no error.
    return iName.isEmpty() ? QIcon() : QIcon::fromTheme(cThemeNames.value(iName));
}

void SetCellIcon(QTreeWidgetItem& ioLine, int iColumn, const QString& iName)
{
    // The name is stored beside the icon, so a cell's state can be read back even where the theme
    // has no picture for it.
    ioLine.setData(iColumn, TMergePlaylistsForm::cIconNameRole, iName);
    ioLine.setIcon(iColumn, IconNamed(iName));
}

// Paints the cells with grid lines; the Action cell's editor is a
// drop-down list of the resolutions, and choosing one sets the row's
// resolution at once.
class TResolutionDelegate : public QStyledItemDelegate
{
public:
    // The form is the delegate's parent and deletes it; a Qt view does not take ownership of its
    // delegate.
    explicit TResolutionDelegate(TMergePlaylistsForm& iForm)
        : QStyledItemDelegate(&iForm)
        , fForm(iForm)
    {
    }

    void paint(QPainter* iPainter, const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const override
    {
        // The cell is painted first so that its background does not cover the lines. Only the
        // bottom and right edges are drawn, as the neighbouring cells supply the others.
        QStyledItemDelegate::paint(iPainter, iOption, iIndex);
        iPainter->save();
        iPainter->setPen(QColor(0xD0, 0xD0, 0xD0));
        iPainter->drawLine(iOption.rect.bottomLeft(), iOption.rect.bottomRight());
        iPainter->drawLine(iOption.rect.topRight(), iOption.rect.bottomRight());
        iPainter->restore();
    }

    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem&, const QModelIndex& iIndex) const override
    {
        // With a null editor the view opens nothing, which keeps the two text columns and rows
        // without a conflict read-only.
        if (!fForm.IsEditable(iIndex.row(), iIndex.column()))
            return nullptr;
        auto* editor = new QComboBox(iParent);
        editor->addItems(fForm.Resolutions());
        // Connected after the list is filled: adding the first entries moves the index from -1 to
        // 0, and that would be committed as a choice.
        connect(editor, &QComboBox::currentIndexChanged, editor, [this, editor] {
            // createEditor is const in Qt's interface, but a signal that is not const needs a
            // non-const sender.
            auto* self = const_cast<TResolutionDelegate*>(this);
            // Makes the view call setModelData now and not only when the editor closes, so the
            // preview follows each choice.
            emit self->commitData(editor);
        });
        return editor;
    }

    void setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const override
    {
        auto* editor = static_cast<QComboBox*>(iEditor);
        // Showing the stored value must not count as choosing it. Without the blocker, opening a
        // row whose resolution has index 2 would move the list from 0 to 2 and commit that.
        const QSignalBlocker blocker(editor);
        // Text that is not in the list gives -1, which becomes the first entry.
        editor->setCurrentIndex(std::max(0, static_cast<int>(fForm.Resolutions().indexOf(iIndex.data().toString()))));
    }

    void setModelData(QWidget* iEditor, QAbstractItemModel*, const QModelIndex& iIndex) const override
    {
        // The model is not written here. The choice goes through the form into the merger, and
        // RefreshRow then sets the cell's text.
        fForm.ChooseResolution(iIndex.row(), static_cast<QComboBox*>(iEditor)->currentIndex());
    }

private:
    TMergePlaylistsForm& fForm;
};

} // namespace

KV_DEFINE_CLASS(TMergePlaylistsForm, [](TClassInfoBuilder<TMergePlaylistsForm>&) {})

TMergePlaylistsForm::TMergePlaylistsForm(QWidget* iOwner, TPlaylistMerger* iMerger, IInterface* iContext,
                                         IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fMerger(iMerger)
{
    // Later methods use the merger without testing it, so a missing one has to stop the
    // construction here.
    if (!fMerger)
        throw EAssertionFailed(QStringLiteral("The merge dialog needs a merger"));
    // Filled in the order of the enum, so a position in this list is also the value of the
    // resolution. The drop-down list, ChooseResolution and RefreshRow depend on that.
    for (int resolution = 0; resolution < cConflictResolutionCount; ++resolution)
        fResolutions.append(Tr(ConflictResolutionCaption(TConflictResolution(resolution)).toUtf8().constData()));
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EAssertionFailed(QStringLiteral("The merge dialog needs an instance with a factory"));
    // One playlist serves for the life of the dialog. UpdateResult syncs each new merge into it,
    // so the preview keeps the list it was given.
    fResultPlaylist = factory->CreatePlaylist();

    // The preview keeps its columns under its own section, beside what the
    // form's context says.
    const TRef<IStrings> previewContext = MakeRef<TStringsAdapter>();
    // The caller's values are copied and not changed in place. The section name is set after the
    // copy so that it overrides one that came with them.
    if (const TRef<IStrings> context = Query<IStrings>(iContext))
        previewContext->Assign(context.Get());
    previewContext->SetValue(QStringLiteral("ColumnConfigSection"), QStringLiteral("MergePlaylists"));
    fPreviewContext = previewContext;

    // The order matters: FillRows needs the tree, and UpdateResult needs the merger's rows as well
    // as the preview, caption and Save button.
    BuildControls();
    FillRows();
    UpdateResult();
}

// Left to the base class, the preview would be deleted as a child widget only after this form's
// members, fResultPlaylist among them, are gone.
TMergePlaylistsForm::~TMergePlaylistsForm()
{
    // The preview holds the result playlist; it goes first.
    delete fPreview;
}

void TMergePlaylistsForm::BuildControls()
{
    setWindowTitle(Tr("Merge Playlists"));
    resize(764, 608);

    fMergeList = new QTreeWidget;
    fMergeList->setColumnCount(3);
    fMergeList->setHeaderLabels({Tr("Local Changes"), Tr("Remote Changes"), Tr("Action")});
    fMergeList->setRootIsDecorated(false);
    fMergeList->setAllColumnsShowFocus(true);
    fMergeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // CurrentChanged opens the drop-down list as soon as an Action cell becomes current, by mouse
    // or by keyboard.
    fMergeList->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    fMergeList->setItemDelegate(new TResolutionDelegate(*this));
    QHeaderView* header = fMergeList->header();
    header->setStretchLastSection(false);
    // The local column takes whatever width the other two leave, so only the remote one has to be
    // adjusted on a resize.
    header->setSectionResizeMode(cLocalColumn, QHeaderView::Stretch);
    fMergeList->setColumnWidth(cLocalColumn, 158);
    fMergeList->setColumnWidth(cRemoteColumn, 400);
    fMergeList->setColumnWidth(cActionColumn, 200);
    // Resizes of the tree arrive in eventFilter, which shares out the side columns again.
    fMergeList->installEventFilter(this);

    auto* resultGroup = new QGroupBox(Tr("Merge result"));
    auto* resultPanel = new QWidget;
    auto* resultLayout = new QVBoxLayout(resultPanel);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    // Caption and preview stand in the same panel, and UpdateResult shows one of them at a time.
    fResultCaption = new QLabel(Tr("Cannot merge. Please resolve all conflicts."));
    fResultCaption->setAlignment(Qt::AlignCenter);
    fPreview = new TTextPlaylistTreeView(resultPanel, Instance(), fPreviewContext.Get());
    fPreview->SetReadOnly(true);
    fPreview->SetList(fResultPlaylist.Get());
    resultLayout->addWidget(fResultCaption);
    resultLayout->addWidget(fPreview);
    auto* groupLayout = new QVBoxLayout(resultGroup);
    groupLayout->addWidget(resultPanel);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(fMergeList);
    splitter->addWidget(resultGroup);

    fAutoButton = new QPushButton(Tr("Auto..."));
    fSaveButton = new QPushButton(Tr("Save"));
    fSaveButton->setDefault(true);
    fCancelButton = new QPushButton(Tr("Cancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(fAutoButton);
    bottom->addStretch();
    bottom->addWidget(fSaveButton);
    bottom->addWidget(fCancelButton);
    connect(fSaveButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(fCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    fAutoMenu = new QMenu(this);
    const struct
    {
        const char* Caption;
        TConflictResolution Resolution;
    } entries[] = {{"Automatically resolve, using local", crOurs},
                   {"Automatically resolve, using remote", crTheirs},
                   {"Automatically resolve, using both", crBoth}};
    for (const auto& entry : entries) {
        // Copied so that the lambda holds the value: the entries array is gone by the time a menu
        // item is clicked.
        const TConflictResolution resolution = entry.Resolution;
        connect(fAutoMenu->addAction(Tr(entry.Caption)), &QAction::triggered, this,
                [this, resolution] { AutoResolve(resolution); });
    }
    connect(fAutoButton, &QPushButton::clicked, this,
            [this] { fAutoMenu->popup(fAutoButton->mapToGlobal(fAutoButton->rect().bottomLeft())); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
}

void TMergePlaylistsForm::FillRows()
{
    QList<QTreeWidgetItem*> lines;
    for (int row = 0; row < fMerger->ItemCount(); ++row) {
        auto* line = new QTreeWidgetItem;
        // Without this flag the view does not ask the delegate for an editor, so the flag and
        // IsEditable must go by the same conflict test.
        if (fMerger->Item(row).Conflict[icItem])
            line->setFlags(line->flags() | Qt::ItemIsEditable);
        lines.append(line);
    }
    // The lines go into the tree before they are filled, because RefreshRow finds its line by row
    // number. Sorting the tree would break that link to the merger.
    fMergeList->addTopLevelItems(lines);
    RefreshRows();
}

void TMergePlaylistsForm::RefreshRow(int iRow)
{
    QTreeWidgetItem* line = fMergeList->topLevelItem(iRow);
    const TDiffItem& row = fMerger->Item(iRow);
    for (const int column : {cLocalColumn, cRemoteColumn}) {
        const TDiffSideInfo& side = row.SideInfo[column == cLocalColumn ? msOurs : msTheirs];
        // A side that removed the item has none of its own, so the base item is shown in its
        // place. If the remote side deleted a song, its cell shows the base title struck out in
        // grey with the minus icon.
        IPlaylistItem* item = side.Item ? side.Item.Get() : row.SideInfo[msBase].Item.Get();
        // Each side is compared with the common base and not with the other side, so both cells of
        // a row can show a change.
        const TDiffState state = side.DiffState[msBase];
        line->setText(column, ItemText(item));
        line->setBackground(column, StateColor(state));
        QFont font = fMergeList->font();
        font.setBold(state == dsOnlyHere || state == dsDifferent);
        font.setStrikeOut(state == dsOnlyThere);
        line->setFont(column, font);
        line->setForeground(column, state == dsOnlyThere ? QColor(Qt::gray) : QColor(Qt::black));
        SetCellIcon(*line, column, StateIconName(state));
    }
    // Only conflicts get a text and an icon here: the error icon while the resolution is
    // crUnknown, the check mark after that. In other rows both are cleared.
    if (row.Conflict[icItem]) {
        const TConflictResolution resolution = row.Resolution[icItem];
        line->setText(cActionColumn, fResolutions.value(resolution));
        SetCellIcon(*line, cActionColumn,
                    resolution == crUnknown ? QStringLiteral("error") : QStringLiteral("checkmark"));
    } else {
        line->setText(cActionColumn, QString());
        SetCellIcon(*line, cActionColumn, QString());
    }
}

void TMergePlaylistsForm::RefreshRows()
{
    for (int row = 0; row < fMergeList->topLevelItemCount(); ++row)
        RefreshRow(row);
}

bool TMergePlaylistsForm::IsEditable(int iRow, int iColumn) const
{
    // The range test comes before the merger is asked, so the row -1 of an invalid index is
    // answered with false.
    return iColumn == cActionColumn && iRow >= 0 && iRow < fMerger->ItemCount()
           && fMerger->Item(iRow).Conflict[icItem];
}

void TMergePlaylistsForm::ChooseResolution(int iRow, int iIndex)
{
    // Checked again because the call comes from an editor: a drop-down list without a selection
    // reports -1, which must not be cast to a resolution.
    if (!IsEditable(iRow, cActionColumn) || iIndex < 0 || iIndex >= cConflictResolutionCount)
        return;
    fMerger->Item(iRow).Resolution[icItem] = TConflictResolution(iIndex);
    RefreshRow(iRow);
    // One row can decide whether the whole merge succeeds, so the result is worked out again after
    // each choice.
    UpdateResult();
}

void TMergePlaylistsForm::AutoResolve(TConflictResolution iResolution)
{
    fMerger->AutoResolve(icItem, iResolution);
    // The merger may have changed any number of rows, so all lines are read again.
    RefreshRows();
    UpdateResult();
}

void TMergePlaylistsForm::UpdateResult()
{
    TRef<IPlaylist> merged;
    bool success = false;
    // This text stays when TryMerge just returns false; an exception replaces it with its own
    // message.
    QString caption = Tr("Cannot merge. Please resolve all conflicts.");
    try {
        success = fMerger->TryMerge(merged);
        if (success) {
            // The contents are copied into the list the preview already shows, and only then are
            // its nodes brought in line with them.
            fResultPlaylist->Sync(merged.Get(), true);
            fPreview->SyncNodes();
        }
    } catch (const Exception& error) {
        // Shown where the preview would be; the dialog stays usable.
        success = false;
        caption = error.Message();
    }
    fResultCaption->setText(caption);
    fResultCaption->setVisible(!success);
    fPreview->setVisible(success);
    // Also turns Save off again when a later choice makes the merge fail.
    fSaveButton->setEnabled(success);
}

void TMergePlaylistsForm::ShareSideColumns()
{
    if (fMergeList->isColumnHidden(cRemoteColumn))
        return;
    const int sides = fMergeList->viewport()->width() - fMergeList->columnWidth(cActionColumn);
    // With a viewport of 700 and an Action column of 200, the remote column gets 250 and the
    // stretching local one the other 250. In a very narrow window the remote column stays at 20
    // and does not fall to zero or below.
    fMergeList->setColumnWidth(cRemoteColumn, std::max(sides / 2, 20));
}

bool TMergePlaylistsForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    if (iWatched == fMergeList && iEvent->type() == QEvent::Resize)
        ShareSideColumns();
    // The event is always passed on, so the tree still handles its own resize.
    return TBaseInstanceForm::eventFilter(iWatched, iEvent);
}
