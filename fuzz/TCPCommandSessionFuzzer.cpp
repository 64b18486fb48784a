// Plays any lines against the command server's log-in and prefix rules. The
// first line is the password, the second the command prefix; the rest come
// from the client. A command may only come out once the client is logged
// in, logging in takes exactly "AUTH " and the password, an unlogged client
// always gets an answer and a logged-in one never does, and every command
// is the line without the prefix and its blank.

#include "Remotes/Network/NetworkInput.h"
#include "Remotes/Network/TCPCommandSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QByteArray text(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2)
        return 0;
    const QString password = DecodeAscii7(lines.takeFirst());
    const QString prefix = DecodeAscii7(lines.takeFirst());
    TLoginLimiter limiter(3, 1000, 1000);
    TTCPCommandSession session(password, prefix, QStringLiteral("127.0.0.1"), &limiter);
    qint64 now = 0;
    for (const QByteArray& bytes : lines) {
        const QString line = DecodeAscii7(bytes);
        const bool wasAuthenticated = session.IsAuthenticated();
        const TCommandLineResult result = session.HandleLine(line, now);
        now += 100;
        if (!wasAuthenticated) {
            Check(result.Answer.has_value());
            Check(result.Command.isEmpty());
            if (session.IsAuthenticated())
                Check(line == QStringLiteral("AUTH ") + password && *result.Answer == QStringLiteral("AUTH OK"));
            else
                Check(*result.Answer == QStringLiteral("AUTH REQUIRED"));
        } else {
            Check(!result.Answer.has_value());
            if (prefix.isEmpty())
                Check(result.Command == line);
            else if (line.startsWith(prefix + u' '))
                Check(result.Command == line.mid(prefix.size() + 1));
            else
                Check(result.Command.isEmpty());
        }
    }
    return 0;
}
