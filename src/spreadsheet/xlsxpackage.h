#pragma once

#include "xmlstream.h"

#include <QString>
#include <QVector>

#include <memory>

typedef struct _GsfInfile GsfInfile;
typedef struct _GsfInput GsfInput;

// One part of a package, inflated as it is read.
class TZipEntry : public TByteSource
{
public:
    // Takes the entry over.
    explicit TZipEntry(GsfInput* input);
    ~TZipEntry() override;
    TZipEntry(const TZipEntry&) = delete;
    TZipEntry& operator=(const TZipEntry&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override;

private:
    GsfInput* m_input;
};

// A relationship of a part: its type is the last segment of the type's URI
// ("worksheet", "sharedStrings"), its target a part name.
struct TRelationship
{
    QString id;
    QString type;
    QString target;
};

// An .xlsx file as a package of parts in a zip. Parts are found through the
// relationships and looked up without regard to letter case, since writers
// differ from the names they put in the relationships. The zip is read with
// libgsf, which also writes the export.
class TXlsxPackage
{
public:
    // Raises Exception with DamagedWorkbookMessage when the file is no zip.
    explicit TXlsxPackage(const QString& fileName);
    ~TXlsxPackage();
    TXlsxPackage(const TXlsxPackage&) = delete;
    TXlsxPackage& operator=(const TXlsxPackage&) = delete;

    // The part of that name (no leading slash), or null when there is none.
    // Raises Exception with DamagedWorkbookMessage when the parts opened
    // would inflate to more than a file of this size holds honestly (a zip bomb).
    std::unique_ptr<TZipEntry> OpenPart(const QString& partName);
    // The relationships of a part; the package's own for an empty name.
    QVector<TRelationship> Relationships(const QString& partName);

private:
    GsfInfile* m_zip = nullptr;
    qint64 m_inflationLeft = 0;
};

// The target of the first relationship of that type, or an empty text.
QString TargetOfType(const QVector<TRelationship>& relationships, const QString& type);
