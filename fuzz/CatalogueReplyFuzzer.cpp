// The online catalogue's search replies: any bytes either give song tracks
// with numeric IDs or raise EConvertError.

#include "Classes/FileAccess/CatalogueTrackSearch.h"
#include "Foundation/Exceptions.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    try {
        for (const TCatalogueTrack& track :
             ParseCatalogueReply(QByteArray(reinterpret_cast<const char*>(iData), qsizetype(iSize)))) {
            for (const QChar c : track.TrackID)
                if (c < u'0' || c > u'9')
                    std::abort();
            if (track.TrackID.isEmpty())
                std::abort();
        }
    } catch (const EConvertError&) {
    }
    return 0;
}
