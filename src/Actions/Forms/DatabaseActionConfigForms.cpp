/*
 * Implements the forms of the database actions: a base form that picks a connection and a
 * sub-playlist, and derived forms that add their options. The base refills its combo boxes on each
 * load and keeps a parallel list of IDs, through which DoSave turns the chosen row back into a
 * connection. Which databases are offered is decided by a virtual filter called during loading.
 * Simple fields are linked to attributes by name, while the connection, sub-playlist and playlist
 * options are copied by hand.
 */
#include "Actions/Forms/DatabaseActionConfigForms.h"

#include "Actions/DBGeneratePlaylistsAction.h"
#include "Actions/DatabaseActions.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileDialogFilters.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace DatabaseAction;

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// ---- TDatabaseActionConfigForm ----

KV_DEFINE_CLASS(TDatabaseActionConfigForm, [](TClassInfoBuilder<TDatabaseActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDatabaseAction::InterfaceID()));
})

TDatabaseActionConfigForm::TDatabaseActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseActionConfigForm(iOwner, iContext, iInstance)
{
    fDatabasePage = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(fDatabasePage);
    auto* connection = new QGroupBox(Translated("Database Connection"), fDatabasePage);
    // Both combo boxes stay empty here; DoLoad fills them, because their entries and selection
    // depend on the instance and the action.
    fDatabaseCombo = new QComboBox(connection);
    (new QVBoxLayout(connection))->addWidget(fDatabaseCombo);
    layout->addWidget(connection);
    auto* subPlaylist = new QGroupBox(Translated("Sub-Playlist"), fDatabasePage);
    fSubPlaylistCombo = new QComboBox(subPlaylist);
    (new QVBoxLayout(subPlaylist))->addWidget(fSubPlaylistCombo);
    layout->addWidget(subPlaylist);
    // This stretch has to stay the last item of the layout: the playlist generation form inserts
    // its group just in front of it.
    layout->addStretch(1);
    AddPage(fDatabasePage, Translated("Database"));
}

TDatabaseActionConfigForm::~TDatabaseActionConfigForm() = default;

// The default offers every database. The filter is called from DoLoad and not from the
// constructor, where a virtual call would not reach a derived override.
bool TDatabaseActionConfigForm::AcceptsDatabase(IDatabase*) const { return true; }

void TDatabaseActionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseActionConfigForm::DoLoad(iObject);
    const TRef<IDatabaseAction> action = QueryForced<IDatabaseAction>(iObject);
    // Row 0 gets an entry of its own, so combo rows and IDs share one index. With databases A, B
    // and C and B refused, the rows are first active, A, C, and row 2 finds C's ID at index 2.
    fDatabaseIDs = QStringList{QString()};
    // Clearing first lets the form be loaded again without doubling the entries.
    fDatabaseCombo->clear();
    fDatabaseCombo->addItem(Translated("(First active connection)"));
    fDatabaseCombo->setCurrentIndex(0);
    fSubPlaylistCombo->clear();
    fSubPlaylistCombo->addItem(Translated("Master Playlist"));
    // The upper bound is included, so the row number equals the sub-playlist number, with the
    // master playlist as 0.
    for (int index = 1; index <= cMaxSubPlaylist; ++index)
        fSubPlaylistCombo->addItem(Translated("Sub-playlist %1").arg(index));
    // A connection that is no longer listed leaves the first active one chosen.
    if (IDatabaseList* databases = Instance() ? Instance()->GetDatabases() : nullptr)
        for (int index = 0; index < databases->GetCount(); ++index) {
            const TRef<IDatabase> database = databases->GetItem(index);
            // Skips before either list grows, which keeps the combo and the IDs in step.
            if (!database || !AcceptsDatabase(database.Get()))
                continue;
            fDatabaseCombo->addItem(database->GetCaption());
            fDatabaseIDs.append(database->GetUniqueID());
            // The entry just added is the last row, so count() - 1 selects it.
            if (database->GetUniqueID() == action->GetDatabaseID())
                fDatabaseCombo->setCurrentIndex(fDatabaseCombo->count() - 1);
        }
    // A stored number outside the range is shown as the nearest valid row: -1 appears as the
    // master playlist, and anything above cMaxSubPlaylist as the last sub-playlist.
    fSubPlaylistCombo->setCurrentIndex(std::clamp(action->GetSubPlaylist(), 0, cMaxSubPlaylist));
}

