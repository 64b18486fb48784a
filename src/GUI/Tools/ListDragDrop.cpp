/*
 * Lets list items travel by drag and drop, both inside this process and to other programs. A
 * control registers itself under a random token, and the drag carries that token with the process
 * ID, so a drop in the same process finds the live source again. The data object offers its
 * formats at once but fetches and renders the items when a target first asks for them. The drop
 * side looks up the source or loads a list from the XML or JSON format. The token table and the
 * current data object are shared static state without locks.
 */
#include "GUI/Tools/ListDragDrop.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Lists/SerializableList.h"
#include "Classes/Persistence/ClipboardAccess.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/XMLDocumentType.h"
#include "Playlist/Playlists/ClipboardFileList.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QtEndian>

#include <iterator>

namespace {

constexpr qsizetype cTokenSize = 16;
constexpr qsizetype cSourceBlockSize = 4 + cTokenSize;

struct TDragSourceEntry
{
    // Guarded pointer: once the control is destroyed the entry counts as gone, even while its
    // registration still exists.
    QPointer<QObject> Control;
    // Each constructor of the registration fills one of these two and leaves the other null. Both
    // are plain pointers, so the registration must go before the source it names.
    ISerializableListDragSource* Source = nullptr;
    IInterface* Interface = nullptr;
};

// GUI thread only, like every drag.
QHash<QByteArray, TDragSourceEntry>& SourceTable()
{
    static QHash<QByteArray, TDragSourceEntry> table;
    return table;
}

QPointer<TSerializableListMimeData>& Current()
{
    // Not an owner. The pointer turns null by itself when the data object is deleted along with
    // its drag.
    static QPointer<TSerializableListMimeData> current;
    return current;
}

quint32 ProcessID()
{
    return quint32(QCoreApplication::applicationPid());
}

QByteArray NewToken()
{
    // Four 32-bit words make the 16 bytes of a token. They come from the system's random source,
    // so a block made elsewhere will not hit an entry by chance.
    quint32 words[cTokenSize / 4];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    return QByteArray(reinterpret_cast<const char*>(words), cTokenSize);
}

// The bytes of a format, or nothing when they are more than the cap.
QByteArray BoundedData(const QMimeData* iData, const QString& iFormat)
{
    // Data of exactly cMaxDroppedListSize bytes still passes, one byte more throws.
    // LoadListFromDataObject does not catch this, so its caller must.
    const QByteArray bytes = iData->data(iFormat);
    if (bytes.size() > cMaxDroppedListSize)
        throw EMessage(QStringLiteral("The dropped list is larger than %1 bytes").arg(cMaxDroppedListSize));
    return bytes;
}

} // namespace

// ---- TDragSourceRegistration ----

TDragSourceRegistration::TDragSourceRegistration(QObject* iControl, ISerializableListDragSource* iSource)
{
    // Draws again until the token is unused, because an insert under an existing token would
    // replace another control's entry.
    do
        fToken = NewToken();
    while (SourceTable().contains(fToken));
    SourceTable().insert(fToken, {QPointer<QObject>(iControl), iSource, nullptr});
}

TDragSourceRegistration::TDragSourceRegistration(QObject* iControl, IInterface* iSource)
{
    do
        fToken = NewToken();
    while (SourceTable().contains(fToken));
    SourceTable().insert(fToken, {QPointer<QObject>(iControl), nullptr, iSource});
}

// From here on, blocks with this token find nothing, so a drag still under way that has not
// fetched its items yet renders none.
TDragSourceRegistration::~TDragSourceRegistration()
{
    SourceTable().remove(fToken);
}

// ---- formats ----

QString DragSourceFormat()
{
    return RegisterClipboardFormatName(QStringLiteral("Kestrova Drag Source"));
}

QString ListXMLFormat(const ISerializableList* iList)
{
    return RegisterClipboardFormatName(iList->GetClipboardFormatName());
}

// The JSON format derives from the XML one's name: a list whose format name is "Foo" registers
// "Foo" and "Foo JSON".
QString ListJSONFormat(const ISerializableList* iList)
{
    return RegisterClipboardFormatName(iList->GetClipboardFormatName() + QStringLiteral(" JSON"));
}

QByteArray DragSourceBlock(const QByteArray& iToken)
{
    // Layout: four bytes of process ID, lowest byte first, then the token. Process 0x1234 gives 34
    // 12 00 00 and 16 token bytes, 20 in all. EntryOfBlock reads the same layout, so change both
    // together.
    QByteArray block(4, '\0');
    qToLittleEndian<quint32>(ProcessID(), block.data());
    block.append(iToken);
    return block;
}

