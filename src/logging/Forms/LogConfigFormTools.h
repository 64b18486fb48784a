#pragma once

// The building blocks the log output dialogs share (item log outputs and
// system log outputs alike): translated captions, setting links, the tabbed
// OK/Cancel frame, tabs put in front, check lists and the "..." browse row.

#include "Foundation/KestrovaAttributes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QDialog;
class QTabWidget;
class QVBoxLayout;

namespace LogConfigForms {

QString Translated(const char* iText);

// The link of a control to the setting iKey.
LinkToAttribute Link(const char* iKey);

// Fills iDialog with a tab widget above OK and Cancel and returns the tabs.
QTabWidget* AddTabbedFrame(QDialog* iDialog);

// A tab put in front of the others and shown first; returns its layout.
QVBoxLayout* InsertFirstTab(QTabWidget* iTabs, const char* iCaption);

// One unchecked, checkable line per caption.
QListWidget* NewCheckList(const QStringList& iLines, QWidget* iParent);

// An edit with a "..." button after it that calls iOnBrowse.
template <class F>
QHBoxLayout* NewBrowseRow(QWidget* iParent, QObject* iReceiver, F iOnBrowse, QLineEdit*& oEdit,
                          QPushButton** oButton = nullptr)
{
    auto* row = new QHBoxLayout();
    oEdit = new QLineEdit(iParent);
    auto* browse = new QPushButton(QStringLiteral("..."), iParent);
    QObject::connect(browse, &QPushButton::clicked, iReceiver, iOnBrowse);
    row->addWidget(oEdit);
    row->addWidget(browse);
    if (oButton)
        *oButton = browse;
    return row;
}

} // namespace LogConfigForms
