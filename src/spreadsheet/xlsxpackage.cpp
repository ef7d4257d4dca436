#include "xlsxpackage.h"

#include "common/exceptions.h"
#include "sheetreader.h"

#include <QFile>

#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>

namespace {

// Deflate packs at most about 1,000 to 1; a worksheet's XML rarely more
// than 30 to 1. What the opened parts may inflate to, against the file's size,
// and the least allowance, for small files whose parts pack well.
constexpr qint64 MaxInflationRatio = 200;
constexpr qint64 MinInflationAllowance = 64 * 1024 * 1024;

[[noreturn]] void damaged()
{
    throw Exception(DamagedWorkbookMessage);
}

// The folder of a part name, with its trailing slash: "xl/" for "xl/workbook.xml".
QString folderOf(const QString& partName)
{
    return partName.left(partName.lastIndexOf(QLatin1Char('/')) + 1);
}

// A relationship's target as a part name: relative to the source's folder
// unless it starts at the root, with "." and ".." steps resolved.
QString resolvedTarget(const QString& sourceFolder, const QString& target)
{
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : sourceFolder + target;
    QStringList steps;
    for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("..")) {
            if (!steps.isEmpty())
                steps.removeLast();
        } else if (step != QLatin1String("."))
            steps.append(step);
    }
    return steps.join(QLatin1Char('/'));
}

// libgsf gives folders and files alike as zip infiles; a file has no count of children.
bool isFolder(GsfInput* input)
{
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

// The file at the path names[index...] inside folder, each name matched
// without regard to letter case. Every folder of a matching name is searched:
// a zip may hold "xl/" and "XL/" side by side.
GsfInput* findFile(GsfInfile* folder, const QStringList& names, int index)
{
    const bool lastName = index + 1 == names.size();
    for (int i = 0; i < gsf_infile_num_children(folder); ++i) {
        if (names[index].compare(QString::fromUtf8(gsf_infile_name_by_index(folder, i)), Qt::CaseInsensitive) != 0)
            continue;
        GsfInput* child = gsf_infile_child_by_index(folder, i);
        if (!child)
            continue;
        if (lastName && !isFolder(child))
            return child;
        GsfInput* found = !lastName && isFolder(child) ? findFile(GSF_INFILE(child), names, index + 1) : nullptr;
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

class TRelationshipsHandler : public TXmlHandler
{
public:
    explicit TRelationshipsHandler(const QString& sourceFolder)
        : m_sourceFolder(sourceFolder)
    {
    }

    void StartElement(const char* name, const char** attributes) override
    {
        if (std::strcmp(name, "Relationship") != 0)
            return;
        const char* mode = AttributeValue(attributes, "TargetMode");
        if (mode && std::strcmp(mode, "External") == 0)
            return;
        const QString type = QString::fromUtf8(AttributeValue(attributes, "Type"));
        relationships.append({QString::fromUtf8(AttributeValue(attributes, "Id")),
                              type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                              resolvedTarget(m_sourceFolder, QString::fromUtf8(AttributeValue(attributes, "Target")))});
    }
    void EndElement(const char*) override { }

    QVector<TRelationship> relationships;

private:
    QString m_sourceFolder;
};

} // namespace

TZipEntry::TZipEntry(GsfInput* input)
    : m_input(input)
{
}

TZipEntry::~TZipEntry()
{
    g_object_unref(m_input);
}

std::size_t TZipEntry::Read(char* buffer, std::size_t size)
{
    size = std::min<std::size_t>(size, gsf_input_remaining(m_input));
    if (size > 0 && !gsf_input_read(m_input, size, reinterpret_cast<guint8*>(buffer)))
        damaged();
    return size;
}

TXlsxPackage::TXlsxPackage(const QString& fileName)
{
    static const bool gsfReady = (gsf_init(), true);
    Q_UNUSED(gsfReady);
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(fileName).constData(), nullptr);
    if (!file)
        damaged();
    m_inflationLeft = std::max(MinInflationAllowance, gsf_input_size(file) * MaxInflationRatio);
    m_zip = gsf_infile_zip_new(file, nullptr);
    g_object_unref(file);
    if (!m_zip)
        damaged();
}

TXlsxPackage::~TXlsxPackage()
{
    g_object_unref(m_zip);
}

std::unique_ptr<TZipEntry> TXlsxPackage::OpenPart(const QString& partName)
{
    const QStringList names = partName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    GsfInput* input = names.isEmpty() ? nullptr : findFile(m_zip, names, 0);
    if (!input)
        return nullptr;
    auto entry = std::make_unique<TZipEntry>(input);
    m_inflationLeft -= gsf_input_size(input);
    if (m_inflationLeft < 0)
        damaged();
    return entry;
}

QVector<TRelationship> TXlsxPackage::Relationships(const QString& partName)
{
    const QString folder = folderOf(partName);
    const std::unique_ptr<TZipEntry> entry =
        OpenPart(folder + QStringLiteral("_rels/") + partName.mid(folder.size()) + QStringLiteral(".rels"));
    if (!entry)
        return {};
    TRelationshipsHandler handler(folder);
    TXmlStream(*entry, handler).ParseAll();
    return handler.relationships;
}

QString TargetOfType(const QVector<TRelationship>& relationships, const QString& type)
{
    const auto found = std::find_if(relationships.cbegin(), relationships.cend(),
                                    [&type](const TRelationship& relationship) { return relationship.type == type; });
    return found == relationships.cend() ? QString() : found->target;
}
