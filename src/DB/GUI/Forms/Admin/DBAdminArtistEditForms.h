#pragma once

// "Edit Artist Group" and "Edit Artist Separators": one name or delimiter a
// line over a persistent array of strings, which OK replaces in place and
// Cancel leaves alone. Neither talks to the database: the caller stores
// the array. A group drops empty lines only (a name may be spaces); the
// separators drop lines of white space too, since such a delimiter would
// split every name at its blanks.


#include "Foundation/Interface.h"

#include <QDialog>
#include <QStringList>

class IPersistentArray;
class QPlainTextEdit;
class QPushButton;

class TDBAdminArtistListEditForm : public QDialog
{
public:
    TDBAdminArtistListEditForm(QWidget* iOwner, IPersistentArray* iArtists);
    ~TDBAdminArtistListEditForm() override;

    QPlainTextEdit* Memo() const { return mmArtists; }
    QPushButton* OkButton() const { return fOkButton; }

    void accept() override;

    // The strings of an array, one a line; the array's non-string entries
    // are left out.
    static QStringList Lines(const IPersistentArray* iArtists);

protected:
    void Build(const QString& iCaption, const QStringList& iTexts);
    virtual bool KeepLine(const QString& iLine) const = 0;

private:
    IPersistentArray* const fArtists;
    QPlainTextEdit* mmArtists = nullptr;
    QPushButton* fOkButton = nullptr;
};

class TDBAdminArtistGroupEditForm : public TDBAdminArtistListEditForm
{
public:
    TDBAdminArtistGroupEditForm(QWidget* iOwner, IPersistentArray* iArtists);

protected:
    bool KeepLine(const QString& iLine) const override { return !iLine.isEmpty(); }
};

class TDBAdminArtistSeparatorsEditForm : public TDBAdminArtistListEditForm
{
public:
    TDBAdminArtistSeparatorsEditForm(QWidget* iOwner, IPersistentArray* iArtists);

    // The delimiters applied before the configured ones, with their spaces.
    static const QStringList& BuiltInDelimiters();

protected:
    bool KeepLine(const QString& iLine) const override { return !iLine.trimmed().isEmpty(); }
};
