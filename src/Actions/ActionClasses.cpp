/*
 * Supplies the class references through which stored action entries find their C++ class. A
 * loading action list passes each entry's class ID to the factory and drops, without a message, an
 * entry whose kind is not registered, so a kind removed here is lost on loading unless something
 * else registers it. Each call builds a new list by value; no action object is created and no
 * state is kept.
 */
#include "Actions/ActionClasses.h"

#include "Actions/ActionCommand.h"
#include "Actions/ActionListAction.h"
#include "Actions/ComPortAction.h"
#include "Actions/DBGeneratePlaylistsAction.h"
#include "Actions/DatabaseActions.h"
#include "Actions/DownloadFileAction.h"
#include "Actions/DummyAction.h"
#include "Actions/ExecuteCommandAction.h"
#include "Actions/MixerActions.h"
#include "Actions/PlaylistActions.h"
#include "Actions/SendEmailAction.h"

QList<TClass> ActionClasses()
{
    // An entry stored with the class "ActionContainer" reaches TActionListAction this way, because
    // that class declares the text as its class ID.
    return {ClassOf<TExecuteCommandAction>(), ClassOf<TActionListAction>(), ClassOf<TEmergencyActionListAction>(),
            ClassOf<TDummyAction>(), ClassOf<TActionCommand>(),
            // Playlist, file, stream and automation
            ClassOf<TPlayFileAction>(), ClassOf<TInsertFileAction>(), ClassOf<TLoadPlaylistAction>(),
            ClassOf<TLoadAndPlayPlaylistAction>(), ClassOf<TInsertPlaylistAction>(),
            ClassOf<TInsertAndPlayPlaylistAction>(), ClassOf<TAppendPlaylistAction>(),
            ClassOf<TShufflePlaylistAction>(), ClassOf<TAutomationOnAction>(), ClassOf<TAutomationOffAction>(),
            ClassOf<TAutomationPlayAction>(), ClassOf<TAutomationNextAction>(), ClassOf<TAutomationStopAction>(),
            ClassOf<TPlayNetworkFileAction>(), ClassOf<TInsertNetworkFileAction>(), ClassOf<TPlayStreamAction>(),
            ClassOf<TInsertStreamAction>(),
            // Database
            ClassOf<TDatabaseLoadPlaylistAction>(), ClassOf<TDatabaseLoadAndPlayPlaylistAction>(),
            ClassOf<TDatabaseInsertPlaylistAction>(), ClassOf<TDatabaseInsertAndPlayPlaylistAction>(),
            ClassOf<TDatabaseAppendPlaylistAction>(), ClassOf<TDatabaseSyncAction>(),
            ClassOf<TDBGeneratePlaylistsAction>(),
            // Download and e-mail
            ClassOf<TDownloadFileAction>(), ClassOf<TSendEmailAction>(),
            // Serial and mixer
            ClassOf<TComPortAction>(), ClassOf<TMuteMixerAction>(), ClassOf<TUnmuteMixerAction>()};
}
