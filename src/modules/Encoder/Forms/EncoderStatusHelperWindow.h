#pragma once

// TEncoderStatusHelperWindowForm ("Encoder Status"): a helper window that
// shows an encoder status screen object of its own (default options). It
// keeps its position under its class name, "TEncoderStatusHelperWindowForm".
// Raises "BassStreaming module not found." without the encoder module.
//
// GUI thread only.

#include "GUI/Windows/BaseHelperWindowForm.h"

class TEncoderStatusToolWindowConfigObject;
class TEncoderStatusToolWindowForm;

class TEncoderStatusHelperWindowForm : public TBaseHelperWindowForm
{
    KV_CLASS(TEncoderStatusHelperWindowForm, TBaseHelperWindowForm)

public:
    TEncoderStatusHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TEncoderStatusHelperWindowForm() override;

    TEncoderStatusToolWindowForm* StatusWindow() const { return fStatusWindow; }

private:
    TRef<TEncoderStatusToolWindowConfigObject> fConfig;
    TEncoderStatusToolWindowForm* fStatusWindow = nullptr;
};
