#include "KestrovaUnits.h"
#include "ProgramInstance.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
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
