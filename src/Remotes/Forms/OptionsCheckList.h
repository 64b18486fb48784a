#pragma once

// The check list in which console remotes' forms edit a player's options:
// one checkable item per caption, in the order of the enumeration, so item
// i stands for bit i of the set's mask.
//
// A GUI object: create and use it on the GUI thread.

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

QListWidget* NewOptionsCheckList(const QStringList& iCaptions, QWidget* iParent);
void SetCheckedOptions(QListWidget* ioList, quint32 iMask);
quint32 CheckedOptions(const QListWidget* iList);

// The player page of a console that gives each player a channel: the
// channel box in "Assignment" above the options in "Options", added to the
// layout of the form's players tab. The caller fills the box and connects
// both.
struct TChannelPlayerPage
{
    QComboBox* ChannelBox = nullptr;
    QListWidget* OptionsList = nullptr;
};
TChannelPlayerPage AddChannelPlayerPage(QWidget* ioPlayersTab, const QString& iChannelLabel,
                                        const QStringList& iOptionCaptions);
