/*
 * Builds the widgets that the log output dialogs have in common and returns them for the caller to
 * fill. Each widget gets a Qt parent as it is made, so destroying the dialog frees it and callers
 * delete nothing.
 */
#include "logging/Forms/LogConfigFormTools.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace LogConfigForms {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

LinkToAttribute Link(const char* iKey)
{
    return LinkToAttribute(QString::fromLatin1(iKey), QString(), 0);
}

QTabWidget* AddTabbedFrame(QDialog* iDialog)
{
    auto* layout = new QVBoxLayout(iDialog);
    auto* tabs = new QTabWidget(iDialog);
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, iDialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, iDialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, iDialog, &QDialog::reject);
    layout->addWidget(buttons);
    return tabs;
}

QVBoxLayout* InsertFirstTab(QTabWidget* iTabs, const char* iCaption)
{
    auto* tab = new QWidget(iTabs);
    auto* layout = new QVBoxLayout(tab);
    // Inserting at 0 moves the existing tabs right and leaves the old page current, so the new one
    // has to be selected explicitly.
    iTabs->insertTab(0, tab, Translated(iCaption));
    iTabs->setCurrentIndex(0);
    return layout;
}

QListWidget* NewCheckList(const QStringList& iLines, QWidget* iParent)
{
    auto* list = new QListWidget(iParent);
    for (const QString& line : iLines) {
        // Giving the list as parent appends the item, so row n holds iLines[n]; callers use rows
        // as numbers.
        auto* item = new QListWidgetItem(line, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

} // namespace LogConfigForms
