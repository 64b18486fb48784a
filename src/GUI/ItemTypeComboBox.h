#pragma once

// The drop-down of playlist item types: every type in type order with its
// caption, so the list index is the type.

class QComboBox;

void FillItemTypeComboBox(QComboBox* iCombo);
