#include "GUI/Peakmeter.h"

#include "Classes/Messaging/KestrovaTypes.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"

#include <QPainter>

#include <algorithm>

TPeakmeter::TPeakmeter(QWidget* iParent, Qt::Orientation iOrientation)
    : QWidget(iParent)
    , fOrientation(iOrientation)
{
    if (fOrientation == Qt::Horizontal)
        setMinimumHeight(12);
    else
        setMinimumWidth(12);
    fTimer.setInterval(50);
    connect(&fTimer, &QTimer::timeout, this, [this] { Poll(); });
}

TPeakmeter::~TPeakmeter() = default;

void TPeakmeter::SetLevelInfo(TRef<ILevelInfo> iLevelInfo)
{
    fLevelInfo = std::move(iLevelInfo);
    fPeaks.clear();
    if (fLevelInfo) {
        Poll();
        fTimer.start();
    } else {
        fTimer.stop();
    }
    update();
}

void TPeakmeter::Poll()
{
    fPeaks.clear();
    if (fLevelInfo) {
        for (const TChannelLevelState& channel : fLevelInfo->GetLevels().ChannelLevels)
            fPeaks.append(std::clamp(channel.Peak, 0.0f, 1.0f));
    }
    update();
}

void TPeakmeter::paintEvent(QPaintEvent* /*iEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (fPeaks.isEmpty())
        return;
    const int count = int(fPeaks.size());
    const bool horizontal = fOrientation == Qt::Horizontal;
    const int across = (horizontal ? height() : width()) / count;
    for (int channel = 0; channel < count; ++channel) {
        const int along = int(fPeaks.at(channel) * float(horizontal ? width() : height()));
        const QRect bar = horizontal ? QRect(0, channel * across, along, across - 1)
                                     : QRect(channel * across, height() - along, across - 1, along);
        painter.fillRect(bar, fPeaks.at(channel) >= 1.0f ? Qt::red : Qt::green);
    }
}
