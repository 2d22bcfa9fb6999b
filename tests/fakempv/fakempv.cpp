// A stand-in for libmpv that records every call and serves scripted property
// values and events. Built in variants that leave out chosen exports.
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Lets a test script the player core and read back what the code under test asked of it. The
// fake_* functions and the mpv_* client functions meet in one set of globals under g_mutex.
// Commands edit a model playlist at once and hand out entry ids, while queued events change what
// is playing only when mpv_wait_event takes them; a start or loaded event made for an entry then
// also brings that entry's properties and tracks. The render half keeps separate state in g_render
// under its own mutex, which is taken before g_mutex when both are needed. A test begins with
// fake_reset, which leaves live handles, the wakeup callback and the render state as they are.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// client.h only declares this type, so the body is ours to give. The id comes from g_nextHandle,
// which starts at 1, so the 0 that mpv_client_id gives for a null handle is no handle's id.
struct mpv_handle {
    int id;
};

namespace {

// Recursive because functions that hold it call Record, which locks again: mpv_wait_event does so
// for each event it delivers. A plain mutex would deadlock there.
std::recursive_mutex g_mutex;
std::string g_calls;
// What fake_calls hands out. Calls recorded later grow g_calls and leave this copy alone, so the
// returned pointer holds until the next fake_calls.
std::string g_callsCopy;
// Values are kept as text whatever format they were set in; ReadProperty converts them to the
// format asked for.
std::map<std::string, std::string> g_properties;
std::vector<std::map<std::string, std::string>> g_tracks;
// 0 lets commands through. Another value is what the synchronous commands return, and the playlist
// then stays as it was.
int g_commandResult = 0;
int g_createFails = 0;
// Not cleared by fake_reset, so a handle that an earlier test left undestroyed still counts.
int g_liveHandles = 0;
int g_nextHandle = 1;
void (*g_wakeup)(void *) = nullptr;
void *g_wakeupCtx = nullptr;

using Fields = std::map<std::string, std::string>;

// Owns the text and values an event points to. The pointers themselves stay unset while it is
// queued: the struct is copied into and out of the deque, and pointers set earlier would refer to
// the old copy. mpv_wait_event fills them in once the event sits in g_current.
struct QueuedEvent {
    mpv_event event{};
    std::string name, prefix, level, text;
    // Storage for a changed property's value; property.format decides which of the two
    // property.data points to.
    int flag = 0;
    int64_t int64 = 0;
    int64_t entry = 0; // the playlist entry a file event belongs to
    bool appliesEntry = false; // taking it makes the entry's values current
    mpv_event_property property{};
    mpv_event_start_file startFile{};
    mpv_event_end_file endFile{};
    mpv_event_log_message log{};
};
std::deque<QueuedEvent> g_events;
QueuedEvent g_current; // valid until the next mpv_wait_event, as in libmpv
// While set, each event delivered uses up one of g_released, and none comes once that is 0.
bool g_hold = false;
int g_released = 0; // held events that may still be taken
// Counts delivered events only; a wait that finds nothing does not raise it.
int g_taken = 0;

struct PlaylistEntry {
    int64_t id;
    std::string filename;
};
std::vector<PlaylistEntry> g_playlist;
// Ids start at 1, so 0 can mean "no entry" in the two fields below and in a command's result.
int64_t g_nextEntry = 1;
// The entry the playlist stands at. Commands move it at once, whereas g_playingEntry follows start
// and end events as they are taken. After loading entry 2 over a playing entry 1, current is 2 and
// playing stays 1 until the events are read.
int64_t g_currentEntry = 0;
int64_t g_playingEntry = 0;
std::string g_playlistText;

// An entry's own values; they outlive its place in the playlist, as a stale event can.
struct EntryValues {
    std::string filename;
    Fields properties;
    std::vector<Fields> tracks;
    // Set once a track was scripted for the entry. Without it ApplyEntry leaves the tracks from
    // fake_add_track in place.
    bool hasTracks = false;
};
std::map<int64_t, EntryValues> g_entryValues;
// What the entry applied last brought, so the next one's values replace them whole.
std::set<std::string> g_appliedNames;
bool g_appliedTracks = false;

// Takes the lock itself, so callers may call it with or without g_mutex held. Each call ends up as
// one line.
void Record(const std::string &line)
{
    std::lock_guard lock(g_mutex);
    g_calls += line;
    g_calls += '\n';
}

std::string Str(const char *s)
{
    return s ? s : "(null)";
}

// The kind goes in front of the value, so a recorded call also shows the format used: a flag of 1
// gives "flag=1". As in libmpv, data points to the value, which for a string means a pointer to a
// char pointer. An unhandled format is named by number and data is not read.
std::string FormatValue(mpv_format format, void *data)
{
    char buf[64];
    switch (format) {
    case MPV_FORMAT_FLAG:
        return "flag=" + std::to_string(*static_cast<int *>(data));
    case MPV_FORMAT_INT64:
        return "int64=" + std::to_string(*static_cast<int64_t *>(data));
    case MPV_FORMAT_DOUBLE:
        std::snprintf(buf, sizeof buf, "double=%g", *static_cast<double *>(data));
        return buf;
    case MPV_FORMAT_STRING:
        return "string=" + Str(*static_cast<char **>(data));
    default:
        return "format" + std::to_string(format);
    }
}

std::string FormatValueText(mpv_format format, void *data)
{
    const std::string v = FormatValue(format, data);
    // Cuts at the first '=' only, so "string=a=b" gives "a=b". Text without one, such as
    // "format6", comes back whole: npos + 1 wraps to 0.
    return v.substr(v.find('=') + 1);
}

// Allocated with malloc because mpv_free and FreeNode release with free. The extra byte is the
// terminating null.
char *Dup(const std::string &s)
{
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

mpv_node StringNode(const std::string &s)
{
    mpv_node n{};
    n.format = MPV_FORMAT_STRING;
    n.u.string = Dup(s);
    return n;
}

// Builds the map node for one track or other record. The caller owns the whole tree, and FreeNode
// takes it apart again. Keys come out in sorted order, as the std::map holds them.
mpv_node TrackNode(const std::map<std::string, std::string> &track)
{
    mpv_node n{};
    n.format = MPV_FORMAT_NODE_MAP;
    auto *list = static_cast<mpv_node_list *>(std::calloc(1, sizeof(mpv_node_list)));
    list->num = static_cast<int>(track.size());
    // One spare element keeps the request above zero bytes for an empty map, where calloc might
    // otherwise return null.
    list->values = static_cast<mpv_node *>(std::calloc(track.size() + 1, sizeof(mpv_node)));
    list->keys = static_cast<char **>(std::calloc(track.size() + 1, sizeof(char *)));
    int i = 0;
    for (const auto &[key, value] : track) {
        list->keys[i] = Dup(key);
        mpv_node &v = list->values[i];
        // The "id" and "selected" fields get the types libmpv uses for them in its track list;
        // every other field is a string, even if it looks like a number.
        if (key == "id") {
            v.format = MPV_FORMAT_INT64;
            v.u.int64 = std::strtoll(value.c_str(), nullptr, 10);
        } else if (key == "selected") {
            v.format = MPV_FORMAT_FLAG;
            // Read as a number, so a script writes selected=1; "yes" would come out as 0.
            v.u.flag = std::atoi(value.c_str());
        } else {
            v = StringNode(value);
        }
        ++i;
    }
    n.u.list = list;
    return n;
}

// Releases what StringNode, TrackNode, MapArrayNode, PlaylistNode and EntryResult allocate, going
// down through nested lists. Formats without heap data need only the reset at the end.
void FreeNode(mpv_node *node)
{
    switch (node->format) {
    case MPV_FORMAT_STRING:
        std::free(node->u.string);
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        if (node->u.list) {
            for (int i = 0; i < node->u.list->num; ++i) {
                FreeNode(&node->u.list->values[i]);
                // Array nodes have no keys; MapArrayNode and PlaylistNode leave the pointer null
                // from calloc.
                if (node->u.list->keys)
                    std::free(node->u.list->keys[i]);
            }
            std::free(node->u.list->values);
            std::free(node->u.list->keys);
            std::free(node->u.list);
        }
        break;
    default:
        break;
    }
    // Makes a second call on the same node harmless, since NONE owns nothing.
    node->format = MPV_FORMAT_NONE;
}

// "key=value;key=value" as fields.
Fields ParseFields(const std::string &text)
{
    Fields fields;
    size_t at = 0;
    while (at <= text.size()) {
        // The last field has no semicolon and ends at the text's end. "id=1;lang=en" is 12 long:
        // the first round takes 0 to 4 and goes on at 5, the second ends at 12 and sets at to 13,
        // which stops the loop.
        const size_t semi = std::min(text.find(';', at), text.size());
        const std::string field = text.substr(at, semi - at);
        // A piece without '=' is dropped, which covers the empty one after a trailing semicolon.
        // Only the first '=' splits, so a value may hold more of them, and a repeated key keeps
        // its last value.
        const size_t eq = field.find('=');
        if (eq != std::string::npos)
            fields[field.substr(0, eq)] = field.substr(eq + 1);
        at = semi + 1;
    }
    return fields;
}

// An array node of maps, each as TrackNode makes it.
void MapArrayNode(mpv_node *node, const std::vector<std::map<std::string, std::string>> &maps)
{
    // Overwrites the node without freeing what it held, so it expects one that owns nothing.
    node->format = MPV_FORMAT_NODE_ARRAY;
    auto *list = static_cast<mpv_node_list *>(std::calloc(1, sizeof(mpv_node_list)));
    list->num = static_cast<int>(maps.size());
    list->values = static_cast<mpv_node *>(std::calloc(maps.size() + 1, sizeof(mpv_node)));
    for (size_t i = 0; i < maps.size(); ++i)
        list->values[i] = TrackNode(maps[i]);
    node->u.list = list;
}

// libmpv's "playlist": filename and id always, current and playing only where they hold.
void PlaylistNode(mpv_node *node)
{
    node->format = MPV_FORMAT_NODE_ARRAY;
    auto *list = static_cast<mpv_node_list *>(std::calloc(1, sizeof(mpv_node_list)));
    list->num = static_cast<int>(g_playlist.size());
    list->values = static_cast<mpv_node *>(std::calloc(g_playlist.size() + 1, sizeof(mpv_node)));
    for (size_t i = 0; i < g_playlist.size(); ++i) {
        const PlaylistEntry &e = g_playlist[i];
        // Nodes gathered here are copied by value into the map below. The filename's string thus
        // changes owner and must not be freed here.
        std::vector<std::pair<const char *, mpv_node>> fields;
        fields.emplace_back("filename", StringNode(e.filename));
        mpv_node id{};
        id.format = MPV_FORMAT_INT64;
        id.u.int64 = e.id;
        fields.emplace_back("id", id);
        // Holds no heap data, so the same node can be copied into both "current" and "playing"
        // without being freed twice.
        mpv_node yes{};
        yes.format = MPV_FORMAT_FLAG;
        yes.u.flag = 1;
        if (e.id == g_currentEntry)
            fields.emplace_back("current", yes);
        if (e.id == g_playingEntry)
            fields.emplace_back("playing", yes);
        mpv_node &map = list->values[i];
        map.format = MPV_FORMAT_NODE_MAP;
        map.u.list = static_cast<mpv_node_list *>(std::calloc(1, sizeof(mpv_node_list)));
        map.u.list->num = static_cast<int>(fields.size());
        map.u.list->values = static_cast<mpv_node *>(std::calloc(fields.size(), sizeof(mpv_node)));
        map.u.list->keys = static_cast<char **>(std::calloc(fields.size(), sizeof(char *)));
        for (size_t k = 0; k < fields.size(); ++k) {
            map.u.list->keys[k] = Dup(fields[k].first);
            map.u.list->values[k] = fields[k].second;
        }
    }
    node->u.list = list;
}

int ReadProperty(const char *name, mpv_format format, void *data)
{
    std::lock_guard lock(g_mutex);
    // A value a test set stands in for the entries (a malformed list, say).
    if (std::strcmp(name, "playlist") == 0 && format == MPV_FORMAT_NODE && !g_properties.count("playlist")) {
        PlaylistNode(static_cast<mpv_node *>(data));
        return 0;
    }
    // Only a read as a node is answered from g_tracks; other formats fall through to the plain
    // properties below.
    if (std::strcmp(name, "track-list") == 0 && format == MPV_FORMAT_NODE) {
        // Setting the made-up property "track-list-error" makes the read fail with that number:
        // "-10" returns -10 and leaves data untouched.
        if (g_properties.count("track-list-error"))
            return std::atoi(g_properties["track-list-error"].c_str());
        MapArrayNode(static_cast<mpv_node *>(data), g_tracks);
        return 0;
    }
    auto it = g_properties.find(name);
    // A property no test set and no applied entry brought reads as unavailable, not as empty or
    // zero.
    if (it == g_properties.end())
        return MPV_ERROR_PROPERTY_UNAVAILABLE;
    const std::string &v = it->second;
    // "maps:k=v;k=v|k=v" reads as a node: an array of maps (audio-device-list and the like).
    if (format == MPV_FORMAT_NODE && v.rfind("maps:", 0) == 0) {
        std::vector<std::map<std::string, std::string>> maps;
        std::string rest = v.substr(5);
        // "maps:name=a|name=b" gives two maps. "maps:" alone gives an empty array, and a trailing
        // bar adds nothing because the rest is then empty.
        while (!rest.empty()) {
            const size_t bar = rest.find('|');
            const std::string entry = rest.substr(0, bar);
            rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
            maps.push_back(ParseFields(entry));
        }
        MapArrayNode(static_cast<mpv_node *>(data), maps);
        return 0;
    }
    switch (format) {
    case MPV_FORMAT_FLAG:
        *static_cast<int *>(data) = (v == "yes" || v == "1") ? 1 : 0;
        return 0;
    case MPV_FORMAT_INT64:
        *static_cast<int64_t *>(data) = std::strtoll(v.c_str(), nullptr, 10);
        return 0;
    case MPV_FORMAT_DOUBLE:
        *static_cast<double *>(data) = std::strtod(v.c_str(), nullptr);
        return 0;
    // The caller owns the copy and gives it back through mpv_free.
    case MPV_FORMAT_STRING:
        *static_cast<char **>(data) = Dup(v);
        return 0;
    // A node read of a value without the "maps:" prefix also ends here.
    default:
        return MPV_ERROR_PROPERTY_FORMAT;
    }
}

// A node as text: strings as they are, maps as key=value lists, arrays in brackets.
std::string FormatNode(const mpv_node &node)
{
    // This is how node commands appear in the call record: an array of loadfile and a.mkv reads
    // "{loadfile,a.mkv}", the same as a map "{name=loadfile,url=a.mkv}". Nested lists get braces
    // of their own.
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return Str(node.u.string);
    case MPV_FORMAT_INT64:
        return std::to_string(node.u.int64);
    case MPV_FORMAT_FLAG:
        return node.u.flag ? "yes" : "no";
    case MPV_FORMAT_NODE_MAP:
    case MPV_FORMAT_NODE_ARRAY: {
        std::string s;
        for (int i = 0; node.u.list && i < node.u.list->num; ++i) {
            if (i)
                s += ',';
            if (node.format == MPV_FORMAT_NODE_MAP)
                s += Str(node.u.list->keys[i]) + "=";
            s += FormatNode(node.u.list->values[i]);
        }
        return "{" + s + "}";
    }
    default:
        return "format" + std::to_string(node.format);
    }
}

// The id the last loadfile got, or 0 when none ran since the reset.
int64_t NewestEntry()
{
    return g_nextEntry - 1;
}

// Makes the entry's values the current ones, in place of what the entry applied last brought.
void ApplyEntry(int64_t id)
{
    // An id without scripted values gets an empty record here, and applying it removes what the
    // previous entry brought.
    EntryValues &values = g_entryValues[id];
    Fields properties = values.properties;
    // The path follows the loaded file name unless the test scripted one, as for a file that opens
    // under another name.
    if (!properties.count("path") && !values.filename.empty())
        properties["path"] = values.filename;
    // Removes only names the previous entry brought and this one lacks. If entry 1 brought
    // duration and path and entry 2 has only a path, duration becomes unavailable and path is
    // overwritten. Properties set through fake_set_property under other names stay.
    for (const std::string &name : g_appliedNames)
        if (!properties.count(name))
            g_properties.erase(name);
    g_appliedNames.clear();
    for (const auto &[name, value] : properties) {
        g_properties[name] = value;
        g_appliedNames.insert(name);
    }
    // An entry without tracks clears the list only if the one before it brought tracks; otherwise
    // the list from fake_add_track stays.
    if (values.hasTracks || g_appliedTracks)
        g_tracks = values.tracks;
    g_appliedTracks = values.hasTracks;
}

// After a stop this turns true only when the playing entry's end event has been taken.
bool Idle()
{
    return g_currentEntry == 0 && g_playingEntry == 0;
}

// libmpv's loadfile: url, then flags (replace unless given), then insert-at's index.
int64_t LoadFile(const std::vector<std::string> &words)
{
    // Without a url there is no entry, and no id is used up.
    if (words.size() < 2)
        return 0;
    const std::string flags = words.size() > 2 && !words[2].empty() ? words[2] : "replace";
    const PlaylistEntry entry{g_nextEntry++, words[1]};
    g_entryValues[entry.id].filename = entry.filename;
    const auto currentAt = std::find_if(g_playlist.begin(), g_playlist.end(),
                                        [](const PlaylistEntry &e) { return e.id == g_currentEntry; });
    // Only the current entry changes here. The replaced one still counts as playing until its end
    // event is taken, so a test can place events between the two.
    if (flags == "replace") {
        g_playlist = {entry};
        g_currentEntry = entry.id;
        return entry.id;
    }
    // Appending is what remains when no other place applies: also for insert-next with no current
    // entry and for insert-at with a missing or out-of-range index. With entries 1 and 2,
    // insert-at index 1 gives the order 1, 3, 2.
    auto at = g_playlist.end();
    if (flags.rfind("insert-next", 0) == 0 && currentAt != g_playlist.end()) {
        at = currentAt + 1;
    } else if (flags.rfind("insert-at", 0) == 0 && words.size() > 3) {
        const long index = std::strtol(words[3].c_str(), nullptr, 10);
        if (index >= 0 && index < static_cast<long>(g_playlist.size()))
            at = g_playlist.begin() + index;
    }
    // Matches the flag's last five characters, so it covers append-play, insert-next-play and
    // insert-at-play alike. For "append-play", 11 long, the comparison starts at 6.
    const bool play = flags.size() > 5 && flags.compare(flags.size() - 5, 5, "-play") == 0;
    g_playlist.insert(at, entry);
    // With something current or still playing, the entry only joins the list.
    if (play && Idle())
        g_currentEntry = entry.id;
    return entry.id;
}

// The id is compared before the erase, which invalidates the iterator. No other entry becomes
// current in its place, and a playing entry goes on playing until its end event.
void RemoveEntry(std::vector<PlaylistEntry>::iterator at)
{
    if (at->id == g_currentEntry)
        g_currentEntry = 0;
    g_playlist.erase(at);
}

// What a command does to the playlist; a loadfile's entry id, else 0.
int64_t RunCommand(const std::vector<std::string> &words)
{
    if (words.empty())
        return 0;
    const std::string &name = words[0];
    if (name == "loadfile")
        return LoadFile(words);
    // Leaves g_playingEntry alone, so the end event a test queues afterwards still matches it.
    if (name == "stop") {
        g_playlist.clear();
        g_currentEntry = 0;
    } else if (name == "playlist-clear") {
        // Keeps the current entry. With none current the list empties, as no entry has id 0.
        std::erase_if(g_playlist, [](const PlaylistEntry &e) { return e.id != g_currentEntry; });
    } else if (name == "playlist-remove" && words.size() > 1) {
        // Stays at the end when "current" finds nothing or the index is out of range, and then
        // nothing is removed.
        auto at = g_playlist.end();
        if (words[1] == "current") {
            at = std::find_if(g_playlist.begin(), g_playlist.end(),
                              [](const PlaylistEntry &e) { return e.id == g_currentEntry; });
        } else {
            const long index = std::strtol(words[1].c_str(), nullptr, 10);
            if (index >= 0 && index < static_cast<long>(g_playlist.size()))
                at = g_playlist.begin() + index;
        }
        if (at != g_playlist.end())
            RemoveEntry(at);
    }
    return 0;
}

// The array ends at a null pointer, as libmpv's does; a null array gives no words, which
// RunCommand ignores.
std::vector<std::string> Words(const char **args)
{
    std::vector<std::string> words;
    for (int i = 0; args && args[i]; ++i)
        words.emplace_back(args[i]);
    return words;
}

// A command node as positional words: an array as it is, a map by its named arguments.
std::vector<std::string> Words(const mpv_node *args)
{
    std::vector<std::string> words;
    if (!args || !args->u.list)
        return words;
    const mpv_node_list &list = *args->u.list;
    const auto text = [](const mpv_node &n) {
        return n.format == MPV_FORMAT_STRING ? Str(n.u.string) : FormatNode(n);
    };
    if (args->format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.num; ++i)
            words.push_back(text(list.values[i]));
    } else if (args->format == MPV_FORMAT_NODE_MAP) {
        // The order is fixed here, whatever order the caller's map has, because RunCommand and
        // LoadFile read by position. A map of flags=append, name=loadfile, url=a.mkv becomes
        // loadfile, a.mkv, append. Other keys are left out.
        for (const char *key : {"name", "url", "flags", "index"}) {
            for (int i = 0; i < list.num; ++i)
                if (std::strcmp(list.keys[i], key) == 0)
                    words.push_back(text(list.values[i]));
        }
    }
    return words;
}

