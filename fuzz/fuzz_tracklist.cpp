// The track-list reader on node trees built from the fuzzer's bytes: any shape, any
// formats, the keys the reader knows mixed with others.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "player/tracklist.h"

namespace {

// Owns everything the nodes point at, for one input.
struct TArena {
    // Deques, because growing one at its end leaves earlier elements where they are. Nodes hold
    // raw pointers into these strings and lists, and a vector would move them as the tree grows.
    std::deque<std::string> Strings;
    std::deque<std::vector<mpv_node>> Values;
    std::deque<std::vector<char *>> Keys;
    std::deque<mpv_node_list> Lists;
    std::deque<mpv_byte_array> Bytes;
};

const char *const kKnownKeys[] = {"id", "type", "title", "lang", "codec", "decoder-desc", "demux-channels",
                                  "selected", "external", "default"};
const char *const kKnownTypes[] = {"video", "audio", "sub", "Video", ""};

// One draw in three picks a name from the known tables, the other two take up to 64 arbitrary
// bytes. The pointer returned belongs to the arena, so it lasts as long as the arena does.
char *Text(FuzzedDataProvider &in, TArena &arena, bool key)
{
    std::string s;
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: s = key ? kKnownKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKnownKeys) - 1)]
                    : kKnownTypes[in.ConsumeIntegralInRange<size_t>(0, std::size(kKnownTypes) - 1)];
        break;
    default: s = in.ConsumeRandomLengthString(64); break;
    }
    return arena.Strings.emplace_back(std::move(s)).data();
}

mpv_node Build(FuzzedDataProvider &in, TArena &arena, int depth, bool preferList);

mpv_node_list *List(FuzzedDataProvider &in, TArena &arena, int depth, bool map)
{
    const int n = in.ConsumeIntegralInRange<int>(0, depth == 0 ? 8 : 12);
    // These references stay good although the nested Build calls below append to the same deques.
    auto &values = arena.Values.emplace_back();
    auto &keys = arena.Keys.emplace_back();
    // The count drawn is an upper limit: the list ends early once the input is used up.
    for (int i = 0; i < n && in.remaining_bytes() > 0; ++i) {
        if (map)
            keys.push_back(Text(in, arena, true));
        values.push_back(Build(in, arena, depth + 1, !map));
    }
    mpv_node_list &list = arena.Lists.emplace_back();
    // The addresses are taken after the loop, since push_back may have moved the vectors' storage.
    // A map has pushed one key for each value, so a single count serves both.
    list.num = static_cast<int>(values.size());
    list.values = values.data();
    list.keys = map ? keys.data() : nullptr;
    return &list;
}

mpv_node Build(FuzzedDataProvider &in, TArena &arena, int depth, bool preferList)
{
    mpv_node node{};
    int kind = in.ConsumeIntegralInRange<int>(0, 9);
    // Ends the recursion: below depth 4 a drawn container becomes a string. An array element that
    // draws 5 or 6 still turns into a map there, but that map's own children can only be leaves.
    if (depth > 4 && kind >= 7)
        kind = 0;
    if (preferList && kind >= 5)
        kind = 8; // arrays mostly hold maps, as the real property does
    switch (kind) {
    case 0: node.format = MPV_FORMAT_STRING; node.u.string = Text(in, arena, false); break;
    case 1: node.format = MPV_FORMAT_INT64; node.u.int64 = in.ConsumeIntegral<int64_t>(); break;
    case 2: node.format = MPV_FORMAT_FLAG; node.u.flag = in.ConsumeIntegral<int>(); break;
    case 3: node.format = MPV_FORMAT_DOUBLE; node.u.double_ = in.ConsumeFloatingPoint<double>(); break;
    case 4: node.format = MPV_FORMAT_NONE; break;
    case 5: {
        node.format = MPV_FORMAT_BYTE_ARRAY;
        std::string &s = arena.Strings.emplace_back(in.ConsumeRandomLengthString(32));
        node.u.ba = &arena.Bytes.emplace_back(mpv_byte_array{s.data(), s.size()});
        break;
    }
    // List passes on the opposite of its map argument as preferList, so an array's elements lean
    // towards maps and a map's values do not.
    case 6: node.format = MPV_FORMAT_STRING; node.u.string = nullptr; break;
    case 7: node.format = MPV_FORMAT_NODE_ARRAY; node.u.list = List(in, arena, depth, false); break;
    default: node.format = MPV_FORMAT_NODE_MAP; node.u.list = List(in, arena, depth, true); break;
    }
    return node;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    TArena arena;
    mpv_node root{};
    // An exhausted provider returns the low end of the range, so empty input lands here and gives
    // a string as root.
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
        root = Build(in, arena, 0, false); // the wrong shape now and then
    } else {
        root.format = MPV_FORMAT_NODE_ARRAY;
        root.u.list = List(in, arena, 0, false);
    }
    const TMPVPlayerTrackList tracks = ReadTrackList(root);
    // The reader must return one track for each element, even a malformed one, and none when the
    // root is no array.
    const qsizetype expected = root.format == MPV_FORMAT_NODE_ARRAY ? root.u.list->num : 0;
    if (tracks.size() != expected)
        std::abort();
    for (const TMPVPlayerTrackInfo &t : tracks)
        if (t.TrackType < 0 || t.TrackType > 3)
            std::abort();
    return 0;
}