namespace {

// The result points into the table and holds only until the next registration is added or removed;
// use it at once and do not store it.
const TDragSourceEntry* EntryOfBlock(const QByteArray& iBlock)
{
    // The size is tested first, so the ID is never read from a block that is too short. A block
    // from another process fails on the ID, and the drop then has to use the XML or JSON data.
    if (iBlock.size() != cSourceBlockSize || qFromLittleEndian<quint32>(iBlock.constData()) != ProcessID())
        return nullptr;
    const auto entry = SourceTable().constFind(iBlock.mid(4));
    if (entry == SourceTable().cend() || !entry->Control)
        return nullptr;
    return &entry.value();
}

} // namespace

ISerializableListDragSource* DragSourceFromBlock(const QByteArray& iBlock, QObject** oControl)
{
    // Cleared first, so the caller never sees a stale control when null is returned.
    if (oControl)
        *oControl = nullptr;
    const TDragSourceEntry* entry = EntryOfBlock(iBlock);
    // A control registered with a plain interface has no list source and gives null here;
    // DragSourceInterfaceFromBlock is the way to it.
    if (!entry || !entry->Source)
        return nullptr;
    if (oControl)
        *oControl = entry->Control.data();
    return entry->Source;
}

IInterface* DragSourceInterfaceFromBlock(const QByteArray& iBlock)
{
    const TDragSourceEntry* entry = EntryOfBlock(iBlock);
    return entry ? entry->Interface : nullptr;
}

// ---- TSerializableListDragData ----

TSerializableListDragData::TSerializableListDragData(IInstanceData* iInstance, const ISerializableList* iTemplate,
                                                     QByteArray iToken)
    : fInstance(iInstance)
    , fSource(std::move(iToken))
    , fListGUID(iTemplate->GetListGUID())
    , fIsPlaylist(Supports<IPlaylist>(const_cast<ISerializableList*>(iTemplate)))
    , fFormatXML(ListXMLFormat(iTemplate))
    , fFormatJSON(ListJSONFormat(iTemplate))
{
}

TSerializableListDragData::~TSerializableListDragData() = default;

QStringList TSerializableListDragData::GetFormats() const
{
    // The XML, JSON and file formats are announced before any items exist, so a target may be
    // offered a format that later renders empty.
    QStringList result{DragSourceFormat(), fFormatXML, fFormatJSON};
    if (fIsPlaylist)
        result.append(URIListFormat());
    return result;
}

ISerializableList* TSerializableListDragData::GetData()
{
    // The flag is set before the source is asked, so the source is asked at most once per drag. A
    // source that is gone, has no data or throws leaves fData null for good.
    if (!fDataFetched) {
        fDataFetched = true;
        if (ISerializableListDragSource* source = DragSourceFromBlock(DragSourceBlock(fSource)))
            if (source->HasDragData(fListGUID))
                fData = source->GetDragData(fListGUID);
    }
    return fData.Get();
}

// Marks both results as already built while emptying them. Without the flags, a later Render would
// fetch the items again from the source.
void TSerializableListDragData::Release()
{
    fDataFetched = true;
    fData = nullptr;
    fFilenames.clear();
    fExportNames.clear();
    fFilenamesBuilt = true;
}

QByteArray TSerializableListDragData::Render(const QString& iMimeType)
{
    // Answered before GetData, so a target that only wants to know the source does not cause the
    // items to be fetched.
    if (iMimeType == DragSourceFormat())
        return DragSourceBlock(fSource);
    ISerializableList* items = GetData();
    if (!items)
        return {};
    if (iMimeType == fFormatXML)
        return StringToGlobalMemory(items->GetXML(true));
    if (iMimeType == fFormatJSON)
        return StringToGlobalMemory(items->Save(0)->AsJSon(true, true));
    if (fIsPlaylist && iMimeType == URIListFormat()) {
        // Built once, at the first request for files, and kept for repeated requests. An empty
        // list yields empty bytes, which retrieveData reports as no data.
        if (!fFilenamesBuilt) {
            fFilenamesBuilt = true;
            if (const TRef<IPlaylist> playlist = Query<IPlaylist>(items))
                BuildExportFileList(fInstance, playlist.Get(), fFilenames, fExportNames);
        }
        return fFilenames.isEmpty() ? QByteArray() : TClipboardFileList(fFilenames).ToURIList();
    }
    return {};
}

// ---- TSerializableListMimeData ----

TSerializableListMimeData::TSerializableListMimeData(IInstanceData* iInstance, const ISerializableList* iTemplate,
                                                     QByteArray iToken)
    : fDragData(std::make_unique<TSerializableListDragData>(iInstance, iTemplate, std::move(iToken)))
{
}

