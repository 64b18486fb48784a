// A browser preset (".kvb") as it comes from disk: any bytes may stand in
// one. Reading either raises one of the program's exceptions or gives the
// pane elements, and every element's column layout applies to a header of
// three columns without leaving it: widths stay within bounds, the order
// stays a permutation of the columns, and the layout as saved reads back
// the same.

#include "Foundation/Exceptions.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/Browsers/BrowserColumnSettings.h"
#include "GUI/Browsers/BrowserPreset.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    if (iSize > size_t(cMaxPresetFileSize))
        return 0;
    TBrowserPreset preset;
    try {
        preset = ParseBrowserPreset(QByteArray(reinterpret_cast<const char*>(iData), qsizetype(iSize)));
    } catch (const Exception&) {
        return 0;
    }
    for (const TRef<ISXMLNode>& pane : preset.Panes) {
        THeaderLayout layout;
        layout.Widths = {100, 100, 100};
        layout.Visible = {true, true, true};
        layout.Order = {0, 1, 2};
        layout.SortGlyphs = true;
        ApplyColumnSettings(layout, ReadColumnSettings(pane.Get()));
        std::vector<int> order = layout.Order;
        std::sort(order.begin(), order.end());
        if (order != std::vector<int>{0, 1, 2} || layout.Widths.size() != 3)
            std::abort();
        for (const int width : layout.Widths)
            if (width < 1 || width > cMaxColumnWidth)
                std::abort();
        // What is saved reads back to the same layout.
        THeaderLayout again;
        again.Widths = {100, 100, 100};
        again.Visible = {true, true, true};
        again.Order = {0, 1, 2};
        again.SortGlyphs = true;
        ApplyColumnSettings(again, ColumnSettingsOf(layout));
        if (again.Visible != layout.Visible || again.Order != layout.Order || again.SortColumn != layout.SortColumn ||
            again.SortOrder != layout.SortOrder)
            std::abort();
        for (size_t column = 0; column < 3; ++column)
            if (layout.Visible[column] && again.Widths[column] != layout.Widths[column])
                std::abort();
    }
    return 0;
}
