/*
 * Turns the configured address into the console's WebSocket address and the console's JSON trees
 * into typed nodes. The remote flattens a message with WalkDHDControlAPIValue and hands each
 * leaf's path to ParseDHDControlAPINode, which answers cnkNone for what the remote does not act
 * on. Paths to write to come from DHDControlAPIFaderPath, with the same zero-based numbers the
 * parser returns. No state is kept between calls.
 */
#include "modules/DHD/DHDControlAPIProtocol.h"

#include "modules/DHD/DHDTypes.h"

#include <QStringList>
#include <QUrl>

namespace {

constexpr int cMaxWalkDepth = 64;

void Walk(const IPersistentStorage& iValue, const QString& iPath, const TDHDControlAPILeafProc& iLeaf, int iDepth)
{
    // The value passed in has depth 0, so levels 0 to 64 are visited. The limit bounds a recursion
    // whose depth the message would otherwise decide.
    if (iDepth > cMaxWalkDepth)
        return;
    switch (iValue.GetType()) {
    case ptObject: {
        const TRef<IPersistentObject> object = iValue.AsObject();
        for (const QString& name : object->GetNamesArray())
            Walk(*object->GetValue(name), iPath + u'/' + name, iLeaf, iDepth + 1);
        return;
    }
    case ptArray: {
        const TRef<IPersistentArray> array = iValue.AsArray();
        for (int index = 0; index < array->GetCount(); ++index)
            Walk(*array->GetItem(index), iPath + u'/' + QString::number(index), iLeaf, iDepth + 1);
        return;
    }
    default:
        iLeaf(iPath, iValue);
        return;
    }
}

// A decimal number as the console writes it: digits only, at most five.
int Number(const QString& iText)
{
    // toInt would also take a sign or blanks, hence the digit test below: "+5" gives -1, "007"
    // gives 7. Five digits reach 99999 at most, so the conversion cannot overflow.
    if (iText.isEmpty() || iText.size() > 5)
        return -1;
    for (const QChar character : iText)
        if (character < u'0' || character > u'9')
            return -1;
    return iText.toInt();
}

} // namespace

QString DHDControlAPIWebSocketURL(const QString& iURL)
{
    const QString text = iURL.trimmed();
    QUrl url(text.contains(QStringLiteral("://")) ? text : QStringLiteral("ws://") + text);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else if (scheme == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("api/ws"));
    return url.toString();
}

void WalkDHDControlAPIValue(const IPersistentStorage& iValue, const QString& iPath, const TDHDControlAPILeafProc& iLeaf)
{
    Walk(iValue, iPath, iLeaf, 0);
}

TDHDControlAPINode ParseDHDControlAPINode(const QString& iPath)
{
    TDHDControlAPINode node;
    // The leading "/" yields an empty first part, so a logic path has five parts and a fader path
    // seven.
    const QStringList parts = iPath.split(u'/');
    // "" control logics <l> value
    if (parts.size() == 5 && parts[0].isEmpty() && parts[1] == QLatin1String("control") &&
        parts[2] == QLatin1String("logics") && parts[4] == QLatin1String("value")) {
        const int logic = Number(parts[3]);
        if (logic >= 0 && logic <= MAX_DHD_LOGIC) {
            node.Kind = cnkLogic;
            node.Logic = logic;
        }
        return node;
    }
    // "" audio mixers <m> faders <f> <leaf>
    if (parts.size() != 7 || !parts[0].isEmpty() || parts[1] != QLatin1String("audio") ||
        parts[2] != QLatin1String("mixers") || parts[4] != QLatin1String("faders"))
        return node;
    const int mixer = Number(parts[3]);
    const int fader = Number(parts[5]);
    if (mixer < 0 || mixer >= cDHDControlAPIMixerCount || fader < 0 || fader >= cMaxDHDFader)
        return node;
    const QString& leaf = parts[6];
    if (leaf == QLatin1String("sourceid"))
        node.Kind = cnkSourceID;
    else if (leaf == QLatin1String("_faderstart"))
        node.Kind = cnkFaderStart;
    else if (leaf == QLatin1String("pfl1"))
        node.Kind = cnkPFL;
    else if (leaf == QLatin1String("fader"))
        node.Kind = cnkFaderLevel;
    else
        return node;
    node.Mixer = mixer;
    node.Fader = fader;
    return node;
}

QString DHDControlAPIFaderPath(int iMixer, int iFader)
{
    return QStringLiteral("/audio/mixers/%1/faders/%2").arg(iMixer).arg(iFader);
}
