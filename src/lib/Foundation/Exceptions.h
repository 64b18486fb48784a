#pragma once

// The exception classes. Everything the program raises derives from
// Exception; callers at the edges (GUI handlers, servers, remotes, thread
// bodies) catch Exception, show or log Message() and go on.

#include <QByteArray>
#include <QString>

#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString iMessage);

    const QString& Message() const noexcept { return fMessage; }
    const char* what() const noexcept override { return fUtf8.constData(); }

private:
    QString fMessage;
    QByteArray fUtf8;
};

#define KV_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base             \
    {                                    \
    public:                              \
        using Base::Base;                \
    };

// Raised with a message meant for the operator, shown as it is.
KV_DECLARE_EXCEPTION(EMessage, Exception)
// An interface query that had to succeed failed.
KV_DECLARE_EXCEPTION(EIntfCastError, Exception)
// An index or argument outside its allowed range.
KV_DECLARE_EXCEPTION(EArgumentOutOfRangeException, Exception)
// A list operation that is not allowed ("List index out of bounds (%d)").
KV_DECLARE_EXCEPTION(EListError, Exception)
KV_DECLARE_EXCEPTION(EStringListError, EListError)
// A text that does not convert to the asked type.
KV_DECLARE_EXCEPTION(EConvertError, Exception)
// File and stream failures; the message names the file.
KV_DECLARE_EXCEPTION(EInOutError, Exception)
KV_DECLARE_EXCEPTION(EFOpenError, EInOutError)
KV_DECLARE_EXCEPTION(EFCreateError, EInOutError)
// An XML text that does not parse, or an XPath that does not evaluate.
KV_DECLARE_EXCEPTION(EXMLDocError, Exception)
// A broken internal contract (an Assert that failed).
KV_DECLARE_EXCEPTION(EAssertionFailed, Exception)
// The user or the caller ended an operation (Cancel, a refused sign-in).
KV_DECLARE_EXCEPTION(EAbort, Exception)
KV_DECLARE_EXCEPTION(ENotConnected, Exception)
KV_DECLARE_EXCEPTION(EContainerIsEmpty, Exception)
KV_DECLARE_EXCEPTION(EMaxAge, Exception)
