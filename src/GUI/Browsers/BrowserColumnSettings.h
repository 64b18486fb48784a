#pragma once

// The column layout of a tree pane as a preset keeps it: the attributes
// "ColumnWidths" (one width per column in index order, 0 for a hidden
// column), "ColumnOrder" (for each display position the column index),
// "SortColumn" and "SortDirection" ("Ascending" or "Descending"; both only
// when the header shows sort glyphs).
//
// The settings are applied to a plain picture of the header
// (THeaderLayout), so the rules hold without a widget and for any text a
// preset brings: bad numbers keep what the header had, entries past the
// last column are ignored.

#include <QString>
#include <Qt>

#include <vector>

class ISXMLNode;
class QHeaderView;

struct TBrowserColumnSettings
{
    QString Widths;
    QString Order;
    QString SortColumn;
    QString SortDirection;

    bool IsEmpty() const { return Widths.isEmpty(); }
};

struct THeaderLayout
{
    std::vector<int> Widths;
    std::vector<bool> Visible;
    // For each display position the column index.
    std::vector<int> Order;
    bool SortGlyphs = false;
    int SortColumn = -1;
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
};

// The widest column a preset may ask for.
inline constexpr int cMaxColumnWidth = 10000;

TBrowserColumnSettings ReadColumnSettings(const ISXMLNode* iNode);
// Nothing when iSettings has no widths.
void ApplyColumnSettings(THeaderLayout& ioLayout, const TBrowserColumnSettings& iSettings);
TBrowserColumnSettings ColumnSettingsOf(const THeaderLayout& iLayout);
void WriteColumnSettings(ISXMLNode* iNode, const TBrowserColumnSettings& iSettings);

// The picture of a tree's header and its application (BaseVTBrowserForm.cpp).
THeaderLayout LayoutOfHeader(const QHeaderView& iHeader);
void ApplyLayoutToHeader(QHeaderView& ioHeader, const THeaderLayout& iLayout);
