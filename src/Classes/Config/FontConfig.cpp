/*
 * Moves a font's four fields to and from a prefixed group of configuration keys, and turns its
 * point size into screen pixels. The file-local helpers build the full key names and find the
 * screen's resolution.
 */
#include "Classes/Config/FontConfig.h"

#include "Classes/Config/ConfigValuesIntf.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr double cPointsPerInch = 72.0;
constexpr double cDefaultPixelsPerInch = 96.0;

double ScreenPixelsPerInch()
{
    // The cast also gives null when no application object exists, so console programs and very
    // early calls get 96.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return cDefaultPixelsPerInch;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : cDefaultPixelsPerInch;
}

QString Key(const QString& iPrefix, const char* iName)
{
    return iPrefix + QLatin1StringView(iName);
}

} // namespace

void TFontConfig::Load(const IConfigValues& iValues, const QString& iPrefix)
{
    Name = iValues.ReadString(Key(iPrefix, "FontName"), Name);
    Size = iValues.ReadInteger(Key(iPrefix, "FontSize"), Size);
    Style = StringToFontStyles(iValues.ReadString(Key(iPrefix, "FontStyle"), QString()), Style);
    Color.FromString(iValues.ReadString(Key(iPrefix, "FontColor"), QString()));
}

void TFontConfig::SaveToConfigValues(IConfigValues& iValues, const QString& iPrefix) const
{
    iValues.WriteString(Key(iPrefix, "FontName"), Name);
    iValues.WriteInteger(Key(iPrefix, "FontSize"), Size);
    iValues.WriteString(Key(iPrefix, "FontStyle"), FontStylesToString(Style));
    iValues.WriteString(Key(iPrefix, "FontColor"), Color.ToString());
}

int TFontConfig::GetHeight() const
{
    // Size 9 at 96 dpi gives 9 * 96 / 72 = 12, returned as -12; size 10 gives 13.33, returned as
    // -13.
    return -qRound(Size * ScreenPixelsPerInch() / cPointsPerInch);
}
