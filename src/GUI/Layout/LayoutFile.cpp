/*
 * Moves layout entries (rectangle, stacking number, detached state) between memory and either an
 * ini file or the configuration, maps preset names to file names, and parses LAYOUT command text.
 * Both stores use the same keys and the same range check on the rectangle. A read starts from what
 * the caller already put in the entry, so that content serves as the defaults. Building a preset's
 * file name and listing presets rest on one name rule. Parsing only returns a command or nothing;
 * carrying it out is left to the caller.
 */
#include "GUI/Layout/LayoutFile.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/TextTools.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

// These keys are the stored format for ini files and configuration alike: after a rename, values
// saved under the old key would no longer be found and the defaults would win.
const QString cLeft = QStringLiteral("Left");
const QString cTop = QStringLiteral("Top");
const QString cWidth = QStringLiteral("Width");
const QString cHeight = QStringLiteral("Height");
const QString cZOrder = QStringLiteral("ZOrder");
const QString cDetached = QStringLiteral("Detached");

QString Category() { return QString::fromLatin1(cLayoutCategory); }

// Stored integers are read as the configuration reads them: an unreadable
// value keeps the default.
int ReadInt(const TAutoSaveMemIniFile& iFile, const QString& iSection, const QString& iKey, int iDefault)
{
    bool ok = false;
    // A missing key yields an empty string, which toInt rejects just as it rejects "12px", so both
    // cases end in the default.
    const int value = iFile.ReadString(iSection, iKey, QString()).trimmed().toInt(&ok);
    return ok ? value : iDefault;
}

bool ReadOnOff(const TAutoSaveMemIniFile& iFile, const QString& iSection, const QString& iKey, bool iDefault)
{
    const QString text = iFile.ReadString(iSection, iKey, QString()).trimmed();
    if (text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return false;
    // Anything but on or off, including "1", "true" or a missing key, leaves the default.
    return iDefault;
}

// A rectangle from stored values; a coordinate or size beyond the largest
// widget size keeps its default, so left + width never overflows.
QRect BoundedRect(int iLeft, int iTop, int iWidth, int iHeight, const QRect& iDefault)
{
    const auto bounded = [](int iValue, int iDefaultValue) {
        // Each number is judged alone: a width out of range falls back to the default width while
        // the stored left, top and height still apply.
        return iValue >= -cLayoutMaxValue && iValue <= cLayoutMaxValue ? iValue : iDefaultValue;
    };
    return QRect(bounded(iLeft, iDefault.left()), bounded(iTop, iDefault.top()), bounded(iWidth, iDefault.width()),
                 bounded(iHeight, iDefault.height()));
}

} // namespace

// With iReadDetached false the entry's detached state stays as the caller set it, whatever the
// file says.
void ReadLayoutEntry(const TAutoSaveMemIniFile& iFile, const QString& iSection, TLayoutEntry& ioEntry,
                     bool iReadDetached)
{
    const int left = ReadInt(iFile, iSection, cLeft, ioEntry.Rect.left());
    const int top = ReadInt(iFile, iSection, cTop, ioEntry.Rect.top());
    const int width = ReadInt(iFile, iSection, cWidth, ioEntry.Rect.width());
    const int height = ReadInt(iFile, iSection, cHeight, ioEntry.Rect.height());
    // The old rectangle is still needed here as the fallback for out-of-range numbers, so it is
    // replaced only after all four reads. The stacking number below gets no range check.
    ioEntry.Rect = BoundedRect(left, top, width, height, ioEntry.Rect);
    ioEntry.ZOrder = ReadInt(iFile, iSection, cZOrder, ioEntry.ZOrder);
    if (iReadDetached)
        ioEntry.Detached = ReadOnOff(iFile, iSection, cDetached, ioEntry.Detached);
}

void ReadLayoutEntry(IConfiguration& iConfig, const QString& iSection, TLayoutEntry& ioEntry)
{
    const QString category = Category();
    const int left = iConfig.ReadInteger(category, iSection, cLeft, ioEntry.Rect.left());
    const int top = iConfig.ReadInteger(category, iSection, cTop, ioEntry.Rect.top());
    const int width = iConfig.ReadInteger(category, iSection, cWidth, ioEntry.Rect.width());
    const int height = iConfig.ReadInteger(category, iSection, cHeight, ioEntry.Rect.height());
    ioEntry.Rect = BoundedRect(left, top, width, height, ioEntry.Rect);
    ioEntry.ZOrder = iConfig.ReadInteger(category, iSection, cZOrder, ioEntry.ZOrder);
    ioEntry.Detached = iConfig.ReadOnOff(category, iSection, cDetached, ioEntry.Detached);
}

// Left and top go with width and height, not right and bottom, matching the QRect constructor used
// when reading.
void WriteLayoutEntry(TAutoSaveMemIniFile& ioFile, const QString& iSection, const TLayoutEntry& iEntry)
{
    ioFile.WriteString(iSection, cLeft, QString::number(iEntry.Rect.left()));
    ioFile.WriteString(iSection, cTop, QString::number(iEntry.Rect.top()));
    ioFile.WriteString(iSection, cWidth, QString::number(iEntry.Rect.width()));
    ioFile.WriteString(iSection, cHeight, QString::number(iEntry.Rect.height()));
    ioFile.WriteString(iSection, cZOrder, QString::number(iEntry.ZOrder));
    ioFile.WriteString(iSection, cDetached, iEntry.Detached ? QStringLiteral("on") : QStringLiteral("off"));
}

