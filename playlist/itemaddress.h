#pragma once
// What an item text is: an address that libmpv opens by its protocol, or a local file
// or folder. Every item is brought to one form where it comes in (command line, drops,
// dialogs, the desktop bus), so everything after compares, stores and names one text.
#include <QString>
#include <QStringList>
#include <QUrl>

// A scheme of two or more characters (a letter, then letters, digits, "+", "-" or ".")
// followed by "://", in any letter case: "https://…", "rtsp://…", "dvd://", "av://lavfi:…".
// "file://" is not an address but a local file written as one. One letter before ":" is a
// drive, not a scheme.
bool IsAddress(const QString &item);

// The item a text from outside stands for: a "file:" URL as its decoded local path, a
// relative path made absolute against workingFolder (and "." and ".." taken out), an
// address as it is. Empty stays empty.
QString ItemFromInput(const QString &text, const QString &workingFolder);

// ItemFromInput for each text, in order.
QStringList ItemsFromInput(const QStringList &texts, const QString &workingFolder);

// Whether an item that came from a list file or another program (not from the user's
// own hand) may be opened: a local file (also written as a "file:" URL), or an address
// of a network protocol that libmpv itself takes from the lists it reads (http, https,
// rtmp, rtsp, mms, rtp, srt and their kin). libmpv's other protocols (av://, lavfi://,
// fd://, memory://, edl://, avdevice://, udp://, …) reach devices, run filters that write
// files or read the program's own memory: a list from the web must not reach them.
bool MayOpenFromList(const QString &item);

// The status line's note that a list's entries were left out by MayOpenFromList.
QString LeftOutEntriesMessage(const QString &listName, qsizetype count);
// The status line's note that an address another program asked to play was left out.
QString LeftOutAddressMessage();

// The item as a URL: an address as written, a local item as a file URL.
QUrl ItemUrl(const QString &item);

// The address as it may be kept on disk or shown in a list: without a user name and
// password, and without query (or fragment) parameters that hold a secret: one named
// like a token, key, signature, password or session, or a long random-looking value.
// Anything else, and every local item, comes back exactly as given.
QString AddressWithoutSecrets(const QString &item);
