#pragma once

// "SQL Console": SQL typed by an administrator runs unchanged on a
// connection of the library's server; a statement that returns rows shows
// them in the grid (and "Save results..." writes them as comma text), any
// other reports the rows it changed. Whether rows come back decides, not
// the first word, so WITH, VALUES, SHOW, EXPLAIN and PRAGMA queries show
// their rows too. An error leaves the previous result as it was.
//
// GUI thread only.

#include "DB/SQL/SQLConnection.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class TSQLConsoleResultModel;

class TSimpleSQLConsoleForm : public QDialog
{
public:
    TSimpleSQLConsoleForm(QWidget* iOwner, TRef<ISQLConnection> iConnection);
    ~TSimpleSQLConsoleForm() override;

    // Runs the query box's text; errors raise with the previous result kept.
    void Execute();
    // The last result's rows as comma text, one line per row, no header.
    void SaveResults(const QString& iFilename) const;
    static QString CommaText(const QStringList& iFields);

    const QList<QStringList>& Data() const { return fData; }
    QStringList ColumnNames() const { return fColumnNames; }
    QString StatusText() const;
    QPlainTextEdit* QueryEdit() const { return fQueryEdit; }
    QTableView* ResultGrid() const { return fGrid; }
    QPushButton* ExecuteButton() const { return fExecuteButton; }
    QPushButton* SaveButton() const { return fSaveButton; }
    // Where "Save results..." saves (default the save dialog); empty: none chosen.
    void SetChooseSaveFile(std::function<QString()> iChoose) { fChooseSaveFile = std::move(iChoose); }
    // Shows an error of a button (default a message box).
    void SetShowError(std::function<void(const QString&)> iShow) { fShowError = std::move(iShow); }

private:
    void Guarded(const std::function<void()>& iAction);
    void SaveInteractive();

    const TRef<ISQLConnection> fConnection;
    QList<QStringList> fData;
    QStringList fColumnNames;
    QPlainTextEdit* fQueryEdit = nullptr;
    QPushButton* fExecuteButton = nullptr;
    QTableView* fGrid = nullptr;
    TSQLConsoleResultModel* fModel = nullptr;
    QPushButton* fSaveButton = nullptr;
    QStatusBar* fStatusBar = nullptr;
    std::function<QString()> fChooseSaveFile;
    std::function<void(const QString&)> fShowError;
};
