#include "Foundation/SimpleCmdLineParser.h"

#include "Foundation/Exceptions.h"

#include <QFile>
#include <QtGlobal>

#include <memory>

namespace {

std::unique_ptr<const TSimpleCmdLineParser> gProcessParser;

bool IsBlank(QChar iChar)
{
    return iChar == u' ' || iChar == u'\t';
}

} // namespace

QStringList MaskCommandLinePasswords(const QStringList& iArguments)
{
    QStringList masked = iArguments;
    // As the parser reads them: the next element is the value unless it is
    // a switch itself.
    for (qsizetype index = 1; index + 1 < masked.size(); ++index)
        if ((masked[index] == QLatin1String("-P") || masked[index] == QLatin1String("--dbpassword")) &&
            !masked[index + 1].startsWith(u'-'))
            masked[++index] = QStringLiteral("********");
    return masked;
}

QString GetDatabasePasswordSetting(const TSimpleCmdLineParser& iParser)
{
    if (iParser.HasFlag(QStringLiteral("P"), QStringLiteral("dbpassword")))
        return iParser.GetFlagValue(QStringLiteral("P"), QStringLiteral("dbpassword"));
    // The file and the environment keep the password out of the process list.
    if (iParser.HasFlag(QString(), QStringLiteral("dbpasswordfile"))) {
        const QString fileName = iParser.GetFlagValue(QString(), QStringLiteral("dbpasswordfile"));
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot read the database password file \"%1\". %2")
                                  .arg(fileName, file.errorString()));
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    }
    return qEnvironmentVariable("KESTROVA_DB_PASSWORD");
}

TSimpleCmdLineParser::TSimpleCmdLineParser(const QStringList& iArguments)
{
    if (iArguments.isEmpty())
        return;
    fProgramPath = iArguments.first();
    for (qsizetype i = 1; i < iArguments.size(); ++i) {
        const QString& element = iArguments[i];
        if (!element.startsWith(u'-')) {
            fPlainArguments.append(element);
            continue;
        }
        const bool isLong = element.startsWith(QLatin1String("--"));
        QString value;
        if (i + 1 < iArguments.size() && !iArguments[i + 1].startsWith(u'-'))
            value = iArguments[++i];
        // insert replaces: the last of two equal switches wins.
        (isLong ? fLongSwitches : fShortSwitches).insert(element.mid(isLong ? 2 : 1), value);
    }
}

QString TSimpleCmdLineParser::GetFlagValue(const QString& iShortName, const QString& iLongName,
                                           const QString& iDefault) const
{
    if (const auto found = fShortSwitches.constFind(iShortName); found != fShortSwitches.cend())
        return found.value();
    if (const auto found = fLongSwitches.constFind(iLongName); found != fLongSwitches.cend())
        return found.value();
    return iDefault;
}

bool TSimpleCmdLineParser::HasFlag(const QString& iShortName, const QString& iLongName) const
{
    return fShortSwitches.contains(iShortName) || fLongSwitches.contains(iLongName);
}

QStringList SplitCommandLine(const QString& iCommandLine)
{
    QStringList elements;
    if (iCommandLine.isEmpty())
        return elements;

    const qsizetype length = iCommandLine.size();
    qsizetype pos = 0;
    QString element;
    if (iCommandLine[0] == u'"') {
        for (pos = 1; pos < length && iCommandLine[pos] != u'"'; ++pos)
            element.append(iCommandLine[pos]);
        if (pos < length)
            ++pos;
    } else {
        for (; pos < length && !IsBlank(iCommandLine[pos]); ++pos)
            element.append(iCommandLine[pos]);
    }
    elements.append(element);
    element.clear();

    bool inElement = false;
    bool inQuotes = false;
    qsizetype backslashes = 0;
    const auto appendBackslashes = [&element, &backslashes](qsizetype iCount) {
        element.append(QString(iCount, u'\\'));
        backslashes = 0;
    };
    for (; pos < length; ++pos) {
        const QChar c = iCommandLine[pos];
        if (IsBlank(c) && !inQuotes) {
            appendBackslashes(backslashes);
            if (inElement)
                elements.append(element);
            element.clear();
            inElement = false;
            continue;
        }
        inElement = true;
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c != u'"') {
            appendBackslashes(backslashes);
            element.append(c);
            continue;
        }
        const bool escaped = backslashes % 2 == 1;
        appendBackslashes(backslashes / 2);
        if (escaped) {
            element.append(u'"');
        } else if (inQuotes && pos + 1 < length && iCommandLine[pos + 1] == u'"') {
            element.append(u'"');
            inQuotes = false;
            ++pos;
        } else {
            inQuotes = !inQuotes;
        }
    }
    appendBackslashes(backslashes);
    if (inElement)
        elements.append(element);
    return elements;
}

void InitializeCmdLineParser(const QStringList& iArguments)
{
    gProcessParser = std::make_unique<const TSimpleCmdLineParser>(iArguments);
}

void FinalizeCmdLineParser()
{
    gProcessParser.reset();
}

const TSimpleCmdLineParser& CmdLineParser()
{
    if (gProcessParser)
        return *gProcessParser;
    // Queried outside start-up and shutdown: answer as for an empty command
    // line rather than crash.
    Q_ASSERT_X(false, "CmdLineParser", "queried before InitializeCmdLineParser");
    static const TSimpleCmdLineParser cEmpty{QStringList()};
    return cEmpty;
}
