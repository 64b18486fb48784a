#include "DB/GUI/Forms/Admin/SimpleSQLConsoleForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

bool NeedsQuotes(const QString& iField)
{
    for (const QChar c : iField)
        if (c <= u' ' || c == u',' || c == u'"')
            return true;
    return false;
}

} // namespace

// The rows of the last result, read from the form's list as they are painted.
class TSQLConsoleResultModel : public QAbstractTableModel
{
public:
    TSQLConsoleResultModel(QObject* iParent, const QList<QStringList>& iData, const QStringList& iColumns)
        : QAbstractTableModel(iParent)
        , fData(iData)
        , fColumns(iColumns)
    {
    }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    int rowCount(const QModelIndex& iParent) const override { return iParent.isValid() ? 0 : int(fData.size()); }
    int columnCount(const QModelIndex& iParent) const override { return iParent.isValid() ? 0 : int(fColumns.size()); }
    QVariant data(const QModelIndex& iIndex, int iRole) const override
    {
        if (iRole != Qt::DisplayRole || !iIndex.isValid())
            return {};
        return fData.at(iIndex.row()).value(iIndex.column());
    }
    QVariant headerData(int iSection, Qt::Orientation iOrientation, int iRole) const override
    {
        if (iRole != Qt::DisplayRole)
            return {};
        if (iOrientation == Qt::Horizontal)
            return fColumns.value(iSection);
        return iSection + 1;
    }

private:
    const QList<QStringList>& fData;
    const QStringList& fColumns;
};

TSimpleSQLConsoleForm::TSimpleSQLConsoleForm(QWidget* iOwner, TRef<ISQLConnection> iConnection)
    : QDialog(iOwner)
    , fConnection(std::move(iConnection))
{
    setWindowTitle(Tr("SQL Console"));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    fQueryEdit = new QPlainTextEdit(splitter);
    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    fExecuteButton = new QPushButton(Tr("Execute"), lower);
    lowerLayout->addWidget(fExecuteButton, 0, Qt::AlignLeft);
    fGrid = new QTableView(lower);
    fModel = new TSQLConsoleResultModel(fGrid, fData, fColumnNames);
    fGrid->setModel(fModel);
    fGrid->horizontalHeader()->setSectionsMovable(true);
    fGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    lowerLayout->addWidget(fGrid, 1);
    fSaveButton = new QPushButton(Tr("Save results..."), lower);
    lowerLayout->addWidget(fSaveButton, 0, Qt::AlignLeft);
    splitter->addWidget(fQueryEdit);
    splitter->addWidget(lower);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);
    fStatusBar = new QStatusBar(this);
    fStatusBar->setSizeGripEnabled(false);
    layout->addWidget(fStatusBar);
    connect(fExecuteButton, &QPushButton::clicked, this, [this] { Guarded([this] { Execute(); }); });
    connect(fSaveButton, &QPushButton::clicked, this, [this] { Guarded([this] { SaveInteractive(); }); });
}

TSimpleSQLConsoleForm::~TSimpleSQLConsoleForm() = default;

QString TSimpleSQLConsoleForm::StatusText() const { return fStatusBar->currentMessage(); }

void TSimpleSQLConsoleForm::Execute()
{
    const TRef<ISQLPreparedStatement> statement = fConnection->PrepareStatement(fQueryEdit->toPlainText());
    int affected = 0;
    const TRef<ISQLResultSet> rows = statement->ExecutePrepared(affected);
    // Only now that the statement went through is the previous result replaced.
    QList<QStringList> data;
    QStringList columns;
    if (rows) {
        const int columnCount = rows->GetColumnCount();
        for (int column = 1; column <= columnCount; ++column)
            columns.append(rows->GetColumnName(column));
        data.reserve(rows->GetCount());
        while (rows->Next()) {
            QStringList row;
            row.reserve(columnCount);
            for (int column = 1; column <= columnCount; ++column)
                row.append(rows->GetString(column));
            data.append(std::move(row));
        }
    }
    fModel->BeginReset();
    fData = std::move(data);
    fColumnNames = std::move(columns);
    fModel->EndReset();
    if (rows)
        fStatusBar->showMessage(Tr("%1 rows").arg(fData.size()));
    else
        fStatusBar->showMessage(Tr("Query executed succesfully, %1 rows affected").arg(affected));
}

QString TSimpleSQLConsoleForm::CommaText(const QStringList& iFields)
{
    if (iFields.size() == 1 && iFields.constFirst().isEmpty())
        return QStringLiteral("\"\"");
    QStringList fields;
    fields.reserve(iFields.size());
    for (const QString& field : iFields) {
        if (NeedsQuotes(field))
            fields.append(u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"');
        else
            fields.append(field);
    }
    return fields.join(u',');
}

void TSimpleSQLConsoleForm::SaveResults(const QString& iFilename) const
{
    QByteArray text;
    for (const QStringList& row : fData) {
        text += CommaText(row).toUtf8();
        text += '\n';
    }
    WriteFileBytes(iFilename, text);
}

void TSimpleSQLConsoleForm::SaveInteractive()
{
    QString file;
    if (fChooseSaveFile)
        file = fChooseSaveFile();
    else {
        QFileDialog dialog(this, Tr("Save results"), QString(), Tr("CSV file") + QStringLiteral(" (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    if (!file.isEmpty())
        SaveResults(file);
}

void TSimpleSQLConsoleForm::Guarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const Exception& error) {
        if (fShowError)
            fShowError(error.Message());
        else
            QMessageBox::critical(this, windowTitle(), error.Message());
    }
}
