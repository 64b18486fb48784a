/*
 * Reads and writes fields of live objects through their class descriptions, and answers questions
 * about ancestry. Each typed getter or setter names the kind of access it expects; the shared
 * templates check that against what the field holds, convert the object's address to that of the
 * class declaring the field, and only then touch memory. The ancestry part walks the parent links,
 * converting addresses on the way or collecting the fields of the whole chain in storage order.
 */
#include "Foundation/ClassInfo.h"

#include <algorithm>

namespace {

quint32 MaskOfOrdinals(int iCount)
{
    // A count of 3 gives binary 111, that is 7. Shifting a 32-bit value by 32 is undefined, hence
    // the separate case for full masks.
    return iCount >= 32 ? ~quint32(0) : (quint32(1) << iCount) - 1;
}

} // namespace

// ---- TClassField ----

const void* TClassField::OwnerAddress(TConstObjectAddress iObject) const
{
    // A base part may lie at another address than the whole object, so the accessor must get the
    // address of the declaring class's part. Null when the object has no class or is of an
    // unrelated one; the assertion is normally compiled out of release builds, so callers check
    // for null again.
    const void* address = iObject.Class ? iObject.Class->AddressAs(iObject.Address, fDeclaringClass) : nullptr;
    Q_ASSERT_X(address, "TClassField", "the object is not of the field's class");
    return address;
}

template <class TAlternative>
const TAlternative* TClassField::AccessAs() const
{
    // Null when the field holds another alternative, for example when GetInteger is called on a
    // string field.
    const TAlternative* access = std::get_if<TAlternative>(&fAccess);
    Q_ASSERT_X(access, "TClassField", "the field was accessed as another type");
    return access;
}

// Its return type is deduced, so the definition has to stand before the getters that use it.
template <class TAlternative>
auto TClassField::GetValue(TConstObjectAddress iObject) const
{
    const TAlternative* access = AccessAs<TAlternative>();
    const void* owner = OwnerAddress(iObject);
    using V = decltype(access->Get(owner));
    // The decltype above is not evaluated, so a null access is not dereferenced there. With
    // assertions off, a wrong type or object reads as an empty value: 0, false, an empty string or
    // a null pointer.
    if (!access || !owner)
        return V{};
    return access->Get(owner);
}

template <class TAlternative, class V>
void TClassField::SetValue(TObjectAddress iObject, const V& iValue) const
{
    const TAlternative* access = AccessAs<TAlternative>();
    // The address came from a non-const object.
    void* owner = const_cast<void*>(OwnerAddress(iObject));
    // With assertions off, a write with the wrong type or object is dropped without notice.
    if (access && owner)
        access->Set(owner, iValue);
}

QString TClassField::GetString(TConstObjectAddress iObject) const
{
    return GetValue<TValueAccess<ftString, QString>>(iObject);
}

void TClassField::SetString(TObjectAddress iObject, const QString& iValue) const
{
    SetValue<TValueAccess<ftString, QString>>(iObject, iValue);
}

qint32 TClassField::GetInteger(TConstObjectAddress iObject) const
{
    return GetValue<TValueAccess<ftInteger, qint32>>(iObject);
}

void TClassField::SetInteger(TObjectAddress iObject, qint32 iValue) const
{
    SetValue<TValueAccess<ftInteger, qint32>>(iObject, iValue);
}

double TClassField::GetFloat(TConstObjectAddress iObject) const
{
    return GetValue<TValueAccess<ftFloat, double>>(iObject);
}

void TClassField::SetFloat(TObjectAddress iObject, double iValue) const
{
    SetValue<TValueAccess<ftFloat, double>>(iObject, iValue);
}

bool TClassField::GetBoolean(TConstObjectAddress iObject) const
{
    return GetValue<TValueAccess<ftBoolean, bool>>(iObject);
}

void TClassField::SetBoolean(TObjectAddress iObject, bool iValue) const
{
    SetValue<TValueAccess<ftBoolean, bool>>(iObject, iValue);
}

TDateTime TClassField::GetDateTime(TConstObjectAddress iObject) const
{
    return GetValue<TValueAccess<ftDateTime, TDateTime>>(iObject);
}

