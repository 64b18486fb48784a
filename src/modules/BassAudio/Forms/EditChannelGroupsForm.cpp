/*
 * Converts between a groups text and one flag per stereo pair, and shows the flags as a check
 * list. The constructor turns the text into check marks, and GetGroups turns the marks back into
 * text. Channels count from 1 in the text, while pairs count from 0 in the flags.
 */
#include "modules/BassAudio/Forms/EditChannelGroupsForm.h"

#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Mixers/ChannelGroups.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

QList<bool> ChannelPairsOfGroups(const QString& iGroups, int iChannelCount)
{
    // Integer division drops an odd last channel: 5 channels give 2 pairs.
    const int pairs = qMax(0, iChannelCount / 2);
    if (iGroups.trimmed().isEmpty())
        return QList<bool>(pairs, true);
    QList<bool> result(pairs, false);
    if (iGroups.trimmed() == QLatin1String("-"))
        return result;
    try {
        for (const QList<int>& group : ParseChannelGroups(iGroups)) {
            // Parsed channels are compared as zero-based: {4,5} is pair 2, while {1,2} straddles
            // two pairs and {5,4} is in the wrong order. One such group discards the whole result,
            // including pairs already marked.
            if (group.size() != 2 || group.at(0) % 2 != 0 || group.at(1) != group.at(0) + 1 ||
                group.at(0) / 2 >= pairs)
                return QList<bool>(pairs, false);
            result[group.at(0) / 2] = true;
        }
    } catch (const Exception&) {
        return QList<bool>(pairs, false);
    }
    return result;
}

QString GroupsOfChannelPairs(const QList<bool>& iChecked)
{
    // Tested first so that an empty list, which contains neither value, gives the empty text and
    // not "-".
    if (!iChecked.contains(false))
        return QString();
    if (!iChecked.contains(true))
        return QStringLiteral("-");
    QStringList groups;
    for (int i = 0; i < iChecked.size(); ++i)
        if (iChecked.at(i))
            groups.append(QStringLiteral("%1,%2").arg(2 * i + 1).arg(2 * i + 2));
    return groups.join(u';');
}

TEditChannelGroupsForm::TEditChannelGroupsForm(QWidget* iOwner, const QStringList& iChannelNames,
                                               const QString& iGroups)
    : QDialog(iOwner)
{
    setWindowTitle(QCoreApplication::translate("Kestrova", "Select Channels"));
    auto* layout = new QVBoxLayout(this);
    fPairs = new QListWidget(this);
    layout->addWidget(fPairs);
    const QList<bool> checked = ChannelPairsOfGroups(iGroups, int(iChannelNames.size()));
    // Bounded by the number of pairs, not of names, so 2 * i + 1 stays inside iChannelNames.
    for (int i = 0; i < checked.size(); ++i) {
        auto* line = new QListWidgetItem(
            QStringLiteral("%1 + %2").arg(iChannelNames.at(2 * i), iChannelNames.at(2 * i + 1)), fPairs);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(checked.at(i) ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TEditChannelGroupsForm::GetGroups() const
{
    QList<bool> checked;
    for (int i = 0; i < fPairs->count(); ++i)
        checked.append(fPairs->item(i)->checkState() == Qt::Checked);
    return GroupsOfChannelPairs(checked);
}
