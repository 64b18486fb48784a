#include "DB/DBTypes.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"

#include <QDate>

namespace {

QString SeasonDateText(TDateTime iDate)
{
    if (iDate.Value() == 0)
        return {};
    const TDateTimeParts parts = iDate.Decode();
    return QString::asprintf("%.04d-%.02d-%.02d", parts.Year, parts.Month, parts.Day);
}

// Dates written as 0 are stored as the empty text: they read back as 0.
TDateTime SeasonDate(const IPersistentObject& iConfig, const QString& iKey)
{
    const QString text = iConfig.FindString(iKey, QString()).trimmed();
    if (text.isEmpty())
        return TDateTime();
    TDateTime value;
    if (!TryISOToDate(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return value;
}

// Month and day of iA on or before those of iB.
bool OnOrBeforeInYear(TDateTime iA, TDateTime iB)
{
    const QDate a = iA.ToQDate();
    const QDate b = iB.ToQDate();
    return a.month() < b.month() || (a.month() == b.month() && a.day() <= b.day());
}

} // namespace

TDBAuthData TDBAuthData::NewCredentials(const QString& iUser, const QString& iPassword)
{
    TDBAuthData data;
    data.Method = amCredentials;
    data.User = iUser;
    data.Password = iPassword;
    return data;
}

TDBAuthData TDBAuthData::NewToken(const QString& iToken)
{
    TDBAuthData data;
    data.Method = amToken;
    data.Token = iToken;
    return data;
}

TRef<IPersistentObject> TDBSeasonPeriod::GetConfig() const
{
    TRef<IPersistentObject> config = MakeRef<TPersistentObject>();
    config->SetString(QStringLiteral("FirstDay"), SeasonDateText(FirstDay));
    config->SetString(QStringLiteral("LastDay"), SeasonDateText(LastDay));
    config->SetBoolean(QStringLiteral("Yearly"), Yearly);
    return config;
}

void TDBSeasonPeriod::SetConfig(const IPersistentObject& iConfig)
{
    TDBSeasonPeriod period;
    period.FirstDay = SeasonDate(iConfig, QStringLiteral("FirstDay"));
    period.LastDay = SeasonDate(iConfig, QStringLiteral("LastDay"));
    period.Yearly = iConfig.FindBoolean(QStringLiteral("Yearly"), false);
    *this = period;
}

bool TDBSeasonPeriod::ContainsDate(TDateTime iDate) const
{
    if (!Yearly)
        return FirstDay.Value() <= iDate.Value() && iDate.Value() <= LastDay.Value();
    if (!FirstDay.IsValid() || !LastDay.IsValid() || !iDate.IsValid())
        return false;
    if (OnOrBeforeInYear(FirstDay, LastDay))
        return OnOrBeforeInYear(FirstDay, iDate) && OnOrBeforeInYear(iDate, LastDay);
    return OnOrBeforeInYear(FirstDay, iDate) || OnOrBeforeInYear(iDate, LastDay);
}

TRef<IPersistentObject> TDBSeasonConfig::GetConfig() const
{
    TRef<IPersistentObject> config = MakeRef<TPersistentObject>();
    config->SetString(QStringLiteral("Name"), Name);
    const TRef<IPersistentArray> periods = MakeRef<TPersistentArray>();
    for (const TDBSeasonPeriod& period : Periods)
        periods->Add(period.GetConfig());
    config->SetValue(QStringLiteral("Periods"), periods);
    return config;
}

void TDBSeasonConfig::SetConfig(const IPersistentObject& iConfig)
{
    TDBSeasonConfig season;
    season.Name = iConfig.FindString(QStringLiteral("Name"), QString());
    TRef<IPersistentArray> periods;
    if (iConfig.FindArray(QStringLiteral("Periods"), periods))
        for (int index = 0; index < periods->GetCount(); ++index) {
            const TRef<IPersistentObject> item = periods->GetItem(index)->AsObject();
            TDBSeasonPeriod period;
            period.SetConfig(*item);
            season.Periods.append(period);
        }
    *this = season;
}

bool TDBSeasonConfig::ContainsDate(TDateTime iDate) const
{
    for (const TDBSeasonPeriod& period : Periods)
        if (period.ContainsDate(iDate))
            return true;
    return false;
}
