// The metadata sidecar as it comes from disk: any bytes may lie beside an
// audio file. Parsing either raises one of the program's exceptions or gives
// an element without actions and a finite, non-negative duration.

#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Items/KMDContent.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

bool HoldsActions(ISXMLNode* iElement)
{
    const TRef<ISXMLNodeList> children = iElement->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
        const TRef<ISXMLNode> child = children->GetItem(i);
        const QString name = child->GetNodeName();
        if (name == QLatin1String("StartActions") || name == QLatin1String("StopActions"))
            return true;
        if (name != QLatin1String("CueData"))
            continue;
        const TRef<ISXMLNodeList> cueItems = child->GetChildNodes();
        for (int j = 0; j < cueItems->GetCount(); ++j) {
            const TRef<ISXMLNode> cueItem = cueItems->GetItem(j);
            if (IsElementNode(*cueItem) && cueItem->GetAttribute(QStringLiteral("Class")) == QLatin1String("Actions"))
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    try {
        const TKMDContent content = ParseKMDContent(bytes, true);
        Check(static_cast<bool>(content.Element));
        Check(std::isfinite(content.Duration) && content.Duration >= 0.0);
        Check(!HoldsActions(content.Element.Get()));
    } catch (const Exception&) {
        // Refused input.
    }
    return 0;
}
