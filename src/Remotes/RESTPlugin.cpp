/*
 * Routes REST requests to handlers: AddEndpoint registers a method with a document pattern, and
 * HandleRequest calls the first registered endpoint that fits both, leaving the response untouched
 * when none does.
 */
#include "Remotes/RESTPlugin.h"

QString RESTParameter(const TRESTParameters& iParameters, const QString& iName)
{
    // The first match wins. A missing parameter gives a null string, which isEmpty cannot tell
    // from an empty value.
    for (const auto& [name, value] : iParameters)
        if (name.compare(iName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

void TBaseRESTPlugin::AddEndpoint(const QString& iMethod, const QString& iDocumentPattern,
                                  const QString& iDescription, THandler iHandler)
{
    // The group makes the anchors cover every alternative of a pattern like "a|b". It does not
    // capture, so a pattern's own first group stays at index 1 of the texts the handler gets.
    fEndpoints.append({iMethod, QRegularExpression(QStringLiteral("^(?:") + iDocumentPattern + QStringLiteral(")$")),
                       iDescription, std::move(iHandler)});
}

void TBaseRESTPlugin::HandleRequest(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse)
{
    for (const TEndpointInfo& endpoint : fEndpoints) {
        if (endpoint.Method != iRequest.Method)
            continue;
        const QRegularExpressionMatch match = endpoint.Pattern.match(iRequest.Document);
        if (!match.hasMatch())
            continue;
        endpoint.Handler(iRequest, match.capturedTexts(), oResponse);
        return;
    }
}

void TBaseRESTPlugin::SetRawResponse(TRawRESTResponse& oResponse, const QByteArray& iData, const QString& iContentType)
{
    oResponse.ResponseNo = 200;
    oResponse.ContentType = iContentType;
    oResponse.Data = iData;
    oResponse.Handled = true;
}
