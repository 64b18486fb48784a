// The REST server's own readers of outside input: query and form
// parameters, and the file server's mapping of a path to a file, which must
// never leave its root.

#include "Remotes/REST/RESTRemote.h"
#include "Remotes/REST/SimpleRESTServer.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const TRESTParameters parameters = TSimpleRESTServer::DecodeParameters(bytes);
    if (!bytes.isEmpty() && parameters.size() != bytes.count('&') + 1)
        std::abort();

    static const QString root = QDir::currentPath();
    static const TRef<TFileServerRESTPlugin> files = MakeRef<TFileServerRESTPlugin>(true, root, QStringLiteral("/web"));
    const QString file = files->ResolveFile(QStringLiteral("/web/") + QString::fromUtf8(bytes));
    if (!file.isEmpty() && !file.startsWith(QDir(root).canonicalPath() + u'/'))
        std::abort();
    return 0;
}
