#pragma once

// TBaseConfigObjectForm: the window of a configuration object
// (TFormConfigObject). It holds the object it was made for; ApplyConfig
// copies the object's configuration into the window.
//
// GUI thread only.

#include "GUI/Windows/BaseInstanceForm.h"
#include "GUI/Windows/ToolWindowIntf.h"

class TBaseConfigObjectForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseConfigObjectForm, TBaseInstanceForm)

public:
    // What the configuration object creates its window with.
    using TVirtualConstructor = TBaseConfigObjectForm*(QWidget* iOwner, IFormConfigObject* iObject,
                                                       IInterface* iContext, IInstanceData* iInstance);

    TBaseConfigObjectForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseConfigObjectForm() override;

    IFormConfigObject* ConfigObject() const { return fConfigObject.Get(); }
    // Nothing in the base; descendants copy their configuration in.
    virtual void ApplyConfig() {}

private:
    TRef<IFormConfigObject> fConfigObject;
};
