/*
 * Converts the message to UTF-8 up front, so what() only returns a pointer.
 */
#include "Foundation/Exceptions.h"

#include <utility>

Exception::Exception(QString iMessage)
    : fMessage(std::move(iMessage))
    , fUtf8(fMessage.toUtf8())
{
}
