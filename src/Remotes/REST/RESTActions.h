#pragma once

// Actions that reach another instance's REST remote. TBaseRESTAction keeps
// where that server is and how to sign in (a bearer token, when set,
// replaces user and password); TRESTExecuteCommandAction sends a text
// command to its "/execute" endpoint, so one instance can drive another.

#include "Actions/BaseAction.h"

#include <QString>
#include <QtGlobal>

class IRESTAction : public virtual IAction
{
    KV_INTERFACE_ID("{0C7E2A49-3D5B-4F86-A1E9-6B2C8D4F7A13}")

protected:
    ~IRESTAction() override = default;
};

class IRESTExecuteCommandAction : public virtual IRESTAction
{
    KV_INTERFACE_ID("{9D41B6E2-7A3C-4B58-8E0F-2C5A9B7D1E64}")

protected:
    ~IRESTExecuteCommandAction() override = default;
};

class TBaseRESTAction : public TBaseAction, public virtual IRESTAction
{
    KV_CLASS(TBaseRESTAction, TBaseAction)

public:
    explicit TBaseRESTAction(IInstanceData* iInstance);

    // The server's base URL without credentials (what may be shown).
    QString GetBaseURL() const;
    // The base URL with the credentials the requests carry.
    QString GetAuthenticatedBaseURL() const;

protected:
    ~TBaseRESTAction() override;

    QString fHost;
    qint32 fPort = 9300;
    bool fUseSSL = false;
    QString fPath;
    QString fUser;
    QString fPassword;
    QString fToken;
};

class TRESTExecuteCommandAction final : public TBaseRESTAction, public virtual IRESTExecuteCommandAction
{
    KV_CLASS(TRESTExecuteCommandAction, TBaseRESTAction)

public:
    explicit TRESTExecuteCommandAction(IInstanceData* iInstance);

protected:
    ~TRESTExecuteCommandAction() override;

    // Expands the command's variables and posts it; failures raise (the
    // base retries and logs them).
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    QString fCommand;
};
