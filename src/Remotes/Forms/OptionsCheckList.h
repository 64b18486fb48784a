#pragma once

// The check list in which console remotes' forms edit a player's options:
// one checkable item per caption, in the order of the enumeration, so item
// i stands for bit i of the set's mask.
//
// A GUI object: create and use it on the GUI thread.

#include <QListWidget>
#include <QStringList>

QListWidget* NewOptionsCheckList(const QStringList& iCaptions, QWidget* iParent);
void SetCheckedOptions(QListWidget* ioList, quint32 iMask);
quint32 CheckedOptions(const QListWidget* iList);
