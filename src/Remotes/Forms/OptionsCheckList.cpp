#include "Remotes/Forms/OptionsCheckList.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

QListWidget* NewOptionsCheckList(const QStringList& iCaptions, QWidget* iParent)
{
    auto* list = new QListWidget(iParent);
    for (const QString& caption : iCaptions) {
        auto* item = new QListWidgetItem(caption, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

void SetCheckedOptions(QListWidget* ioList, quint32 iMask)
{
    for (int option = 0; option < ioList->count() && option < 32; ++option)
        ioList->item(option)->setCheckState((iMask & (1u << option)) != 0 ? Qt::Checked : Qt::Unchecked);
}

quint32 CheckedOptions(const QListWidget* iList)
{
    quint32 mask = 0;
    for (int option = 0; option < iList->count() && option < 32; ++option)
        if (iList->item(option)->checkState() == Qt::Checked)
            mask |= 1u << option;
    return mask;
}

TChannelPlayerPage AddChannelPlayerPage(QWidget* ioPlayersTab, const QString& iChannelLabel,
                                        const QStringList& iOptionCaptions)
{
    auto* page = new QWidget(ioPlayersTab);
    auto* layout = new QVBoxLayout(page);
    auto* assignment = new QGroupBox(QCoreApplication::translate("Kestrova", "Assignment"), page);
    TChannelPlayerPage result;
    result.ChannelBox = new QComboBox(assignment);
    (new QFormLayout(assignment))->addRow(iChannelLabel, result.ChannelBox);
    layout->addWidget(assignment);
    auto* options = new QGroupBox(QCoreApplication::translate("Kestrova", "Options"), page);
    result.OptionsList = NewOptionsCheckList(iOptionCaptions, options);
    (new QVBoxLayout(options))->addWidget(result.OptionsList);
    layout->addWidget(options);
    layout->addStretch();
    static_cast<QVBoxLayout*>(ioPlayersTab->layout())->addWidget(page);
    return result;
}
