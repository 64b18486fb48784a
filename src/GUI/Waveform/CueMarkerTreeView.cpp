/*
 * Shows an item's cue points as fixed rows whose row number equals the TCuePositionType value, and
 * turns the row buttons, double-clicks and drags into new positions or requests to the owner's
 * callbacks. The delegate paints from fPositions, a copy that RefreshPositions refills when the
 * item is set, after a write and on a message from the observed item. The buttons are child
 * widgets laid over the viewport, so LayoutButtons has to place them again after a resize or
 * scroll. ExecuteButton, EditValue and startDrag work on the current row, so that row has to be
 * made current before they run.
 */
#include "GUI/Waveform/CueMarkerTreeView.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "Foundation/Vocabularies.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/SVGCache.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cRowHeight = 36;
constexpr int cButtonSize = 30;
constexpr int cGlyphSize = 22;
const QString cValueFormat = QStringLiteral("hh:n!n:ss.zzz");

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Place, size and look of one button kind, shared by all rows. Caption may be null, which makes
// the button show its icon alone; Icon is the name looked up in the "icons8" set.
struct TButtonLayout
{
    // From the list's right edge.
    int LeftFromRight;
    int Width;
    const char* Caption;
    const char* Icon;
};

// Indexed by TCueButtonType, so the entries have to stay in the order of that enum, as do those of
// cIconSources. Offsets and widths belong together: AUTO starts 376 from the right edge and is 100
// wide, so it ends at 276, 4 pixels before SET at 272. Widening one button means moving its
// neighbours.
constexpr std::array<TButtonLayout, cCueButtonTypeCount> cButtonLayout = {{
    {614, cButtonSize, nullptr, "left"},
    {444, cButtonSize, nullptr, "right"},
    {410, cButtonSize, nullptr, "direction"},
    {376, 100, "AUTO", "opera-glasses"},
    {272, 90, "SET", "collect"},
    {180, cButtonSize, nullptr, "delete"},
    {148, 90, "TEST", "speaker"},
    {54, cButtonSize, nullptr, "zoom-in"},
}};

// The value ends this far left of the list's right edge.
constexpr int cValueRightMargin = 454;

// Simple built-in glyphs; an "icons8" folder of the images folder replaces them.
constexpr std::array<const char*, cCueButtonTypeCount> cIconSources = {
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M15 4 L7 12 L15 20\" "
    "stroke=\"#303030\" stroke-width=\"3\" fill=\"none\"/></svg>",
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M9 4 L17 12 L9 20\" "
    "stroke=\"#303030\" stroke-width=\"3\" fill=\"none\"/></svg>",
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M3 8 H19 M15 4 L19 8 L15 12 "
    "M21 16 H5 M9 12 L5 16 L9 20\" stroke=\"#303030\" stroke-width=\"2\" fill=\"none\"/></svg>",
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><circle cx=\"7\" cy=\"14\" r=\"4\" "
    "stroke=\"#303030\" stroke-width=\"2\" fill=\"none\"/><circle cx=\"17\" cy=\"14\" r=\"4\" stroke=\"#303030\" "
    "stroke-width=\"2\" fill=\"none\"/><path d=\"M11 14 H13\" stroke=\"#303030\" stroke-width=\"2\"/></svg>",
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M12 3 V15 M7 10 L12 15 L17 10 "
    "M4 20 H20\" stroke=\"#303030\" stroke-width=\"2\" fill=\"none\"/></svg>",
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M5 5 L19 19 M19 5 L5 19\" "
    "stroke=\"#303030\" stroke-width=\"3\" fill=\"none\"/></svg>",
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M3 9 H7 L12 5 V19 L7 15 H3 Z\" "
    "fill=\"#303030\"/><path d=\"M15 9 Q17 12 15 15 M18 6 Q22 12 18 18\" stroke=\"#303030\" stroke-width=\"2\" "
    "fill=\"none\"/></svg>",
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><circle cx=\"10\" cy=\"10\" r=\"6\" "
    "stroke=\"#303030\" stroke-width=\"2\" fill=\"none\"/><path d=\"M14.5 14.5 L21 21 M7 10 H13 M10 7 V13\" "
    "stroke=\"#303030\" stroke-width=\"2\"/></svg>",
};

