/*
 * Gives the parts of a waveform view common names in three enumerations, each declared through
 * KV_ENUM over quint8. Only the names are fixed here; no colour, font or width is assigned to
 * them.
 */
#pragma once

// The colour, font and dimension roles of the waveform view's skin.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TWaveformColor, quint8, wcInactive, wcInactiveBorder, wcBackground, wcNormal, wcFocused, wcCue, wcPlayed,
        wcCueData, wcPosition, wcEnvelope, wcEnvelopeLine, wcEnvelopeBox, wcTimeline, wcTimelineBackground,
        wcTitleBackground, wcEmptySpace, wcTitleDivider, wcTimelineDivider, wcWaveformDivider)

KV_ENUM(TWaveformFont, quint8, wfCuePosition, wfTimeline, wfTitle, wfPadding)

KV_ENUM(TWaveformDimension, quint8, wdEnvelopeLineWidth, wdPositionLineWidth, wdCueMarkerLineWidth, wdFadeLineWidth)
