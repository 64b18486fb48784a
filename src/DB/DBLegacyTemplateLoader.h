#pragma once

// Turns an hour template of the tables before schema 17 (templates,
// templateitems, templateitem_attributes) into the XML that the hour
// template class writes: a template made by the instance's factory, with
// the row's name and description and one random-pick entry ("Random") per
// old item, with its folder, item type and attribute conditions.

#include "DB/DBLegacyTemplateIntf.h"

class IInstanceData;

class TDBLegacyTemplateLoader final : public TRefCounted, public IDBLegacyTemplateLoader
{
public:
    explicit TDBLegacyTemplateLoader(IInstanceData* iInstance);

    // Raises "Invalid ID: %d" for a template without a row and EMessage
    // when the factory has no hour template class.
    QString LoadLegacyTemplateXML(ISQLConnection& iConnection, int iTemplateID) override;

protected:
    ~TDBLegacyTemplateLoader() override = default;

private:
    IInstanceData* fInstance;
};
