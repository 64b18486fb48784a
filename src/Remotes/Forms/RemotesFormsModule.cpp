#include "Remotes/Forms/RemotesFormsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Forms/BaseComPortRemoteConfigForm.h"
#include "Remotes/Forms/HIDRemoteConfigForms.h"
#include "Remotes/Forms/HotkeyRemoteConfigForm.h"
#include "Remotes/Forms/JoystickRemoteConfigForm.h"
#include "Remotes/Forms/K8055RemoteConfigForm.h"
#include "Remotes/Forms/NetworkRemoteConfigForms.h"
#include "Remotes/Forms/RESTActionConfigForms.h"
#include "Remotes/Forms/RESTLogInterfaceConfigForm.h"
#include "Remotes/Forms/RESTRemoteConfigForm.h"
#include "Remotes/Forms/StreamDeckRemoteConfigForm.h"

KV_DEFINE_CLASS(TRemotesFormsModule, [](TClassInfoBuilder<TRemotesFormsModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("RemotesForms")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TK8055RemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseHotkeyRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseHIDRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TIOWarriorRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TJoystickRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseComPortRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TTCPClientRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseTCPServerRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TTCPServerRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TUDPServerRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseNetworkLogInterfaceConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TArtNetDMXRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TRESTRemoteConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TRESTLogInterfaceConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TBaseRESTActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TRESTExecuteCommandActionConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TStreamDeckRemoteConfigForm>(), 0));
})
