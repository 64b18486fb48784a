#pragma once

// Logs of outside music and traffic schedulers that name their items by
// database ID, one line per item. Each format gives an hour and often a
// block (the minute) per line for the filters; the music schedulers' logs
// fix the first item of every hour (Ukimedia: of every minute) at its start.

#include "Playlist/Formats/LineBasedPlaylistImporter.h"

#include <QRegularExpression>

// Powergold: "HH:MM:SS  <ID>".
class TPowergoldPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TPowergoldPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TPowergoldPlaylistImporter() override = default;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};

// MusicMaster: comma text, the start time first and the ID second.
class TMusicMasterPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TMusicMasterPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TMusicMasterPlaylistImporter() override = default;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};

// MusicGen/NexGen: the ID first, then the start time.
class TMusicGenPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TMusicGenPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TMusicGenPlaylistImporter() override = default;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};

// uki.dispo: comma text, "HH:MM" first and the ID third; every new minute
// starts at its fixed time.
class TUkimediaPlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TUkimediaPlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TUkimediaPlaylistImporter() override = default;
    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;
};

// How a key format reads its lines: the pattern and which of its groups
// hold the hour, the block and the key.
struct TKeyLineFormat
{
    QRegularExpression Expression = QRegularExpression();
    int HourGroup = 1;
    int BlockGroup = 2;
    int KeyGroup = 3;
    // A line that does not match: skipped, or an error item "Unable to parse line".
    bool SkipMismatch = false;
    // Lines starting with this text (a header) add nothing.
    QString SkipPrefix = QString();
    // Put before the trimmed key.
    QString KeyPrefix = QString();
    bool TrimKey = true;
};

// The formats that give an hour, a block and a key per line and nothing
// else; the classes of one format differ only in how they find the key.
class TBaseKeyLinePlaylistImporter : public TLineBasedPlaylistImporter
{
    KV_CLASS(TBaseKeyLinePlaylistImporter, TLineBasedPlaylistImporter)

public:
    using TLineBasedPlaylistImporter::TLineBasedPlaylistImporter;

protected:
    ~TBaseKeyLinePlaylistImporter() override = default;

    void ParseLine(int iIndex, const QString& iLine, IPlaylist* iPlaylist, int iHour, int iBlock,
                   IProgressIndicator* iProgress) override;

    virtual const TKeyLineFormat& Format() const = 0;
    // The item for iKey; iFurther is the rest of the line after the key.
    virtual TRef<IPlaylistItem> LookupKeyItem(const QString& iKey, const QString& iFurther) = 0;
};

#define KV_DECLARE_KEY_FORMAT_BASE(Name)                                                                        \
    class Name : public TBaseKeyLinePlaylistImporter                                                            \
    {                                                                                                           \
        KV_CLASS(Name, TBaseKeyLinePlaylistImporter)                                                            \
                                                                                                                \
    public:                                                                                                     \
        using TBaseKeyLinePlaylistImporter::TBaseKeyLinePlaylistImporter;                                       \
                                                                                                                \
    protected:                                                                                                  \
        ~Name() override = default;                                                                             \
        const TKeyLineFormat& Format() const override;                                                          \
    };

#define KV_DECLARE_KEY_FORMAT_CLASS(Name, Base)                                                                 \
    class Name : public Base                                                                                    \
    {                                                                                                           \
        KV_CLASS(Name, Base)                                                                                    \
                                                                                                                \
    public:                                                                                                     \
        using Base::Base;                                                                                       \
                                                                                                                \
    protected:                                                                                                  \
        ~Name() override = default;                                                                             \
        TRef<IPlaylistItem> LookupKeyItem(const QString& iKey, const QString& iFurther) override;               \
    };

// Radiohost CSC: "HHMM <number> <key>".
KV_DECLARE_KEY_FORMAT_BASE(TBaseRadiohostCSCPlaylistImporter)
KV_DECLARE_KEY_FORMAT_CLASS(TRadiohostCSCInternalIDPlaylistImporter, TBaseRadiohostCSCPlaylistImporter)
KV_DECLARE_KEY_FORMAT_CLASS(TRadiohostCSCExternalIDPlaylistImporter, TBaseRadiohostCSCPlaylistImporter)

