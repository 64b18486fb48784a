#include "KestrovaUnits.h"
#include "ProgramInstance.h"
#include "StartupProcedure.h"

#include "Foundation/ProcessLimits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    // The REST server holds thousands of idle connections; the soft limit
    // of descriptors is mostly 1024.
    RaiseOpenFileLimit();
    // Windows where a display is there; the headless playout elsewhere.
    std::unique_ptr<QCoreApplication> app;
    if (DisplayAvailable())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));

    TUnitTable units(KestrovaUnits(QCoreApplication::arguments()));
    try {
        units.Startup();
        return RunProgram();
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << Qt::endl;
        return 1;
    }
}
