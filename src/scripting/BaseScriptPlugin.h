#pragma once

// The plug-in framework of scripts.
//
// A script plug-in (IScriptPlugin) adds native functions to every script:
// the host creates one per script object from the classes modules register
// under IScriptPlugin and calls OnCreate once, OnCompile before every
// compilation (declare functions there) and Finalize when the script goes.
//
// A notification plug-in (INotificationScriptPlugin) turns program messages
// into calls of script procedures with fixed names: its class names the
// message types it wants with SubscribeToAttribute, and after a successful
// compilation the routine fields it lists in BindMethods are bound to the
// script procedures of the same names (the field name without its "f":
// fOnOnAir is bound to the procedure OnOnAir, in any letter case). A field
// whose procedure the script lacks stays empty and is never called.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/CustomAttribute.h"
#include "modules/Scripting/ScriptPluginIntf.h"

#include <QList>
#include <QStringList>

#include <vector>

class IPlaylist;

class INotificationScriptPlugin : public virtual IInterface
{
    KV_INTERFACE_ID("{ACB9E607-206A-4DF7-8D22-FD8E625A7FE0}")
public:
    virtual void OnCompile(IScript* iScript) = 0;
    virtual void AfterCompile(IScript* iScript) = 0;
    virtual void ProcessMessage(const TMessageRec& iMessage) = 0;
    virtual QList<TMessageType> GetSubscribedMessages() const = 0;
    // Adds names of script procedures that other parts call directly.
    virtual void GetCachedMethodNames(QStringList& ioNames) const = 0;

protected:
    ~INotificationScriptPlugin() override = default;
};

class TScriptPluginClassConfig : public TUpdateObjectClassConfig
{
    KV_CLASS(TScriptPluginClassConfig, TUpdateObjectClassConfig)

public:
    explicit TScriptPluginClassConfig(TClass iClass);
};

// Base of script plug-ins: every descendant implements OnCreate, OnCompile
// and Finalize (an empty body is allowed).
class TBaseScriptPlugin : public TUpdateObject, public virtual IScriptPlugin
{
    KV_CLASS(TBaseScriptPlugin, TUpdateObject)

public:
    explicit TBaseScriptPlugin(IInstanceData* iInstance);

    void AfterCompile(IScript* iScript) override { Q_UNUSED(iScript); }
    // The playlist the script works on (may be null).
    void SetCurrentPlaylist(IPlaylist* iPlaylist) { fCurrentPlaylist = iPlaylist; }

protected:
    IPlaylist* fCurrentPlaylist = nullptr;
};

// Placed on a notification plug-in class once per message type it wants.
class SubscribeToAttribute : public TSingleAttribute<TMessageType>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TNotificationScriptPluginClassConfig : public TScriptPluginClassConfig
{
    KV_CLASS(TNotificationScriptPluginClassConfig, TScriptPluginClassConfig)

public:
    explicit TNotificationScriptPluginClassConfig(TClass iClass);
    // Every type once, in the order the attributes name them (root class first).
    const QList<TMessageType>& SubscribedMessageTypes() const { return fSubscribedMessageTypes; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QList<TMessageType> fSubscribedMessageTypes;
};

// The routine fields of a plug-in class to bind, by field name.
class TScriptMethodBinder
{
public:
    void Bind(const char* iFieldName, TScriptRoutine& oField) { fFields.emplace_back(iFieldName, &oField); }
    const std::vector<std::pair<const char*, TScriptRoutine*>>& Fields() const { return fFields; }

private:
    std::vector<std::pair<const char*, TScriptRoutine*>> fFields;
};

class TBaseNotificationScriptPlugin : public TUpdateObject, public virtual INotificationScriptPlugin
{
    KV_CLASS(TBaseNotificationScriptPlugin, TUpdateObject)

public:
    explicit TBaseNotificationScriptPlugin(IInstanceData* iInstance);

    void OnCompile(IScript* iScript) override { Q_UNUSED(iScript); }
    // Binds every field BindMethods lists (this class's and its ancestors').
    void AfterCompile(IScript* iScript) override;
    void ProcessMessage(const TMessageRec& iMessage) override { DoProcessMessage(iMessage); }
    QList<TMessageType> GetSubscribedMessages() const override;
    void GetCachedMethodNames(QStringList& ioNames) const override { Q_UNUSED(ioNames); }

protected:
    // Descendants list their fields and call their parent's BindMethods.
    virtual void BindMethods(TScriptMethodBinder& ioBinder) { Q_UNUSED(ioBinder); }
};
