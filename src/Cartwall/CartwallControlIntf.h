#pragma once

// The one cartwall of a playout run: its pages, grid, on-air mode, options
// and numbering, the players' audio sinks per grid position, and the state
// table of the active page's players that it mirrors into logic parameters
// and MSG_CARTWALLCONTROL_PLAYERSTATECHANGE. The playout engine creates it
// (CreateCartwallControl, CartwallModuleIntf.h); windows, remotes and
// scripts reach it only through this interface and its messages.

#include "Cartwall/CartwallTypes.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QPoint>
#include <QString>

class IAudioSink;
class ICartwallPageControl;
class ICartwallPageControlList;
class IPlaylist;
class ISXMLDocument;
class ISXMLNode;

// Change bits of the controller.
inline constexpr quint32 ccwOnAirMode = 0x1;
inline constexpr quint32 ccwNumbering = 0x2;
inline constexpr quint32 ccwOptions = 0x4;
inline constexpr quint32 ccwActivePage = 0x8;
inline constexpr quint32 ccwSettings = 0x10;

// TCartwallPlayerStateInfo (Classes/KestrovaTypes.h): one position's state, texts and selection.
using TCartwallPlayerStateInfoArray = QList<TCartwallPlayerStateInfo>;

class ICartwallControl : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{E3A81C5F-6D24-4B9E-A7C0-5F2D9B8E1C34}")
public:
    virtual TRef<ICartwallPageControlList> GetPages() const = 0;
    virtual int GetGridWidth() const = 0;
    virtual int GetGridHeight() const = 0;
    // Columns x rows.
    virtual int GetPlayerCount() const = 0;
    // The sink of grid position iIndex (0 = the player without number),
    // made once; iIndex lies in 0..GetPlayerCount.
    virtual TRef<IAudioSink> GetAudioSink(int iIndex, TCartwallSourceType iSinkType) = 0;
    virtual int GetPadding() const = 0;
    virtual void SetPadding(int iValue) = 0;
    // The size in cells of new items.
    virtual int GetDefaultWidth() const = 0;
    virtual void SetDefaultWidth(int iValue) = 0;
    virtual int GetDefaultHeight() const = 0;
    virtual void SetDefaultHeight(int iValue) = 0;
    virtual TCartwallOptions GetOptions() const = 0;
    virtual void SetOptions(TCartwallOptions iValue) = 0;
    // Seconds.
    virtual double GetEOFWarning() const = 0;
    virtual void SetEOFWarning(double iValue) = 0;
    virtual TCartwallNumbering GetNumbering() const = 0;
    virtual void SetNumbering(TCartwallNumbering iValue) = 0;
    virtual TCartwallOnAirMode GetOnAirMode() const = 0;
    // How often the mode has changed. MSG_CARTWALLCONTROL_ONAIRMODECHANGE
    // carries the count after its change as its third value, so a player
    // can tell a change from before its own start (read the count before
    // the mode: the count moves after the mode).
    virtual quint64 GetOnAirModeChangeCount() const = 0;
    // SetOnAirModeEx without force.
    virtual void SetOnAirMode(TCartwallOnAirMode iValue) = 0;
    // VT is left only by force; coLockOnAir and coLockPFL keep the mode
    // while players are active. A refused change is silent.
    virtual void SetOnAirModeEx(TCartwallOnAirMode iValue, bool iForce) = 0;
    // -1: no page is active.
    virtual int GetActivePageIndex() const = 0;
    // Raises EListError "Page index out of bounds" outside -1..count-1.
    virtual void SetActivePageIndex(int iValue) = 0;
    virtual TRef<ICartwallPageControl> GetActivePage() const = 0;
    virtual void GetActivePagePlayerStates(TCartwallPlayerStateInfoArray& oStates) = 0;
    // Over all pages.
    virtual int GetActiveItemCount() const = 0;
    // The zero-based cell of cart number iIndex; (-1, -1) for numberings
    // that do not fix cells.
    virtual QPoint IndexToPosition(int iIndex) const = 0;
    virtual TRef<ICartwallPageControl> AddPage(bool iMakeActive) = 0;
    // The page list refuses a page with active players.
    virtual void DeletePage(int iIndex) = 0;
    // Raises EListError "Page index out of bounds".
    virtual void MovePage(int iOldIndex, int iNewIndex) = 0;
    // Presets (".kcpx"). Loading closes the pages, then adds one page per
    // entry (at most cMaxPresetPages), each in an update of its own; page
    // file names are resolved as command file names (CommandFilePath).
    virtual void LoadPageListFromXML(ISXMLNode* iXML) = 0;
    virtual TRef<ISXMLNode> SavePageListAsXML(ISXMLDocument* iDocument) = 0;
    virtual void LoadPageListFromFile(const QString& iFilename) = 0;
    virtual void SavePageListToFile(const QString& iFilename) = 0;
    virtual void StopAllPlayers() = 0;
    // Onto the active page (a new one when there is none).
    virtual void AddPlaylistItems(IPlaylist* iItems) = 0;

protected:
    ~ICartwallControl() override = default;
};