// Gives the SVG cache a built-in picture for each button icon it does not have yet. An icon
// already present under the same name is kept, so the built-in ones are only a fallback and the
// call can be repeated for each list.
void RegisterIcons()
{
    TSVGCache& icons = TSVGCache::Instance();
    for (std::size_t i = 0; i < cButtonLayout.size(); ++i) {
        const QString name = QLatin1String(cButtonLayout[i].Icon);
        if (!icons.Contains(QStringLiteral("icons8"), name))
            icons.RegisterBuiltInSVG(QStringLiteral("icons8\\") + name, QByteArray(cIconSources[i]));
    }
}

QString ValueText(double iValue)
{
    // Formats the magnitude only. Callers put the minus sign in front themselves, because the
    // painted text and the text to edit space it differently.
    return FormatDurationEx(cValueFormat, true, false, std::fabs(iValue));
}

// A duration as the value box shows it, an optional "-" in front for a
// point counted from the end; false for anything else.
bool ParseTypedValue(const QString& iText, double& oValue)
{
    // The sign is taken off before parsing and the rest is trimmed again, so both "-" and "- " in
    // front of the duration are accepted. A text whose duration part reads as 5 seconds gives -5.0
    // with the sign. oValue is left untouched on failure.
    QString text = iText.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1).trimmed();
    double seconds = 0.0;
    if (!TryParseDuration(text, seconds))
        return false;
    oValue = negative ? -seconds : seconds;
    return true;
}

} // namespace

// ---- arithmetic ----

double CueNudgeStep(Qt::KeyboardModifiers iModifiers)
{
    if (iModifiers.testFlag(Qt::ControlModifier))
        return 1.0;
    if (iModifiers.testFlag(Qt::ShiftModifier))
        return 0.1;
    return 0.01;
}

double NudgeCuePosition(double iValue, double iDelta, double iDuration)
{
    const double value = iValue + iDelta;
    // std::clamp needs its lower bound not to exceed the upper one, so a negative duration is
    // raised to 0 first. With no length, both ranges shrink to 0.
    const double duration = std::max(0.0, iDuration);
    return iValue < 0.0 ? std::clamp(value, -duration, 0.0) : std::clamp(value, 0.0, duration);
}

// Changes how the point is stored, not the instant it marks: with a duration of 200, 30 becomes
// -170, and -170 becomes 30 again.
double ReverseCuePosition(double iValue, double iDuration)
{
    if (iValue > 0.0)
        return iValue - iDuration;
    if (iValue < 0.0)
        return iDuration + iValue;
    return 0.0;
}

TCueTestStart CueTestStart(TCuePositionType iType, const TCuePositions& iEffective, double iDuration)
{
    TCueTestStart start;
    switch (iType) {
    case ptCueOut: {
        // With a cue-out at 180 playback starts at 178. When it is unset and the item lasts 200,
        // the start is 198, and a cue-out at 1.5 starts at 0 because of the lower limit.
        const double cueOut = iEffective[ptCueOut] > 0.0 ? iEffective[ptCueOut] : iDuration;
        start.Position = std::max(0.0, cueOut - 2.0);
        break;
    }
    case ptLoopIn:
    case ptLoopOut:
        start.Loop = true;
        // A loop from 10 to 30 starts at 29, so the jump back is heard after a second. A loop from
        // 10 to 10.5 is shorter than that second and starts at its loop-in, 10, instead of at 9.5.
        start.Position = std::max(iEffective[ptLoopIn], iEffective[ptLoopOut] - 1.0);
        break;
    default:
        start.Position = iEffective[iType];
        break;
    }
    return start;
}

// ---- TCueButton ----

TCueButton::TCueButton(QWidget* iParent, TCuePositionType iPositionType, TCueButtonType iButtonType)
    : TALGraphicButtonEx(iParent)
    , fPositionType(iPositionType)
    , fButtonType(iButtonType)
{
    const TButtonLayout& layout = cButtonLayout[iButtonType];
    setFixedSize(layout.Width, cButtonSize);
    // The name combines the keys of the cue kind and the button kind, which tells the buttons of
    // different rows apart.
    setObjectName(QStringLiteral("btn") + TEnum<TCuePositionType>::ToKey(iPositionType) +
                  TEnum<TCueButtonType>::ToKey(iButtonType));
    TSVGCache& icons = TSVGCache::Instance();
    const QString icon = QLatin1String(layout.Icon);
    SetGlyphs(icons.GetImage(QStringLiteral("icons8"), icon, false, cGlyphSize),
              icons.GetImage(QStringLiteral("icons8"), icon, true, cGlyphSize));
    if (layout.Caption) {
        SetGlyphLayout(TToolbarGlyphLayout::GlyphLeft);
        SetFixedCaption(QLatin1String(layout.Caption));
    }
    QFont buttonFont(QStringLiteral("Tahoma"));
    buttonFont.setPointSize(14);
    setFont(buttonFont);
    // A click must not move the keyboard focus to the button; SelectPositionType gives it to the
    // list instead.
    setFocusPolicy(Qt::NoFocus);
}

