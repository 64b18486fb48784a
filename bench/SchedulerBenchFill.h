/*
 * Fills a served library through the database access interface and drives the scheduler's
 * parameters form without a user. The folder's ID ties the data together: the songs are stored
 * under it and the template's random items draw from it. The template's own ID then fills the
 * week's assignment. SchedulerBenchWeek works only on the form it is given, so a caller that wants
 * this library scheduled fills it first.
 */
#pragma once

// The library of the scheduler benches: a folder of 200 songs, an hour
// template of twelve random picks from it, assigned to every hour of the
// station's week.

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "DB/GUI/Forms/Scheduling/DBSchedulerParametersForm.h"
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QListWidget>

// With 12 picks in each of 168 hours a week asks for 2016 picks, about ten per song, so songs have
// to repeat.
inline constexpr int cSchedulerBenchSongs = 200;
inline constexpr int cSchedulerBenchPicks = 12;

// Creates the folder by a POST handled by iAccess and returns the ID from the reply, or an empty
// string if the reply carries none.
inline QString SchedulerBenchFolder(IDBAccess* iAccess)
{
    const TRef<IPersistentObject> folder = CreatePersistentObject();
    folder->SetString(QStringLiteral("Name"), QStringLiteral("Songs"));
    folder->SetString(QStringLiteral("Parent"), QString());
    const TRef<IPersistentStorage> reply = iAccess->ProcessRequestForStation(
        QStringLiteral("POST"), QStringLiteral("/folders"), QString(), nullptr, folder.Get(), nullptr);
    return Query<IPersistentObject>(reply.Get())->FindString(QStringLiteral("ID"), QString());
}

// The songs, an hour template of random picks and its assignment to every hour.
inline void FillSchedulerBenchLibrary(TServedLibrary& iServed, IDBAccess* iAccess, const QString& iStation)
{
    IInstanceData* instance = iServed.Instance();
    const QString folder = SchedulerBenchFolder(iAccess);
    for (int index = 0; index < cSchedulerBenchSongs; ++index) {
        const TRef<IPlaylistItem> item = instance->GetFactory()->CreateFilePlaylistItem(
            iServed.StorageFolder() + QStringLiteral("song%1.mp3").arg(index), TFileImportTasks());
        {
            // The inner block ends this scope before the item is passed to AddPlaylistItem.
            const TUpdateScope update(*item);
            item->SetTitle(QStringLiteral("Song %1").arg(index));
            // 200 songs share 40 artists, five each: songs 0, 40, 80, 120 and 160 are all by
            // Artist 0.
            item->SetArtist(QStringLiteral("Artist %1").arg(index % 40));
            item->SetItemType(pitMusic);
            // Durations run from 180 to 239 and then start over; song 75 gets 180 + 15 = 195.
            item->SetDuration(180 + index % 60);
        }
        iAccess->AddPlaylistItem(item.Get(), folder);
    }
    const TRef<TDBTemplate> hour = MakeInstanceObject<TDBTemplate>(instance);
    hour->SetName(QStringLiteral("Music hour"));
    for (int pick = 0; pick < cSchedulerBenchPicks; ++pick) {
        const TRef<TRandomDBTemplateItem> random = MakeInstanceObject<TRandomDBTemplateItem>(instance);
        random->SetFolder(folder);
        hour->Add(random.Get());
    }
    // Saved before the assignment is written, since that refers to the template by its ID.
    SaveHourTemplate(iAccess, hour.Get());
    TDBTemplateAssignmentArray assignment;
    // Days count from 1 and hours from 0, which makes 7 x 24 = 168 cells with the same template.
    for (int day = 1; day <= 7; ++day)
        for (int slot = 0; slot < 24; ++slot)
            assignment.At(tacDefault, day, slot) = hour->GetID();
    WriteTemplateAssignment(iAccess, iStation, tkHour, 0, assignment);
}


// The parameters dialog answered for the week from tomorrow, every hour,
// no options.
inline int SchedulerBenchWeek(TDBSchedulerParametersForm& iForm)
{
    iForm.SetPreset(sppTomorrowOneWeek);
    iForm.SetHours(AllSchedulerHours());
    // Each option is unchecked explicitly, so the run does not depend on the state the form set
    // up.
    for (int row = 0; row < iForm.OptionsList()->count(); ++row)
        iForm.OptionsList()->item(row)->setCheckState(Qt::Unchecked);
    iForm.Start();
    // The dialog's result code, read once Start has returned, lets the caller check the outcome.
    return iForm.result();
}
