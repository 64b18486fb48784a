#include "Version.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION_TEXT));

    QTextStream(stdout) << "Kestrova " << KESTROVA_VERSION_TEXT << Qt::endl;
    return 0;
}