// ---- the rows' painting ----

class TCueMarkerTreeView::TRowDelegate final : public QStyledItemDelegate
{
public:
    explicit TRowDelegate(TCueMarkerTreeView* iView) : QStyledItemDelegate(iView), fView(iView) {}

    QSize sizeHint(const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const override
    {
        // Only the width comes from the base class. The fixed height of 36 leaves room for the 30
        // pixel buttons and colour square, which both start 2 pixels below the row's top.
        return {QStyledItemDelegate::sizeHint(iOption, iIndex).width(), cRowHeight};
    }

    void paint(QPainter* iPainter, const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const override
    {
        // The row number can serve as the kind because rows outside the filter are hidden, not
        // removed, so the numbering has no gaps.
        const auto type = TCuePositionType(iIndex.row());
        const QRect row = iOption.rect;
        const bool selected = iOption.state.testFlag(QStyle::State_Selected);
        iPainter->save();
        iPainter->fillRect(row, selected ? iOption.palette.highlight() : iOption.palette.base());
        const QRect square(row.left() + 2, row.top() + 2, 30, 30);
        iPainter->fillRect(square, TColorToQColor(CuePositionGroupColor(CuePositionTypeToGroup(type))));
        iPainter->setPen(Qt::black);
        // With a one pixel pen, drawRect covers one pixel more than the rectangle's width and
        // height. The rectangle is therefore reduced to 29 by 29, which puts the outline exactly
        // on the edge of the 30 by 30 square.
        iPainter->drawRect(square.adjusted(0, 0, -1, -1));
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(16);
        iPainter->setFont(font);
        const QFontMetrics metrics(font);
        iPainter->setPen(selected ? Qt::white : Qt::black);
        iPainter->drawText(row.left() + 40, row.top() + 4 + metrics.ascent(), TEnum<TCuePositionType>::ToCaption(type));
        const double value = fView->fPositions[type];
        // A position of 0 stands for an unset point and leaves the value empty.
        if (value != 0.0) {
            const QString text = (value < 0.0 ? QStringLiteral("- ") : QString()) + ValueText(value);
            // The value is right-aligned between the two nudge buttons. In a viewport 800 wide it
            // ends at 346, while the left button covers 186 to 216 and the right one starts at
            // 356.
            const int right = fView->viewport()->width() - cValueRightMargin;
            iPainter->drawText(right - metrics.horizontalAdvance(text), row.top() + 4 + metrics.ascent(), text);
        }
        iPainter->restore();
    }

private:
    TCueMarkerTreeView* const fView;
};

// ---- TCueMarkerTreeView ----

TCueMarkerTreeView::TCueMarkerTreeView(QWidget* iOwner, IInstanceData* iInstance, TCuePositionTypes iFilter)
    : QTreeView(iOwner)
    , fInstance(iInstance)
    , fFilter(iFilter)
    , fButtonSkin(std::make_unique<TALButtonSkin>(GetInstanceSkinManager(iInstance)))
    , fDragSource(this, static_cast<ICueMarkerDragSource*>(this))
{
    // Both registrations come before CreateRows, since the button constructors called there fetch
    // their images from the SVG cache.
    RegisterGUIEnumerationTables();
    RegisterIcons();
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new TRowDelegate(this));
    // Looked up once, when the list is built. Without an instance or a factory the flag stays
    // false and UpdateButtons keeps the AUTO buttons disabled.
    if (fInstance && fInstance->GetFactory())
        fHasAutoCueEngine = !fInstance->GetFactory()->GetClasses(IAutoCueEngine::InterfaceID()).isEmpty();
    // The queue is optional. Without a message dispatcher the list observes nothing and rereads
    // the positions only in SetItem and after its own writes.
    if (fInstance && fInstance->GetMessageDispatcher())
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TCueMarkerTreeView"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());
    AskValue = [this](const QString& iCaption, const QString& iPrompt, QString& ioText) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, iCaption, iPrompt, QLineEdit::Normal, ioText, &ok);
        // The caller's text is replaced only when the dialog was accepted, so a cancelled question
        // leaves it as it was.
        if (ok)
            ioText = text;
        return ok;
    };
    ShowError = [this](const QString& iMessage) { QMessageBox::warning(this, Translated("Error"), iMessage); };
    CreateRows();
}

