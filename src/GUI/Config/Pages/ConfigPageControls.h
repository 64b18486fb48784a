#pragma once

// Small controls the configuration pages share:
// - TUpDownEdit: an edit beside an up-down. Every change of the text puts
//   the typed integer into the up-down (clamped to its range; text that is
//   no number keeps the position); the value is the up-down's position.
// - TPathEdit: an edit with a "..." button that opens a folder or file
//   selection on the current text.

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

// The text through the translation catalogue of the program's text domain.
QString PageText(const char* iText);
// iControl followed by its unit's label (none when empty), left-aligned in a row.
QWidget* WithUnit(QWidget* iParent, QWidget* iControl, const QString& iUnit);

class TUpDownEdit : public QWidget
{
public:
    TUpDownEdit(QWidget* iParent, int iMin, int iMax, int iStep = 1);

    int Position() const { return fPosition; }
    // Clamped to the range; the edit shows the new position.
    void SetPosition(int iValue);
    int Minimum() const { return fMin; }
    int Maximum() const { return fMax; }
    QLineEdit* Edit() const { return fEdit; }
    QToolButton* UpButton() const { return fUp; }
    QToolButton* DownButton() const { return fDown; }

private:
    void TextEdited(const QString& iText);

    QLineEdit* fEdit = nullptr;
    QToolButton* fUp = nullptr;
    QToolButton* fDown = nullptr;
    int fMin;
    int fMax;
    int fStep;
    int fPosition;
};

class TPathEdit : public QWidget
{
public:
    enum TKind
    {
        pkFolder,
        pkFile
    };
    // iCaption: the selection dialog's title; iFilter: the file dialog's
    // filters (pkFile only).
    TPathEdit(QWidget* iParent, TKind iKind, const QString& iCaption, const QString& iFilter = {});

    QString Text() const { return fEdit->text(); }
    void SetText(const QString& iText) { fEdit->setText(iText); }
    QLineEdit* Edit() const { return fEdit; }
    QToolButton* BrowseButton() const { return fBrowse; }

    // The selection asked by "..."; empty for Cancel (tests answer it).
    std::function<QString(const QString& iCurrent)> Select;

private:
    QLineEdit* fEdit = nullptr;
    QToolButton* fBrowse = nullptr;
};
