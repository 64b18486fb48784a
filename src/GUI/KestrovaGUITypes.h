/*
 * Declares the enumerations behind the GUI's settings, each on a one-byte base, with set types for
 * those whose values combine. An enumeration followed by a TSet alias holds independent flags, so
 * a setting may carry none, one or several of them; one without an alias names one value at a
 * time. Since the stored keys come from the enumerator names, renaming an enumerator breaks the
 * match with settings already saved. The same key can occur under several types, so it has a
 * meaning only together with its enumeration.
 */
#pragma once

// Values of the GUI's settings: where tool windows sit, the skin mode, how
// item colours and player times show, and the options of the browser,
// progress bars, playlists, the control bar, the main window, the waveform
// display, the cartwall window and the player panel (with its buttons), and
// the database and browser icon sets. Keys, as stored, are the names less
// their prefixes.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

// The alias makes a set of positions, so one value can name several placements or none. By the key
// rule above, twcBrowserTop is stored as BrowserTop.
KV_ENUM(TToolWindowPlacement, quint8, twcBrowserTop, twcBrowserBottom, twcToolsWindowTop, twcToolsWindowBottom,
        twcToolsWindowLeft, twcToolsWindowRight, twcToolsWindowFill, twcSeparateWindow, twcSeparateWindowTop)
using TToolWindowPositions = TSet<TToolWindowPlacement>;

// Shares the twc prefix with the placements above, so the prefix alone does not tell the two types
// apart.
KV_ENUM(TToolWindowCapability, quint8, twcAutoHide, twcExecuteCommand)
using TToolWindowCapabilities = TSet<TToolWindowCapability>;

// A single value, still handled as a set: the empty set means the option is off.
KV_ENUM(TCueEditorOption, quint8, ceoStutter)
using TCueEditorOptions = TSet<TCueEditorOption>;

// No set type goes with it, as light and dark exclude each other.
KV_ENUM(TSkinMode, quint8, smLight, smDark)

KV_ENUM(TShowItemColors, quint8, sicRow, sicFirstColumn, sicOff)

KV_ENUM(TBrowserOption, quint8, boFullHeight, boToolbarButton, boVisibleAtStartup, boSeparateWindow, boAlwaysOnTop,
        boResizablePanes, boOldStyle, boFileDuration, boDirectoryAutoUpdate, boSearchHistory, boSearchAutoComplete)
using TBrowserOptions = TSet<TBrowserOption>;

// The key NearestRamp also occurs in the playlist and the player options; the three are separate
// values.
KV_ENUM(TProgressBarOption, quint8, pboEnabled, pboRamp, pboSplit, pboNearestRamp, pboAutoHide)
using TProgressBarOptions = TSet<TProgressBarOption>;

// dmBoth is a value of its own, since without a set type dmElapsed and dmRemain cannot be
// combined.
KV_ENUM(TPlayerDisplayMode, quint8, dmElapsed, dmRemain, dmBoth, dmBacktime)

KV_ENUM(TPlayerFontCategory, quint8, pfcName, pfcTime, pfcTitle, pfcArtist, pfcState)

KV_ENUM(TPlaylistGUIOption, quint8, plgoSaveConfirmation, plgoRampOverlay, plgoNearestRamp, plgoEOFWarningOverlay,
        plgoExpandNewItems, plgoIconClickPFL, plgoAlwaysShowDuration, plgoAlwaysShowRamp, plgoTruncateTime,
        plgoScrollIntoView, plgoSpacebarAutomationNext, plgoEscapeAutomationBreak, plgoEscapeAutomationStop,
        plgoColorRibbon, plgoItemColorsRibbon, plgoItemColorsRow, plgoFixedItemColors, plgoBreakDuration, plgoAlbumArt,
        plgoPlayerState, plgoPlayerProgress, plgoAutoRecycle)
using TPlaylistGUIOptions = TSet<TPlaylistGUIOption>;

KV_ENUM(TControlBarOption, quint8, cboVisible, cboBottom, cboSeparateAutomationButtons, cboAssistNextButton,
        cboAssistNextButtonAutomation, cboAutomationFlash, cboShowEvents, cboShowDuration, cboShowEditButton,
        cboUpDownButtons)
using TControlBarOptions = TSet<TControlBarOption>;

KV_ENUM(TMainFormOption, quint8, mfoRememberPosition, mfoStatusBar, mfoCloseConfirmation, mfoMinimizeToTray,
        mfoSmallIcons, mfoPlaylistTabs, mfoPlayerTabs, mfoPlaylistsSideBySide, mfoReduceRDPFlicker)
using TMainFormOptions = TSet<TMainFormOption>;

KV_ENUM(TWaveformOption, quint8, woVisible, woLiveUpdate, woCurrentPositionLine, woCurrentPositionColor, woCueData,
        woCueDataLabel, woCueDataPosition, woCueDataTest, woFadeEnvelope, woVolumeEnvelope, woTimeline, woTitles,
        woScrollbar, woMouseNavigation, woSeeking, woReadOnly)
using TWaveformOptions = TSet<TWaveformOption>;

// AlwaysOnTop is also a key of the browser options and RememberPosition one of the main window's.
KV_ENUM(TCartwallWindowOption, quint8, cwwoAlwaysOnTop, cwwoRememberPosition, cwwoAlwaysShowButton)
using TCartwallWindowOptions = TSet<TCartwallWindowOption>;

KV_ENUM(TPlayerButton, quint8, btnStart, btnStop, btnPause, btnClose, btnPFL, btnLoop, btnFadeOut, btnReset)
using TPlayerButtons = TSet<TPlayerButton>;

KV_ENUM(TPlayerOption, quint8, poTruncateTime, poCueEditor, poPFLSaveButtons, poFlashEOFWarning, poShowRamp,
        poShowRampWhenIdle, poNearestRamp, poSwapArtistTitle, poItemColor, poCueMode, poDragging, poPeakmeterVisible,
        poVolumeSlider, poTransparentButtons)
using TPlayerOptions = TSet<TPlayerOption>;

KV_ENUM(TDatabaseIcon, quint8, diFolder, diSmartFolder, diItem, diDisabled, diDatabase, diConnecting, diPlaylist,
        diArtists, diFolderRoot, diStorages, diAttributes, diOriginalItem, diCustomizedItem, diForeignItem, diAutoMix,
        diAutoMixLocked, diTypes, diUnderrun, diEmpty, diAdvertising, diPlayed, diSkipped, diPadding, diEverything)

KV_ENUM(TBrowserImage, quint8, biRecycleBin, biDirectory, biFile, biClock, biDatabase, biSearch)