// Stops observing while the item and the queue both still exist, then destroys the queue
// explicitly. Its handler captures this and uses fPositions and fItem, which would otherwise be
// destroyed before the queue, as members go in reverse order of declaration.
TCueMarkerTreeView::~TCueMarkerTreeView()
{
    if (fMessageQueue && fItem)
        if (const TRef<IObservable> observable = Query<IObservable>(fItem))
            fMessageQueue->EndObserve(observable.Get());
    fMessageQueue.reset();
}

void TCueMarkerTreeView::CreateRows()
{
    // Guards against a second run, which would create another model and another set of buttons
    // over the first.
    if (fIsInitialized)
        return;
    fIsInitialized = true;
    fModel = new QStandardItemModel(cCuePositionCount, 1, this);
    for (int i = 0; i < cCuePositionCount; ++i) {
        auto* row = new QStandardItem(TEnum<TCuePositionType>::ToCaption(TCuePositionType(i)));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        fModel->setItem(i, row);
    }
    // The model has to be set before the next loop, because setRowHidden refers to rows of the
    // view's current model.
    setModel(fModel);
    for (int i = 0; i < cCuePositionCount; ++i) {
        const auto type = TCuePositionType(i);
        const bool shown = fFilter.Contains(type);
        setRowHidden(i, QModelIndex(), !shown);
        for (int b = 0; b < cCueButtonTypeCount; ++b) {
            const auto kind = TCueButtonType(b);
            // A button is created for every kind and row, even where it stays hidden, so fButtons
            // has no null entries once this loop is done. The viewport is the parent, which lets
            // the buttons use the same coordinates as visualRect.
            auto* button = new TCueButton(viewport(), type, kind);
            const bool autoRow = type == ptCueIn || type == ptFadeOut || type == ptCueOut;
            button->setVisible(shown && (kind != btAuto || autoRow));
            // Both signals are needed: pressed selects the row and carries out SET, while clicked
            // carries out the other kinds after the mouse button is released.
            connect(button, &QAbstractButton::pressed, this, [this, button] { ButtonPressed(button); });
            connect(button, &QAbstractButton::clicked, this, [this, button] { ButtonClicked(button); });
            fButtons[std::size_t(i)][std::size_t(b)] = button;
        }
    }
    UpdateButtons();
    LayoutButtons();
}

TCueButton* TCueMarkerTreeView::Button(TCuePositionType iType, TCueButtonType iButton) const
{
    // at() throws std::out_of_range for a value outside the enums. The button returned may be a
    // hidden one, for example AUTO on a loop row.
    return fButtons.at(std::size_t(iType)).at(std::size_t(iButton));
}

void TCueMarkerTreeView::LayoutButtons()
{
    if (!fModel)
        return;
    const int width = viewport()->width();
    for (int i = 0; i < cCuePositionCount; ++i) {
        // visualRect already includes the scroll offset, so positions are computed afresh and not
        // shifted by a distance. For a row hidden by the filter it is empty, which does no harm as
        // that row's buttons are hidden too.
        const QRect row = visualRect(fModel->index(i, 0));
        for (int b = 0; b < cCueButtonTypeCount; ++b) {
            TCueButton* button = fButtons[std::size_t(i)][std::size_t(b)];
            if (!button)
                continue;
            button->move(width - cButtonLayout[std::size_t(b)].LeftFromRight, row.top() + 2);
        }
    }
}

