/*
 * Runs one blocking HTTP post and turns an exception from it into a system log error, so the
 * thread that sends can go on to its next post.
 */
#include "logging/LogPostSender.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

#include <exception>

void LogFailedHTTPCall(IInstanceData* iInstance, const QString& iURL, const QString& iMessage)
{
    // Both values go in with a single arg call, so an encoded "%2F" in the URL stays text and
    // isn't filled with the message.
    if (ISystemLog* log = iInstance->GetSystemLog())
        log->Log(lcError, QCoreApplication::translate("Kestrova", "HTTP call to %1 failed: %2")
                              .arg(URLForDisplay(iURL), iMessage));
}

void PostOrLogFailure(IInstanceData* iInstance, const QString& iURL, const QByteArray& iBody,
                        const QString& iContentType)
{
    try {
        TIdHTTPEx::PostRawSync(iInstance, iURL, iBody, iContentType);
    } catch (const Exception& error) {
        LogFailedHTTPCall(iInstance, iURL, error.Message());
    } catch (const std::exception& error) {
        LogFailedHTTPCall(iInstance, iURL, QString::fromUtf8(error.what()));
    }
}
