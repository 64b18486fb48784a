/*
 * Replaces %-placeholders in a template with values from the instance, the context and, where
 * there is one, a playlist item. The template functions end in one of two loops, ExpandVariablesEx
 * or ExpandPlaylistVariables, which cut the text at the next placeholder, append its value and go
 * on with the rest, so an inserted value is not scanned again. ExpandVariable supplies the value:
 * general letters are tried first, item letters only when no general letter matched and an item is
 * present. Nothing is kept between calls except the compiled expressions.
 */
#include "Classes/Instance/ExpandVariables.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/LoggingEvent.h"
#include "modules/Encoder/EncoderModuleIntf.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// TimeOf compares with this exactly. It equals the default of CurrentTime in
// TExpandVariablesContext, and the two must stay equal, or a default context would show this date
// instead of the clock.
constexpr TDateTime cUseInstanceClock{-1.0};
// The most decimals a fixed-point duration shows, as the platform's float formatting allows.
constexpr int cMaxDecimals = 18;
// With 15 digits the rounding noise of a double stays hidden: 0.1 + 0.2 shows as 0.3, not
// 0.30000000000000004.
constexpr int cSignificantDigits = 15;

// Group 1 is the text before the placeholder, 3 the "^", 4 the letter, 6 the argument without its
// braces, 7 the rest. Group 1 is lazy so that the first placeholder is found, and an argument ends
// at the first "}". The dot has to match line breaks too, or a template of several lines would
// lose the text around a placeholder. As the "^" is optional, a "%^" with nothing after it takes
// "^" as its letter and gives the empty string.
const QRegularExpression& PlaceholderExpression()
{
    static const QRegularExpression expression(QStringLiteral("(.*?)(%(\\^)?(\\S)(\\{(.*?)\\})?)(.*)"),
                                               QRegularExpression::DotMatchesEverythingOption);
    return expression;
}

// One group more than PlaceholderExpression: 3 holds the "+" signs, so "^", letter, argument and
// rest move to 4, 5, 7 and 8. The signs must come before the "^": "%+^b" is the upper-cased title
// of item 1, while "%^+b" reads "+" as an unknown letter and leaves "b" as text.
const QRegularExpression& PlaylistPlaceholderExpression()
{
    static const QRegularExpression expression(QStringLiteral("(.*?)(%(\\+*)(\\^)?(\\S)(\\{(.*?)\\})?)(.*)"),
                                               QRegularExpression::DotMatchesEverythingOption);
    return expression;
}

// The letter of a match; a character outside the BMP is no letter of ours.
QChar LetterOf(const QString& iCaptured)
{
    // A character of two UTF-16 units has size 2; the null character returned then matches no case
    // of the letter switches, so its placeholder gives the empty string.
    return iCaptured.size() == 1 ? iCaptured.at(0) : QChar();
}

TDateTime TimeOf(IInstanceData* iInstance, const TExpandVariablesContext& iContext)
{
    return iContext.CurrentTime == cUseInstanceClock ? iInstance->FakeNow() : iContext.CurrentTime;
}

// Templates come from configurations, remotes and scripts: a width or a
// count of "+" signs beyond this would only allocate (or walk) for nothing.
constexpr qint64 cMaxPlaceholderCount = 4096;

bool IsDigits(const QString& iText)
{
    // all_of is true for an empty range, so without the first test a missing argument would count
    // as digits and WidthOf would raise instead of giving 1.
    return !iText.isEmpty() && std::all_of(iText.cbegin(), iText.cend(), [](QChar iChar) { return iChar.isDigit(); });
}

// "3" gives 3; "", "0", "-2" and "abc" give 1; "5000" raises, and so does a row of thirty digits,
// for which toLongLong fails.
int WidthOf(const QString& iArgument)
{
    bool ok = false;
    const qint64 width = iArgument.toLongLong(&ok);
    // Digits too many for any integer are a too large width as well.
    if ((ok && width > cMaxPlaceholderCount) || (!ok && IsDigits(iArgument.trimmed())))
        throw EConvertError(QStringLiteral("The width %1 of a placeholder is too large (at most %2)")
                                .arg(iArgument)
                                .arg(cMaxPlaceholderCount));
    return ok && width > 0 ? static_cast<int>(width) : 1;
}

// The user's number format without group separators, as numbers in texts are written.
QLocale TextLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString ShortestFloatText(double iValue)
{
    return TextLocale().toString(iValue, 'g', cSignificantDigits);
}

// Decimals out of range are clamped, not refused: -2 gives none and 40 gives 18.
QString FixedFloatText(double iValue, int iDecimals)
{
    return TextLocale().toString(iValue, 'f', std::clamp(iDecimals, 0, cMaxDecimals));
}

