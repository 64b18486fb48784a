#pragma once

// The newest item of an RSS feed as the download action takes it: the URL
// of the first "/rss/channel/item/enclosure". Feeds come from outside, so
// a document type declaration (and with it every entity but the predefined
// ones) is refused rather than expanded.

#include <QString>

// Empty when the feed has no such element or it has no "url". Raises
// EMessage for text that is not well-formed XML, for a DTD and for a
// reference to an undeclared entity.
QString FindFeedEnclosureURL(const QString& iXML);
