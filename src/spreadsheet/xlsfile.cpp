#include "xlsfile.h"

#include "common/exceptions.h"
#include "sheetreader.h"

#include <QFile>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <memory>

namespace {

const QByteArray CompoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GsfPointer = std::unique_ptr<T, GObjectUnref>;

[[noreturn]] void cannotOpen(const QString& fileName)
{
    throw Exception(QStringLiteral("无法打开文件%1!").arg(fileName));
}

QByteArray wholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        cannotOpen(fileName);
    return file.readAll();
}

// Excel 97 and later name the stream "Workbook", Excel 5.0/95 "Book"; other
// writers use other cases. A file with both (saved for Excel 97 and 5.0/95
// at once) is read from the newer one.
GsfPointer<GsfInput> workbookStream(GsfInfile* container)
{
    int book = -1;
    for (int i = 0; i < gsf_infile_num_children(container); ++i) {
        const QString name = QString::fromUtf8(gsf_infile_name_by_index(container, i));
        if (name.compare(QLatin1String("EncryptionInfo"), Qt::CaseInsensitive) == 0)
            throw Exception(PasswordWorkbookMessage);
        if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0)
            return GsfPointer<GsfInput>(gsf_infile_child_by_index(container, i));
        if (name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
            book = i;
    }
    if (book < 0)
        throw Exception(CorruptWorkbookMessage);
    return GsfPointer<GsfInput>(gsf_infile_child_by_index(container, book));
}

} // namespace

bool IsBiffStream(QByteArrayView start)
{
    if (start.size() < 4 || start[0] != '\x09')
        return false;
    const quint16 id = qFromLittleEndian<quint16>(start.data());
    const quint16 length = qFromLittleEndian<quint16>(start.data() + 2);
    switch (id) {
    case 0x0009: // Excel 2.x
        return length == 4;
    case 0x0209: // Excel 3.0
    case 0x0409: // Excel 4.0
        return length == 6;
    case 0x0809: // Excel 5.0 and later
        return length == 8 || length == 16;
    }
    return false;
}

QByteArray ReadBiffStream(const QString& fileName)
{
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            cannotOpen(fileName);
        if (file.read(CompoundFileMagic.size()) != CompoundFileMagic)
            return wholeFile(fileName);
    }
    static const bool gsfReady = (gsf_init(), true);
    Q_UNUSED(gsfReady);
    GsfPointer<GsfInput> file(gsf_input_stdio_new(QFile::encodeName(fileName).constData(), nullptr));
    if (!file)
        cannotOpen(fileName);
    const gsf_off_t fileSize = gsf_input_size(file.get());
    GsfPointer<GsfInfile> container(gsf_infile_msole_new(file.get(), nullptr));
    if (!container)
        throw Exception(CorruptWorkbookMessage);
    const GsfPointer<GsfInput> stream = workbookStream(container.get());
    // A stream longer than the file is a broken directory (or sectors read twice).
    const gsf_off_t size = stream ? gsf_input_size(stream.get()) : -1;
    if (size <= 0 || size > fileSize)
        throw Exception(CorruptWorkbookMessage);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8*>(bytes.data())))
        throw Exception(CorruptWorkbookMessage);
    return bytes;
}
