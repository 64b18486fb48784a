// Feeds arbitrary bytes, as another process may put them on the clipboard
// or into a drop under the library item list's format, to the document
// reader: whatever it accepts is written again and reads back the same.

#include "Classes/Config/EnumerationTables.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/GUI/DBItemListClipboard.h"
#include "Foundation/PersistentStorage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct TFuzzEnvironment
{
    TFuzzEnvironment()
    {
        BuildEnumerationTables();
        RegisterDatabaseEnumerationTables();
    }
};

bool SameDocument(const TClipboardData& iA, const TClipboardData& iB)
{
    return iA.Operation == iB.Operation && iA.Items == iB.Items && iA.State.DisplayType == iB.State.DisplayType &&
           iA.State.ToPersistentObject()->AsJSon(false, false) == iB.State.ToPersistentObject()->AsJSon(false, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    static const TFuzzEnvironment environment;
    TClipboardData data;
    if (!ParseItemListClipboard(QByteArray(reinterpret_cast<const char*>(iData), qsizetype(iSize)), data))
        return 0;
    if (data.Items.size() > cMaxItemListClipboardItems)
        std::abort();
    const QByteArray written = data.ToPersistentObject()->AsJSon(true, false).toUtf8();
    TClipboardData again;
    if (!ParseItemListClipboard(written, again) || !SameDocument(data, again))
        std::abort();
    return 0;
}
