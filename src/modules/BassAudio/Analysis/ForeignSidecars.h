#pragma once

// Description files that other playout systems put beside audio files: the
// DBE line, the XML exports (title content, DABiS, Open Radio, TAKE), the
// pfmd cue file and the Ukimedia and Zenon text lines. Each reader turns a
// file's bytes into the fields it names; the metadata handler writes them
// into the item and clears from the wanted sets what the reader delivered.

#include "Foundation/CuePositionTypes.h"
#include "Foundation/PlaylistItemTypes.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

struct TSidecarFields
{
    std::optional<QString> Title;
    std::optional<QString> Artist;
    std::optional<QString> Comment;
    std::optional<QString> EndType;
    std::optional<QString> ExternalID;
    std::optional<TPlaylistItemType> ItemType;
    std::optional<double> Duration;
    std::optional<double> Amplification;
    // Seconds, in the order the file gives them.
    QList<QPair<TCuePositionType, double>> Cues;
    // Set only when the value is not empty (trimmed under the import option).
    QList<QPair<QString, QString>> Attributes;
    TMetadataParts ClearedParts;
    bool ClearAllCues = false;

    void SetCue(TCuePositionType iType, double iSeconds);
    // The position set last, else iDefault.
    double Cue(TCuePositionType iType, double iDefault = 0.0) const;
};

// What the configuration adds to the XML forms.
struct TSidecarMappings
{
    // Open Radio: attributes filled from child paths below "Morceau".
    QList<QPair<QString, QString>> OpenRadioFields;
    // ILikeMusic: the target of a field given its default target ("$TITLE",
    // "$ARTIST", "$COMMENT", "$ENDTYPE" or an attribute); empty drops it.
    // Unset: the defaults.
    std::function<QString(const QString& iField, const QString& iDefault)> ILikeMusicTarget;
};

// The readers raise on text they cannot use (the caller keeps nothing of
// that file); iDuration is the length the handler measured, 0 when unknown.
TSidecarFields ReadDBESidecar(const QByteArray& iBytes, double iDuration);
// Nothing when no form of the XML matches.
std::optional<TSidecarFields> ReadXMLSidecar(const QByteArray& iBytes, const TSidecarMappings& iMappings = {});
TSidecarFields ReadPfmdSidecar(const QByteArray& iBytes);
// Nothing when the line has too few fields.
std::optional<TSidecarFields> ReadUkimediaText(const QByteArray& iBytes, bool iGeneralWanted);
std::optional<TSidecarFields> ReadZenonText(const QByteArray& iBytes, bool iGeneralWanted);

// "h:m:s.f" or "m:s.f", else the program's time value; iDefault for other text.
double SidecarTimeValue(const QString& iText, double iDefault);
