#pragma once

// Lists of the object model travel between views, windows, instances and
// programs by drag and drop and by the clipboard.
//
// The data of a drag is a TSerializableListMimeData over a
// TSerializableListDragData, which renders each format only when a receiver
// asks for it (QMimeData::retrieveData), so a drag that nobody drops costs
// nothing; the dragged items are fetched once, at the first request. Its
// formats, in this order, use the clipboard's MIME mapping
// (Classes/Persistence/ClipboardAccess.h):
// 1. "Kestrova Drag Source": where the drag comes from inside this process,
//    as the process ID (32 bits) and a random token of the source control
//    (16 bytes), little-endian. The token is looked up in a process-wide
//    table of registered sources; a block of another process, a token
//    nobody registered, or a block of another size is ignored. No address
//    ever leaves the process.
// 2. The list's XML format (its clipboard format name): the items' XML as
//    UTF-16 with a zero character.
// 3. The same name and " JSON": the items' value tree as JSON text.
// 4. For playlists, "text/uri-list": the playlist's local files as file:
//    URLs. Asked for without a local file, it answers no data.
// Once released (ReleaseDragDataObject, or a new drag) the object lists no
// format and answers nothing, although another program may still hold it.
// The drag loop ends when the drop was sent, before a target in another
// process has fetched the data, so a drag's data object goes with the drag
// object, which the system keeps until the target has finished, at most
// 30 s after the loop ended.
//
// Copy and move: inside one view a plain drag moves the selection (the view
// rearranges its list itself), with Ctrl held it copies; anywhere else a
// drop copies. Targets never report a move back, and no source deletes
// anything because of a drop result. A target in this process takes the
// items from the source control (ISerializableListDragSource); one in
// another process reads the XML or JSON form.
//
// Dropped and pasted data of other processes is only data: at most
// cMaxDroppedListSize bytes, XML without a document type or entity
// declarations, and items only of classes the factory registered for the
// list's item interface (the list's loading creates them so).
//
// GUI thread only.

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QByteArray>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

class IInstanceData;
class ISerializableList;
class QDrag;
class QObject;
class QWidget;

// The largest list form read from a drop or the clipboard (32 MiB).
inline constexpr qsizetype cMaxDroppedListSize = qsizetype(32) * 1024 * 1024;

// Implemented by controls that hand out the dragged items directly when the
// drop happens in this process (list views, player drag panels).
class ISerializableListDragSource
{
public:
    // Whether the control has items of the list interface iGUID.
    virtual bool HasDragData(const QUuid& iGUID) const = 0;
    // The dragged items; raises Exception "Invalid drag data requested"
    // when HasDragData is false.
    virtual TRef<ISerializableList> GetDragData(const QUuid& iGUID) = 0;
    // The levels from the first dragged item up to the list iParent (0 when
    // it is the item's own list), -1 when there is none.
    virtual int GetDragDataLevel(const ISerializableList* iParent) const = 0;

protected:
    ~ISerializableListDragSource() = default;
};

// Enters a control in the process-wide table of drag sources for its life
// (an owned member of the control). The table holds the control weakly:
// a source gone is never found. A control whose drags carry something else
// than list items registers the interface a target asks for instead
// (DragSourceInterfaceFromBlock).
class TDragSourceRegistration
{
public:
    TDragSourceRegistration(QObject* iControl, ISerializableListDragSource* iSource);
    // iSource is not counted: it lives as long as the control.
    TDragSourceRegistration(QObject* iControl, IInterface* iSource);
    ~TDragSourceRegistration();
    TDragSourceRegistration(const TDragSourceRegistration&) = delete;
    TDragSourceRegistration& operator=(const TDragSourceRegistration&) = delete;

    // The 16 random bytes that name the control.
    const QByteArray& Token() const { return fToken; }

private:
    QByteArray fToken;
};

// The MIME types of the formats.
QString DragSourceFormat();
QString ListXMLFormat(const ISerializableList* iList);
QString ListJSONFormat(const ISerializableList* iList);

// The drag source block of this process for a token.
QByteArray DragSourceBlock(const QByteArray& iToken);
// The control a block names: null unless the block has the right size, the
// process ID is this process's and the token is registered.
ISerializableListDragSource* DragSourceFromBlock(const QByteArray& iBlock, QObject** oControl = nullptr);
// The interface registered for the control a block names; null as above,
// and for a control registered as a list source.
IInterface* DragSourceInterfaceFromBlock(const QByteArray& iBlock);

