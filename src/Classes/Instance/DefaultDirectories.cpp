/*
 * Looks up the remembered folder of a dialog kind; an empty stored value counts as none.
 */
#include "Classes/Instance/DefaultDirectories.h"

#include "Classes/Config/ConfigurationIntf.h"

#include <QDir>

#include <exception>

namespace {

constexpr qsizetype cPrefixLength = 2; // "dd"

} // namespace

QString DefaultDirectoryKey(TDefaultDirectory iDirectory)
{
    // ddRunScript gives "RunScript". Renaming an enumerator changes its key, and a folder stored
    // under the old key is no longer found.
    return EnumName(iDirectory).mid(cPrefixLength);
}

QString GetDefaultDirectory(IConfiguration* iConfiguration, TDefaultDirectory iDirectory, const QString& iFallback)
{
    const QString folder = iConfiguration->ReadString(QStringLiteral("defaultdirectories"),
                                                      QStringLiteral("DefaultDirectories"),
                                                      DefaultDirectoryKey(iDirectory), QString());
    return folder.isEmpty() ? iFallback : folder;
}

void ChangeToDefaultDirectory(IConfiguration* iConfiguration, TDefaultDirectory iDirectory)
{
    try {
        const QString folder = GetDefaultDirectory(iConfiguration, iDirectory);
        // setCurrent reports a missing folder by returning false, not by throwing, and the current
        // folder then stays.
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    } catch (const std::exception&) {
        // Only the dialog's start folder depends on it.
    }
}
