#pragma once

// Runs a script text on the real interpreter with the given binding units
// added, as a plug-in adds them: either its main block, or its procedure
// Run with arguments. Gives what the script wrote, or "error: " and the
// message.

#include "Foundation/Exceptions.h"
#include "scripting/KestrovaScript.h"

#include <QStringList>
#include <QVariantList>

#include <string>

inline std::string RunScript(IInstanceData* iInstance, const QStringList& iUnits, const QString& iText,
                             const QVariantList& iArguments = {})
{
    TKestrovaScript script(iInstance, nullptr);
    for (const QString& unit : iUnits)
        script.AddPSPlugin(unit);
    QString output;
    script.SetOutput([&](const QString& iOutput) { output += iOutput; });
    script.SetText(iText);
    try {
        script.Compile();
        if (iArguments.isEmpty())
            script.Execute();
        else
            output += script.FindProcedure(QStringLiteral("Run"))(iArguments).toString();
    } catch (const Exception& e) {
        return "error: " + e.Message().toStdString();
    }
    return output.toStdString();
}