void TDatabaseActionConfigForm::DoSave(IInterface* iObject)
{
    TBaseActionConfigForm::DoSave(iObject);
    const TRef<IDatabaseAction> action = QueryForced<IDatabaseAction>(iObject);
    const int entry = fDatabaseCombo->currentIndex();
    // Row 0 and the "no selection" index -1 both store an empty ID. An action whose connection was
    // not listed on loading therefore loses its old ID when saved, unless another row is picked.
    action->SetDatabaseID(entry > 0 && entry < fDatabaseIDs.size() ? fDatabaseIDs[entry] : QString());
    // currentIndex is -1 for a combo without a selection; max turns that into 0, the master
    // playlist.
    action->SetSubPlaylist(std::max(0, fSubPlaylistCombo->currentIndex()));
}

// ---- TBaseDBActionConfigForm ----

KV_DEFINE_CLASS(TBaseDBActionConfigForm, [](TClassInfoBuilder<TBaseDBActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBAction::InterfaceID()));
})

bool TBaseDBActionConfigForm::AcceptsDatabase(IDatabase* iDatabase) const
{
    // Narrows the list to databases that also offer IDBConnection; the others get neither a row
    // nor an ID.
    return bool(Query<IDBConnection>(iDatabase));
}

// ---- TDBGeneratePlaylistsActionConfigForm ----

KV_DEFINE_CLASS(TDBGeneratePlaylistsActionConfigForm, [](TClassInfoBuilder<TDBGeneratePlaylistsActionConfigForm>& b) {
    using F = TDBGeneratePlaylistsActionConfigForm;
    b.Attribute(SupportsObjectAttribute(IDBGeneratePlaylistsAction::InterfaceID()));
    // These five links cover all the fields this form adds, so it needs no DoLoad or DoSave of its
    // own.
    b.Field("edHours", &F::edHours, LinkToAttribute(QStringLiteral("Hours"), QString(), 0));
    b.Field("cbIncludeCurrent", &F::cbIncludeCurrent, LinkToAttribute(QStringLiteral("IncludeCurrent"), QString(), 0));
    b.Field("cbOverwrite", &F::cbOverwrite, LinkToAttribute(QStringLiteral("Overwrite"), QString(), 0));
    b.Field("cbDebugLog", &F::cbDebugLog, LinkToAttribute(QStringLiteral("DebugLog"), QString(), 0));
    b.Field("cbOverwriteErrors", &F::cbOverwriteErrors,
            LinkToAttribute(QStringLiteral("OverwriteErrors"), QString(), 0));
})

TDBGeneratePlaylistsActionConfigForm::TDBGeneratePlaylistsActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                           IInstanceData* iInstance)
    : TBaseDBActionConfigForm(iOwner, iContext, iInstance)
{
    // The base constructor has already added the page as "Database". Looking it up by widget keeps
    // the renaming independent of the tab's position.
    Tabs()->setTabText(Tabs()->indexOf(DatabasePage()), Translated("General"));
    auto* options = new QGroupBox(Translated("Options"), DatabasePage());
    auto* layout = new QVBoxLayout(options);
    auto* hours = new QFormLayout;
    // The spin box takes a typed number at once and keeps its value for other text.
    edHours = new QSpinBox(options);
    // QSpinBox forces values into its range, so a stored 5000 would be shown as 3600.
    edHours->setRange(0, 3600);
    hours->addRow(Translated("Number of hours to generate playlists for in advance:"), edHours);
    layout->addLayout(hours);
    cbIncludeCurrent = new QCheckBox(Translated("Include current hour"), options);
    cbOverwrite = new QCheckBox(Translated("Overwrite existing playlists"), options);
    cbDebugLog = new QCheckBox(Translated("Generate debug log file"), options);
    cbOverwriteErrors = new QCheckBox(Translated("Overwrite existing playlists that contain errors"), options);
    for (QCheckBox* check : {cbIncludeCurrent, cbOverwrite, cbDebugLog, cbOverwriteErrors})
        layout->addWidget(check);
    // The cast relies on the base constructor giving this page a QVBoxLayout. Another layout type
    // there would still compile here but make the cast invalid.
    auto* pageLayout = static_cast<QVBoxLayout*>(DatabasePage()->layout());
    // The page holds two groups and the stretch, so count() is 3 and the options go in at index 2,
    // below the groups and above the stretch.
    pageLayout->insertWidget(pageLayout->count() - 1, options);
}

TDBGeneratePlaylistsActionConfigForm::~TDBGeneratePlaylistsActionConfigForm() = default;