void TCueMarkerTreeView::UpdateButtons()
{
    const bool hasItem = fItem && fItem->IsCueable();
    // Automatic detection needs three things: a cueable item, the picAutoCue capability of that
    // item and a registered engine. The other buttons need only the cueable item.
    const bool canAuto = hasItem && fItem->GetCapabilities().Contains(picAutoCue) && fHasAutoCueEngine;
    for (const auto& row : fButtons)
        for (TCueButton* button : row)
            if (button) {
                button->setEnabled(button->ButtonType() == btAuto ? canAuto : hasItem);
                fButtonSkin->HandleButton(*button, false);
            }
}

void TCueMarkerTreeView::resizeEvent(QResizeEvent* iEvent)
{
    // The base class updates its geometry first, so that visualRect gives the new row positions to
    // LayoutButtons.
    QTreeView::resizeEvent(iEvent);
    LayoutButtons();
}

void TCueMarkerTreeView::scrollContentsBy(int iDx, int iDy)
{
    QTreeView::scrollContentsBy(iDx, iDy);
    LayoutButtons();
}

// Observation of the old item ends before fItem lets go of it. The new item is observed before its
// positions are read, so a change arriving in between still leads to a message. Null is allowed
// and leaves the rows without values and the buttons disabled.
void TCueMarkerTreeView::SetItem(IPlaylistItem* iItem)
{
    if (fMessageQueue && fItem)
        if (const TRef<IObservable> observable = Query<IObservable>(fItem))
            fMessageQueue->EndObserve(observable.Get());
    fItem = TRef<IPlaylistItem>(iItem);
    if (fMessageQueue && fItem)
        if (const TRef<IObservable> observable = Query<IObservable>(fItem))
            fMessageQueue->BeginObserve(observable.Get());
    RefreshPositions();
    UpdateButtons();
    viewport()->update();
}

void TCueMarkerTreeView::RefreshPositions()
{
    // Cleared first, so that no item or one that is not cueable shows empty rows instead of the
    // previous item's values.
    fPositions.fill(0.0);
    if (!fItem || !fItem->IsCueable())
        return;
    // One read scope spans the whole loop, so the positions belong to the same state of the item.
    const TReadScope read(*fItem);
    for (int i = 0; i < cCuePositionCount; ++i)
        fPositions[std::size_t(i)] = fItem->GetCuePosition(TCuePositionType(i));
}

// Does not look at what the message says: any message from the observed item rereads all
// positions.
void TCueMarkerTreeView::HandleMessage(const TMessageRec&)
{
    RefreshPositions();
    viewport()->update();
}

