#include "Version.h"

#include "Foundation/SimpleCmdLineParser.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

void PrintVersion()
{
    QTextStream(stdout) << "Kestrova " << KESTROVA_VERSION_TEXT << Qt::endl;
}

int Run()
{
    if (CmdLineParser().HasFlag(QStringLiteral("version"), QStringLiteral("version"))) {
        PrintVersion();
        return 0;
    }
    // No run mode exists yet; until one does, a plain start shows the version too.
    PrintVersion();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION_TEXT));

    InitializeCmdLineParser(QCoreApplication::arguments());
    const int exitCode = Run();
    FinalizeCmdLineParser();
    return exitCode;
}
