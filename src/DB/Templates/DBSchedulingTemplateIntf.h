#pragma once

// What the template routes need of every scheduling template, whatever its
// kind (hour, music or transition template): its row ID, which the stored
// documents never hold, and the name and description that the template
// table repeats beside the XML text. The template classes implement it
// beside their own interface; the factory finds them under it by class ID.

#include "Classes/Persistence/SerializableIntf.h"

#include <QString>

class IDBSchedulingTemplate : public virtual ISerializable
{
    KV_INTERFACE_ID("{B1BBF448-E387-49F1-ABB1-2E45E277E39E}")
public:
    virtual QString GetID() const = 0;
    virtual void SetID(const QString& iValue) = 0;
    virtual QString GetName() const = 0;
    virtual void SetName(const QString& iValue) = 0;
    virtual QString GetDescription() const = 0;
    virtual void SetDescription(const QString& iValue) = 0;

protected:
    ~IDBSchedulingTemplate() override = default;
};
