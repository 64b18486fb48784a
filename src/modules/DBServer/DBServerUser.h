#pragma once

// TDBServerUser: an account of the database server as a configuration
// object: a login, the password's digest, a description and the user's
// database permissions. The password itself is never kept: only the
// lower-case hexadecimal MD5 of its UTF-8 bytes, the form stored settings
// already hold, and digests are compared in constant time. The permissions
// are stored as their JSON text (key "Permissions").

#include "Classes/Config/ConfigObject.h"
#include "DB/Auth/DBPermissionsIntf.h"

#include <QString>

class IDBServerUser : public virtual IConfigObject
{
    KV_INTERFACE_ID("{6A0C3E51-92D7-4B8E-A1F4-7D25B9E0C386}")
public:
    virtual QString GetLogin() const = 0;
    virtual void SetLogin(const QString& iValue) = 0;
    // The stored digest.
    virtual QString GetPassword() const = 0;
    // Stores the digest of iValue.
    virtual void SetPassword(const QString& iValue) = 0;
    virtual QString GetDescription() const = 0;
    virtual void SetDescription(const QString& iValue) = 0;
    // The user's own object, not a copy.
    virtual TRef<IDBPermissions> GetPermissions() const = 0;
    // The login compared case-sensitively, the password by its digest.
    virtual bool Authenticate(const QString& iUser, const QString& iPassword) const = 0;

protected:
    ~IDBServerUser() override = default;
};

class TDBPermissions;

class TDBServerUser : public TConfigObject, public virtual IDBServerUser
{
    KV_CLASS(TDBServerUser, TConfigObject)

public:
    explicit TDBServerUser(IInstanceData* iInstance);

    QString GetLogin() const override;
    void SetLogin(const QString& iValue) override;
    QString GetPassword() const override;
    void SetPassword(const QString& iValue) override;
    QString GetDescription() const override;
    void SetDescription(const QString& iValue) override;
    TRef<IDBPermissions> GetPermissions() const override;
    bool Authenticate(const QString& iUser, const QString& iPassword) const override;
    // "login (description)", or the login alone without a description.
    QString GetCaption() const override;

    // The lower-case hexadecimal MD5 of iPassword's UTF-8 bytes.
    static QString PasswordDigest(const QString& iPassword);

protected:
    ~TDBServerUser() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    QString fLogin;
    QString fPassword;
    QString fDescription;
    const TRef<TDBPermissions> fPermissions;
};
