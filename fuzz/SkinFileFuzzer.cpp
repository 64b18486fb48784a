// Reads any bytes as the skin file ("skin.ini"), as the skin manager does:
// through a file, so the text decoding runs too. Every section holds only
// "name=value" lines with a name. The scratch file lives in the temporary
// folder: run with TMPDIR=/dev/shm, a disk holds it to a few hundred runs a
// second.

#include "GUI/Skins/SkinFile.h"
#include "Foundation/Exceptions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    static QTemporaryDir folder;
    static const QString filename = QDir(folder.path()).filePath(QStringLiteral("skin.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    // A plain write: the fuzzer's scratch file needs no durable save.
    QFile file(filename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    QHash<QString, TRef<IConfigValues>> sections;
    try {
        sections = ReadSkinSections(filename);
    } catch (const Exception&) {
        return 0;
    }
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        Check(section.value().Get() != nullptr);
        Check(section.key() == section.key().trimmed());
        const TRef<IConfigValues>& values = section.value();
        for (int i = 0; i < values->GetCount(); ++i) {
            Check(values->GetItem(i).indexOf(u'=') > 0);
            Check(!values->GetName(i).isEmpty());
        }
    }
    return 0;
}
