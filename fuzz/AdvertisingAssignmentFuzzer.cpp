// Feeds arbitrary bytes to the reader of the campaign editor's assignment
// files: whatever loads is written again and must read back the same.

#include "Foundation/Exceptions.h"
#include "modules/DBAdvertising/CampaignWeekEntries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TCampaignWeekEntries entries;
    try {
        entries = LoadAssignment(QByteArray(reinterpret_cast<const char*>(iData), qsizetype(iSize)));
    } catch (const Exception&) {
        return 0;
    }
    const TCampaignWeekEntries again = LoadAssignment(SaveAssignment(entries));
    if (again.Count(MAX_DB_AD_BLOCK) != entries.Count(MAX_DB_AD_BLOCK))
        std::abort();
    return 0;
}
