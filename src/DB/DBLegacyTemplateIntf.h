#pragma once

// Hour templates of schemas before 17 were rows of templateitems and
// templateitem_attributes; the upgrade to 17 turns each into the
// scheduler's XML form. The scheduler provides the conversion.

#include "Foundation/Interface.h"

#include <QString>

class ISQLConnection;

class IDBLegacyTemplateLoader : public virtual IInterface
{
    KV_INTERFACE_ID("{B3F0A8D4-6C21-4F7E-9E55-0D8A4C7B1E93}")
public:
    // The template iTemplateID read from the old tables on iConnection, as
    // its XML serialisation (not indented). Raises "Invalid ID: %d" when
    // the template has no row.
    virtual QString LoadLegacyTemplateXML(ISQLConnection& iConnection, int iTemplateID) = 0;

protected:
    ~IDBLegacyTemplateLoader() override = default;
};
