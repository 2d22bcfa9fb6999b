#include "playlist/itemaddress.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsSchemeCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
           c == QLatin1Char('.');
}

// Whether the text starts with a scheme of two or more characters and "://".
bool StartsWithScheme(const QString &text)
{
    if (text.isEmpty() || !text[0].isLetter() || text[0].unicode() > 0x7f)
        return false;
    qsizetype i = 1;
    while (i < text.size() && IsSchemeCharacter(text[i]))
        ++i;
    return i >= 2 && QStringView(text).mid(i).startsWith(QLatin1String("://"));
}

bool IsFileUrl(const QString &text)
{
    return text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

} // namespace

bool IsAddress(const QString &item)
{
    return StartsWithScheme(item) && !IsFileUrl(item);
}

QString ItemFromInput(const QString &text, const QString &workingFolder)
{
    if (text.isEmpty() || IsAddress(text))
        return text;
    QString path = text;
    if (IsFileUrl(text)) {
        QUrl url(text);
        // "file://localhost/…" is this machine, not a share named localhost.
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost(QString());
        if (url.isValid() && url.isLocalFile())
            path = url.toLocalFile();
    }
    if (path.isEmpty())
        return text;
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

QStringList ItemsFromInput(const QStringList &texts, const QString &workingFolder)
{
    QStringList items;
    items.reserve(texts.size());
    for (const QString &text : texts)
        items << ItemFromInput(text, workingFolder);
    return items;
}

QUrl ItemUrl(const QString &item)
{
    if (IsAddress(item))
        return QUrl(item);
    return QUrl::fromLocalFile(QFileInfo(item).absoluteFilePath());
}