// The lazy renderer of a drag's formats.
class TSerializableListDragData
{
public:
    // iTemplate gives the list interface and the formats; iToken names the
    // source control (TDragSourceRegistration).
    TSerializableListDragData(IInstanceData* iInstance, const ISerializableList* iTemplate, QByteArray iToken);
    ~TSerializableListDragData();
    TSerializableListDragData(const TSerializableListDragData&) = delete;
    TSerializableListDragData& operator=(const TSerializableListDragData&) = delete;

    // The offered formats, in the order of the list above.
    QStringList GetFormats() const;
    // The block of a format; empty when it has no data (no local file, the
    // source control gone) or is not offered. Raises what the list's
    // writers raise.
    QByteArray Render(const QString& iMimeType);
    // The dragged items, fetched once from the source control; null when
    // it is gone or has none.
    ISerializableList* GetData();
    // Lets go of the items; later renderings give nothing but the source block.
    void Release();

private:
    IInstanceData* const fInstance;
    const QByteArray fSource;
    const QUuid fListGUID;
    const bool fIsPlaylist;
    const QString fFormatXML;
    const QString fFormatJSON;
    bool fDataFetched = false;
    TRef<ISerializableList> fData;
    // The playlist's local files and their export names, built once.
    bool fFilenamesBuilt = false;
    QStringList fFilenames;
    QStringList fExportNames;
};

// Data the source sets with setData is offered after the list's formats.
class TSerializableListMimeData final : public QMimeData
{
public:
    TSerializableListMimeData(IInstanceData* iInstance, const ISerializableList* iTemplate, QByteArray iToken);
    ~TSerializableListMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& iMimeType) const override;

    // From now on the object lists and answers nothing.
    void Detach();
    bool IsDetached() const { return fDetached; }

protected:
    QVariant retrieveData(const QString& iMimeType, QMetaType iType) const override;

private:
    const std::unique_ptr<TSerializableListDragData> fDragData;
    bool fDetached = false;
};

// A new data object for a drag of items of iTemplate's kind from the
// control iToken names; it becomes the current one (the one before is
// released). Null without a template.
TSerializableListMimeData* CreateListDataObject(IInstanceData* iInstance, const QByteArray& iToken,
                                                const ISerializableList* iTemplate);
// Detaches the current data object and forgets it.
void ReleaseDragDataObject();
// The current data object; null between drags.
TSerializableListMimeData* CurrentDragDataObject();

// Runs the drag loop of iData (taken over) from iSource with the allowed
// actions; returns the target's answer, which the callers do not act on.
Qt::DropAction RunListDragDrop(QWidget* iSource, TSerializableListMimeData* iData, Qt::DropActions iAllowed);
// The same for one list dragged out of a control that is no tree: a small
// picture of iText follows the mouse when the text is not empty.
Qt::DropAction DragListFromControl(IInstanceData* iInstance, QWidget* iSource, const QByteArray& iToken,
                                   const ISerializableList* iList, const QString& iText);

// The source control of a drop in this process, or null.
ISerializableListDragSource* GetDragSourceFromData(const QMimeData* iData, QObject** oControl = nullptr);
// Whether the data offers iList's XML or JSON format.
bool DataObjectHasListData(const QMimeData* iData, const ISerializableList* iList);
// Loads iList (normally new and empty) from the XML form, else the JSON
// form; false, and iList unchanged, when the data offers neither. Raises
// EMessage for data too large or with a document type or entity, and what
// the readers raise.
bool LoadListFromDataObject(const QMimeData* iData, ISerializableList* iList);
// Move inside the same control without Ctrl, else copy.
Qt::DropAction GetDefaultDropEffect(bool iFromSameControl, Qt::KeyboardModifiers iModifiers);
// The local files of a drop: file: URLs of existing regular files (and
// with iWithFolders of folders, which their reader turns into their audio
// files), in order; everything else is left out. Another program's list is
// bounded: at most cMaxDroppedNames names of at most cMaxDroppedNameLength
// characters each, longer ones left out.
inline constexpr int cMaxDroppedNames = 4096;
inline constexpr int cMaxDroppedNameLength = 4096;
QStringList LocalFilesOfDrop(const QMimeData* iData, bool iWithFolders = false);
