/*
 * Forwards a string list's update brackets to optional callbacks, and refills a list with
 * name=value lines read from the children of an XML node. Loading clears and fills the list inside
 * one update scope, so listeners see a single change instead of one per line.
 */
#include "Classes/Lists/StringListEx.h"

#include "Foundation/SXMLDocument.h"
#include "Foundation/UpdateScope.h"

namespace {

const QString cItemTag = QStringLiteral("Item");
const QString cNameTag = QStringLiteral("Name");
const QString cValueTag = QStringLiteral("Value");

void AddItems(TStringList& oList, ISXMLNode& iXML)
{
    const TRef<ISXMLNodeList> items = iXML.GetChildNodes();
    for (int i = 0; i < items->GetCount(); ++i) {
        const TRef<ISXMLNode> item = items->GetItem(i);
        if (item->GetNodeName() != cItemTag)
            continue;
        TRef<ISXMLNode> nameNode;
        TRef<ISXMLNode> valueNode;
        const TRef<ISXMLNodeList> children = item->GetChildNodes();
        for (int j = 0; j < children->GetCount(); ++j) {
            TRef<ISXMLNode> child = children->GetItem(j);
            const QString childName = child->GetNodeName();
            // A repeated child overwrites the one found before it: Name "A" followed by Name "B"
            // leaves "B".
            if (childName == cNameTag)
                nameNode = std::move(child);
            else if (childName == cValueTag)
                valueNode = std::move(child);
        }
        if (!nameNode || !valueNode)
            continue;
        const QString name = nameNode->GetNodeText();
        if (!name.isEmpty())
            oList.Add(name + u'=' + valueNode->GetNodeText());
    }
}

} // namespace

void TStringListEx::SetUpdateState(bool iUpdating)
{
    TStringList::SetUpdateState(iUpdating);
    const TNotifyEvent& event = iUpdating ? fOnBeginUpdate : fOnEndUpdate;
    if (event)
        event(*this);
}

void TUserDataStringList::LoadFromXML(ISXMLNode* iXML)
{
    const TUpdateScope update(*this);
    // Comes before the null check, so a null node leaves the list empty instead of keeping its old
    // lines.
    Clear();
    if (iXML)
        AddItems(*this, *iXML);
}
