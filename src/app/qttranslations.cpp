#include "qttranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Debian's Qt 6.4 catalogue lacks the names that Qt 6 moved to the context
// QAbstractFileIconProvider, so the file dialog's type column would read
// "Folder" on every line; those few are given here.
class TFileTypeNames : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        static const QHash<QByteArray, QString> names{
            {"Drive", QStringLiteral("驱动器")},  {"File", QStringLiteral("文件")},
            {"Folder", QStringLiteral("文件夹")}, {"Shortcut", QStringLiteral("快捷方式")},
            {"Unknown", QStringLiteral("未知")},
        };
        return qstrcmp(context, "QAbstractFileIconProvider") == 0 ? names.value(sourceText) : QString();
    }
};

} // namespace

bool LoadQtTranslations(const QString& directory)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);
    QCoreApplication::installTranslator(new TFileTypeNames(QCoreApplication::instance()));
    // "qt" is Debian's catalogue that pulls in qtbase, qtmultimedia and the others.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), directory)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool LoadQtTranslations()
{
    return LoadQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
