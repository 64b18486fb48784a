/*
 * Turns one line of text into a command record for the playlist of the given index, or into
 * nothing. ParsePlaylistTextCommand compares the fixed words first, then tries the SWAP, OPTION,
 * CHECK, CLEAR and argument forms, and last the form for all players. The helpers share no state:
 * each gets the text and returns a finished command or an empty result. Fields that a form does
 * not use keep the defaults of TPlaylistTextCommand, so a caller has to look at Kind before
 * reading them.
 */
#include "Playout/PlaylistTextCommand.h"

#include "Foundation/RegexTools.h"
#include "Foundation/Vocabularies.h"

#include <array>
#include <utility>

namespace {

using K = TPlaylistCommandKind;

// The commands whose text after the prefix is one fixed word.
struct TSimpleForm
{
    // Chooses the prefix: "AUTOMATION n " when true, "PLAYLIST n " when false. "NEXT" occurs under
    // both, with different kinds.
    bool Automation;
    const char* Word;
    K Kind;
};

// The fixed words before SWAP in the table; CHECK and CLEAR follow OPTION.
constexpr std::array<TSimpleForm, 10> cSimpleForms{{
    {true, "ON", K::AutomationOn},
    {true, "OFF", K::AutomationOff},
    {true, "ON/OFF", K::AutomationToggle},
    {true, "PLAY", K::AutomationPlay},
    {true, "NEXT", K::AutomationNext},
    {true, "FORCENEXT", K::AutomationForceNext},
    {true, "STOP", K::AutomationStop},
    {true, "BREAK", K::AutomationBreak},
    {false, "NEXT", K::AssistNext},
    {false, "AUTOMIX", K::AutoMix},
}};

// The forms that end in a file name or database ID, in table order.
constexpr std::array<std::pair<const char*, K>, 8> cArgumentForms{{
    {"LOAD\\s+(.*)", K::Load},
    {"INSERT\\s+(.*)", K::Insert},
    {"APPEND\\s+(.*)", K::Append},
    {"ADDFILE\\s+(.*)", K::AddFile},
    {"INSERTFILE\\s+(.*)", K::InsertFile},
    {"ADDID\\s+(.*)", K::AddID},
    {"INSERTID\\s+(.*)", K::InsertID},
    {"INSERTIDAT\\s+(\\d+)\\s+(.*)", K::InsertIDAt},
}};

// A 1-based number as written; 0 when it is too large to read.
int ReadNumber(const QString& iText)
{
    bool ok = false;
    const int value = iText.toInt(&ok);
    // Zero can stand for a failure because ParseSwap, which calls this, accepts no number below 1.
    return ok ? value : 0;
}

std::optional<TPlaylistTextCommand> Make(K iKind)
{
    // Wrapped in an optional so that the parsers can fill in further fields and return the same
    // object.
    TPlaylistTextCommand command;
    command.Kind = iKind;
    return command;
}

std::optional<TPlaylistTextCommand> ParseSwap(const QString& iPrefix, const QString& iText)
{
    TRegExValues values;
    // The prefix goes into the pattern unescaped, which works because it consists of letters,
    // digits and spaces.
    if (!RegExMatchValues(iText, QStringLiteral("^") + iPrefix + QStringLiteral("SWAP\\s+(\\d+)\\s+(\\d+)"), values))
        return std::nullopt;
    const int first = ReadNumber(values.GetString(1));
    const int second = ReadNumber(values.GetString(2));
    // Players are numbered from 1; 0 names none.
    if (first < 1 || second < 1)
        return std::nullopt;
    std::optional<TPlaylistTextCommand> command = Make(K::Swap);
    // From player numbers to indexes: "SWAP 2 3" gives First 1 and Second 2.
    command->First = first - 1;
    command->Second = second - 1;
    return command;
}

// Unset when the text has another form; set to nothing when it names no option.
std::optional<std::optional<TPlaylistTextCommand>> ParseOption(const QString& iPrefix, const QString& iText)
{
    TRegExValues values;
    if (!RegExMatchValues(iText, QStringLiteral("^") + iPrefix + QStringLiteral("OPTION\\s+(.*)\\s+(ON|OFF|ON/OFF)$"),
                          values))
        return std::nullopt;
    // Both sides are put in upper case, so the option's key may be written in any case, unlike the
    // keywords around it.
    const QString key = values.GetString(1).toUpper();
    for (int ordinal = 0; ordinal < EnumTypeInfo<TPlaybackControlOption>().Count(); ++ordinal) {
        const auto option = static_cast<TPlaybackControlOption>(ordinal);
        // Whether automation may be switched on is the configuration's alone.
        if (option == plcoAllowAutomation || PlaybackControlOptionKey(option).toUpper() != key)
            continue;
        std::optional<TPlaylistTextCommand> command = Make(K::Option);
        command->Option = option;
        const QString mode = values.GetString(2);
        // What is left after ON and OFF can only be ON/OFF, as the pattern admits no other word.
        command->Switch = mode == QLatin1String("ON")    ? TOptionSwitch::On
                          : mode == QLatin1String("OFF") ? TOptionSwitch::Off
                                                         : TOptionSwitch::Toggle;
        return command;
    }
    // The outer optional is set and the inner one empty, which tells the caller that this was an
    // OPTION text and no other form should be tried. A plain nullopt would mean "not an OPTION"
    // and let the search go on.
    return std::optional<TPlaylistTextCommand>();
}

std::optional<TPlaylistTextCommand> ParseArgumentForm(const QString& iPrefix, const QString& iText)
{
    // The whitespace demanded after each keyword keeps the short ones from catching the longer:
    // "INSERTFILE x" does not match INSERT, because an F follows instead of a space.
    for (const auto& [pattern, kind] : cArgumentForms) {
        TRegExValues values;
        if (!RegExMatchValues(iText, QStringLiteral("^") + iPrefix + QLatin1String(pattern), values))
            continue;
        std::optional<TPlaylistTextCommand> command = Make(kind);
        // The one form with two groups. The index is taken as written, without the subtraction
        // SWAP makes: "INSERTIDAT 3 abc" gives First 3 and Argument "abc".
        if (kind == K::InsertIDAt) {
            bool ok = false;
            command->First = values.GetString(1).toInt(&ok);
            if (!ok)
                return std::nullopt;
            command->Argument = values.GetString(2);
        } else {
            command->Argument = values.GetString(1);
        }
        return command;
    }
    return std::nullopt;
}

std::optional<TPlaylistTextCommand> ParseAllPlayers(const QString& iText)
{
    static const QString prefix = QStringLiteral("ALL PLAYERS ");
    if (!iText.startsWith(prefix))
        return std::nullopt;
    const QString word = iText.mid(prefix.size());
    // Starting at pcStart leaves out the values before it, so their texts are not accepted as
    // commands. The word must equal a command's text exactly.
    for (int ordinal = pcStart; ordinal < EnumTypeInfo<TPlayerCommand>().Count(); ++ordinal) {
        const auto playerCommand = static_cast<TPlayerCommand>(ordinal);
        if (PlayerCommandToStr(playerCommand) == word) {
            std::optional<TPlaylistTextCommand> command = Make(K::AllPlayers);
            command->PlayerCommand = playerCommand;
            return command;
        }
    }
    return std::nullopt;
}

} // namespace

