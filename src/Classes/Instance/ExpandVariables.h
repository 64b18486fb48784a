#pragma once

// %-placeholders in templates (log lines and file names, mail bodies, export
// and import names, encoder metadata, actions): "%" followed by an optional
// "^" (upper-cases the value), one letter and an optional argument in braces,
// as "%^b", "%N{code}", "%T{hh:nn:ss+60}". "%%" gives "%", an unknown letter
// the empty string; a "%" before white space or at the end stays as it is.
// Values are not expanded again.
//
// Date and time letters show the context's CurrentTime, or the instance's
// clock (FakeNow) when it is -1: Y y M D h m s, w W (ISO week and its year),
// T{format[+-seconds]}, S{format} (the start time). Others: t r n (tab, CR,
// LF), g (unique ID), B (current title), ${width} (index), N{CODE|NAME|width}
// (region), R{name} (runtime data), x (computer), X (instance name), #
// (listeners of the streaming encoder, "0" without one).
//
// With an item: a b C (artist, title, comment), E (end type), U V (database
// and external ID), k K (icon file name, icon data as Base64), I J (item type
// key and caption), u{attribute}, d (actual duration in 100 ns), e l p
// (actual, item and effective playback duration: no argument the shortest
// number, {n} n decimals, else a duration format), L P (item and effective
// duration as "hh:nn:ss"), F{format} (expected end), c{cue position key}
// (cueable items), and for file items 1 2 3 4 (full path, name, name without
// extension, its first character) and i{tag}. Without an item these give the
// empty string.
//
// Width arguments are integers, 1 when absent or not a number; numbers are
// padded with leading zeros to the width. Widths and counts of "+" signs
// above 4096 raise EConvertError. Numbers shown as text follow the
// user's locale. Errors of the objects asked (an invalid date, a failing
// attribute list) reach the caller.

#include "Foundation/DateTimeTools.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

class IInstanceData;
class IPlaylist;
class IPlaylistItem;
struct TLoggingEvent;

struct TExpandVariablesContext
{
    // -1: the instance's clock when a placeholder is expanded.
    TDateTime CurrentTime{-1.0};
    // Seconds the reported item actually played.
    double ActualDuration = 0.0;
    TDateTime StartTime;
    // Of the play's logging ticket.
    QString UniqueID;
    // Running number, as of exported files.
    qint32 Index = 0;
    // The title reported, such as a stream title.
    QString CurrentTitle;
    quint8 Region = 0;

    static TExpandVariablesContext Default() { return {}; }
    // Index 0, everything else from the event.
    static TExpandVariablesContext FromLoggingEvent(const TLoggingEvent& iEvent);
};

// Default context, no item.
QString ExpandVariables(IInstanceData* iInstance, const QString& iTemplate);
// No item.
QString ExpandVariablesInContext(IInstanceData* iInstance, const TExpandVariablesContext& iContext,
                                 const QString& iTemplate);
// Default context.
QString ExpandItemVariables(IInstanceData* iInstance, IPlaylistItem* iItem, const QString& iTemplate);
// iItem may be null.
QString ExpandVariablesEx(IInstanceData* iInstance, const TExpandVariablesContext& iContext, IPlaylistItem* iItem,
                          const QString& iTemplate);
// The value of one placeholder; iItem may be null.
QString ExpandVariable(IInstanceData* iInstance, const TExpandVariablesContext& iContext, IPlaylistItem* iItem,
                       const QString& iArgument, QChar iLetter);

// As ExpandVariablesEx, where "+" signs after the "%" pick an item of
// iPlaylist (built as upcoming items: 0 the current one, 1.. the next ones):
// "%b" and "%+b" show the titles of items 0 and 1. An item beyond the list
// (or no playlist) gives no item. For item 0 the start time is the current
// time less the actual duration, for the others the start time the playlist
// calculated for them.
QString ExpandPlaylistVariables(IInstanceData* iInstance, const TExpandVariablesContext& iContext,
                                IPlaylist* iPlaylist, const QString& iTemplate);

// The file of a scheduler import: iFolder, a "/" unless it ends in one, and
// iNameTemplate, where "%B" becomes the block number, "%2B" and "%3B" the
// block number and "%2N" and "%3N" the region with at least two and three
// digits; then every placeholder above is expanded with iDate as the current
// time and iRegion as the region.
QString FormatImportFileName(IInstanceData* iInstance, const QString& iFolder, const QString& iNameTemplate,
                             quint8 iRegion, int iBlock, TDateTime iDate);
