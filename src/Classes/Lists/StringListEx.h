#pragma once

// String lists that tell their owner when an outermost update begins and
// ends, and the name=value list of a playlist item's free attributes.

#include "Foundation/StringList.h"

class ISXMLNode;

class TStringListEx : public TStringList
{
public:
    // Called after the list's own notification, for the outermost bracket only.
    void SetOnBeginUpdate(TNotifyEvent iEvent) { fOnBeginUpdate = std::move(iEvent); }
    void SetOnEndUpdate(TNotifyEvent iEvent) { fOnEndUpdate = std::move(iEvent); }

protected:
    void SetUpdateState(bool iUpdating) override;

private:
    TNotifyEvent fOnBeginUpdate;
    TNotifyEvent fOnEndUpdate;
};

class TUserDataStringList : public TStringListEx
{
public:
    // Replaces the lines, inside one update, by "name=value" for every child
    // "Item" of iXML whose last "Name" child has a text and that has a
    // "Value" child (its last one counts; an empty value is kept).
    void LoadFromXML(ISXMLNode* iXML);
};
