#pragma once

// TCartwallControl: the one cartwall of a playout run (ICartwallControl).
// It owns the page list (one mutex for controller, list, pages, items'
// lists and players), the grid read once from section "Cartwall" of the
// configuration, the on-air mode with its lock rules, one lazily made
// audio sink per grid position and sink type ("Cartwall_%d_%s"), and the
// player-state table of the active page, mirrored into the logic
// parameters "Cartwall/Players/Player %d/..." and
// MSG_CARTWALLCONTROL_PLAYERSTATECHANGE. It executes the CARTWALL text
// commands (CartwallCommands.h) that reach it from the remote controller.
//
// Messages are processed on the shared "Audio" dispatch thread.
//
// Lock order: the control before a page. A page that left the list has a
// lock of its own, and a thread holding it must never wait for the
// control's: so what pages and players read of the control (grid,
// numbering, options, default item size, end-of-file warning, on-air mode,
// IndexToPosition, the audio sinks) is read without the control's lock,
// and a page forgets its control before it leaves the list (its lock
// changes only after that).

#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallPageControlIntf.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

class IAudioCartwallItem;

// The most pages one preset opens; the pages it names beyond are left out
// (logged), so a preset naming one page thousands of times stays bounded.
inline constexpr int cMaxPresetPages = 100;

class TCartwallControl : public TUpdateObject, public virtual ICartwallControl
{
    KV_CLASS(TCartwallControl, TUpdateObject)

public:
    explicit TCartwallControl(IInstanceData* iInstance);

    TRef<ICartwallPageControlList> GetPages() const override;
    int GetGridWidth() const override;
    int GetGridHeight() const override;
    int GetPlayerCount() const override;
    TRef<IAudioSink> GetAudioSink(int iIndex, TCartwallSourceType iSinkType) override;
    int GetPadding() const override;
    void SetPadding(int iValue) override;
    int GetDefaultWidth() const override;
    void SetDefaultWidth(int iValue) override;
    int GetDefaultHeight() const override;
    void SetDefaultHeight(int iValue) override;
    TCartwallOptions GetOptions() const override;
    void SetOptions(TCartwallOptions iValue) override;
    double GetEOFWarning() const override;
    void SetEOFWarning(double iValue) override;
    TCartwallNumbering GetNumbering() const override;
    void SetNumbering(TCartwallNumbering iValue) override;
    TCartwallOnAirMode GetOnAirMode() const override;
    quint64 GetOnAirModeChangeCount() const override;
    void SetOnAirMode(TCartwallOnAirMode iValue) override;
    void SetOnAirModeEx(TCartwallOnAirMode iValue, bool iForce) override;
    int GetActivePageIndex() const override;
    void SetActivePageIndex(int iValue) override;
    TRef<ICartwallPageControl> GetActivePage() const override;
    void GetActivePagePlayerStates(TCartwallPlayerStateInfoArray& oStates) override;
    int GetActiveItemCount() const override;
    QPoint IndexToPosition(int iIndex) const override;
    TRef<ICartwallPageControl> AddPage(bool iMakeActive) override;
    void DeletePage(int iIndex) override;
    void MovePage(int iOldIndex, int iNewIndex) override;
    void LoadPageListFromXML(ISXMLNode* iXML) override;
    TRef<ISXMLNode> SavePageListAsXML(ISXMLDocument* iDocument) override;
    void LoadPageListFromFile(const QString& iFilename) override;
    void SavePageListToFile(const QString& iFilename) override;
    void StopAllPlayers() override;
    void AddPlaylistItems(IPlaylist* iItems) override;

    void CloseAllPages();
    // What the state table runs at every counted change; public for the benchmark.
    void UpdatePlayerStates();

    // The default option set.
    static TCartwallOptions DefaultOptions();

protected:
    ~TCartwallControl() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void LogicParameterChanged(const TSetLogicParameterInfo& iInfo) override;
    void CheckModified(bool& ioModified) override;
    void NotifyChange() override;
    void IncrementUpdateState() override;
    void DoBeginUpdate() override;

private:
    // Stores and marks iChanges inside an update when the value differs.
    template <class T>
    void StoreSetting(std::atomic<T>& ioField, T iValue, quint32 iChanges);
    void ReadConfiguration();
    void DeclareLogicParameters();
    void SetLogicValue(const QString& iID, const TParameterValue& iValue);

    TRef<ICartwallPageControlList> fPages;
    int fActivePageIndex = -1;
    int fGridWidth = 3;
    int fGridHeight = 1;
    int fPadding = 4;
    // Written in an update, read without the lock (see the lock order above).
    std::atomic<int> fDefaultWidth = 1;
    std::atomic<int> fDefaultHeight = 1;
    std::atomic<TCartwallOptions> fOptions;
    std::atomic<double> fEOFWarning = 10.0;
    std::atomic<TCartwallNumbering> fNumbering = cnLeftToRight;
    std::atomic<TCartwallOnAirMode> fOnAirMode = oamOnAir;
    TCartwallOnAirMode fOldOnAirMode = oamOnAir;
    std::atomic<quint64> fOnAirModeChangeCount = 0;
    TCartwallPlayerStateInfoArray fPlayerStates;
    bool fItemStatesMayHaveChanged = false;
    TRef<ICartwallPageControl> fLastActivePage;
    // A guard of the table alone, never held while anything else is locked or made.
    std::mutex fAudioSinksGuard;
    std::vector<std::array<TRef<IAudioSink>, 3>> fAudioSinks;
    bool fUpdatingPlayerStates = false;
    // Per position the IDs of its State, Selected, Title and Artist parameters, made once.
    std::vector<std::array<QString, 4>> fPlayerParameterIDs;
};
