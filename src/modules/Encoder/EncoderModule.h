#pragma once

// The streaming encoder's module: provides the connection classes to the
// factory, creates the instance's one streaming encoder when the engine's
// module is there, and publishes its inputs as the playback devices
// "Encoder", "Encoder_Secondary" ... (device class "Encoder") that players
// route to. The ENCODER text commands are run by the encoder on its own
// queue; the module lists them.

#include "Classes/Objects/Module.h"
#include "modules/Encoder/EncoderModuleIntf.h"

class IBassStreamingEncoder;

class TEncoderModule : public TModule, public virtual IEncoderModule
{
    KV_CLASS(TEncoderModule, TModule)

public:
    explicit TEncoderModule(IInstanceData* iInstance);

    void Initialize() override;
    void Finalize() override;
    TRef<IStrings> GetCommandList() override;
    TRef<IEncoder> GetEncoder() const override;
    // The encoder as its full interface; null while there is none.
    TRef<IBassStreamingEncoder> GetStreamingEncoder() const;

protected:
    ~TEncoderModule() override;

private:
    TRef<IBassStreamingEncoder> fEncoder;
};