// The result a loadfile command gives: its entry's id.
void EntryResult(mpv_node *result, int64_t entry)
{
    if (!result)
        return;
    // Set before the early return, so a command that made no entry still leaves a node the caller
    // can free.
    result->format = MPV_FORMAT_NONE;
    if (entry <= 0)
        return;
    result->format = MPV_FORMAT_NODE_MAP;
    result->u.list = static_cast<mpv_node_list *>(std::calloc(1, sizeof(mpv_node_list)));
    result->u.list->num = 1;
    result->u.list->values = static_cast<mpv_node *>(std::calloc(1, sizeof(mpv_node)));
    result->u.list->keys = static_cast<char **>(std::calloc(1, sizeof(char *)));
    result->u.list->keys[0] = Dup("playlist_entry_id");
    result->u.list->values[0].format = MPV_FORMAT_INT64;
    result->u.list->values[0].u.int64 = entry;
}

void Queue(QueuedEvent e)
{
    std::lock_guard lock(g_mutex);
    g_events.push_back(std::move(e));
}

} // namespace

// ---- control API ----------------------------------------------------------------

FAKE_EXPORT void fake_reset()
{
    // Entry ids start again at 1, so a test can count on the ids it will get. Handle numbers go on
    // rising, and a handle still alive remains counted.
    std::lock_guard lock(g_mutex);
    g_calls.clear();
    g_properties.clear();
    g_tracks.clear();
    g_events.clear();
    g_commandResult = 0;
    g_createFails = 0;
    g_hold = false;
    g_released = 0;
    g_taken = 0;
    g_playlist.clear();
    g_nextEntry = 1;
    g_currentEntry = 0;
    g_playingEntry = 0;
    g_entryValues.clear();
    g_appliedNames.clear();
    g_appliedTracks = false;
}

