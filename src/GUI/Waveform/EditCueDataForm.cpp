/*
 * Extends the list page with an import that runs in stages: choose a file, read it into a separate
 * list, ask about existing track markers, then change the edited list inside one update scope.
 * ImportInteractive wraps ImportFile and shows the exceptions that ImportFile lets through. The
 * dialogs sit behind replaceable std::function members, so the import can also run without them.
 */
#include "GUI/Waveform/EditCueDataForm.h"

#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Waveform/CueDataTreeView.h"
#include "Playlist/Items/CueData/CueDataIntf.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cImportFilter = QStringLiteral(
    "All supported files (*.cue *.csv);;Cue Sheet (*.cue);;Adobe Audition (*.csv);;All Files (*)");

} // namespace

// The attributes configure the base page: the first names the function that creates the tree, the
// second the interface that marks the classes offered for adding.
KV_DEFINE_CLASS(TEditCueDataForm, [](TClassInfoBuilder<TEditCueDataForm>& b) {
    b.Attribute(TreeViewClassAttribute(&NewListTreeView<TCueDataTreeView>));
    b.Attribute(AddClassesGUIDAttribute(IAddableCueDataItem::InterfaceID()));
})

TEditCueDataForm::TEditCueDataForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext)
    : TBaseListConfigPageForm(iParent, iInstance, iContext)
{
    setWindowTitle(Translated("Cue Data"));
    fImportButton = new QToolButton(this);
    fImportButton->setObjectName(QStringLiteral("btnImport"));
    fImportButton->setText(Translated("Import..."));
    fImportButton->setPopupMode(QToolButton::MenuButtonPopup);
    fImportButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(fImportButton);
    fCueSheetAction = menu->addAction(Translated("Cue Sheet..."));
    fImportButton->setMenu(menu);
    connect(fImportButton, &QToolButton::clicked, this, [this] { ImportInteractive(); });
    connect(fCueSheetAction, &QAction::triggered, this, [this] { ImportInteractive(); });
    AddPageButton(fImportButton);

    ChooseImportFile = [this] {
        // Without an instance the configuration is null and is passed on that way to the directory
        // lookup.
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        QFileDialog dialog(this, Translated("Import"), GetDefaultDirectory(config, ddImportCueSheet), cImportFilter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("cue"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };
    AskYesNoCancel = [](const QString& iText) { return ConfirmYesNoCancel(iText); };
    ShowError = [this](const QString& iMessage) { QMessageBox::warning(this, Translated("Error"), iMessage); };
}

TEditCueDataForm::~TEditCueDataForm() = default;

TCueDataTreeView* TEditCueDataForm::Tree()
{
    // The cast is unchecked and relies on the TreeViewClassAttribute above; registering another
    // tree class there means changing this too.
    return static_cast<TCueDataTreeView*>(TreeView());
}

ICueData* TEditCueDataForm::CueData()
{
    // The tree holds the list, so the pointer lives on after the query's reference.
    return Query<ICueData>(GetList()).Get();
}

void TEditCueDataForm::ImportInteractive()
{
    // A read-only page ignores the request before any dialog opens.
    if (ReadOnly() || !ChooseImportFile)
        return;
    const QString filename = ChooseImportFile();
    if (filename.isEmpty())
        return;
    try {
        ImportFile(filename);
    } catch (const Exception& e) {
        if (ShowError)
            ShowError(e.Message());
    }
}

void TEditCueDataForm::ImportFile(const QString& iFilename)
{
    const TRef<ICueData> edited = Query<ICueData>(GetList());
    if (!edited)
        throw EMessage(Translated("There is no cue data to import into"));
    // The edited list itself makes the empty one that the file is read into.
    const TRef<ICueData> imported = QueryForced<ICueData>(edited->CreateEmpty());
    if (QFileInfo(iFilename).suffix().toLower() == QLatin1String("csv"))
        imported->LoadFromAuditionCSV(iFilename);
    else
        imported->LoadFromCueSheet(iFilename);

    bool hasTracks = false;
    {
        const TReadScope read(*edited);
        for (int i = 0; i < edited->GetCount() && !hasTracks; ++i)
            hasTracks = Supports<ITrackCueDataItem>(edited->GetItem(i));
    }
    // Asked before the list's update, so no lock is held while the box waits.
    TModalResult answer = mrNo;
    // Without track markers, or with no AskYesNoCancel set, the answer stays mrNo: nothing is
    // deleted and the import is simply appended.
    if (hasTracks && AskYesNoCancel)
        answer = AskYesNoCancel(Translated("Replace existing track markers?"));
    if (answer == mrCancel)
        return;
    {
        const TUpdateScope update(*edited);
        if (answer == mrYes) {
            // Runs backwards because a deletion moves the later items down. With track markers at
            // 0 and 1, going forwards would delete 0, move the second to 0 and then look at 1,
            // missing it. Items of other kinds stay.
            for (int i = edited->GetCount() - 1; i >= 0; --i)
                if (Supports<ITrackCueDataItem>(edited->GetItem(i)))
                    edited->Delete(i);
        }
        // Done in the same update scope as the deletions, so replacing the markers counts as one
        // change.
        edited->Append(imported.Get(), false);
    }
    Refresh();
}
