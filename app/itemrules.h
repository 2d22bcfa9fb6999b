#pragma once
// How the main window reads an item text: web address or local item, video-site
// page, the window caption, and what a pasted text is.
#include <QString>
#include <functional>
#include <optional>

#include "player/tracklist.h"
#include "playlist/itemaddress.h"
#include "widgets/videocard.h"

// A web address (http or https) on the video site, whose stream link yt-dlp has to find.
bool IsVideoSitePage(const QString &item);

// "clip.mkv - <program>" for a file, "Web Playback - <program>" for an address.
QString ItemCaption(const QString &item, bool isAddress);
// "Title - <program>" for a sound item whose tags give a title; empty when they give none.
QString TaggedCaption(const QString &title);
// What the video area says where libmpv shows no picture: the hint when nothing is
// loaded (or the item failed), a sound item's title (its file name without the tag) and
// artist; nothing while a picture is shown.
std::optional<TVideoCardText> VideoCardFor(bool loaded, TPictureKind picture, const QString &fileName,
                                           const QString &titleTag, const QString &artistTag);
// "Cannot play clip.mkv: <reason>": a file by its name, an address in full.
QString CannotPlayMessage(const QString &item, const QString &reason);
// "clip.mkv ended early: the file is incomplete".
QString EndedEarlyMessage(const QString &item);
// "Cannot load the subtitles in clip.srt: ...", for a subtitle file libmpv refused.
QString SubtitleFailureMessage(const QString &file);
// After the item being opened failed, with failedInRow items failed since the last one
// that loaded: true when a whole round of the playlist has failed (in loop mode 1 the
// round is the one item), so advancing again would only fail again.
bool RoundHasFailed(int failedInRow, int itemCount, int loopMode);

enum class TPasteAction { None, VideoSiteDialog, WebDialog, PlayFile };
// The first matching case: video-site text, any text with "http" or that is an address,
// an existing file.
TPasteAction ClassifyPaste(const QString &text, const std::function<bool(const QString &)> &fileExists);

// Where an open-file dialog starts: the folder of the playing item (the item itself
// when it is a folder) while that folder exists, else the last folder used, else empty
// (the platform's choice).
QString OpenDialogFolder(const QString &currentItem, bool isAddress, const QString &lastFolder);
