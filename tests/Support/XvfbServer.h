#pragma once

// An X server of a test's own.

#include "Support/ExternalProcess.h"

#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>

// Starts Xvfb with a screen of iScreen ("WxHxD") on a display of a wide
// range picked at random, trying again where one is taken; the display's
// name (":N"), empty when none started. Not the lowest free display: tests
// running side by side would then reuse a number whose last server is still
// going away, and a client could reach that one instead of the new server.
inline QString StartXvfb(QProcess& ioServer, const QString& iScreen = QStringLiteral("1024x768x24"))
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int display = 200 + int(QRandomGenerator::global()->bounded(20000));
        ioServer.start(QStringLiteral("Xvfb"),
                       {QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                        QStringLiteral("0"), iScreen});
        const QByteArray ready = ReadProcessLine(ioServer, 30000);
        if (!ready.isEmpty())
            return QStringLiteral(":") + QString::fromLatin1(ready);
        ioServer.kill();
        ioServer.waitForFinished();
    }
    return {};
}
