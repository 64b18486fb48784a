/*
 * Derives the console's REST address from a Control API URL and picks fader counts, logic names
 * and mixer sources out of the document found there. The readers walk down by key with Path and
 * return zeros or an empty list when a branch is missing or the root is null. They keep no state
 * between calls. Mixer keys count from 0 in the document, while the mixer numbers handed out count
 * from 1.
 */
#include "modules/DHD/Forms/DHDCoreData.h"

#include "Foundation/PersistentStorage.h"
#include "Foundation/TextTools.h"

#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// Goes down one name at a time and gives null as soon as a step finds no object. With no names it
// returns the root itself.
TRef<IPersistentObject> Path(const IPersistentObject* iRoot, const QStringList& iNames)
{
    TRef<IPersistentObject> node = iRoot ? iRoot->AsObject() : TRef<IPersistentObject>();
    for (const QString& name : iNames) {
        TRef<IPersistentObject> next;
        if (!node || !node->FindObject(name, next))
            return {};
        node = next;
    }
    return node;
}

} // namespace

QString DHDCoreDataURL(const QString& iURL, const QString& iToken)
{
    QUrl url(iURL.trimmed());
    const QString scheme = url.scheme().toLower();
    // Only wss and https lead to https; other schemes become http.
    url.setScheme(scheme == QStringLiteral("wss") || scheme == QStringLiteral("https") ? QStringLiteral("https")
                                                                                        : QStringLiteral("http"));
    QString path = url.path();
    // Keeps the console's own path in front: "/x" and "/x/" both become "/x/api/rest", and an
    // empty path becomes "/api/rest".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("api/rest"));
    url.setQuery(QString());
    // A query typed into the URL is dropped, and the token is joined on as text because it is
    // already encoded; QUrl does not get to treat it a second time.
    return url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery) + QStringLiteral("?token=") +
           QString::fromLatin1(URLEncodeForm(iToken));
}

std::array<qint32, cDHDControlAPIMixerCount> DHDCoreDataFaderCounts(const IPersistentObject* iCoreData)
{
    std::array<qint32, cDHDControlAPIMixerCount> counts{};
    const TRef<IPersistentObject> mixers = Path(iCoreData, {QStringLiteral("audio"), QStringLiteral("mixers")});
    if (!mixers)
        return counts;
    for (const QString& mixerKey : mixers->GetNamesArray()) {
        bool ok = false;
        const int mixer = mixerKey.toInt(&ok);
        if (!ok || mixer < 0 || mixer >= cDHDControlAPIMixerCount)
            continue;
        const TRef<IPersistentObject> faders = Path(mixers.Get(), {mixerKey, QStringLiteral("faders")});
        if (!faders)
            continue;
        for (const QString& faderKey : faders->GetNamesArray()) {
            const int fader = faderKey.toInt(&ok);
            // The count is the highest key plus one, not the number of keys: keys 0, 1 and 7 give
            // 8, in whatever order they come. Gaps therefore count as faders.
            if (ok && fader >= 0 && fader < cMaxDHDCoreDataFaders)
                counts[std::size_t(mixer)] = std::max(counts[std::size_t(mixer)], fader + 1);
        }
    }
    return counts;
}

QStringList DHDCoreDataLogicDescriptions(const IPersistentObject* iCoreData)
{
    QStringList lines;
    const TRef<IPersistentObject> logics = Path(iCoreData, {QStringLiteral("control"), QStringLiteral("logics")});
    if (!logics)
        return lines;
    for (const QString& key : logics->GetNamesArray()) {
        bool ok = false;
        const uint logic = key.toUInt(&ok);
        const TRef<IPersistentObject> node = Path(logics.Get(), {key});
        // Key "26" named "Mic" gives "0x001A=Mic". The key is read as decimal and written as four
        // upper-case hex digits, and a logic without "_name" ends after the equals sign.
        if (ok && node)
            lines.append(QStringLiteral("0x") +
                         QString::number(logic & 0xFFFF, 16).rightJustified(4, QLatin1Char('0')).toUpper() +
                         QLatin1Char('=') + node->FindString(QStringLiteral("_name"), QString()));
    }
    return lines;
}

QList<TDHDMixerChannel> DHDCoreDataMixerChannels(const IPersistentObject* iCoreData)
{
    QList<TDHDMixerChannel> choices;
    for (int mixer = 1; mixer <= cDHDControlAPIMixerCount; ++mixer) {
        // Mixer 1 is stored under key "0", hence the minus one.
        const TRef<IPersistentObject> node =
            Path(iCoreData, {QStringLiteral("audio"), QStringLiteral("mixers"), QString::number(mixer - 1)});
        TRef<IPersistentStorage> list;
        if (!node || !node->TryGetValue(QStringLiteral("sourcelist"), list) || !list)
            continue;
        // An array of sources, or an object of them by index.
        TRef<IPersistentArray> entries;
        if (list->GetType() == ptArray)
            entries = list->AsArray();
        else if (list->GetType() == ptObject)
            entries = list->AsObject()->GetValues();
        // For a list of another type, entries stays null and the loop does not run.
        for (int index = 0; entries && index < entries->GetCount(); ++index) {
            const TRef<IPersistentStorage> item = entries->GetItem(index);
            if (!item || item->GetType() != ptObject)
                continue;
            const TRef<IPersistentObject> entry = item->AsObject();
            const qint64 source = entry->FindInteger(QStringLiteral("_sourceid"), 0);
            // A source without "_sourceid" reads as 0 and is dropped here. The test is made on 64
            // bits before narrowing, so 4294967297 cannot turn into channel 1.
            if (source >= 1 && source <= cMaxDHDChannel)
                choices.append({mixer, qint32(source), entry->FindString(QStringLiteral("_defaultlabel"), QString())});
        }
    }
    // Mixers already come in ascending order, so this arranges the channels within each: 9, 3
    // becomes 3, 9. Being stable, it leaves duplicates in document order, and the dialog
    // preselects the first of them.
    std::stable_sort(choices.begin(), choices.end(), [](const TDHDMixerChannel& iLeft, const TDHDMixerChannel& iRight) {
        return std::pair(iLeft.Mixer, iLeft.Channel) < std::pair(iRight.Mixer, iRight.Channel);
    });
    return choices;
}
