#pragma once

// Small things the database window and its dialogs share: the text of an
// error, and running a user command so that its error is shown and the
// window goes on (an abort by the user is no error).

#include <QString>

#include <exception>
#include <functional>

QString DBWindowErrorText(const std::exception& iError);
void RunShowingErrors(const std::function<void()>& iAction, const std::function<void(const QString&)>& iShow);
// "hh:nn:ss" of whole seconds.
QString FormatHMS(qint64 iSeconds);