TSerializableListMimeData::~TSerializableListMimeData() = default;

QStringList TSerializableListMimeData::formats() const
{
    // Data a source sets of its own (setData) comes after the list's formats.
    return fDetached ? QStringList() : fDragData->GetFormats() + QMimeData::formats();
}

bool TSerializableListMimeData::hasFormat(const QString& iMimeType) const
{
    return formats().contains(iMimeType);
}

// The object itself may live on in its drag, but it now offers no formats and has dropped its hold
// on the items.
void TSerializableListMimeData::Detach()
{
    fDetached = true;
    fDragData->Release();
}

QVariant TSerializableListMimeData::retrieveData(const QString& iMimeType, QMetaType iType) const
{
    // Rendered list formats come back as bytes whatever iType asks for; data set through setData
    // goes to the base class with iType.
    if (fDetached || !formats().contains(iMimeType))
        return {};
    if (!fDragData->GetFormats().contains(iMimeType))
        return QMimeData::retrieveData(iMimeType, iType);
    try {
        // Rendering fetches and keeps the items: the object's state, not its contents.
        const QByteArray data = fDragData->Render(iMimeType);
        if (data.isEmpty())
            return {};
        return data;
    } catch (const Exception& error) {
        // Qt calls this during the drag, so a rendering failure is logged and answered with no
        // data instead of being thrown through Qt's code.
        qWarning("Rendering the dragged list as %s failed: %s", qUtf8Printable(iMimeType), error.what());
        return {};
    }
}

// ---- the drag ----

TSerializableListMimeData* CreateListDataObject(IInstanceData* iInstance, const QByteArray& iToken,
                                                const ISerializableList* iTemplate)
{
    // Without a template nothing changes and the current data object stays in force. Otherwise the
    // previous one is detached first. The caller owns the new object until QDrag::setMimeData
    // takes it over.
    if (!iTemplate)
        return nullptr;
    ReleaseDragDataObject();
    auto* data = new TSerializableListMimeData(iInstance, iTemplate, iToken);
    Current() = data;
    return data;
}

void ReleaseDragDataObject()
{
    if (TSerializableListMimeData* current = Current().data())
        current->Detach();
    Current() = nullptr;
}

TSerializableListMimeData* CurrentDragDataObject()
{
    return Current().data();
}

namespace {

// A grey card with the text, at most 388 pixels of text wide.
QPixmap DragImage(const QWidget* iSource, const QString& iText)
{
    // The text is cut to 388 pixels and gets 6 pixels of margin on each side, so the card is at
    // most 400 wide.
    const QFontMetrics metrics(iSource->font());
    const QString text = metrics.elidedText(iText, Qt::ElideRight, 388);
    const QSize textSize(metrics.horizontalAdvance(text), metrics.height());
    QPixmap picture(textSize + QSize(12, 12));
    picture.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&picture);
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    // One pixel less in width and height, because drawRect paints its right and bottom lines just
    // outside the rectangle and they would be lost.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.setFont(iSource->font());
    painter.drawText(QRect(QPoint(6, 6), textSize), Qt::TextSingleLine, text);
    return picture;
}

} // namespace

namespace {

// How long a target in another process may take to fetch the data of a
// drop after the drag loop ended.
constexpr int cDropTransferTime = 30000;

// The drag loop ends when the drop was sent; a target in another process
// asks for the data afterwards (the system keeps the drag object for that
// until the target reports that it finished). So the data object detaches
// when the drag object goes, at the latest after cDropTransferTime.
Qt::DropAction ExecDrag(QDrag* iDrag, TSerializableListMimeData* iData, Qt::DropActions iAllowed)
{
    // The drag owns iData and deletes it before this signal arrives, so the pointer is only
    // compared here and must not be dereferenced.
    QObject::connect(iDrag, &QObject::destroyed, [iData] {
        if (Current() == iData)
            Current() = nullptr;
    });
    Qt::DropAction result = Qt::IgnoreAction;
    try {
        result = iDrag->exec(iAllowed, Qt::CopyAction);
    } catch (...) {
        // No target will fetch after a failed drag, so the data is detached at once rather than
        // after the waiting time.
        ReleaseDragDataObject();
        iDrag->deleteLater();
        throw;
    }
    const QPointer<QDrag> drag(iDrag);
    // The time runs from the end of the drag loop. With the drag as context, the timer lapses if
    // the drag is deleted earlier.
    QTimer::singleShot(cDropTransferTime, iDrag, [drag] {
        if (drag)
            drag->deleteLater();
    });
    // Only forgets the object and does not detach it, since a target may still be asking for data.
    // The comparison leaves alone another object that became current during the drag.
    if (Current() == iData)
        Current() = nullptr;
    return result;
}

} // namespace

