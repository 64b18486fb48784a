/*
 * Edits the settings of an automatic file container. Folder, pattern, sort key and sort order are
 * linked to item attributes in the class definition and are left to the base page, while the item
 * count, the maximum age and the import tasks go through the container's own interface in
 * DoLoadItem and DoSaveItem. Both methods call the base page first and stop there if the item is
 * not such a container. The task list relies on its rows standing in the order of the enumeration,
 * as a row number is cast directly to a task.
 */
#include "Playout/Forms/ItemEditing/AutoFileContainerEditPlaylistItemPageForm.h"

#include "Classes/FileAccess/FileImportTypes.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Containers/AutoFileContainerPlaylistItem.h"
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using ItemPages::Translated;

KV_DEFINE_CLASS(TAutoFileContainerEditPlaylistItemPageForm,
                [](TClassInfoBuilder<TAutoFileContainerEditPlaylistItemPageForm>& b) {
                    using F = TAutoFileContainerEditPlaylistItemPageForm;
                    b.Attribute(ClassIDAttribute(QStringLiteral("AutoFileContainer")));
                    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Container")));
                    b.Attribute(ClassPriorityAttribute(1));
                    // The linked fields need no code in DoLoadItem or DoSaveItem. A new control
                    // that is not linked here must be handled in both of them.
                    b.Field("edFolder", &F::edFolder, LinkToAttribute(QStringLiteral("Folder"), QString(), 0));
                    b.Field("edPattern", &F::edPattern, LinkToAttribute(QStringLiteral("Pattern"), QString(), 0));
                    b.Field("cbSortKey", &F::cbSortKey, LinkToAttribute(QStringLiteral("SortKey"), QString(), 0));
                    b.Field("cbSortOrder", &F::cbSortOrder, LinkToAttribute(QStringLiteral("SortOrder"), QString(), 0));
                })

namespace {

// Shows 0, which stands for no limit, as an empty field: 0 gives "", 25 gives "25".
QString NumberOrEmpty(qint32 iValue) { return iValue == 0 ? QString() : QString::number(iValue); }

} // namespace

TAutoFileContainerEditPlaylistItemPageForm::TAutoFileContainerEditPlaylistItemPageForm(QWidget* iOwner,
                                                                                       IInterface* iContext,
                                                                                       IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* selection = new QGroupBox(Translated("File Selection"), this);
    auto* form = new QFormLayout(selection);
    edFolder = new QLineEdit(selection);
    btnFolder = new QPushButton(QStringLiteral("..."), selection);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(btnFolder);
    edPattern = new QLineEdit(selection);
    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(edPattern, 1);
    patternRow->addWidget(new QLabel(Translated("(empty = all audio files)"), selection));
    cbSortKey = new QComboBox(selection);
    cbSortKey->addItems(TEnum<TFileSortKey>::GetCaptions());
    cbSortOrder = new QComboBox(selection);
    cbSortOrder->addItems(TEnum<TFileSortOrder>::GetCaptions());
    edItemCount = new QLineEdit(selection);
    // Keeps out signs and letters. An empty field is still possible, which the "no limit" case
    // needs.
    edItemCount->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), edItemCount));
    edMaxAge = new QLineEdit(selection);
    edMaxAge->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), edMaxAge));
    auto* ageRow = new QHBoxLayout;
    ageRow->addWidget(edMaxAge, 1);
    ageRow->addWidget(new QLabel(Translated("(empty = no limit)"), selection));
    form->addRow(Translated("Source Folder:"), folderRow);
    form->addRow(Translated("Filename pattern:"), patternRow);
    form->addRow(Translated("Sort key:"), cbSortKey);
    form->addRow(Translated("Sort order:"), cbSortOrder);
    form->addRow(Translated("Limit number of items:"), edItemCount);
    form->addRow(Translated("Max. age (minutes):"), ageRow);
    layout->addWidget(selection);

    auto* tasks = new QGroupBox(Translated("Import Tasks for Unknown Files"), this);
    auto* tasksLayout = new QVBoxLayout(tasks);
    lbImportTasks = new QListWidget(tasks);
    // Adds one row per task in caption order. DoLoadItem and DoSaveItem cast the row number to
    // TFileImportTask, so the list must not be sorted, filtered or given extra rows.
    for (const QString& caption : TEnum<TFileImportTask>::GetCaptions()) {
        auto* row = new QListWidgetItem(caption, lbImportTasks);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    tasksLayout->addWidget(lbImportTasks);
    layout->addWidget(tasks, 1);

    // The dialog sits behind a replaceable function, so SelectFolder can run without opening a
    // window. getExistingDirectory returns an empty string when the user cancels.
    ChooseFolder = [this](const QString& iStart) {
        return QFileDialog::getExistingDirectory(this, Translated("Source Folder"), iStart);
    };
    connect(btnFolder, &QPushButton::clicked, this, &TAutoFileContainerEditPlaylistItemPageForm::SelectFolder);
}

TAutoFileContainerEditPlaylistItemPageForm::~TAutoFileContainerEditPlaylistItemPageForm() = default;

bool TAutoFileContainerEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    // Asks for the interface instead of comparing item types, so any item that implements it gets
    // this page.
    return Query<IAutoFileContainerPlaylistItem>(iItemInfo.Item.Get()) != nullptr;
}

// Starts the dialog at the folder now in the field and changes only the field. The item gets the
// new folder with the next save.
void TAutoFileContainerEditPlaylistItemPageForm::SelectFolder()
{
    if (!ChooseFolder)
        return;
    const QString folder = ChooseFolder(edFolder->text());
    // An empty answer means cancelled and must not wipe the folder already entered.
    if (!folder.isEmpty())
        edFolder->setText(folder);
}

void TAutoFileContainerEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    const TRef<IAutoFileContainerPlaylistItem> container = Query<IAutoFileContainerPlaylistItem>(Item());
    if (!container)
        return;
    edItemCount->setText(NumberOrEmpty(container->GetItemCount()));
    edMaxAge->setText(NumberOrEmpty(container->GetMaxAge()));
    const TFileImportTasks tasks = container->GetImportTasks();
    // Sets every row, not just the checked ones, so that no check mark of the previously loaded
    // item remains. Row 2, for example, is checked exactly when the set contains the task with the
    // value 2.
    for (int row = 0; row < lbImportTasks->count(); ++row)
        lbImportTasks->item(row)->setCheckState(tasks.Contains(static_cast<TFileImportTask>(row)) ? Qt::Checked
                                                                                                   : Qt::Unchecked);
}

void TAutoFileContainerEditPlaylistItemPageForm::DoSaveItem()
{
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    const TRef<IAutoFileContainerPlaylistItem> container = Query<IAutoFileContainerPlaylistItem>(Item());
    if (!container)
        return;
    container->SetItemCount(ItemPages::IntOfText(edItemCount->text()));
    container->SetMaxAge(ItemPages::IntOfText(edMaxAge->text()));
    // The set is built anew from the check marks and replaces the container's old one, so
    // unchecking a row removes its task.
    TFileImportTasks tasks;
    for (int row = 0; row < lbImportTasks->count(); ++row)
        if (lbImportTasks->item(row)->checkState() == Qt::Checked)
            tasks.Include(static_cast<TFileImportTask>(row));
    container->SetImportTasks(tasks);
}
