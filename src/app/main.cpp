#include "KestrovaUnits.h"

#include "Foundation/Exceptions.h"
#include "Foundation/ProgramIdentity.h"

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

    TUnitTable units(KestrovaUnits(QCoreApplication::arguments()));
    try {
        units.Startup();
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
    return Run();
}
