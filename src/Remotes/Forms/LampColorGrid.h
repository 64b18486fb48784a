#pragma once

// TLampColorGrid: the "Color Settings" list of the D&R consoles' forms: one
// row per cart player state with the columns "State", "Color", "Blink",
// "Blink Color" and "Speed"; colours and speeds are chosen from drop-down
// lists of the captions handed in (the item index is the value's ordinal),
// and the colour cells show the colour they name.

#include "Classes/Messaging/KestrovaTypes.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTableWidget>

struct TLampColorRow
{
    int Color = 0;
    bool Blink = false;
    int BlinkColor = 0;
    int BlinkSpeed = 0;
};

class TLampColorGrid : public QTableWidget
{
public:
    // iPaint: the colour shown for each colour ordinal (invalid: the button
    // face).
    TLampColorGrid(const QList<TPlayerState>& iStates, const QStringList& iColors, const QList<QColor>& iPaint,
                   const QStringList& iSpeeds, QWidget* iParent);

    TLampColorRow Row(int iRow) const;
    void SetRow(int iRow, const TLampColorRow& iValue);
    TPlayerState State(int iRow) const { return fStates.at(iRow); }

private:
    void Paint(int iRow, int iColumn);

    QList<TPlayerState> fStates;
    QList<QColor> fPaint;
};