// No argument: the shortest number; an integer: that many decimals; else a duration format.
QString SecondsText(const QString& iArgument, double iSeconds)
{
    if (iArgument.isEmpty())
        return ShortestFloatText(iSeconds);
    // The order decides: "2" is an integer, so 3.14159 becomes 3.14 with the user's decimal sign,
    // while "nn:ss" fails toInt and goes on as a duration format.
    bool ok = false;
    const int decimals = iArgument.toInt(&ok);
    if (ok)
        return FixedFloatText(iSeconds, decimals);
    return FormatDuration(iArgument, false, iSeconds);
}

// The keyword is compared in upper case, so "{code}" and "{CODE}" are the same. Anything else is a
// width: region 3 with "{2}" gives "03", without an argument "3". Region 0 is the common entry of
// GetAllRegionConfig.
QString RegionText(IInstanceData* iInstance, const QString& iArgument, quint8 iRegion)
{
    const QString selector = iArgument.toUpper();
    if (selector == QLatin1String("CODE"))
        return iInstance->GetAllRegionConfig().at(iRegion).Code;
    if (selector == QLatin1String("NAME"))
        return iInstance->GetAllRegionConfig().at(iRegion).Name;
    return IntToStrZeroPad(WidthOf(iArgument), iRegion);
}

QString ListenerCount(IInstanceData* iInstance)
{
    const IModuleList* modules = iInstance->GetModules();
    if (!modules)
        return QStringLiteral("0");
    const TRef<IEncoderModule> module = modules->Find<IEncoderModule>(false);
    const TRef<IEncoder> encoder = module ? module->GetEncoder() : TRef<IEncoder>();
    return encoder ? QString::number(encoder->GetListeners()) : QStringLiteral("0");
}

// Near New Year the ISO year differs from the calendar year: 31 December 2024 lies in week 1 of
// 2025, so "%w{2}" gives "01" and "%W" gives 2025. The year therefore has to come from weekNumber,
// not from parts.Year.
QString IsoWeekPart(TDateTime iTime, int iWidth, bool iYear)
{
    const TDateTimeParts parts = iTime.Decode();
    int weekYear = 0;
    const int week = QDate(parts.Year, parts.Month, parts.Day).weekNumber(&weekYear);
    return IntToStrZeroPad(iWidth, iYear ? weekYear : week);
}

// The value of a letter that needs no item; none when it is no such letter.
std::optional<QString> ExpandGeneralLetter(IInstanceData* iInstance, const TExpandVariablesContext& iContext,
                                           const QString& iArgument, QChar iLetter)
{
    const auto time = [&] { return TimeOf(iInstance, iContext); };
    // An empty value, such as an unset title for B, is still a result; only nullopt sends
    // ExpandVariable on to the item letters. A letter added here hides an item letter of the same
    // name.
    switch (iLetter.unicode()) {
    case 'Y': return IntToStrZeroPad(4, time().Decode().Year);
    case 'y': return IntToStrZeroPad(2, time().Decode().Year % 100);
    case 'M': return IntToStrZeroPad(2, time().Decode().Month);
    case 'D': return IntToStrZeroPad(2, time().Decode().Day);
    case 'h': return IntToStrZeroPad(2, time().Decode().Hour);
    case 'm': return IntToStrZeroPad(2, time().Decode().Minute);
    case 's': return IntToStrZeroPad(2, time().Decode().Second);
    case 'w': return IsoWeekPart(time(), WidthOf(iArgument), false);
    case 'W': return IsoWeekPart(time(), WidthOf(iArgument), true);
    case 'T': return FormatDateTimeWithOffset(iArgument, time());
    case 'S': return FormatDateTimeEx(iArgument, false, iContext.StartTime);
    case 't': return QStringLiteral("\t");
    case 'r': return QStringLiteral("\r");
    case 'n': return QStringLiteral("\n");
    case 'g': return iContext.UniqueID;
    case 'B': return iContext.CurrentTitle;
    case '$': return IntToStrZeroPad(WidthOf(iArgument), iContext.Index);
    case 'N': return RegionText(iInstance, iArgument, iContext.Region);
    case 'R': return iInstance->GetRuntimeData(iArgument);
    case 'x': return GetLocalComputerName();
    case 'X': return iInstance->GetInstanceName();
    case '#': return ListenerCount(iInstance);
    case '%': return QStringLiteral("%");
    default: return std::nullopt;
    }
}

// An item that is not cueable and a key that names no cue position both give the empty string, so
// a mistyped key in a template raises no error.
QString CuePositionText(IPlaylistItem& iItem, const QString& iKey)
{
    if (!iItem.GetCapabilities().Contains(picCueable))
        return {};
    TCuePositionType type{};
    if (!TEnum<TCuePositionType>::TryFromKey(iKey, type))
        return {};
    return ShortestFloatText(iItem.GetCuePosition(type));
}

