#pragma once

// TDeviceLibrary: a device maker's library, loaded at run time with dlopen
// by the path or the exact file name a remote's setting gives (no other
// names are tried). Every entry point the remote names must resolve, or the
// whole library is refused: nothing is ever called through a missing one.
// A library that loaded stays loaded for the life of the process, as the
// callbacks it holds point into our code.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TDeviceLibrary
{
public:
    // Raises EMessage "Error loading <iName>" when the library cannot be
    // loaded, with the missing entry point named when one does not resolve.
    static std::shared_ptr<const TDeviceLibrary> Load(const QString& iName, const QStringList& iEntryPoints);

    const QString& Name() const { return fName; }
    // A resolved entry point; raises for a name not asked for at loading.
    void* EntryPoint(const char* iName) const;
    template <class F>
    F Function(const char* iName) const
    {
        return reinterpret_cast<F>(EntryPoint(iName));
    }

private:
    QString fName;
    QHash<QByteArray, void*> fEntryPoints;
};