FAKE_EXPORT const char *fake_calls()
{
    std::lock_guard lock(g_mutex);
    g_callsCopy = g_calls;
    return g_callsCopy.c_str();
}

FAKE_EXPORT void fake_clear_calls()
{
    std::lock_guard lock(g_mutex);
    g_calls.clear();
}

// Changes only what later reads see. No change event follows; a test that wants one queues it with
// fake_queue_property_flag or fake_queue_property_int64.
FAKE_EXPORT void fake_set_property(const char *name, const char *value)
{
    std::lock_guard lock(g_mutex);
    g_properties[name] = value;
}

FAKE_EXPORT void fake_unset_property(const char *name)
{
    std::lock_guard lock(g_mutex);
    g_properties.erase(name);
}

FAKE_EXPORT void fake_add_track(const char *fields)
{
    std::lock_guard lock(g_mutex);
    g_tracks.push_back(ParseFields(fields));
}

FAKE_EXPORT void fake_queue_event(int event_id, uint64_t reply_userdata, int error)
{
    QueuedEvent e;
    e.event.event_id = static_cast<mpv_event_id>(event_id);
    e.event.reply_userdata = reply_userdata;
    e.event.error = error;
    std::lock_guard lock(g_mutex);
    // The event belongs to the newest entry at the time of queueing; a loadfile run before it is
    // taken does not move it. As appliesEntry stays false, taking it changes no property values.
    e.entry = NewestEntry();
    g_events.push_back(e);
}

