/*
 * Turns standard exceptions thrown by a user command into a message for a callback, and formats
 * second counts for display.
 */
#include "DB/GUI/Window/DBWindowTools.h"

#include "Foundation/Exceptions.h"

#include <algorithm>

QString DBWindowErrorText(const std::exception& iError)
{
    if (const auto* error = dynamic_cast<const Exception*>(&iError))
        return error->Message();
    return QString::fromLocal8Bit(iError.what());
}

void RunShowingErrors(const std::function<void()>& iAction, const std::function<void(const QString&)>& iShow)
{
    // The EAbort handler stands first, so an abort never reaches iShow.
    try {
        iAction();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        if (iShow)
            iShow(DBWindowErrorText(e));
    }
}

QString FormatHMS(qint64 iSeconds)
{
    // Negative input counts as 0, and hours do not wrap: 90061 gives 25:01:01.
    const qint64 seconds = std::max<qint64>(0, iSeconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
