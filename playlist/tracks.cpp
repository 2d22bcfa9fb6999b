/*
 * Turns subtitle settings and the track list into what libmpv and the Qt menus take. For a menu,
 * TrackMenuRows picks the tracks of one kind, and ShowTrackRows compares those rows with the items
 * already there, rebuilds them on a difference and then sets the check marks. The menu is the only
 * store: listing, removing and checking items all depend on the test in TrackItems.
 */
#include "playlist/tracks.h"

#include <QAction>
#include <QMenu>

#include "common/menucaption.h"
#include "player/mpvplayer.h"

QString SubtitleColorText(quint32 bgr)
{
    // The hex text reads blue, green, red, so its pairs are taken from the end: 0x123456 gives
    // "123456" and then "FF563412". The mask drops the top byte, which keeps the text at six
    // digits.
    const QString h = QStringLiteral("%1").arg(bgr & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("FF") + h.mid(4, 2) + h.mid(2, 2) + h.mid(0, 2);
}

QString FontconfigFamily(const QString &qtFamily)
{
    const QString name = qtFamily.trimmed();
    if (!name.endsWith(QLatin1Char(']')))
        return name;
    // Only a last bracketed word with a name before it is a foundry.
    const qsizetype open = name.lastIndexOf(QLatin1Char('['));
    // Nothing before the bracket, or nothing inside it, means it is part of the name. In "Sans
    // [foundry]", open is 5 and the size 14, so the seven characters from 6 are the foundry.
    if (open <= 0 || open + 2 >= name.size())
        return name;
    const QStringView foundry = QStringView(name).mid(open + 1, name.size() - open - 2);
    if (foundry.contains(QLatin1Char('[')) || foundry.contains(QLatin1Char(']')))
        return name;
    const QString family = name.left(open).trimmed();
    return family.isEmpty() ? name : family;
}

QStringList SubtitleStyleOptions(const QString &fontName, int pointSize, quint32 bgr)
{
    // Forcing the override applies this style to ASS subtitles too, which bring their own. The
    // size is widened before doubling so that a large pointSize cannot overflow int.
    return {
        QStringLiteral("sub-ass-override=force"),
        QStringLiteral("sub-color=#") + SubtitleColorText(bgr),
        QStringLiteral("sub-shadow-color=#000000"),
        QStringLiteral("sub-font=") + FontconfigFamily(fontName),
        QStringLiteral("sub-bold=yes"),
        QStringLiteral("sub-font-size=") + QString::number(qint64(pointSize) * 2),
        QStringLiteral("sub-pos=95"),
    };
}

quint32 BgrFromColor(const QColor &color)
{
    // Converted once, as a QColor may hold another model such as HSV. Red 255, green 128, blue 0
    // packs to 0x0080FF; alpha is dropped.
    const QColor c = color.toRgb();
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

QColor ColorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QAction *AppendTrackItem(QMenu *menu, int trackIndex, const QString &caption)
{
    auto *item = new QAction(LiteralCaption(caption), menu);
    item->setCheckable(true);
    item->setData(trackIndex);
    menu->addAction(item);
    return item;
}

QList<QAction *> TrackItems(const QMenu *menu)
{
    QList<QAction *> items;
    // An action the menu shows but does not own fails the parent test, which matters because
    // RemoveTrackItems deletes whatever this returns.
    for (QAction *a : menu->actions())
        if (a->parent() == menu && a->objectName().isEmpty() && !a->isSeparator() && !a->menu())
            items << a;
    return items;
}

void RemoveTrackItems(QMenu *menu)
{
    // Last to first, as the menu owns them; each removes itself from the menu.
    const QList<QAction *> items = TrackItems(menu);
    // items is a list of its own, so the deletions do not disturb the walk. Pointers to these
    // actions kept elsewhere dangle afterwards.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        delete *it;
}

int TrackItemIndex(const QAction *item)
{
    bool ok = false;
    // Without ok, an item with no data would read as 0, the index of a real track.
    const int index = item->data().toInt(&ok);
    return ok ? index : -1;
}

void CheckTrackItem(QAction *item)
{
    const auto *menu = qobject_cast<const QMenu *>(item->parent());
    if (menu)
        for (QAction *a : TrackItems(menu))
            if (a != item)
                a->setChecked(false);
    item->setChecked(true);
}

QVector<TTrackMenuRow> TrackMenuRows(const QVector<TMPVPlayerTrackInfo> &tracks, qint32 trackType,
                                     const std::function<QString(int)> &captionOf)
{
    QVector<TTrackMenuRow> rows;
    // The row keeps the index in the full list, not its place among the rows: audio tracks at 0
    // and 3 give rows 0 and 3.
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].TrackType == trackType)
            rows.append({i, captionOf(i), tracks[i].Selected});
    return rows;
}

QList<QAction *> ShowTrackRows(QMenu *menu, const QVector<TTrackMenuRow> &rows)
{
    QList<QAction *> items = TrackItems(menu);
    bool same = items.size() == rows.size();
    // Item texts went through LiteralCaption when made, so the row's caption must as well, or
    // equal rows could look changed.
    for (int i = 0; same && i < rows.size(); ++i)
        same = TrackItemIndex(items[i]) == rows[i].TrackIndex && items[i]->text() == LiteralCaption(rows[i].Caption);
    QList<QAction *> made;
    if (!same) {
        RemoveTrackItems(menu);
        items.clear();
        for (const TTrackMenuRow &row : rows)
            items << AppendTrackItem(menu, row.TrackIndex, row.Caption);
        made = items;
    }
    // By now items and rows have equal length. setChecked does not emit triggered, so handlers of
    // that signal do not run here.
    for (int i = 0; i < rows.size(); ++i)
        items[i]->setChecked(rows[i].Checked);
    // Empty when the items were kept, so the caller does not connect them twice.
    return made;
}