FAKE_EXPORT void fake_queue_end_file(int reason)
{
    QueuedEvent e;
    e.event.event_id = MPV_EVENT_END_FILE;
    e.endFile.reason = static_cast<mpv_end_file_reason>(reason);
    // Only the error reason carries an error code; the other reasons report 0.
    // fake_queue_entry_end lets a test choose both.
    e.endFile.error = reason == MPV_END_FILE_REASON_ERROR ? MPV_ERROR_LOADING_FAILED : 0;
    std::lock_guard lock(g_mutex);
    e.entry = NewestEntry();
    g_events.push_back(e);
}

FAKE_EXPORT int64_t fake_last_entry()
{
    std::lock_guard lock(g_mutex);
    return NewestEntry();
}

// One line per entry, such as "1 a.mkv current playing". The pointer holds until the next call,
// which rebuilds the text.
FAKE_EXPORT const char *fake_playlist()
{
    std::lock_guard lock(g_mutex);
    g_playlistText.clear();
    for (const PlaylistEntry &e : g_playlist) {
        g_playlistText += std::to_string(e.id) + " " + e.filename;
        if (e.id == g_currentEntry)
            g_playlistText += " current";
        if (e.id == g_playingEntry)
            g_playlistText += " playing";
        g_playlistText += '\n';
    }
    return g_playlistText.c_str();
}

