#include "Foundation/ProgramIdentity.h"
#include "Foundation/SimpleCmdLineParser.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int Run()
{
    // No run mode exists yet; until one does, every start shows the version.
    QTextStream(stdout) << "Kestrova " << GetProgramVersion().ToString(true, true) << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));

    InitializeProgramIdentity();
    InitializeCmdLineParser(QCoreApplication::arguments());
    const int exitCode = Run();
    FinalizeCmdLineParser();
    return exitCode;
}
