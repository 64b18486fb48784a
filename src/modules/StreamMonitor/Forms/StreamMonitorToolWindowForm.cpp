/*
 * Shows the module's streams in a dockable status window. The screen object carries no logic and
 * names the form to open through an attribute. The form finds the module, sets its tree up with
 * the shared stream look, adjusts the first column and finally attaches the live list.
 */
#include "modules/StreamMonitor/Forms/StreamMonitorToolWindowForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Controls/BaseListTreeView.h"
#include "modules/StreamMonitor/Forms/MonitoredStreamListTreeView.h"
#include "modules/StreamMonitor/StreamMonitorIntf.h"

#include <QHeaderView>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TStreamMonitorToolWindowConfigObject, [](TClassInfoBuilder<TStreamMonitorToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamMonitorStatus")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stream Monitor Status")));
    b.Attribute(FormClassAttribute(ClassOf<TStreamMonitorToolWindowForm>()));
    b.Implements<IStreamMonitorToolWindow>();
})

TStreamMonitorToolWindowConfigObject::TStreamMonitorToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
}

TStreamMonitorToolWindowConfigObject::~TStreamMonitorToolWindowConfigObject() = default;

KV_DEFINE_CLASS(TStreamMonitorToolWindowForm, [](TClassInfoBuilder<TStreamMonitorToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stream Monitor Status")));
})

TStreamMonitorToolWindowForm::TStreamMonitorToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                           IInterface* iContext, IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    // Held as a member, so the module reference lasts as long as the window that shows its list.
    fSMModule = modules->Find<IStreamMonitorModule>(true);
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(2, 2, 2, 2);
    fTreeView = new TConfigObjectListTreeView(MainPanel(), iInstance);
    layout->addWidget(fTreeView);
    TMonitoredStreamListTreeView::Apply(fTreeView, iInstance->GetRunMode() == rmPlayout);
    // Must follow Apply, which sets this column to stretch: a stretched section ignores a set
    // width. Interactive mode lets the 100 below replace the 150 from Columns and lets the user
    // drag the edge.
    fTreeView->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    fTreeView->setColumnWidth(0, 100);
    // The page is named by its class name as a string, so renaming that class requires a change
    // here too.
    connect(fTreeView, &QAbstractItemView::doubleClicked, this,
            [this] { RunControlPanel(QStringLiteral("TStreamMonitorConfigPageForm")); });
    // Attached last, when columns and callbacks are in place for the first rows.
    fTreeView->SetList(fSMModule->GetStreams().Get());
}

TStreamMonitorToolWindowForm::~TStreamMonitorToolWindowForm() = default;
