#pragma once

// The settings values of cartwalls, their pages and their items: which
// output a cartwall plays on, how carts are numbered and shown, and what a
// cart's triggers react to and do.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TCartwallOnAirMode, quint8, oamOnAir, oamOffAir, oamPFL, oamVT)
using TCartwallOnAirModes = TSet<TCartwallOnAirMode>;

KV_ENUM(TCartwallItemOption, quint8, cioLoop, cioExitLoop, cioFadeOnStopCommand, cioNoIcon)
using TCartwallItemOptions = TSet<TCartwallItemOption>;

KV_ENUM(TCartwallOption, quint8, coLogging, coAlwaysShowGrid, coAlwaysShowGridNumbers, coOnAirButton, coPFLButton,
        coShowArtist, coShowRamp, coShowRampWhenIdle, coNearestRamp, coShowIcons, coPeakmeterVisible, coVolumeSlider,
        coFlashEOFWarning, coSaveConfirmation, coPageCloseConfirmation, coLockOnAir, coLockPFL, coAutoOnAir,
        coIgnoreMouseClicks, coDragItems, coSelectionInterlockColumn, coSelectionInterlockColumnPlaying,
        coAutoReloadFavorites)
using TCartwallOptions = TSet<TCartwallOption>;

KV_ENUM(TCartwallNumbering, quint8, cnNone, cnLeftToRight, cnLeftToRightOccupied, cnTopToBottom,
        cnTopToBottomOccupied)
using TCartwallNumberings = TSet<TCartwallNumbering>;

// The audio source a cart player plays to.
KV_ENUM(TCartwallSourceType, quint8, cstOnAir, cstPFL, cstVT)

KV_ENUM(TCartwallTriggerCondition, quint8, tcOnStart, tcOnStop, tcOnStartNext)
using TCartwallTriggerConditions = TSet<TCartwallTriggerCondition>;

KV_ENUM(TCartwallTriggerAction, quint8, taStartItem, taStopItem, taFadeOutItem, taStopAllOnThisPage,
        taFadeOutAllOnThisPage, taNothing)
using TCartwallTriggerActions = TSet<TCartwallTriggerAction>;