void TClassField::SetDateTime(TObjectAddress iObject, TDateTime iValue) const
{
    SetValue<TValueAccess<ftDateTime, TDateTime>>(iObject, iValue);
}

int TClassField::GetOrdinal(TConstObjectAddress iObject) const
{
    return GetValue<TValueAccess<ftEnum, int>>(iObject);
}

// Ordinals run from 0 to Count() - 1: with three values, 2 is stored and 3 raises before the
// object is touched. A field without an enumeration type skips the check.
void TClassField::SetOrdinal(TObjectAddress iObject, int iOrdinal) const
{
    // A value the enumeration does not have would be stored as it is.
    if (fEnumType && (iOrdinal < 0 || iOrdinal >= fEnumType->Count()))
        throw EArgumentOutOfRangeException(QStringLiteral("Value out of bounds"));
    SetValue<TValueAccess<ftEnum, int>>(iObject, iOrdinal);
}

quint32 TClassField::GetSetMask(TConstObjectAddress iObject) const
{
    return GetValue<TValueAccess<ftEnumSet, quint32>>(iObject);
}

void TClassField::SetSetMask(TObjectAddress iObject, quint32 iMask) const
{
    // Unlike SetOrdinal this does not raise: bits beyond the enumeration are cut off. With three
    // values the valid mask is 7, so binary 1010 is stored as 0010. Without an enumeration type
    // the mask is 0 and the set becomes empty.
    const quint32 valid = fEnumType ? MaskOfOrdinals(fEnumType->Count()) : 0;
    SetValue<TValueAccess<ftEnumSet, quint32>>(iObject, iMask & valid);
}

QByteArray TClassField::GetBytes(TConstObjectAddress iObject) const
{
    return GetValue<TValueAccess<ftBytes, QByteArray>>(iObject);
}

void TClassField::SetBytes(TObjectAddress iObject, const QByteArray& iValue) const
{
    SetValue<TValueAccess<ftBytes, QByteArray>>(iObject, iValue);
}

IInterface* TClassField::GetInterface(TConstObjectAddress iObject) const
{
    return GetValue<TObjectAccess<ftInterface, IInterface>>(iObject);
}

QObject* TClassField::GetQObject(TConstObjectAddress iObject) const
{
    return GetValue<TObjectAccess<ftQObject, QObject>>(iObject);
}

// ---- TClassInfo ----

bool TClassInfo::InheritsFrom(TClass iAncestor) const
{
    // A class counts as its own ancestor; a null iAncestor gives false.
    for (TClass current = this; current; current = current->fParent) {
        if (current == iAncestor)
            return true;
    }
    return false;
}

QList<TClass> TClassInfo::InheritanceChain() const
{
    QList<TClass> chain;
    // The walk goes upwards, so prepending puts the root first. Class configurations depend on
    // that order to let descendants override.
    for (TClass current = this; current; current = current->fParent)
        chain.prepend(current);
    return chain;
}

const void* TClassInfo::AddressAs(const void* iAddress, TClass iAncestor) const
{
    for (TClass current = this; current; current = current->fParent) {
        // Compared before converting, so the address returned already belongs to iAncestor. From C
        // through B to A it is converted twice, once per step; a level without a conversion
        // function passes it on unchanged.
        if (current == iAncestor)
            return iAddress;
        if (current->fToParent)
            iAddress = current->fToParent(iAddress);
    }
    return nullptr;
}

void TClassInfo::CompleteStorageFields()
{
    // Appends without clearing, so a second run would list every field twice. It stores pointers
    // into the fFields of each class in the chain, so those lists must be complete and stay
    // unmodified afterwards.
    QList<TClass> chain = InheritanceChain();
    // Reverses the classes only; fields within a class keep their order. The setting of this class
    // decides for the whole chain, whatever its ancestors use.
    if (fFieldOrder == foOwnFirst)
        std::reverse(chain.begin(), chain.end());
    for (TClass owner : chain) {
        for (const TClassField& field : owner->fFields)
            fStorageFields.append(&field);
    }
}

void TClassInfo::RaiseNotCreatable() const
{
    throw EClassNotCreatable(QStringLiteral("Class %1 cannot be created from its description").arg(fName));
}
