#pragma once

// A serializable dictionary: persistent values by key, with typed getters
// and setters. Keys may be paths ("a/b"): GetKeysForPrefix gives the keys
// directly under a prefix, GetKeysRecursively every key below it.
// Get<Type> raises for a missing key or a value of another kind,
// Get<Type>Def gives the default then, TryGet<Type> answers false.

#include "Classes/Persistence/SerializableIntf.h"

#include <QString>
#include <QStringList>

class IPersistentArray;
class IPersistentObject;
class IPersistentStorage;

class ISerializableDictionary : public virtual ISerializable
{
    KV_INTERFACE_ID("{184185F7-8ECB-4D2D-8BE4-132D4A18C50E}")
public:
    virtual bool TryGetValue(const QString& iKey, TRef<IPersistentStorage>& oValue) const = 0;
    virtual TRef<IPersistentStorage> GetValue(const QString& iKey) const = 0;
    virtual void SetValue(const QString& iKey, IPersistentStorage* iValue) = 0;
    // The whole dictionary as one persistent object (a copy).
    virtual TRef<IPersistentObject> AsPersistentObject() const = 0;
    virtual QStringList GetKeys() const = 0;
    virtual QStringList GetKeysForPrefix(const QString& iPrefix) const = 0;
    virtual QStringList GetKeysRecursively(const QString& iPrefix) const = 0;
    virtual bool TryGetBoolean(const QString& iKey, bool& oValue) const = 0;
    virtual bool GetBoolean(const QString& iKey) const = 0;
    virtual bool GetBooleanDef(const QString& iKey, bool iDefault) const = 0;
    virtual void SetBoolean(const QString& iKey, bool iValue) = 0;
    virtual bool TryGetNumber(const QString& iKey, double& oValue) const = 0;
    virtual double GetNumber(const QString& iKey) const = 0;
    virtual double GetNumberDef(const QString& iKey, double iDefault) const = 0;
    virtual void SetNumber(const QString& iKey, double iValue) = 0;
    virtual bool TryGetInteger(const QString& iKey, qint64& oValue) const = 0;
    virtual qint64 GetInteger(const QString& iKey) const = 0;
    virtual qint64 GetIntegerDef(const QString& iKey, qint64 iDefault) const = 0;
    virtual void SetInteger(const QString& iKey, qint64 iValue) = 0;
    virtual bool TryGetString(const QString& iKey, QString& oValue) const = 0;
    virtual QString GetString(const QString& iKey) const = 0;
    virtual QString GetStringDef(const QString& iKey, const QString& iDefault) const = 0;
    virtual void SetString(const QString& iKey, const QString& iValue) = 0;
    virtual bool TryGetObject(const QString& iKey, TRef<IPersistentObject>& oValue) const = 0;
    virtual TRef<IPersistentObject> GetObject(const QString& iKey) const = 0;
    virtual TRef<IPersistentObject> GetObjectDef(const QString& iKey, IPersistentObject* iDefault) const = 0;
    virtual void SetObject(const QString& iKey, IPersistentObject* iValue) = 0;
    virtual bool TryGetArray(const QString& iKey, TRef<IPersistentArray>& oValue) const = 0;
    virtual TRef<IPersistentArray> GetArray(const QString& iKey) const = 0;
    virtual TRef<IPersistentArray> GetArrayDef(const QString& iKey, IPersistentArray* iDefault) const = 0;
    virtual void SetArray(const QString& iKey, IPersistentArray* iValue) = 0;

protected:
    ~ISerializableDictionary() override = default;
};