// Nothing is flushed here, so a caller can write many entries and flush once.
void WriteLayoutEntry(IConfiguration& ioConfig, const QString& iSection, const TLayoutEntry& iEntry)
{
    const QString category = Category();
    ioConfig.WriteInteger(category, iSection, cLeft, iEntry.Rect.left());
    ioConfig.WriteInteger(category, iSection, cTop, iEntry.Rect.top());
    ioConfig.WriteInteger(category, iSection, cWidth, iEntry.Rect.width());
    ioConfig.WriteInteger(category, iSection, cHeight, iEntry.Rect.height());
    ioConfig.WriteInteger(category, iSection, cZOrder, iEntry.ZOrder);
    ioConfig.WriteOnOff(category, iSection, cDetached, iEntry.Detached);
}

// Works on the name as given: blanks around it are tolerated but not removed. Two dots in a row
// are refused anywhere, so "a..b" fails too, as do both slashes on each platform and control
// characters.
bool IsValidPresetName(const QString& iName)
{
    if (iName.trimmed().isEmpty() || iName.contains(QLatin1String("..")))
        return false;
    return std::none_of(iName.begin(), iName.end(), [](QChar iChar) {
        return iChar == u'/' || iChar == u'\\' || iChar.unicode() < 32 || iChar.unicode() == 127;
    });
}

// An empty result means the name was refused, so callers must test for it before opening a file.
// "wide" gives "layout-wide.ini" inside the folder.
QString LayoutPresetFileName(const QString& iConfigFolder, const QString& iName)
{
    if (!IsValidPresetName(iName))
        return {};
    return QDir(iConfigFolder).filePath(QStringLiteral("layout-") + iName + QStringLiteral(".ini"));
}

QStringList ListLayoutPresetNames(const QString& iConfigFolder)
{
    const QString prefix = QStringLiteral("layout-");
    const QString suffix = QStringLiteral(".ini");
    QStringList names;
    const QStringList files =
        QDir(iConfigFolder).entryList({prefix + u'*' + suffix}, QDir::Files | QDir::Readable, QDir::NoSort);
    for (const QString& file : files) {
        // For "layout-wide.ini" this takes 15 - 7 - 4 = 4 characters from position 7, "wide". A
        // file named "layout-.ini" gives an empty name, which the check below drops.
        const QString name = file.mid(prefix.size(), file.size() - prefix.size() - suffix.size());
        if (IsValidPresetName(name))
            names.append(name);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& iA, const QString& iB) { return CompareTextNatural(iA, iB) < 0; });
    return names;
}

// Matching is case-sensitive and expects single spaces. "LAYOUT SET main 10 20 300 200" gives the
// name "main" and the values 10, 20, 300, 200. A minus sign matches no number group, so negative
// coordinates yield no command.
std::optional<TLayoutCommand> ParseLayoutCommand(const QString& iText)
{
    static const QRegularExpression cSet(QStringLiteral("^LAYOUT SET (\\S+) (\\d+) (\\d+) (\\d+) (\\d+)$"));
    static const QRegularExpression cMove(QStringLiteral("^LAYOUT MOVE (\\S+) (\\d+) (\\d+)$"));
    static const QRegularExpression cResize(QStringLiteral("^LAYOUT RESIZE (\\S+) (\\d+) (\\d+)$"));
    static const QRegularExpression cHide(QStringLiteral("^LAYOUT HIDE (\\S+)$"));
    static const QRegularExpression cShow(QStringLiteral("^LAYOUT SHOW (\\S+)$"));
    static const QRegularExpression cFront(QStringLiteral("^LAYOUT BRINGTOFRONT (\\S+)$"));
    static const QRegularExpression cBack(QStringLiteral("^LAYOUT SENDTOBACK (\\S+)$"));
    // Unlike the other names, a preset name may contain spaces. It is not checked here;
    // LayoutPresetFileName applies the name rule.
    static const QRegularExpression cPreset(QStringLiteral("^LAYOUT PRESET (.+)"));
    const struct
    {
        const QRegularExpression& Pattern;
        TLayoutCommandKind Kind;
        // Must equal the count of number groups in the pattern: too low silently ignores a number,
        // too high reads a group that does not exist and rejects the command.
        int Numbers;
    } patterns[] = {
        {cSet, lckSet, 4},           {cMove, lckMove, 2},          {cResize, lckResize, 2},
        {cHide, lckHide, 0},         {cShow, lckShow, 0},          {cFront, lckBringToFront, 0},
        {cBack, lckSendToBack, 0},   {cPreset, lckPreset, 0},
    };
    for (const auto& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.Pattern.match(iText);
        if (!match.hasMatch())
            continue;
        TLayoutCommand command;
        command.Kind = pattern.Kind;
        command.Name = match.captured(1);
        for (int i = 0; i < pattern.Numbers; ++i) {
            // \d also matches digits of other scripts; only ASCII decimals
            // that fit an int are numbers here.
            bool ok = false;
            // Group 1 is the name, so the numbers start at group 2.
            const QString digits = match.captured(i + 2);
            const int value = digits.toInt(&ok, 10);
            // One number out of range discards the whole command, so a caller never gets a partly
            // filled one.
            if (!ok || value < 0 || value > cLayoutMaxValue)
                return std::nullopt;
            command.Values[i] = value;
        }
        return command;
    }
    return std::nullopt;
}
