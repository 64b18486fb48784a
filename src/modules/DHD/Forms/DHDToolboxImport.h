#pragma once

// What the DHD remote dialog reads of a console configuration tool's
// export: an INI-style file of sections and name=value lines. Devices are
// the sections "Logic.<device>"; the device's logic and audio IDs are the
// lines of "Logic.<device>" and "Audio.<device>", its mixers the sections
// "Channels.<device>.<mixer>", whose lines are the fader channels. Lines
// beginning with ";" are comments.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>

class TDHDToolboxFile
{
public:
    // Exports are small; anything larger is refused before it is read.
    static constexpr qint64 cMaxFileSize = 16 * 1048576;

    // Raises as ReadFileBytes (a missing file, one past the cap).
    static TDHDToolboxFile Read(const QString& iFilename);
    static TDHDToolboxFile Parse(const QByteArray& iText);

    QStringList Devices() const;
    QStringList LogicIDs(const QString& iDevice) const { return Lines(QStringLiteral("Logic.") + iDevice); }
    QStringList AudioIDs(const QString& iDevice) const { return Lines(QStringLiteral("Audio.") + iDevice); }
    QStringList Mixers(const QString& iDevice) const;
    QStringList FaderChannels(const QString& iDevice, const QString& iMixer) const
    {
        return Lines(QStringLiteral("Channels.") + iDevice + QLatin1Char('.') + iMixer);
    }

private:
    // The lines of the section (compared without case), comments left out.
    QStringList Lines(const QString& iSection) const;

    QList<std::pair<QString, QStringList>> fSections;
};
