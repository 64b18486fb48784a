/*
 * Registers the module that offers the audio engine's forms to the program; it consists of class
 * attributes alone, each naming a form class.
 */
#include "modules/BassAudio/Forms/BassAudioFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/Forms/AudioRoutingActionConfigForm.h"
#include "modules/BassAudio/Forms/AudioRoutingConfigPageForm.h"
#include "modules/BassAudio/Forms/BassAudioDeviceDSPPluginsConfigPageForm.h"
#include "modules/BassAudio/Forms/BassASIOConfigPageForm.h"
#include "modules/BassAudio/Forms/BassAudioConfigPageForm.h"
#include "modules/BassAudio/Forms/BassNativeConfigPageForm.h"
#include "modules/BassAudio/Forms/BassWASAPIConfigPageForm.h"
#include "modules/BassAudio/Forms/FileEncoderSettingsConfigForm.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"

KV_DEFINE_CLASS(TBassAudioFormsModule, [](TClassInfoBuilder<TBassAudioFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("BassAudioForms")));
    b.Attribute(HiddenModuleAttribute());
    // ClassOf needs the complete form class, so a new form takes two changes here: its header
    // among the includes and its own attribute line. The two routing action forms are listed
    // separately because playback and recording each have their own class. The sound processing
    // page is provided as a whole; the list page it embeds is created by its constructor and needs
    // no entry.
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseParameterizedDSPPluginConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TPlaybackAudioRoutingActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TRecordAudioRoutingActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBassFileEncoderSettingsConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TAudioRoutingConfigPageForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBassAudioConfigPageForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBassNativeConfigPageForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBassWASAPIConfigPageForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBassASIOConfigPageForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBassAudioDeviceDSPPluginsConfigPageForm>(), 0));
})
