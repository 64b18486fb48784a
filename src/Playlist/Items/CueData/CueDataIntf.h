#pragma once

// Cue data: the markers inside one item's audio. Each marker (a cue data
// item) sits at a position in seconds from the start of the audio, not from
// the item's cue-in, and says something about that point: a track that
// starts there, an action list to run. The list keeps its markers in the
// order they were added and never sorts them by position.
//
// Getters take the object's read lock, setters compare and set inside one
// update; a list that owns its markers lends them its lock, so one lock
// guards the list and every marker in it.

#include "Classes/Lists/BaseList.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QString>

class IActionList;
class IStrings;

class ICueDataItem : public virtual ISerializable
{
    KV_INTERFACE_ID("{6B0E3F52-8C41-4D7A-9E25-1F6A7C3B8D94}")
public:
    // The translated class description of the marker's kind ("Track Marker").
    virtual QString GetDescription() const = 0;
    // Seconds from the start of the item's audio.
    virtual double GetPosition() const = 0;
    virtual void SetPosition(double iValue) = 0;
    // What the marker says, as one line of text; empty when nothing.
    virtual QString GetParameters() const = 0;

protected:
    ~ICueDataItem() override = default;
};

// The marker kinds a user may add to cue data.
class IAddableCueDataItem : public virtual ICueDataItem
{
    KV_INTERFACE_ID("{D37A9B10-5E64-4C2F-8B71-0A9C4E6F2D15}")
protected:
    ~IAddableCueDataItem() override = default;
};

// A track that starts at the marker's position inside a longer recording
// (a mix, a recorded show, an aircheck).
class ITrackCueDataItem : public virtual ICueDataItem
{
    KV_INTERFACE_ID("{2A8C5D71-93B6-4E0F-A4D2-7B1E9F3C6A58}")
public:
    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& iValue) = 0;
    virtual QString GetArtist() const = 0;
    virtual void SetArtist(const QString& iValue) = 0;
    // The file the track came from.
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;
    // The track's ID in the audio database.
    virtual QString GetDatabaseID() const = 0;
    virtual void SetDatabaseID(const QString& iValue) = 0;
    // A copy of the name=value attributes: changing it leaves the marker as it is.
    virtual TRef<IStrings> GetAttributes() const = 0;
    // Copies iValue's content into the marker (null empties it) and marks
    // every change bit, whether or not anything differed.
    virtual void SetAttributes(const IStrings* iValue) = 0;
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;

protected:
    ~ITrackCueDataItem() override = default;
};

// A marker that runs an action list when playback reaches it.
class IActionsCueDataItem : public virtual ICueDataItem
{
    KV_INTERFACE_ID("{E6B39D14-2F85-4A07-B1C9-5D4A8E7F3026}")
public:
    virtual TRef<IActionList> GetActions() const = 0;

protected:
    ~IActionsCueDataItem() override = default;
};

// Walks a copy of a cue data list's markers, taken when it was created.
class ICueDataEnumerator : public virtual IBaseListEnumerator
{
    KV_INTERFACE_ID("{9F4D1B83-27C5-4A6E-B0F9-5C3E8A2D7146}")
public:
    // GetCurrent as a marker; raises EArgumentOutOfRangeException before the
    // first MoveNext and after the last.
    virtual TRef<ICueDataItem> GetCurrentItem() const = 0;

protected:
    ~ICueDataEnumerator() override = default;
};

class ICueData : public virtual ISerializableList
{
    KV_INTERFACE_ID("{0405F30A-E58A-44AE-A0CE-92BF01D98F3F}")
public:
    // 0-based in list order; outside the list raises EArgumentOutOfRangeException.
    virtual TRef<ICueDataItem> GetItem(int iIndex) const = 0;
    // Both replace the content with track markers, in file order, inside one
    // update. A CUE sheet's "TRACK nn AUDIO" lines start the markers, its
    // "INDEX 01 mm:ss:ff" lines place them. A marker CSV is the tab-separated
    // list an audio editor exports ("Name", start time, ...); a file of fewer
    // than two lines leaves the list as it is, one without that header raises
    // EMessage "Invalid file content". Both raise EInOutError when the file
    // cannot be read (it is read whole, within ReadFileBytes's cap),
    // EConvertError for a time out of range and ETooManyCueMarkers
    // (CueData.h) for a file of more than 10,000 markers.
    virtual void LoadFromCueSheet(const QString& iFilename) = 0;
    virtual void LoadFromAuditionCSV(const QString& iFilename) = 0;
    virtual TRef<ICueDataEnumerator> GetCueDataEnumerator() const = 0;

protected:
    ~ICueData() override = default;
};
