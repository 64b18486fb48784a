#pragma once

// How the playlist generator picks from one folder: the selection mode,
// the separations and their penalties, the maximum penalty, the variance
// of the smart pick and the order of the advanced rotation. Stored as
// name/value configuration entries, the database's for every folder and a
// folder's own when it overrides them.

#include "DB/DBTypes.h"

#include <QString>

class IStrings;

struct TDBSchedulerSettings
{
    TDBSelectionMode SelectionMode = smSmart;
    qint32 TrackSeparation = 3; // hours
    qint32 TrackSeparationPenalty = 2;
    qint32 ArtistSeparation = 2; // hours
    qint32 ArtistSeparationPenalty = 1;
    qint32 TitleSeparation = 3; // hours
    qint32 TitleSeparationPenalty = 1;
    qint32 MaxPenalty = 0;  // 0: no maximum
    qint32 Variance = 50;   // percent
    TDBAdvancedRotationSortOrder AdvancedRotationSortOrder = soID;
    QString AdvancedRotationSortOrderAttribute;

    // A missing or unreadable key gives its default; never fails.
    static TDBSchedulerSettings Load(const IStrings* iValues);
    // Writes all eleven keys, also those at their defaults.
    void Save(IStrings* iValues) const;

    friend bool operator==(const TDBSchedulerSettings&, const TDBSchedulerSettings&) = default;
};