// Only stored with the entry. Reads see it once the entry is applied, by fake_apply_entry or by
// taking one of its start or loaded events.
FAKE_EXPORT void fake_entry_set_property(int64_t entry, const char *name, const char *value)
{
    std::lock_guard lock(g_mutex);
    g_entryValues[entry].properties[name] = value;
}

FAKE_EXPORT void fake_entry_add_track(int64_t entry, const char *fields)
{
    std::lock_guard lock(g_mutex);
    EntryValues &values = g_entryValues[entry];
    values.tracks.push_back(ParseFields(fields));
    values.hasTracks = true;
}

FAKE_EXPORT void fake_apply_entry(int64_t entry)
{
    std::lock_guard lock(g_mutex);
    ApplyEntry(entry);
}

FAKE_EXPORT void fake_queue_start_file(int64_t entry)
{
    QueuedEvent e;
    e.event.event_id = MPV_EVENT_START_FILE;
    e.entry = entry;
    // The values change when the event is taken, not now, so code that reads properties too early
    // still sees the previous entry's.
    e.appliesEntry = true;
    Queue(std::move(e));
}

FAKE_EXPORT void fake_queue_file_loaded(int64_t entry)
{
    QueuedEvent e;
    e.event.event_id = MPV_EVENT_FILE_LOADED;
    e.entry = entry;
    e.appliesEntry = true;
    Queue(std::move(e));
}

FAKE_EXPORT void fake_queue_entry_end(int64_t entry, int reason, int error)
{
    QueuedEvent e;
    e.event.event_id = MPV_EVENT_END_FILE;
    e.entry = entry;
    e.endFile.reason = static_cast<mpv_end_file_reason>(reason);
    e.endFile.error = error;
    Queue(std::move(e));
}

// Switching the hold on or off drops releases not yet used, so each hold starts with none.
FAKE_EXPORT void fake_hold_events(int hold)
{
    std::lock_guard lock(g_mutex);
    g_hold = hold != 0;
    g_released = 0;
}

// Releases may run ahead of the queue. With one event queued and 3 released, that one can be taken
// and so can the next two queued.
FAKE_EXPORT void fake_release_events(int count)
{
    std::lock_guard lock(g_mutex);
    g_released += count;
}

FAKE_EXPORT int fake_deliverable_events()
{
    std::lock_guard lock(g_mutex);
    const int queued = static_cast<int>(g_events.size());
    // What waits could take right now; fake_pending_events counts held events too.
    return g_hold ? std::min(queued, g_released) : queued;
}

FAKE_EXPORT int fake_taken_events()
{
    std::lock_guard lock(g_mutex);
    return g_taken;
}

// Queues the notice alone. g_properties keeps its value, so a test can make the event and a later
// read disagree or set both.
FAKE_EXPORT void fake_queue_property_flag(const char *name, int value)
{
    QueuedEvent e;
    e.event.event_id = MPV_EVENT_PROPERTY_CHANGE;
    e.name = name;
    e.flag = value;
    e.property.format = MPV_FORMAT_FLAG;
    std::lock_guard lock(g_mutex);
    g_events.push_back(e);
}

FAKE_EXPORT void fake_queue_property_int64(const char *name, int64_t value)
{
    QueuedEvent e;
    e.event.event_id = MPV_EVENT_PROPERTY_CHANGE;
    e.name = name;
    e.int64 = value;
    e.property.format = MPV_FORMAT_INT64;
    std::lock_guard lock(g_mutex);
    g_events.push_back(e);
}

FAKE_EXPORT void fake_queue_log(const char *prefix, const char *level, const char *text)
{
    QueuedEvent e;
    e.event.event_id = MPV_EVENT_LOG_MESSAGE;
    e.prefix = prefix;
    e.level = level;
    e.text = text;
    std::lock_guard lock(g_mutex);
    g_events.push_back(e);
}

FAKE_EXPORT void fake_wakeup()
{
    void (*cb)(void *);
    void *ctx;
    {
        // The callback is copied under the lock and called outside it. It runs on another thread,
        // where the recursive mutex does not help: if it called back in here while this thread
        // held the lock and waited in join, neither would go on.
        std::lock_guard lock(g_mutex);
        cb = g_wakeup;
        ctx = g_wakeupCtx;
    }
    if (cb) {
        std::thread t([cb, ctx] { cb(ctx); });
        // The callback has returned by the time the test continues.
        t.join();
    }
}

FAKE_EXPORT int fake_pending_events()
{
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_events.size());
}

FAKE_EXPORT int fake_live_handles()
{
    std::lock_guard lock(g_mutex);
    return g_liveHandles;
}

FAKE_EXPORT void fake_set_command_result(int result)
{
    std::lock_guard lock(g_mutex);
    g_commandResult = result;
}

// Holds for each mpv_create until it is set back to 0 or fake_reset runs.
FAKE_EXPORT void fake_set_create_fails(int fails)
{
    std::lock_guard lock(g_mutex);
    g_createFails = fails;
}

// ---- libmpv client API ------------------------------------------------------------

FAKE_EXPORT unsigned long mpv_client_api_version(void) { return MPV_CLIENT_API_VERSION; }
// Each code its own text, so a test can tell which error reached the user.
FAKE_EXPORT const char *mpv_error_string(int error)
{
    // Static, so the returned pointers stay valid. Entries 0 to 32 are looked up by the negated
    // code: -10 gives "fake error -10", while a positive code or one below -32 gives plain "fake
    // error".
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int code = 0; code <= 32; ++code)
            t.push_back(code ? "fake error " + std::to_string(-code) : "success");
        return t;
    }();
    return error <= 0 && -error < static_cast<int>(texts.size()) ? texts[-error].c_str() : "fake error";
}
FAKE_EXPORT void mpv_free(void *data)
{
    Record("mpv_free");
    std::free(data);
}
FAKE_EXPORT const char *mpv_client_name(mpv_handle *) { return "main"; }
FAKE_EXPORT int64_t mpv_client_id(mpv_handle *h) { return h ? h->id : 0; }

FAKE_EXPORT mpv_handle *mpv_create(void)
{
    Record("mpv_create");
    std::lock_guard lock(g_mutex);
    // A failed creation is recorded but not counted as a live handle.
    if (g_createFails)
        return nullptr;
    ++g_liveHandles;
    return new mpv_handle{g_nextHandle++};
}

