#pragma once

// The start-up rules of the program body: the command line (split by the C
// run-time rules for one-string command lines, options read case-
// sensitively), the sleep before anything starts, the root folder, the
// interface language and its translator.

#include <QString>
#include <QStringList>

class QTranslator;

// The next parameter of iText from ioCursor by the C run-time rules:
// characters 1 to 32 separate; n backslashes before a double quote give
// n div 2 backslashes and, for odd n, a literal quote; other backslashes
// are literal; an unescaped quote toggles quoting and is not copied (so
// two quotes inside quotes give nothing). False at the end of the text.
bool GetNextCmdLineParam(const QString& iText, qsizetype& ioCursor, QString* oParam);
// Every parameter of iText, the program name first.
QStringList SplitCmdLineParams(const QString& iText);

struct TStartupOptions
{
    QString RootFolder;
    QString RunMode;
    QString InstanceName;
    QString IconText;
    int SleepSeconds = 0;
    // Every parameter that is not one of the options, in order.
    QStringList Arguments;
};
// Reads iParameters (without the program name): "-rootfolder" (made a full
// path), "-mode", "-instancename", "-icontext", "-sleep" each take the next
// parameter (empty when it is the last); "-sleep" not a number gives 0.
// iRunMode is the run mode without "-mode".
TStartupOptions ParseCommandLine(const QStringList& iParameters, const QString& iRunMode = QString());

// The milliseconds of a sleep of iSeconds; raises EArgumentOutOfRangeException
// "Range check error" for a negative or overflowing product.
int SleepMilliseconds(int iSeconds);

// The root folder, first rule that yields a value, with a trailing "/":
// iCommandLine, iLocalSetting, iExecutableFolder when it holds a folder
// "config", else iDataFolder + "/Kestrova/<iMajor>.x".
QString StartupRootFolder(const QString& iCommandLine, const QString& iLocalSetting, const QString& iExecutableFolder,
                          const QString& iDataFolder, int iMajor);

// The interface language: iLocalSetting when not empty, else iGUIIni.
QString StartupLocale(const QString& iGUIIniLocale, const QString& iLocalSetting);
// "Locale" of section "General" in <root>config/GUI.ini, empty without one.
QString ReadGUIIniLocale(const QString& iRootFolder);
// Loads "Kestrova_<locale>.qm" from iFolder into ioTranslator; false when
// there is none (the program then speaks English).
bool LoadTranslation(QTranslator& ioTranslator, const QString& iFolder, const QString& iLocale);

// A display the windows can use: DISPLAY or WAYLAND_DISPLAY set.
bool DisplayAvailable();