QString PlaybackControlOptionKey(TPlaybackControlOption iOption)
{
    const QString name = EnumName(iOption);
    return name.startsWith(QLatin1String("plco")) ? name.mid(4) : name;
}

std::optional<TPlaylistTextCommand> ParsePlaylistTextCommand(const QString& iText, int iPlaylistIndex)
{
    // The number is the index plus 1, and the space after it matters: for index 0, "PLAYLIST 1 "
    // does not match a text that begins with "PLAYLIST 12 ".
    const QString automationPrefix = QStringLiteral("AUTOMATION %1 ").arg(iPlaylistIndex + 1);
    const QString playlistPrefix = QStringLiteral("PLAYLIST %1 ").arg(iPlaylistIndex + 1);
    for (const TSimpleForm& form : cSimpleForms) {
        const QString& prefix = form.Automation ? automationPrefix : playlistPrefix;
        // The whole rest must equal the word, so "ON" does not catch "ON/OFF" although it stands
        // earlier in the table.
        if (iText.startsWith(prefix) && QStringView(iText).mid(prefix.size()) == QLatin1String(form.Word))
            return Make(form.Kind);
    }
    if (iText.startsWith(playlistPrefix)) {
        if (std::optional<TPlaylistTextCommand> swap = ParseSwap(playlistPrefix, iText))
            return swap;
        // Returns even when the inner value is empty, so an OPTION text with an unknown key ends
        // here with nothing.
        if (std::optional<std::optional<TPlaylistTextCommand>> option = ParseOption(playlistPrefix, iText))
            return *option;
        if (iText == playlistPrefix + QStringLiteral("CHECK"))
            return Make(K::Check);
        if (iText == playlistPrefix + QStringLiteral("CLEAR"))
            return Make(K::Clear);
        if (std::optional<TPlaylistTextCommand> argument = ParseArgumentForm(playlistPrefix, iText))
            return argument;
    }
    // Reached also by texts for other playlists; only "ALL PLAYERS " makes something of them,
    // whatever iPlaylistIndex is.
    return ParseAllPlayers(iText);
}