FAKE_EXPORT int mpv_initialize(mpv_handle *)
{
    Record("mpv_initialize");
#ifdef FAKE_INITIALIZE_FAILS
    return MPV_ERROR_INVALID_PARAMETER;
#else
    return 0;
#endif
}

FAKE_EXPORT void mpv_destroy(mpv_handle *h)
{
    Record("mpv_destroy");
    std::lock_guard lock(g_mutex);
    --g_liveHandles;
    delete h;
}

FAKE_EXPORT void mpv_terminate_destroy(mpv_handle *h)
{
    Record("mpv_terminate_destroy");
    std::lock_guard lock(g_mutex);
    --g_liveHandles;
    // After this fake_wakeup calls nothing, so it cannot reach a context that went away with the
    // player. mpv_destroy leaves the callback set.
    g_wakeup = nullptr;
    delete h;
}

#ifndef OMIT_mpv_create_client
FAKE_EXPORT mpv_handle *mpv_create_client(mpv_handle *, const char *) { return nullptr; }
#endif
// Stubs like this one give a fixed answer and record nothing, so their use does not show in
// fake_calls.
FAKE_EXPORT mpv_handle *mpv_create_weak_client(mpv_handle *, const char *) { return nullptr; }
FAKE_EXPORT int mpv_load_config_file(mpv_handle *, const char *) { return 0; }
FAKE_EXPORT int64_t mpv_get_time_us(mpv_handle *) { return 0; }
FAKE_EXPORT void mpv_free_node_contents(mpv_node *node)
{
    Record("mpv_free_node_contents");
    FreeNode(node);
}

// Recorded only: an option set this way cannot be read back with mpv_get_property, unlike a value
// from mpv_set_property.
FAKE_EXPORT int mpv_set_option(mpv_handle *, const char *name, mpv_format format, void *data)
{
    Record("mpv_set_option(" + Str(name) + "," + FormatValue(format, data) + ")");
    return 0;
}

FAKE_EXPORT int mpv_set_option_string(mpv_handle *, const char *name, const char *data)
{
    Record("mpv_set_option_string(" + Str(name) + "," + Str(data) + ")");
    return 0;
}

static std::string JoinArgs(const char **args)
{
    std::string s;
    for (int i = 0; args && args[i]; ++i) {
        if (i)
            s += ',';
        s += args[i];
    }
    return s;
}

// A command libmpv accepts acts on the playlist; a refused one (fake_set_command_result) does not.
static int Run(const std::vector<std::string> &words, mpv_node *result)
{
    std::lock_guard lock(g_mutex);
    // Cleared even when the command is refused, so the caller can free the result in either case.
    if (result)
        result->format = MPV_FORMAT_NONE;
    if (g_commandResult == 0)
        EntryResult(result, RunCommand(words));
    return g_commandResult;
}

FAKE_EXPORT int mpv_command(mpv_handle *, const char **args)
{
    Record("mpv_command(" + JoinArgs(args) + ")");
    return Run(Words(args), nullptr);
}
FAKE_EXPORT int mpv_command_node(mpv_handle *, mpv_node *args, mpv_node *result)
{
    Record("mpv_command_node(" + (args ? FormatNode(*args) : std::string("null")) + ")");
    return Run(Words(args), result);
}
FAKE_EXPORT int mpv_command_ret(mpv_handle *, const char **args, mpv_node *result)
{
    Record("mpv_command_ret(" + JoinArgs(args) + ")");
    return Run(Words(args), result);
}
FAKE_EXPORT int mpv_command_string(mpv_handle *, const char *) { return 0; }
FAKE_EXPORT int mpv_command_async(mpv_handle *, uint64_t reply, const char **args)
{
    Record("mpv_command_async(" + std::to_string(reply) + "," + JoinArgs(args) + ")");
    // Runs at once, and the scripted result is dropped: a refused command leaves the playlist
    // alone but the call still returns 0. No reply event is queued; a test sends one with
    // fake_queue_event and the recorded reply number.
    Run(Words(args), nullptr);
    return 0;
}
FAKE_EXPORT int mpv_command_node_async(mpv_handle *, uint64_t reply, mpv_node *args)
{
    Record("mpv_command_node_async(" + std::to_string(reply) + "," + (args ? FormatNode(*args) : std::string("null")) +
           ")");
    Run(Words(args), nullptr);
    return 0;
}
FAKE_EXPORT void mpv_abort_async_command(mpv_handle *, uint64_t) {}

FAKE_EXPORT int mpv_set_property(mpv_handle *, const char *name, mpv_format format, void *data)
{
    Record("mpv_set_property(" + Str(name) + "," + FormatValue(format, data) + ")");
    std::lock_guard lock(g_mutex);
    // Stored as text and so rounded for doubles, as %g keeps six significant digits: 1234567
    // becomes "1.23457e+06" and reads back as 1234570.
    g_properties[name] = FormatValueText(format, data);
    return 0;
}
FAKE_EXPORT int mpv_set_property_string(mpv_handle *, const char *, const char *) { return 0; }
// Records the request without changing the property, so a later read still gives the old value.
FAKE_EXPORT int mpv_set_property_async(mpv_handle *, uint64_t reply, const char *name, mpv_format format, void *data)
{
    Record("mpv_set_property_async(" + std::to_string(reply) + "," + Str(name) + "," + FormatValue(format, data) + ")");
    return 0;
}

FAKE_EXPORT int mpv_get_property(mpv_handle *, const char *name, mpv_format format, void *data)
{
    Record("mpv_get_property(" + Str(name) + ")");
    return ReadProperty(name, format, data);
}
FAKE_EXPORT char *mpv_get_property_string(mpv_handle *, const char *) { return nullptr; }
FAKE_EXPORT char *mpv_get_property_osd_string(mpv_handle *, const char *) { return nullptr; }
FAKE_EXPORT int mpv_get_property_async(mpv_handle *, uint64_t reply, const char *name, mpv_format)
{
    Record("mpv_get_property_async(" + std::to_string(reply) + "," + Str(name) + ")");
    return 0;
}

