#pragma once

// A browser preset file (".kvb") as read: a "Browsers" element with one
// child per pane in display order (each named by the pane's class ID) and
// "ActivePage", the active pane's index. Parsing needs nothing but the
// foundation, so the reader is fuzzed on its own.

#include "Foundation/Interface.h"

#include <QByteArray>
#include <QList>

class ISXMLNode;

// Preset files beyond this size are refused.
inline constexpr qint64 cMaxPresetFileSize = 4ll * 1024 * 1024;

// Its pane elements in order and the active index (-1 when absent or no
// number).
struct TBrowserPreset
{
    QList<TRef<ISXMLNode>> Panes;
    int ActivePage = -1;
};

// Raises the XML layer's error for text that is no XML and EMessage for
// another root element.
TBrowserPreset ParseBrowserPreset(const QByteArray& iBytes);
