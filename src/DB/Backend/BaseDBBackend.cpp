/*
 * Runs requests under the object's update lock; the short form builds a TDBRequest and takes the
 * same path.
 */
#include "DB/Backend/BaseDBBackend.h"

KV_DEFINE_CLASS(TBaseDBBackend, [](TClassInfoBuilder<TBaseDBBackend>&) {})

TBaseDBBackend::TBaseDBBackend(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
{
}

TRef<IPersistentStorage> TBaseDBBackend::ProcessRequest(const TDBRequest& iRequest,
                                                        IProgressIndicator* iProgressIndicator)
{
    TRef<IPersistentStorage> result;
    // The answer leaves the lambda by reference; if DoProcessRequest raises, nothing is returned.
    RunInUpdate([&] { result = DoProcessRequest(iRequest, iProgressIndicator); });
    return result;
}

TRef<IPersistentStorage> TBaseDBBackend::ProcessRequest2(const QString& iMethod, const QString& iURL,
                                                         const QString& iStation)
{
    TDBRequest request;
    // Set explicitly, because a new TDBRequest starts with DBAPIVersion.
    request.APIVersion = 1;
    request.Method = iMethod;
    request.Document = iURL;
    request.Station = iStation;
    return ProcessRequest(request, nullptr);
}
