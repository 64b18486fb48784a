/*
 * Builds the configuration user interface for monitored streams and their action lists. The page
 * finds the stream monitor module once, keeps a reference to it and hands its stream list to the
 * list page. One action editor is shared by all action lists: changing the tab gives it another
 * list. Saving reads from the module, not from the widgets. The stream dialog only creates its
 * editors and ties them to stream properties by name.
 */
#include "modules/StreamMonitor/Forms/StreamMonitorConfigPageForm.h"

#include "Actions/ActionListIntf.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/StreamMonitor/Forms/MonitoredStreamListTreeView.h"
#include "modules/StreamMonitor/StreamMonitorIntf.h"
#include "modules/StreamMonitor/StreamMonitorModule.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The box starts at its lower bound, so it holds a valid number before a stream's value is loaded.
QSpinBox* NewUpDown(QWidget* iParent, int iMin, int iMax)
{
    auto* box = new QSpinBox(iParent);
    box->setRange(iMin, iMax);
    box->setValue(iMin);
    return box;
}

} // namespace

// ---- TEditMonitoredStreamsForm ----

KV_DEFINE_CLASS(TEditMonitoredStreamsForm, [](TClassInfoBuilder<TEditMonitoredStreamsForm>& b) {
    // Ties the list page to the stream interface, the same one the dialog below declares as the
    // object it supports.
    b.Attribute(AddClassesGUIDAttribute(IMonitoredStream::InterfaceID()));
})

TEditMonitoredStreamsForm::TEditMonitoredStreamsForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    // The run mode is read once, here: the State column is there for the page's whole life or not
    // at all.
    TMonitoredStreamListTreeView::Apply(Tree(), iInstance->GetRunMode() == rmPlayout);
}

TEditMonitoredStreamsForm::~TEditMonitoredStreamsForm() = default;

// ---- TMonitoredStreamConfigForm ----

KV_DEFINE_CLASS(TMonitoredStreamConfigForm, [](TClassInfoBuilder<TMonitoredStreamConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IMonitoredStream::InterfaceID()));
    using F = TMonitoredStreamConfigForm;
    // The link names equal the names under which the stream persists these values. Renaming one
    // means changing both places, as the compiler does not compare the strings.
    b.Field("edURL", &F::edURL, LinkToAttribute(QStringLiteral("URL"), QString(), 0));
    b.Field("edDescription", &F::edDescription, LinkToAttribute(QStringLiteral("Description"), QString(), 0));
    b.Field("udPriority", &F::udPriority, LinkToAttribute(QStringLiteral("Priority"), QString(), 0));
    b.Field("udCheckInterval", &F::udCheckInterval, LinkToAttribute(QStringLiteral("CheckInterval"), QString(), 0));
})

TMonitoredStreamConfigForm::TMonitoredStreamConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Configure Stream"));
    // The editors go into the panel the base class returns, not straight into the dialog.
    QWidget* main = CreateStandardPanels();
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QTabWidget(main);
    mainLayout->addWidget(pages);
    auto* general = new QWidget(pages);
    auto* layout = new QVBoxLayout(general);
    auto* url = new QGroupBox(Tr("Stream URL"), general);
    auto* urlLayout = new QVBoxLayout(url);
    edURL = new QLineEdit(url);
    urlLayout->addWidget(edURL);
    layout->addWidget(url);
    auto* settings = new QGroupBox(Tr("Settings"), general);
    auto* form = new QFormLayout(settings);
    edDescription = new QLineEdit(settings);
    form->addRow(Tr("Description:"), edDescription);
    udPriority = NewUpDown(settings, 1, 100);
    form->addRow(Tr("Priority:"), udPriority);
    auto* note = new QLabel(Tr("If more than one stream is available, only the one with the lowest priority value will "
                               "go on air. If two or more streams with the same priority are available, all of them "
                               "will go on air."),
                            settings);
    note->setWordWrap(true);
    form->addRow(note);
    // This range is narrower than the one the monitor thread accepts, which goes up to 3600 s. A
    // spin box clamps what is set on it, so 120 would show as 60.
    udCheckInterval = NewUpDown(settings, 1, 60);
    form->addRow(Tr("Check interval (seconds):"), udCheckInterval);
    layout->addWidget(settings);
    layout->addStretch();
    pages->addTab(general, Tr("General"));
}

