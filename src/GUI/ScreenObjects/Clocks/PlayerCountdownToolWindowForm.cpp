/*
 * Turns the state of the active players into one countdown text. On each text request the form
 * finds the playout engine, ReadCountdownPlayers copies the players' snapshots into plain values,
 * and PlayerCountdownText picks the type's figure from them without touching the engine. The list
 * keeps the engine's order, which the "most recent" option and the handling of ties rely on. The
 * config object stores the type and the options, and ApplyConfig copies them into the form, which
 * works from its own copies.
 */
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playout/PlayerControlIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <algorithm>
#include <chrono>

namespace {

// TDateTime counts in days, hence the division: 90 seconds become 90 / 86400 of a day, which
// "nn:ss" shows as 01:30.
QString FormatSeconds(const QString& iFormat, double iSeconds)
{
    return FormatDateTimeEx(iFormat, true, TDateTime(iSeconds / 86400.0));
}

qint64 SteadyNs()
{
    // A steady clock does not jump when the computer's time is changed, so positions worked out
    // from it do not jump either.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

KV_DEFINE_CLASS(TPlayerCountdownToolWindowConfigObject,
                [](TClassInfoBuilder<TPlayerCountdownToolWindowConfigObject>& b) {
                    using C = TPlayerCountdownToolWindowConfigObject;
                    b.Attribute(ClassIDAttribute(QStringLiteral("PlayerCountdown")));
                    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Player countdown")));
                    b.Attribute(ToolWindowCapabilityAttribute(twcAutoHide));
                    b.Attribute(FormClassAttribute(ClassOf<TPlayerCountdownToolWindowForm>()));
                    b.Implements<IPlayerCountdownToolWindow>();
                    b.Field("fCountdownType", &C::fCountdownType,
                            PersistentEnumAttribute(QStringLiteral("CountdownType"), QStringLiteral("Remain")));
                    b.Field("fCountdownOptions", &C::fCountdownOptions,
                            PersistentEnumSetAttribute(QStringLiteral("CountdownOptions"), QStringLiteral("Option"),
                                                       QString()));
                })

TPlayerCountdownToolWindowConfigObject::TPlayerCountdownToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTimeToolWindowConfigObject(iInstance)
{
}

TPlayerCountdownToolWindowConfigObject::~TPlayerCountdownToolWindowConfigObject() = default;

void TPlayerCountdownToolWindowConfigObject::SetDefaults()
{
    // The base goes first; otherwise its defaults could overwrite the two formats set here.
    TBaseTimeToolWindowConfigObject::SetDefaults();
    SetTimeFormat(QStringLiteral("nn:ss"));
    SetTextFormat(QStringLiteral("%s"));
}

TPlayerCountdownType TPlayerCountdownToolWindowConfigObject::GetCountdownType() const
{
    return LockedRead(fCountdownType);
}

void TPlayerCountdownToolWindowConfigObject::SetCountdownType(TPlayerCountdownType iValue)
{
    LockedWrite(fCountdownType, iValue);
}

TPlayerCountdownOptions TPlayerCountdownToolWindowConfigObject::GetCountdownOptions() const
{
    return LockedRead(fCountdownOptions);
}

void TPlayerCountdownToolWindowConfigObject::SetCountdownOptions(TPlayerCountdownOptions iValue)
{
    LockedWrite(fCountdownOptions, iValue);
}

QString PlayerCountdownText(TPlayerCountdownType iType, TPlayerCountdownOptions iOptions,
                            const QList<TCountdownPlayer>& iPlayers, const QString& iTimeFormat,
                            const QString& iRampSeparator)
{
    // No players at all gives an empty text. Players that are present but do not count are
    // different: the time types still show zero for them.
    if (iPlayers.isEmpty())
        return {};
    QList<TCountdownPlayer> players = iPlayers;
    // The cut comes before the test for countable players. If the first player does not count, no
    // older one takes its place.
    if (iOptions.Contains(pcoOnlyMostRecentPlayer))
        players = players.mid(0, 1);
    // A ramp or end warning needs a player that is moving; the other types also count a paused
    // one.
    const bool needsRunning = iType == pctRamp || iType == pctEOF;
    const auto counted = [&](const TCountdownPlayer& iPlayer) {
        return iPlayer.Countable && (!needsRunning || iPlayer.Running);
    };
    double best = 0.0;
    switch (iType) {
    case pctRamp: {
        QString text;
        for (const TCountdownPlayer& player : std::as_const(players)) {
            if (!counted(player))
                continue;
            // Each player is formatted on its own, and the text with the most seconds left wins:
            // with 4 and 9 seconds the 9 second text is shown. The test for an empty text lets the
            // first usable player in even when its seconds are 0.
            TCueCountdownValues values;
            values.CueIn = player.CueIn;
            values.DisplayEnd = player.DisplayEnd;
            values.Ramps = player.Ramps;
            QString playerText;
            double seconds = 0.0;
            FormatCueCountdownsEx(values, iOptions.Contains(pcoNearestRamp), iTimeFormat, playerText, seconds,
                                  iRampSeparator, player.Position);
            // A tie keeps the earlier (more recently started) player.
            if (!playerText.isEmpty() && (text.isEmpty() || seconds > best)) {
                text = playerText;
                best = seconds;
            }
        }
        return text;
    }
    case pctEOF: {
        bool pastEnd = false;
        for (const TCountdownPlayer& player : std::as_const(players)) {
            if (!counted(player) || player.EOFWarning <= 0.0)
                continue;
            // The warning covers the last EOFWarning seconds before the end. With an end of 200
            // and a warning of 15, position 185 still shows nothing, and position 190 gives 10.
            const double end = player.DisplayEnd;
            if (player.Position <= end - player.EOFWarning)
                continue;
            // A player beyond its end adds no time; it only sets the flag, and only if the option
            // is on.
            if (player.Position > end)
                pastEnd = pastEnd || iOptions.Contains(pcoEOFWarningAfterEffectiveEnd);
            else
                best = std::max(best, end - player.Position);
        }
        // A player still counting down takes precedence over one past its end, so "EOF" appears
        // only when no time is left to show.
        if (best > 0.0)
            return FormatSeconds(iTimeFormat, best);
        return pastEnd ? QStringLiteral("EOF") : QString();
    }
    default:
        break;
    }
    // Remain, Elapsed, Duration and Outro show the largest value among the counted players. With
    // Remain, one player at 185 of 200 and another at 60 of 180 give 15 and 120, so 120 seconds
    // are shown. Negative values are raised to 0, for example when a position lies past the end.
    for (const TCountdownPlayer& player : std::as_const(players)) {
        if (!counted(player))
            continue;
        double value = 0.0;
        switch (iType) {
        case pctRemain: value = player.DisplayEnd - player.Position; break;
        case pctElapsed: value = player.Position - player.CueIn; break;
        case pctDuration: value = player.DisplayEnd - player.CueIn; break;
        case pctOutro:
            // An outro of 0 or less, or one already reached, gives 0. An outro at 170 with the
            // position at 150 gives 20.
            value = player.Outro > 0.0 && player.Position < player.Outro ? player.Outro - player.Position : 0.0;
            break;
        default: break;
        }
        best = std::max(best, std::max(0.0, value));
    }
    return FormatSeconds(iTimeFormat, best);
}

QList<TCountdownPlayer> ReadCountdownPlayers(IPlayoutEngine& iEngine)
{
    QList<TCountdownPlayer> result;
    // Taken once before the loop, so that all positions refer to the same moment and can be
    // compared.
    const qint64 now = SteadyNs();
    // A const copy: iterating the returned list itself would detach it and
    // copy the buffer it still shares with the engine's own list.
    const QList<TRef<IPlayerControl>> players = iEngine.GetActivePlayers();
    for (const TRef<IPlayerControl>& player : players) {
        if (!player)
            continue;
        // The published snapshot only: no player (playlist) lock at display rate.
        const TPlayerSnapshot snapshot = player->GetSnapshot();
        TCountdownPlayer entry;
        entry.Running = snapshot.State == psPlaying || snapshot.State == psFading;
        // The pointer is borrowed from the local snapshot, which has to outlive its use here.
        if (const TPlayerDetails* details = snapshot.Details.get()) {
            entry.Countable = details->Source && details->SourceCueable && details->Item &&
                              details->Item->IsPlayable() && details->ItemCueable;
            entry.Position = snapshot.PositionAt(now);
            entry.CueIn = details->CueIn;
            entry.DisplayEnd = details->DisplayEnd;
            entry.Outro = details->Outro;
            entry.Ramps = details->Ramps;
            entry.EOFWarning = details->OnAirEOFWarning;
        }
        // A player without details is still appended, with Countable false. It keeps its place in
        // the order and keeps the list from being empty.
        result.append(entry);
    }
    return result;
}

KV_DEFINE_CLASS(TPlayerCountdownToolWindowForm, [](TClassInfoBuilder<TPlayerCountdownToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Player countdown")));
})

TPlayerCountdownToolWindowForm::TPlayerCountdownToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                               IInterface* iContext, IInstanceData* iInstance)
    : TBaseTimeToolWindowForm(iOwner, iObject, iContext, iInstance)
    , fCountdownOptions{pcoEOFWarningAfterEffectiveEnd}
    , fRampSeparator(QStringLiteral("/"))
{
    SetTextFormat(QStringLiteral("%s"));
    SetTimeFormat(QStringLiteral("nn:ss"));
    // Read only here, so a changed separator reaches a window when it is next created. Without a
    // configuration the "/" set above stays.
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr)
        fRampSeparator = config->ReadString(QStringLiteral("gui"), QStringLiteral("General"),
                                            QStringLiteral("RampSeparator"), fRampSeparator);
}

