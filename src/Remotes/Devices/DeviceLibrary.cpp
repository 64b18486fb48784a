#include "Remotes/Devices/DeviceLibrary.h"

#include "Foundation/Exceptions.h"

#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

namespace {

// The handles of the libraries loaded so far, by the name they were loaded by.
QHash<QString, void*>& LoadedHandles()
{
    static QHash<QString, void*> handles;
    return handles;
}

QMutex& LoadedHandlesLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

std::shared_ptr<const TDeviceLibrary> TDeviceLibrary::Load(const QString& iName, const QStringList& iEntryPoints)
{
    const QString failure = QStringLiteral("Error loading %1").arg(iName);
    if (iName.trimmed().isEmpty())
        throw EMessage(failure);
    void* handle = nullptr;
    {
        QMutexLocker locker(&LoadedHandlesLock());
        handle = LoadedHandles().value(iName);
        if (!handle) {
            handle = dlopen(iName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                throw EMessage(failure);
            LoadedHandles().insert(iName, handle);
        }
    }
    auto library = std::make_shared<TDeviceLibrary>();
    library->fName = iName;
    for (const QString& name : iEntryPoints) {
        const QByteArray symbol = name.toLatin1();
        void* address = dlsym(handle, symbol.constData());
        if (!address)
            throw EMessage(QStringLiteral("%1: entry point \"%2\" not found").arg(failure, name));
        library->fEntryPoints.insert(symbol, address);
    }
    return library;
}

void* TDeviceLibrary::EntryPoint(const char* iName) const
{
    void* address = fEntryPoints.value(QByteArray(iName));
    if (!address)
        throw EAssertionFailed(QStringLiteral("%1: entry point \"%2\" was not resolved")
                                   .arg(fName, QString::fromLatin1(iName)));
    return address;
}
