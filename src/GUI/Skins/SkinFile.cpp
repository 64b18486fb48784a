#include "GUI/Skins/SkinFile.h"

#include "Classes/Config/ConfigStringList.h"
#include "Foundation/FileTools.h"

#include <QFileInfo>

QHash<QString, TRef<IConfigValues>> ParseSkinSections(const QStringList& iLines)
{
    QHash<QString, TRef<IConfigValues>> sections;
    QString section;
    QStringList values;
    bool inSection = false;
    const auto store = [&] {
        if (inSection)
            sections.insert(section, MakeRef<TConfigStringList>(values));
    };
    for (const QString& raw : iLines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            store();
            section = line.mid(1, line.size() - 2).trimmed();
            values.clear();
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        values.append(line.left(equals).trimmed() + u'=' + line.mid(equals + 1).trimmed());
    }
    store();
    return sections;
}

QHash<QString, TRef<IConfigValues>> ReadSkinSections(const QString& iFilename)
{
    const QFileInfo info(iFilename);
    if (!info.exists() || !info.isFile() || info.size() > cMaxSkinFileSize)
        return {};
    return ParseSkinSections(ReadTextFileLines(iFilename));
}
