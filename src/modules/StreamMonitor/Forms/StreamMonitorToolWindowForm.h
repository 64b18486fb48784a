#pragma once

// The stream monitor status screen object ("StreamMonitorStatus", "Stream
// Monitor Status"): the monitored streams with their priority and state,
// available ones green, the one on air red. A double click on a row opens
// the Control Panel at the stream monitor's page. No settings of its own;
// without the stream monitor module the window raises "Module not found".
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"
#include "GUI/Windows/ToolWindowIntf.h"

class IStreamMonitorModule;
class TConfigObjectListTreeView;

// The kind of the screen object, as the other screen objects have one; no
// operations of its own.
class IStreamMonitorToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{BA12897B-B7C8-4B0D-8552-C452D7ED39BD}")

protected:
    ~IStreamMonitorToolWindow() override = default;
};

class TStreamMonitorToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IStreamMonitorToolWindow
{
    KV_CLASS(TStreamMonitorToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TStreamMonitorToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TStreamMonitorToolWindowConfigObject() override;
};

class TStreamMonitorToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TStreamMonitorToolWindowForm, TBaseToolWindowForm)

public:
    TStreamMonitorToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                 IInstanceData* iInstance);
    ~TStreamMonitorToolWindowForm() override;

    TConfigObjectListTreeView* TreeView() const { return fTreeView; }

private:
    TRef<IStreamMonitorModule> fSMModule;
    TConfigObjectListTreeView* fTreeView = nullptr;
};
