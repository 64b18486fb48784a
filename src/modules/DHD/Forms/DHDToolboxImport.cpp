/*
 * Turns the text of an export into an ordered list of named sections and answers queries by
 * scanning it. Read gets the bytes and passes them to Parse, which fills the list; Devices, Mixers
 * and Lines then walk it from the start. Sections that repeat a name stay separate entries.
 */
#include "modules/DHD/Forms/DHDToolboxImport.h"

#include "Foundation/FileTools.h"

TDHDToolboxFile TDHDToolboxFile::Read(const QString& iFilename)
{
    return Parse(ReadFileBytes(iFilename, cMaxFileSize));
}

TDHDToolboxFile TDHDToolboxFile::Parse(const QByteArray& iText)
{
    TDHDToolboxFile file;
    // The tool writes the system's 8-bit code page; UTF-8 reads the ASCII names the same.
    const QStringList lines = QString::fromUtf8(iText).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming also removes the carriage return that splitting at the newline leaves behind.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            file.fSections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        // Lines ahead of the first section header belong to no section and are dropped.
        if (!file.fSections.isEmpty())
            file.fSections.last().second.append(line);
    }
    return file;
}

QStringList TDHDToolboxFile::Devices() const
{
    QStringList devices;
    const QString prefix = QStringLiteral("Logic.");
    // "[logic.Main]" gives "Main"; a bare "Logic." names no device.
    for (const auto& [name, lines] : fSections)
        if (name.startsWith(prefix, Qt::CaseInsensitive) && name.size() > prefix.size())
            devices.append(name.mid(prefix.size()));
    return devices;
}

QStringList TDHDToolboxFile::Mixers(const QString& iDevice) const
{
    QStringList mixers;
    const QString prefix = QStringLiteral("Channels.") + iDevice + QLatin1Char('.');
    for (const auto& [name, lines] : fSections)
        if (name.startsWith(prefix, Qt::CaseInsensitive) && name.size() > prefix.size())
            mixers.append(name.mid(prefix.size()));
    return mixers;
}

QStringList TDHDToolboxFile::Lines(const QString& iSection) const
{
    QStringList result;
    // Sections of the same name are joined in file order; an unknown name gives an empty list.
    for (const auto& [name, lines] : fSections)
        if (name.compare(iSection, Qt::CaseInsensitive) == 0)
            for (const QString& line : lines)
                if (!line.startsWith(QLatin1Char(';')))
                    result.append(line);
    return result;
}
