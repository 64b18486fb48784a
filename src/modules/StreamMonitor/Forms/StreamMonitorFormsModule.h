#pragma once

// The stream monitor's windows (its configuration page, the stream dialog
// and the status screen object); the monitor's library builds without
// widgets. A hidden module that the program registers right after the
// model's own.

#include "Classes/Objects/Module.h"

class TStreamMonitorFormsModule : public TModule
{
    KV_CLASS(TStreamMonitorFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TStreamMonitorFormsModule() override = default;
};