// Natural Log generic text: "HH:MM:SS " and a key of 20 characters.
KV_DECLARE_KEY_FORMAT_BASE(TBaseNaturalLogPlaylistImporter)
KV_DECLARE_KEY_FORMAT_CLASS(TNaturalLogInternalIDPlaylistImporter, TBaseNaturalLogPlaylistImporter)
KV_DECLARE_KEY_FORMAT_CLASS(TNaturalLogExternalIDPlaylistImporter, TBaseNaturalLogPlaylistImporter)

// Dutch Dalet: "HH:MM:SS  " and a key of 15 characters.
KV_DECLARE_KEY_FORMAT_BASE(TBaseDutchDaletPlaylistImporter)
KV_DECLARE_KEY_FORMAT_CLASS(TDutchDaletInternalIDPlaylistImporter, TBaseDutchDaletPlaylistImporter)
KV_DECLARE_KEY_FORMAT_CLASS(TDutchDaletExternalIDPlaylistImporter, TBaseDutchDaletPlaylistImporter)

// TLF: tab-separated, the key in the sixth column; a "Starttime" header.
KV_DECLARE_KEY_FORMAT_BASE(TBaseTLFPlaylistImporter)
KV_DECLARE_KEY_FORMAT_CLASS(TTLFInternalIDPlaylistImporter, TBaseTLFPlaylistImporter)
KV_DECLARE_KEY_FORMAT_CLASS(TTLFExternalIDPlaylistImporter, TBaseTLFPlaylistImporter)

// Three fixed-column logs of Dutch traffic systems, by external ID; lines
// of other shapes are skipped.
class TBaseExternalKeyLinePlaylistImporter : public TBaseKeyLinePlaylistImporter
{
    KV_CLASS(TBaseExternalKeyLinePlaylistImporter, TBaseKeyLinePlaylistImporter)

public:
    using TBaseKeyLinePlaylistImporter::TBaseKeyLinePlaylistImporter;

protected:
    ~TBaseExternalKeyLinePlaylistImporter() override = default;
    TRef<IPlaylistItem> LookupKeyItem(const QString& iKey, const QString& iFurther) override;
};

#define KV_DECLARE_EXTERNAL_KEY_FORMAT(Name)                                                                    \
    class Name : public TBaseExternalKeyLinePlaylistImporter                                                    \
    {                                                                                                           \
        KV_CLASS(Name, TBaseExternalKeyLinePlaylistImporter)                                                    \
                                                                                                                \
    public:                                                                                                     \
        using TBaseExternalKeyLinePlaylistImporter::TBaseExternalKeyLinePlaylistImporter;                       \
                                                                                                                \
    protected:                                                                                                  \
        ~Name() override = default;                                                                             \
        const TKeyLineFormat& Format() const override;                                                          \
    };

KV_DECLARE_EXTERNAL_KEY_FORMAT(TAASPlaylistImporter)
KV_DECLARE_EXTERNAL_KEY_FORMAT(TEPowerPlaylistImporter)
KV_DECLARE_EXTERNAL_KEY_FORMAT(TTalpaOMSPlaylistImporter)

#undef KV_DECLARE_KEY_FORMAT_BASE
#undef KV_DECLARE_KEY_FORMAT_CLASS
#undef KV_DECLARE_EXTERNAL_KEY_FORMAT

// The fixed start of a new hour (iMinute -1) or minute: when the item's
// hour or minute differs from the last one seen and the whole file is
// imported (iHourFilter -1), the item starts hard at that time; the last
// hour and minute follow in either case.
void FixStartOfNewHour(IPlaylistItem* iItem, int iHour, int iMinute, int iHourFilter, int& ioLastHour,
                       int& ioLastMinute);
