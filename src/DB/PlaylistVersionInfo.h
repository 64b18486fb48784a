#pragma once

// The version of a playlist the database keeps per station, hour and
// sub-playlist, with who changed it last.

#include "Foundation/DateTimeTools.h"
#include "Foundation/PersistentStorage.h"

#include <QString>

struct TPlaylistVersionInfo
{
    QString Version;
    QString EditUser;
    QString EditComputer;
    TDateTime EditTime;

    friend bool operator==(const TPlaylistVersionInfo&, const TPlaylistVersionInfo&) = default;
};

// The stored form: "Version", "EditUser", "EditComputer" and "EditTime"
// (yyyy-mm-ddThh:nn:ss, empty for none).
inline TRef<IPersistentObject> PlaylistVersionInfoToObject(const TPlaylistVersionInfo& iInfo)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetString(QStringLiteral("Version"), iInfo.Version);
    object->SetString(QStringLiteral("EditUser"), iInfo.EditUser);
    object->SetString(QStringLiteral("EditComputer"), iInfo.EditComputer);
    object->SetString(QStringLiteral("EditTime"),
                      iInfo.EditTime.Value() == 0 || !iInfo.EditTime.IsValid() ? QString()
                                                                               : DateTimeToISO(iInfo.EditTime));
    return object;
}

// Missing names and unreadable times read as empty; a number is taken
// as its text.
inline TPlaylistVersionInfo PlaylistVersionInfoFromObject(const IPersistentObject* iObject)
{
    TPlaylistVersionInfo info;
    if (!iObject)
        return info;
    const auto text = [iObject](const char* iName) {
        const TRef<IPersistentStorage> value = iObject->FindValue(QString::fromLatin1(iName));
        if (!value)
            return QString();
        switch (value->GetType()) {
        case ptString:
            return value->AsString()->GetValue();
        case ptNumber:
            return QString::number(value->AsNumber()->GetValue(), 'g', 17);
        default:
            return QString();
        }
    };
    info.Version = text("Version");
    info.EditUser = text("EditUser");
    info.EditComputer = text("EditComputer");
    info.EditTime = ISOToDateTimeDef(text("EditTime"), TDateTime());
    return info;
}
