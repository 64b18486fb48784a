#pragma once

// The command channel of the X11 test programs: lines on standard input,
// split at blanks; each non-empty line goes to the handler as its words.
// The end of input ends the application.

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <functional>

#include <unistd.h>

class TStdinCommandReader
{
public:
    using THandler = std::function<void(const QStringList& iWords)>;

    TStdinCommandReader(QCoreApplication& iApplication, THandler iHandler)
        : fNotifier(STDIN_FILENO, QSocketNotifier::Read), fHandler(std::move(iHandler))
    {
        QObject::connect(&fNotifier, &QSocketNotifier::activated, [this, &iApplication] {
            char chunk[1024];
            const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (count <= 0) {
                // The driver is gone: leave even if a window refuses to close.
                iApplication.exit(0);
                return;
            }
            fBuffer += QString::fromUtf8(chunk, int(count));
            for (qsizetype end = fBuffer.indexOf(u'\n'); end >= 0; end = fBuffer.indexOf(u'\n')) {
                const QStringList words = fBuffer.left(end).trimmed().split(u' ', Qt::SkipEmptyParts);
                fBuffer.remove(0, end + 1);
                if (!words.isEmpty())
                    fHandler(words);
            }
        });
    }
    TStdinCommandReader(const TStdinCommandReader&) = delete;
    TStdinCommandReader& operator=(const TStdinCommandReader&) = delete;

private:
    QSocketNotifier fNotifier;
    THandler fHandler;
    QString fBuffer;
};
