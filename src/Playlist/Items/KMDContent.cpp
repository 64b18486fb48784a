/*
 * Turns the raw bytes of a sidecar into a document, its root element and a usable duration,
 * without touching an item. When actions are to be ignored, they are taken out of the tree before
 * the result is returned, so a caller that loads the element never meets them.
 */
#include "Playlist/Items/KMDContent.h"

#include "Foundation/DurationTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <cmath>

namespace {

const QString cActionsCueDataItemClassID = QStringLiteral("Actions");

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// So no action of the sidecar is ever made.
void DropActions(ISXMLDocument* iDocument, ISXMLNode* iElement)
{
    // Nodes are collected first and moved afterwards, because moving one during the walk would
    // shift the rest: with StartActions at 0 and StopActions at 1, taking out the first at once
    // would put the second at 0 while the loop goes on to 1.
    QList<TRef<ISXMLNode>> toDrop;
    const TRef<ISXMLNodeList> children = iElement->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
        const TRef<ISXMLNode> child = children->GetItem(i);
        if (!IsElementNode(*child))
            continue;
        const QString name = child->GetNodeName();
        if (name == QLatin1String("StartActions") || name == QLatin1String("StopActions")) {
            toDrop.append(child);
        } else if (name == QLatin1String("CueData")) {
            // Only the cue items of class Actions go; the other cue data stays.
            const TRef<ISXMLNodeList> cueItems = child->GetChildNodes();
            for (int j = 0; j < cueItems->GetCount(); ++j) {
                const TRef<ISXMLNode> cueItem = cueItems->GetItem(j);
                if (IsElementNode(*cueItem) &&
                    cueItem->GetAttribute(QStringLiteral("Class")) == cActionsCueDataItemClassID)
                    toDrop.append(cueItem);
            }
        }
    }
    // Appending a node to another element of its document moves it there.
    const TRef<ISXMLNode> dropped = iDocument->CreateElement(QStringLiteral("Dropped"));
    // The new element is never attached to the tree, so whatever is moved into it is no longer
    // below the item element.
    for (const TRef<ISXMLNode>& node : toDrop)
        dropped->AppendChild(node.Get());
}

} // namespace

TKMDContent ParseKMDContent(const QByteArray& iBytes, bool iIgnoreActions)
{
    TKMDContent result;
    result.Document = CreateXMLDoc();
    result.Document->SetXMLUTF8(iBytes);
    result.Element = result.Document->GetDocumentElement();
    if (!result.Element)
        throw EMessage(Tr("The file holds no item"));
    TRef<ISXMLNode> duration;
    if (result.Element->TrySelectNode(QStringLiteral("Duration"), duration)) {
        const double seconds = ParseTimeValue(duration->GetNodeText(), 0.0);
        // Text such as "nan", a zero or a negative length leaves Duration at 0, which readers take
        // as no length named.
        if (std::isfinite(seconds) && seconds > 0.0)
            result.Duration = seconds;
    }
    if (iIgnoreActions)
        DropActions(result.Document.Get(), result.Element.Get());
    return result;
}
