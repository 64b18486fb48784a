#pragma once

// A port a program that the test starts can be told to listen on. It is
// free now and lies below the kernel's ephemeral range, so the servers and
// clients of the tests running beside this one, which bind port 0, cannot
// take it before the program binds it.

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

inline quint16 FreePort()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(20000, 32000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
