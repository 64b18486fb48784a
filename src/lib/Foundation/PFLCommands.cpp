/*
 * Turns a command text into a TPFLCommand by trying the fixed words first, then a cue kind's key
 * with an optional action, then the JUMP pattern. Comparisons are exact and case-sensitive, and
 * the first match returns. The result starts as NotPFL and becomes Nothing only after the words
 * and keys have failed, which keeps a foreign text apart from an unknown PFL command.
 */
#include "Foundation/PFLCommands.h"

#include <QRegularExpression>

namespace {

// The cue kinds' keys in TCuePositionType order, as CuePositionTypeToStr
// gives them; kept here so commands read before any table is built.
constexpr const char* cKindKeys[cCuePositionCount] = {
    "CUEIN",  "FADEIN",  "RAMP1", "RAMP2",     "RAMP3",   "HOOKIN",  "HOOKFADE", "HOOKOUT", "LOOPIN",
    "LOOPOUT", "OUTRO",  "STARTNEXT", "FADEOUT", "FADEEND", "CUEOUT", "PREROLL", "ANCHOR"};

// iAction is everything after the first blank, so "SET 5" equals no entry and falls back to
// Select.
TPFLCommandAction KindAction(const QString& iAction)
{
    static const struct
    {
        const char* Text;
        TPFLCommandAction Action;
    } cActions[] = {{"SET", TPFLCommandAction::Set},
                    {"PLUS", TPFLCommandAction::Plus},
                    {"MINUS", TPFLCommandAction::Minus},
                    {"TEST", TPFLCommandAction::Test},
                    {"DELETE", TPFLCommandAction::Delete}};
    for (const auto& entry : cActions)
        if (iAction == QLatin1String(entry.Text))
            return entry.Action;
    return TPFLCommandAction::Select;
}

} // namespace

TPFLCommand ParsePFLCommand(const QString& iCommand)
{
    TPFLCommand result;
    if (!iCommand.startsWith(QLatin1String("PFL ")))
        return result;
    const QString rest = iCommand.mid(4);
    static const struct
    {
        const char* Text;
        TPFLCommandAction Action;
    } cFixed[] = {{"PLAY", TPFLCommandAction::Play},
                  {"PAUSE", TPFLCommandAction::Pause},
                  {"PLAY/PAUSE", TPFLCommandAction::PlayPause},
                  {"0", TPFLCommandAction::Reset},
                  {"END MON", TPFLCommandAction::EndMon}};
    for (const auto& entry : cFixed)
        if (rest == QLatin1String(entry.Text)) {
            result.Action = entry.Action;
            return result;
        }

    const qsizetype blank = rest.indexOf(u' ');
    const QString key = blank < 0 ? rest : rest.left(blank);
    for (int ordinal = 0; ordinal < cCuePositionCount; ++ordinal) {
        if (key != QLatin1String(cKindKeys[ordinal]))
            continue;
        // The position in cKindKeys is the enumeration's ordinal, so both must change together;
        // "RAMP1 PLUS" matches at ordinal 2.
        result.Kind = TCuePositionType(ordinal);
        result.Action = blank < 0 ? TPFLCommandAction::Select : KindAction(rest.mid(blank + 1));
        return result;
    }

    result.Action = TPFLCommandAction::Nothing;
    // Anchored, so the whole rest must match: "JUMP -500" gives -500, while "JUMP 5s" and "JUMP
    // +5" stay Nothing.
    static const QRegularExpression cJump(QRegularExpression::anchoredPattern(QStringLiteral("JUMP (-?\\d+)")));
    const QRegularExpressionMatch jump = cJump.match(rest);
    bool ok = false;
    const qint64 milliseconds = jump.hasMatch() ? jump.captured(1).toLongLong(&ok) : 0;
    // Digits past 64 bits are no number.
    if (ok) {
        result.Action = TPFLCommandAction::Jump;
        result.Milliseconds = milliseconds;
    }
    return result;
}
