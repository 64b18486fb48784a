#pragma once

// The skinned level meter of every window: TPeakmeter polls a level source
// every 50 ms, turns each channel's linear peak into a falling bar with a
// peak hold and a clip mark, and paints one bar per channel in the classic
// (segments) or modern (solid zones) design, lying or standing.
//
// The drawing is the free routine PaintPeakmeter over two plain records,
// TPeakmeterSkin (how to draw) and TPeakmeterState (what to draw), so other
// controls draw meters of their own with the same look. Levels are in dB;
// positions along a bar follow the volume-slider scale (0 dB is the bar's
// end). Times are 64-bit ticks in ms; a LastOverload of 0 means never.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"
#include "GUI/PeakmeterTypes.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class IInstanceData;
class ILevelInfo;
class ISkinManager;
class QPainter;
class TVCLMessageQueue;
struct TMessageRec;

struct TPeakmeterSkin
{
    TPeakmeterDesign Design = pdModern;
    std::array<TColorConfig, 7> Colors;
    std::array<qint32, 11> Dimensions{};
    float OverloadThreshold = 0.0f;
    float Headroom = -6.0f;
    // Kept with the skin; the painting does not use it.
    float BottomEnd = -40.0f;
    qint64 ClipTimeout = 1000;

    static TPeakmeterSkin CreateDefault();
    // Overrides fields from iPrefix + key; a missing key (or an empty or
    // unknown design or colour) keeps the current value.
    void LoadSkin(const IConfigValues& iValues, const QString& iPrefix);

    const TColorConfig& Color(TPeakmeterColor iColor) const { return Colors.at(size_t(iColor)); }
    qint32 Dimension(TPeakmeterDimension iDimension) const { return Dimensions.at(size_t(iDimension)); }
};

struct TPeakmeterChannelInfo
{
    float DrawLevel = -200.0f;
    float DrawHoldLevel = -200.0f;
    qint64 LastOverload = 0;  // 0: never
    qint64 HoldSince = 0;
};

struct TPeakmeterState
{
    // Hold time of the peak before it falls, and the fall in dB per second.
    static constexpr qint64 cHoldMs = 1500;
    static constexpr double cFallPerSecond = 13.333333333333334;

    qint64 LastUpdate = 0;  // 0: never updated
    std::vector<TPeakmeterChannelInfo> ChannelInfo;
    bool Muted = false;

    // Sizes the channels to iLevels and lets the bars fall and follow it;
    // the first call only sizes. Afterwards DrawHoldLevel >= DrawLevel >= -200.
    void Update(const TLevelState& iLevels);
    void Update(const TLevelState& iLevels, qint64 iNow);
};

// The bars of iState in iRect; iNow (ms ticks) decides the clip marks.
void PaintPeakmeter(QPainter& iPainter, const QRect& iRect, TPeakmeterOrientation iOrientation,
                    const ISkinManager* iSkinManager, const TPeakmeterSkin& iSkin, const TPeakmeterState& iState);
void PaintPeakmeter(QPainter& iPainter, const QRect& iRect, TPeakmeterOrientation iOrientation,
                    const ISkinManager* iSkinManager, const TPeakmeterSkin& iSkin, const TPeakmeterState& iState,
                    qint64 iNow);

class TPeakmeter : public QWidget
{
public:
    TPeakmeter(QWidget* iParent, IInstanceData* iInstance, TPeakmeterOrientation iOrientation = poHorizontal);
    ~TPeakmeter() override;

    // Another source (by identity) empties the channels; null shows the
    // empty background after the next tick.
    void SetLevelInfo(TRef<ILevelInfo> iLevelInfo);
    ILevelInfo* LevelInfo() const { return fLevelInfo.Get(); }
    bool GetMuted() const { return fState.Muted; }
    void SetMuted(bool iValue);
    TPeakmeterOrientation GetOrientation() const { return fOrientation; }
    void SetOrientation(TPeakmeterOrientation iValue);
    // A section of the caller's own (keys after iPrefix) that overrides the
    // common "Peakmeter" section; sections added later override earlier ones.
    void AddSkinSection(const QString& iSection, const QString& iPrefix);

    const TPeakmeterSkin& Skin() const { return fSkin; }
    const TPeakmeterState& State() const { return fState; }
    // The linear peaks read last, one per channel.
    QList<float> Peaks() const { return fPeaks; }
    // One refresh: read the source, update the state, repaint (the timer does it every 50 ms).
    void Poll();

protected:
    void paintEvent(QPaintEvent* iEvent) override;

private:
    void ReloadSkin();
    void HandleMessage(const TMessageRec& iMessage);

    IInstanceData* fInstance = nullptr;
    TRef<ISkinManager> fSkinManager;
    std::unique_ptr<TVCLMessageQueue> fMessageQueue;
    TPeakmeterOrientation fOrientation = poHorizontal;
    TPeakmeterSkin fSkin;
    QList<QPair<QString, QString>> fAdditionalSkinSections;
    TPeakmeterState fState;
    TRef<ILevelInfo> fLevelInfo;
    QList<float> fPeaks;
    QTimer fTimer;
    QImage fBuffer;
};
