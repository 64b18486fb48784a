/*
 * Registers two modules with the class system and lists, as attributes, the remote and log classes
 * each one provides. The code is declarative: there is no run-time logic here.
 */
#include "Remotes/Network/TCPRemoteModule.h"

#include "Remotes/Network/ArtNetDMXRemote.h"
#include "Remotes/Network/JSONRemotes.h"
#include "Remotes/Network/NetworkLogInterface.h"
#include "Remotes/Network/TCPClientRemote.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Remotes/Network/UDPServerRemote.h"

KV_DEFINE_CLASS(TTCPRemoteModule, [](TClassInfoBuilder<TTCPRemoteModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TCPRemote")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("TCP/IP Remote Control")));
    // ClassOf needs the provided type itself, so another kind of remote takes both its header
    // above and a line here.
    b.Attribute(ProvidesClassAttribute(ClassOf<TTCPClientRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TTCPServerRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TUDPServerRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TJSONServerRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TJSONClientRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TTCPLogInterface>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TUDPLogInterface>(), 0));
    // Makes the module known under its interface as well; the Art-Net module registers no
    // interface of its own.
    b.Implements<ITCPRemoteModule>();
})

KV_DEFINE_CLASS(TArtNetModule, [](TClassInfoBuilder<TArtNetModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ArtNet")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TArtNetDMXRemote>(), 0));
})