Qt::DropAction RunListDragDrop(QWidget* iSource, TSerializableListMimeData* iData, Qt::DropActions iAllowed)
{
    if (!iData)
        return Qt::IgnoreAction;
    // One drag at a time: an earlier drag's data object answers nothing.
    if (Current() != iData)
        ReleaseDragDataObject();
    // An object from CreateListDataObject is already current and must skip the release above,
    // which would empty it before its own drag.
    Current() = iData;
    auto* drag = new QDrag(iSource);
    drag->setMimeData(iData);
    return ExecDrag(drag, iData, iAllowed);
}

Qt::DropAction DragListFromControl(IInstanceData* iInstance, QWidget* iSource, const QByteArray& iToken,
                                   const ISerializableList* iList, const QString& iText)
{
    // A null list ends here, before a QDrag exists.
    TSerializableListMimeData* data = CreateListDataObject(iInstance, iToken, iList);
    if (!data)
        return Qt::IgnoreAction;
    auto* drag = new QDrag(iSource);
    drag->setMimeData(data);
    if (!iText.isEmpty())
        drag->setPixmap(DragImage(iSource, iText));
    return ExecDrag(drag, data, Qt::CopyAction | Qt::MoveAction);
}

// ---- the drop ----

ISerializableListDragSource* GetDragSourceFromData(const QMimeData* iData, QObject** oControl)
{
    if (oControl)
        *oControl = nullptr;
    if (!iData || !iData->hasFormat(DragSourceFormat()))
        return nullptr;
    return DragSourceFromBlock(iData->data(DragSourceFormat()), oControl);
}

bool DataObjectHasListData(const QMimeData* iData, const ISerializableList* iList)
{
    // Compares format names only, so for a list dragged within this process the test does not
    // fetch items and suits repeated calls while hovering.
    return iData && iList && (iData->hasFormat(ListXMLFormat(iList)) || iData->hasFormat(ListJSONFormat(iList)));
}

bool LoadListFromDataObject(const QMimeData* iData, ISerializableList* iList)
{
    if (!iData || !iList)
        return false;
    // XML wins when both formats are offered. If it turns out to be bad, the call throws and does
    // not fall back to JSON. False means that neither format is there.
    if (const QString xml = ListXMLFormat(iList); iData->hasFormat(xml)) {
        const QString text = GlobalMemoryToString(BoundedData(iData, xml));
        // The document must not define anything (entity expansion).
        if (DeclaresDocumentType(text))
            throw EMessage(QStringLiteral("A document type or entity is not allowed in a dropped list"));
        const TRef<ISXMLDocument> document = CreateXMLDocFromXML(text);
        const TRef<ISXMLNode> element = document->GetDocumentElement();
        if (!element)
            throw EMessage(QStringLiteral("The dropped list holds no XML element"));
        // Reached after all checks, so a document refused above leaves iList untouched.
        iList->LoadFromXML(element.Get());
        return true;
    }
    if (const QString json = ListJSONFormat(iList); iData->hasFormat(json)) {
        const QString text = GlobalMemoryToString(BoundedData(iData, json));
        iList->Load(JSONToPersistentStorage(text).Get());
        return true;
    }
    return false;
}

Qt::DropAction GetDefaultDropEffect(bool iFromSameControl, Qt::KeyboardModifiers iModifiers)
{
    // Move needs the same control and no Ctrl. Shift within one control still moves, and a drop
    // from another control copies whatever keys are held.
    if (!iFromSameControl || (iModifiers & Qt::ControlModifier))
        return Qt::CopyAction;
    return Qt::MoveAction;
}

QStringList LocalFilesOfDrop(const QMimeData* iData, bool iWithFolders)
{
    QStringList result;
    if (!iData || !iData->hasUrls())
        return result;
    for (const QUrl& url : iData->urls()) {
        // The cap counts accepted names, so skipped entries do not use it up.
        if (result.size() >= cMaxDroppedNames)
            break;
        // Local files only: no other host's share, no other scheme.
        if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            continue;
        const QString name = url.toLocalFile();
        // Tested before the file system is touched; a name of exactly the maximum length passes.
        if (name.size() > cMaxDroppedNameLength)
            continue;
        const QFileInfo file(name);
        // Names that do not exist are left out, as are folders unless asked for. The rest keep the
        // order of the drop, duplicates included.
        if (file.exists() && (file.isFile() || (iWithFolders && file.isDir())))
            result.append(file.absoluteFilePath());
    }
    return result;
}
