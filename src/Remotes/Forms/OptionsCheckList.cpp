#include "Remotes/Forms/OptionsCheckList.h"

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
