#include "Remotes/REST/RESTPlugin.h"

QString RESTParameter(const TRESTParameters& iParameters, const QString& iName)
{
    for (const auto& [name, value] : iParameters)
        if (name.compare(iName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

int RESTIntegerParameter(const TRESTParameters& iParameters, const QString& iName)
{
    bool ok = false;
    const int value = RESTParameter(iParameters, iName).toInt(&ok);
    return ok ? value : 0;
}

void TRESTEndpointList::Add(const QString& iMethod, const QString& iDocumentPattern,
                                  const QString& iDescription, THandler iHandler)
{
    fEndpoints.append({iMethod, QRegularExpression(QStringLiteral("^(?:") + iDocumentPattern + QStringLiteral(")$")),
                       iDescription, std::move(iHandler)});
}

void TRESTEndpointList::Handle(const TRESTRequest& iRequest, TRef<IPersistentStorage>& oResponse) const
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

KV_DEFINE_CLASS(TBaseInstanceRESTPlugin, [](TClassInfoBuilder<TBaseInstanceRESTPlugin>& b) {
    b.Implements<IRESTPlugin>();
})

TBaseInstanceRESTPlugin::TBaseInstanceRESTPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TBaseInstanceRESTPlugin::~TBaseInstanceRESTPlugin() = default;
