#pragma once

// The vocabulary of the skinned playlist view: row kinds, columns and their
// alignment, the areas below a row, how title and artist share the title
// column, and the colour, dimension and font roles of rows and of the whole
// view. Keys are the words of skin keys ("RowHeight", "HeaderBackground").

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TPlaylistNodeType, quint8, ntItem, ntUnderrun)

KV_ENUM(TPlaylistFontCategory, quint8, plfcPlayer, plfcTime, plfcTitle, plfcAttribute1, plfcAttribute2, plfcAttribute3,
        plfcAttribute4, plfcAttribute5, plfcAttribute6, plfcAttribute7, plfcAttribute8, plfcDynamic1, plfcDynamic2,
        plfcDynamic3, plfcDynamic4, plfcDynamic5, plfcDynamic6, plfcDynamic7, plfcDynamic8, plfcRamp, plfcDuration,
        plfcEndType, plfcContent, plfcComment, plfcArtist, plfcWarning, plfcDebug)

KV_ENUM(TNodeSkinColorType, quint8, ctRow, ctElapsed, ctRemaining, ctRibbon, ctPlayerBorder, ctEditorBackground,
        ctDebug)

KV_ENUM(TNodeSkinDimensionType, quint8, dtRowHeight, dtRowPadding, dtPlayerNameHeight, dtExpandIconSize,
        dtTimingIconSize, dtIconSize, dtLinkIconSize, dtAutoMixIconSize, dtProgressBarHeight, dtProgressBarPadding,
        dtContentPadding, dtCommentPadding)

KV_ENUM(TLayoutColumn, quint8, lcPlayer, lcPeakmeter, lcTiming, lcTime, lcExpand, lcIcon, lcTitle, lcAttribute1,
        lcAttribute2, lcAttribute3, lcAttribute4, lcAttribute5, lcAttribute6, lcAttribute7, lcAttribute8, lcDynamic1,
        lcDynamic2, lcDynamic3, lcDynamic4, lcDynamic5, lcDynamic6, lcDynamic7, lcDynamic8, lcRamp, lcDuration,
        lcEndType, lcLink)

KV_ENUM(TGlobalColorType, quint8, gctHeaderBackground)

KV_ENUM(TGlobalDimensionType, quint8, gdtMarginLeft, gdtMarginRight, gdtRibbonWidth, gdtRibbonPadding,
        gdtHeaderPaddingTop)

KV_ENUM(TGlobalFontType, quint8, gftHeader)

KV_ENUM(TLayoutColumnAlignment, quint8, lcaLeft, lcaRight, lcaCenter)

KV_ENUM(TLayoutArea, quint8, laProgressBar, laContent, laComment)
using TLayoutAreas = TSet<TLayoutArea>;

KV_ENUM(TTitleDisplayMode, quint8, tdmTitle, tdmJoinTitleArtist, tdmJoinArtistTitle, tdmVSplitTitleArtist,
        tdmVSplitArtistTitle, tdmHSplitTitleArtist, tdmHSplitArtistTitle)

// What a prefixed skin line restricts itself to.
KV_ENUM(TSkinCriterion, quint8, scAlternate, scNodeType, scPlayerIndex, scPlayerState, scItemType, scItemCategory,
        scFontCategory)
using TSkinCriteria = TSet<TSkinCriterion>;

// What the host of a playlist view does with the playlist's content.
KV_ENUM(TPlaylistContentCommand, quint8, pccNew, pccOpen, pccOpenDefault, pccSave, pccSaveAs, pccSaveDefault,
        pccInsert, pccAppend)