TPlayerCountdownToolWindowForm::~TPlayerCountdownToolWindowForm() = default;

void TPlayerCountdownToolWindowForm::ApplyConfig()
{
    TBaseTimeToolWindowForm::ApplyConfig();
    // If the object does not offer this interface, the form keeps its present type and options.
    if (const TRef<IPlayerCountdownToolWindow> object = Query<IPlayerCountdownToolWindow>(ConfigObject())) {
        fCountdownType = object->GetCountdownType();
        fCountdownOptions = object->GetCountdownOptions();
    }
    UpdateText();
}

QString TPlayerCountdownToolWindowForm::GetDefaultCaption() const
{
    // Passing both values in one call fills both places in a single pass, so a percent sign in the
    // first is not taken for a marker.
    return QStringLiteral("%1 (%2)").arg(TBaseTimeToolWindowForm::GetDefaultCaption(),
                                         TEnum<TPlayerCountdownType>::ToCaption(fCountdownType));
}

QString TPlayerCountdownToolWindowForm::DoGetText()
{
    QString text;
    TRef<IPlayoutEngine> engine;
    if (Instance() && TryGetPlayoutEngine(Instance(), engine))
        text = PlayerCountdownText(fCountdownType, fCountdownOptions, ReadCountdownPlayers(*engine), TimeFormat(),
                                   fRampSeparator);
    // Visibility follows the text just built: an active window with an empty text stays visible
    // only while auto-hide is off.
    ShowWhen(GetActive() && (!text.isEmpty() || !GetAutoHide()));
    return text;
}