QString ExpectedEndText(IInstanceData* iInstance, const TExpandVariablesContext& iContext, IPlaylistItem& iItem,
                        const QString& iFormat)
{
    const TPlaylistItemCapabilities capabilities = iItem.GetCapabilities();
    // An endless stream has no end to show.
    if (capabilities.Contains(picPlayable) && !capabilities.Contains(picCueable))
        return {};
    // At 14:00:00 with an effective duration of 90 seconds this is 14:01:30.
    const TDateTime end = TimeOf(iInstance, iContext) + SecondsToDateTime(iItem.GetEffectivePlaybackDuration()).Value();
    return FormatDateTimeEx(iFormat, false, end);
}

QString FullPath(const QString& iFilename)
{
    // Names that are not local, such as stream addresses, would be spoilt by being resolved
    // against the working directory.
    if (ClassifyFileName(iFilename) != fnkLocal)
        return iFilename;
    return QFileInfo(iFilename).absoluteFilePath();
}

QString ExpandFileLetter(IFilePlaylistItem& iItem, const QString& iArgument, QChar iLetter)
{
    const QString filename = iItem.GetFilename();
    switch (iLetter.unicode()) {
    case '1': return FullPath(filename);
    case '2': return QFileInfo(filename).fileName();
    case '3': return ExtractFileNameWithoutExt(filename);
    case '4': return QFileInfo(filename).fileName().left(1);
    case 'i': return iItem.GetFileTagData(iArgument);
    default: return {};
    }
}

QString ExpandItemLetter(IInstanceData* iInstance, const TExpandVariablesContext& iContext, IPlaylistItem& iItem,
                         const QString& iArgument, QChar iLetter)
{
    switch (iLetter.unicode()) {
    case 'a': return iItem.GetArtist();
    case 'b': return iItem.GetTitle();
    case 'C': return iItem.GetComment();
    case 'E': return iItem.GetEndType();
    case 'U': return iItem.GetDatabaseID();
    case 'V': return iItem.GetExternalID();
    case 'k': return iItem.GetIconFilename();
    case 'K': return EncodeBase64Bytes(iItem.GetIconData());
    case 'I': return TEnum<TPlaylistItemType>::ToKey(iItem.GetItemType());
    case 'J': return TEnum<TPlaylistItemType>::ToCaption(iItem.GetItemType());
    case 'u': {
        const TRef<IStrings> attributes = iItem.GetAttributes();
        return attributes ? attributes->GetValue(iArgument) : QString();
    }
    // Seconds times ten million gives units of 100 ns, cut to a whole number: 1.5 seconds becomes
    // 15000000.
    case 'd': return QString::number(static_cast<qint64>(iContext.ActualDuration * 10'000'000.0));
    case 'e': return SecondsText(iArgument, iContext.ActualDuration);
    case 'l': return SecondsText(iArgument, iItem.GetDuration());
    case 'L': return FormatDuration(QStringLiteral("hh:nn:ss"), false, iItem.GetDuration());
    case 'p': return SecondsText(iArgument, iItem.GetEffectivePlaybackDuration());
    case 'P': return FormatDuration(QStringLiteral("hh:nn:ss"), false, iItem.GetEffectivePlaybackDuration());
    case 'F': return ExpectedEndText(iInstance, iContext, iItem, iArgument);
    case 'c': return CuePositionText(iItem, iArgument);
    case '1':
    case '2':
    case '3':
    case '4':
    case 'i': {
        const TRef<IFilePlaylistItem> fileItem = Query<IFilePlaylistItem>(&iItem);
        return fileItem ? ExpandFileLetter(*fileItem, iArgument, iLetter) : QString();
    }
    default: return {};
    }
}

QString Capitalised(QString iValue, bool iUpper)
{
    return iUpper ? iValue.toUpper() : iValue;
}

} // namespace

TExpandVariablesContext TExpandVariablesContext::FromLoggingEvent(const TLoggingEvent& iEvent)
{
    TExpandVariablesContext context;
    context.CurrentTime = iEvent.CurrentTimestamp;
    context.ActualDuration = iEvent.ActualDuration;
    context.StartTime = iEvent.StartTime;
    context.UniqueID = iEvent.UniqueID;
    context.CurrentTitle = iEvent.CurrentTitle;
    context.Region = iEvent.Region;
    return context;
}

QString ExpandVariables(IInstanceData* iInstance, const QString& iTemplate)
{
    return ExpandVariablesEx(iInstance, TExpandVariablesContext::Default(), nullptr, iTemplate);
}

QString ExpandVariablesInContext(IInstanceData* iInstance, const TExpandVariablesContext& iContext,
                                 const QString& iTemplate)
{
    return ExpandVariablesEx(iInstance, iContext, nullptr, iTemplate);
}

