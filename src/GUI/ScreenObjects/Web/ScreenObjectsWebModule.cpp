/*
 * Registers the web browser object and its dialog with the program, and adjusts the web engine's
 * environment at start-up when the process runs as root.
 */
#include "GUI/ScreenObjects/Web/ScreenObjectsWebModule.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Web/WebBrowserToolWindow.h"
#include "GUI/ScreenObjects/Web/WebBrowserToolWindowConfig.h"
#include "logging/SystemLogIntf.h"

#include <QtGlobal>

#include <unistd.h>

KV_DEFINE_CLASS(TScreenObjectsWebModule, [](TClassInfoBuilder<TScreenObjectsWebModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ScreenObjectsWeb")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesClassAttribute(ClassOf<TWebBrowserToolWindowConfigObject>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TWebBrowserToolWindowConfigForm>(), 0));
})

bool DisableWebSandboxForRoot()
{
    // The effective user counts, so a program started by another user but running with root's
    // rights is included.
    if (geteuid() != 0)
        return false;
    // Qt WebEngine reads this variable when it starts, so setting it later would have no effect.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

void TScreenObjectsWebModule::Initialize()
{
    TModule::Initialize();
    if (DisableWebSandboxForRoot())
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcWarning, QStringLiteral("The program runs as root: the web browser's sandbox is switched off"));
}
