#pragma once
// Track menus and the subtitle style. Track items are nameless, checkable actions owned
// by the menu that shows them, with their track index as data; the designed items of a
// menu have object names, which is how the two are told apart.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QAction;
class QMenu;
struct TMPVPlayerTrackInfo;

// libmpv's colour text, alpha first ("FFRRGGBB"), of a 24-bit colour whose low byte is red.
QString SubtitleColorText(quint32 bgr);
// The family name fontconfig (and so libmpv) knows for a family as Qt names it: Qt calls
// a family that several foundries offer "Family [foundry]", a name fontconfig cannot
// find. Brackets anywhere else belong to the name.
QString FontconfigFamily(const QString &qtFamily);
// The options that set the subtitle style, in the order they are sent; the font name
// goes out as fontconfig's family.
QStringList SubtitleStyleOptions(const QString &fontName, int pointSize, quint32 bgr);

// A colour as the settings file keeps it (low byte red) and back.
quint32 BgrFromColor(const QColor &color);
QColor ColorFromBgr(quint32 bgr);

// Appends an unchecked track item carrying trackIndex; the menu owns it.
QAction *AppendTrackItem(QMenu *menu, int trackIndex, const QString &caption);
// The track items of a menu, in menu order.
QList<QAction *> TrackItems(const QMenu *menu);
// Frees the track items of a menu; its designed items stay.
void RemoveTrackItems(QMenu *menu);
// Track index of an item, -1 for an item that carries none.
int TrackItemIndex(const QAction *item);
// Puts the check mark on item and takes it off every other track item of its menu.
void CheckTrackItem(QAction *item);

// One track item as the menu should show it: the track's index in the track list, its
// caption, and whether libmpv plays that track.
struct TTrackMenuRow {
    int TrackIndex = -1;
    QString Caption;
    bool Checked = false;
    bool operator==(const TTrackMenuRow &) const = default;
};
// The rows of the menu for one kind of track (1 audio, 2 subtitle), in track-list order;
// captionOf gives the caption of a track index.
QVector<TTrackMenuRow> TrackMenuRows(const QVector<TMPVPlayerTrackInfo> &tracks, qint32 trackType,
                                     const std::function<QString(int)> &captionOf);
// Makes the menu's track items show rows: items are re-made only when the tracks
// themselves changed, so a new selection only moves the check marks. Returns the
// items that were made (the caller connects them).
QList<QAction *> ShowTrackRows(QMenu *menu, const QVector<TTrackMenuRow> &rows);
