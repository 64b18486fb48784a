#pragma once

// The text commands of the cue editor's PFL preview: "PFL " followed by
// PLAY, PAUSE, PLAY/PAUSE, 0 (back to the start), END MON, a cue kind's
// upper-case key and SET, PLUS, MINUS, TEST or DELETE, or JUMP and a whole
// number of milliseconds (may be negative). A kind's key alone, or with an
// action that is none of the five, only selects the kind. Anything else
// after "PFL " does nothing; a text without the prefix is no PFL command.

#include "Foundation/CuePositionTypes.h"

#include <QString>
#include <QtGlobal>

enum class TPFLCommandAction : quint8
{
    NotPFL,
    Nothing,
    Play,
    Pause,
    PlayPause,
    Reset,
    EndMon,
    Select,
    Set,
    Plus,
    Minus,
    Test,
    Delete,
    Jump
};

struct TPFLCommand
{
    TPFLCommandAction Action = TPFLCommandAction::NotPFL;
    // For the cue kind actions (Select .. Delete).
    TCuePositionType Kind = ptCueIn;
    // For Jump.
    qint64 Milliseconds = 0;
};

TPFLCommand ParsePFLCommand(const QString& iCommand);
