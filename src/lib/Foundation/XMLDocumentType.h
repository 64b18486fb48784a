#pragma once

// Whether a text declares a document type, and so perhaps entities of its
// own, in its prolog (the only place one can stand). Documents that come
// from outside are refused with one before they are parsed; the program
// writes none.

#include <QByteArray>
#include <QStringView>

bool DeclaresDocumentType(QStringView iXML);
bool DeclaresDocumentType(const QByteArray& iXML);
