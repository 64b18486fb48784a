// Feeds arbitrary bytes, as a user may pick any file to import, to the
// template assignment file reader: a refused file changes nothing; an
// accepted one touches only the chosen condition, and what it gave is
// written again and reads back the same.

#include "DB/GUI/DBTemplateAssignmentFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    TDBTemplateAssignmentArray array;
    array.At(tacDefault, 1, 0) = QStringLiteral("kept");
    array.At(tacOddWeekNumber, 2, 3) = QStringLiteral("replaced");
    const TDBTemplateAssignmentArray before = array;
    if (!LoadAssignmentFile(bytes, array, tacOddWeekNumber)) {
        if (array.Cells != before.Cells)
            std::abort();
        return 0;
    }
    if (array.At(tacDefault, 1, 0) != QStringLiteral("kept"))
        std::abort();
    TDBTemplateAssignmentArray again;
    if (!LoadAssignmentFile(SaveAssignmentFile(array, tacOddWeekNumber), again, tacOddWeekNumber))
        std::abort();
    if (again.Cells[int(tacOddWeekNumber)] != array.Cells[int(tacOddWeekNumber)])
        std::abort();
    return 0;
}
