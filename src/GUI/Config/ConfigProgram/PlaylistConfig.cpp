#include "GUI/Config/ConfigProgram/PlaylistConfig.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"

#include <algorithm>

namespace {

const QString cMain = QStringLiteral("Kestrova");
const QString cGUI = QStringLiteral("gui");

QString PlaylistSection(int iPlaylist) { return QStringLiteral("Playlist%1").arg(iPlaylist); }
QString ControlBarSection(int iPlaylist) { return QStringLiteral("ControlBar%1").arg(iPlaylist); }
QString PlayerSection(int iPlaylist, int iPlayer) { return QStringLiteral("Player%1_%2").arg(iPlaylist).arg(iPlayer); }

const QString cDefaultDurationFormat = QStringLiteral("hh:n!n:ss");
const QString cDefaultRampFormat = QStringLiteral("hh:nn:s!s");

template <class S>
S ReadSet(IConfiguration* iConfig, const QString& iCategory, const QString& iSection, S iDefault,
          const QString& iPrefix = {}, const QString& iPostfix = {})
{
    return TEnumSetConfig<S>::FromConfig(iConfig, iCategory, iSection, iDefault, iPrefix, iPostfix);
}

template <class S>
void WriteSet(IConfiguration* iConfig, const QString& iCategory, const QString& iSection, S iValue,
              const QString& iPrefix = {}, const QString& iPostfix = {}, S iShown = TEnumSet<S>::AllValues())
{
    TEnumSetConfig<S>::ToConfigFiltered(iConfig, iCategory, iSection, iValue, iPrefix, iPostfix, iShown);
}

// The auto-comment format keeps its line breaks as the two characters "\n".
QString CommentToConfig(QString iText)
{
    iText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return iText.replace(u'\n', QStringLiteral("\\n"));
}
QString CommentFromConfig(QString iText) { return iText.replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

const QString cProgressBar = QStringLiteral("ProgressBar");
const QString cWaveform = QStringLiteral("Waveform");

} // namespace

TProgressBarOptions ShownProgressBarOptions() { return {pboEnabled, pboRamp, pboSplit, pboNearestRamp}; }

TPlayerOptions ShownPlayerOptions() { return TEnumSet<TPlayerOptions>::AllValues().Exclude(poDragging); }

TWaveformOptions ShownWaveformOptions()
{
    return TEnumSet<TWaveformOptions>::AllValues().Exclude(woCueDataTest).Exclude(woTitles);
}

int ReadPlaylistCount(IConfiguration* iConfig)
{
    return std::clamp(iConfig->ReadInteger(cMain, QStringLiteral("General"), QStringLiteral("PlaylistCount"), 1), 0,
                      cConfigMaxPlaylists);
}

void WritePlaylistCount(IConfiguration* iConfig, int iCount)
{
    iConfig->WriteInteger(cMain, QStringLiteral("General"), QStringLiteral("PlaylistCount"),
                          std::clamp(iCount, 0, cConfigMaxPlaylists));
}

TPlaylistConfig ReadPlaylistConfig(IConfiguration* iConfig, int iPlaylist)
{
    const QString section = PlaylistSection(iPlaylist);
    TPlaylistConfig r;
    r.PlayerCount =
        std::clamp(iConfig->ReadInteger(cMain, section, QStringLiteral("PlayerCount"), 2), 1, cConfigMaxPlayers);
    r.ControlOptions = ReadSet(iConfig, cMain, section,
                               TPlaybackControlOptions{plcoAllowAutomation, plcoAutomationSinglePlayer,
                                                       plcoCleanUpHistory, plcoCleanUpHistoryTop, plcoUseRecycleBin,
                                                       plcoHandleFixedTime, plcoFixedTimeWaitHard});
    r.GUIOptions = ReadSet(iConfig, cGUI, section,
                           TPlaylistGUIOptions{plgoSaveConfirmation, plgoRampOverlay, plgoTruncateTime,
                                               plgoScrollIntoView, plgoColorRibbon, plgoItemColorsRibbon,
                                               plgoBreakDuration, plgoAutoRecycle});
    r.ControlBarOptions = ReadSet(iConfig, cGUI, ControlBarSection(iPlaylist),
                                  TControlBarOptions{cboVisible, cboSeparateAutomationButtons, cboAssistNextButton,
                                                     cboAutomationFlash, cboShowEvents, cboShowDuration,
                                                     cboShowEditButton});
    r.ProgressBarOptions =
        ReadSet(iConfig, cGUI, section, TProgressBarOptions{pboEnabled, pboRamp, pboSplit}, cProgressBar);
    r.MaxHistoryCount = iConfig->ReadInteger(cMain, section, QStringLiteral("MaxHistoryCount"), 3);
    r.PrebufferCount = iConfig->ReadInteger(cMain, section, QStringLiteral("PrebufferCount"), 5);
    r.TimeFormatDuration =
        iConfig->ReadString(cGUI, section, QStringLiteral("TimeFormatDuration"), cDefaultDurationFormat);
    r.TimeFormatRamp = iConfig->ReadString(cGUI, section, QStringLiteral("TimeFormatRamp"), cDefaultRampFormat);
    r.TimeFormatRampOverlay =
        iConfig->ReadString(cGUI, section, QStringLiteral("TimeFormatRampOverlay"), r.TimeFormatRamp);
    r.TimeFormatEOFWarningOverlay =
        iConfig->ReadString(cGUI, section, QStringLiteral("TimeFormatEOFWarningOverlay"), r.TimeFormatDuration);
    r.AutoCommentFormat =
        CommentFromConfig(iConfig->ReadString(cGUI, section, QStringLiteral("AutoCommentFormat"), QString()));
    return r;
}

void WritePlaylistConfig(IConfiguration* iConfig, int iPlaylist, const TPlaylistConfig& iValue)
{
    const QString section = PlaylistSection(iPlaylist);
    iConfig->WriteInteger(cMain, section, QStringLiteral("PlayerCount"),
                          std::clamp(iValue.PlayerCount, 1, cConfigMaxPlayers));
    WriteSet(iConfig, cMain, section, iValue.ControlOptions);
    WriteSet(iConfig, cGUI, section, iValue.GUIOptions);
    WriteSet(iConfig, cGUI, ControlBarSection(iPlaylist), iValue.ControlBarOptions);
    WriteSet(iConfig, cGUI, section, iValue.ProgressBarOptions, cProgressBar, {}, ShownProgressBarOptions());
    iConfig->WriteInteger(cMain, section, QStringLiteral("MaxHistoryCount"), iValue.MaxHistoryCount);
    iConfig->WriteInteger(cMain, section, QStringLiteral("PrebufferCount"), iValue.PrebufferCount);
    iConfig->WriteString(cGUI, section, QStringLiteral("TimeFormatDuration"), iValue.TimeFormatDuration);
    iConfig->WriteString(cGUI, section, QStringLiteral("TimeFormatRamp"), iValue.TimeFormatRamp);
    iConfig->WriteString(cGUI, section, QStringLiteral("TimeFormatRampOverlay"), iValue.TimeFormatRampOverlay);
    iConfig->WriteString(cGUI, section, QStringLiteral("TimeFormatEOFWarningOverlay"),
                         iValue.TimeFormatEOFWarningOverlay);
    iConfig->WriteString(cGUI, section, QStringLiteral("AutoCommentFormat"), CommentToConfig(iValue.AutoCommentFormat));
}

TPlayerConfig ReadPlayerConfig(IConfiguration* iConfig, int iPlaylist, int iPlayer)
{
    static const QString cColors[] = {QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Yellow"),
                                      QStringLiteral("Green")};
    const QString section = PlayerSection(iPlaylist, iPlayer);
    TPlayerConfig r;
    r.Name = iConfig->ReadString(cMain, section, QStringLiteral("Name"), QString(QChar(u'A' + iPlayer)));
    r.Color = iConfig->ReadString(cMain, section, QStringLiteral("Color"), cColors[iPlayer % 4]);
    r.EOFWarning = iConfig->ReadInteger(cMain, section, QStringLiteral("EOFWarning"), 10);
    r.FadeDuration = iConfig->ReadInteger(cMain, section, QStringLiteral("FadeDuration"), 0);
    r.GUIOptions = ReadSet(iConfig, cGUI, section,
                           TPlayerOptions{poTruncateTime, poCueEditor, poFlashEOFWarning, poShowRamp, poCueMode,
                                          poPeakmeterVisible, poVolumeSlider});
    r.ControlOptions = ReadSet(iConfig, cMain, section,
                               TPlayerControlOptions{poAutoLoad, poAutoUnloadSTOP, poAutoUnloadEOF, poAutoStopOnEOF,
                                                     poAutoReleasePause, poUseInAutomation, poHistoryOnClose,
                                                     poLogging, poIndependentPFLEndMon});
    r.Buttons = ReadSet(iConfig, cGUI, section, TEnumSet<TPlayerButtons>::AllValues(), QStringLiteral("Show"),
                        QStringLiteral("Button"));
    r.ProgressBarOptions = ReadSet(iConfig, cGUI, section, TProgressBarOptions{pboRamp, pboSplit}, cProgressBar);
    r.WaveformOptions = ReadSet(iConfig, cGUI, section,
                                TWaveformOptions{woVisible, woCurrentPositionLine, woCurrentPositionColor, woCueData,
                                                 woMouseNavigation},
                                cWaveform);
    r.ClickCommand =
        TEnum<TPlayerCommand>::FromKeyDef(iConfig->ReadString(cGUI, section, QStringLiteral("ClickCommand"), {}), pcNone);
    r.DisplayMode = TEnum<TPlayerDisplayMode>::FromKeyDef(
        iConfig->ReadString(cGUI, section, QStringLiteral("DisplayMode"), {}), dmRemain);
    r.TimeFormatRemain = iConfig->ReadString(cGUI, section, QStringLiteral("TimeFormatRemain"), cDefaultDurationFormat);
    r.TimeFormatElapsed =
        iConfig->ReadString(cGUI, section, QStringLiteral("TimeFormatElapsed"), cDefaultDurationFormat);
    r.TimeFormatRamp = iConfig->ReadString(cGUI, section, QStringLiteral("TimeFormatRamp"), cDefaultRampFormat);
    r.AutoLoadItemTypes =
        PlaylistItemTypesFromText(iConfig->ReadString(cMain, section, QStringLiteral("AutoLoadItemTypes"), {}));
    return r;
}

void WritePlayerConfig(IConfiguration* iConfig, int iPlaylist, int iPlayer, const TPlayerConfig& iValue)
{
    const QString section = PlayerSection(iPlaylist, iPlayer);
    iConfig->WriteString(cMain, section, QStringLiteral("Name"), iValue.Name);
    iConfig->WriteString(cMain, section, QStringLiteral("Color"), iValue.Color);
    iConfig->WriteInteger(cMain, section, QStringLiteral("EOFWarning"), iValue.EOFWarning);
    iConfig->WriteInteger(cMain, section, QStringLiteral("FadeDuration"), iValue.FadeDuration);
    WriteSet(iConfig, cMain, section, iValue.ControlOptions);
    WriteSet(iConfig, cGUI, section, iValue.GUIOptions, {}, {}, ShownPlayerOptions());
    WriteSet(iConfig, cGUI, section, iValue.ProgressBarOptions, cProgressBar, {}, ShownProgressBarOptions());
    WriteSet(iConfig, cGUI, section, iValue.WaveformOptions, cWaveform, {}, ShownWaveformOptions());
    WriteSet(iConfig, cGUI, section, iValue.Buttons, QStringLiteral("Show"), QStringLiteral("Button"));
    iConfig->WriteString(cGUI, section, QStringLiteral("ClickCommand"), TEnum<TPlayerCommand>::ToKey(iValue.ClickCommand));
    iConfig->WriteString(cGUI, section, QStringLiteral("DisplayMode"), TEnum<TPlayerDisplayMode>::ToKey(iValue.DisplayMode));
    iConfig->WriteString(cGUI, section, QStringLiteral("TimeFormatRemain"), iValue.TimeFormatRemain);
    iConfig->WriteString(cGUI, section, QStringLiteral("TimeFormatElapsed"), iValue.TimeFormatElapsed);
    iConfig->WriteString(cGUI, section, QStringLiteral("TimeFormatRamp"), iValue.TimeFormatRamp);
    iConfig->WriteString(cMain, section, QStringLiteral("AutoLoadItemTypes"),
                         PlaylistItemTypesToText(iValue.AutoLoadItemTypes));
}
