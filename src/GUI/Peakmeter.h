#pragma once

// TPeakmeter: a level meter that polls a level source and draws one bar per
// channel (linear peak, 0 to 1), horizontal or vertical. Without a source
// it draws nothing.

#include "Foundation/Interface.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class ILevelInfo;

class TPeakmeter : public QWidget
{
public:
    TPeakmeter(QWidget* iParent, Qt::Orientation iOrientation);
    ~TPeakmeter() override;

    // Null clears the meter.
    void SetLevelInfo(TRef<ILevelInfo> iLevelInfo);
    ILevelInfo* LevelInfo() const { return fLevelInfo.Get(); }
    // The peaks shown now, one per channel.
    QList<float> Peaks() const { return fPeaks; }
    // Reads the source once (the timer does it every 50 ms).
    void Poll();

protected:
    void paintEvent(QPaintEvent* iEvent) override;

private:
    const Qt::Orientation fOrientation;
    TRef<ILevelInfo> fLevelInfo;
    QList<float> fPeaks;
    QTimer fTimer;
};