// ---- TDatabasePlaylistActionConfigForm ----

KV_DEFINE_CLASS(TDatabasePlaylistActionConfigForm, [](TClassInfoBuilder<TDatabasePlaylistActionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDatabasePlaylistAction::InterfaceID()));
    // Only the script and the hours are linked by name; the playlist options are a set and are
    // moved by DoLoad and DoSave.
    b.Field("fPostprocessingScriptEdit", &TDatabasePlaylistActionConfigForm::fPostprocessingScriptEdit,
            LinkToAttribute(QStringLiteral("PostprocessingScript"), QString(), 0));
    b.Field("fHoursEdit", &TDatabasePlaylistActionConfigForm::fHoursEdit,
            LinkToAttribute(QStringLiteral("Hours"), QString(), 0));
})

TDatabasePlaylistActionConfigForm::TDatabasePlaylistActionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TDatabaseActionConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Tabs());
    auto* layout = new QVBoxLayout(page);

    auto* options = new QGroupBox(Translated("Playlist Options"), page);
    fPlaylistOptionList = new QListWidget(options);
    // DoLoad and DoSave cast a row number straight to TPlaylistActionOption, so the captions must
    // come in the order of the enum values, starting at 0 without gaps. Sorting or filtering this
    // list would switch the wrong options.
    for (const QString& caption : EnumTable(EnumTypeInfo<TPlaylistActionOption>()).Captions({})) {
        auto* item = new QListWidgetItem(caption, fPlaylistOptionList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // QListWidget draws a check box only for an item that has a check state, so the flag alone
        // is not enough.
        item->setCheckState(Qt::Unchecked);
    }
    (new QVBoxLayout(options))->addWidget(fPlaylistOptionList);
    layout->addWidget(options);

    auto* script = new QGroupBox(Translated("Postprocessing Script"), page);
    auto* scriptRow = new QHBoxLayout(script);
    fPostprocessingScriptEdit = new QLineEdit(script);
    auto* browse = new QPushButton(QStringLiteral("..."), script);
    scriptRow->addWidget(fPostprocessingScriptEdit);
    scriptRow->addWidget(browse);
    layout->addWidget(script);

    auto* general = new QGroupBox(Translated("Options"), page);
    auto* form = new QFormLayout(general);
    // The spin box takes a typed number at once and keeps its value for other text.
    fHoursEdit = new QSpinBox(general);
    fHoursEdit->setRange(0, 3600);
    form->addRow(Translated("Number of hours to load:"), fHoursEdit);
    layout->addWidget(general);

    AddPage(page, Translated("General"));
    connect(browse, &QPushButton::clicked, this, [this] {
        // getOpenFileName accepts existing files only.
        const QString name = QFileDialog::getOpenFileName(this, QString(), fPostprocessingScriptEdit->text(),
                                                          GetScriptFileFilter());
        // A cancelled dialog returns an empty name, and the script entered before is kept.
        if (!name.isEmpty())
            fPostprocessingScriptEdit->setText(name);
    });
}

TDatabasePlaylistActionConfigForm::~TDatabasePlaylistActionConfigForm() = default;

// The inherited call fills the connection and sub-playlist first. Each row is then set to checked
// or unchecked explicitly, so nothing remains from an earlier load.
void TDatabasePlaylistActionConfigForm::DoLoad(IInterface* iObject)
{
    TDatabaseActionConfigForm::DoLoad(iObject);
    const TPlaylistActionOptions options = QueryForced<IDatabasePlaylistAction>(iObject)->GetPlaylistOptions();
    for (int row = 0; row < fPlaylistOptionList->count(); ++row) {
        // Row 2, for example, is checked exactly when the set contains the option with the value
        // 2.
        const bool on = options.Contains(static_cast<TPlaylistActionOption>(row));
        fPlaylistOptionList->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TDatabasePlaylistActionConfigForm::DoSave(IInterface* iObject)
{
    TDatabaseActionConfigForm::DoSave(iObject);
    // The set is built anew from the check marks and not merged with the action's old one, so
    // unchecking a row is enough to remove its option.
    TPlaylistActionOptions options;
    for (int row = 0; row < fPlaylistOptionList->count(); ++row) {
        if (fPlaylistOptionList->item(row)->checkState() == Qt::Checked)
            options.Include(static_cast<TPlaylistActionOption>(row));
    }
    QueryForced<IDatabasePlaylistAction>(iObject)->SetPlaylistOptions(options);
}
