#pragma once

// The aircheck recorder's module: its four actions, the eight record
// inputs "Aircheck_Input1" .. "Aircheck_Input8" of the record routing, and
// (until the recorder has its screen object) one recorder with the default
// settings that takes the AIRCHECK commands.

#include "Classes/Objects/Module.h"
#include "modules/Encoder/Recorders/AircheckRecorder.h"

class TAircheckRecorderModule : public TModule
{
    KV_CLASS(TAircheckRecorderModule, TModule)

public:
    explicit TAircheckRecorderModule(IInstanceData* iInstance);
    void Initialize() override;
    void Finalize() override;
    TAircheckRecorder* GetRecorder() const { return fRecorder.Get(); }

protected:
    ~TAircheckRecorderModule() override;

private:
    TRef<TAircheckRecorder> fRecorder;
};
