#pragma once

// The version of a playlist the database keeps per station, hour and
// sub-playlist, with who changed it last.

#include "Foundation/DateTimeTools.h"

#include <QString>

struct TPlaylistVersionInfo
{
    QString Version;
    QString EditUser;
    QString EditComputer;
    TDateTime EditTime;

    friend bool operator==(const TPlaylistVersionInfo&, const TPlaylistVersionInfo&) = default;
};
