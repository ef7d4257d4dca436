#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Whether a file's first bytes are the start of a bare BIFF stream, as the
// single-stream files of Excel 2.x to 4.0 are (and a few tools write later
// versions): a BOF record of a known version with a BOF's length.
bool IsBiffStream(QByteArrayView start);

// The BIFF record stream of an .xls file: the workbook stream ("Workbook", or
// "Book" of Excel 5.0/95, in whatever case) of an OLE2 compound file, or the
// whole of a bare BIFF stream. Raises Exception with PasswordWorkbookMessage
// for an .xlsx encrypted with a password (an OLE2 file with an
// "EncryptionInfo" stream), CorruptWorkbookMessage when there is no workbook.
QByteArray ReadBiffStream(const QString& fileName);