TMonitoredStreamConfigForm::~TMonitoredStreamConfigForm() = default;

// ---- TStreamMonitorConfigPageForm ----

KV_DEFINE_CLASS(TStreamMonitorConfigPageForm, [](TClassInfoBuilder<TStreamMonitorConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Stream Monitor")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TStreamMonitorConfigPageForm::TStreamMonitorConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IModuleList* modules = iInstance->GetModules();
    if (!modules)
        throw EMessage(QStringLiteral("Module not found"));
    // The reference is kept as a member because tab changes and saving use the module long after
    // construction.
    fModule = modules->Find<IStreamMonitorModule>(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);
    auto* streams = new QWidget(pcMain);
    auto* streamsLayout = new QVBoxLayout(streams);
    fStreamsPage = new TEditMonitoredStreamsForm(streams, iInstance);
    streamsLayout->addWidget(fStreamsPage);
    // The page works on the module's own list object, the same one SaveConfig later takes the
    // configuration from.
    fStreamsPage->SetList(fModule->GetStreams().Get());
    pcMain->addTab(streams, Tr("Streams"));
    auto* actions = new QWidget(pcMain);
    auto* actionsLayout = new QVBoxLayout(actions);
    tcActions = new QTabBar(actions);
    // Tabs are added in the order of the enumeration's values, so tab index 1 stands for value 1.
    // tcActionsChange relies on this when it casts the index back; inserting or moving a tab would
    // show the wrong list.
    for (int list = 0; list < TEnum<TStreamMonitorActionList>::Table().Count(); ++list)
        tcActions->addTab(TEnum<TStreamMonitorActionList>::ToCaption(static_cast<TStreamMonitorActionList>(list)));
    actionsLayout->addWidget(tcActions);
    fActionsPage = new TEditActionListForm(actions, iInstance);
    actionsLayout->addWidget(fActionsPage, 1);
    pcMain->addTab(actions, Tr("Actions"));
    // Connected only now, since QTabBar already emits currentChanged when its first tab is added,
    // and at that point fActionsPage was still null.
    connect(tcActions, &QTabBar::currentChanged, this, [this] { tcActionsChange(); });
    // That first change went by unheard, so the editor gets its initial list by a direct call.
    tcActionsChange();
}

TStreamMonitorConfigPageForm::~TStreamMonitorConfigPageForm() = default;

void TStreamMonitorConfigPageForm::tcActionsChange()
{
    // A tab bar without a current tab reports -1, which becomes 0, so the cast never sees a
    // negative value.
    const auto list = static_cast<TStreamMonitorActionList>(qMax(0, tcActions->currentIndex()));
    fActionsPage->SetActionList(fModule->GetActionList(list).Get());
}

void TStreamMonitorConfigPageForm::SaveConfig()
{
    // Without a configuration the streams are not written, but the action lists below still go to
    // their files.
    if (IConfiguration* config = Instance()->GetConfig())
        config->WriteMultiSectionValues(QStringLiteral("StreamMonitor"), QStringLiteral("Stream"),
                                        fModule->GetStreams()->GetConfig().Get());
    // Goes through every list, not just the one on the visible tab, as edits may have been made on
    // several tabs before saving. A list the module does not supply is skipped.
    for (int list = 0; list < TEnum<TStreamMonitorActionList>::Table().Count(); ++list) {
        const auto type = static_cast<TStreamMonitorActionList>(list);
        if (const TRef<IActionList> actions = fModule->GetActionList(type))
            actions->SaveToFile(TStreamMonitorModule::ActionListFileName(Instance(), type));
    }
}
