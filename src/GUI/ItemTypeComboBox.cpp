/*
 * Refills the combo box from the enum's own caption table, so a second call leaves no duplicate
 * entries.
 */
#include "GUI/ItemTypeComboBox.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QComboBox>

void FillItemTypeComboBox(QComboBox* iCombo)
{
    iCombo->clear();
    iCombo->addItems(EnumTable(EnumTypeInfo<TPlaylistItemType>()).Captions({}));
    iCombo->setMaxVisibleItems(32);
}