void TCueMarkerTreeView::SelectPositionType(TCuePositionType iType)
{
    const QModelIndex index = fModel->index(int(iType), 0);
    setFocus();
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

bool TCueMarkerTreeView::GetSelectedPositionType(TCuePositionType& oType)
{
    // Goes by the current index, not by the selection. oType is left unchanged when there is none.
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return false;
    oType = TCuePositionType(index.row());
    return true;
}

double TCueMarkerTreeView::Duration() const
{
    return fItem ? fItem->GetDuration() : 0.0;
}

// Needs a non-null fItem, which both callers check. The copy is refreshed at once, so the next
// paint shows the new value without waiting for the item's message to come through the queue.
void TCueMarkerTreeView::WritePosition(TCuePositionType iType, double iValue)
{
    fItem->SetCuePosition(iType, iValue);
    RefreshPositions();
}

void TCueMarkerTreeView::SelectRowOf(TCueButton* iButton)
{
    // The modifiers are recorded at the press and used again by ButtonClicked, so releasing Shift
    // or Ctrl before the mouse button does not change the nudge step.
    fMouseShiftState = QApplication::keyboardModifiers();
    SelectPositionType(iButton->PositionType());
}

void TCueMarkerTreeView::ButtonPressed(TCueButton* iButton)
{
    SelectRowOf(iButton);
    // SET acts on the press, so the position taken is the player's at that moment and not at the
    // later release.
    if (iButton->ButtonType() == btSet)
        ExecuteButton(btSet, fMouseShiftState);
}

void TCueMarkerTreeView::ButtonClicked(TCueButton* iButton)
{
    if (iButton->ButtonType() != btSet)
        ExecuteButton(iButton->ButtonType(), fMouseShiftState);
}

void TCueMarkerTreeView::ExecuteButton(TCueButtonType iButton, Qt::KeyboardModifiers iShiftState)
{
    TCuePositionType type = ptCueIn;
    if (!fItem || !fItem->IsCueable() || !GetSelectedPositionType(type))
        return;
    try {
        const double duration = Duration();
        // This is the stored value, which may be negative for a point counted from the end. Test
        // and zoom use the effective positions instead, because they need item time.
        const double value = fItem->GetCuePosition(type);
        switch (iButton) {
        case btMinus:
        case btPlus: {
            const double step = CueNudgeStep(iShiftState);
            const double moved = value + (iButton == btPlus ? step : -step);
            WritePosition(type, NudgeCuePosition(value, iButton == btPlus ? step : -step, duration));
            // The stutter preview plays at the point as item time.
            if (OnCueModeOn)
                OnCueModeOn(this, value < 0.0 ? duration + moved : moved);
            break;
        }
        case btReverse:
            WritePosition(type, ReverseCuePosition(value, duration));
            break;
        case btAuto:
            // The result is not read here; the rows take it over through HandleMessage once the
            // item reports the change.
            fItem->AutoSearchPosition(type);
            break;
        case btSet:
            if (OnGetPosition)
                WritePosition(type, OnGetPosition(this));
            break;
        case btClear:
            WritePosition(type, 0.0);
            break;
        case btTest:
            if (OnPlayFromPosition) {
                const TCueTestStart start = CueTestStart(type, fItem->GetEffectiveCuePositions(), duration);
                // Loop mode is switched on before playback starts, so it is already in force when
                // the player reaches the loop-out.
                if (start.Loop && OnSetLoopMode)
                    OnSetLoopMode(this, true);
                OnPlayFromPosition(this, start.Position);
            }
            break;
        case btZoom: {
            const double position = fItem->GetEffectiveCuePosition(type);
            if (position > 0.0 && OnZoomToPosition)
                OnZoomToPosition(this, position);
            break;
        }
        }
    } catch (const Exception& e) {
        if (ShowError)
            ShowError(e.Message());
    }
    viewport()->update();
}

void TCueMarkerTreeView::EditValue()
{
    TCuePositionType type = ptCueIn;
    if (!fItem || !fItem->IsCueable() || !GetSelectedPositionType(type) || !AskValue)
        return;
    const double value = fItem->GetCuePosition(type);
    QString text = (value < 0.0 ? QStringLiteral("-") : QString()) + ValueText(value);
    const QString caption = TEnum<TCuePositionType>::ToCaption(type);
    // Cancelling ends here with the point untouched. On acceptance, text holds what the user
    // typed.
    if (!AskValue(caption, Translated("Enter new value for %1:").arg(caption), text))
        return;
    double typed = 0.0;
    // A typo must not clear the point: the value stays as it was.
    if (!ParseTypedValue(text, typed)) {
        if (ShowError)
            ShowError(Translated("'%1' is not a valid time").arg(text));
        return;
    }
    WritePosition(type, typed);
}

void TCueMarkerTreeView::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    const QModelIndex index = indexAt(iEvent->position().toPoint());
    if (!index.isValid() || iEvent->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(iEvent);
        return;
    }
    // ExecuteButton and EditValue take their kind from the current index, so the row under the
    // mouse becomes current first.
    setCurrentIndex(index);
    if (iEvent->modifiers().testFlag(Qt::ShiftModifier))
        EditValue();
    else
        ExecuteButton(btTest, iEvent->modifiers());
    iEvent->accept();
}

void TCueMarkerTreeView::wheelEvent(QWheelEvent* iEvent)
{
    if (hasFocus()) {
        QTreeView::wheelEvent(iEvent);
        return;
    }
    const int delta = iEvent->angleDelta().y();
    if (delta != 0)
        ExecuteButton(delta > 0 ? btPlus : btMinus, iEvent->modifiers());
    iEvent->accept();
}

void TCueMarkerTreeView::startDrag(Qt::DropActions)
{
    TCuePositionType type = ptCueIn;
    if (!fItem || !GetSelectedPositionType(type))
        return;
    // In this process only: the waveform asks this list for the kind.
    auto* data = new QMimeData;
    data->setData(DragSourceFormat(), DragSourceBlock(fDragSource.Token()));
    // The key is added as plain text beside the token; the token is what leads a drop target back
    // to this list, which then answers with the current row's kind.
    data->setText(TEnum<TCuePositionType>::ToKey(type));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The result is ignored on purpose: a finished move must not remove the row, as the default
    // startDrag of the item view would. The QDrag owns the mime data.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}
