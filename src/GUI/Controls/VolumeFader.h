#pragma once

// TVolumeFader: a skinned vertical fader that shows and sets a level in dB.
// The knob's place follows the skin's fader curve (0 at the bottom of the
// travel); the bar below the knob is drawn active, above it inactive with a
// tick every 10 dB; a notch NotchWidth pixels around 0 dB snaps the knob to
// exactly 0 dB. Only the user's mouse fires OnChange; SetLevel never does
// and is ignored while the user drags.
//
// The skin comes from the section "VolumeFader" (no prefix) and then from
// the owner's sections (AddSkinSection), each laid over the last, again on
// every skin change. Skin dimensions are bounded (0 .. cMaxFaderDimension)
// before anything is drawn with them.
//
// GUI thread only.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/FaderCurves.h"
#include "Foundation/Interface.h"
#include "GUI/VolumeFaderTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class IConfigValues;
class IInstanceData;
class ISkinManager;
class QPainter;
class TVCLMessageQueue;

inline constexpr int cVolumeFaderColorCount = vfcTick + 1;
inline constexpr int cVolumeFaderDimensionCount = vfdZeroTickWidth + 1;
// The largest skin dimension taken, in pixels.
inline constexpr int cMaxFaderDimension = 1600;

// LevelToPosition and PositionToLevel of the curve's class.
float FaderCurveLevelToPosition(TFaderCurve iCurve, float iLevel);
float FaderCurvePositionToLevel(TFaderCurve iCurve, float iPosition);

struct TVolumeFaderSkin
{
    std::array<TColorConfig, cVolumeFaderColorCount> Colors;
    std::array<int, cVolumeFaderDimensionCount> Dimensions{};
    TFaderCurve Curve = fcDefault;

    // The skin colours of the roles, bar 6, knob 18 x 10, notch 4, ticks
    // 1 (0 dB: 2), the default curve.
    static TVolumeFaderSkin CreateDefault();
    // prefix + key + "Color" (empty keeps the colour), prefix + key of each
    // dimension (bounded to 0 .. cMaxFaderDimension), prefix + "Curve" (a
    // curve key; an unknown one keeps the curve).
    void LoadSkin(const IConfigValues& iValues, const QString& iPrefix);
    int Dimension(TVolumeFaderDimension iValue) const { return Dimensions.at(std::size_t(iValue)); }
};

class TVolumeFader : public QWidget
{
public:
    using TChangeEvent = std::function<void(QObject* iSender, float iLevel)>;

    TVolumeFader(QWidget* iOwner, IInstanceData* iInstance);
    ~TVolumeFader() override;

    float GetLevel() const { return fLevel; }
    // Ignored while the user drags and for the current value; never fires
    // OnChange.
    void SetLevel(float iValue);
    bool IsDragging() const { return fDragging; }
    // A skin section laid over "VolumeFader" with its key prefix.
    void AddSkinSection(const QString& iSection, const QString& iPrefix);
    // The skin in use; the next skin change loads it again.
    TVolumeFaderSkin& Skin() { return fSkin; }
    // "OFF" at -200 dB or lower, "+1.5 dB" above 0, else "-3.0 dB".
    static QString LevelText(float iLevel);

    // Geometry of the travel: top = KnobHeight div 2, bottom = height - top.
    bool HasTravel() const { return TravelTop() < TravelBottom(); }
    int TravelTop() const;
    int TravelBottom() const;
    int LevelToY(float iLevel) const;
    // The current level without a travel.
    float YToLevel(int iY) const;
    // How many times the control painted something (tests).
    int PaintCount() const { return fPaintCount; }

    TChangeEvent OnChange;

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    void mousePressEvent(QMouseEvent* iEvent) override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;
    void mouseReleaseEvent(QMouseEvent* iEvent) override;

private:
    void HandleMessage(const TMessageRec& iMessage);
    void ReloadSkin();
    void ApplyPosition(int iY);
    void UpdateHint(bool iShow);
    void DrawTicks(QPainter& iPainter, int iBarX) const;

    IInstanceData* const fInstance;
    TRef<ISkinManager> fSkinManager;
    std::unique_ptr<TVCLMessageQueue> fMessageQueue;
    TVolumeFaderSkin fSkin;
    QList<QPair<QString, QString>> fAdditionalSkinSections;
    float fLevel = -200.0f;
    bool fDragging = false;
    int fGrabOffset = 0;
    int fPaintCount = 0;
};
