#include "Classes/Persistence/ClipboardAccess.h"

#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <QtEndian>

#include <memory>
#include <new>

QClipboard* GuiClipboard()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    return QGuiApplication::clipboard();
}

namespace {

const QString cFormatPrefix = QStringLiteral("application/x-kestrova-");

// Open between ClipboardOpen and ClipboardClose; used on the GUI thread only.
struct TClipboardSession
{
    bool Open = false;
    // What closing hands to the system; null while nothing was emptied or put.
    std::unique_ptr<QMimeData> Pending;
};

TClipboardSession& Session()
{
    static TClipboardSession session;
    return session;
}

// The session belongs to the GUI thread: other threads never look at it.
void RequireOpen()
{
    if (!GuiClipboard() || !Session().Open)
        throw EAssertionFailed(QStringLiteral("The clipboard is not open on this thread"));
}

std::unique_ptr<QMimeData> CopyOf(const QMimeData* iData)
{
    auto result = std::make_unique<QMimeData>();
    if (!iData)
        return result;
    for (const QString& format : iData->formats())
        result->setData(format, iData->data(format));
    return result;
}

// What the clipboard holds as the open session sees it: what was put since
// opening, else the system's content.
const QMimeData* VisibleData()
{
    QClipboard* clipboard = GuiClipboard();
    if (!clipboard)
        return nullptr;
    if (Session().Open && Session().Pending)
        return Session().Pending.get();
    return clipboard->mimeData();
}

bool IsTextFormat(const TClipboardFormat& iFormat)
{
    return iFormat == ClipboardTextFormat();
}

// Lower-case ASCII letters and digits; runs of anything else become one "-".
QString NormalisedFormatName(const QString& iName)
{
    QString result;
    bool pendingSeparator = false;
    for (const QChar character : iName) {
        const char latin = character.toLatin1();
        const bool keep = character.unicode() < 0x80 && ((latin >= 'a' && latin <= 'z') ||
                                                         (latin >= 'A' && latin <= 'Z') || (latin >= '0' && latin <= '9'));
        if (!keep) {
            pendingSeparator = !result.isEmpty();
            continue;
        }
        if (pendingSeparator)
            result.append(QLatin1Char('-'));
        pendingSeparator = false;
        result.append(character.toLower());
    }
    return result;
}

// What the open clipboard will hold when it closes: what it held, then
// everything put since opening.
QMimeData& PendingData()
{
    RequireOpen();
    TClipboardSession& session = Session();
    if (!session.Pending)
        session.Pending = CopyOf(GuiClipboard()->mimeData());
    return *session.Pending;
}

} // namespace

TClipboardFormat ClipboardTextFormat()
{
    return QStringLiteral("text/plain");
}

bool ClipboardOpen()
{
    if (!GuiClipboard() || Session().Open)
        return false;
    Session().Open = true;
    Session().Pending.reset();
    return true;
}

void ClipboardEmpty()
{
    RequireOpen();
    Session().Pending = std::make_unique<QMimeData>();
}

void ClipboardClose()
{
    TClipboardSession& session = Session();
    QClipboard* clipboard = GuiClipboard();
    if (!clipboard || !session.Open)
        return;
    session.Open = false;
    // The clipboard takes the data over.
    if (session.Pending)
        clipboard->setMimeData(session.Pending.release());
}

TClipboardFormat RegisterClipboardFormatName(const QString& iName)
{
    const QString name = NormalisedFormatName(iName);
    if (name.isEmpty())
        throw EAssertionFailed(QStringLiteral("Clipboard format name \"%1\" has no letters or digits").arg(iName));
    return cFormatPrefix + name;
}

bool ClipboardHasFormat(const TClipboardFormat& iFormat)
{
    const QMimeData* data = VisibleData();
    if (!data)
        return false;
    return IsTextFormat(iFormat) ? data->hasText() : data->hasFormat(iFormat);
}

void ClipboardSetText(const TClipboardFormat& iFormat, const QString& iText)
{
    if (IsTextFormat(iFormat))
        PendingData().setText(iText);
    else
        PendingData().setData(iFormat, StringToGlobalMemory(iText));
}

void ClipboardSetData(const TClipboardFormat& iFormat, const QByteArray& iData)
{
    PendingData().setData(iFormat, iData);
}

QString ClipboardGetText(const TClipboardFormat& iFormat)
{
    RequireOpen();
    if (!ClipboardHasFormat(iFormat)) {
        // No system call failed: there is no error code to give.
        throw EClipboardError(QStringLiteral("Cannot read clipboard data: %1").arg(0));
    }
    const QMimeData* data = VisibleData();
    return IsTextFormat(iFormat) ? data->text() : GlobalMemoryToString(data->data(iFormat));
}

TRef<ISXMLDocument> ClipboardGetXMLDocument(const TClipboardFormat& iFormat)
{
    return CreateXMLDocFromXML(ClipboardGetText(iFormat));
}

TRef<IPersistentStorage> ClipboardGetPersistentStorage(const TClipboardFormat& iFormat)
{
    return JSONToPersistentStorage(ClipboardGetText(iFormat));
}

QByteArray StringToGlobalMemory(const QString& iText)
{
    QByteArray result;
    try {
        result.resize((iText.size() + 1) * 2);
    } catch (const std::bad_alloc&) {
        throw EClipboardError(QStringLiteral("Could not allocate memory."));
    }
    char* target = result.data();
    for (qsizetype index = 0; index < iText.size(); ++index)
        qToLittleEndian<quint16>(iText.at(index).unicode(), target + index * 2);
    qToLittleEndian<quint16>(0, target + iText.size() * 2);
    return result;
}

QString GlobalMemoryToString(const QByteArray& iData)
{
    QString result;
    const char* source = iData.constData();
    for (qsizetype offset = 0; offset + 1 < iData.size(); offset += 2) {
        const quint16 unit = qFromLittleEndian<quint16>(source + offset);
        if (unit == 0)
            break;
        result.append(QChar(unit));
    }
    return result;
}
