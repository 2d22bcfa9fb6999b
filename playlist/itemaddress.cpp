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

// The length of the scheme before "://", or 0 when the text does not start with one.
qsizetype SchemeLength(const QString &text)
{
    if (text.isEmpty() || !text[0].isLetter() || text[0].unicode() > 0x7f)
        return 0;
    qsizetype i = 1;
    while (i < text.size() && IsSchemeCharacter(text[i]))
        ++i;
    if (i < 2 || !QStringView(text).mid(i).startsWith(QLatin1String("://")))
        return 0;
    return i;
}

bool IsFileUrl(const QString &text)
{
    return text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

} // namespace

bool IsAddress(const QString &item)
{
    const qsizetype length = SchemeLength(item);
    return length > 0 && !IsFileUrl(item);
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

QUrl ItemUrl(const QString &item)
{
    if (IsAddress(item))
        return QUrl(item);
    return QUrl::fromLocalFile(QFileInfo(item).absoluteFilePath());
}
