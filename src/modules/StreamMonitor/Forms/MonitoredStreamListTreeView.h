#pragma once

// How stream lists show their streams: "Stream" (the description with the
// URL in brackets, or the URL alone), "Priority" and, in the playout run
// mode, "State" (the state key); rows of available streams are green, rows
// of streams on air red. The list page and the status window apply it to
// their trees.

#include "GUI/Config/ConfigPage/ConfigObjectListConfigPageForm.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariant>

class TConfigObjectListTreeView;

class TMonitoredStreamListTreeView
{
public:
    TMonitoredStreamListTreeView() = delete;

    static QList<TListColumn> Columns(bool iPlayoutMode);
    // Empty for an object that is no stream.
    static QStringList CellTexts(IInterface* iObject, bool iPlayoutMode);
    // Green while available, red while on air, else none.
    static QVariant RowBackground(IInterface* iObject);
    static QColor AvailableColor() { return QColor(46, 204, 113); }
    static QColor OnAirColor() { return QColor(231, 76, 60); }
    // Columns, cells and rows on iTree (no sort glyphs).
    static void Apply(TConfigObjectListTreeView* iTree, bool iPlayoutMode);
};
