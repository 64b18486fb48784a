/*
 * Keeps a server account whose login, password digest and description are registered as persistent
 * fields, while the permissions live in an object of their own. SetPassword and Authenticate turn
 * plain text into a digest through the same function, so the two sides compare in one form. The
 * fields are read and written through inherited locking helpers, and DoGetConfig and DoSetConfig
 * add the permissions text to what the base class stores.
 */
#include "modules/DBServer/DBServerUser.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "DB/Auth/DBPermissions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"

#include <QCryptographicHash>

KV_DEFINE_CLASS(TDBServerUser, [](TClassInfoBuilder<TDBServerUser>& b) {
    using C = TDBServerUser;
    b.Implements<IDBServerUser>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBServerUser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DBServer user")));
    b.Field("fLogin", &C::fLogin, PersistentStringAttribute(QStringLiteral("Login"), QString()));
    b.Field("fPassword", &C::fPassword, PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fDescription", &C::fDescription, PersistentStringAttribute(QStringLiteral("Description"), QString()));
})

namespace {

const QString cPermissionsKey = QStringLiteral("Permissions");

} // namespace

TDBServerUser::TDBServerUser(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fPermissions(MakeRef<TDBPermissions>())
{
}

TDBServerUser::~TDBServerUser() = default;

QString TDBServerUser::PasswordDigest(const QString& iPassword)
{
    return QString::fromLatin1(QCryptographicHash::hash(iPassword.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString TDBServerUser::GetLogin() const { return LockedRead(fLogin); }
void TDBServerUser::SetLogin(const QString& iValue) { LockedWrite(fLogin, iValue); }
QString TDBServerUser::GetPassword() const { return LockedRead(fPassword); }
// Takes plain text only: a digest passed in, such as the result of GetPassword, would be hashed
// again and no longer match the password.
void TDBServerUser::SetPassword(const QString& iValue) { LockedWrite(fPassword, PasswordDigest(iValue)); }
QString TDBServerUser::GetDescription() const { return LockedRead(fDescription); }
void TDBServerUser::SetDescription(const QString& iValue) { LockedWrite(fDescription, iValue); }
TRef<IDBPermissions> TDBServerUser::GetPermissions() const { return TRef<IDBPermissions>(fPermissions.Get()); }

bool TDBServerUser::Authenticate(const QString& iUser, const QString& iPassword) const
{
    const QByteArray digest = PasswordDigest(iPassword).toLatin1();
    return RunInRead([&] {
        // Both comparisons always run, so the time does not tell which failed.
        const bool loginMatches = ConstantTimeEquals(iUser.toUtf8(), fLogin.toUtf8());
        // An account without a stored digest is refused whatever password is given.
        const bool passwordMatches = !fPassword.isEmpty() && ConstantTimeEquals(digest, fPassword.toLatin1());
        return loginMatches && passwordMatches;
    });
}

QString TDBServerUser::GetCaption() const
{
    // Both fields are read inside one read section; two separate getter calls could pair an old
    // login with a new description.
    return RunInRead([&] {
        // The two-argument arg() replaces both markers in one pass, so a login that itself
        // contains %2 stays as typed.
        return fDescription.isEmpty() ? fLogin : QStringLiteral("%1 (%2)").arg(fLogin, fDescription);
    });
}

TRef<IConfigValues> TDBServerUser::DoGetConfig() const
{
    const TRef<IConfigValues> config = TConfigObject::DoGetConfig();
    config->WriteString(cPermissionsKey, fPermissions->AsString());
    return config;
}

void TDBServerUser::DoSetConfig(const IConfigValues* iConfig)
{
    TConfigObject::DoSetConfig(iConfig);
    // A section without the key keeps the permissions as they are.
    const QString permissions = iConfig->ReadString(cPermissionsKey, QString());
    if (!permissions.isEmpty())
        fPermissions->FromString(permissions);
}
