#pragma once

// Readers of the requests the mock Nexus server received.

#include "Foundation/SXMLDocument.h"
#include "modules/Nexus/MockNexusServer.h"

#include <QStringList>

// The request document a server received.
inline TRef<ISXMLDocument> RequestDocument(const TNexusServerRequest& iRequest)
{
    const TRef<ISXMLDocument> document = MakeRef<TSXMLDocument>();
    document->SetXMLUTF8(iRequest.Body);
    return document;
}

// The "id" of every "field" element below iPath of the request.
inline QStringList RequestFieldIDs(const TNexusServerRequest& iRequest, const QString& iPath)
{
    QStringList ids;
    const TRef<ISXMLNodeList> nodes = RequestDocument(iRequest)->GetDocumentElement()->SelectNodes(iPath);
    for (int i = 0; i < nodes->GetCount(); ++i)
        ids.append(nodes->GetItem(i)->GetAttribute(QStringLiteral("id")));
    return ids;
}

inline QStringList Commands(const QList<TNexusServerRequest>& iRequests)
{
    QStringList commands;
    for (const TNexusServerRequest& request : iRequests)
        commands.append(request.Command);
    return commands;
}

#define REQUIRE_MOCK_NEXUS(server) \
    ASSERT_TRUE((server).Available()) << (server).Error().toStdString()
