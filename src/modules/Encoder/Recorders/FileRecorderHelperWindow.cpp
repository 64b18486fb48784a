/*
 * Shows the file recorder module's task list in a tree view and works on it from three toolbar
 * actions. The window holds the same list object the module gives to the start action, so
 * recordings started either way appear together. Add runs a settings dialog on a fresh
 * configuration and passes it to AddTask, Stop follows the selection, and a timer keeps the live
 * columns moving.
 */
#include "modules/Encoder/Recorders/FileRecorderHelperWindow.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/MessageDialogEx.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Tools/SVGCache.h"
#include "modules/Encoder/Recorders/FileRecorderModule.h"
#include "modules/Encoder/Recorders/FileRecorderTask.h"
#include "modules/Encoder/Recorders/FileRecorderTaskConfig.h"
#include "modules/Encoder/Recorders/FileRecorderTaskListTreeView.h"
#include "modules/Encoder/Recorders/RecorderFormTools.h"

#include <QAction>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using RecorderForms::Translated;

namespace {

// The collection's image when it has one, else the desktop theme's.
QIcon ToolbarIcon(const char* iImage, const char* iThemeName)
{
    TSVGCache& images = TSVGCache::Instance();
    const QString name = QString::fromLatin1(iImage);
    if (images.Contains(QStringLiteral("filerecorder"), name))
        return QIcon(QPixmap::fromImage(images.GetImage(QStringLiteral("filerecorder"), name, false, 16)));
    return QIcon::fromTheme(QString::fromLatin1(iThemeName));
}

}  // namespace

KV_DEFINE_CLASS(TFileRecorderHelperWindowForm, [](TClassInfoBuilder<TFileRecorderHelperWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("File Recorder")));
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("FileRecorder")));
})

TFileRecorderHelperWindowForm::TFileRecorderHelperWindowForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseHelperWindowForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("File Recorder"));
    // Raises an error without the module. It comes first so that the constructor is left before
    // the view, the actions and the timer exist.
    fTasks = GetFileRecorderTasks(iInstance);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    fView = new TFileRecorderTaskListTreeView(MainPanel(), iInstance, iContext);
    layout->addWidget(fView);
    fView->SetList(fTasks.Get());

    fAddAction = ToolBar()->addAction(ToolbarIcon("plus", "list-add"), Translated("Add"));
    fStopAction = ToolBar()->addAction(ToolbarIcon("stop", "process-stop"), Translated("Stop"));
    fCleanUpAction = ToolBar()->addAction(ToolbarIcon("broom", "edit-clear"), Translated("Clean Up"));
    connect(fAddAction, &QAction::triggered, this, [this] {
        // Creating the configuration, running its dialog or starting the task can raise an error,
        // and exceptions must not pass through Qt's event loop, so the error ends here as a
        // message box. If the dialog is cancelled, the new configuration is simply released and no
        // task is made.
        try {
            const TRef<TFileRecorderTaskConfig> config = MakeInstanceObject<TFileRecorderTaskConfig>(Instance());
            if (TBaseConfigForm::AutoRunForNewObject(this, Instance(), static_cast<IFileRecorderTaskConfig*>(config.Get()),
                                                     nullptr))
                AddTask(config.Get());
        } catch (const Exception& e) {
            QMessageBox::critical(this, windowTitle(), e.Message());
        }
    });
    connect(fStopAction, &QAction::triggered, this, [this] {
        // The question is asked here and not in StopSelected, so code that calls the method
        // directly gets no dialog.
        if (ConfirmYesNo(Translated("Stop selected recordings?"), true))
            StopSelected();
    });
    connect(fCleanUpAction, &QAction::triggered, this, [this] { CleanUp(); });
    // Setting a model on a Qt view installs a new selection model, so this connection has to come
    // after any step that sets the view's model.
    connect(fView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    // No selection signal has arrived yet and a new QAction is enabled by default, so the first
    // state of Stop is set by hand.
    UpdateActions();

    // Levels and durations move while recording.
    fTimer = new QTimer(this);
    // 50 ms means up to 20 refreshes a second. Only the live columns are refreshed, which keeps
    // each tick small.
    fTimer->setInterval(50);
    connect(fTimer, &QTimer::timeout, this, [this] { fView->RefreshLiveColumns(); });
    fTimer->start();
}

TFileRecorderHelperWindowForm::~TFileRecorderHelperWindowForm() = default;

void TFileRecorderHelperWindowForm::UpdateActions()
{
    fStopAction->setEnabled(!fView->SelectedTasks().isEmpty());
}

void TFileRecorderHelperWindowForm::AddTask(IFileRecorderTaskConfig* iConfig)
{
    // The task is complete before the list sees it: if its creation fails, the list stays as it
    // was.
    const TRef<TFileRecorderTask> task = MakeInstanceObject<TFileRecorderTask>(Instance(), iConfig);
    fTasks->Add(static_cast<IFileRecorderTask*>(task.Get()));
}

void TFileRecorderHelperWindowForm::StopSelected()
{
    // An empty selection does nothing. Nothing is taken out of the list here; that is CleanUp's
    // part.
    for (const TRef<IFileRecorderTask>& task : fView->SelectedTasks())
        task->Stop();
}

void TFileRecorderHelperWindowForm::CleanUp()
{
    // Works on the whole list; the selection plays no part.
    fTasks->DeleteInactiveItems();
}
