/*
 * Makes outside text display literally in captions and tooltips; both functions build new strings
 * and leave their argument untouched.
 */
#include "common/menucaption.h"

#include <QTextDocument>

QString LiteralCaption(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString LiteralToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
