#pragma once

// What the drag-and-drop tests between processes share: a test program
// with its view on an X server of the test's own, driven by lines on its
// standard input, and the X server itself.

#include "Support/ExternalProcess.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

namespace X11DragTest {

// Generous: the test runs beside many others.
constexpr int cTimeout = 30000;

struct TRows
{
    QList<QPoint> Centres;
    QPoint End;
};

inline QPoint ParsePoint(const QString& iText)
{
    const QStringList parts = iText.split(u',');
    return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
}

// One test program with its view, on the test's X server, driven by
// lines on its standard input.
class TDragTestProgram
{
public:
    TDragTestProgram(const QString& iProgram, const QString& iDisplay, int iX, const QString& iTitles,
                     const QString& iFolder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), iDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        fProcess.setProcessEnvironment(environment);
        fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fProcess.start(iProgram, {QString::number(iX), QStringLiteral("0"), iTitles, iFolder});
    }
    ~TDragTestProgram()
    {
        if (fProcess.state() == QProcess::NotRunning)
            return;
        fProcess.write("quit\n");
        if (!fProcess.waitForFinished(5000)) {
            fProcess.kill();
            fProcess.waitForFinished();
        }
    }

    bool WaitReady() { return ReadProcessLine(fProcess, cTimeout) == "READY"; }

    QString Ask(const QByteArray& iCommand)
    {
        fProcess.write(iCommand + '\n');
        return QString::fromUtf8(ReadProcessLine(fProcess, cTimeout));
    }

    QStringList Items()
    {
        const QString answer = Ask("items");
        if (!answer.startsWith(QLatin1String("ITEMS")))
            return {QStringLiteral("<no answer>")};
        return answer.mid(6).split(u'|', Qt::SkipEmptyParts);
    }

    TRows Rows()
    {
        TRows result;
        const QStringList words = Ask("rows").split(u' ', Qt::SkipEmptyParts);
        if (words.size() == 4 && words[0] == QLatin1String("ROWS")) {
            for (const QString& point : words[1].split(u';', Qt::SkipEmptyParts))
                result.Centres.append(ParsePoint(point));
            result.End = ParsePoint(words[3]);
        } else if (words.size() == 3) {
            result.End = ParsePoint(words[2]);
        }
        return result;
    }

    // Polls until the items are iExpected or the time is up.
    QStringList WaitForItems(const QStringList& iExpected)
    {
        QDeadlineTimer deadline(cTimeout);
        QStringList items = Items();
        while (items != iExpected && !deadline.hasExpired()) {
            QThread::msleep(100);
            items = Items();
        }
        return items;
    }

private:
    QProcess fProcess;
};

// Starts Xvfb on a display it picks itself; the display's name (":N"),
// empty when it did not start.
inline QString StartXvfb(QProcess& ioServer)
{
    ioServer.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1024x768x24")});
    const QByteArray display = ReadProcessLine(ioServer, cTimeout);
    return display.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(display);
}

} // namespace X11DragTest
