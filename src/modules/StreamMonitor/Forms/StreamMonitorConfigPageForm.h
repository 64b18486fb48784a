#pragma once

// The stream monitor's user side:
// - TStreamMonitorConfigPageForm ("Stream Monitor", also in the running
//   instance's Control Panel): tab "Streams" edits the module's live stream
//   list, tab "Actions" the two action lists ("When on air", "When off
//   air"). Save writes the streams as the numbered sections "Stream" of
//   category "StreamMonitor" and each action list to its ".kva" file.
// - TEditMonitoredStreamsForm: the list page of the streams.
// - TMonitoredStreamConfigForm ("Configure Stream"): the URL, description,
//   priority (1 to 100) and check interval (1 to 60 s) of one stream.
// Without the stream monitor module the page raises "Module not found".
//
// GUI thread only.

#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

class IStreamMonitorModule;
class QLineEdit;
class QSpinBox;
class QTabBar;
class QTabWidget;
class TEditActionListForm;

class TEditMonitoredStreamsForm : public TConfigObjectListConfigPageForm
{
    KV_CLASS(TEditMonitoredStreamsForm, TConfigObjectListConfigPageForm)

public:
    TEditMonitoredStreamsForm(QWidget* iParent, IInstanceData* iInstance);
    ~TEditMonitoredStreamsForm() override;
};

class TMonitoredStreamConfigForm : public TBaseConfigForm
{
    KV_CLASS(TMonitoredStreamConfigForm, TBaseConfigForm)

public:
    TMonitoredStreamConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TMonitoredStreamConfigForm() override;

    QLineEdit* URLEdit() const { return edURL; }
    QLineEdit* DescriptionEdit() const { return edDescription; }
    QSpinBox* Priority() const { return udPriority; }
    QSpinBox* CheckInterval() const { return udCheckInterval; }

private:
    QLineEdit* edURL = nullptr;
    QLineEdit* edDescription = nullptr;
    QSpinBox* udPriority = nullptr;
    QSpinBox* udCheckInterval = nullptr;
};

class TStreamMonitorConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TStreamMonitorConfigPageForm, TBaseConfigPageForm)

public:
    TStreamMonitorConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TStreamMonitorConfigPageForm() override;

    void SaveConfig() override;
    void tcActionsChange();

    QTabWidget* Pages() const { return pcMain; }
    TEditMonitoredStreamsForm* StreamsPage() const { return fStreamsPage; }
    QTabBar* ActionTabs() const { return tcActions; }
    TEditActionListForm* ActionsPage() const { return fActionsPage; }

private:
    TRef<IStreamMonitorModule> fModule;
    QTabWidget* pcMain = nullptr;
    TEditMonitoredStreamsForm* fStreamsPage = nullptr;
    QTabBar* tcActions = nullptr;
    TEditActionListForm* fActionsPage = nullptr;
};
