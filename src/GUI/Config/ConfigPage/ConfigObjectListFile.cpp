/*
 * Turns a list of configuration objects into INI text and back. Export joins the configuration
 * lines of the objects into numbered sections and writes them in one go. Import collects the lines
 * of the numbered sections, lets a new list of the target's class build its objects from them, and
 * appends that list to the target.
 */
#include "GUI/Config/ConfigPage/ConfigObjectListFile.h"

#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Foundation/AutoSaveMemIniFile.h"
#include "Foundation/FileTools.h"

#include <QStringList>

QString ConfigObjectListIniText(const IConfigObjectList* iObjects)
{
    const TRef<IConfigValuesList> config = iObjects->GetConfig();
    const QString prefix = iObjects->GetSectionPrefix();
    QString text;
    for (int index = 0; index < config->GetCount(); ++index) {
        // With the prefix "Log", the first two objects get the sections [Log0] and [Log1]. The
        // reader builds the same names, so both sides must change together.
        text += QStringLiteral("[%1%2]\r\n").arg(prefix).arg(index);
        const TRef<IConfigValues> section = config->Get(index);
        for (const QString& line : section->ToStringArray())
            text += line + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    return text;
}

void ExportConfigObjectList(const IConfigObjectList* iObjects, const QString& iFilename)
{
    WriteFileBytes(iFilename, ConfigObjectListIniText(iObjects).toUtf8());
}

TRef<IConfigObjectList> ReadConfigObjectListFile(const IConfigObjectList* iTarget, const QString& iFilename)
{
    // Made by the target itself, so the section prefix and the kinds of object match the list that
    // will receive them.
    const TRef<IConfigObjectList> result = QueryForced<IConfigObjectList>(iTarget->CreateEmpty().Get());
    const QString prefix = result->GetSectionPrefix();
    const TAutoSaveMemIniFile file(iFilename);
    const TRef<IConfigValuesList> config = MakeRef<TConfigStringListList>();
    // The loop has no upper bound and ends at the first number without a section. A file without
    // section 0 therefore gives an empty list, not an error.
    for (int index = 0;; ++index) {
        const QString name = prefix + QString::number(index);
        if (!file.SectionExists(name))
            break;
        QStringList lines;
        for (const auto& [key, value] : file.ReadSectionValues(name))
            lines.append(key + u'=' + value);
        config->Add(MakeRef<TConfigStringList>(lines));
    }
    result->SetConfig(config.Get());
    return result;
}

int ImportConfigObjectList(IConfigObjectList* iTarget, const QString& iFilename)
{
    // The file is read into a list of its own first, so an error raised while reading leaves
    // iTarget as it was.
    const TRef<IConfigObjectList> imported = ReadConfigObjectListFile(iTarget, iFilename);
    iTarget->Append(imported.Get(), true);
    return imported->GetCount();
}
