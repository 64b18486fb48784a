#pragma once

// A modal editor of a name=value list: two columns, the names and the
// values. The caller sets the caption, runs it and reads the pairs back on OK.

#include "Foundation/StringsAdapter.h"

#include <QDialog>

class QTableWidget;

class TEditStringsValuesForm : public QDialog
{
public:
    explicit TEditStringsValuesForm(QWidget* iOwner = nullptr);
    ~TEditStringsValuesForm() override;

    // Copies the pairs into the editor.
    void SetStrings(const IStrings* iStrings);
    // A new copy of the edited pairs; rows without a name are left out.
    TRef<IStrings> GetStrings() const;

    QTableWidget* ValuesEditor() const { return vleValues; }

private:
    QTableWidget* vleValues = nullptr;
};
