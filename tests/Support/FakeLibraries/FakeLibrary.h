#pragma once

// The tests' side of a fake device library: the same file the remote loads
// (dlopen hands out the one loaded copy), for the fake_* entry points that
// read its call log and fire its callbacks.

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <dlfcn.h>

#include <functional>

// Waits until iDone holds, up to iTimeoutMs (generous: the callbacks come
// through the remote's queue on a loaded machine).
inline bool WaitUntil(const std::function<bool()>& iDone, int iTimeoutMs = 30000)
{
    QDeadlineTimer deadline(iTimeoutMs);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

class TFakeLibrary
{
public:
    explicit TFakeLibrary(const char* iPath)
        : fPath(QString::fromLocal8Bit(iPath)), fHandle(dlopen(iPath, RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~TFakeLibrary()
    {
        if (fHandle)
            dlclose(fHandle);
    }
    TFakeLibrary(const TFakeLibrary&) = delete;
    TFakeLibrary& operator=(const TFakeLibrary&) = delete;

    bool Loaded() const { return fHandle != nullptr; }
    const QString& Path() const { return fPath; }
    template <class F>
    F Function(const char* iName) const
    {
        return reinterpret_cast<F>(fHandle ? dlsym(fHandle, iName) : nullptr);
    }
    // The calls recorded since the last reset, one a line; iPrefix keeps
    // those beginning with it.
    QStringList Calls(const char* iCallsFunction, const QString& iPrefix = {}) const
    {
        const auto calls = Function<int (*)(char*, int)>(iCallsFunction);
        if (!calls)
            return {};
        QByteArray buffer(calls(nullptr, 0) + 1, '\0');
        calls(buffer.data(), int(buffer.size()));
        QStringList result;
        for (const QString& line : QString::fromUtf8(buffer.constData()).split(u'\n', Qt::SkipEmptyParts))
            if (line.startsWith(iPrefix))
                result.append(line);
        return result;
    }

private:
    QString fPath;
    void* fHandle;
};
