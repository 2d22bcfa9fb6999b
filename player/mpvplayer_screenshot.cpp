// Frames in memory: libmpv's "screenshot-raw" and the picture of its result.
#include <QByteArray>

#include "player/mpvclient.h"
#include "player/mpvplayer.h"

namespace {

// Returns a pointer into the map itself, not a copy, so it is valid only until the node is freed.
// With duplicate keys the first one wins; a node that is no map, or lacks the key, gives nullptr.
const mpv_node *MapValue(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (map.u.list->keys[i] && qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

// A missing key and a value of another type both give -1, which the caller's "<= 0" checks then
// reject without a separate test.
qint64 MapInt(const mpv_node &map, const char *key)
{
    const mpv_node *v = MapValue(map, key);
    return v && v->format == MPV_FORMAT_INT64 ? v->u.int64 : -1;
}

// Lets a caller store the reason and return a null image in one statement; problem may be null
// when no text is wanted.
QImage Fail(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return {};
}

} // namespace

// Checks the node's fields, maps the format name to a Qt format, checks the buffer length and only
// then reads pixels. The caller keeps ownership of the node and still has to free it.
QImage ImageFromScreenshotNode(const mpv_node &node, QString *problem)
{
    if (node.format != MPV_FORMAT_NODE_MAP)
        return Fail(problem, QStringLiteral("libmpv returned no picture"));
    const qint64 w = MapInt(node, "w");
    const qint64 h = MapInt(node, "h");
    const qint64 stride = MapInt(node, "stride");
    const mpv_node *format = MapValue(node, "format");
    const mpv_node *data = MapValue(node, "data");
    // The upper bound keeps the later casts to int exact and a row of pixels at no more than 32768
    // * 8 bytes.
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || stride <= 0 || !format ||
        format->format != MPV_FORMAT_STRING || !format->u.string || !data || data->format != MPV_FORMAT_BYTE_ARRAY ||
        !data->u.ba || !data->u.ba->data)
        return Fail(problem, QStringLiteral("libmpv returned an incomplete picture"));

    // libmpv names formats by byte order in memory; Qt's 32-bit formats are words,
    // which on a little-endian machine hold the same bytes.
    const QByteArray name(format->u.string);
    // Stays invalid when no name matches, and also for the word-based formats on a big-endian
    // machine, so both end in the failure below.
    QImage::Format qtFormat = QImage::Format_Invalid;
    qint64 bytesPerPixel = 4;
    if (name == "bgr0" && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        qtFormat = QImage::Format_RGB32;
    else if (name == "bgra" && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        qtFormat = QImage::Format_ARGB32;
    else if (name == "rgba")
        qtFormat = QImage::Format_RGBA8888;
    else if (name == "rgba64" && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        qtFormat = QImage::Format_RGBA64;
        bytesPerPixel = 8;
    }
    if (qtFormat == QImage::Format_Invalid)
        return Fail(problem, QStringLiteral("libmpv returned a picture in the unknown format ") +
                                 QString::fromUtf8(name));
    // The last row need not carry its padding: 100 x 2 pixels of 4 bytes with a stride of 512 need
    // 512 + 400 = 912 bytes, not 1024.
    if (stride < w * bytesPerPixel ||
        static_cast<qint64>(data->u.ba->size) < stride * (h - 1) + w * bytesPerPixel)
        return Fail(problem, QStringLiteral("libmpv returned a picture shorter than its size"));

    // The node's memory goes back to libmpv, so the image keeps its own copy.
    const QImage view(static_cast<const uchar *>(data->u.ba->data), static_cast<int>(w), static_cast<int>(h),
                      static_cast<qsizetype>(stride), qtFormat);
    return view.copy();
}

// Runs the command as a two-element array and converts its reply. The libmpv code goes to error,
// which must not be null. A malformed picture still gives a null image although the command itself
// succeeded.
QImage ScreenshotRaw(const TMPVClientTable &api, mpv_handle *handle, const char *flags, int *error,
                     QString *problem)
{
    char command[] = "screenshot-raw";
    char flagText[16];
    // The node needs writable text, hence the copy. The longest flag passed below, "subtitles",
    // takes 10 bytes with its terminator; anything over 15 characters would be cut.
    qstrncpy(flagText, flags, sizeof flagText);
    mpv_node values[2]{};
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = command;
    values[1].format = MPV_FORMAT_STRING;
    values[1].u.string = flagText;
    mpv_node_list list{};
    list.num = 2;
    list.values = values;
    mpv_node args{};
    args.format = MPV_FORMAT_NODE_ARRAY;
    args.u.list = &list;

    mpv_node result{};
    *error = api.mpv_command_node(handle, &args, &result);
    if (*error < 0)
        return Fail(problem, QStringLiteral("libmpv could not take the picture (") +
                                 QString::fromUtf8(api.mpv_error_string(*error)) + QLatin1Char(')'));
    QImage image = ImageFromScreenshotNode(result, problem);
    // Runs even when the conversion failed, because the reply was filled in either way.
    api.mpv_free_node_contents(&result);
    return image;
}

QImage TMPVPlayer::ScreenshotToImage(qint32 mode, QString *problem)
{
    if (!FInitialized || !FMPVHandle || !MPVClient.mpv_command_node) {
        FLastError = MPV_ERROR_UNINITIALIZED;
        return Fail(problem, QStringLiteral("nothing is loaded"));
    }
    const char *flags = mode == 0 ? "subtitles" : mode == 2 ? "window" : "video";
    int error = 0;
    QImage image = ScreenshotRaw(MPVClient, FMPVHandle.get(), flags, &error, problem);
    // Holds only the command's code, so callers should test the image for null as well.
    FLastError = error;
    return image;
}
