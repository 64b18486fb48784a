#pragma once

// TEditChannelGroupsForm: "Select Channels", the stereo pairs of a
// multi-channel device as a check list ("Out 1 + Out 2"; an odd last
// channel is not offered). Groups text: empty = every pair, "-" = none,
// else the checked pairs as "1,2;5,6". A text the list cannot show (a group
// that is not one of its pairs, or unreadable) checks nothing.

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

// Which pairs iGroups checks, one flag per pair of iChannelCount channels.
QList<bool> ChannelPairsOfGroups(const QString& iGroups, int iChannelCount);
// The groups text of the checked pairs.
QString GroupsOfChannelPairs(const QList<bool>& iChecked);

class TEditChannelGroupsForm : public QDialog
{
public:
    TEditChannelGroupsForm(QWidget* iOwner, const QStringList& iChannelNames, const QString& iGroups);

    QListWidget* Pairs() const { return fPairs; }
    QString GetGroups() const;

private:
    QListWidget* fPairs = nullptr;
};
