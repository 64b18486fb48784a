/*
 * Declares, purely through class attributes, which stream monitor windows and screen objects the
 * program can obtain from this hidden module.
 */
#include "modules/StreamMonitor/Forms/StreamMonitorFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/StreamMonitor/Forms/StreamMonitorConfigPageForm.h"
#include "modules/StreamMonitor/Forms/StreamMonitorToolWindowForm.h"

KV_DEFINE_CLASS(TStreamMonitorFormsModule, [](TClassInfoBuilder<TStreamMonitorFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamMonitorForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TStreamMonitorToolWindowConfigObject>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TStreamMonitorToolWindowForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TStreamMonitorConfigPageForm>(), 0));
    // TEditMonitoredStreamsForm has no entry in this list, as the configuration page constructs it
    // directly.
    b.Attribute(ProvidesFormAttribute(ClassOf<TMonitoredStreamConfigForm>(), 0));
})