// Observing queues nothing by itself; the first change event is also the test's to queue.
FAKE_EXPORT int mpv_observe_property(mpv_handle *, uint64_t reply, const char *name, mpv_format format)
{
    Record("mpv_observe_property(" + std::to_string(reply) + "," + Str(name) + "," + std::to_string(format) + ")");
    return 0;
}
FAKE_EXPORT int mpv_unobserve_property(mpv_handle *, uint64_t) { return 0; }
FAKE_EXPORT const char *mpv_event_name(mpv_event_id) { return "event"; }
FAKE_EXPORT int mpv_event_to_node(mpv_node *, mpv_event *) { return 0; }
FAKE_EXPORT int mpv_request_event(mpv_handle *, mpv_event_id, int) { return 0; }
FAKE_EXPORT int mpv_request_log_messages(mpv_handle *, const char *level)
{
    Record("mpv_request_log_messages(" + Str(level) + ")");
    return 0;
}

// Ignores the timeout and returns at once, with MPV_EVENT_NONE when nothing can be taken. A loop
// that drains events until NONE therefore ends without waiting.
FAKE_EXPORT mpv_event *mpv_wait_event(mpv_handle *, double)
{
    std::lock_guard lock(g_mutex);
    // This is what ends the life of the previous event's strings and data.
    g_current = QueuedEvent{};
    if (g_events.empty() || (g_hold && g_released <= 0))
        return &g_current.event; // MPV_EVENT_NONE
    // Copied before the pop and before any pointer is set, so the pointers below refer to
    // g_current and not to the queue element about to go.
    g_current = g_events.front();
    g_events.pop_front();
    if (g_hold)
        --g_released;
    ++g_taken;
    Record("mpv_wait_event(" + std::to_string(g_current.event.event_id) + ")");
    switch (g_current.event.event_id) {
    case MPV_EVENT_START_FILE:
        g_current.startFile.playlist_entry_id = g_current.entry;
        g_current.event.data = &g_current.startFile;
        g_playingEntry = g_current.entry;
        if (g_current.appliesEntry)
            ApplyEntry(g_current.entry);
        break;
    case MPV_EVENT_FILE_LOADED:
        if (g_current.appliesEntry)
            ApplyEntry(g_current.entry);
        break;
    case MPV_EVENT_END_FILE:
        g_current.endFile.playlist_entry_id = g_current.entry;
        g_current.event.data = &g_current.endFile;
        // A late end event of an earlier entry leaves the entry now playing as it is. With entry 2
        // started, the end of entry 1 changes nothing.
        if (g_current.entry == g_playingEntry)
            g_playingEntry = 0;
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        g_current.property.name = g_current.name.c_str();
        // Every format other than a flag uses the int64 storage, which fits the two kinds of
        // property events the control functions queue.
        g_current.property.data = g_current.property.format == MPV_FORMAT_FLAG
                                      ? static_cast<void *>(&g_current.flag)
                                      : static_cast<void *>(&g_current.int64);
        g_current.event.data = &g_current.property;
        break;
    case MPV_EVENT_LOG_MESSAGE:
        g_current.log.prefix = g_current.prefix.c_str();
        g_current.log.level = g_current.level.c_str();
        g_current.log.text = g_current.text.c_str();
        g_current.event.data = &g_current.log;
        break;
    default:
        break;
    }
    return &g_current.event;
}

FAKE_EXPORT void mpv_wakeup(mpv_handle *) {}
FAKE_EXPORT void mpv_set_wakeup_callback(mpv_handle *, void (*cb)(void *d), void *d)
{
    Record(cb ? "mpv_set_wakeup_callback(set)" : "mpv_set_wakeup_callback(clear)");
    std::lock_guard lock(g_mutex);
    g_wakeup = cb;
    g_wakeupCtx = d;
}
FAKE_EXPORT void mpv_wait_async_requests(mpv_handle *) {}
FAKE_EXPORT int mpv_hook_add(mpv_handle *, uint64_t, const char *, int) { return 0; }
FAKE_EXPORT int mpv_hook_continue(mpv_handle *, uint64_t) { return 0; }
#ifndef OMIT_mpv_get_wakeup_pipe
FAKE_EXPORT int mpv_get_wakeup_pipe(mpv_handle *) { return -1; }
#endif

// ---- libmpv render API ------------------------------------------------------------
// One render context at a time. Frames are "ready" when a test says so; a test can
// hold the render thread inside a render to line up update callbacks behind it. As in
// libmpv, update reports a ready frame until a render takes it, and work the core hands
// to the render thread (a screenshot, say) runs only inside update.
namespace {
struct FakeRender {
    std::mutex mutex;
    std::condition_variable cond;
    mpv_render_update_fn callback = nullptr;
    void *callbackCtx = nullptr;
    // Each render takes one off; updates only look at it.
    int ready = 0;
    int work = 0; // queued for the next update
    int updates = 0;
    int swaps = 0;
    // Keeps a render waiting inside the call until the test clears it. Creating a context does not
    // clear it, and neither does fake_reset.
    bool hold = false;
    bool inRender = false;
    int renders = 0;
    int createFails = 0;
    // The thread that made the context, compared when the context is freed.
    std::thread::id creator;
    mpv_opengl_init_params gl{};
};
FakeRender g_render;
} // namespace

#ifndef OMIT_RENDER
namespace {
// Its address serves as the context pointer. The render functions keep their state in g_render and
// do not look behind the pointer.
int g_renderToken = 0;

void *RenderParam(mpv_render_param *params, mpv_render_param_type type)
{
    // The list ends at the INVALID entry. A null list or an absent type gives nullptr, which
    // callers must allow for.
    for (; params && params->type != MPV_RENDER_PARAM_INVALID; ++params)
        if (params->type == type)
            return params->data;
    return nullptr;
}

// Whether an OpenGL context is current on the calling thread, asked the way libmpv
// asks: through the host's get-proc-address function.
bool GLCurrent()
{
    // Relies on the host's function returning null when no context is current. Before a context is
    // created, or without OpenGL parameters, the function pointer is null and the answer is false.
    return g_render.gl.get_proc_address && g_render.gl.get_proc_address(g_render.gl.get_proc_address_ctx, "glGetString");
}
} // namespace
#endif

