/*
 * Keeps one process-wide table of settings, which LoadLocalSettings builds from the INI file and
 * the getters then read. The sections are merged from general to specific, so a lookup needs only
 * one hash access by folded name. GetLocalSetting expands placeholders at each lookup, not at
 * load, and the path, alias and redirect getters all go through it. Loading takes no lock, so it
 * must not run while other threads read.
 */
#include "Foundation/LocalSettings.h"

#include "Foundation/AutoSaveMemIniFile.h"
#include <QFile>
#include <QHash>
#include <QStringList>

#include <utility>

namespace {

const QLatin1StringView cFilename("LocalSettings.ini");
const QLatin1StringView cGitHeadFilename(".git/HEAD");
const QLatin1StringView cBranchRefPrefix("ref: refs/heads/");
const QLatin1StringView cProductName("Kestrova");

struct TLocalSettingsStore
{
    // Folded name to value.
    QHash<QString, QString> Values;
    // False before the first load and again after FinalizeLocalSettings; placeholders then take
    // version and computer name from the running program instead of the fields below.
    bool Loaded = false;
    TProgramVersion Version;
    QString ComputerName;
};

// Filled before other threads exist and only read afterwards.
TLocalSettingsStore& Store()
{
    static TLocalSettingsStore store;
    return store;
}

QString BranchName(const QString& iFolder)
{
    QFile file(iFolder + cGitHeadFilename);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString firstLine = QString::fromUtf8(file.readLine());
    while (firstLine.endsWith(u'\n') || firstLine.endsWith(u'\r'))
        firstLine.chop(1);
    // With a detached HEAD the line holds a commit hash instead of a reference, so the result is
    // empty. "ref: refs/heads/feature/x" gives "feature/x", slashes included.
    return firstLine.startsWith(cBranchRefPrefix) ? firstLine.mid(cBranchRefPrefix.size()) : QString();
}

QStringList SectionOrder(const TProgramVersion& iVersion, const QString& iComputerName)
{
    const QString major = QString::number(iVersion.Major);
    const QString release = QStringLiteral("%1.%2").arg(iVersion.Major).arg(iVersion.Minor);
    // The order is the precedence, as LoadLocalSettings applies the list from front to back.
    return {QStringLiteral("Default"),
            QStringLiteral("All"),
            major,
            release,
            cProductName,
            cProductName + u' ' + major,
            cProductName + u' ' + release,
            iComputerName};
}

void ApplySection(const TAutoSaveMemIniFile& iFile, const QString& iSection, QHash<QString, QString>& ioValues)
{
    // Within a section too, a later line of a name replaces an earlier one.
    for (const auto& [name, value] : iFile.ReadSectionValues(iSection)) {
        if (name.isEmpty())
            continue;
        // With "X=1" in "Default" and "X=" in "All", X is absent afterwards, and GetLocalSetting
        // returns the caller's default rather than an empty text.
        if (value.isEmpty())
            ioValues.remove(name.toCaseFolded());
        else
            ioValues.insert(name.toCaseFolded(), value);
    }
}

QString ReplacePlaceholders(QString iText)
{
    if (!iText.contains(u'$'))
        return iText;
    const TLocalSettingsStore& store = Store();
    const TProgramVersion version = store.Loaded ? store.Version : GetProgramVersion();
    const QString computerName = store.Loaded ? store.ComputerName : GetLocalComputerName();
    // For version 7.2 "$RELEASE" becomes "7.2" and "$MAJORRELEASE" becomes "7". "$RELEASE" does
    // not occur inside the longer token, because the "$" stands before "MAJOR". The computer name
    // goes in last, so nothing in it is expanded as a version token.
    iText.replace(QLatin1StringView("$RELEASE"), QStringLiteral("%1.%2").arg(version.Major).arg(version.Minor));
    iText.replace(QLatin1StringView("$MAJORRELEASE"), QString::number(version.Major));
    iText.replace(QLatin1StringView("$HOSTNAME"), computerName);
    return iText;
}

} // namespace

void InitializeLocalSettings()
{
    LoadLocalSettings(GetProgramFolder(), GetProgramVersion(), GetLocalComputerName());
}

void FinalizeLocalSettings()
{
    Store() = TLocalSettingsStore();
}

void LoadLocalSettings(const QString& iFolder, const TProgramVersion& iVersion, const QString& iComputerName)
{
    // Built aside and moved into place at the end: if reading the file throws, the previous
    // settings stay intact.
    TLocalSettingsStore store;
    // Set even without a file, so that placeholders in defaults use the version and name passed
    // in.
    store.Loaded = true;
    store.Version = iVersion;
    store.ComputerName = iComputerName;
    const QString filename = iFolder + cFilename;
    if (QFile::exists(filename)) {
        const TAutoSaveMemIniFile file(filename);
        QStringList sections = SectionOrder(iVersion, iComputerName);
        // Last in the list, so a branch section overrides even the computer's own.
        sections.append(BranchName(iFolder));
        for (const QString& section : sections) {
            // No computer name or no branch: no section for it.
            if (!section.isEmpty())
                ApplySection(file, section, store.Values);
        }
    }
    Store() = std::move(store);
}

QString GetLocalSetting(const QString& iName, const QString& iDefault)
{
    return ReplacePlaceholders(Store().Values.value(iName.toCaseFolded(), iDefault));
}

QString GetLocalSettingPath(const QString& iName, const QString& iDefault)
{
    QString path = GetLocalSetting(iName, iDefault);
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString GetConfigAlias(const QString& iCategory)
{
    return GetLocalSetting(QStringLiteral("ConfigAlias_") + iCategory, iCategory);
}

QString GetConfigRedirect(const QString& iCategory)
{
    return GetLocalSetting(QStringLiteral("ConfigRedirect_") + iCategory);
}
