#pragma once

// TCueMarkerTreeView: the cue editor's list of cue points, one row per cue
// kind (in TCuePositionType order, those of its filter shown), each with
// its group colour, caption, value and eight buttons: nudge down and up,
// reverse (from the start or from the end), automatic detection (cue-in,
// fade-out and cue-out only), set to the player's position, clear, test
// (play from the point) and zoom the waveform to it. A row can be dragged
// onto a waveform display, which sets that point where it is dropped: the
// list answers ICueMarkerDragSource for the drag.
//
// Nudge steps: 0.01 s, 0.1 s with Shift, 1 s with Ctrl (Ctrl wins). A
// point stored relative to the end keeps its sign. Shift+double-click asks
// for a typed value; text that does not read as a duration is refused with
// an error and the point keeps its value.
//
// GUI thread only; the item's change messages arrive on the list's own
// queue and repaint it.

#include "Foundation/CuePositionTypes.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/Tools/ListDragDrop.h"
#include "GUI/Waveform/CueMarkerTreeViewTypes.h"
#include "GUI/Waveform/WaveformDisplayTypes.h"

#include <QTreeView>

#include <array>
#include <functional>
#include <memory>

class IInstanceData;
class IPlaylistItem;
class QStandardItemModel;
class TALButtonSkin;
class TVCLMessageQueue;
struct TMessageRec;

// ---- the buttons' arithmetic ----

// 1 s with Ctrl, else 0.1 s with Shift, else 0.01 s.
double CueNudgeStep(Qt::KeyboardModifiers iModifiers);
// iValue moved by iDelta: a point stored relative to the end (negative)
// stays within -iDuration .. 0, any other within 0 .. iDuration.
double NudgeCuePosition(double iValue, double iDelta, double iDuration);
// A point from the start becomes one from the end and back; 0 stays.
double ReverseCuePosition(double iValue, double iDuration);

// What Test plays: the point as item time; from the cue-out 2 s before it
// (not below 0; the end when unset); from the loop points the later of the
// loop-in and 1 s before the loop-out, with oLoop set.
struct TCueTestStart
{
    double Position = 0.0;
    bool Loop = false;
};
TCueTestStart CueTestStart(TCuePositionType iType, const TCuePositions& iEffective, double iDuration);

// A row button.
class TCueButton : public TALGraphicButtonEx
{
public:
    TCueButton(QWidget* iParent, TCuePositionType iPositionType, TCueButtonType iButtonType);

    TCuePositionType PositionType() const { return fPositionType; }
    TCueButtonType ButtonType() const { return fButtonType; }

private:
    const TCuePositionType fPositionType;
    const TCueButtonType fButtonType;
};

class TCueMarkerTreeView : public QTreeView, public ICueMarkerDragSource
{
public:
    // Asks for a value: caption, prompt, the text to edit; false on cancel.
    using TAskValue = std::function<bool(const QString& iCaption, const QString& iPrompt, QString& ioText)>;
    using TShowError = std::function<void(const QString& iMessage)>;
    using TSetLoopModeEvent = std::function<void(QObject* iSender, bool iOn)>;

    TCueMarkerTreeView(QWidget* iOwner, IInstanceData* iInstance, TCuePositionTypes iFilter);
    ~TCueMarkerTreeView() override;

    // Owned by its parent widget, not counted.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    IPlaylistItem* GetItem() const { return fItem.Get(); }
    void SetItem(IPlaylistItem* iItem);
    TCuePositionTypes Filter() const { return fFilter; }

    // Focuses, selects and scrolls to the kind's row.
    void SelectPositionType(TCuePositionType iType);
    // False when no row has the focus.
    bool GetSelectedPositionType(TCuePositionType& oType) override;
    // What a button does, on the focused row's kind; nothing without a
    // focused row or an item.
    void ExecuteButton(TCueButtonType iButton, Qt::KeyboardModifiers iShiftState);
    // Shift+double-click: asks for the value of the focused row's kind.
    void EditValue();

    TCueButton* Button(TCuePositionType iType, TCueButtonType iButton) const;
    bool HasAutoCueEngine() const { return fHasAutoCueEngine; }

    TGetTimeValueEvent OnGetPosition;
    TSetTimeValueEvent OnSetPosition;
    TSetTimeValueEvent OnCueModeOn;
    TSetLoopModeEvent OnSetLoopMode;
    TSetTimeValueEvent OnPlayFromPosition;
    TSetTimeValueEvent OnZoomToPosition;
    // The question and the error box (tests answer them).
    TAskValue AskValue;
    TShowError ShowError;

protected:
    void resizeEvent(QResizeEvent* iEvent) override;
    void scrollContentsBy(int iDx, int iDy) override;
    void wheelEvent(QWheelEvent* iEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override;
    void startDrag(Qt::DropActions iSupportedActions) override;

private:
    class TRowDelegate;

    void CreateRows();
    void LayoutButtons();
    void UpdateButtons();
    void HandleMessage(const TMessageRec& iMessage);
    void ButtonPressed(TCueButton* iButton);
    void ButtonClicked(TCueButton* iButton);
    void SelectRowOf(TCueButton* iButton);
    double Duration() const;
    void WritePosition(TCuePositionType iType, double iValue);

    // The points as the rows show them, read when the item changes (a paint
    // takes no lock of the item's playlist).
    void RefreshPositions();

    IInstanceData* const fInstance;
    std::unique_ptr<TVCLMessageQueue> fMessageQueue;
    TRef<IPlaylistItem> fItem;
    TCuePositions fPositions{};
    QStandardItemModel* fModel = nullptr;
    std::array<std::array<TCueButton*, cCueButtonTypeCount>, cCuePositionCount> fButtons{};
    bool fIsInitialized = false;
    bool fHasAutoCueEngine = false;
    Qt::KeyboardModifiers fMouseShiftState;
    const TCuePositionTypes fFilter;
    std::unique_ptr<TALButtonSkin> fButtonSkin;
    TDragSourceRegistration fDragSource;
};