FAKE_EXPORT void fake_render_set_create_fails(int fails)
{
    std::lock_guard lock(g_render.mutex);
    g_render.createFails = fails;
}
FAKE_EXPORT void fake_render_hold(int hold)
{
    {
        std::lock_guard lock(g_render.mutex);
        g_render.hold = hold != 0;
    }
    // Wakes a waiting render to look at the flag again.
    g_render.cond.notify_all();
}
// Makes frames ready and calls the update callback `callbacks` times from another thread.
FAKE_EXPORT void fake_render_frames(int frames, int callbacks)
{
    mpv_render_update_fn cb;
    void *ctx;
    {
        std::lock_guard lock(g_render.mutex);
        // Frames and callbacks are counted apart, so a test can send several callbacks for one
        // frame, or callbacks with no frame at all.
        g_render.ready += frames;
        cb = g_render.callback;
        ctx = g_render.callbackCtx;
    }
    // Called without the lock, because a callback that asks for an update would block on it while
    // this thread waits in join.
    std::thread([cb, ctx, callbacks] {
        for (int i = 0; cb && i < callbacks; ++i)
            cb(ctx);
    }).join();
}
// Queues one piece of work for the render thread's next update and calls the update
// callback once from another thread, as libmpv's core does for a screenshot.
FAKE_EXPORT void fake_render_queue_work()
{
    mpv_render_update_fn cb;
    void *ctx;
    {
        std::lock_guard lock(g_render.mutex);
        ++g_render.work;
        cb = g_render.callback;
        ctx = g_render.callbackCtx;
    }
    std::thread([cb, ctx] {
        if (cb)
            cb(ctx);
    }).join();
}
// Above 0 after the callback means that no update has run since the work was queued.
FAKE_EXPORT int fake_render_work_pending()
{
    std::lock_guard lock(g_render.mutex);
    return g_render.work;
}
FAKE_EXPORT int fake_render_updates()
{
    std::lock_guard lock(g_render.mutex);
    return g_render.updates;
}
FAKE_EXPORT int fake_render_swaps()
{
    std::lock_guard lock(g_render.mutex);
    return g_render.swaps;
}
FAKE_EXPORT int fake_render_count()
{
    std::lock_guard lock(g_render.mutex);
    return g_render.renders;
}
FAKE_EXPORT int fake_render_in_render()
{
    std::lock_guard lock(g_render.mutex);
    return g_render.inRender ? 1 : 0;
}

#ifndef OMIT_RENDER
FAKE_EXPORT int mpv_render_context_create(mpv_render_context **res, mpv_handle *, mpv_render_param *params)
{
    const char *api = static_cast<const char *>(RenderParam(params, MPV_RENDER_PARAM_API_TYPE));
    const int *advanced = static_cast<const int *>(RenderParam(params, MPV_RENDER_PARAM_ADVANCED_CONTROL));
    const auto *gl = static_cast<mpv_opengl_init_params *>(RenderParam(params, MPV_RENDER_PARAM_OPENGL_INIT_PARAMS));
    std::lock_guard lock(g_render.mutex);
    // Stored before the record is written, as GLCurrent asks through this copy. A failed creation
    // replaces it too.
    g_render.gl = gl ? *gl : mpv_opengl_init_params{};
    // "advanced=-1" means the caller did not pass the parameter, as against 0 for passing it
    // switched off.
    Record("mpv_render_context_create(" + Str(api) + ",advanced=" + std::to_string(advanced ? *advanced : -1) +
           ",gl=" + std::to_string(GLCurrent() ? 1 : 0) + ")");
    *res = nullptr;
    if (g_render.createFails)
        return MPV_ERROR_UNSUPPORTED;
    g_render.creator = std::this_thread::get_id();
    // The counts start afresh with each context. The callback and the hold are kept from before.
    g_render.ready = 0;
    g_render.work = 0;
    g_render.updates = 0;
    g_render.swaps = 0;
    g_render.renders = 0;
    *res = reinterpret_cast<mpv_render_context *>(&g_renderToken);
    return 0;
}
FAKE_EXPORT int mpv_render_context_set_parameter(mpv_render_context *, mpv_render_param) { return 0; }
FAKE_EXPORT int mpv_render_context_get_info(mpv_render_context *, mpv_render_param) { return 0; }
FAKE_EXPORT void mpv_render_context_set_update_callback(mpv_render_context *, mpv_render_update_fn cb, void *ctx)
{
    Record(cb ? "mpv_render_context_set_update_callback(set)" : "mpv_render_context_set_update_callback(clear)");
    std::lock_guard lock(g_render.mutex);
    g_render.callback = cb;
    g_render.callbackCtx = ctx;
}
FAKE_EXPORT uint64_t mpv_render_context_update(mpv_render_context *)
{
    std::lock_guard lock(g_render.mutex);
    ++g_render.updates;
    // One update does all the queued work, however many pieces there are.
    g_render.work = 0;
    // The frame count is left alone, so repeated updates go on reporting the frame until a render
    // takes it.
    return g_render.ready > 0 ? MPV_RENDER_UPDATE_FRAME : 0;
}
FAKE_EXPORT int mpv_render_context_render(mpv_render_context *, mpv_render_param *params)
{
    const auto *fbo = static_cast<mpv_opengl_fbo *>(RenderParam(params, MPV_RENDER_PARAM_OPENGL_FBO));
    const int *flip = static_cast<const int *>(RenderParam(params, MPV_RENDER_PARAM_FLIP_Y));
    // A unique_lock because the wait below has to release the mutex; updates, new frames and the
    // test's own queries get through during a held render. The frame is taken before the wait, so
    // one that arrives meanwhile stays ready for the next render.
    std::unique_lock lock(g_render.mutex);
    // The render takes the ready frame, if there is one; without one it draws the last again.
    if (g_render.ready > 0)
        --g_render.ready;
    // Set before the wait, so a test can poll fake_render_in_render until the render thread is
    // held here.
    g_render.inRender = true;
    g_render.cond.notify_all();
    g_render.cond.wait(lock, [] { return !g_render.hold; });
    g_render.inRender = false;
    ++g_render.renders;
    // Only a bad target is recorded; a good render shows in the count alone. Good means
    // framebuffer 0 with a positive size, flip set to 1 and an OpenGL context current on this
    // thread.
    if (!fbo || fbo->fbo != 0 || fbo->w <= 0 || fbo->h <= 0 || !flip || *flip != 1 || !GLCurrent())
        Record("mpv_render_context_render(bad target)");
    return 0;
}
FAKE_EXPORT void mpv_render_context_report_swap(mpv_render_context *)
{
    std::lock_guard lock(g_render.mutex);
    ++g_render.swaps;
}
FAKE_EXPORT void mpv_render_context_free(mpv_render_context *ctx)
{
    if (!ctx)
        return;
    std::lock_guard lock(g_render.mutex);
    // Records the conditions of the teardown, so a test can check its order:
    // "mpv_render_context_free(render thread,gl=1,callback=clear)" means freed on the creating
    // thread, with the context current and the callback already removed. The counts stay readable
    // until the next creation.
    Record(std::string("mpv_render_context_free(") +
           (std::this_thread::get_id() == g_render.creator ? "render thread" : "other thread") +
           ",gl=" + std::to_string(GLCurrent() ? 1 : 0) + ",callback=" + (g_render.callback ? "set" : "clear") + ")");
}
#endif
