/*
 * Produces an XML file from a logging event by using the configured template as a mould. DoLog
 * parses the template, lets FillNode walk the tree from the root and replace variables in place,
 * then saves the result under the expanded file name. Values go into nodes that are already
 * parsed, and a template that fails to parse raises EMessage before anything is saved.
 */
#include "logging/XMLLogInterface.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TXMLLogInterface, [](TClassInfoBuilder<TXMLLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("XML")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("XML file")));
    b.Implements<IXMLLogInterface>();
    b.Field("fFilename", &TXMLLogInterface::fFilename,
            PersistentStringAttribute(QStringLiteral("Filename"), QString()));
    b.Field("fXMLTemplate", &TXMLLogInterface::fXMLTemplate,
            PersistentStringAttribute(QStringLiteral("XMLTemplate"), QString()));
})

TXMLLogInterface::~TXMLLogInterface() = default;

QString TXMLLogInterface::GetDefaultCaption() const
{
    return QStringLiteral("%1 (%2)").arg(TBaseLogInterface::GetDefaultCaption(), fFilename);
}

void TXMLLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    TRef<ISXMLDocument> document;
    try {
        document = CreateXMLDocFromXML(fXMLTemplate);
    } catch (const Exception& error) {
        throw EMessage(QCoreApplication::translate("Kestrova", "Error parsing XML template: %1").arg(error.Message()));
    }
    // Without a root element nothing is filled, but the document is still saved.
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    if (root)
        FillNode(root.Get(), iEvent);
    document->SaveToFile(ExpandVariables(fFilename, iEvent), true);
}

void TXMLLogInterface::FillNode(ISXMLNode* iNode, const TInternalLoggingEvent& iEvent) const
{
    const TRef<TStringsAdapter> attributes = MakeRef<TStringsAdapter>();
    // The loop walks this separate list of names and values, so SetAttribute does not alter what
    // is being iterated.
    iNode->GetAttributes(attributes.Get());
    for (int index = 0; index < attributes->GetCount(); ++index)
        iNode->SetAttribute(attributes->GetName(index), ExpandVariables(attributes->GetValueFromIndex(index), iEvent));
    if (iNode->IsTextElement()) {
        iNode->SetNodeText(ExpandVariables(iNode->GetNodeText(), iEvent));
        return;
    }
    const TRef<ISXMLNodeList> children = iNode->GetChildNodes();
    for (int index = 0; index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        // Only elements are descended into, so text standing beside child elements keeps its
        // variables unexpanded.
        if (IsElementNode(*child))
            FillNode(child.Get(), iEvent);
    }
}
