// Feeds arbitrary bytes to the free layout's readers of outside input: the
// LAYOUT commands remotes send and the layout files (layout, presets,
// imports) read from disk. The input is a command text, a NUL, and the
// bytes of a layout file. An accepted command has its documented form and
// reads back the same when written again; every section of a layout file
// gives an entry that is written and read back the same.

#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/Exceptions.h"
#include "GUI/Layout/LayoutFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const char* const cKeywords[] = {"SET", "MOVE", "RESIZE", "HIDE", "SHOW", "BRINGTOFRONT", "SENDTOBACK", "PRESET"};
const int cNumbers[] = {4, 2, 2, 0, 0, 0, 0, 0};

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

void FuzzCommand(const QString& iText)
{
    const std::optional<TLayoutCommand> command = ParseLayoutCommand(iText);
    if (!command)
        return;
    Check(command->Kind >= lckSet && command->Kind <= lckPreset);
    Check(!command->Name.isEmpty());
    QString text = QStringLiteral("LAYOUT ") + QLatin1String(cKeywords[command->Kind]) + u' ' + command->Name;
    for (int i = 0; i < cNumbers[command->Kind]; ++i) {
        Check(command->Values[i] >= 0);
        text += u' ' + QString::number(command->Values[i]);
    }
    // The values make a geometry without overflow.
    if (command->Kind == lckSet)
        (void)QRect(command->Values[0], command->Values[1], command->Values[2], command->Values[3]).size();
    if (command->Kind == lckMove || command->Kind == lckResize)
        (void)QRect(command->Values[0], command->Values[1], command->Values[0], command->Values[1]).size();
    const std::optional<TLayoutCommand> again = ParseLayoutCommand(text);
    Check(again && again->Kind == command->Kind && again->Name == command->Name);
    for (int i = 0; i < 4; ++i)
        Check(again->Values[i] == command->Values[i]);
    if (command->Kind == lckPreset && IsValidPresetName(command->Name)) {
        const QString file = LayoutPresetFileName(QStringLiteral("/config"), command->Name);
        Check(file.startsWith(QLatin1String("/config/layout-")) && !file.mid(8).contains(u'/'));
    }
}

bool SameEntry(const TLayoutEntry& iA, const TLayoutEntry& iB, bool iDetached)
{
    return iA.Rect.left() == iB.Rect.left() && iA.Rect.top() == iB.Rect.top() &&
           iA.Rect.width() == iB.Rect.width() && iA.Rect.height() == iB.Rect.height() && iA.ZOrder == iB.ZOrder &&
           (!iDetached || iA.Detached == iB.Detached);
}

void FuzzFile(const QByteArray& iBytes)
{
    static QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("layout-in.ini"));
    const QString copy = folder.filePath(QStringLiteral("layout-out.ini"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(iBytes) != iBytes.size())
            std::abort();
    }
    QFile::remove(copy);
    QList<std::pair<QString, TLayoutEntry>> entries;
    try {
        const TAutoSaveMemIniFile in(source);
        TAutoSaveMemIniFile out(copy);
        for (const QString& section : in.ReadSections()) {
            TLayoutEntry entry;
            ReadLayoutEntry(in, section, entry, true);
            WriteLayoutEntry(out, section, entry);
            entries.append({section, entry});
        }
        out.Save();
    } catch (const Exception&) {
        return;
    }
    const TAutoSaveMemIniFile back(copy);
    for (const auto& [section, entry] : entries) {
        TLayoutEntry again{QRect(1, 2, 3, 4), 5, !entry.Detached};
        ReadLayoutEntry(back, section, again, true);
        Check(SameEntry(entry, again, true));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), qsizetype(iSize));
    const qsizetype split = bytes.indexOf('\0');
    FuzzCommand(QString::fromUtf8(split < 0 ? bytes : bytes.left(split)));
    if (split >= 0)
        FuzzFile(bytes.mid(split + 1));
    return 0;
}