QString ExpandItemVariables(IInstanceData* iInstance, IPlaylistItem* iItem, const QString& iTemplate)
{
    return ExpandVariablesEx(iInstance, TExpandVariablesContext::Default(), iItem, iTemplate);
}

QString ExpandVariablesEx(IInstanceData* iInstance, const TExpandVariablesContext& iContext, IPlaylistItem* iItem,
                          const QString& iTemplate)
{
    QString result;
    QString remaining = iTemplate;
    // Every round takes at least the two characters of a placeholder off the front of remaining,
    // so the loop ends. On 5 March "%D.%M" appends "05", then "." and "03".
    for (;;) {
        const QRegularExpressionMatch match = PlaceholderExpression().match(remaining);
        if (!match.hasMatch())
            break;
        const bool upper = match.capturedLength(3) > 0;
        result += match.captured(1);
        result += Capitalised(ExpandVariable(iInstance, iContext, iItem, match.captured(6), LetterOf(match.captured(4))),
                              upper);
        remaining = match.captured(7);
    }
    return result + remaining;
}

QString ExpandVariable(IInstanceData* iInstance, const TExpandVariablesContext& iContext, IPlaylistItem* iItem,
                       const QString& iArgument, QChar iLetter)
{
    if (std::optional<QString> value = ExpandGeneralLetter(iInstance, iContext, iArgument, iLetter))
        return *std::move(value);
    if (!iItem)
        return {};
    return ExpandItemLetter(iInstance, iContext, *iItem, iArgument, iLetter);
}

QString ExpandPlaylistVariables(IInstanceData* iInstance, const TExpandVariablesContext& iContext,
                                IPlaylist* iPlaylist, const QString& iTemplate)
{
    QString result;
    QString remaining = iTemplate;
    for (;;) {
        const QRegularExpressionMatch match = PlaylistPlaceholderExpression().match(remaining);
        if (!match.hasMatch())
            break;
        if (match.capturedLength(3) > cMaxPlaceholderCount)
            throw EConvertError(QStringLiteral("A placeholder has %1 \"+\" signs (at most %2)")
                                    .arg(match.capturedLength(3))
                                    .arg(cMaxPlaceholderCount));
        const int itemIndex = static_cast<int>(match.capturedLength(3));
        TRef<IPlaylistItem> item;
        // A null item is allowed from here on: general letters still expand and item letters give
        // the empty string.
        if (iPlaylist && itemIndex < iPlaylist->GetCount())
            item = iPlaylist->GetItem(itemIndex);

        // A copy for each placeholder, since the start time depends on the item picked and must
        // not carry over to the next placeholder.
        TExpandVariablesContext context = iContext;
        // The second branch is reached only with an item, which implies that iPlaylist is not
        // null. An item without metadata keeps the start time of iContext.
        if (itemIndex == 0 || !item) {
            // The current item started its actual duration ago.
            context.StartTime = TimeOf(iInstance, iContext) - SecondsToDateTime(iContext.ActualDuration).Value();
        } else if (const TRef<IPlaylistItemMetadata> metadata =
                       Query<IPlaylistItemMetadata>(iPlaylist->GetListItemMetadata(itemIndex))) {
            context.StartTime = metadata->GetStartTime();
        }

        result += match.captured(1);
        result += Capitalised(ExpandVariable(iInstance, context, item.Get(), match.captured(7),
                                             LetterOf(match.captured(5))),
                              match.capturedLength(4) > 0);
        remaining = match.captured(8);
    }
    return result + remaining;
}

QString FormatImportFileName(IInstanceData* iInstance, const QString& iFolder, const QString& iNameTemplate,
                             quint8 iRegion, int iBlock, TDateTime iDate)
{
    QString path = IncludeTrailingPathDelimiterOrEmpty(iFolder) + iNameTemplate;
    // These replacements have to run before the general expansion, which would read "%B" as the
    // current title and "%2B" as the file letter 2 followed by a plain "B". With block 7 and
    // region 3, "%2N_%3B" becomes "03_007".
    path.replace(QStringLiteral("%B"), QString::number(iBlock));
    path.replace(QStringLiteral("%2B"), IntToStrZeroPad(2, iBlock));
    path.replace(QStringLiteral("%3B"), IntToStrZeroPad(3, iBlock));
    path.replace(QStringLiteral("%2N"), IntToStrZeroPad(2, iRegion));
    path.replace(QStringLiteral("%3N"), IntToStrZeroPad(3, iRegion));

    TExpandVariablesContext context = TExpandVariablesContext::Default();
    context.CurrentTime = iDate;
    context.Region = iRegion;
    return ExpandVariablesInContext(iInstance, context, path);
}
